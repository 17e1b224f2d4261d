/*
 * Turns raises from different threads into one pending flag and one kernel event.
 */
#include "Framework/scheduler/systemc/AsyncRequest.h"

#include "Framework/scheduler/systemc/SchedulerMapping.h"

namespace qor {

async_request::async_request(char const* name, scheduler_mapping& mapping)
    : host_channel(name), mapping_(mapping), event_((std::string(name) + "_event").c_str())
{
}

async_request::~async_request() = default;

void async_request::raise()
{
    // Only the raise that flips the flag goes on; repeats before the next clear return here.
    if (pending_.exchange(true, std::memory_order_acq_rel))
        return;
    if (mapping_.is_simulation_thread())
        event_.notify(sc_core::SC_ZERO_TIME);
    else
        async_request_update();
}

void async_request::clear()
{
    pending_.store(false, std::memory_order_release);
    event_.cancel();
}

void async_request::update()
{
    // A clear may have come between the raise and this update, so the flag decides again.
    if (pending())
        event_.notify(sc_core::SC_ZERO_TIME);
    else
        event_.cancel();
}

}  // namespace qor
