#ifndef TESTS_FRAMEWORK_SCHEDULER_CLOCKS_HOSTTHREADTESTSUPPORT_H
#define TESTS_FRAMEWORK_SCHEDULER_CLOCKS_HOSTTHREADTESTSUPPORT_H

// For tests of components that host threads feed through the scheduler's
// callback queue: the test thread plays the simulation thread and drains it.

#include "tests/support/ManualScheduler.h"
#include "tests/support/TestSimulationContext.h"

#include <chrono>
#include <functional>

namespace zg_test {

/// A simulation context whose component "scheduler" is a ManualScheduler.
struct ManualSchedulerContext
{
    ManualSchedulerContext() { context.components().registerComponent("scheduler", &scheduler); }
    ~ManualSchedulerContext() { context.components().unregisterComponent("scheduler"); }

    TestSimulationContext context;
    ManualScheduler scheduler;
};

/// Runs queued callbacks on the calling thread until done() holds; false when
/// it still does not after the safety limit (a hang guard, not a measure).
inline bool drainUntil(ManualScheduler& scheduler, std::function<bool()> const& done,
                       std::chrono::milliseconds limit = std::chrono::milliseconds(10000))
{
    auto const giveUp = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > giveUp)
            return false;
        scheduler.waitForPendingCallbacks(1, std::chrono::milliseconds(5));
        scheduler.drainCallbacks();
    }
    return true;
}

}  // namespace zg_test

#endif
