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

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

/// The two digits of each byte value, "00" to "ff".
struct HexPairs
{
    char digits[512] = {};

    constexpr HexPairs()
    {
        for (std::size_t byte = 0; byte < 256; ++byte) {
            digits[2 * byte] = kHexDigits[byte >> 4];
            digits[2 * byte + 1] = kHexDigits[byte & 0xf];
        }
    }
};
constexpr HexPairs kHexPairs;

/// The two digits of `byte`.
char const* hexPair(uint64_t byte)
{
    return kHexPairs.digits + 2 * static_cast<std::size_t>(byte & 0xff);
}

/// Writes the low `digits` nibbles of `value` (an even count), most
/// significant first, a byte at a time.
void writeHex(char* out, uint64_t value, unsigned digits)
{
    for (unsigned i = digits; i >= 2; i -= 2) {
        char const* const pair = hexPair(value);
        out[i - 2] = pair[0];
        out[i - 1] = pair[1];
        value >>= 8;
    }
}

}  // namespace

char* TextBuffer::formatDecimal(char* end, uint64_t value)
{
    // Two digits a division: "00" to "99".
    static constexpr char kPairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                                     "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                                     "8081828384858687888990919293949596979899";
    char* at = end;
    while (value >= 100) {
        unsigned const pair = static_cast<unsigned>(value % 100) * 2;
        value /= 100;
        *--at = kPairs[pair + 1];
        *--at = kPairs[pair];
    }
    if (value >= 10) {
        unsigned const pair = static_cast<unsigned>(value) * 2;
        *--at = kPairs[pair + 1];
        *--at = kPairs[pair];
    } else {
        *--at = static_cast<char>('0' + value);
    }
    return at;
}

void TextBuffer::appendDecimal64(uint64_t value)
{
    char digits[kMaxDecimalDigits];
    char* const end = digits + sizeof digits;
    char const* const begin = formatDecimal(end, value);
    append(begin, static_cast<std::size_t>(end - begin));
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

void TextBuffer::appendHexAtLeast(uint64_t value, unsigned minDigits)
{
    // One digit per started group of four significant bits, at least one.
    unsigned const digits = value == 0 ? 1 : (64 - static_cast<unsigned>(__builtin_clzll(value)) + 3) / 4;
    // The zeros and digits in one reservation, filled from the right.
    unsigned const width = minDigits > digits ? minDigits : digits;
    char* const out = grow(width);
    for (unsigned i = width; i-- > 0; value >>= 4)
        out[i] = kHexDigits[value & 0xf];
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
        char const* const pair = hexPair(bytes[storageOrder ? i : count - 1 - i]);
        *out++ = pair[0];
        *out++ = pair[1];
    }
}

void TextBuffer::appendHexReversed(unsigned char const* bytes, std::size_t count)
{
    if (count == 0)
        return;
    char* out = grow(count * 2);
    for (std::size_t i = count; i-- > 0;) {
        char const* const pair = hexPair(bytes[i]);
        *out++ = pair[0];
        *out++ = pair[1];
    }
}

}  // namespace zg
