#ifndef TESTS_FRAMEWORK_ENGINE_KERNEL_SUPPORT_SHUTDOWNWAITER_H
#define TESTS_FRAMEWORK_ENGINE_KERNEL_SUPPORT_SHUTDOWNWAITER_H

// The host's side of the simulation's end: a simulation callback that a test
// waits on until the engine tells the host that the simulation ended.

#include "Framework/zg/interfaces/VOKASimulation.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <future>

namespace kernel_platform {

/// Any thread calls it; wait on the test's.
class ShutdownWaiter final : public vexal::VOKASimulationCallback
{
public:
    vexal::Plexon* ObtainInterface(char const* name, uint32_t, uint32_t* actualRevision) override
    {
        if (std::strcmp(name, IFNAME()) != 0 && std::strcmp(name, vexal::Plexon::IFNAME()) != 0)
            return nullptr;
        if (actualRevision != nullptr)
            *actualRevision = 0;
        return this;
    }
    void simMessage(char const*) override {}
    void simShutdown() override { told(); }
    void simKilled() override { told(); }
    bool wait(std::chrono::seconds limit) { return future_.wait_for(limit) == std::future_status::ready; }

private:
    void told()
    {
        if (!once_.exchange(true))
            shutdown_.set_value();
    }
    std::atomic<bool> once_{false};
    std::promise<void> shutdown_;
    std::future<void> future_ = shutdown_.get_future();
};

}  // namespace kernel_platform

#endif
