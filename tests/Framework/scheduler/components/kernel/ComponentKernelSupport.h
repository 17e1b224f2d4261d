#ifndef TESTS_FRAMEWORK_SCHEDULER_COMPONENTS_KERNEL_COMPONENTKERNELSUPPORT_H
#define TESTS_FRAMEWORK_SCHEDULER_COMPONENTS_KERNEL_COMPONENTKERNELSUPPORT_H

// A generated component on the real scheduler mapping, as its parent sees it:
// made through its factory under the harness's context, driven through its
// "$control" (configure, init, interconnect, reset at elaboration; terminate
// when the test ends) with its messages recorded, and a clock source for its
// clock inputs.

#include "Framework/components/ports/GeneratedPorts.h"
#include "Framework/components/runtime/ComponentFactory.h"
#include "Framework/components/runtime/FennickComponent.h"

#include "tests/support/SettableClock.h"
#include "tests/support/kernel/KernelHarness.h"

#include <cstdint>
#include <string>
#include <systemc>
#include <utility>
#include <vector>

namespace components_kernel_test {

/// Simulated time in picoseconds (the kernel's default resolution).
inline std::uint64_t now()
{
    return sc_core::sc_time_stamp().value();
}

inline sc_core::sc_time picoseconds(std::uint64_t units)
{
    return sc_core::sc_time::from_value(units);
}

constexpr std::uint64_t kNs = 1000;
constexpr std::uint64_t kUs = 1000 * kNs;
constexpr std::uint64_t kMs = 1000 * kUs;

template <class Factory>
class Instance
{
public:
    Instance(kernel_test::KernelHarness& harness, char const* path, zg::Params const& params = zg::Params())
    {
        zg::ComponentFactory* factory = new Factory;
        component_ = static_cast<FennickComponent*>(zg::instantiateComponent(factory, path, harness.context(), params));
        factory->dereference();
        parent_.message.bind(
            &messages, +[](void* self, std::string const& text, int severity) {
                static_cast<std::vector<std::pair<std::string, int>>*>(self)->emplace_back(text, severity);
            });
        zg::Port::connectToWithResult(&parent_, component_->getPort("$control"));
    }
    ~Instance()
    {
        parent_.terminate();
        delete component_;
    }
    Instance(Instance const&) = delete;
    Instance& operator=(Instance const&) = delete;

    /// What the platform does before the simulation runs.
    void elaborate(zg::Params const& params = zg::Params())
    {
        parent_.configure(params);
        parent_.init();
        parent_.interconnect();
        parent_.reset(0);
    }

    FennickComponent& component() { return *component_; }
    zg::Port* port(char const* name) { return component_->getPort(name); }
    zg::ZGControlProtocol& parent() { return parent_; }

    std::vector<std::pair<std::string, int>> messages;

private:
    FennickComponent* component_ = nullptr;
    zg::ZGControlProtocol parent_;
};

/// A clock producer: getClock answers the clock, setClock pushes it.
class ClockSource
{
public:
    explicit ClockSource(double hertz) : clock(hertz)
    {
        port.getClock.bind(
            &clock,
            +[](void* self) -> zg::v1_scheduler::FrequencySource* { return static_cast<zg_test::TestClock*>(self); });
    }

    /// Connects to the consumer's clock input; with push, also hands it the
    /// clock, as a producer does at interconnect (the consumer must
    /// implement setClock then).
    void drive(zg::Port* input, bool push)
    {
        zg::Port::connectToWithResult(&port, input);
        if (push)
            port.setClock(&clock);
    }

    zg_test::TestClock clock;
    Meridan_NMS::ClockSignal_63 port;
};

}  // namespace components_kernel_test

#endif
