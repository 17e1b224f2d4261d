#include "debug/tavi/instance/TaviEventCallbackSend.h"

#include "debug/tavi/TaviErrorException.h"
#include "debug/tavi/TaviOutgoingRequest.h"
#include "debug/tavi/instance/Messages.h"
#include "debug/tavi/instance/TaviInstance.h"

#include <algorithm>
#include <thread>

namespace tavi {
namespace q0lyn {

namespace {

// Polling steps of the timed wait: short at first, since in-process
// responses usually arrive before the first look, then at most 1 ms.
constexpr std::chrono::microseconds kCallbackFirstPause{20};
constexpr std::chrono::microseconds kCallbackLongestPause{1000};

/// Waits until `request` holds its response or `timeout` has passed (0: for
/// ever); false when the time ran out (the request is then withdrawn).
bool waitForCallbackResponse(TaviInstance& instance, TaviOutgoingRequest& request, std::chrono::milliseconds timeout)
{
    TaviPendingRequestSet& pending = instance.getPendingRequests();
    TaviConnectionInterface* connection = instance.getConnectionInterface();
    if (timeout.count() == 0) {
        while (!pending.hasResponse(request)) {
            int const result =
                connection ? connection->processAsyncMessages(true) : E_current_thread_does_not_have_a_message_queue;
            if (result == E_current_thread_does_not_have_a_message_queue)
                pending.waitForResponse(request);
            else if (result != 0)
                throw TaviErrorException(result);
        }
        return true;
    }
    auto const deadline = std::chrono::steady_clock::now() + timeout;
    std::chrono::microseconds pause = kCallbackFirstPause;
    for (;;) {
        if (pending.hasResponse(request))
            return true;
        // A thread that owns a message queue receives the response only by
        // delivering its queue; other threads get it from the deliverer.
        if (connection != nullptr)
            connection->processAsyncMessages(false);
        if (pending.hasResponse(request))
            return true;
        if (std::chrono::steady_clock::now() >= deadline) {
            pending.withdraw(&request);
            return pending.hasResponse(request);
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, kCallbackLongestPause);
    }
}

}  // namespace

bool sendEventCallback(TaviInstance& instance, TaviOutgoingRequest& request, std::chrono::milliseconds timeout,
                       char const* callbackName)
{
    try {
        // Without the no-wait flag sendRequest waits by itself, for ever.
        if (!request.isResponseExpected() || !request.isNoWait())
            return instance.sendRequest(request, false);
        instance.sendRequest(request, false);
        if (!waitForCallbackResponse(instance, request, timeout)) {
            uint64_t const* words = request.getRequestWords().data();
            instance.getLogger().logWarning(msg::kSyncCallbackTimedOut, callbackName,
                                            static_cast<unsigned long long>(words[2]),
                                            static_cast<unsigned long long>(timeout.count()));
            return false;
        }
        // The request now holds its response: sendRequest only parses it.
        return instance.sendRequest(request, false);
    } catch (TaviErrorException const& e) {
        instance.getPendingRequests().withdraw(&request);
        instance.lastError = e.what();
        return false;
    }
}

}  // namespace q0lyn
}  // namespace tavi
