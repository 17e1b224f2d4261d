#ifndef FRAMEWORK_SCHEDULER_SYSTEMC_ASYNCREQUEST_H
#define FRAMEWORK_SCHEDULER_SYSTEMC_ASYNCREQUEST_H

// A request flag that any thread may raise and that wakes the mapping's
// asynchronous process on the simulation thread. A foreign thread reaches the
// kernel only through the channel's asynchronous update request; while the
// kernel is kept alive (KeepAlive.h) a kernel without activity waits for it
// instead of ending its run.

#include "Framework/scheduler/systemc/KeepAlive.h"

#include <atomic>
#include <systemc>

namespace qor {

class scheduler_mapping;

class async_request : public host_channel
{
public:
    /// Made during elaboration by the mapping, which outlives it.
    async_request(char const* name, scheduler_mapping& mapping);
    ~async_request() override;
    async_request(async_request const&) = delete;
    async_request& operator=(async_request const&) = delete;

    /// Sets the flag; the first raise while it is clear wakes the event after
    /// zero time. Any thread; never blocks.
    void raise();
    /// Clears the flag and cancels the event. Simulation thread.
    void clear();
    /// Any thread.
    bool pending() const { return pending_.load(std::memory_order_acquire); }
    sc_core::sc_event const& event() const { return event_; }

private:
    void update() override;

    std::atomic<bool> pending_{false};
    scheduler_mapping& mapping_;
    sc_core::sc_event event_;
};

}  // namespace qor

#endif
