#ifndef FRAMEWORK_TAVI_INSTANCE_TAVIPEERCALLBOUND_H
#define FRAMEWORK_TAVI_INSTANCE_TAVIPEERCALLBOUND_H

#include "Framework/tavi/instance/TaviCallDeadline.h"

#include <cstdint>
#include <optional>

namespace tavi {
namespace q0lyn {

class TaviInstance;

/// Opened by a handler around a call it makes to another instance while it
/// serves a request: when the target is a peer's instance (reached through a
/// connection, TaviInstance::isInProcess false), the call waits at most until
/// `deadline`, and is then withdrawn and answered with E_timeout, with a
/// warning (TaviCallDeadlineScope). A peer may never answer, and cannot when
/// it is the one that asked and reads nothing until it is answered (a
/// debugger's request that asks that debugger back); meanwhile the thread
/// that serves the request (a connection's worker, the simulation thread) is
/// held. The instances of this process answer while the threads that serve
/// them run, and are not bounded here.
///
/// The calling thread's; takes the registry lock shared to tell a peer's
/// instance from this process's; allocates nothing.
class TaviPeerCallBound
{
public:
    using Clock = TaviCallDeadlineScope::Clock;

    TaviPeerCallBound(TaviInstance const& caller, uint64_t target, Clock::time_point deadline);
    /// Until the caller's answer deadline from now (TaviInstance::answerDeadline).
    TaviPeerCallBound(TaviInstance const& caller, uint64_t target);

private:
    std::optional<TaviCallDeadlineScope> scope_;
};

}  // namespace q0lyn
}  // namespace tavi

#endif
