#ifndef FRAMEWORK_ZG_SUPPORT_HANDLERESERVE_H
#define FRAMEWORK_ZG_SUPPORT_HANDLERESERVE_H

#include "Framework/zg/support/OSSocket.h"

namespace zg {

/// One handle a listener holds in reserve for the process's open-file limit.
/// An accept that finds no handle leaves its connection queued, and the peer
/// waits unanswered for as long as the limit lasts; with the reserve given up
/// the listener can take such newcomers anyway, one at a time, and refuse
/// them (close them, after the protocol's refusal where it has one), so that
/// none waits in the backlog. The reserve is an unused socket. A listener
/// takes it when it starts listening and again after each accept that took a
/// connection (the next handle freed becomes the reserve); without a handle
/// left it runs without one meanwhile.
///
/// Threads: the listener's thread alone.
class HandleReserve
{
public:
    /// What one refusal's accept found.
    enum class Taken
    {
        refused,  ///< a newcomer, taken and refused
        gone,     ///< a newcomer that went away before it was taken: the next one is tried
        none,     ///< no newcomer waits, or the accept failed all the same: the refusals end
    };

    HandleReserve() = default;
    ~HandleReserve() { release(); }
    HandleReserve(HandleReserve const&) = delete;
    HandleReserve& operator=(HandleReserve const&) = delete;

    bool held() const { return handle_ != os_invalid_socket; }
    /// Takes a handle when none is held; nothing when none is left.
    void take();
    /// Gives the handle up (a listener that stops).
    void release();

    /// Refuses at most `most` newcomers, each with the reserve's handle:
    /// gives it up, lets `refuseOne` (returning Taken) accept one newcomer
    /// and refuse it, and takes the reserve again. Ends when refuseOne
    /// answers Taken::none, or without a reserve (another thread took the
    /// freed handle meanwhile).
    template <class RefuseOne>
    void refuseWaiting(int most, RefuseOne refuseOne)
    {
        for (int i = 0; i < most && held(); ++i) {
            release();
            Taken const taken = refuseOne();
            take();
            if (taken == Taken::none)
                return;
        }
    }

private:
    os_socket_t handle_ = os_invalid_socket;
};

}  // namespace zg

#endif
