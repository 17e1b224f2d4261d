#ifndef FRAMEWORK_SCHEDULER_SYSTEMC_KEEPALIVE_H
#define FRAMEWORK_SCHEDULER_SYSTEMC_KEEPALIVE_H

// The primitive channels through which host threads wake the kernel. During a
// run until a shutdown while the kernel is kept alive (run_until_shutdown and
// keep_kernel_alive, RuntimeHooks.h) they are attached as suspending, so that
// a kernel without activity waits for the next host request instead of ending
// its run; otherwise the kernel ends a run that has nothing left to do as
// SystemC does, and a request made meanwhile waits in the kernel for the next
// run.

#include <systemc>

namespace qor {

class host_channel : public sc_core::sc_prim_channel
{
public:
    /// Made during elaboration, like every primitive channel.
    explicit host_channel(char const* name);
    ~host_channel() override;
    host_channel(host_channel const&) = delete;
    host_channel& operator=(host_channel const&) = delete;

    /// Attaches the channel as suspending, or detaches it. Called under the
    /// keep-alive lock.
    void keep_alive(bool on);
};

}  // namespace qor

#endif
