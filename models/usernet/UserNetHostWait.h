#ifndef MODELS_USERNET_USERNETHOSTWAIT_H
#define MODELS_USERNET_USERNETHOSTWAIT_H

#include "Framework/zg/support/OSSocket.h"

#include <cstdint>

/// The world's clock and its wait, as one seam: the system's is the
/// monotonic clock in milliseconds and a real poller wait; a test's may let
/// time pass without sleeping. Worker thread.
class UserNetHostWait
{
public:
    virtual ~UserNetHostWait();
    /// Milliseconds of a monotonic clock.
    virtual std::uint64_t nowMs() = 0;
    /// One wait on the poller, as os_socket_poller_wait.
    virtual os_socket_status wait(os_socket_poller_t poller, int timeoutMs, bool* woken) = 0;

    /// The system's clock and wait.
    static UserNetHostWait& system();
};

#endif
