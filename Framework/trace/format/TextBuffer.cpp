#include "Framework/trace/format/TextBuffer.h"

#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// hexWord reads a word's bytes in memory order as the digits' order, and
// appendHexBytes a group of bytes as a little-endian value.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the digit words assume a little-endian host");

#if defined(__SSE2__)
/// The sixteen hexadecimal digits of `value`, most significant first, in one
/// vector: each byte's two nibbles spread to a byte each, then turned into
/// characters all at once.
[[gnu::always_inline]] inline __m128i hexDigits16(uint64_t value)
{
    __m128i const bytes = _mm_cvtsi64_si128(static_cast<long long>(__builtin_bswap64(value)));
    __m128i const nibble = _mm_set1_epi8(0x0f);
    __m128i const high = _mm_and_si128(_mm_srli_epi16(bytes, 4), nibble);
    __m128i const digits = _mm_unpacklo_epi8(high, _mm_and_si128(bytes, nibble));
    __m128i const letters = _mm_and_si128(_mm_cmpgt_epi8(digits, _mm_set1_epi8(9)), _mm_set1_epi8('a' - '0' - 10));
    return _mm_add_epi8(_mm_add_epi8(digits, _mm_set1_epi8('0')), letters);
}

/// Writes the low `digits` nibbles of `value` (an even count up to 16),
/// most significant first. Inlined, so that a constant count is a constant
/// store.
[[gnu::always_inline]] inline void writeHex(char* out, uint64_t value, unsigned digits)
{
    // The digits moved to the top, so that they come first.
    __m128i const text = hexDigits16(value << (64 - 4 * digits));
    if (digits == 16) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), text);
        return;
    }
    alignas(16) char all[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(all), text);
    std::memcpy(out, all, digits);
}
#else

/// The eight hexadecimal digits of `value`, most significant first, as the
/// bytes of a word in memory order: the nibbles are spread to a byte each
/// and turned into characters all at once.
[[gnu::always_inline]] inline uint64_t hexWord(uint32_t value)
{
    uint64_t x = value;
    x = (x | (x << 16)) & 0x0000ffff0000ffffULL;
    x = (x | (x << 8)) & 0x00ff00ff00ff00ffULL;
    x = (x | (x << 4)) & 0x0f0f0f0f0f0f0f0fULL;
    // 1 in each byte whose nibble is 10 or more: those take 'a' - '0' - 10
    // more.
    uint64_t const letters = ((x + 0x0606060606060606ULL) >> 4) & 0x0101010101010101ULL;
    x += 0x3030303030303030ULL + letters * ('a' - '0' - 10);
    return __builtin_bswap64(x);
}

/// Writes the low `digits` nibbles of `value` (an even count up to 16),
/// most significant first. Inlined, so that a constant count leaves no loop.
[[gnu::always_inline]] inline void writeHex(char* out, uint64_t value, unsigned digits)
{
    char* end = out + digits;
    for (; digits >= 8; digits -= 8, value >>= 32) {
        end -= 8;
        uint64_t const word = hexWord(static_cast<uint32_t>(value));
        std::memcpy(end, &word, 8);
    }
    if (digits != 0) {
        uint64_t const word = hexWord(static_cast<uint32_t>(value));
        std::memcpy(out, reinterpret_cast<char const*>(&word) + 8 - digits, digits);
    }
}
#endif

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
    writeHex(out + 2, value, digits);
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
