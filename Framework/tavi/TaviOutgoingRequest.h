#ifndef FRAMEWORK_TAVI_TAVIOUTGOINGREQUEST_H
#define FRAMEWORK_TAVI_TAVIOUTGOINGREQUEST_H

#include "Framework/tavi/TaviErrorCode.h"
#include "Framework/tavi/TaviU64JsonKey.h"
#include "Framework/tavi/TaviU64JsonReader.h"
#include "Framework/tavi/TaviU64JsonWriter.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tavi {
namespace q0lyn {

/// A call this process makes: the request being built and sent, then the
/// response with its result or error. Used by one thread at a time.
class TaviOutgoingRequest
{
public:
    explicit TaviOutgoingRequest(bool noWait = false);
    TaviOutgoingRequest(TaviOutgoingRequest const&) = delete;
    TaviOutgoingRequest& operator=(TaviOutgoingRequest const&) = delete;
    ~TaviOutgoingRequest();

    TaviU64JsonWriter& getRequestWords() { return requestWords_; }
    TaviU64JsonWriter const& getRequestWords() const { return requestWords_; }
    TaviU64JsonRequestWriter& getRequestWriter() { return requestWriter_; }
    void beginRequest(char const* method, uint64_t destInstId)
    {
        requestWriter_.beginRequest(requestWords_, method, destInstId);
    }
    void beginRequestWithKey(TaviU64JsonKey const& method, uint64_t destInstId)
    {
        requestWriter_.beginRequestWithKey(requestWords_, method, destInstId);
    }
    /// Starts a request whose method name is made at run time (such as
    /// "instance_getCppInterface" followed by an interface name).
    void beginCallByName(std::string const& method, uint64_t destInstId)
    {
        requestWriter_.beginRequestStr(requestWords_, method, destInstId);
    }
    /// Starts a notification: clears the response-expected flag and begins
    /// the message, so that it is sent without id and nobody waits.
    void beginOneWayRequest(std::string const& method, uint64_t destInstId)
    {
        responseExpected_ = false;
        requestWriter_.beginRequestStr(requestWords_, method, destInstId);
    }
    /// Makes the record ready for another call without giving up the storage
    /// of its words: request and response emptied, error back to
    /// E_no_response_yet, request id all ones, a response expected. The
    /// no-wait flag stays. Lets a caller that sends often allocate nothing.
    void reset();
    /// Forgets the response and error of the last send, keeping the request
    /// words, so that the same message can be sent again.
    void forgetResponse();

    /// The open params object, to which the caller appends arguments.
    TaviU64JsonScope& params() { return requestWriter_.params(); }

    uint64_t getRequestId() const { return requestId_; }
    void setRequestId(uint64_t id) { requestId_ = id; }
    bool isResponseExpected() const { return responseExpected_; }
    void setResponseExpected(bool expected) { responseExpected_ = expected; }
    bool isNoWait() const { return noWait_; }
    /// Whether TaviInstance::sendRequest returns without waiting for the
    /// response (its sender waits, or gives it up, itself).
    void setNoWait(bool noWait) { noWait_ = noWait; }
    /// When the request was last handed on to be sent
    /// (zg::DebuggerWait::nextStamp); 0 before.
    uint64_t getSentStamp() const { return sentStamp_; }
    void setSentStamp(uint64_t stamp) { sentStamp_ = stamp; }

    /// Stores a copy of the response message at `message`, of which
    /// `available` words may be read; a header claiming more fails with
    /// TaviErrorU64JsonEncodingError "Response length exceeds data length.".
    void setResponse(uint64_t const* message, size_t available);
    bool hasResponse() const { return !response_.empty(); }
    /// Whether the stored response was delivered on behalf of a connection
    /// to another process (see TaviRequestOrigin), that is, whether the
    /// instance that answered lives outside this process. Set by whoever
    /// stores the response; cleared with it.
    bool isResponseFromPeer() const { return responseFromPeer_; }
    void setResponseFromPeer(bool fromPeer) { responseFromPeer_ = fromPeer; }
    std::vector<uint64_t> const& getResponseWords() const { return response_; }
    /// Reads error code, message, result or error data from the stored response.
    void parseResponse();

    /// E_no_response_yet until a response was parsed; 0 on success.
    int32_t getErrorCode() const { return errorCode_; }
    std::string const& getErrorMessage() const { return errorMessage_; }
    /// A reader over exactly the result value; TaviInternalError for an error response.
    TaviU64JsonReader getResultReader() const;
    /// A reader over exactly the error data (empty when none);
    /// TaviInternalError for a successful response.
    TaviU64JsonReader getErrorDataReader() const;
    bool hasErrorData() const { return errorData_.remaining() != 0; }

private:
    std::vector<uint64_t> response_;
    TaviU64JsonReader result_;
    TaviU64JsonReader errorData_;
    TaviU64JsonWriter requestWords_;
    TaviU64JsonRequestWriter requestWriter_;
    int32_t errorCode_ = E_no_response_yet;
    std::string errorMessage_;
    bool responseExpected_ = true;
    bool responseFromPeer_ = false;
    bool noWait_;
    uint64_t requestId_ = ~0ull;
    uint64_t sentStamp_ = 0;
};

}  // namespace q0lyn
}  // namespace tavi

#endif
