#ifndef DEBUG_TAVI_TAVIINCOMINGREQUEST_H
#define DEBUG_TAVI_TAVIINCOMINGREQUEST_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "debug/tavi/TaviU64JsonKey.h"
#include "debug/tavi/TaviU64JsonReader.h"
#include "debug/tavi/TaviU64JsonWriter.h"
#include "debug/tavi/TaviValue.h"

namespace tavi {
namespace q0lyn {

/// A received request or notification, parsed in place, and the response
/// being built for it. The message words must outlive the record and stay
/// unchanged. One response per request; a second overwrites the first.
/// Used by one thread at a time.
class TaviIncomingRequest {
public:
    /// Parses the message at `message`, of which `available` words may be
    /// read. A malformed request, including one whose header claims more
    /// words than are available, fails with TaviErrorExceptionCString
    /// (E_malformatted_request, "Received malformatted request. ...").
    TaviIncomingRequest(const uint64_t* message, size_t available);
    TaviIncomingRequest(const TaviIncomingRequest&) = delete;
    TaviIncomingRequest& operator=(const TaviIncomingRequest&) = delete;
    ~TaviIncomingRequest();

    /// Points into the message words.
    std::string_view getMethodName() const { return method_; }
    TaviU64JsonObjectReader& getParams() { return params_; }
    const uint64_t* getMessage() const { return message_; }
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
    const std::string& getParseState() const { return parseState_; }
    void setParseState(const std::string& state) { parseState_ = state; }

    /// Builds and closes an error response; `dataJson` (JSON text, may be
    /// empty) becomes the error data. Returns the response words.
    const TaviU64JsonWriter& setErrorResponse(int32_t code, const std::string& message, const std::string& dataJson);
    /// Opens a success response; the handler writes exactly one result value
    /// into the returned writer and then calls finishResponse.
    TaviU64JsonWriter& beginResult();
    void finishResponse();
    /// Builds and closes a response whose result is Null.
    const TaviU64JsonWriter& setVoidResponse();
    const TaviU64JsonWriter& getResponse() const { return response_; }
    bool isResponseOpen() const { return responseScope_.isOpen(); }

    // Arguments: missing mandatory ones raise E_missing_mandatory_argument
    // "Missing mandatory argument.", wrong types E_argument_type_mismatch,
    // both with {name:"<argument>"} as data.
    void readArgString(const TaviU64JsonKey& key, std::string& out);
    std::string getArgString(const TaviU64JsonKey& key);
    uint64_t getArgU64(const TaviU64JsonKey& key);
    void getArgValueMap(const TaviU64JsonKey& key, TaviValueMap& out);
    /// A view over the array argument; reads its elements with view.reader().
    TaviU64JsonArrayReader getArgArray(const TaviU64JsonKey& key);
    bool tryGetArgString(const TaviU64JsonKey& key, std::string& out);
    std::string getArgStringOrDefault(const TaviU64JsonKey& key, const std::string& def);
    bool tryGetArgU64(const TaviU64JsonKey& key, uint64_t& out);
    bool tryGetArgBool(const TaviU64JsonKey& key, bool& out);
    bool tryGetArgValue(const TaviU64JsonKey& key, TaviValue& out);

private:
    void beginAddressedResponse();
    void appendErrorData(const std::string& dataJson);

    const uint64_t* message_;
    const uint64_t* messageEnd_;
    const uint64_t* idPosition_;
    TaviU64JsonReader messageReader_;
    std::string_view method_;
    TaviU64JsonObjectReader params_;
    bool notification_ = true;
    const uint64_t* savedMessageCur_ = nullptr;
    std::string parseState_;
    TaviU64JsonWriter response_;
    TaviU64JsonScope responseScope_;
};

}  // namespace q0lyn
}  // namespace tavi

#endif
