/*
 * Limits a nested call by a deadline when its target is not in this process; for an in-process
 * target the optional scope stays empty.
 */
#include "Framework/tavi/instance/TaviPeerCallBound.h"

#include "Framework/tavi/instance/TaviInstance.h"

namespace tavi {
namespace q0lyn {

TaviPeerCallBound::TaviPeerCallBound(TaviInstance const& caller, uint64_t target, Clock::time_point deadline)
{
    if (!caller.isInProcess(target))
        scope_.emplace(deadline);
}

TaviPeerCallBound::TaviPeerCallBound(TaviInstance const& caller, uint64_t target)
    : TaviPeerCallBound(caller, target, caller.answerDeadline())
{
}

}  // namespace q0lyn
}  // namespace tavi
