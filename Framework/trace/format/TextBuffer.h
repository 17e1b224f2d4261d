#ifndef FRAMEWORK_TRACE_FORMAT_TEXTBUFFER_H
#define FRAMEWORK_TRACE_FORMAT_TEXTBUFFER_H

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zg {

/// Growable byte buffer receiving rendered trace text. The block comes from
/// the C heap and is kept across resets, so a reused buffer allocates only
/// when a line is longer than any before it. No terminating zero is stored.
/// One thread at a time.
class TextBuffer
{
public:
    explicit TextBuffer(uint64_t initialCapacity);
    ~TextBuffer();
    TextBuffer(TextBuffer const&) = delete;
    TextBuffer& operator=(TextBuffer const&) = delete;

    void append(char const* bytes, std::size_t count);
    void append(std::string_view text) { append(text.data(), text.size()); }
    /// Appends `count` bytes as two lowercase hexadecimal digits each, last
    /// byte first.
    void appendHexReversed(unsigned char const* bytes, std::size_t count);
    void reset() { length_ = 0; }

    char const* data() const { return bytes_; }
    uint64_t size() const { return length_; }
    uint64_t capacity() const { return capacity_; }
    std::string_view view() const { return {bytes_, static_cast<std::size_t>(length_)}; }

private:
    /// Makes room for `count` more bytes and returns where they go.
    char* grow(std::size_t count);

    uint64_t length_ = 0;
    uint64_t capacity_ = 0;
    char* bytes_ = nullptr;
};

}  // namespace zg

#endif
