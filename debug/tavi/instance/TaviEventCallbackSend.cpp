#include "debug/tavi/instance/TaviEventCallbackSend.h"

#include "debug/tavi/TaviErrorException.h"
#include "debug/tavi/TaviOutgoingRequest.h"
#include "debug/tavi/instance/Messages.h"
#include "debug/tavi/instance/TaviInstance.h"

#include <algorithm>

namespace tavi {
namespace q0lyn {

namespace {

// A thread that owns a message queue receives the response only by
// delivering its queue, and the queue offers no timed wait: such a thread
// sleeps on the pending requests' condition at most this long between
// deliveries (a response stored by another thread still wakes it at once).
constexpr std::chrono::microseconds kQueueDeliveryInterval{1000};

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
    while (connection != nullptr && connection->processAsyncMessages(false) == E_ok) {
        if (pending.hasResponse(request))
            return true;
        auto const now = std::chrono::steady_clock::now();
        if (now >= deadline)
            return pending.withdraw(&request);
        pending.waitForResponseUntil(request, std::min(deadline, now + kQueueDeliveryInterval));
    }
    // Any other thread gets the response from whichever thread delivers it.
    return pending.waitForResponseOrWithdraw(&request, deadline);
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
