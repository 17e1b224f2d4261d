#ifndef FRAMEWORK_TAVI_TAVIINCOMINGREQUEST_H
#define FRAMEWORK_TAVI_TAVIINCOMINGREQUEST_H

#include "Framework/tavi/TaviU64JsonKey.h"
#include "Framework/tavi/TaviU64JsonReader.h"
#include "Framework/tavi/TaviU64JsonWriter.h"
#include "Framework/tavi/TaviValue.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavi {
namespace q0lyn {

struct TaviEventCounterMode;
struct TaviEventStreamInfo;

/// A received request or notification, parsed in place, and the response
/// being built for it. The message words must outlive the record and stay
/// unchanged. One response per request; a second overwrites the first.
/// Used by one thread at a time.
class TaviIncomingRequest
{
public:
    /// Parses the message at `message`, of which `available` words may be
    /// read. A malformed request, including one whose header claims more
    /// words than are available, fails with TaviErrorExceptionCString
    /// (E_malformatted_request, "Received malformatted request. ...").
    TaviIncomingRequest(uint64_t const* message, size_t available);
    TaviIncomingRequest(TaviIncomingRequest const&) = delete;
    TaviIncomingRequest& operator=(TaviIncomingRequest const&) = delete;
    ~TaviIncomingRequest();

    /// Points into the message words.
    std::string_view getMethodName() const { return method_; }
    TaviU64JsonObjectReader& getParams() { return params_; }
    uint64_t const* getMessage() const { return message_; }
    size_t getMessageSize() const { return static_cast<size_t>(messageEnd_ - message_); }
    /// Word 1; 0 for a notification.
    uint64_t getRequestId() const { return idPosition_[0]; }
    /// Word 2, the instance the request was sent to.
    uint64_t getDestInstId() const { return idPosition_[1]; }
    /// Upper half of the request id; 0 for a notification.
    uint64_t getCallerInstId() const { return notification_ ? 0 : idPosition_[0] >> 32; }
    bool isNotification() const { return notification_; }

    /// Back to the positions right after parsing; empties the parse state.
    void restoreReaders();
    std::string const& getParseState() const { return parseState_; }
    void setParseState(std::string const& state) { parseState_ = state; }

    /// Builds and closes an error response; `dataJson` (JSON text, may be
    /// empty) becomes the error data. Returns the response words.
    TaviU64JsonWriter const& setErrorResponse(int32_t code, std::string const& message, std::string const& dataJson);
    /// Opens a success response; the handler writes exactly one result value
    /// into the returned writer and then calls finishResponse.
    TaviU64JsonWriter& beginResult();
    void finishResponse();
    /// Builds and closes a response whose result is Null.
    TaviU64JsonWriter const& setVoidResponse();
    TaviU64JsonWriter const& getResponse() const { return response_; }
    bool isResponseOpen() const { return responseScope_.isOpen(); }

    // Arguments: missing mandatory ones raise E_missing_mandatory_argument
    // "Missing mandatory argument.", wrong types E_argument_type_mismatch,
    // both with {name:"<argument>"} as data.
    void readArgString(TaviU64JsonKey const& key, std::string& out);
    std::string getArgString(TaviU64JsonKey const& key);
    uint64_t getArgU64(TaviU64JsonKey const& key);
    void getArgValueMap(TaviU64JsonKey const& key, TaviValueMap& out);
    /// A NumberU64[] (U64Array, array of numbers or byte array of whole words).
    void getArgU64Array(TaviU64JsonKey const& key, std::vector<uint64_t>& out);
    /// A view over the array argument; reads its elements with view.reader().
    TaviU64JsonArrayReader getArgArray(TaviU64JsonKey const& key);
    bool tryGetArgString(TaviU64JsonKey const& key, std::string& out);
    std::string getArgStringOrDefault(TaviU64JsonKey const& key, std::string const& def);
    bool tryGetArgU64(TaviU64JsonKey const& key, uint64_t& out);
    bool tryGetArgBool(TaviU64JsonKey const& key, bool& out);
    bool tryGetArgValue(TaviU64JsonKey const& key, TaviValue& out);

    // Structured arguments of the event functions. Unlike the getters above
    // they keep the reader's codes: an absent mandatory argument raises
    // TaviErrorUnknownMember (E_unknown_member), a wrong type
    // TaviErrorTypeMismatch naming the member. The optional ones return
    // whether the argument was present and leave `out` alone when absent.
    void getArgEventStreamInfoArray(TaviU64JsonKey const& key, std::vector<TaviEventStreamInfo>& out);
    bool tryGetArgEventCounterMode(TaviU64JsonKey const& key, TaviEventCounterMode& out);
    /// Replaces the contents of `out` when present.
    bool tryGetArgValueMap(TaviU64JsonKey const& key, TaviValueMap& out);
    bool tryGetArgStringArray(TaviU64JsonKey const& key, std::vector<std::string>& out);

private:
    void beginAddressedResponse();
    void appendErrorData(std::string const& dataJson);

    uint64_t const* message_;
    uint64_t const* messageEnd_;
    uint64_t const* idPosition_;
    TaviU64JsonReader messageReader_;
    std::string_view method_;
    TaviU64JsonObjectReader params_;
    bool notification_ = true;
    uint64_t const* savedMessageCur_ = nullptr;
    std::string parseState_;
    TaviU64JsonWriter response_;
    TaviU64JsonScope responseScope_;
};

}  // namespace q0lyn
}  // namespace tavi

#endif
