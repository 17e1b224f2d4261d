#include "debug/tavi/TaviIncomingRequest.h"

#include "debug/tavi/Messages.h"
#include "debug/tavi/TaviErrorException.h"
#include "debug/tavi/TaviJsonTextParser.h"
#include "debug/tavi/TaviU64Json.h"

namespace tavi {
namespace q0lyn {

namespace {

[[noreturn]] void malformed() {
    throw TaviErrorExceptionCString(E_malformatted_request, msg::kReceivedMalformattedRequest);
}

}  // namespace

TaviIncomingRequest::TaviIncomingRequest(const uint64_t* message, size_t available)
    : message_(message), messageEnd_(message), idPosition_(message), method_(msg::kInvalidMethod) {
    try {
        if (message == nullptr || available == 0) throw TaviErrorU64JsonEncodingError(msg::kOutOfData);
        const uint64_t size = getU64JsonValueSize(message[0]);
        // The header's length is only a claim: refuse one the buffer does not hold.
        if (size > available) throw TaviErrorU64JsonEncodingError(msg::kRequestLengthExceeds);
        messageReader_ = TaviU64JsonReader(message, static_cast<size_t>(size));
        TaviU64JsonRequestView view = messageReader_.readRequest();
        method_ = view.method;
        params_ = std::move(view.params);
        messageEnd_ = view.messageEnd();
        idPosition_ = view.idPosition();
        notification_ = view.isNotification();
    } catch (const TaviErrorException&) {
        params_ = TaviU64JsonObjectReader();
        malformed();
    }
    savedMessageCur_ = messageReader_.cur();
}

TaviIncomingRequest::~TaviIncomingRequest() {
    responseScope_.finishResponseNoexcept();
    { TaviU64JsonObjectReader closing(std::move(params_)); }
    messageReader_.setCur(messageEnd_);
}

void TaviIncomingRequest::restoreReaders() {
    messageReader_.setCur(savedMessageCur_);
    if (params_.isValid()) params_.rewind();
    parseState_.clear();
}

void TaviIncomingRequest::beginAddressedResponse() {
    responseScope_.detach();
    response_.clear();
    responseScope_ = response_.beginResponse(getCallerInstId());
    response_[1] = notification_ ? 0 : getRequestId();
    response_[3] = 0;
}

const TaviU64JsonWriter& TaviIncomingRequest::setErrorResponse(int32_t code, const std::string& message,
                                                                const std::string& dataJson) {
    beginAddressedResponse();
    response_[3] = static_cast<uint64_t>(static_cast<int64_t>(code));
    response_.setSize(4);
    response_.writeString(message);
    if (!dataJson.empty()) appendErrorData(dataJson);
    responseScope_.finishResponse();
    return response_;
}

void TaviIncomingRequest::appendErrorData(const std::string& dataJson) {
    const size_t before = response_.size();
    try {
        jsonTextToU64Json(dataJson, response_);
    } catch (const TaviErrorException&) {
        // Data that is not JSON text still reaches the caller, as a string,
        // rather than turning the error response itself into a failure.
        response_.setSize(before);
        response_.writeString(dataJson);
    }
}

TaviU64JsonWriter& TaviIncomingRequest::beginResult() {
    beginAddressedResponse();
    response_.setSize(4);
    return response_;
}

void TaviIncomingRequest::finishResponse() { responseScope_.finishResponse(); }

const TaviU64JsonWriter& TaviIncomingRequest::setVoidResponse() {
    beginAddressedResponse();
    responseScope_.finishResponse();
    return response_;
}

// ---- arguments ----

namespace {

[[noreturn]] void missingArgument(const TaviErrorUnknownMember& e) {
    TaviErrorUnknownMember changed(e);
    changed.setErrorCode(E_missing_mandatory_argument);
    changed.setMessage(msg::kMissingMandatoryArgument);
    throw changed;
}

[[noreturn]] void argumentTypeMismatch(const TaviErrorTypeMismatch& e) {
    TaviErrorTypeMismatch changed(e);
    changed.setErrorCode(E_argument_type_mismatch);
    throw changed;
}

}  // namespace

void TaviIncomingRequest::readArgString(const TaviU64JsonKey& key, std::string& out) {
    try {
        params_.readString(key, out);
    } catch (const TaviErrorUnknownMember& e) {
        missingArgument(e);
    } catch (const TaviErrorTypeMismatch& e) {
        argumentTypeMismatch(e);
    }
}

std::string TaviIncomingRequest::getArgString(const TaviU64JsonKey& key) {
    std::string out;
    readArgString(key, out);
    return out;
}

uint64_t TaviIncomingRequest::getArgU64(const TaviU64JsonKey& key) {
    try {
        return params_.readU64(key);
    } catch (const TaviErrorUnknownMember& e) {
        missingArgument(e);
    } catch (const TaviErrorTypeMismatch& e) {
        argumentTypeMismatch(e);
    }
}

void TaviIncomingRequest::getArgValueMap(const TaviU64JsonKey& key, TaviValueMap& out) {
    try {
        params_.readValueMap(key, out);
    } catch (const TaviErrorUnknownMember& e) {
        missingArgument(e);
    } catch (const TaviErrorTypeMismatch& e) {
        argumentTypeMismatch(e);
    }
}

TaviU64JsonArrayReader TaviIncomingRequest::getArgArray(const TaviU64JsonKey& key) {
    if (!params_.findMember(key)) missingArgument(TaviErrorUnknownMember(key));
    try {
        return params_.reader().readArray();
    } catch (const TaviErrorTypeMismatch& e) {
        TaviErrorTypeMismatch changed(e);
        changed.setErrorCode(E_argument_type_mismatch);
        changed.setMemberNameData(key);
        throw changed;
    }
}

bool TaviIncomingRequest::tryGetArgString(const TaviU64JsonKey& key, std::string& out) {
    try {
        return params_.tryReadString(key, out);
    } catch (const TaviErrorTypeMismatch& e) {
        argumentTypeMismatch(e);
    }
}

std::string TaviIncomingRequest::getArgStringOrDefault(const TaviU64JsonKey& key, const std::string& def) {
    std::string out;
    return tryGetArgString(key, out) ? out : def;
}

bool TaviIncomingRequest::tryGetArgU64(const TaviU64JsonKey& key, uint64_t& out) {
    try {
        return params_.tryReadU64(key, out);
    } catch (const TaviErrorTypeMismatch& e) {
        argumentTypeMismatch(e);
    }
}

bool TaviIncomingRequest::tryGetArgBool(const TaviU64JsonKey& key, bool& out) {
    try {
        return params_.tryReadBool(key, out);
    } catch (const TaviErrorTypeMismatch& e) {
        argumentTypeMismatch(e);
    }
}

bool TaviIncomingRequest::tryGetArgValue(const TaviU64JsonKey& key, TaviValue& out) {
    try {
        return params_.tryReadValue(key, out);
    } catch (const TaviErrorTypeMismatch& e) {
        argumentTypeMismatch(e);
    }
}

}  // namespace q0lyn
}  // namespace tavi
