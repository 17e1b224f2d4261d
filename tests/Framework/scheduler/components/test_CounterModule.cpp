#include "Framework/components/ports/GeneratedPorts.h"
#include "Framework/scheduler/components/CounterModule.h"
#include "Framework/zg/ports/ClockSignal.h"

#include "tests/support/ManualScheduler.h"
#include "tests/support/SettableClock.h"
#include "tests/support/TestSimulationContext.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace test_counter_module {

using Meridan_NMS::Component__CounterModule;

// One tick of the 1 MHz clock in picoseconds.
constexpr std::uint64_t kUs = 1000000;

// The parent's side of a counter module running on the manual scheduler:
// its control port, the clock, intr_out and the timer control it arms
// through.
class CounterModuleOperations : public testing::Test
{
protected:
    void SetUp() override
    {
        context_.components().registerComponent("scheduler", &scheduler_);
        auto* factory = new Meridan_NMS::CounterModule_ComponentFactoryClass;
        counter_.reset(static_cast<Component__CounterModule*>(
            zg::instantiateComponent(factory, "timer0:counter", &context_, zg::Params())));
        factory->dereference();
        interrupt_.setValue.bind(this, [](void* self, zg::Signal::State state) {
            auto* test = static_cast<CounterModuleOperations*>(self);
            if (state == zg::Signal::Set)
                test->asserted.push_back(test->scheduler_.now());
        });
        zg::Port::connectToWithResult(&interrupt_, counter_->getPort("intr_out"));
        zg::Port::connectToWithResult(&clockPort_, counter_->getPort("clk_in"));
        zg::Port::connectToWithResult(&control_, counter_->getPort("timer_control"));
        zg::Port::connectToWithResult(&parent_, counter_->getPort("$control"));
        clockPort_.setClock(&clock_);
        parent_.configure(zg::Params());
        parent_.init();
    }
    void TearDown() override { parent_.terminate(); }

    zg_test::ManualScheduler scheduler_;
    zg_test::TestSimulationContext context_;
    zg_test::TestClock clock_{1e6};
    zg::ClockSignal clockPort_;
    Meridan_NMS::Signal_63 interrupt_;
    Meridan_NMS::TimerControl_63 control_;
    zg::ZGControlProtocol parent_;
    std::unique_ptr<Component__CounterModule> counter_;

public:
    std::vector<std::uint64_t> asserted;
};

TEST_F(CounterModuleOperations, ANewLoadRestartsThePeriodAtOnceAndDisablingCancelsIt)
{
    parent_.reset(0);
    counter_->mode = 1;
    counter_->setLoad(100);
    counter_->setEnabled(true);
    scheduler_.advanceTo(40 * kUs);
    EXPECT_EQ(counter_->currentValue(), 60u);

    counter_->setLoad(50);
    scheduler_.advanceTo(89 * kUs);
    EXPECT_TRUE(asserted.empty());
    scheduler_.advanceTo(90 * kUs);
    EXPECT_EQ(asserted, std::vector<std::uint64_t>{90 * kUs});

    counter_->setEnabled(false);
    EXPECT_FALSE(control_.isSet());
    scheduler_.advanceTo(1000 * kUs);
    EXPECT_EQ(asserted.size(), 1u);
}

// Queued calls run in their order: the later disable wins over the enable.
TEST_F(CounterModuleOperations, CallsBeforeTheFirstResetRunInTheirOrderAtIt)
{
    counter_->setLoad(100);
    counter_->setEnabled(true);
    counter_->setEnabled(false);
    EXPECT_FALSE(control_.isSet()) << "nothing is armed before the reset";
    parent_.reset(0);
    EXPECT_EQ(counter_->load, 100u);
    EXPECT_FALSE(counter_->enabled);
    EXPECT_FALSE(control_.isSet());

    counter_->setEnabled(true);
    EXPECT_TRUE(control_.isSet()) << "after the first reset a call takes effect at once";
}

TEST_F(CounterModuleOperations, CallsBeforeTheFirstResetStoreTheirValuesAtOnce)
{
    counter_->setLoad(100);
    counter_->setEnabled(true);
    EXPECT_EQ(counter_->load, 100u);
    EXPECT_TRUE(counter_->enabled);
    EXPECT_FALSE(control_.isSet()) << "only the restart waits for the reset";
}

TEST_F(CounterModuleOperations, AStoppedCounterShowsItsWholePeriod)
{
    parent_.reset(0);
    counter_->mode = 1;
    counter_->setLoad(100);
    EXPECT_EQ(counter_->currentValue(), 100u);
    counter_->setEnabled(true);
    scheduler_.advanceTo(40 * kUs);
    EXPECT_EQ(counter_->currentValue(), 60u);
    counter_->setEnabled(false);
    EXPECT_FALSE(control_.isSet());
    EXPECT_EQ(counter_->currentValue(), 100u);
    counter_->prescaleShift = 4;
    counter_->restartPeriod();
    EXPECT_EQ(counter_->remaining, 1600u);
    EXPECT_EQ(counter_->currentValue(), 100u);
}

}  // namespace test_counter_module
