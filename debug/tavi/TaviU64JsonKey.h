#ifndef DEBUG_TAVI_TAVIU64JSONKEY_H
#define DEBUG_TAVI_TAVIU64JSONKEY_H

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
struct TaviU64JsonKey {
    uint32_t wordCount = 1;
    uint64_t words[3] = {0x2000000000000000ull, 0, 0};

    constexpr TaviU64JsonKey() = default;
    constexpr TaviU64JsonKey(const char* name) { pack(name, length(name)); }
    TaviU64JsonKey(const std::string& name) { pack(name.data(), name.size()); }

    /// The length stored in the key (byte 0 of the first word).
    constexpr size_t nameLength() const { return static_cast<size_t>(words[0] & 0xFF); }
    /// The characters held: the first min(length, 23) of the name.
    std::string name() const;

private:
    static constexpr size_t length(const char* s) {
        size_t n = 0;
        while (s[n] != '\0') ++n;
        return n;
    }
    constexpr void pack(const char* s, size_t n) {
        const size_t count = n / 8 + 1 > 3 ? 3 : n / 8 + 1;
        wordCount = static_cast<uint32_t>(count);
        words[0] = 0x2000000000000000ull | (n & 0xFF);
        words[1] = 0;
        words[2] = 0;
        const size_t held = n < 23 ? n : 23;
        for (size_t i = 0; i < held; ++i) {
            const size_t byte = i + 1;
            const uint64_t c = static_cast<uint8_t>(s[i]);
            if (byte == 7) words[0] &= 0x00FFFFFFFFFFFFFFull;
            words[byte / 8] |= c << (8 * (byte % 8));
        }
    }
};

}  // namespace q0lyn
}  // namespace tavi

#endif
