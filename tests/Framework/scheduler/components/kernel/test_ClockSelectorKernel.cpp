#include "Framework/scheduler/clocks/ClockDivider.h"
#include "Framework/scheduler/components/ClockSelector.h"

#include "ClockRig.h"

#include <array>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>
#include <systemc>
#include <utility>
#include <vector>

namespace test_clock_selector_kernel {

using clock_rig::kOneMs;
using Rig =
    clock_rig::ComponentRig<Meridan_NMS::ClockSelector_ComponentFactoryClass, Meridan_NMS::Component__ClockSelector>;
using Rates = std::vector<std::pair<std::uint64_t, std::uint64_t>>;

/// One step of a case: a selection by number or by signal, or a new rate on
/// an input.
struct Step
{
    enum Kind
    {
        Number,
        SetSignal,
        ClearSignal,
        InputRate
    } kind;
    std::uint32_t value = 0;
    double hertz = 0.0;
};

Step number(std::uint32_t n)
{
    return {Step::Number, n, 0.0};
}
Step rate(std::uint32_t input, double hertz)
{
    return {Step::InputRate, input, hertz};
}
Step const kSet{Step::SetSignal};
Step const kClear{Step::ClearSignal};

struct Case
{
    char const* name;
    std::vector<std::pair<char const*, char const*>> params;
    /// Rates of the driven inputs; an input not listed is not driven.
    std::vector<std::pair<std::uint32_t, double>> inputs;
    std::vector<Step> steps;
    double outputHertz;
    std::string printed;
    /// The ratios that the selection steps set on the output divider.
    Rates rateEvents;
    /// Clock changes that reach the consumer during the steps.
    int changes;
};

void PrintTo(Case const& c, std::ostream* out)
{
    *out << c.name;
}

class ClockSelectorKernel : public testing::TestWithParam<Case>
{};

// Inputs 0 at 10 MHz, 3 at 32768 Hz and 7 at 25 MHz unless a case says
// otherwise; the steps come at 1 ms, and the output then counts ticks at its
// rate on the running kernel.
TEST_P(ClockSelectorKernel, SelectsTheRateOfTheInput)
{
    Case const& c = GetParam();
    kernel_test::KernelHarness harness;
    Rig rig(harness, "sel", clock_rig::parameters(c.params));
    std::array<std::unique_ptr<clock_rig::ClockDriver>, Meridan_NMS::Component__ClockSelector::kSourceCount> inputs;
    for (auto const& input : c.inputs) {
        inputs[input.first] = std::make_unique<clock_rig::ClockDriver>(input.second);
        rig.connectIn(inputs[input.first]->port, "clk_in[" + std::to_string(input.first) + "]");
    }
    clock_rig::ClockConsumer output;
    zg::Signal select;
    zg::ValuePort selectNumber;
    rig.connectIn(select, "clk_sel");
    rig.connectIn(selectNumber, "clk_sel_num");
    rig.connectOut("clk_out", output.port);
    clock_rig::RateEvents rates;
    rates.listen(rig.component->outputDivider().getTraceSources()->rate());
    for (auto& input : inputs)
        if (input != nullptr)
            input->drive();
    rig.start();
    output.changes = 0;

    harness.run(sc_core::sc_time::from_value(kOneMs));
    testing::internal::CaptureStdout();
    for (Step const& step : c.steps) {
        switch (step.kind) {
        case Step::Number:
            selectNumber.setValue(step.value);
            break;
        case Step::SetSignal:
            select.setValue(zg::Signal::Set);
            break;
        case Step::ClearSignal:
            select.setValue(zg::Signal::Clear);
            break;
        case Step::InputRate:
            inputs[step.value]->clock.setFrequency(step.hertz);
            break;
        }
    }
    std::string const printed = testing::internal::GetCapturedStdout();
    std::uint64_t const ticksAtSelection = output.port.currentTicks();
    harness.run(sc_core::sc_time::from_value(kOneMs));

    EXPECT_EQ(c.outputHertz, output.hertz());
    // A millisecond of the output clock, give or take the tick in progress.
    EXPECT_NEAR(c.outputHertz / 1000, static_cast<double>(output.port.currentTicks() - ticksAtSelection), 1.0);
    EXPECT_EQ(c.printed, printed);
    EXPECT_EQ(c.rateEvents, rates.events);
    EXPECT_EQ(c.changes, output.changes);
}

using Inputs = std::vector<std::pair<std::uint32_t, double>>;
Inputs const kInputs{{0, 10e6}, {3, 32768.0}, {7, 25e6}};
Inputs const kTwoInputs{{0, 10e6}, {1, 20e6}};

INSTANTIATE_TEST_SUITE_P(
    Cases, ClockSelectorKernel,
    testing::Values(
        Case{"InputZeroBeforeAnySelection", {}, kInputs, {}, 10e6, "", {}, 0},
        Case{"NumberThree", {}, kInputs, {number(3)}, 32768.0, "", {{32768, 10000000}}, 1},
        Case{"NumberSevenWithDiagnostics",
             {{"diagnostics", "1"}},
             kInputs,
             {number(3), number(7)},
             25e6,
             "sel::clk_sel_num is 3\nsel::clk_sel_num selected a clock rate of 32768Hz\n"
             "sel::clk_sel_num is 7\nsel::clk_sel_num selected a clock rate of 25000000Hz\n",
             {{32768, 10000000}, {25000000, 10000000}},
             2},
        // The ratio is fixed at selection: input 0 scales the output, the
        // selected input no longer matters.
        Case{"FollowsInputZeroNotTheSelectedInput",
             {},
             kInputs,
             {number(3), rate(0, 20e6), rate(3, 1000.0)},
             65536.0,
             "",
             {{32768, 10000000}},
             2},
        Case{"UnknownSourceElevenLeavesTheOutput",
             {},
             kInputs,
             {number(3), number(11)},
             32768.0,
             "Error: sel:  unknown source 11 selected\n",
             {{32768, 10000000}},
             1},
        Case{"UnknownSourceWithDiagnostics",
             {{"diagnostics", "1"}},
             kInputs,
             {number(11)},
             10e6,
             "sel::clk_sel_num is 11\nError: sel:  unknown source 11 selected\n"
             "sel::clk_sel_num selected a clock rate of 0Hz\n",
             {},
             0},
        // Printed unsigned in the diagnostic line, signed in the error.
        Case{"AllOnesIsRefusedAndPrintedSigned",
             {{"diagnostics", "1"}},
             kInputs,
             {number(4294967295u)},
             10e6,
             "sel::clk_sel_num is 4294967295\nError: sel:  unknown source -1 selected\n"
             "sel::clk_sel_num selected a clock rate of 0Hz\n",
             {},
             0},
        Case{"StoppedInputKeepsTheSelection",
             {},
             {{0, 10e6}, {3, 32768.0}, {5, 0.0}},
             {number(3), number(5)},
             32768.0,
             "",
             {{32768, 10000000}},
             1},
        Case{
            "UndrivenInputKeepsTheSelection", {}, kInputs, {number(3), number(9)}, 32768.0, "", {{32768, 10000000}}, 1},
        Case{"ClearSelectsInputOne", {}, kTwoInputs, {kClear}, 20e6, "", {{1, 1}, {20000000, 10000000}}, 1},
        // The second Clear selects input 1 through input 0: the consumer
        // hears of neither step.
        Case{"RepeatedClearReachesTheConsumerOnce",
             {},
             kTwoInputs,
             {kClear, kClear},
             20e6,
             "",
             {{1, 1}, {20000000, 10000000}, {1, 1}, {20000000, 10000000}},
             1},
        Case{"SetSelectsInputZero",
             {{"diagnostics", "1"}},
             kTwoInputs,
             {kClear, kSet},
             10e6,
             "sel::clk_sel Clear\nsel::clk_sel Set\n",
             {{1, 1}, {20000000, 10000000}, {1, 1}},
             2},
        // No stopped-input test on this path: the output stops.
        Case{"ClearWithInputOneStopped", {}, {{0, 10e6}, {1, 0.0}}, {kClear}, 0.0, "", {{1, 1}, {0, 10000000}}, 1},
        Case{"FractionalRateIsTruncated",
             {},
             {{0, 10e6}, {3, 32768.75}},
             {number(3)},
             32768.0,
             "",
             {{32768, 10000000}},
             1},
        // Only the low 32 bits of 5 GHz reach the divider.
        Case{"FiveGigahertzAsItsLow32Bits",
             {},
             {{0, 10e6}, {2, 5e9}},
             {number(2)},
             705032704.0,
             "",
             {{705032704, 10000000}},
             1},
        // The selector forces 1:1 on every divider, whatever it was given.
        Case{"DividerRatioParametersAreOverridden",
             {{"clkdiv4.mul", "5"}, {"clkdivider.div", "2"}},
             {{0, 10e6}, {4, 1e6}},
             {number(4)},
             1e6,
             "",
             {{1000000, 10000000}},
             1},
        Case{"DiagnosticsNineIsClampedAndPrints",
             {{"diagnostics", "9"}},
             kInputs,
             {number(3)},
             32768.0,
             "sel::clk_sel_num is 3\nsel::clk_sel_num selected a clock rate of 32768Hz\n",
             {{32768, 10000000}},
             1}),
    [](testing::TestParamInfo<Case> const& info) { return std::string(info.param.name); });

}  // namespace test_clock_selector_kernel
