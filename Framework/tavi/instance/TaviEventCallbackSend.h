#ifndef FRAMEWORK_TAVI_INSTANCE_TAVIEVENTCALLBACKSEND_H
#define FRAMEWORK_TAVI_INSTANCE_TAVIEVENTCALLBACKSEND_H

#include <chrono>
#include <cstdint>

namespace tavi {
namespace q0lyn {

class TaviInstance;
class TaviOutgoingRequest;

/// Sends the finished callback message in `request` through `instance` the
/// way the event machinery sends: never raising. A notification is handed
/// over and forgotten. A request (response expected) must have been made
/// with the no-wait flag; the calling thread then waits for its response at
/// most `timeout` (0: for ever), delivering its queued messages meanwhile.
/// When the time runs out the request is withdrawn from the instance's
/// pending requests, so that the caller may reuse or destroy it, and a
/// warning naming `callbackName` is logged. On a thread that serves a
/// message inside its wait for a debugger (zg::DebuggerWait::
/// servingInsideWait) a request is sent and withdrawn at once, unwaited, its
/// answer passing quietly. Returns true when a success response arrived; a
/// failure is only recorded in the instance's lastError() of the calling
/// thread.
bool sendEventCallback(TaviInstance& instance, TaviOutgoingRequest& request, std::chrono::milliseconds timeout,
                       char const* callbackName);

}  // namespace q0lyn
}  // namespace tavi

#endif
