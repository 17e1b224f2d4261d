#include "Framework/trace/format/TextBuffer.h"

#include <cstdlib>
#include <cstring>

namespace zg {

TextBuffer::TextBuffer(uint64_t initialCapacity) : capacity_(initialCapacity)
{
    if (capacity_ != 0) {
        bytes_ = static_cast<char*>(std::malloc(capacity_));
        if (bytes_ == nullptr)
            std::abort();
    }
}

TextBuffer::~TextBuffer()
{
    std::free(bytes_);
}

char* TextBuffer::grow(std::size_t count)
{
    uint64_t const needed = length_ + count;
    if (needed >= capacity_) {
        uint64_t capacity = capacity_ == 0 ? 1 : capacity_;
        while (capacity < needed)
            capacity *= 2;
        char* const bytes = static_cast<char*>(std::realloc(bytes_, capacity));
        if (bytes == nullptr)
            std::abort();
        bytes_ = bytes;
        capacity_ = capacity;
    }
    char* const at = bytes_ + length_;
    length_ = needed;
    return at;
}

void TextBuffer::append(char const* bytes, std::size_t count)
{
    if (count == 0)
        return;
    std::memcpy(grow(count), bytes, count);
}

void TextBuffer::appendHexReversed(unsigned char const* bytes, std::size_t count)
{
    static constexpr char kHexDigits[] = "0123456789abcdef";
    if (count == 0)
        return;
    char* out = grow(count * 2);
    for (std::size_t i = count; i-- > 0;) {
        *out++ = kHexDigits[bytes[i] >> 4];
        *out++ = kHexDigits[bytes[i] & 0xf];
    }
}

}  // namespace zg
