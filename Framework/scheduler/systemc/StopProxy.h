#ifndef FRAMEWORK_SCHEDULER_SYSTEMC_STOPPROXY_H
#define FRAMEWORK_SCHEDULER_SYSTEMC_STOPPROXY_H

// The runnable that the mapping's asynchronous process hands the simulation
// controller when the mapping itself acknowledges a stop: the controller's
// clearStopRequest on it clears the mapping's stop request.

#include "Framework/zg/scheduler/SchedulerObjects.h"

#include <cstdint>

namespace qor {

class scheduler_mapping;

class clear_stop_request_proxy_class : public zg::v1_scheduler::SchedulerRunnable
{
public:
    /// The mapping owns the proxy.
    explicit clear_stop_request_proxy_class(scheduler_mapping& mapping) : mapping_(mapping) {}

    char const* getName() override;
    void threadProc() override {}
    void breakQuantum(std::uint64_t) override {}
    bool stopRequest() override { return false; }
    void clearStopRequest() override;
    bool setThreadProperty(std::uint32_t, std::uint64_t) override { return false; }
    bool getThreadProperty(std::uint32_t, std::uint64_t&) override { return false; }

private:
    scheduler_mapping& mapping_;
};

}  // namespace qor

#endif
