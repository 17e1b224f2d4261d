#include "Framework/tavi/TaviOutgoingRequest.h"

#include "Framework/tavi/Messages.h"
#include "Framework/tavi/TaviErrorException.h"
#include "Framework/tavi/TaviU64Json.h"

namespace tavi {
namespace q0lyn {

TaviOutgoingRequest::TaviOutgoingRequest(bool noWait) : noWait_(noWait) {}

TaviOutgoingRequest::~TaviOutgoingRequest()
{
    try {
        requestWriter_.finish();
    } catch (TaviErrorException const&) {
        // A request too large to close is discarded with the record.
    }
}

void TaviOutgoingRequest::reset()
{
    // The old writer's open scopes close into the words that are dropped next.
    requestWriter_ = TaviU64JsonRequestWriter();
    requestWords_.clear();
    responseExpected_ = true;
    forgetResponse();
}

void TaviOutgoingRequest::forgetResponse()
{
    response_.clear();
    result_ = TaviU64JsonReader();
    errorData_ = TaviU64JsonReader();
    errorCode_ = E_no_response_yet;
    errorMessage_.clear();
    requestId_ = ~0ull;
    responseFromPeer_ = false;
}

void TaviOutgoingRequest::setResponse(uint64_t const* message, size_t available)
{
    if (message == nullptr || available == 0)
        throw TaviErrorU64JsonEncodingError(msg::kOutOfData);
    const uint64_t size = getU64JsonValueSize(message[0]);
    // The header's length is only a claim: copy no more than the buffer holds.
    if (size > available)
        throw TaviErrorU64JsonEncodingError(msg::kResponseLengthExceeds);
    response_.assign(message, message + size);
    responseFromPeer_ = false;
    result_ = TaviU64JsonReader();
    errorData_ = TaviU64JsonReader();
}

void TaviOutgoingRequest::parseResponse()
{
    TaviU64JsonReader reader(response_.data(), response_.size());
    TaviU64JsonResponseView view = reader.readResponse();
    uint64_t const* words = response_.data();
    const int32_t code = static_cast<int32_t>(static_cast<uint32_t>(words[3]));
    TaviU64JsonReader inside(words + 4, view.messageEnd());
    if (code != 0) {
        errorCode_ = code;
        errorMessage_ = inside.readString();
        errorData_ = TaviU64JsonReader();
        if (!inside.atEnd())
            errorData_.initOnNextValue(inside);
        result_ = TaviU64JsonReader();
    } else {
        errorCode_ = 0;
        errorMessage_.clear();
        result_.initOnNextValue(inside);
        errorData_ = TaviU64JsonReader();
    }
}

TaviU64JsonReader TaviOutgoingRequest::getResultReader() const
{
    if (errorCode_ != 0)
        throw TaviInternalError(msg::kResultFromErrorResponse);
    return result_;
}

TaviU64JsonReader TaviOutgoingRequest::getErrorDataReader() const
{
    if (errorCode_ == 0)
        throw TaviInternalError(msg::kErrorDataFromSuccess);
    return errorData_;
}

}  // namespace q0lyn
}  // namespace tavi
