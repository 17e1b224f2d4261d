#ifndef DEBUG_VOKA_SERVER_VOKAWIRE_H
#define DEBUG_VOKA_SERVER_VOKAWIRE_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

// The primitive and text forms of remote call bodies, little-endian whatever
// the host. The writer appends to a byte vector; the reader is bounded by the
// body it reads: a read that would pass the end reads nothing, marks the
// reader failed and returns false, and every later read fails too.

namespace vexal {

/// The text limit of a protocol version: 64 below 0x70000, else 1,024.
constexpr uint32_t wireTextLimit(uint32_t version)
{
    return version < 0x70000 ? 64 : 1024;
}

/// Leaves the elements by which a vector grows uninitialised when no value is
/// given (resize(n)): a reply area that a target fills costs neither the time
/// to clear it nor the pages the target does not touch.
template <typename T>
class UninitialisedAllocator : public std::allocator<T>
{
public:
    template <typename U>
    struct rebind
    {
        using other = UninitialisedAllocator<U>;
    };

    UninitialisedAllocator() noexcept = default;
    template <typename U>
    UninitialisedAllocator(UninitialisedAllocator<U> const& /*other*/) noexcept
    {
    }

    template <typename U>
    void construct(U* at) noexcept
    {
        ::new (static_cast<void*>(at)) U;
    }
    template <typename U, typename... Args>
    void construct(U* at, Args&&... args)
    {
        ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }
};

/// The bytes of a body being written.
using WireBytes = std::vector<uint8_t, UninitialisedAllocator<uint8_t>>;

class WireWriter
{
public:
    /// version: decides the width of words (4 bytes at exactly 0x20000).
    WireWriter(WireBytes& out, uint32_t version) : out_(out), version_(version) {}

    void u8(uint32_t value) { out_.push_back(uint8_t(value)); }
    void u16(uint32_t value);
    void u32(uint32_t value);
    void u64(uint64_t value);
    /// 4 bytes (the low half) at exactly 0x20000, else 8.
    void word(uint64_t value);
    void raw(void const* bytes, size_t count);
    void fill(uint8_t byte, size_t count) { out_.insert(out_.end(), count, byte); }
    /// The text and a 0 byte, no limit.
    void zText(char const* text);
    /// At most limit - 1 bytes of the text, then a 0 byte.
    void limitedText(char const* text, uint32_t limit);
    /// The text up to its end but at most limit bytes; a 0 byte only when
    /// fewer than limit bytes were written.
    void fillingText(char const* text, uint32_t limit);
    /// u32 length + 1, then the text and its 0 byte.
    void sizedText(char const* text);

    WireBytes& bytes() { return out_; }
    uint32_t version() const { return version_; }
    uint32_t textLimit() const { return wireTextLimit(version_); }

private:
    WireBytes& out_;
    uint32_t version_;
};

class WireReader
{
public:
    WireReader(uint8_t const* bytes, size_t size, uint32_t version) : at_(bytes), end_(bytes + size), version_(version)
    {
    }

    bool u8(uint8_t* value);
    bool u16(uint16_t* value);
    bool u32(uint32_t* value);
    bool u64(uint64_t* value);
    bool word(uint64_t* value);
    bool raw(void* bytes, size_t count);
    bool skip(size_t count);
    /// Bytes up to and including the first 0, never more than limit; stored
    /// in field (fieldSize bytes), cut to fieldSize - 1 and always ended by 0.
    /// A text that reaches limit bytes without a 0 ends there.
    bool text(char* field, size_t fieldSize, uint32_t limit);
    /// u32 count, then exactly count bytes; the text is what stands before
    /// the first 0 among them, or all of them.
    bool sizedText(char* field, size_t fieldSize);
    bool sizedText(std::string* text);

    bool failed() const { return failed_; }
    size_t remaining() const { return size_t(end_ - at_); }
    uint8_t const* position() const { return at_; }
    uint32_t version() const { return version_; }
    uint32_t textLimit() const { return wireTextLimit(version_); }

private:
    bool take(size_t count);

    uint8_t const* at_;
    uint8_t const* end_;
    uint32_t version_;
    bool failed_ = false;
};

}  // namespace vexal

#endif
