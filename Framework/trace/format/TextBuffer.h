#ifndef FRAMEWORK_TRACE_FORMAT_TEXTBUFFER_H
#define FRAMEWORK_TRACE_FORMAT_TEXTBUFFER_H

#include "Framework/zg/support/ShortCopy.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

    /// Always inlined, so that the copy of a literal is a few stores rather
    /// than a call. A short text of a length known only at run time (a
    /// line prefix, a register name) is copied inline too: a call of the C
    /// library's copy costs more than the bytes.
    [[gnu::always_inline]] void append(char const* bytes, std::size_t count)
    {
        if (__builtin_constant_p(count)) {
            if (count != 0)
                std::memcpy(grow(count), bytes, count);
            return;
        }
        copyShort(grow(count), bytes, count);
    }
    [[gnu::always_inline]] void append(std::string_view text) { append(text.data(), text.size()); }
    /// Appends `count` bytes as two lowercase hexadecimal digits each, last
    /// byte first.
    void appendHexReversed(unsigned char const* bytes, std::size_t count);
    void appendChar(char c) { *grow(1) = c; }
    /// Decimal digits without leading zeros ("0" for zero). A digit alone,
    /// the usual size or count, takes the inline path.
    void appendDecimal64(uint64_t value)
    {
        if (value < 10)
            appendChar(static_cast<char>('0' + value));
        else
            appendDecimalDigits(value);
    }
    /// The most decimal digits a 64-bit value has.
    static constexpr std::size_t kMaxDecimalDigits = 20;
    /// Writes the decimal digits of `value` (as appendDecimal64) so that they
    /// end just before `end`, and returns where they begin: for callers that
    /// keep the text of a number.
    static char* formatDecimal(char* end, uint64_t value);
    void appendDecimal32(uint32_t value) { appendDecimal64(value); }
    void appendDecimal8(uint8_t value) { appendDecimal64(value); }
    /// Decimal with "-" before a negative value.
    void appendSignedDecimal8(int8_t value);
    /// One character, '0' plus `value` (for 0 and 1).
    void appendDigit(unsigned value) { appendChar(static_cast<char>('0' + value)); }
    /// Exactly 2, 4, 8 or 16 lowercase zero-padded hexadecimal digits.
    /// Inline: a traced step writes a dozen of them.
    void appendHex8(uint8_t value) { writeHex(grow(2), value, 2); }
    void appendHex16(uint16_t value) { writeHex(grow(4), value, 4); }
    void appendHex32(uint32_t value) { writeHex(grow(8), value, 8); }
    void appendHex64(uint64_t value) { writeHex(grow(16), value, 16); }
    /// Exactly 16 uppercase zero-padded hexadecimal digits.
    void appendUpperHex64(uint64_t value);
    /// 12 hexadecimal digits for a value below 2^48, else 16.
    void appendHexAddress(uint64_t value);
    /// Lowercase hexadecimal without leading zeros, zero-padded to at least
    /// `minDigits` digits ("0" for zero with 1).
    void appendHexAtLeast(uint64_t value, unsigned minDigits);
    /// "0x" and exactly 2, 8 or 16 hexadecimal digits.
    void appendHex0x8(uint8_t value);
    void appendHex0x32(uint32_t value);
    void appendHex0x64(uint64_t value);
    /// Two hexadecimal digits per byte with "_" before every fourth byte
    /// after the first: in storage order when `storageOrder` is set, else
    /// last byte first (a little-endian value most significant first).
    void appendHexBytes(unsigned char const* bytes, std::size_t count, bool storageOrder);
    void reset() { length_ = 0; }

    /// Makes room for `count` more bytes and returns where they go, without
    /// taking them yet: a TextCursor writes there and `endAt` takes them.
    char* reserve(std::size_t count)
    {
        if (length_ + count >= capacity_)
            enlarge(length_ + count);
        return bytes_ + length_;
    }
    /// Takes the bytes written up to `end` into room from `reserve`.
    void endAt(char const* end) { length_ = static_cast<uint64_t>(end - bytes_); }

    char const* data() const { return bytes_; }
    uint64_t size() const { return length_; }
    uint64_t capacity() const { return capacity_; }
    std::string_view view() const { return {bytes_, static_cast<std::size_t>(length_)}; }

private:
    // writeHex reads a word's bytes in memory order as the digits' order.
    static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the digit words assume a little-endian host");

#if defined(__SSE2__)
    /// The sixteen hexadecimal digits of `value`, most significant first, in
    /// one vector: each byte's two nibbles spread to a byte each, then turned
    /// into characters all at once.
    [[gnu::always_inline]] static __m128i hexDigits16(uint64_t value)
    {
        __m128i const bytes = _mm_cvtsi64_si128(static_cast<long long>(__builtin_bswap64(value)));
        __m128i const nibble = _mm_set1_epi8(0x0f);
        __m128i const high = _mm_and_si128(_mm_srli_epi16(bytes, 4), nibble);
        __m128i const digits = _mm_unpacklo_epi8(high, _mm_and_si128(bytes, nibble));
        __m128i const letters = _mm_and_si128(_mm_cmpgt_epi8(digits, _mm_set1_epi8(9)), _mm_set1_epi8('a' - '0' - 10));
        return _mm_add_epi8(_mm_add_epi8(digits, _mm_set1_epi8('0')), letters);
    }

public:
    /// Writes the low `digits` nibbles of `value` (an even count up to 16),
    /// most significant first, at `out`. Inlined, so that a constant count
    /// is a constant store.
    [[gnu::always_inline]] static void writeHex(char* out, uint64_t value, unsigned digits)
    {
        // The digits moved to the top, so that they come first.
        __m128i const text = hexDigits16(value << (64 - 4 * digits));
        if (digits == 16) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), text);
            return;
        }
        if (digits == 8) {
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out), text);
            return;
        }
        alignas(16) char all[16];
        _mm_store_si128(reinterpret_cast<__m128i*>(all), text);
        std::memcpy(out, all, digits);
    }
#else
    /// The eight hexadecimal digits of `value`, most significant first, as
    /// the bytes of a word in memory order: the nibbles are spread to a byte
    /// each and turned into characters all at once.
    [[gnu::always_inline]] static uint64_t hexWord(uint32_t value)
    {
        uint64_t x = value;
        x = (x | (x << 16)) & 0x0000ffff0000ffffULL;
        x = (x | (x << 8)) & 0x00ff00ff00ff00ffULL;
        x = (x | (x << 4)) & 0x0f0f0f0f0f0f0f0fULL;
        // 1 in each byte whose nibble is 10 or more: those take 'a' - '0' -
        // 10 more.
        uint64_t const letters = ((x + 0x0606060606060606ULL) >> 4) & 0x0101010101010101ULL;
        x += 0x3030303030303030ULL + letters * ('a' - '0' - 10);
        return __builtin_bswap64(x);
    }

public:
    /// Writes the low `digits` nibbles of `value` (an even count up to 16),
    /// most significant first, at `out`. Inlined, so that a constant count
    /// leaves no loop.
    [[gnu::always_inline]] static void writeHex(char* out, uint64_t value, unsigned digits)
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

private:
    friend class TextCursor;

    /// appendDecimal64 for a value of two digits or more.
    void appendDecimalDigits(uint64_t value);
    /// Makes room for `count` more bytes and returns where they go. Inline:
    /// every appended character passes here, and the room is almost always
    /// there already.
    char* grow(std::size_t count)
    {
        uint64_t const needed = length_ + count;
        if (needed >= capacity_)
            return growBlock(count);
        char* const at = bytes_ + length_;
        length_ = needed;
        return at;
    }
    /// The same after enlarging the block.
    char* growBlock(std::size_t count);
    /// Enlarges the block to at least `needed` bytes.
    void enlarge(uint64_t needed);

    uint64_t length_ = 0;
    uint64_t capacity_ = 0;
    char* bytes_ = nullptr;
};

/// Appends a line of many small pieces to a TextBuffer through room reserved
/// at once: each piece is a store or two, with no room check of its own.
/// The caller reserves at least the bytes it appends; the buffer takes them
/// when the cursor ends, and nothing else may append to it meanwhile.
class TextCursor
{
public:
    TextCursor(TextBuffer& text, std::size_t room) : text_(text), at_(text.reserve(room)) {}
    ~TextCursor() { text_.endAt(at_); }
    TextCursor(TextCursor const&) = delete;
    TextCursor& operator=(TextCursor const&) = delete;

    void put(char c) { *at_++ = c; }
    /// Inline, as TextBuffer::append.
    [[gnu::always_inline]] void put(char const* bytes, std::size_t count)
    {
        if (__builtin_constant_p(count))
            std::memcpy(at_, bytes, count);
        else
            copyShort(at_, bytes, count);
        at_ += count;
    }
    [[gnu::always_inline]] void put(std::string_view text) { put(text.data(), text.size()); }
    /// Puts the first `count` bytes of `block` (at most N) by copying all N
    /// of them, a copy of known size: the room left must hold N bytes.
    template <std::size_t N>
    [[gnu::always_inline]] void putFrom(char const (&block)[N], std::size_t count)
    {
        std::memcpy(at_, block, N);
        at_ += count;
    }
    /// As the TextBuffer appenders of the same names.
    void putHex8(uint8_t value) { putHex(value, 2); }
    void putHex16(uint16_t value) { putHex(value, 4); }
    void putHex32(uint32_t value) { putHex(value, 8); }
    void putHex64(uint64_t value) { putHex(value, 16); }
    void putDecimal64(uint64_t value)
    {
        if (value < 10) {
            put(static_cast<char>('0' + value));
            return;
        }
        char digits[TextBuffer::kMaxDecimalDigits];
        char* const end = digits + sizeof digits;
        char const* const begin = TextBuffer::formatDecimal(end, value);
        put(begin, static_cast<std::size_t>(end - begin));
    }

private:
    [[gnu::always_inline]] void putHex(uint64_t value, unsigned digits)
    {
        TextBuffer::writeHex(at_, value, digits);
        at_ += digits;
    }

    TextBuffer& text_;
    char* at_;
};

}  // namespace zg

#endif
