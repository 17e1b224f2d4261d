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

char* TextBuffer::growBlock(std::size_t count)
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

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

/// Writes the low `digits` nibbles of `value`, most significant first.
void writeHex(char* out, uint64_t value, unsigned digits)
{
    for (unsigned i = digits; i-- > 0;) {
        out[i] = kHexDigits[value & 0xf];
        value >>= 4;
    }
}

}  // namespace

void TextBuffer::appendDecimal64(uint64_t value)
{
    char digits[20];
    std::size_t count = 0;
    do {
        digits[sizeof digits - ++count] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    append(digits + sizeof digits - count, count);
}

void TextBuffer::appendSignedDecimal8(int8_t value)
{
    // The magnitude from the two's-complement bits: -128 has no positive int8_t.
    auto const bits = static_cast<uint8_t>(value);
    bool const negative = (bits & 0x80) != 0;
    if (negative)
        appendChar('-');
    appendDecimal64(negative ? 256u - bits : bits);
}

void TextBuffer::appendHex8(uint8_t value)
{
    writeHex(grow(2), value, 2);
}

void TextBuffer::appendHex16(uint16_t value)
{
    writeHex(grow(4), value, 4);
}

void TextBuffer::appendHex32(uint32_t value)
{
    writeHex(grow(8), value, 8);
}

void TextBuffer::appendHex64(uint64_t value)
{
    writeHex(grow(16), value, 16);
}

void TextBuffer::appendHexAddress(uint64_t value)
{
    unsigned const digits = value < (uint64_t{1} << 48) ? 12 : 16;
    writeHex(grow(digits), value, digits);
}

void TextBuffer::appendHex0x8(uint8_t value)
{
    append("0x", 2);
    appendHex8(value);
}

void TextBuffer::appendHex0x32(uint32_t value)
{
    append("0x", 2);
    appendHex32(value);
}

void TextBuffer::appendHex0x64(uint64_t value)
{
    append("0x", 2);
    appendHex64(value);
}

void TextBuffer::appendHexBytes(unsigned char const* bytes, std::size_t count, bool storageOrder)
{
    if (count == 0)
        return;
    char* out = grow(count * 2 + (count - 1) / 4);
    for (std::size_t i = 0; i < count; ++i) {
        if (i != 0 && i % 4 == 0)
            *out++ = '_';
        unsigned char const byte = bytes[storageOrder ? i : count - 1 - i];
        *out++ = kHexDigits[byte >> 4];
        *out++ = kHexDigits[byte & 0xf];
    }
}

void TextBuffer::appendHexReversed(unsigned char const* bytes, std::size_t count)
{
    if (count == 0)
        return;
    char* out = grow(count * 2);
    for (std::size_t i = count; i-- > 0;) {
        *out++ = kHexDigits[bytes[i] >> 4];
        *out++ = kHexDigits[bytes[i] & 0xf];
    }
}

}  // namespace zg
