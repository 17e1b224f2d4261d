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
    if (needed >= capacity_)
        enlarge(needed);
    char* const at = bytes_ + length_;
    length_ = needed;
    return at;
}

void TextBuffer::enlarge(uint64_t needed)
{
    uint64_t capacity = capacity_ == 0 ? 1 : capacity_;
    while (capacity < needed)
        capacity *= 2;
    char* const bytes = static_cast<char*>(std::realloc(bytes_, capacity));
    if (bytes == nullptr)
        std::abort();
    bytes_ = bytes;
    capacity_ = capacity;
}

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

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

void TextBuffer::appendDecimalDigits(uint64_t value)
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

void TextBuffer::appendUpperHex64(uint64_t value)
{
    char* const out = grow(16);
    for (unsigned i = 16; i-- > 0; value >>= 4)
        out[i] = "0123456789ABCDEF"[value & 0xf];
}

void TextBuffer::appendHexAddress(uint64_t value)
{
    // Each width with its own constant count, so that neither loops.
    if (value < (uint64_t{1} << 48))
        writeHex(grow(12), value, 12);
    else
        writeHex(grow(16), value, 16);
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

namespace {

/// "0x" and `digits` digits of `value` at `out`.
[[gnu::always_inline]] inline void writeHex0x(char* out, uint64_t value, unsigned digits)
{
    out[0] = '0';
    out[1] = 'x';
    TextBuffer::writeHex(out + 2, value, digits);
}

}  // namespace

void TextBuffer::appendHex0x8(uint8_t value)
{
    writeHex0x(grow(4), value, 2);
}

void TextBuffer::appendHex0x32(uint32_t value)
{
    writeHex0x(grow(10), value, 8);
}

void TextBuffer::appendHex0x64(uint64_t value)
{
    writeHex0x(grow(18), value, 16);
}

void TextBuffer::appendHexBytes(unsigned char const* bytes, std::size_t count, bool storageOrder)
{
    if (count == 4 && !storageOrder) {
        // The usual word of a load or store line: one value.
        uint32_t word = 0;
        std::memcpy(&word, bytes, 4);
        writeHex(grow(8), word, 8);
        return;
    }
    if (count == 0)
        return;
    char* out = grow(count * 2 + (count - 1) / 4);
    // A group of up to four bytes at a time, as one value: the bytes in
    // storage order read big-endian, the others little-endian from the far
    // end.
    for (std::size_t i = 0; i < count; i += 4) {
        if (i != 0)
            *out++ = '_';
        std::size_t const n = count - i < 4 ? count - i : 4;
        unsigned char const* const from = storageOrder ? bytes + i : bytes + count - i - n;
        uint32_t group = 0;
        if (n == 4) {
            std::memcpy(&group, from, 4);
            writeHex(out, storageOrder ? __builtin_bswap32(group) : group, 8);
            out += 8;
            continue;
        }
        for (std::size_t k = 0; k < n; ++k)
            group |= static_cast<uint32_t>(from[k]) << (8 * k);
        if (storageOrder)
            group = __builtin_bswap32(group) >> (8 * (4 - n));
        writeHex(out, group, static_cast<unsigned>(2 * n));
        out += 2 * n;
    }
}

void TextBuffer::appendHexReversed(unsigned char const* bytes, std::size_t count)
{
    if (count == 0)
        return;
    char* out = grow(count * 2);
    for (std::size_t i = count; i-- > 0; out += 2)
        writeHex(out, bytes[i], 2);
}

}  // namespace zg
