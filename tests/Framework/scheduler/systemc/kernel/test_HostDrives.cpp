// A host thread drives a running simulation through the scheduler interface
// and the controller: whatever it hands over runs on the simulation thread,
// in the order given, and nothing is lost while the kernel has no activity of
// its own. Each case is its own process (one kernel per process).

#include "tests/support/kernel/KernelHarness.h"

#include <chrono>
#include <future>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <sysc/kernel/sc_dynamic_processes.h>
#include <thread>
#include <vector>

namespace test_host_drives {

using kernel_test::LoggingCallback;

using ::testing::ElementsAre;

/// Every entry of the log was made on the simulation thread.
void expectAllOnSimulationThread(kernel_test::KernelHarness& harness)
{
    for (kernel_test::LogEntry const& entry : harness.log().entries()) {
        SCOPED_TRACE(entry.event);
        EXPECT_EQ(harness.simulationThread(), entry.thread);
    }
}

// Stop, callbacks queued while stopped, run, one more callback, shutdown: the
// simulation thread sees them in that order, the queued callbacks only after
// it runs again, and the kernel ends.
TEST(HostDrives, InOrderOnTheSimulationThread)
{
    kernel_test::KernelHarness harness;
    zg::v1_scheduler::SchedulerInterfaceForComponents* scheduler = harness.scheduler();
    kernel_test::ThreadLog& log = harness.log();
    LoggingCallback first(log, "first");
    LoggingCallback second(log, "second");
    LoggingCallback third(log, "third");
    LoggingCallback fourth(log, "fourth");
    // Something for the simulation to do while the host drives it.
    sc_core::sc_spawn([] {
        for (;;)
            sc_core::wait(sc_core::sc_time::from_value(1000));
    });
    kernel_test::HostThread host([&] {
        scheduler->stopRequest();
        scheduler->addCallback(&first);
        scheduler->addCallback(&second);
        scheduler->addCallback(&third);
        EXPECT_TRUE(kernel_test::waitFor(log, "notify_stopped"));
        harness.controller()->run();
        EXPECT_TRUE(kernel_test::waitFor(log, "third"));
        scheduler->addCallback(&fourth);
        EXPECT_TRUE(kernel_test::waitFor(log, "fourth"));
        harness.controller()->shutdown();
    });
    harness.runUntilShutdown();

    EXPECT_THAT(log.events(), ElementsAre("notify_stopped", "notify_running", "first", "second", "third", "fourth"));
    expectAllOnSimulationThread(harness);
}

// A stop requested while one is pending raises nothing further: one
// acknowledgement, and the simulation runs on after one run. The simulation
// thread is held in a callback while the host asks twice, so the second
// request certainly finds the first one pending.
TEST(HostDrives, StopRequestedTwiceStopsOnce)
{
    kernel_test::KernelHarness harness;
    zg::v1_scheduler::SchedulerInterfaceForComponents* scheduler = harness.scheduler();
    kernel_test::ThreadLog& log = harness.log();
    std::promise<void> asked;
    std::shared_future<void> const bothAsked = asked.get_future().share();
    LoggingCallback holder(log, "holder");
    holder.then = [bothAsked] { bothAsked.wait(); };
    LoggingCallback after(log, "after");
    kernel_test::HostThread host([&] {
        scheduler->addCallback(&holder);
        EXPECT_TRUE(kernel_test::waitFor(log, "holder"));
        scheduler->stopRequest();
        scheduler->stopRequest();
        asked.set_value();
        EXPECT_TRUE(kernel_test::waitFor(log, "notify_stopped"));
        harness.controller()->run();
        scheduler->addCallback(&after);
        EXPECT_TRUE(kernel_test::waitFor(log, "after"));
        harness.controller()->shutdown();
    });
    harness.runUntilShutdown();

    EXPECT_THAT(log.events(), ElementsAre("holder", "notify_stopped", "notify_running", "after"));
    expectAllOnSimulationThread(harness);
}

// The kernel has nothing to do for 200 ms of host time; a callback queued
// then still runs, and a shutdown then ends sc_start().
TEST(HostDrives, NothingLostWhileIdle)
{
    kernel_test::KernelHarness harness;
    kernel_test::ThreadLog& log = harness.log();
    LoggingCallback late(log, "late");
    kernel_test::HostThread host([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        harness.scheduler()->addCallback(&late);
        EXPECT_TRUE(kernel_test::waitFor(log, "late"));
        harness.controller()->shutdown();
    });
    harness.runUntilShutdown();

    EXPECT_THAT(log.events(), ElementsAre("late"));
    expectAllOnSimulationThread(harness);
}

// A callback removed by the host before the simulation thread took it never
// runs; one queued again afterwards runs once.
TEST(HostDrives, RemovedBeforeItRanNeverRuns)
{
    kernel_test::KernelHarness harness;
    zg::v1_scheduler::SchedulerInterfaceForComponents* scheduler = harness.scheduler();
    kernel_test::ThreadLog& log = harness.log();
    LoggingCallback dropped(log, "dropped");
    LoggingCallback kept(log, "kept");
    kernel_test::HostThread host([&] {
        // While stopped the simulation thread takes no callback.
        scheduler->stopRequest();
        EXPECT_TRUE(kernel_test::waitFor(log, "notify_stopped"));
        scheduler->addCallback(&dropped);
        scheduler->addCallback(&kept);
        scheduler->addCallback(&dropped);
        scheduler->removeCallback(&dropped);
        harness.controller()->run();
        EXPECT_TRUE(kernel_test::waitFor(log, "kept"));
        harness.controller()->shutdown();
    });
    harness.runUntilShutdown();

    EXPECT_THAT(log.events(), ElementsAre("notify_stopped", "notify_running", "kept"));
}

TEST(HostDrives, NoCurrentThreadOnAHostThread)
{
    kernel_test::KernelHarness harness;
    zg::v1_scheduler::SchedulerThread* seen = nullptr;
    bool asked = false;
    kernel_test::HostThread host([&] {
        seen = harness.scheduler()->getCurrentThread();
        asked = true;
        harness.controller()->shutdown();
    });
    harness.runUntilShutdown();
    EXPECT_TRUE(asked);
    EXPECT_EQ(nullptr, seen);
}

// A shutdown from a host thread before the kernel starts waits for it: the
// kernel starts, stops on its own thread and never sees a stop from outside.
TEST(HostDrives, ShutdownBeforeTheKernelStartsEndsItOnceItRuns)
{
    kernel_test::KernelHarness harness;
    std::thread([&harness] { harness.controller()->shutdown(); }).join();
    harness.runUntilShutdown();
    EXPECT_FALSE(harness.controller()->is_running());
}

}  // namespace test_host_drives
