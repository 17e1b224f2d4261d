// A timed run returns at its end time whether or not anything is scheduled
// after it, and whether or not the kernel is kept alive (as the engine keeps
// it while debugging); a host request queued during a run is served within
// it, one made between two runs by the next. Each case is its own process
// (one kernel per process).

#include "Framework/scheduler/systemc/RuntimeHooks.h"

#include "tests/support/kernel/KernelHarness.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <systemc>
#include <thread>
#include <tuple>
#include <vector>

namespace test_timed_runs {

struct RunCase
{
    char const* label;
    std::optional<std::uint64_t> timerAt;  // a scheduler timer's expiry
    std::vector<std::uint64_t> runs;       // sc_start durations, in units
    bool requestBeforeSecondRun;           // a host thread queues a callback
    bool requestAtExpiry;                  // the expiry has a host thread queue it
    std::vector<std::uint64_t> endsAt;     // the time after each run
    std::vector<std::string> log;          // expiries and callbacks, with their times
};

void PrintTo(RunCase const& c, std::ostream* os)
{
    *os << c.label;
}

// The case, and whether the kernel is kept alive.
class TimedRuns : public ::testing::TestWithParam<std::tuple<RunCase, bool>>
{};

class LoggingTimer : public zg::v1_scheduler::TimerCallback
{
public:
    explicit LoggingTimer(kernel_test::ThreadLog& log) : log_(log) {}
    char const* getName() override { return "timer"; }
    std::uint64_t signal() override
    {
        log_.add("expiry at " + std::to_string(sc_core::sc_time_stamp().value()));
        // The kernel stands in this process until the request is queued.
        if (hostRequest)
            std::thread(hostRequest).join();
        return 0;
    }
    std::function<void()> hostRequest;

private:
    kernel_test::ThreadLog& log_;
};

TEST_P(TimedRuns, ReturnAtTheirEndTime)
{
    RunCase const& c = std::get<0>(GetParam());
    qor::keep_kernel_alive(std::get<1>(GetParam()));
    kernel_test::KernelHarness harness;
    kernel_test::ThreadLog& log = harness.log();
    LoggingTimer expiry(log);
    std::unique_ptr<zg::v1_scheduler::Timer> timer(harness.scheduler()->createTimer("timer", &expiry));
    if (c.timerAt)
        timer->set(*c.timerAt);
    kernel_test::LoggingCallback request(log, "request");
    request.then = [&log] { log.add("at " + std::to_string(sc_core::sc_time_stamp().value())); };
    if (c.requestAtExpiry)
        expiry.hostRequest = [&harness, &request] { harness.scheduler()->addCallback(&request); };

    // A run that does not return fails the case and is ended by a shutdown.
    std::promise<void> returned;
    kernel_test::HostThread watchdog([&harness, done = returned.get_future().share()] {
        if (done.wait_for(std::chrono::seconds(10)) == std::future_status::ready)
            return;
        ADD_FAILURE() << "a timed run did not return";
        harness.controller()->shutdown();
    });
    std::vector<std::uint64_t> ends;
    for (std::size_t i = 0; i < c.runs.size(); ++i) {
        if (i == 1 && c.requestBeforeSecondRun)
            std::thread([&] { harness.scheduler()->addCallback(&request); }).join();
        sc_core::sc_start(sc_core::sc_time::from_value(c.runs[i]));
        ends.push_back(sc_core::sc_time_stamp().value());
    }
    returned.set_value();

    EXPECT_EQ(ends, c.endsAt);
    EXPECT_EQ(log.events(), c.log);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, TimedRuns,
    ::testing::Combine(
        ::testing::Values(
            RunCase{"nothingScheduled", std::nullopt, {5000}, false, false, {5000}, {}},
            RunCase{"lastEventBeforeTheEnd", 300, {1000}, false, false, {1000}, {"expiry at 300"}},
            // The expiry at the end of the first run is served by
            // the second, which then has nothing left to do.
            RunCase{"endingOnTheLastEvent", 1000, {1000, 1000}, false, false, {1000, 2000}, {"expiry at 1000"}},
            RunCase{
                "requestBetweenRuns", std::nullopt, {1000, 1000}, true, false, {1000, 2000}, {"request", "at 1000"}},
            // Served at once, and then nothing is left to do.
            RunCase{"requestDuringTheRun", 300, {1000}, false, true, {1000}, {"expiry at 300", "request", "at 300"}}),
        ::testing::Bool()),
    [](auto const& info) {
        return std::string(std::get<0>(info.param).label) + (std::get<1>(info.param) ? "_keptAlive" : "");
    });

}  // namespace test_timed_runs
