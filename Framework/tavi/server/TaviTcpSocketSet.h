#ifndef FRAMEWORK_TAVI_SERVER_TAVITCPSOCKETSET_H
#define FRAMEWORK_TAVI_SERVER_TAVITCPSOCKETSET_H

#include "Framework/zg/support/LockOrder.h"
#include "Framework/zg/support/OSSocket.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace tavi {
namespace q0lyn {
class TaviLogger;
}

namespace impl {

class TaviTcpSocket;

/// The one place where a protocol thread waits: for activity on a group of
/// sockets (data, an incoming connection, a closed connection, or room to
/// send for a socket with bytes queued) or for a wake-up from another thread.
///
/// One thread waits; any thread may add and remove members and call
/// stopWaitForEvent. A member removed or closed during a wait at worst ends
/// that wait early. The sockets are not owned.
class TaviTcpSocketSet
{
public:
    /// waitForEvent without time limit.
    static constexpr uint32_t kInfinite = 0xFFFFFFFFu;

    /// Throws TaviErrorExceptionCString (E_socket_error, "TaviTcpSocketSet:
    /// Error creating event.") when the wake-up channel cannot be made.
    TaviTcpSocketSet(q0lyn::TaviLogger* logger, uint32_t verbose);
    TaviTcpSocketSet(TaviTcpSocketSet const&) = delete;
    TaviTcpSocketSet& operator=(TaviTcpSocketSet const&) = delete;
    ~TaviTcpSocketSet();

    /// Adds socket unless it is a member already.
    void addSocket(TaviTcpSocket* socket);
    void removeSocket(TaviTcpSocket* socket);
    bool containsSocket(TaviTcpSocket const* socket) const;
    size_t size() const;

    /// Waits up to timeoutMs milliseconds (kInfinite: without limit) for
    /// activity on a member with a handle or for stopWaitForEvent. E_ok,
    /// E_timeout, or E_socket_error when the wait itself failed.
    int32_t waitForEvent(uint32_t timeoutMs);
    /// Ends the current wait, or the next one when none runs. Any thread.
    void stopWaitForEvent();

    void setVerbose(uint32_t verbose) { verbose_.store(verbose, std::memory_order_relaxed); }

private:
    void trace(char const* format, ...) const __attribute__((format(printf, 2, 3)));

    /// Guards sockets_; never held while waiting. Each member's send lock is
    /// taken under it.
    mutable zg::OrderedMutex membersMutex_{"TaviTcpSocketSet", zg::LockRank::TaviSocketSet};
    std::vector<TaviTcpSocket*> sockets_;
    q0lyn::TaviLogger* logger_;
    std::atomic<uint32_t> verbose_;
    os_socket_poller_t poller_ = nullptr;  // used only by the waiting thread, except for wake-ups
};

}  // namespace impl
}  // namespace tavi

#endif
