#ifndef FRAMEWORK_TAVI_INSTANCE_TAVIREQUESTORIGIN_H
#define FRAMEWORK_TAVI_INSTANCE_TAVIREQUESTORIGIN_H

#include <cstdint>
#include <memory>
#include <string>

namespace tavi {
namespace q0lyn {

class TaviRegistration;

/// Where a message came from when it arrived over a connection to another
/// process. Handlers of functions that touch the host (loading libraries,
/// opening connections, naming files) consult it: in-process callers and
/// peers on the loopback interface may use every function, peers on other
/// hosts may not.
struct TaviRequestOrigin
{
    /// The peer's address and port as text, for log lines ("10.0.0.7:40312").
    std::string peerAddress;
    /// The peer connected through the loopback interface (it runs on this host).
    bool loopback = false;
    /// The channel of the connection, through which the peer's instances
    /// registered: what the peer may act on.
    uint64_t channelId = ~0ull;
    /// While a request of the peer is delivered: the registration of its
    /// caller (an instance of the peer). What is done for the request never
    /// reaches a later holder of the caller's id: the router delivers nothing
    /// to that id once this registration has ended. Null for notifications,
    /// responses and callers without id.
    std::shared_ptr<TaviRegistration const> callerRegistration;
    /// While a message of the peer is delivered: when it was read from the
    /// connection (zg::DebuggerWait::nextStamp), so that the simulation can
    /// tell whether the peer had been sent a call it waits for by then. 0
    /// when unknown.
    uint64_t receivedStamp = 0;
};

/// Marks everything the calling thread does while the scope lives as done on
/// behalf of `origin` (not owned; it outlives the scope; null marks the work
/// as the process's own). A connection adapter opens one around the delivery
/// of each message it received, so that the handlers which run synchronously
/// inside that delivery, and the calls they make in turn, see where the
/// request came from. Scopes nest; each restores the previous origin. A
/// proxy that delivers a message on another thread reads
/// currentRequestOrigin() when it takes the message and opens a scope with it
/// around the later delivery. Allocates nothing.
class TaviRequestOriginScope
{
public:
    explicit TaviRequestOriginScope(TaviRequestOrigin const* origin);
    ~TaviRequestOriginScope();
    TaviRequestOriginScope(TaviRequestOriginScope const&) = delete;
    TaviRequestOriginScope& operator=(TaviRequestOriginScope const&) = delete;

private:
    TaviRequestOrigin const* previous_;
};

/// The origin of the work the calling thread does; null when it is the
/// process's own (no connection adapter delivers on this thread).
TaviRequestOrigin const* currentRequestOrigin();

}  // namespace q0lyn
}  // namespace tavi

#endif
