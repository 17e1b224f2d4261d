#include "Framework/zg/parameters/Params.h"
#include "models/counter_module/MemoryMappedCounterModule.h"
#include "models/counter_module/MemoryMappedCounterModuleComponentFactory.h"
#include "platform/host_blocks/MemoryMappedGenericTimer.h"
#include "platform/host_blocks/MemoryMappedGenericWatchdog.h"

#include "tests/platform/host_blocks/kernel/KernelBlockRig.h"

#include <cstdint>
#include <deque>
#include <gtest/gtest.h>
#include <memory>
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

/// The system counter made by its factory under the harness's context and
/// brought up as the platform does (init, then reset: stopped at count 0).
class SystemCounter
{
public:
    SystemCounter(kernel_test::KernelHarness& harness, char const* path)
    {
        auto* const factory = MemoryMappedCounterModuleComponentFactory::create();
        module_.reset(
            static_cast<MemoryMappedCounterModule*>(factory->instantiate(path, harness.context(), zg::Params())));
        factory->dereference();
    }
    ~SystemCounter() { module_->getControlPort().terminate(); }
    SystemCounter(SystemCounter const&) = delete;
    SystemCounter& operator=(SystemCounter const&) = delete;

    void elaborate()
    {
        module_->getControlPort().init();
        module_->getControlPort().reset(0);
    }
    zg::Port* port(char const* name) { return module_->getPort(name); }

private:
    std::unique_ptr<MemoryMappedCounterModule> module_;
};

// The system counter on a 1 kHz clock counts one per millisecond once
// software enables it at 2 ms. Then a timer frame is armed 6 counts ahead
// and a watchdog with a timeout of 3 counts is enabled, both at count 0; at
// count 2 (4 ms) the watchdog is refreshed, which moves its first stage to
// count 5 while the counter still holds the request for count 3. Bus
// accesses come on whole ticks or a quarter past: between ticks the count
// reads as the nearest tick's, so half a tick could read either way.
TEST(TimerAndWatchdogKernel, InterruptsAndStagesAtTheirSimulatedTimes)
{
    kernel_test::KernelHarness harness;
    SystemCounter counter(harness, "top:counter");
    ClockSource clock(1000.0);
    clock.drive(counter.port("clk_in"), true);

    Instance<Meridan_NMS::MemoryMappedGenericTimer_ComponentFactoryClass> timer(harness, "top:timer",
                                                                                zg::Params{{"bypass_ctlbase", "true"}});
    Instance<Meridan_NMS::MemoryMappedGenericWatchdog_ComponentFactoryClass> watchdog(
        harness, "top:wdog", zg::Params{{"NONSECURE", "true"}});
    zg::Port::connectToWithResult(counter.port("cntvalueb"), timer.port("cntvalueb"));
    zg::Port::connectToWithResult(counter.port("cntvalueb"), watchdog.port("cntvalueb"));
    TimedSignals signals;
    signals.watch(timer.port("cntpsirq[0]"), "cntpsirq[0]");
    signals.watch(watchdog.port("WS0"), "WS0");
    signals.watch(watchdog.port("WS1"), "WS1");
    counter.elaborate();
    timer.elaborate();
    watchdog.elaborate();
    signals.log.clear();

    Masters masters;
    zg::Port* const frame = timer.port("wendra_base_s[0]");
    std::uint64_t value = 99;
    harness.run(picoseconds(2 * kMs));
    EXPECT_EQ(masters.read(frame, 0x000, value, 3), 1);
    EXPECT_EQ(value, 0u) << "a counter that software has not enabled stands still";

    EXPECT_EQ(masters.write(counter.port("wendra_control_s"), 0x000, 1), 1);
    EXPECT_EQ(masters.write(frame, 0x02C, 1), 1);
    EXPECT_EQ(masters.write(frame, 0x028, 6), 1);
    EXPECT_EQ(masters.write(watchdog.port("ctl_wendra_s"), 0x008, 3), 1);
    EXPECT_EQ(masters.write(watchdog.port("ctl_wendra_s"), 0x000, 1), 1);
    harness.run(picoseconds(2 * kMs));
    EXPECT_EQ(masters.write(watchdog.port("ref_wendra_s"), 0x000, 0), 1);
    harness.run(picoseconds(6 * kMs + kMs / 4));

    EXPECT_EQ(signals.log,
              (std::vector<std::string>{"WS0=Clear@2", "WS1=Clear@2", "WS0=Clear@2", "WS1=Clear@2", "WS0=Clear@4",
                                        "WS1=Clear@4", "WS0=Set@7", "cntpsirq[0]=Set@8", "WS1=Set@10"}));
    EXPECT_EQ(masters.read(frame, 0x000, value, 3), 1);
    EXPECT_EQ(value, 8u);
    EXPECT_EQ(masters.read(counter.port("wendra_read_s"), 0x000, value), 1);
    EXPECT_EQ(value, 8u);
    EXPECT_EQ(masters.read(watchdog.port("ctl_wendra_s"), 0x000, value), 1);
    EXPECT_EQ(value, 7u);
    EXPECT_TRUE(timer.messages.empty());
    EXPECT_TRUE(watchdog.messages.empty());
}

}  // namespace test_timer_and_watchdog_kernel
