#include "debug/tavi/TaviU64Json.h"

#include <string>

#include "debug/tavi/Messages.h"
#include "debug/tavi/TaviErrorException.h"
#include "debug/tavi/TextUtils.h"

namespace tavi {
namespace q0lyn {

using namespace u64json;

// Strings and byte arrays are copied into and out of words byte by byte in
// memory order, which is the encoding's order only on a little-endian host.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "U64JSON words are held least significant byte first");

namespace {

[[noreturn]] void invalidWord(const char* prefix, uint64_t word) {
    throw TaviErrorU64JsonEncodingError(prefix + formatU64(word, msg::kWordFormat));
}

}  // namespace

TaviValue::Type getU64JsonValueType(uint64_t w) {
    switch (topNibble(w)) {
    case 0x0:
    case 0xF: return TaviValue::NumberU64;
    case 0x1: return TaviValue::NumberS64;
    case 0x2:
    case 0x3:
    case 0x4:
    case 0x5:
    case 0x6:
    case 0x7: return TaviValue::String;
    case 0xE: return TaviValue::Message;
    case 0x9:
    case 0xD: invalidWord(msg::kInvalidMsb4, w);
    default: break;
    }
    switch (topByte(w)) {
    case 0x80: return TaviValue::U64Array;
    case 0xA0: return TaviValue::Array;
    case 0xB0: return TaviValue::Object;
    case 0xC0: return TaviValue::NumberU64;
    case 0xC1: return TaviValue::NumberS64;
    case 0xCA: return TaviValue::NumberDouble;
    case 0xCB: return TaviValue::ByteArray;
    case 0xCC: return TaviValue::String;
    case 0xCD: return TaviValue::Null;
    case 0xCE:
    case 0xCF: return TaviValue::Boolean;
    default: invalidWord(msg::kInvalidMsb8, w);
    }
}

uint64_t getU64JsonValueSize(uint64_t w) {
    const uint64_t n = w & kLow56;
    switch (topNibble(w)) {
    case 0x0:
    case 0x1:
    case 0xF: return 1;
    case 0x2:
    case 0x3:
    case 0x4:
    case 0x5:
    case 0x6:
    case 0x7: return (w & 0xFF) / 8 + 1;
    case 0x8: return n + 1;
    case 0x9: return 1 + (n + 7) / 8;
    case 0xA:
    case 0xB: return n;
    case 0xD: invalidWord(msg::kInvalidMsb4, w);
    case 0xE: return w & kLow48;
    default: break;
    }
    switch (topByte(w)) {
    case 0xC0:
    case 0xC1:
    case 0xCA: return 2;
    case 0xCB:
    case 0xCC: return 1 + (n + 7) / 8;
    case 0xCD:
    case 0xCE:
    case 0xCF: return 1;
    default: invalidWord(msg::kInvalidMsb8, w);
    }
}

bool isWrappedByteArray(const uint64_t* words, uint64_t available) {
    if (available < 5 || topByte(words[0]) != 0xB0) return false;
    const uint64_t length = words[0] & kLow56;
    if (length < 5 || length > available) return false;
    if (words[1] != 1 || words[2] != kU8aName || words[3] != (kU64Array | (length - 4))) return false;
    if (topByte(words[4]) != 0xCB) return false;
    const uint64_t n = words[4] & kLow56;
    return (n + 7) / 8 == length - 5;
}

}  // namespace q0lyn
}  // namespace tavi
