/*
 * Turns the engine's decision on a transaction into handlers attached through its remap request; a
 * request without live attributes is left as it is.
 */
#include "Framework/pv/exclusive/ExclusiveMonitorImpl.h"
#include "Framework/pv/mapper/RemapRequest.h"

namespace pv {
namespace ExclusiveMonitor {

void Impl::remap(RemapRequest& request)
{
    if (request.liveAttributes == nullptr)
        return;
    Watch const watch = decide(*request.liveAttributes, request.isRead != 0);
    if (!watch.watched)
        return;
    // Both are cleared for every watched transaction, even when decide gives no handler.
    request.noTranslation = 0;
    request.passThroughHint = 0;
    if (watch.read != nullptr)
        request.attachReadObserver(watch.read, nullptr);
    if (watch.write != nullptr)
        request.attachWriteObserver(watch.write, nullptr);
}

}  // namespace ExclusiveMonitor
}  // namespace pv
