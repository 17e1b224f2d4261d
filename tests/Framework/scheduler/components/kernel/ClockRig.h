#ifndef TESTS_FRAMEWORK_SCHEDULER_COMPONENTS_KERNEL_CLOCKRIG_H
#define TESTS_FRAMEWORK_SCHEDULER_COMPONENTS_KERNEL_CLOCKRIG_H

// A generated clock component on the real scheduler mapping, driven as the
// platform drives it: made by its factory under "top", taken through
// configure, init, interconnect and reset on its "$control", with test
// clocks on its inputs and a consumer on its output.

#include "Framework/components/ports/GeneratedPorts.h"
#include "Framework/components/runtime/ComponentFactory.h"
#include "Framework/trace/sources/RuvoTrace.h"
#include "Framework/zg/objects/ComponentBase.h"
#include "Framework/zg/parameters/Params.h"
#include "Framework/zg/ports/ClockRateControl.h"
#include "Framework/zg/ports/ClockSignal.h"
#include "Framework/zg/ports/Signal.h"
#include "Framework/zg/ports/ValuePort.h"

#include "tests/support/SettableClock.h"
#include "tests/support/kernel/KernelHarness.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace clock_rig {

/// A test clock on a clock line: pushes itself at interconnect and answers
/// getClock and rateInHz as a producer does.
struct ClockDriver
{
    explicit ClockDriver(double hertz) : clock(hertz)
    {
        port.getClock.bind(this, [](void* self) -> zg::v1_scheduler::FrequencySource* {
            return &static_cast<ClockDriver*>(self)->clock;
        });
        port.rateInHz.bind(this, [](void* self) { return static_cast<ClockDriver*>(self)->clock.getFrequency(); });
    }
    void drive() { port.setClock(&clock); }

    zg_test::TestClock clock;
    zg::ClockSignal port;
};

/// The far end of a clock line: follows the clock pushed to it and counts the
/// changes that reach it.
struct ClockConsumer : zg::v1_scheduler::FrequencyObserver
{
    ClockConsumer()
    {
        port.setClock.bind(this, [](void* self, zg::v1_scheduler::FrequencySource* source) {
            static_cast<ClockConsumer*>(self)->follow(source);
        });
    }
    ~ClockConsumer() override { follow(nullptr); }
    void follow(zg::v1_scheduler::FrequencySource* source)
    {
        if (clock != nullptr)
            clock->removeObserver(this);
        clock = source;
        if (clock != nullptr)
            clock->addObserver(this);
    }
    char const* getName() override { return "consumer"; }
    void notifyFrequencyChanged(zg::v1_scheduler::FrequencySource*) override { ++changes; }
    void notifyFrequencySourceDestroyed(zg::v1_scheduler::FrequencySource*) override { clock = nullptr; }
    double hertz() { return clock != nullptr ? clock->getFrequency() : -1.0; }

    zg::ClockSignal port;
    zg::v1_scheduler::FrequencySource* clock = nullptr;
    int changes = 0;
};

/// Records the states driven on a signal line.
struct SignalRecorder
{
    SignalRecorder()
    {
        port.setValue.bind(this, [](void* self, zg::Signal::State state) {
            static_cast<SignalRecorder*>(self)->states.push_back(state);
        });
    }
    zg::Signal port;
    std::vector<zg::Signal::State> states;
};

/// The (mul, div) of every "rate" event of a divider's trace source.
struct RateEvents
{
    static void callback(void* self, RUVO::v1::EventClass*, void const* record)
    {
        // Two bytes of header, then time, mul and div as 64-bit fields.
        std::uint64_t fields[3];
        std::memcpy(fields, static_cast<std::uint8_t const*>(record) + 2, sizeof fields);
        static_cast<RateEvents*>(self)->events.emplace_back(fields[1], fields[2]);
    }
    void listen(RUVO::v1::TraceSource& source)
    {
        ASSERT_EQ(vexal::VOKA_STATUS_OK, source.CreateEventClass(0x7)->RegisterCallback(&callback, this));
    }

    std::vector<std::pair<std::uint64_t, std::uint64_t>> events;
};

/// A component of Factory's type named "top:<name>" on the harness's
/// context, with a control port linked to its "$control".
template <class Factory, class Component>
struct ComponentRig
{
    ComponentRig(kernel_test::KernelHarness& harness, std::string const& name, zg::Params const& params)
        : params(params)
    {
        Factory* factory = new Factory;
        component.reset(static_cast<Component*>(factory->instantiate("top:" + name, harness.context(), params)));
        factory->dereference();
        zg::Port::connectToWithResult(&control, component->getPort("$control"));
    }
    ~ComponentRig()
    {
        control.terminate();
        component.reset();
    }
    /// configure, init, interconnect, reset(0), as the platform starts.
    void start()
    {
        control.configure(params);
        control.init();
        control.interconnect();
        control.reset(0);
    }
    void connectIn(zg::Port& driver, std::string const& port) { connect(&driver, component->getPort(port)); }
    void connectOut(std::string const& port, zg::Port& sink) { connect(component->getPort(port), &sink); }
    static void connect(zg::Port* from, zg::Port* to) { ASSERT_TRUE(zg::Port::connectToWithResult(from, to)); }

    zg::Params params;
    Meridan_NMS::Builtin__ControlProtocol_63 control;
    std::unique_ptr<Component> component;
};

inline zg::Params parameters(std::vector<std::pair<char const*, char const*>> const& entries)
{
    zg::Params params;
    for (auto const& entry : entries)
        zg::Params::Entry(params, entry.first).setCString(entry.second);
    return params;
}

/// Simulated picoseconds of one millisecond.
constexpr std::uint64_t kOneMs = 1000000000ull;

}  // namespace clock_rig

#endif
