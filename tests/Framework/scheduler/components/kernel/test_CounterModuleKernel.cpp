#include "Framework/components/VOKABase.h"
#include "Framework/components/generated/GeneratedViews.h"
#include "Framework/components/ports/GeneratedPorts.h"
#include "Framework/scheduler/components/CounterModule.h"
#include "Framework/zg/interfaces/VOKA.h"
#include "Framework/zg/ports/ClockSignal.h"

#include "tests/support/SettableClock.h"
#include "tests/support/kernel/KernelHarness.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <systemc>
#include <utility>
#include <vector>

namespace test_counter_module_kernel {

using Meridan_NMS::Component__CounterModule;

constexpr std::uint64_t kUs = 1000000;
constexpr std::uint64_t kS = 1000000 * kUs;
// One tick of a 1 GHz clock in picoseconds.
constexpr std::uint64_t kNs = 1000;

struct Case
{
    char const* name;
    double hertz;
    std::uint32_t mode;
    std::uint32_t load;
    std::uint32_t size32;
    std::uint32_t prescaleShift;
    bool oneShot;
    bool interruptEnable;
    // Load and enable written before the first reset, which applies them in
    // its reset state (free-running, 16 bits); the other fields follow it.
    bool writtenBeforeReset;
    std::uint64_t runFor;
    // Simulated times (picoseconds) at which intr_out was asserted.
    std::vector<std::uint64_t> asserted;
    // currentValue read at probeAt (0: not read).
    std::uint64_t probeAt;
    std::uint32_t valueAt;
};

void PrintTo(Case const& c, std::ostream* out)
{
    *out << c.name;
}

// The side of the timer component that contains the counter module: it
// drives "$control", feeds the clock and records intr_out.
class CounterModuleKernel : public testing::TestWithParam<Case>
{
protected:
    void SetUp() override
    {
        Meridan_NMS::CounterModule_ComponentFactoryClass* factory =
            new Meridan_NMS::CounterModule_ComponentFactoryClass;
        counter_ = static_cast<Component__CounterModule*>(
            zg::instantiateComponent(factory, "timer0:counter", harness_.context(), zg::Params()));
        factory->dereference();
        interrupt_.setValue.bind(this, [](void* self, zg::Signal::State state) {
            static_cast<CounterModuleKernel*>(self)->states_.emplace_back(sc_core::sc_time_stamp().value(), state);
        });
        zg::Port::connectToWithResult(&interrupt_, counter_->getPort("intr_out"));
        zg::Port::connectToWithResult(&clock_, counter_->getPort("clk_in"));
        zg::Port::connectToWithResult(&parent_, counter_->getPort("$control"));
    }
    void TearDown() override
    {
        parent_.terminate();
        delete counter_;
    }

    std::vector<std::uint64_t> assertedTimes() const
    {
        std::vector<std::uint64_t> times;
        for (auto const& seen : states_)
            if (seen.second == zg::Signal::Set)
                times.push_back(seen.first);
        return times;
    }

    kernel_test::KernelHarness harness_;
    zg::ZGControlProtocol parent_;
    zg::ClockSignal clock_;
    Meridan_NMS::Signal_63 interrupt_;
    Component__CounterModule* counter_ = nullptr;
    std::vector<std::pair<std::uint64_t, zg::Signal::State>> states_;
};

// Periods come out exact in simulated time whatever their length: a period
// beyond 32 bits is armed as pieces and asserts intr_out only at its end.
TEST_P(CounterModuleKernel, AssertsTheInterruptAtTheEndOfEachPeriod)
{
    Case const& c = GetParam();
    zg_test::TestClock clock(c.hertz);
    clock_.setClock(&clock);
    parent_.configure(zg::Params());
    parent_.init();
    if (c.writtenBeforeReset) {
        counter_->setLoad(c.load);
        counter_->setEnabled(true);
    }
    parent_.reset(0);
    ASSERT_EQ(states_, (std::vector<std::pair<std::uint64_t, zg::Signal::State>>{{0, zg::Signal::Clear}}))
        << "reset clears intr_out once";
    if (!c.writtenBeforeReset) {
        EXPECT_EQ(counter_->remaining, 0xFFFFFFFFu);
    }

    counter_->mode = c.mode;
    counter_->size32 = c.size32;
    counter_->prescaleShift = c.prescaleShift;
    counter_->oneShot = c.oneShot;
    counter_->interruptEnable = c.interruptEnable;
    if (!c.writtenBeforeReset) {
        EXPECT_FALSE(counter_->enabled);
        counter_->setLoad(c.load);
        counter_->setEnabled(true);
    }

    if (c.probeAt != 0) {
        harness_.run(sc_core::sc_time::from_value(c.probeAt));
        EXPECT_EQ(counter_->currentValue(), c.valueAt);
        harness_.run(sc_core::sc_time::from_value(c.runFor - c.probeAt));
    } else {
        harness_.run(sc_core::sc_time::from_value(c.runFor));
    }

    EXPECT_EQ(assertedTimes(), c.asserted);
    EXPECT_TRUE(counter_->rawInterrupt) << "every expiry sets the raw interrupt";
    counter_->clearInterrupt();
    EXPECT_FALSE(counter_->rawInterrupt);
    EXPECT_EQ(states_.back().second, zg::Signal::Clear);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CounterModuleKernel,
    testing::Values(
        // 100 << 4 = 1600 ticks of 1 us; at 1000 us 600 ticks are left, 37 prescaled.
        Case{"PeriodicLoad100Shift4",
             1e6,
             1,
             100,
             0,
             4,
             false,
             true,
             false,
             5000 * kUs,
             {1600 * kUs, 3200 * kUs, 4800 * kUs},
             1000 * kUs,
             37},
        Case{"OneShotStopsAfterOnePeriod", 1e6, 1, 100, 0, 0, true, true, false, 1000 * kUs, {100 * kUs}, 0, 0},
        // 0xFFFF << 8 = 16776960 ticks.
        Case{"FreeRunning16BitShift8",
             1e6,
             0,
             7,
             0,
             8,
             false,
             true,
             false,
             40 * kS,
             {16776960 * kUs, 33553920 * kUs},
             0,
             0},
        // 0xFFFF << 16 = 4294901760 ticks: one piece, not a sign-extended count.
        Case{"FreeRunning16BitShift16IsUnsigned",
             1e9,
             0,
             7,
             0,
             16,
             false,
             true,
             false,
             9 * kS,
             {4294901760 * kNs, 8589803520 * kNs},
             0,
             0},
        // 0xFFFFFFFF << 1: two pieces of 4294967295 ticks, one interrupt.
        // At 2 s, 6589934590 ticks are left, 3294967295 prescaled.
        Case{"PeriodLongerThan32BitsInTwoPieces",
             1e9,
             1,
             0xFFFFFFFFu,
             0,
             1,
             false,
             true,
             false,
             18 * kS,
             {8589934590 * kNs, 17179869180 * kNs},
             2 * kS,
             3294967295u},
        // 0xFFFFFFFF << 4: sixteen pieces.
        Case{"FreeRunning32BitShift4", 1e9, 0, 7, 1, 4, false, true, false, 70 * kS, {68719476720 * kNs}, 0, 0},
        Case{"InterruptDisabledLeavesTheLineAlone", 1e6, 1, 100, 0, 0, false, false, false, 250 * kUs, {}, 0, 0},
        // The first period, armed at the reset, counts 0xFFFF ticks; the
        // following ones count the load.
        Case{"LoadAndEnableBeforeTheFirstReset",
             1e6,
             1,
             100,
             0,
             0,
             false,
             true,
             true,
             65800 * kUs,
             {65535 * kUs, 65635 * kUs, 65735 * kUs},
             0,
             0}),
    [](testing::TestParamInfo<Case> const& info) { return std::string(info.param.name); });

// The view is the counter module's own: its type and the "ETFR" register,
// entered once under the module's name; terminate deletes it.
TEST_F(CounterModuleKernel, AnswersThroughItsDebugView)
{
    parent_.configure(zg::Params());
    auto* view = static_cast<vexal::VOKA*>(counter_->getDebugView());
    ASSERT_NE(view, nullptr);
    vexal::VOKATargetFeatures_t features;
    ASSERT_EQ(view->VOKAXfaceGetFeatures(&features), vexal::VOKA_STATUS_OK);
    EXPECT_STREQ(features.targetName, "CounterModule");
    EXPECT_STREQ(features.targetVersion, "unreleased");
    vexal::VOKAReg_t reg{};
    reg.regNumber = features.nExtendedTargetFeaturesRegNum;
    std::uint32_t count = 0;
    EXPECT_EQ(view->VOKARegRead(1, &reg, &count, false), vexal::VOKA_STATUS_OK);
    EXPECT_EQ(count, 1u);

    zg::ComponentBase::VOKAMap map;
    parent_.populateVOKAMap(map, "sys.");
    ASSERT_EQ(map.size(), 1u);
    EXPECT_EQ(map.begin()->first, "sys.counter");
    EXPECT_EQ(map.begin()->second, counter_->getDebugView());
}

}  // namespace test_counter_module_kernel
