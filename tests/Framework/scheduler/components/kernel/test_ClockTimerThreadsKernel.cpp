/*
 * Runs a clock timer thread on the real kernel and compares a log of what its user sees with the
 * log each case expects. A case picks a clock rate, a first tick count and a body for signal().
 * The test links a World to the timer's callback and control ports, elaborates the timer, arms it
 * and lets simulated time pass. Bodies, test and probe all write to the World's one log, so the
 * order of events is checked along with their times. A second test elaborates a timer alone and
 * reads the debug views of its component tree.
 */
#include "Framework/components/VOKABase.h"
#include "Framework/scheduler/components/ClockTimerThread.h"
#include "Framework/zg/scheduler/SchedulerInterfaceForComponents.h"

#include "tests/Framework/scheduler/components/kernel/ComponentKernelSupport.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace test_clock_timer_threads_kernel {

using namespace components_kernel_test;
namespace vs = zg::v1_scheduler;

struct World;
/// The user's signal(): call is 1 for the first call.
using SignalBody = unsigned int (*)(World& world, int call);

// The user's side of a ClockTimerThread: its callback and control ports.
struct World
{
    Meridan_NMS::TimerCallback_63 callback;
    Meridan_NMS::TimerControl_63 control;
    vs::SchedulerInterfaceForComponents* scheduler = nullptr;
    // Runs on each signal(). A non-zero answer arms the timer for that many ticks from the return;
    // 0 adds nothing, so a set() made inside the body stays pending, or else the timer stays
    // unset.
    SignalBody body = nullptr;
    int calls = 0;
    std::vector<std::string> log;

    void add(std::string text) { log.push_back(std::move(text)); }
    void wait(std::uint64_t units) { scheduler->wait(units); }
};

struct Case
{
    // Also becomes the test name's suffix, so it must be unique and made of letters, digits or
    // underscores.
    char const* name;
    double clockHertz;
    unsigned int firstSet;
    SignalBody body;
    // When probeAt is not 0, remaining() is logged at that time.
    std::uint64_t probeAt;
    // Total picoseconds, including the time up to probeAt, so it must not be smaller than probeAt:
    // the rest is an unsigned difference.
    std::uint64_t runFor;
    // The whole log in order: remaining right after the first set, the probe's remaining if there
    // is one, the lines from signal(), then the final isSet.
    std::vector<std::string> expected;
};

// Googletest finds this by argument lookup and prints the name instead of the raw bytes of the
// case.
void PrintTo(Case const& c, std::ostream* out)
{
    *out << c.name;
}

std::string stamp()
{
    // Picoseconds: 10 ticks at 1 kHz are 10 ms, logged as 10000000000.
    return "signal t=" + std::to_string(now());
}

unsigned int onSchedulerThread(World& world, int)
{
    vs::SchedulerThread* thread = world.scheduler->getCurrentThread();
    // Without a current thread the log reads "off thread", so the case fails on its comparison
    // rather than on a null pointer.
    world.add(stamp() + (thread != nullptr ? " on " + std::string(thread->getName()) : " off thread"));
    return 0;
}

unsigned int waitTwoThenTen(World& world, int call)
{
    world.add(stamp());
    world.wait(2 * kMs);
    // Calls 1 and 2 ask for 10 more ticks, counted after the 2 ms wait: 10 ms, then 10 + 2 + 10 =
    // 22 ms, then 34 ms, where call 3 ends it.
    return call < 3 ? 10 : 0;
}

unsigned int once(World& world, int)
{
    world.add(stamp());
    return 0;
}

unsigned int setFiveReturnZero(World& world, int call)
{
    world.add(stamp());
    // Set on the first call only, or the timer would rearm itself until the run ends. The 5 ticks
    // survive the answer 0, so the second signal comes at 15 ms.
    if (call == 1)
        world.control.set(5);
    return 0;
}

unsigned int setFiveReturnTwenty(World& world, int call)
{
    world.add(stamp());
    if (call == 1) {
        world.control.set(5);
        return 20;
    }
    return 0;
}

// Armed for 1 tick, then busy for 3 ms: the firing at 11 ms comes while
// signal() runs and is delivered as soon as it returns.
unsigned int firingDuringSignal(World& world, int call)
{
    world.add(stamp());
    if (call == 1) {
        world.control.set(1);
        world.wait(3 * kMs);
    }
    return 0;
}

unsigned int isSetInside(World& world, int call)
{
    // Reads 0 on entry, since the firing has used up the setting; after set(3) it reads 1 while
    // signal() is still running.
    world.add(stamp() + " isSet=" + std::to_string(world.control.isSet()));
    if (call == 1) {
        world.control.set(3);
        world.add("isSet=" + std::to_string(world.control.isSet()));
    }
    return 0;
}

unsigned int fullRangeTwice(World& world, int call)
{
    world.add(stamp());
    // The largest 32-bit count, used both as first set and as answer, puts the second signal at 2
    // * 4294967295 ns, within the 10 s run.
    return call == 1 ? 0xFFFFFFFFu : 0;
}

class ClockTimerThreadsKernel : public testing::TestWithParam<Case>
{};

TEST_P(ClockTimerThreadsKernel, CallsSignalOnTheSchedulerThread)
{
    Case const& c = GetParam();
    kernel_test::KernelHarness harness;
    // Declared before the timer so that it is destroyed after it: the callback port holds a plain
    // pointer to this object.
    World world;
    world.scheduler = harness.scheduler();
    world.body = c.body;
    Instance<Meridan_NMS::ClockTimerThread_ComponentFactoryClass> timer(harness, "top:ctt");
    // The count goes up before the body runs, so the first call sees 1. The body's result is
    // handed back to the timer.
    world.callback.signal.bind(
        &world, +[](void* self) {
            auto* w = static_cast<World*>(self);
            return w->body(*w, ++w->calls);
        });
    zg::Port::connectToWithResult(&world.callback, timer.port("timer_callback"));
    zg::Port::connectToWithResult(&world.control, timer.port("timer_control"));
    ClockSource clock(c.clockHertz);
    clock.drive(timer.port("clk_in"), true);
    timer.elaborate();

    // Armed from the test body before the kernel runs, so no tick has passed and remaining() gives
    // the full count.
    world.control.set(c.firstSet);
    world.add("remaining=" + std::to_string(world.control.remaining()));
    if (c.probeAt != 0) {
        harness.run(picoseconds(c.probeAt));
        world.add("remaining=" + std::to_string(world.control.remaining()));
        // Runs only what is left, so that a probed case also ends at runFor. With the probe at
        // 1000 ns and 1 GHz, 1000 ticks are gone: 4294967295 becomes 4294966295.
        harness.run(picoseconds(c.runFor - c.probeAt));
    } else {
        harness.run(picoseconds(c.runFor));
    }
    world.add("isSet=" + std::to_string(world.control.isSet()));

    EXPECT_EQ(world.log, c.expected);
    EXPECT_TRUE(timer.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClockTimerThreadsKernel,
    testing::Values(
        Case{"TenTicksOfOneKilohertzOnTheThread",
             1000.0,
             10,
             &onSchedulerThread,
             0,
             100 * kMs,
             {"remaining=10", "signal t=10000000000 on timer.thread", "isSet=0"}},
        Case{"WaitInsideSignalDelaysTheNext",
             1000.0,
             10,
             &waitTwoThenTen,
             0,
             100 * kMs,
             {"remaining=10", "signal t=10000000000", "signal t=22000000000", "signal t=34000000000", "isSet=0"}},
        Case{"ZeroLeavesTheTimerUnset",
             1000.0,
             10,
             &once,
             0,
             100 * kMs,
             {"remaining=10", "signal t=10000000000", "isSet=0"}},
        Case{"SetInsideAndReturnZero",
             1000.0,
             10,
             &setFiveReturnZero,
             0,
             100 * kMs,
             {"remaining=10", "signal t=10000000000", "signal t=15000000000", "isSet=0"}},
        // The answer replaces the pending set: 20 ticks after returning.
        Case{"SetInsideAndReturnTwenty",
             1000.0,
             10,
             &setFiveReturnTwenty,
             0,
             100 * kMs,
             {"remaining=10", "signal t=10000000000", "signal t=30000000000", "isSet=0"}},
        Case{"FiringDuringSignalIsNotLost",
             1000.0,
             10,
             &firingDuringSignal,
             0,
             100 * kMs,
             {"remaining=10", "signal t=10000000000", "signal t=13000000000", "isSet=0"}},
        Case{"IsSetInsideSignal",
             1000.0,
             10,
             &isSetInside,
             0,
             100 * kMs,
             {"remaining=10", "signal t=10000000000 isSet=0", "isSet=1", "signal t=13000000000 isSet=0", "isSet=0"}},
        // 1 GHz: 4294967295 ticks are 4294967295 ns.
        Case{"FullThirtyTwoBitRangeRestarts",
             1e9,
             0xFFFFFFFFu,
             &fullRangeTwice,
             1000 * kNs,
             10000 * kMs,
             {"remaining=4294967295", "remaining=4294966295", "signal t=4294967295000", "signal t=8589934590000",
              "isSet=0"}}),
    [](testing::TestParamInfo<Case> const& info) { return std::string(info.param.name); });

// The tree answers through generated debug views: the composition's own, its
// 64-bit child's and the thread components', each with the "ETFR" register.
TEST(ClockTimerThreadsKernelViews, EveryGeneratedComponentOfTheTreeHasItsView)
{
    kernel_test::KernelHarness harness;
    // Neither clock nor callback is connected here; elaboration alone is enough for the views.
    Instance<Meridan_NMS::ClockTimerThread_ComponentFactoryClass> timer(harness, "top:ctt");
    timer.elaborate();
    zg::ZGControlProtocol::VOKAMap map;
    timer.parent().populateVOKAMap(map, "top.");
    std::vector<std::string> names;
    for (auto const& entry : map) {
        names.push_back(entry.first);
        auto* view = static_cast<vexal::VOKA*>(
            entry.second->ObtainInterface(vexal::VOKA::IFNAME(), vexal::VOKA::IFREVISION(), nullptr));
        // Stops before the pointer is used, naming the entry that gave no view.
        ASSERT_NE(view, nullptr) << entry.first;
        vexal::VOKATargetFeatures_t features{};
        ASSERT_EQ(view->VOKAXfaceGetFeatures(&features), vexal::VOKA_STATUS_OK);
        names.back() += std::string(" ") + features.targetName + " " + features.targetVersion;
    }
    EXPECT_EQ(names, (std::vector<std::string>{
                         "top.ctt ClockTimerThread 11.23.25",
                         "top.ctt.timer ClockTimerThread64 11.23.25",
                         "top.ctt.timer.thread SchedulerThread 11.23.25",
                         "top.ctt.timer.thread_event SchedulerThreadEvent 11.23.25",
                     }));
}

}  // namespace test_clock_timer_threads_kernel
