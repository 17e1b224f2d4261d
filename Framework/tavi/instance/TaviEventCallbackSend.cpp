#include "Framework/tavi/instance/TaviEventCallbackSend.h"

#include "Framework/tavi/TaviErrorException.h"
#include "Framework/tavi/TaviOutgoingRequest.h"
#include "Framework/tavi/instance/Messages.h"
#include "Framework/tavi/instance/TaviInstance.h"
#include "Framework/zg/support/DebuggerWait.h"

namespace tavi {
namespace q0lyn {

bool sendEventCallback(TaviInstance& instance, TaviOutgoingRequest& request, std::chrono::milliseconds timeout,
                       char const* callbackName)
{
    try {
        if (request.isResponseExpected() && zg::DebuggerWait::servingInsideWait()) {
            // An event of what this thread serves inside its wait for a
            // debugger (a memory read whose warning a log stream follows):
            // the simulation stands in that wait already, and a wait here
            // would nest in it. The callback goes out; its answer, when it
            // comes, passes quietly as a given-up call's does.
            struct NoWaitScope
            {
                TaviOutgoingRequest& request;
                bool const before = request.isNoWait();
                ~NoWaitScope() { request.setNoWait(before); }
            } noWait{request};
            request.setNoWait(true);
            instance.sendRequest(request, false);
            if (request.getErrorCode() == E_no_response_yet)
                instance.getPendingRequests().withdraw(&request);
            return false;
        }
        // Without the no-wait flag sendRequest waits by itself, for ever.
        if (!request.isResponseExpected() || !request.isNoWait())
            return instance.sendRequest(request, false);
        if (!instance.sendRequestWithin(request, timeout)) {
            uint64_t const* words = request.getRequestWords().data();
            instance.getLogger().logWarning(msg::kSyncCallbackTimedOut, callbackName,
                                            static_cast<unsigned long long>(words[2]),
                                            static_cast<unsigned long long>(timeout.count()));
            return false;
        }
        return request.getErrorCode() == E_ok;
    } catch (TaviErrorException const& e) {
        instance.getPendingRequests().withdraw(&request);
        instance.setLastError(e.what());
        return false;
    }
}

}  // namespace q0lyn
}  // namespace tavi
