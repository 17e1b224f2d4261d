#include "Framework/tavi/instance/TaviEventCallbackSend.h"

#include "Framework/tavi/TaviErrorException.h"
#include "Framework/tavi/TaviOutgoingRequest.h"
#include "Framework/tavi/instance/Messages.h"
#include "Framework/tavi/instance/TaviInstance.h"

namespace tavi {
namespace q0lyn {

bool sendEventCallback(TaviInstance& instance, TaviOutgoingRequest& request, std::chrono::milliseconds timeout,
                       char const* callbackName)
{
    try {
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
