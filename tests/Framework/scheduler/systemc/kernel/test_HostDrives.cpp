// A host thread drives a running simulation through the scheduler interface
// and the controller: whatever it hands over runs on the simulation thread,
// in the order given, and nothing is lost while the kernel has no activity of
// its own. Each case is its own process (one kernel per process).

#include "tests/support/kernel/KernelHarness.h"

#include <chrono>
#include <cstdint>
#include <future>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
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

// Where a host thread's stop meets the simulation thread on its way back to
// running.
enum class StopWindow
{
    // A run cancelled the stop that a thread body acknowledges; the host
    // stops while the body clears that stop.
    CancelledStopBeingCleared,
    // The simulation stands still; the host lets it run and stops it again
    // before it has left its park.
    RunWhileParked
};

// A thread body that takes every stop request and acknowledges each at its
// next safe point: the simulation stops once per request it took.
class AcceptingBody : public zg::v1_scheduler::SchedulerRunnable
{
public:
    AcceptingBody(kernel_test::KernelHarness& harness, StopWindow window) : harness_(harness), window_(window) {}
    char const* getName() override { return "body"; }
    void threadProc() override
    {
        qor::qor_simcontrol_if* controller = harness_.controller();
        controller->stop();
        if (window_ == StopWindow::CancelledStopBeingCleared)
            controller->run();
        for (int acknowledged = 0; acknowledged < taken_; ++acknowledged)
            harness_.scheduler()->stopAcknowledge(this);
    }
    void breakQuantum(std::uint64_t) override {}
    bool stopRequest() override
    {
        ++taken_;
        return true;
    }
    void clearStopRequest() override
    {
        if (window_ == StopWindow::CancelledStopBeingCleared && !windowForced_) {
            windowForced_ = true;
            std::thread([this] { harness_.controller()->stop(); }).join();
        }
    }
    bool setThreadProperty(std::uint32_t, std::uint64_t) override { return false; }
    bool getThreadProperty(std::uint32_t, std::uint64_t&) override { return false; }

private:
    kernel_test::KernelHarness& harness_;
    StopWindow window_;
    int taken_ = 0;
    bool windowForced_ = false;
};

// While parked, the first debug round lets a host thread run and stop.
class RunThenStopWhileParked : public qor::qor_simcallback_if
{
public:
    explicit RunThenStopWhileParked(qor::qor_simcontrol_if& controller) : controller_(controller) {}
    void notify_running() override {}
    void notify_stopped() override {}
    void notify_debuggable() override
    {
        if (forced_)
            return;
        forced_ = true;
        std::thread([this] {
            controller_.run();
            controller_.stop();
        }).join();
    }
    void notify_idle() override {}

private:
    qor::qor_simcontrol_if& controller_;
    bool forced_ = false;
};

struct StopWindowCase
{
    char const* label;
    StopWindow window;
    std::vector<std::string> notifications;
};

void PrintTo(StopWindowCase const& c, std::ostream* os)
{
    *os << c.label;
}

class HostStopWindows : public ::testing::TestWithParam<StopWindowCase>
{};

// A host's stop in either window is not lost: the simulation runs, then
// stops again for it.
TEST_P(HostStopWindows, TheStopStillComes)
{
    StopWindowCase const& c = GetParam();
    kernel_test::KernelHarness harness;
    RunThenStopWhileParked forcer(*harness.controller());
    if (c.window == StopWindow::RunWhileParked)
        harness.controller()->add_callback(&forcer);
    AcceptingBody body(harness, c.window);
    std::unique_ptr<zg::v1_scheduler::SchedulerThread> thread(harness.scheduler()->createThread("body", &body));
    thread->start();
    // The host lets the simulation run after the stop its own stop causes.
    auto const resumer = harness.resumeAfterStop(c.window == StopWindow::RunWhileParked ? 2 : 1);
    harness.run(sc_core::sc_time::from_value(1000));
    harness.controller()->remove_callback(&forcer);

    EXPECT_EQ(harness.log().events(), c.notifications);
}

INSTANTIATE_TEST_SUITE_P(Windows, HostStopWindows,
                         ::testing::Values(StopWindowCase{"cancelledStopBeingCleared",
                                                          StopWindow::CancelledStopBeingCleared,
                                                          {"notify_running", "notify_stopped", "notify_running"}},
                                           StopWindowCase{"runWhileParked",
                                                          StopWindow::RunWhileParked,
                                                          {"notify_stopped", "notify_running", "notify_stopped",
                                                           "notify_running"}}),
                         [](auto const& info) { return std::string(info.param.label); });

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
