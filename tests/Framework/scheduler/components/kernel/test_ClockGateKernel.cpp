#include "Framework/scheduler/clocks/ClockDivider.h"
#include "Framework/scheduler/components/ClockGate.h"

#include "ClockRig.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <systemc>
#include <utility>
#include <vector>

namespace test_clock_gate_kernel {

using clock_rig::kOneMs;
using zg::Signal;
using Rig = clock_rig::ComponentRig<Meridan_NMS::ClockGate_ComponentFactoryClass, Meridan_NMS::Component__ClockGate>;
using Rates = std::vector<std::pair<std::uint64_t, std::uint64_t>>;

struct Case
{
    char const* name;
    std::vector<std::pair<char const*, char const*>> params;
    bool haltConnected;
    std::vector<Signal::State> enables;
    double outputHertz;
    std::vector<Signal::State> halts;
    std::string printed;
    Rates rateEvents;
    /// Clock changes that reach the consumer after start.
    int changes;
};

void PrintTo(Case const& c, std::ostream* out)
{
    *out << c.name;
}

class ClockGateKernel : public testing::TestWithParam<Case>
{};

// A 10 MHz input through the gate; the enable events come at 1 ms, and the
// output then counts ticks at its rate on the running kernel.
TEST_P(ClockGateKernel, PassesTheClockAndDrivesHalt)
{
    Case const& c = GetParam();
    kernel_test::KernelHarness harness;
    Rig rig(harness, "gate", clock_rig::parameters(c.params));
    clock_rig::ClockDriver input(10e6);
    clock_rig::ClockConsumer output;
    clock_rig::SignalRecorder halt;
    zg::Signal enable;
    rig.connectIn(input.port, "clk_in");
    rig.connectIn(enable, "clk_enable");
    rig.connectOut("clk_out", output.port);
    if (c.haltConnected)
        rig.connectOut("halt", halt.port);
    clock_rig::RateEvents rates;
    rates.listen(rig.component->divider().getTraceSources()->rate());
    input.drive();
    rig.start();
    output.changes = 0;

    harness.run(sc_core::sc_time::from_value(kOneMs));
    testing::internal::CaptureStdout();
    for (Signal::State state : c.enables)
        enable.setValue(state);
    std::string const printed = testing::internal::GetCapturedStdout();
    std::uint64_t const ticksAtEvent = output.port.currentTicks();
    harness.run(sc_core::sc_time::from_value(kOneMs));

    EXPECT_EQ(c.outputHertz, output.hertz());
    // A millisecond of the output clock, give or take the tick in progress.
    EXPECT_NEAR(c.outputHertz / 1000, static_cast<double>(output.port.currentTicks() - ticksAtEvent), 1.0);
    EXPECT_EQ(c.halts, halt.states);
    EXPECT_EQ(c.printed, printed);
    EXPECT_EQ(c.rateEvents, rates.events);
    EXPECT_EQ(c.changes, output.changes);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClockGateKernel,
    testing::Values(
        // Without an enable event the divider keeps the ratio it was given.
        Case{"NeverEnabledKeepsTheDividerRatio",
             {{"divider.mul", "3"}, {"divider.div", "2"}},
             true,
             {},
             15e6,
             {},
             "",
             {},
             0},
        // The first event sets 1:1 whatever the parameters said; the second
        // set of an unchanged ratio reaches no consumer.
        Case{"SetLowersHaltAtOneToOne",
             {{"divider.mul", "3"}, {"divider.div", "2"}},
             true,
             {Signal::Set},
             10e6,
             {Signal::Clear},
             "",
             {{1, 1}, {1, 1}},
             1},
        // A disabled clock still runs: only halt says so.
        Case{"ClearRaisesHaltAndTheClockRuns", {}, true, {Signal::Clear}, 10e6, {Signal::Set}, "", {{1, 1}}, 0},
        Case{"SetWithDiagnostics",
             {{"diagnostics", "1"}},
             true,
             {Signal::Set},
             10e6,
             {Signal::Clear},
             "gate::clk_enable Set\ngate::clk_enable lowering halt signal\n",
             {{1, 1}, {1, 1}},
             0},
        Case{"ClearWithDiagnostics",
             {{"diagnostics", "1"}},
             true,
             {Signal::Clear},
             10e6,
             {Signal::Set},
             "gate::clk_enable Clear\ngate::clk_enable raising halt signal\n",
             {{1, 1}},
             0},
        // The level is clamped to 4 and still prints; the gate keeps no
        // state, so a repeated state repeats everything.
        Case{"DiagnosticsNineRepeatedSet",
             {{"diagnostics", "9"}},
             true,
             {Signal::Set, Signal::Set},
             10e6,
             {Signal::Clear, Signal::Clear},
             "gate::clk_enable Set\ngate::clk_enable lowering halt signal\n"
             "gate::clk_enable Set\ngate::clk_enable lowering halt signal\n",
             {{1, 1}, {1, 1}, {1, 1}, {1, 1}},
             0},
        // Nothing listens on halt: no error, the rest as usual.
        Case{"UnconnectedHalt", {}, false, {Signal::Clear, Signal::Set}, 10e6, {}, "", {{1, 1}, {1, 1}, {1, 1}}, 0}),
    [](testing::TestParamInfo<Case> const& info) { return std::string(info.param.name); });

}  // namespace test_clock_gate_kernel
