/*
 * Holds bytes that are either borrowed or in a calloc block, with a cursor that reads and writes
 * advance. Writing to borrowed bytes first goes through grow, which swaps in an owned copy, so
 * writeWord leaves the source untouched. After growth, size() can exceed the bytes written.
 */
#include "debug/voka_server/MessageBuffer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace vexal {

MessageBuffer::MessageBuffer(uint32_t n)
{
    grow(n);
}

MessageBuffer::MessageBuffer(uint8_t const* bytes, uint32_t n, bool copy)
{
    if (!copy) {
        view(bytes, n);
        return;
    }
    grow(n);
    if (n != 0)
        std::memcpy(base_, bytes, n);
}

MessageBuffer::~MessageBuffer()
{
    release();
}

void MessageBuffer::release()
{
    if (ownsBytes_ || releaseOnDestruction_)
        std::free(base_);
    base_ = cursor_ = nullptr;
    size_ = 0;
    ownsBytes_ = releaseOnDestruction_ = false;
}

void MessageBuffer::view(uint8_t const* bytes, uint32_t n)
{
    // Owned bytes are freed first, so the new range must not lie inside them.
    release();
    base_ = cursor_ = const_cast<uint8_t*>(bytes);
    size_ = n;
}

void MessageBuffer::grow(uint32_t n)
{
    if (ownsBytes_ && n <= size_)
        return;
    // Saved now because release() nulls the cursor.
    uint32_t const offset = this->offset();
    uint32_t const size = std::max(n, size_);
    // At least one byte is requested, since calloc may return null for zero.
    auto* bytes = static_cast<uint8_t*>(std::calloc(std::max<uint32_t>(size, 1), 1));
    if (bytes == nullptr)
        throw std::bad_alloc();
    if (size_ != 0)
        std::memcpy(bytes, base_, size_);
    release();
    base_ = bytes;
    cursor_ = bytes + offset;
    size_ = size;
    ownsBytes_ = releaseOnDestruction_ = true;
}

void MessageBuffer::writeWord(uint32_t value)
{
    // A full 8-byte buffer at offset 8 grows to max(12, 16) = 16 bytes.
    if (!ownsBytes_ || remaining() < 4)
        grow(std::max(offset() + 4, size_ * 2));
    writeLE32(cursor_, value);
    cursor_ += 4;
}

bool MessageBuffer::readWord(uint32_t* value)
{
    if (remaining() < 4)
        return false;
    *value = readLE32(cursor_);
    cursor_ += 4;
    return true;
}

bool MessageBuffer::readText(char const** text, uint32_t* length)
{
    auto const* end = static_cast<uint8_t const*>(std::memchr(cursor_, 0, remaining()));
    if (end == nullptr)
        return false;
    *text = reinterpret_cast<char const*>(cursor_);
    *length = static_cast<uint32_t>(end - cursor_);
    cursor_ += *length;
    return true;
}

}  // namespace vexal
