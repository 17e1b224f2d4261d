#include "Framework/scheduler/components/ClockTimerThread.h"
#include "platform/host_blocks/MemoryMappedGenericTimer.h"
#include "platform/host_blocks/MemoryMappedGenericWatchdog.h"

#include "tests/platform/host_blocks/CounterDouble.h"
#include "tests/platform/host_blocks/kernel/KernelBlockRig.h"

#include <cstdint>
#include <deque>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace test_timer_and_watchdog_kernel {

using namespace host_blocks_kernel_test;

/// Signal peers that log "<name>=<state>@<simulated ms>".
class TimedSignals
{
public:
    void watch(zg::Port* output, std::string const& name)
    {
        names_.push_back({this, name});
        ports_.emplace_back();
        ports_.back().setValue.bind(&names_.back(), [](void* self, zg::Signal::State state) {
            auto* watched = static_cast<Watched*>(self);
            watched->owner->log.push_back(watched->name + (state == zg::Signal::Set ? "=Set@" : "=Clear@") +
                                          std::to_string(now() / kMs));
        });
        zg::Port::connectToWithResult(&ports_.back(), output);
    }

    std::vector<std::string> log;

private:
    struct Watched
    {
        TimedSignals* owner;
        std::string name;
    };
    std::deque<Watched> names_;
    std::deque<Meridan_NMS::Signal_63> ports_;
};

// A counter counting one per millisecond from 0 (a clock timer thread on a
// 1 kHz clock moves the double), a timer frame whose comparator is 5 counts
// ahead and a watchdog with a timeout of 3 counts, all armed at 0.
TEST(TimerAndWatchdogKernel, InterruptsAndStagesAtTheirSimulatedTimes)
{
    kernel_test::KernelHarness harness;
    host_blocks_test::CounterDouble counter;
    Instance<Meridan_NMS::ClockTimerThread_ComponentFactoryClass> ticker(harness, "top:ticker");
    Meridan_NMS::TimerCallback_63 tick;
    Meridan_NMS::TimerControl_63 tickControl;
    tick.signal.bind(&counter, [](void* self) -> unsigned int {
        auto* c = static_cast<host_blocks_test::CounterDouble*>(self);
        c->setCount(c->count + 1);
        return 1;
    });
    zg::Port::connectToWithResult(&tick, ticker.port("timer_callback"));
    zg::Port::connectToWithResult(&tickControl, ticker.port("timer_control"));
    ClockSource clock(1000.0);
    clock.drive(ticker.port("clk_in"), true);

    Instance<Meridan_NMS::MemoryMappedGenericTimer_ComponentFactoryClass> timer(harness, "top:timer",
                                                                                zg::Params{{"bypass_ctlbase", "true"}});
    Instance<Meridan_NMS::MemoryMappedGenericWatchdog_ComponentFactoryClass> watchdog(
        harness, "top:wdog", zg::Params{{"NONSECURE", "true"}});
    counter.connect(timer.port("cntvalueb"));
    counter.connect(watchdog.port("cntvalueb"));
    TimedSignals signals;
    signals.watch(timer.port("cntpsirq[0]"), "cntpsirq[0]");
    signals.watch(watchdog.port("WS0"), "WS0");
    signals.watch(watchdog.port("WS1"), "WS1");
    ticker.elaborate();
    timer.elaborate();
    watchdog.elaborate();
    signals.log.clear();

    Masters masters;
    EXPECT_EQ(masters.write(timer.port("wendra_base_s[0]"), 0x02C, 1), 1);
    EXPECT_EQ(masters.write(timer.port("wendra_base_s[0]"), 0x028, 5), 1);
    EXPECT_EQ(masters.write(watchdog.port("ctl_wendra_s"), 0x008, 3), 1);
    EXPECT_EQ(masters.write(watchdog.port("ctl_wendra_s"), 0x000, 1), 1);
    tickControl.set(1);
    harness.run(picoseconds(10 * kMs + kMs / 2));

    EXPECT_EQ(signals.log, (std::vector<std::string>{"WS0=Clear@0", "WS1=Clear@0", "WS0=Clear@0", "WS1=Clear@0",
                                                     "WS0=Set@3", "cntpsirq[0]=Set@5", "WS1=Set@6"}));
    std::uint64_t value = 0;
    EXPECT_EQ(masters.read(timer.port("wendra_base_s[0]"), 0x000, value, 3), 1);
    EXPECT_EQ(value, 10u);
    EXPECT_EQ(masters.read(watchdog.port("ctl_wendra_s"), 0x000, value), 1);
    EXPECT_EQ(value, 7u);
    EXPECT_TRUE(timer.messages.empty());
    EXPECT_TRUE(watchdog.messages.empty());
}

}  // namespace test_timer_and_watchdog_kernel
