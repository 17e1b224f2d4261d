#include "Framework/scheduler/components/SwitchedClockControl.h"

#include "ClockRig.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <systemc>
#include <utility>
#include <vector>

namespace test_switched_clock_control_kernel {

using clock_rig::kOneMs;
using Rig = clock_rig::ComponentRig<Meridan_NMS::SwitchedClockControl_ComponentFactoryClass,
                                    Meridan_NMS::Component__SwitchedClockControl>;

/// One step: a number on clkSel, a ratio on clkDivSys or clkDivExt, or a
/// state on clkEnable.
struct Step
{
    enum Kind
    {
        Select,
        SysRate,
        ExtRate,
        Enable
    } kind;
    std::uint32_t a = 0;
    std::uint32_t b = 0;
};

Step select(std::uint32_t n)
{
    return {Step::Select, n, 0};
}
Step sysRate(std::uint32_t mul, std::uint32_t div)
{
    return {Step::SysRate, mul, div};
}
Step extRate(std::uint32_t mul, std::uint32_t div)
{
    return {Step::ExtRate, mul, div};
}
Step enable(zg::Signal::State state)
{
    return {Step::Enable, state, 0};
}

struct Case
{
    char const* name;
    std::vector<std::pair<char const*, char const*>> params;
    std::vector<Step> steps;
    double outputHertz;
    std::vector<zg::Signal::State> halts;
    std::string printed;
};

void PrintTo(Case const& c, std::ostream* out)
{
    *out << c.name;
}

class SwitchedClockControlKernel : public testing::TestWithParam<Case>
{};

// refClk_in 10 MHz, sysClk_in 50 MHz, xClk_in 30 MHz; the steps come at
// 1 ms, and the output then counts ticks at its rate on the running kernel.
TEST_P(SwitchedClockControlKernel, SelectsDividesAndGates)
{
    Case const& c = GetParam();
    kernel_test::KernelHarness harness;
    Rig rig(harness, "scc", clock_rig::parameters(c.params));
    clock_rig::ClockDriver ref(10e6);
    clock_rig::ClockDriver sys(50e6);
    clock_rig::ClockDriver ext(30e6);
    zg::ClockRateControl sysRate;
    zg::ClockRateControl extRate;
    zg::ValuePort select;
    zg::Signal enable;
    clock_rig::ClockConsumer output;
    clock_rig::SignalRecorder halt;
    rig.connectIn(ref.port, "refClk_in");
    rig.connectIn(sys.port, "sysClk_in");
    rig.connectIn(ext.port, "xClk_in");
    rig.connectIn(sysRate, "clkDivSys");
    rig.connectIn(extRate, "clkDivExt");
    rig.connectIn(select, "clkSel");
    rig.connectIn(enable, "clkEnable");
    rig.connectOut("clk_out", output.port);
    rig.connectOut("halt", halt.port);
    ref.drive();
    sys.drive();
    ext.drive();
    rig.start();

    harness.run(sc_core::sc_time::from_value(kOneMs));
    testing::internal::CaptureStdout();
    for (Step const& step : c.steps) {
        switch (step.kind) {
        case Step::Select:
            select.setValue(step.a);
            break;
        case Step::SysRate:
            sysRate.set(step.a, step.b);
            break;
        case Step::ExtRate:
            extRate.set(step.a, step.b);
            break;
        case Step::Enable:
            enable.setValue(static_cast<zg::Signal::State>(step.a));
            break;
        }
    }
    std::string const printed = testing::internal::GetCapturedStdout();
    std::uint64_t const ticksAtSteps = output.port.currentTicks();
    harness.run(sc_core::sc_time::from_value(kOneMs));

    EXPECT_EQ(c.outputHertz, output.hertz());
    // A millisecond of the output clock, give or take the tick in progress.
    EXPECT_NEAR(c.outputHertz / 1000, static_cast<double>(output.port.currentTicks() - ticksAtSteps), 1.0);
    EXPECT_EQ(c.halts, halt.states);
    EXPECT_EQ(c.printed, printed);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SwitchedClockControlKernel,
    testing::Values(
        Case{"ReferenceClockBeforeAnySelection", {}, {}, 10e6, {}, ""},
        // The dividers start at 1:1 whatever the composition was given.
        Case{"DividerRatioParametersHaveNoEffect",
             {{"clkDiv1.mul", "4"}, {"clkDiv2.div", "3"}},
             {select(1)},
             50e6,
             {},
             ""},
        Case{"DividerRatioParametersHaveNoEffectOnInputTwo", {{"clkDiv2.div", "3"}}, {select(2)}, 30e6, {}, ""},
        Case{"HalvedSystemClockOnInputOne", {}, {sysRate(1, 2), select(1)}, 25e6, {}, ""},
        Case{"ExternalClockRateOnInputTwo", {}, {extRate(2, 3), select(2)}, 20e6, {}, ""},
        // Nothing drives input 3 here: the selection stays.
        Case{"UndrivenInputThreeKeepsTheSelection", {}, {select(1), select(3)}, 50e6, {}, ""},
        Case{"UnknownInputIsRefused",
             {},
             {select(2), select(11)},
             30e6,
             {},
             "Error: clkSelect:  unknown source 11 selected\n"},
        Case{"GateRaisesAndLowersHalt",
             {},
             {select(2), enable(zg::Signal::Clear), enable(zg::Signal::Set)},
             30e6,
             {zg::Signal::Set, zg::Signal::Clear},
             ""},
        // The children's parameters reach them under their names.
        Case{"ChildDiagnosticsUnderTheirNames",
             {{"clkSelect.diagnostics", "1"}, {"clkGate.diagnostics", "1"}},
             {select(1), enable(zg::Signal::Clear)},
             50e6,
             {zg::Signal::Set},
             "clkSelect::clk_sel_num is 1\nclkSelect::clk_sel_num selected a clock rate of 50000000Hz\n"
             "clkGate::clk_enable Clear\nclkGate::clk_enable raising halt signal\n"}),
    [](testing::TestParamInfo<Case> const& info) { return std::string(info.param.name); });

}  // namespace test_switched_clock_control_kernel
