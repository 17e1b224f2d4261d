#ifndef DEBUG_VOKA_SERVER_MESSAGEBUFFER_H
#define DEBUG_VOKA_SERVER_MESSAGEBUFFER_H

#include <cstddef>
#include <cstdint>

namespace vexal {

/// A byte buffer with a cursor: either owning its bytes or a view of bytes
/// owned elsewhere. Words are 32-bit little-endian whatever the host. Reads
/// are bounded by the size: a read that would pass the end reads nothing,
/// leaves the cursor and returns false. Not thread-safe.
class MessageBuffer
{
public:
    /// An empty view.
    MessageBuffer() = default;
    /// n owned bytes, zeroed.
    explicit MessageBuffer(uint32_t n);
    /// A view of (bytes, n) or, with copy set, an owned copy of them.
    MessageBuffer(uint8_t const* bytes, uint32_t n, bool copy);
    MessageBuffer(MessageBuffer const&) = delete;
    MessageBuffer& operator=(MessageBuffer const&) = delete;
    ~MessageBuffer();

    /// Makes this a view of (bytes, n), freeing owned bytes; cursor at start.
    void view(uint8_t const* bytes, uint32_t n);
    /// Grows an owned buffer to at least n bytes, zero-filled, keeping the
    /// bytes and the cursor offset; a view becomes an owned copy first.
    void grow(uint32_t n);

    uint8_t const* data() const { return base_; }
    uint8_t* mutableData() { return base_; }
    uint32_t size() const { return size_; }
    uint32_t offset() const { return static_cast<uint32_t>(cursor_ - base_); }
    uint32_t remaining() const { return size_ - offset(); }
    void rewind() { cursor_ = base_; }

    /// Writes at the cursor, growing an owned buffer as needed.
    void writeWord(uint32_t value);
    bool readWord(uint32_t* value);
    /// The NUL-terminated text at the cursor; the cursor then rests on the
    /// NUL. False, and nothing read, when no NUL stands before the end.
    bool readText(char const** text, uint32_t* length);

private:
    void release();

    uint8_t* base_ = nullptr;
    uint8_t* cursor_ = nullptr;
    uint32_t size_ = 0;
    bool ownsBytes_ = false;
    bool releaseOnDestruction_ = false;
};

/// Reads the 32-bit little-endian word at bytes.
inline uint32_t readLE32(uint8_t const* bytes)
{
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

inline void writeLE32(uint8_t* bytes, uint32_t value)
{
    bytes[0] = uint8_t(value);
    bytes[1] = uint8_t(value >> 8);
    bytes[2] = uint8_t(value >> 16);
    bytes[3] = uint8_t(value >> 24);
}

}  // namespace vexal

#endif
