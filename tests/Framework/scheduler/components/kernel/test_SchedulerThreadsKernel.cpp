#include "Framework/scheduler/components/SchedulerThread.h"
#include "Framework/scheduler/components/SchedulerThreadEvent.h"
#include "Framework/zg/scheduler/SchedulerInterfaceForComponents.h"

#include "tests/Framework/scheduler/components/kernel/ComponentKernelSupport.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace test_scheduler_threads_kernel {

using namespace components_kernel_test;
namespace vs = zg::v1_scheduler;

struct World;
using ThreadProc = void (*)(World& world, unsigned int value, void* data);

// What a case's thread procedures reach: the user's side of both control
// ports, the scheduler, the component and a log.
struct World
{
    Meridan_NMS::SchedulerThreadControl_63 thread;
    Meridan_NMS::SchedulerThreadEventControl_63 event;
    vs::SchedulerInterfaceForComponents* scheduler = nullptr;
    Meridan_NMS::Component__SchedulerThread* component = nullptr;
    std::vector<std::string> log;
    ThreadProc proc = nullptr;

    void add(std::string text) { log.push_back(std::move(text)); }
    std::string at() const { return "t=" + std::to_string(now()); }
    std::uint64_t stackSize() const
    {
        std::uint64_t size = 0;
        EXPECT_TRUE(scheduler->getCurrentThread()->getRunnable()->getThreadProperty(vs::TP_STACK_SIZE, size));
        return size;
    }
};

int marker = 0;

struct Case
{
    char const* name;
    double clockHertz;  // 0: clk_in left unconnected
    ThreadProc proc;
    std::vector<std::string> expected;
};

void PrintTo(Case const& c, std::ostream* out)
{
    *out << c.name;
}

void logCall(World& world, unsigned int value, void* data)
{
    world.add("proc " + std::to_string(value) + (data == nullptr ? " null " : " data ") + world.at() +
              (sc_core::sc_delta_count() > 0 ? " after a delta" : " at once"));
}

void waitTicksOfTheClock(World& world, unsigned int, void*)
{
    world.thread.waitTicks(3);
    world.add(world.at());
    world.thread.waitTicks(1);
    world.add(world.at());
}

void waitZeroTicks(World& world, unsigned int, void*)
{
    auto const delta = sc_core::sc_delta_count();
    world.thread.waitTicks(0);
    world.add(world.at() + (sc_core::sc_delta_count() > delta ? " yielded" : " did not yield"));
}

void waitTicksWithoutClock(World& world, unsigned int, void*)
{
    auto const delta = sc_core::sc_delta_count();
    world.thread.waitTicks(1000);
    world.add(world.at() + (sc_core::sc_delta_count() > delta ? " yielded" : " did not yield"));
}

void stackSizes(World& world, unsigned int value, void* data)
{
    world.add("stack " + std::to_string(value) + " " + std::to_string(world.stackSize()) +
              (data == &marker ? " data" : ""));
    if (value == 0) {
        zg::SchedulerThreadParameters const parameters{65536};
        world.thread.setupThread(7, &marker, &parameters);
    }
}

// Thread 0 starts 1 and 2. Thread 1 returns at 1 ns, so its runnable waits in
// the finished list until thread 2's waitTicks, which has no clock to wait
// for but still clears the list.
void finishedRunnables(World& world, unsigned int value, void*)
{
    if (value == 0) {
        world.thread.setupThread(1, nullptr, nullptr);
        world.thread.setupThread(2, nullptr, nullptr);
    } else if (value == 1) {
        world.scheduler->wait(std::uint64_t{kNs});
    } else {
        world.scheduler->wait(std::uint64_t{kMs});
        world.add("finished " + std::to_string(world.component->finishedRunnableCount()));
        world.thread.waitTicks(0);
        world.add("finished " + std::to_string(world.component->finishedRunnableCount()));
    }
}

// Thread 0 notifies while nobody waits, then waits; thread 1 notifies 5 ms
// later: only that notify wakes thread 0.
void notifyIsNotRemembered(World& world, unsigned int value, void*)
{
    if (value == 0) {
        world.event.notify();
        world.thread.setupThread(1, nullptr, nullptr);
        world.event.wait();
        world.add("woken " + world.at());
    } else {
        world.scheduler->wait(std::uint64_t{5 * kMs});
        world.add("notify " + world.at());
        world.event.notify();
    }
}

class SchedulerThreadsKernel : public testing::TestWithParam<Case>
{};

TEST_P(SchedulerThreadsKernel, RunsTheUsersThreadProcedures)
{
    Case const& c = GetParam();
    kernel_test::KernelHarness harness;
    World world;
    world.scheduler = harness.scheduler();
    Instance<Meridan_NMS::SchedulerThread_ComponentFactoryClass> thread(harness, "top:thread");
    Instance<Meridan_NMS::SchedulerThreadEvent_ComponentFactoryClass> event(harness, "top:event");
    world.component = static_cast<Meridan_NMS::Component__SchedulerThread*>(&thread.component());

    world.proc = c.proc;
    world.thread.threadProc.bind(
        &world, +[](void* self, unsigned int value, void* data) {
            auto* w = static_cast<World*>(self);
            w->proc(*w, value, data);
        });
    zg::Port::connectToWithResult(&world.thread, thread.port("control"));
    zg::Port::connectToWithResult(&world.event, event.port("control"));
    ClockSource clock(c.clockHertz);
    if (c.clockHertz != 0)
        clock.drive(thread.port("clk_in"), false);

    event.elaborate();
    thread.elaborate();
    harness.run(picoseconds(100 * kMs));

    EXPECT_EQ(world.log, c.expected);
    EXPECT_TRUE(thread.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SchedulerThreadsKernel,
    testing::Values(
        Case{"ThreadProcOnceWithValueZeroAfterAZeroWait", 100.0, &logCall, {"proc 0 null t=0 after a delta"}},
        Case{"ThreadProcWithoutClockAfterADelta", 0.0, &logCall, {"proc 0 null t=0 after a delta"}},
        // 100 Hz at 1 ps: 10,000,000,000 units per tick.
        Case{"WaitTicksCountsTicksOfTheClock", 100.0, &waitTicksOfTheClock, {"t=30000000000", "t=40000000000"}},
        Case{"WaitZeroTicksYieldsWithoutTime", 100.0, &waitZeroTicks, {"t=0 yielded"}},
        Case{"WaitTicksWithoutClockReturnsAtOnce", 0.0, &waitTicksWithoutClock, {"t=0 did not yield"}},
        Case{"StackSizeDefaultAndGiven", 100.0, &stackSizes, {"stack 0 2097152", "stack 7 65536 data"}},
        Case{"FinishedRunnablesGoAtTheNextWaitTicks", 0.0, &finishedRunnables, {"finished 1", "finished 0"}},
        Case{"NotifyWithoutWaiterIsNotRemembered",
             0.0,
             &notifyIsNotRemembered,
             {"notify t=5000000000", "woken t=5000000000"}}),
    [](testing::TestParamInfo<Case> const& info) { return std::string(info.param.name); });

}  // namespace test_scheduler_threads_kernel
