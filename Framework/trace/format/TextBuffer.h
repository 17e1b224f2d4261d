#ifndef FRAMEWORK_TRACE_FORMAT_TEXTBUFFER_H
#define FRAMEWORK_TRACE_FORMAT_TEXTBUFFER_H

#include <cstddef>
#include <cstdint>
#include <cstring>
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

    /// Always inlined, so that the copy of a literal is a few stores rather
    /// than a call.
    [[gnu::always_inline]] void append(char const* bytes, std::size_t count)
    {
        if (count != 0)
            std::memcpy(grow(count), bytes, count);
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
    void appendHex8(uint8_t value);
    void appendHex16(uint16_t value);
    void appendHex32(uint32_t value);
    void appendHex64(uint64_t value);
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

    char const* data() const { return bytes_; }
    uint64_t size() const { return length_; }
    uint64_t capacity() const { return capacity_; }
    std::string_view view() const { return {bytes_, static_cast<std::size_t>(length_)}; }

private:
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

    uint64_t length_ = 0;
    uint64_t capacity_ = 0;
    char* bytes_ = nullptr;
};

}  // namespace zg

#endif
