#include "Framework/tavi/TaviMessageRouting.h"

#include "Framework/tavi/Messages.h"
#include "Framework/tavi/TaviErrorException.h"
#include "Framework/tavi/TaviU64Json.h"
#include "Framework/tavi/TaviU64JsonKey.h"
#include "Framework/tavi/TaviU64JsonWriter.h"

namespace tavi {
namespace q0lyn {

using namespace u64json;

uint64_t getMessageInstId(uint64_t const* words, size_t available)
{
    if (words == nullptr || available < 3 || topNibble(words[0]) != 0xE) {
        throw TaviErrorException(E_u64json_encoding_error);
    }
    return words[2];
}

TaviRequestView::TaviRequestView(uint64_t const* begin, uint64_t const* end) : begin_(begin), end_(end)
{
    if (begin == nullptr || end < begin)
        return;
    const uint64_t available = static_cast<uint64_t>(end - begin);
    if (available < 6)
        return;
    unsigned const top = topByte(begin[0]);
    if (top != 0xE0 && top != 0xE1)
        return;
    // The header and the method name must lie inside the range they claim.
    if ((begin[0] & kLow48) > available)
        return;
    uint64_t methodSize = 0;
    try {
        methodSize = getU64JsonValueSize(begin[3]);
    } catch (TaviErrorException const&) {
        return;
    }
    if (methodSize >= available - 3)
        return;
    paramsBegin_ = begin;
    paramsEnd_ = end;
    paramsPosition_ = static_cast<size_t>(3 + methodSize);
    notification_ = top == 0xE1;
}

void copyRequestForProxy(TaviU64JsonWriter& writer, uint64_t const* request, size_t available, uint64_t targetId)
{
    static constexpr TaviU64JsonKey kInstId("instId");
    if (request == nullptr || available < 4 || topNibble(request[0]) != 0xE) {
        throw TaviErrorU64JsonEncodingError(msg::kExpectedRequest);
    }
    const uint64_t length = request[0] & kLow48;
    if (length > available)
        throw TaviErrorU64JsonEncodingError(msg::kRequestLengthExceeds);
    if (length < 4)
        throw TaviErrorU64JsonEncodingError(msg::kMalformattedRequest);
    writer.clear();
    uint64_t* copy = writer.appendWords(static_cast<size_t>(length));
    for (uint64_t i = 0; i < length; ++i)
        copy[i] = request[i];
    copy[2] = targetId;

    // Readdress the params' one-word instId; walk only inside the copied message.
    const uint64_t methodSize = getU64JsonValueSize(copy[3]);
    uint64_t pos = 3 + methodSize;
    if (methodSize >= length - 3 || topByte(copy[pos]) != 0xB0)
        return;
    const uint64_t paramsEnd = pos + (copy[pos] & kLow56);
    if (paramsEnd > length)
        return;
    pos += 2;
    while (pos < paramsEnd) {
        if (copy[pos] == kInstId.words[0]) {
            if (pos + 1 < paramsEnd && getU64JsonValueSize(copy[pos + 1]) == 1)
                copy[pos + 1] = targetId;
            return;
        }
        const uint64_t nameSize = getU64JsonValueSize(copy[pos]);
        if (nameSize == 0 || nameSize >= paramsEnd - pos)
            return;
        pos += nameSize;
        const uint64_t valueSize = getU64JsonValueSize(copy[pos]);
        if (valueSize == 0 || valueSize > paramsEnd - pos)
            return;
        pos += valueSize;
    }
}

}  // namespace q0lyn
}  // namespace tavi
