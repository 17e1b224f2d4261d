#ifndef FRAMEWORK_TAVI_TAVIU64JSONKEY_H
#define FRAMEWORK_TAVI_TAVIU64JSONKEY_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace tavi {
namespace q0lyn {

/// A member name packed in advance into the words of its short string form,
/// so that member lookup is a comparison of 1 to 3 words. Names looked up by
/// key have at most 23 characters and, from 7 characters on, a 7th character
/// in 0x20..0x7F. A longer name keeps its length byte but only its first 23
/// characters, and then matches no stored name.
struct TaviU64JsonKey
{
    /// Longest name a key holds whole, and the words that name takes.
    static constexpr size_t kMaxNameLength = 23;
    static constexpr size_t kMaxWords = kMaxNameLength / 8 + 1;

    uint32_t wordCount = 1;
    /// False for a name longer than kMaxNameLength: the words hold a prefix
    /// only, and member lookup finds no member for the key.
    bool holdsWholeName = true;
    uint64_t words[kMaxWords] = {kShortFormBase, 0, 0};

    constexpr TaviU64JsonKey() = default;
    constexpr TaviU64JsonKey(char const* name) { pack(name, length(name)); }
    TaviU64JsonKey(std::string const& name) { pack(name.data(), name.size()); }

    /// The length stored in the key (byte 0 of the first word).
    constexpr size_t nameLength() const { return static_cast<size_t>(words[0] & kByteMask); }
    /// The characters held: the first min(length, 23) of the name.
    std::string name() const;

private:
    // Short form: byte 0 the length, bytes 1 to 7 the first seven characters;
    // byte 7 is a space while the name is shorter than seven characters.
    static constexpr uint64_t kShortFormBase = 0x2000000000000000ull;
    static constexpr uint64_t kByteMask = 0xFF;
    static constexpr uint64_t kWithoutByte7 = 0x00FFFFFFFFFFFFFFull;
    static constexpr size_t kByte7 = 7;
    static constexpr size_t kBytesPerWord = 8;

    static constexpr size_t length(char const* s)
    {
        size_t n = 0;
        while (s[n] != '\0')
            ++n;
        return n;
    }
    constexpr void pack(char const* s, size_t n)
    {
        const size_t count = n / kBytesPerWord + 1;
        wordCount = static_cast<uint32_t>(count > kMaxWords ? kMaxWords : count);
        holdsWholeName = n <= kMaxNameLength;
        words[0] = kShortFormBase | (n & kByteMask);
        words[1] = 0;
        words[2] = 0;
        const size_t held = holdsWholeName ? n : kMaxNameLength;
        for (size_t i = 0; i < held; ++i) {
            const size_t byte = i + 1;
            const uint64_t c = static_cast<uint8_t>(s[i]);
            if (byte == kByte7)
                words[0] &= kWithoutByte7;
            words[byte / kBytesPerWord] |= c << (8 * (byte % kBytesPerWord));
        }
    }
};

}  // namespace q0lyn
}  // namespace tavi

#endif
