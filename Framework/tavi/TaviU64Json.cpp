#include "Framework/tavi/TaviU64Json.h"

#include "Framework/tavi/Messages.h"
#include "Framework/tavi/TaviErrorException.h"
#include "Framework/tavi/TextUtils.h"

#include <string>

namespace tavi {
namespace q0lyn {

using namespace u64json;

// Strings and byte arrays are copied into and out of words byte by byte in
// memory order, which is the encoding's order only on a little-endian host.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "U64JSON words are held least significant byte first");

void throwInvalidU64JsonWord(uint64_t w)
{
    unsigned const nibble = topNibble(w);
    char const* prefix = nibble == 0x9 || nibble == 0xD ? msg::kInvalidMsb4 : msg::kInvalidMsb8;
    throw TaviErrorU64JsonEncodingError(prefix + formatU64(w, msg::kWordFormat));
}

TaviValue::Type getU64JsonValueType(uint64_t w)
{
    switch (topNibble(w)) {
    case 0x0:
    case 0xF:
        return TaviValue::NumberU64;
    case 0x1:
        return TaviValue::NumberS64;
    case 0x2:
    case 0x3:
    case 0x4:
    case 0x5:
    case 0x6:
    case 0x7:
        return TaviValue::String;
    case 0xE:
        return TaviValue::Message;
    case 0x9:
    case 0xD:
        throwInvalidU64JsonWord(w);
    default:
        break;
    }
    switch (topByte(w)) {
    case 0x80:
        return TaviValue::U64Array;
    case 0xA0:
        return TaviValue::Array;
    case 0xB0:
        return TaviValue::Object;
    case 0xC0:
        return TaviValue::NumberU64;
    case 0xC1:
        return TaviValue::NumberS64;
    case 0xCA:
        return TaviValue::NumberDouble;
    case 0xCB:
        return TaviValue::ByteArray;
    case 0xCC:
        return TaviValue::String;
    case 0xCD:
        return TaviValue::Null;
    case 0xCE:
    case 0xCF:
        return TaviValue::Boolean;
    default:
        throwInvalidU64JsonWord(w);
    }
}

bool isWrappedByteArray(uint64_t const* words, uint64_t available)
{
    if (available < 5 || topByte(words[0]) != 0xB0)
        return false;
    const uint64_t length = words[0] & kLow56;
    if (length < 5 || length > available)
        return false;
    if (words[1] != 1 || words[2] != kU8aName || words[3] != (kU64Array | (length - 4)))
        return false;
    if (topByte(words[4]) != 0xCB)
        return false;
    const uint64_t n = words[4] & kLow56;
    return (n + 7) / 8 == length - 5;
}

}  // namespace q0lyn
}  // namespace tavi
