#include "Framework/components/ports/GeneratedPorts.h"
#include "Framework/scheduler/clocks/ClockDivider.h"
#include "Framework/scheduler/components/FrequencyProbe.h"
#include "Framework/zg/ports/ClockSignal.h"

#include "tests/support/SettableClock.h"
#include "tests/support/kernel/KernelHarness.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>
#include <systemc>
#include <utility>
#include <vector>

namespace test_frequency_probe_kernel {

using Meridan_NMS::Component__FrequencyProbe;

// What the test does to the watched clock, a divider of a 1 Hz source.
struct Step
{
    enum Kind
    {
        Rate,     ///< the divider's ratio becomes mul / div
        Reset,    ///< the probe is reset
        Destroy,  ///< the divider, and with it the clock, goes away
    };
    Kind kind;
    std::uint64_t mul;
    std::uint64_t div;
};

struct Case
{
    char const* name;
    char const* diagnostics;
    // The divider's ratio when it hands its clock over at interconnect.
    std::uint64_t mul;
    std::uint64_t div;
    std::vector<Step> beforeFirstReset;
    std::vector<Step> afterFirstReset;
    // Messages reaching the parent, and the values sent on freq_changed.
    std::vector<std::pair<std::string, int>> messages;
    std::vector<std::uint32_t> published;
};

void PrintTo(Case const& c, std::ostream* out)
{
    *out << c.name;
}

class FrequencyProbeKernel : public testing::TestWithParam<Case>
{
protected:
    void run(std::vector<Step> const& steps)
    {
        for (Step const& step : steps) {
            if (step.kind == Step::Rate)
                divider_->setRate(step.mul, step.div);
            else if (step.kind == Step::Reset)
                parent_.reset(0);
            else
                divider_.reset();
        }
    }

    kernel_test::KernelHarness harness_;
    zg_test::TestClock source_{1.0};
    zg::ClockSignal sourcePort_;
    std::unique_ptr<zg::ClockDivider> divider_;
    zg::ZGControlProtocol dividerControl_;
    zg::ZGControlProtocol parent_;
    Meridan_NMS::ValueState_63 consumer_;

public:
    // Filled by the parent's and the consumer's bindings.
    std::vector<std::pair<std::string, int>> messages_;
    std::vector<std::uint32_t> published_;
};

// The probe sits below a top component "Host", so its reports start with
// its own name.
TEST_P(FrequencyProbeKernel, ReportsEachChangeFromTheFirstResetOn)
{
    Case const& c = GetParam();
    divider_ = std::make_unique<zg::ClockDivider>(
        "Host:clkdiv", harness_.context(), zg::Params{{"mul", std::to_string(c.mul)}, {"div", std::to_string(c.div)}});
    zg::Port::connectToWithResult(&sourcePort_, divider_->getPort("clk_in"));
    sourcePort_.setClock(&source_);
    zg::Port::connectToWithResult(&dividerControl_, divider_->getPort("$control"));

    auto* factory = new Meridan_NMS::FrequencyProbe_ComponentFactoryClass;
    std::unique_ptr<Component__FrequencyProbe> probe(static_cast<Component__FrequencyProbe*>(zg::instantiateComponent(
        factory, "Host:c0_clockWatcher", harness_.context(), zg::Params{{"diagnostics", c.diagnostics}})));
    factory->dereference();
    parent_.message.bind(this, [](void* self, std::string const& text, int severity) {
        static_cast<FrequencyProbeKernel*>(self)->messages_.emplace_back(text, severity);
    });
    zg::Port::connectToWithResult(&parent_, probe->getPort("$control"));
    consumer_.setValue.bind(this, [](void* self, unsigned int value) {
        static_cast<FrequencyProbeKernel*>(self)->published_.push_back(value);
    });
    zg::Port::connectToWithResult(&consumer_, probe->getPort("freq_changed"));
    zg::Port::connectToWithResult(divider_->getPort("clk_out"), probe->getPort("clk_in"));

    dividerControl_.interconnect();
    parent_.init();
    run(c.beforeFirstReset);
    EXPECT_TRUE(messages_.empty());
    EXPECT_TRUE(published_.empty()) << "nothing is reported before the first reset";
    parent_.reset(0);
    run(c.afterFirstReset);
    harness_.run(sc_core::sc_time::from_value(1));

    EXPECT_EQ(messages_, c.messages);
    EXPECT_EQ(published_, c.published);
    if (!published_.empty()) {
        EXPECT_EQ(consumer_.getValue(), published_.back()) << "getValue answers the frequency last seen";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FrequencyProbeKernel,
    testing::Values(Case{"ThirtyTwoMegahertzAtReset",
                         "1",
                         32000000,
                         1,
                         {},
                         {},
                         {{"c0_clockWatcher: frequency = 32MHz\n", 1}},
                         {32000000}},
                    Case{"MegahertzWithSixSignificantDigits",
                         "1",
                         25000000,
                         1,
                         {},
                         {{Step::Rate, 1500, 1}, {Step::Rate, 1, 3}},
                         {{"c0_clockWatcher: frequency = 25MHz\n", 1},
                          {"c0_clockWatcher: frequency = 0.0015MHz\n", 1},
                          {"c0_clockWatcher: frequency = 3.33333e-07MHz\n", 1}},
                         {25000000, 1500, 0}},
                    Case{"FiveGigahertzSendsItsLowWord",
                         "1",
                         5000000000ull,
                         1,
                         {},
                         {},
                         {{"c0_clockWatcher: frequency = 5000MHz\n", 1}},
                         {705032704}},
                    Case{"DiagnosticsOffPrintsNothingButPublishes",
                         "0",
                         32000000,
                         1,
                         {},
                         {{Step::Rate, 25000000, 1}},
                         {},
                         {32000000, 25000000}},
                    Case{"DiagnosticsAboveFourStillPrints",
                         "9",
                         32000000,
                         1,
                         {},
                         {},
                         {{"c0_clockWatcher: frequency = 32MHz\n", 1}},
                         {32000000}},
                    Case{"EqualFrequencyFromAnotherRatioReportsNothing",
                         "1",
                         32000000,
                         1,
                         {},
                         {{Step::Rate, 64000000, 2}},
                         {{"c0_clockWatcher: frequency = 32MHz\n", 1}},
                         {32000000}},
                    Case{"DestroyedClockIsReportedAsZeroAtTheNextReset",
                         "1",
                         32000000,
                         1,
                         {},
                         {{Step::Destroy, 0, 0}, {Step::Reset, 0, 0}},
                         {{"c0_clockWatcher: frequency = 32MHz\n", 1}, {"c0_clockWatcher: frequency = 0MHz\n", 1}},
                         {32000000, 0}},
                    Case{"ChangesBeforeTheFirstResetAreReportedOnceAtIt",
                         "1",
                         10000000,
                         1,
                         {{Step::Rate, 20000000, 1}, {Step::Rate, 32000000, 1}},
                         {},
                         {{"c0_clockWatcher: frequency = 32MHz\n", 1}},
                         {32000000}},
                    Case{"EveryResetReportsEvenWithoutAChange",
                         "1",
                         32000000,
                         1,
                         {},
                         {{Step::Reset, 0, 0}},
                         {{"c0_clockWatcher: frequency = 32MHz\n", 1}, {"c0_clockWatcher: frequency = 32MHz\n", 1}},
                         {32000000, 32000000}}),
    [](testing::TestParamInfo<Case> const& info) { return std::string(info.param.name); });

}  // namespace test_frequency_probe_kernel
