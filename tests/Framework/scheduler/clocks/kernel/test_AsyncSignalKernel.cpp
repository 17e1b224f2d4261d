// The asynchronous signal on the real scheduler mapping: requests made on a
// host thread arrive as calls on the simulation thread, one call each. Each
// case is its own process (one kernel per process).

#include "Framework/scheduler/clocks/AsyncSignal.h"

#include "tests/support/kernel/KernelHarness.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace test_async_signal_kernel {

void recordDelivery(void* log)
{
    static_cast<kernel_test::ThreadLog*>(log)->add("delivered");
}

TEST(AsyncSignalKernel, TwoHostRequestsGiveTwoCallsOnTheSimulationThread)
{
    kernel_test::KernelHarness harness;
    kernel_test::ThreadLog& log = harness.log();
    zg::AsyncSignal signal("top:async", harness.context());
    signal.async_callback.signal.bind(&log, &recordDelivery);
    kernel_test::HostThread host([&] {
        signal.addSchedulerCallback();
        signal.addSchedulerCallback();
        EXPECT_TRUE(kernel_test::waitFor(log, "delivered", 2));
        harness.controller()->shutdown();
    });
    harness.runUntilShutdown();

    EXPECT_THAT(log.events(), ::testing::ElementsAre("delivered", "delivered"));
    for (kernel_test::LogEntry const& entry : log.entries())
        EXPECT_EQ(entry.thread, harness.simulationThread());
}

}  // namespace test_async_signal_kernel
