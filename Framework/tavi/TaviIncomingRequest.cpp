/*
 * Parses one received message in place, hands out its arguments by key and builds the reply in a
 * buffer the object owns. Construction checks the claimed length and saves the reader positions
 * that restoreReaders returns to. Each response starts in beginAddressedResponse, which discards
 * the one before it. The argument getters all read through the params reader and differ in what
 * they do with its exceptions: the plain ones put argument error codes on them, the structured
 * ones let them through unchanged.
 */
#include "Framework/tavi/TaviIncomingRequest.h"

#include "Framework/tavi/Messages.h"
#include "Framework/tavi/TaviErrorException.h"
#include "Framework/tavi/TaviJsonTextParser.h"
#include "Framework/tavi/TaviProtocolRecords.h"
#include "Framework/tavi/TaviU64Json.h"

namespace tavi {
namespace q0lyn {

namespace {

[[noreturn]] void malformed()
{
    throw TaviErrorExceptionCString(E_malformatted_request, msg::kReceivedMalformattedRequest);
}

}  // namespace

TaviIncomingRequest::TaviIncomingRequest(uint64_t const* message, size_t available)
    : message_(message), messageEnd_(message), idPosition_(message), method_(msg::kInvalidMethod)
{
    // Whichever check or reader raises a TaviErrorException here, the caller sees the one
    // malformed-request error. Because the constructor then throws, the destructor body does not
    // run for a message that failed to parse.
    try {
        if (message == nullptr || available == 0)
            throw TaviErrorU64JsonEncodingError(msg::kOutOfData);
        // Word 0 may be read only after the check above. The reader is given the claimed size, not
        // `available`: with 20 words available and a header claiming 12, it gets 12.
        const uint64_t size = getU64JsonValueSize(message[0]);
        // The header's length is only a claim: refuse one the buffer does not hold.
        if (size > available)
            throw TaviErrorU64JsonEncodingError(msg::kRequestLengthExceeds);
        messageReader_ = TaviU64JsonReader(message, static_cast<size_t>(size));
        TaviU64JsonRequestView view = messageReader_.readRequest();
        method_ = view.method;
        params_ = std::move(view.params);
        messageEnd_ = view.messageEnd();
        idPosition_ = view.idPosition();
        notification_ = view.isNotification();
    } catch (TaviErrorException const&) {
        params_ = TaviU64JsonObjectReader();
        malformed();
    }
    savedMessageCur_ = messageReader_.cur();
}

TaviIncomingRequest::~TaviIncomingRequest()
{
    responseScope_.finishResponseNoexcept();
    {
        // Moving params_ into a local ends that reader at the closing brace, before messageReader_
        // is moved to the end of the message. Left as a member, it would live until after the
        // destructor body.
        TaviU64JsonObjectReader closing(std::move(params_));
    }
    messageReader_.setCur(messageEnd_);
}

void TaviIncomingRequest::restoreReaders()
{
    messageReader_.setCur(savedMessageCur_);
    if (params_.isValid())
        params_.rewind();
    parseState_.clear();
}

// Drops any earlier response and opens a new one addressed to the caller. The old scope is
// detached before the buffer is cleared, since it belongs to the words being removed. A request id
// of 0x0000000500000007 is answered to instance 5, with the whole id in word 1.
void TaviIncomingRequest::beginAddressedResponse()
{
    responseScope_.detach();
    response_.clear();
    responseScope_ = response_.beginResponse(getCallerInstId());
    response_[1] = notification_ ? 0 : getRequestId();
    response_[3] = 0;
}

TaviU64JsonWriter const& TaviIncomingRequest::setErrorResponse(int32_t code, std::string const& message,
                                                               std::string const& dataJson)
{
    beginAddressedResponse();
    // The code is sign-extended to fill the word, so -2 is stored as 0xFFFFFFFFFFFFFFFE.
    response_[3] = static_cast<uint64_t>(static_cast<int64_t>(code));
    // Keeps the four leading words and drops the result that beginResponse laid down, so the
    // message string starts at word 4.
    response_.setSize(4);
    response_.writeString(message);
    if (!dataJson.empty())
        appendErrorData(dataJson);
    responseScope_.finishResponse();
    return response_;
}

void TaviIncomingRequest::appendErrorData(std::string const& dataJson)
{
    // The parser may have written part of a value before it throws, so this size is what the
    // handler cuts back to. For the text "true x" the word for true is already in the buffer when
    // the trailing x is refused.
    const size_t before = response_.size();
    try {
        jsonTextToU64Json(dataJson, response_);
    } catch (TaviErrorException const&) {
        // Data that is not JSON text still reaches the caller, as a string,
        // rather than turning the error response itself into a failure.
        response_.setSize(before);
        response_.writeString(dataJson);
    }
}

// Leaves the scope open with the writer positioned at word 4. If the handler fails halfway,
// setErrorResponse can still be called, because it starts the buffer afresh.
TaviU64JsonWriter& TaviIncomingRequest::beginResult()
{
    beginAddressedResponse();
    response_.setSize(4);
    return response_;
}

void TaviIncomingRequest::finishResponse()
{
    responseScope_.finishResponse();
}

// Does not cut the buffer to four words as the other two do, so the result that beginResponse put
// there stays.
TaviU64JsonWriter const& TaviIncomingRequest::setVoidResponse()
{
    beginAddressedResponse();
    responseScope_.finishResponse();
    return response_;
}

// ---- arguments ----

namespace {

// Works on a copy of the reader's exception, so the data naming the member is kept while the code
// and message change.
[[noreturn]] void missingArgument(TaviErrorUnknownMember const& e)
{
    TaviErrorUnknownMember changed(e);
    changed.setErrorCode(E_missing_mandatory_argument);
    changed.setMessage(msg::kMissingMandatoryArgument);
    throw changed;
}

// Only the code changes; the reader's message about the expected type is kept.
[[noreturn]] void argumentTypeMismatch(TaviErrorTypeMismatch const& e)
{
    TaviErrorTypeMismatch changed(e);
    changed.setErrorCode(E_argument_type_mismatch);
    throw changed;
}

}  // namespace

// An exception thrown from one handler is not caught by its sibling, so the translated error
// leaves the method directly. The getters below use the same pattern, and need no return after the
// handlers because both helpers never return.
void TaviIncomingRequest::readArgString(TaviU64JsonKey const& key, std::string& out)
{
    try {
        params_.readString(key, out);
    } catch (TaviErrorUnknownMember const& e) {
        missingArgument(e);
    } catch (TaviErrorTypeMismatch const& e) {
        argumentTypeMismatch(e);
    }
}

std::string TaviIncomingRequest::getArgString(TaviU64JsonKey const& key)
{
    std::string out;
    readArgString(key, out);
    return out;
}

uint64_t TaviIncomingRequest::getArgU64(TaviU64JsonKey const& key)
{
    try {
        return params_.readU64(key);
    } catch (TaviErrorUnknownMember const& e) {
        missingArgument(e);
    } catch (TaviErrorTypeMismatch const& e) {
        argumentTypeMismatch(e);
    }
}

void TaviIncomingRequest::getArgValueMap(TaviU64JsonKey const& key, TaviValueMap& out)
{
    try {
        params_.readValueMap(key, out);
    } catch (TaviErrorUnknownMember const& e) {
        missingArgument(e);
    } catch (TaviErrorTypeMismatch const& e) {
        argumentTypeMismatch(e);
    }
}

void TaviIncomingRequest::getArgU64Array(TaviU64JsonKey const& key, std::vector<uint64_t>& out)
{
    try {
        params_.readU64Array(key, out);
    } catch (TaviErrorUnknownMember const& e) {
        missingArgument(e);
    } catch (TaviErrorTypeMismatch const& e) {
        argumentTypeMismatch(e);
    }
}

TaviU64JsonArrayReader TaviIncomingRequest::getArgArray(TaviU64JsonKey const& key)
{
    // findMember reports absence by its result and not by throwing, so the missing-argument error
    // is built here from the key.
    if (!params_.findMember(key))
        missingArgument(TaviErrorUnknownMember(key));
    try {
        return params_.reader().readArray();
    } catch (TaviErrorTypeMismatch const& e) {
        TaviErrorTypeMismatch changed(e);
        changed.setErrorCode(E_argument_type_mismatch);
        // The array is read through the underlying reader, which was not given the key, so the
        // member name is added here.
        changed.setMemberNameData(key);
        throw changed;
    }
}

// Only absence leads to a false result. A member of the wrong type still throws, so
// getArgStringOrDefault does not hide it behind the default.
bool TaviIncomingRequest::tryGetArgString(TaviU64JsonKey const& key, std::string& out)
{
    try {
        return params_.tryReadString(key, out);
    } catch (TaviErrorTypeMismatch const& e) {
        argumentTypeMismatch(e);
    }
}

std::string TaviIncomingRequest::getArgStringOrDefault(TaviU64JsonKey const& key, std::string const& def)
{
    std::string out;
    return tryGetArgString(key, out) ? out : def;
}

bool TaviIncomingRequest::tryGetArgU64(TaviU64JsonKey const& key, uint64_t& out)
{
    try {
        return params_.tryReadU64(key, out);
    } catch (TaviErrorTypeMismatch const& e) {
        argumentTypeMismatch(e);
    }
}

bool TaviIncomingRequest::tryGetArgBool(TaviU64JsonKey const& key, bool& out)
{
    try {
        return params_.tryReadBool(key, out);
    } catch (TaviErrorTypeMismatch const& e) {
        argumentTypeMismatch(e);
    }
}

bool TaviIncomingRequest::tryGetArgValue(TaviU64JsonKey const& key, TaviValue& out)
{
    try {
        return params_.tryReadValue(key, out);
    } catch (TaviErrorTypeMismatch const& e) {
        argumentTypeMismatch(e);
    }
}

// ---- structured arguments of the event functions ----

void TaviIncomingRequest::getArgEventStreamInfoArray(TaviU64JsonKey const& key, std::vector<TaviEventStreamInfo>& out)
{
    params_.readEventStreamInfoArray(key, out);
}

bool TaviIncomingRequest::tryGetArgEventCounterMode(TaviU64JsonKey const& key, TaviEventCounterMode& out)
{
    TaviEventCounterMode mode;
    bool present = false;
    params_.readEventCounterModeOrDefault(key, mode, present, mode);
    if (present)
        out = mode;
    return present;
}

bool TaviIncomingRequest::tryGetArgValueMap(TaviU64JsonKey const& key, TaviValueMap& out)
{
    // Reading into a local and swapping at the end means that an exception halfway through leaves
    // `out` as it was. tryGetArgStringArray does the same.
    TaviValueMap map;
    bool present = false;
    params_.readValueMapOrDefault(key, map, present, TaviValueMap());
    if (present)
        out.swap(map);
    return present;
}

bool TaviIncomingRequest::tryGetArgStringArray(TaviU64JsonKey const& key, std::vector<std::string>& out)
{
    std::vector<std::string> strings;
    bool present = false;
    params_.readStringArrayOrDefault(key, strings, present, {});
    if (present)
        out.swap(strings);
    return present;
}

}  // namespace q0lyn
}  // namespace tavi
