// Timers on the kernel: expiry at the exact simulated time, re-arming from
// the callback's result, cancelling, and a callback that throws.
#include "tests/Framework/scheduler/systemc/kernel/ObjectsKernel.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace test_scheduler_timers {

using objects_kernel::Kernel;
using objects_kernel::LambdaTimerCallback;
using zg::v1_scheduler::Timer;

struct RearmCase
{
    char const* label;
    std::vector<std::uint64_t> results;  // what the callback returns, in turn
    std::vector<std::uint64_t> firedAt;
    bool armedAtEnd;
};

void PrintTo(RearmCase const& c, std::ostream* os)
{
    *os << c.label;
}

class SchedulerTimersRearm : public ::testing::TestWithParam<RearmCase>
{};

TEST_P(SchedulerTimersRearm, TheCallbackResultArmsTheNextExpiry)
{
    RearmCase const& c = GetParam();
    Kernel kernel;
    std::vector<std::uint64_t> fired;
    std::size_t call = 0;
    LambdaTimerCallback callback([&] {
        fired.push_back(Kernel::now());
        return call < c.results.size() ? c.results[call++] : 0;
    });
    std::unique_ptr<Timer> timer(kernel.mapping->createTimer("t", &callback));
    ASSERT_NE(timer, nullptr);
    timer->set(1000);
    kernel.run(5000);
    EXPECT_EQ(fired, c.firedAt);
    EXPECT_EQ(timer->isSet(), c.armedAtEnd);
}

INSTANTIATE_TEST_SUITE_P(Results, SchedulerTimersRearm,
                         ::testing::Values(RearmCase{"zeroLeavesItUnarmed", {0}, {1000}, false},
                                           RearmCase{"periodicThenStop", {250, 250, 0}, {1000, 1250, 1500}, false},
                                           RearmCase{"stillArmedPastTheEnd", {3000, 3000}, {1000, 4000}, true}),
                         [](auto const& info) { return std::string(info.param.label); });

TEST(SchedulerTimers, RemainingCountsDownWithSimulatedTime)
{
    Kernel kernel;
    LambdaTimerCallback callback([] { return std::uint64_t{0}; });
    std::unique_ptr<Timer> timer(kernel.mapping->createTimer("t", &callback));
    kernel.run(100);
    timer->set(1000);
    EXPECT_EQ(timer->remaining(), 1000u);
    kernel.run(400);
    EXPECT_TRUE(timer->isSet());
    EXPECT_EQ(timer->remaining(), 600u);
    kernel.run(700);
    EXPECT_FALSE(timer->isSet());
    EXPECT_EQ(timer->remaining(), 0u);
}

TEST(SchedulerTimers, SetReplacesAndCancelDisarms)
{
    Kernel kernel;
    std::vector<std::uint64_t> fired;
    LambdaTimerCallback callback([&] {
        fired.push_back(Kernel::now());
        return std::uint64_t{0};
    });
    std::unique_ptr<Timer> replaced(kernel.mapping->createTimer("replaced", &callback));
    std::unique_ptr<Timer> cancelled(kernel.mapping->createTimer("cancelled", &callback));
    replaced->set(1000);
    replaced->set(300);
    cancelled->set(500);
    kernel.run(200);
    cancelled->cancel();
    EXPECT_FALSE(cancelled->isSet());
    EXPECT_EQ(cancelled->remaining(), 0u);
    kernel.run(2000);
    EXPECT_EQ(fired, (std::vector<std::uint64_t>{300}));
}

struct ThrowCase
{
    char const* label;
    std::function<void()> raise;
    char const* warning;
};

void PrintTo(ThrowCase const& c, std::ostream* os)
{
    *os << c.label;
}

class SchedulerTimersThrow : public ::testing::TestWithParam<ThrowCase>
{};

TEST_P(SchedulerTimersThrow, ACallbackThatThrowsDisablesTheTimerForGood)
{
    ThrowCase const& c = GetParam();
    Kernel kernel;
    int calls = 0;
    LambdaTimerCallback callback([&]() -> std::uint64_t {
        ++calls;
        c.raise();
        return 100;
    });
    std::unique_ptr<Timer> timer(kernel.mapping->createTimer("t", &callback));
    timer->set(10);
    kernel.run(100);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(kernel.warnings(), (std::vector<std::string>{c.warning}));
    EXPECT_FALSE(timer->isSet());

    timer->set(10);
    kernel.run(100);
    EXPECT_EQ(calls, 1);
}

INSTANTIATE_TEST_SUITE_P(Exceptions, SchedulerTimersThrow,
                         ::testing::Values(ThrowCase{"standard", [] { throw std::runtime_error("boom"); },
                                                     "t|Uncaught exception, method terminated - boom"},
                                           ThrowCase{"other", [] { throw 7; },
                                                     "t|Uncaught exception, method terminated"}),
                         [](auto const& info) { return std::string(info.param.label); });

TEST(SchedulerTimers, DestroyedTimerNeverCallsBack)
{
    Kernel kernel;
    int calls = 0;
    LambdaTimerCallback callback([&] {
        ++calls;
        return std::uint64_t{0};
    });
    auto* armed = kernel.mapping->createTimer("armed", &callback);
    armed->set(100);
    kernel.run(50);
    delete armed;
    // A timer deleted by its own callback: the expiry must not touch it
    // afterwards, nor re-arm it.
    Timer* self = nullptr;
    LambdaTimerCallback deleting([&] {
        ++calls;
        delete self;
        return std::uint64_t{100};
    });
    self = kernel.mapping->createTimer("self", &deleting);
    self->set(100);
    kernel.run(1000);
    EXPECT_EQ(calls, 1);
}

struct FarCase
{
    char const* label;
    std::uint64_t interval;  // set 1000 units after the start
    std::uint64_t remaining;
};

void PrintTo(FarCase const& c, std::ostream* os)
{
    *os << c.label;
}

class SchedulerTimersFar : public ::testing::TestWithParam<FarCase>
{};

// An expiry that now + interval would put past the largest time (2^64 - 1
// units) comes at the largest time, never early.
TEST_P(SchedulerTimersFar, ExpiresAtTheLargestTimeAtTheLatest)
{
    FarCase const& c = GetParam();
    constexpr std::uint64_t kLargest = 18446744073709551615u;
    Kernel kernel;
    std::vector<std::uint64_t> fired;
    LambdaTimerCallback callback([&] {
        fired.push_back(Kernel::now());
        return std::uint64_t{0};
    });
    std::unique_ptr<Timer> timer(kernel.mapping->createTimer("far", &callback));
    kernel.run(1000);
    timer->set(c.interval);
    EXPECT_TRUE(timer->isSet());
    EXPECT_EQ(timer->remaining(), c.remaining);
    kernel.run(kLargest - 1 - 1000);
    EXPECT_EQ(fired, std::vector<std::uint64_t>{});
    EXPECT_EQ(timer->remaining(), 1u);
    kernel.run(1);
    // The expiry woken at the very end of a run runs at the start of the next.
    sc_core::sc_start(sc_core::SC_ZERO_TIME);
    EXPECT_EQ(fired, std::vector<std::uint64_t>{kLargest});
    EXPECT_FALSE(timer->isSet());
}

INSTANTIATE_TEST_SUITE_P(Intervals, SchedulerTimersFar,
                         ::testing::Values(FarCase{"endingAtTheLargestTime", 18446744073709550615u,
                                                   18446744073709550615u},
                                           FarCase{"oneUnitPast", 18446744073709550616u, 18446744073709550615u},
                                           FarCase{"largestInterval", 18446744073709551615u, 18446744073709550615u}),
                         [](auto const& info) { return std::string(info.param.label); });

TEST(SchedulerTimers, CreationEdges)
{
    Kernel kernel;
    EXPECT_EQ(kernel.mapping->createTimer("t", nullptr), nullptr);
    LambdaTimerCallback callback([] { return std::uint64_t{0}; });
    std::unique_ptr<Timer> anonymous(kernel.mapping->createTimer(nullptr, &callback));
    EXPECT_STREQ(anonymous->getName(), "_anonymous_timer_");
    EXPECT_FALSE(anonymous->isSet());
    anonymous->setFrequency(nullptr);
    EXPECT_EQ(kernel.warnings(), (std::vector<std::string>{"/Orvan/Velmont/deprecated|_anonymous_timer_: "
                                                           "zg::Timer::setFrequency() is not supported"}));
}

}  // namespace test_scheduler_timers
