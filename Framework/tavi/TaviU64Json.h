#ifndef FRAMEWORK_TAVI_TAVIU64JSON_H
#define FRAMEWORK_TAVI_TAVIU64JSON_H

#include "Framework/tavi/TaviValue.h"

#include <cstdint>

namespace tavi {
namespace q0lyn {

/// First words of the U64JSON encoding: every value starts with a word that
/// gives its type and its size in words.
namespace u64json {
constexpr uint64_t kU64Escape = 0xC000000000000000ull;
constexpr uint64_t kS64Escape = 0xC100000000000000ull;
constexpr uint64_t kPlaceholder = 0xC9FFFFFFFFFFFFFFull;
constexpr uint64_t kDouble = 0xCA00000000000000ull;
constexpr uint64_t kByteArray = 0xCB00000000000000ull;
constexpr uint64_t kLongString = 0xCC00000000000000ull;
constexpr uint64_t kNull = 0xCD00000000000000ull;
constexpr uint64_t kFalse = 0xCE00000000000000ull;
constexpr uint64_t kTrue = 0xCF00000000000000ull;
constexpr uint64_t kU64Array = 0x8000000000000000ull;
constexpr uint64_t kArray = 0xA000000000000000ull;
constexpr uint64_t kObject = 0xB000000000000000ull;
constexpr uint64_t kEmptyString = 0x2000000000000000ull;
constexpr uint64_t kRequest = 0xE000000000000000ull;
constexpr uint64_t kNotification = 0xE100000000000000ull;
constexpr uint64_t kResponse = 0xE200000000000000ull;
constexpr uint64_t kVersion = 0x0020000000000000ull;  ///< JSON-RPC "2.0" in byte 6
constexpr uint64_t kU8aName = 0x20006138755F5F05ull;  ///< "__u8a", the wrapped byte array's member
constexpr uint64_t kLow56 = 0x00FFFFFFFFFFFFFFull;
constexpr uint64_t kLow48 = 0x0000FFFFFFFFFFFFull;
constexpr uint64_t kMaxMessageLength = 0xFFFFFFFFFFFFull;

constexpr unsigned topByte(uint64_t w)
{
    return static_cast<unsigned>(w >> 56);
}
constexpr unsigned topNibble(uint64_t w)
{
    return static_cast<unsigned>(w >> 60);
}
}  // namespace u64json

/// The value type that a first word starts. Throws TaviErrorU64JsonEncodingError
/// ("Invalid MSB8 in uint64_t 0x....." / "Invalid MSB4 ...") for invalid words.
TaviValue::Type getU64JsonValueType(uint64_t firstWord);

/// Raises TaviErrorU64JsonEncodingError for a first word that starts no
/// value: "Invalid MSB4 in uint64_t 0x...." for top nibbles 0x9 and 0xD,
/// "Invalid MSB8 in uint64_t 0x...." otherwise.
[[noreturn]] void throwInvalidU64JsonWord(uint64_t firstWord);

/// The size in words of the value that a first word starts; looks no further
/// than that word, so the caller checks that the data holds that many words.
/// Throws TaviErrorU64JsonEncodingError for words that have no size. Inline:
/// every skip over a value goes through it.
inline uint64_t getU64JsonValueSize(uint64_t w)
{
    using namespace u64json;
    unsigned const nibble = topNibble(w);
    // Member names come first: short strings are the commonest first word.
    if (nibble >= 0x2 && nibble <= 0x7)
        return (w & 0xFF) / 8 + 1;
    if (nibble <= 0x1 || nibble == 0xF)
        return 1;
    const uint64_t n = w & kLow56;
    switch (nibble) {
    case 0x8:
        return n + 1;
    case 0x9:
        return 1 + (n + 7) / 8;
    case 0xA:
    case 0xB:
        return n;
    case 0xE:
        return w & kLow48;
    case 0xC:
        break;
    default:
        throwInvalidU64JsonWord(w);
    }
    switch (topByte(w)) {
    case 0xC0:
    case 0xC1:
    case 0xCA:
        return 2;
    case 0xCB:
    case 0xCC:
        return 1 + (n + 7) / 8;
    case 0xCD:
    case 0xCE:
    case 0xCF:
        return 1;
    default:
        throwInvalidU64JsonWord(w);
    }
}

/// True when the object starting at `words` is the wrapped byte array form
/// ({"__u8a": U64Array holding a native ByteArray}); `available` bounds the
/// words that may be inspected.
bool isWrappedByteArray(uint64_t const* words, uint64_t available);

}  // namespace q0lyn
}  // namespace tavi

#endif
