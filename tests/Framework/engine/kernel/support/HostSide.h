#ifndef TESTS_FRAMEWORK_ENGINE_KERNEL_SUPPORT_HOSTSIDE_H
#define TESTS_FRAMEWORK_ENGINE_KERNEL_SUPPORT_HOSTSIDE_H

// A host's side of the fake platform: a simulation callback that a test waits
// on until the engine tells the host that the simulation ended, and the steps
// from the broker to a target of the debug-only start.

#include "Framework/zg/interfaces/VOKASimulation.h"

#include "tests/support/WaitForExecMode.h"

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

/// The simulation of the broker's one factory, made without parameters and
/// with `host` as its callback; null when it cannot be made.
inline vexal::VOKASimulation* instantiate(vexal::VOKABroker* broker, ShutdownWaiter& host)
{
    vexal::VOKASimulationFactory* factory = nullptr;
    uint32_t count = 0;
    if (broker->GetSimulationFactories(0, 1, &factory, &count) != vexal::VOKA_STATUS_OK || count != 1)
        return nullptr;
    vexal::VOKAParameterValue_t end;
    return factory->Instantiate(&end, nullptr, &host, nullptr);
}

/// Target `index` of the fake platform's three (0 the top, 1 "cpu", 2
/// "ram") once the debug-only start stands still; null when it does not.
inline vexal::VOKA* stoppedTarget(vexal::VOKASimulation* simulation, uint32_t index)
{
    vexal::VOKATargetInfo_t infos[4];
    uint32_t count = 0;
    simulation->GetTargetInfos(0, 4, infos, &count);
    vexal::VOKA* const target = count == 3 ? simulation->GetTarget(infos[index].id) : nullptr;
    if (target == nullptr || !zg_test::waitForExecMode(target, vexal::VOKA_EXECMODE_Stop))
        return nullptr;
    return target;
}

}  // namespace kernel_platform

#endif
