#ifndef TESTS_FRAMEWORK_TAVI_SERVER_SUPPORT_SERVERTESTSUPPORT_H
#define TESTS_FRAMEWORK_TAVI_SERVER_SUPPORT_SERVERTESTSUPPORT_H

#include "Framework/tavi/TaviOutgoingRequest.h"
#include "Framework/tavi/instance/TaviInstance.h"

#include "support/TaviTestMessages.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

namespace tavi {
namespace test {

/// Sets (or, with null, unsets) an environment variable for one scope.
class ScopedEnv
{
public:
    ScopedEnv(char const* name, char const* value) : name_(name)
    {
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() { unsetenv(name_); }
    ScopedEnv(ScopedEnv const&) = delete;
    ScopedEnv& operator=(ScopedEnv const&) = delete;

private:
    char const* name_;
};

/// Polls `condition` until it holds; false when `timeout` passed first.
inline bool waitUntil(std::function<bool()> const& condition,
                      std::chrono::milliseconds timeout = std::chrono::seconds(10))
{
    auto const deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

inline std::string hexText(uint64_t value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(value));
    return text;
}

/// A JSON-RPC request text; `params` are the members after instId.
inline std::string requestText(uint64_t id, uint64_t dest, std::string const& method,
                               std::string const& params = std::string())
{
    return "{\"jsonrpc\":\"2.0\",\"id\":" + std::to_string(id) + ",\"method\":\"" + method +
           "\",\"params\":{\"instId\":" + std::to_string(dest) + (params.empty() ? "" : "," + params) + "}}";
}

/// A request that its caller does not wait for inside sendRequest: the
/// test collects the response, or finds that none came.
class PendingCall
{
public:
    PendingCall(q0lyn::TaviInstance& caller, uint64_t dest, char const* method) : caller_(caller)
    {
        request_.beginRequest(method, dest);
        caller_.sendRequest(request_, false);
    }
    ~PendingCall()
    {
        if (!caller_.getPendingRequests().hasResponse(request_))
            caller_.getPendingRequests().withdraw(&request_);
    }
    PendingCall(PendingCall const&) = delete;
    PendingCall& operator=(PendingCall const&) = delete;

    uint64_t id() const { return request_.getRequestId(); }
    /// The response, or a reply with code 1 when none came within 10 s.
    q0lyn::TaviTestReply wait()
    {
        if (!waitUntil([this] { return caller_.getPendingRequests().hasResponse(request_); }))
            return q0lyn::TaviTestReply();
        return q0lyn::parseReply(request_.getResponseWords());
    }
    /// "Connection lost ..." as a connection answers this call when it goes.
    std::string connectionLostText() const
    {
        return "Connection lost while waiting for a response (requestId=0x" + hexText(id()) +
               ", callerInstId=" + std::to_string(caller_.getInstId()) + ")";
    }

private:
    q0lyn::TaviInstance& caller_;
    q0lyn::TaviOutgoingRequest request_{true};
};

}  // namespace test
}  // namespace tavi

#endif
