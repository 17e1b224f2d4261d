// The dashboard's time keeping on a test clock: the rate limiter's slack and
// sleeps, the performance index it feeds, and the running-time texts.

#include "platform/visualisation/DashboardClock.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace test_dashboard_clock {

using Meridan_NMS::HostTicks;
using Meridan_NMS::RateLimiter;

/// A clock moved by the test; a sleep is recorded and, unless the test stops
/// it, moves the clock by its length as a real sleep would.
class TestTicks final : public HostTicks
{
public:
    std::uint32_t nowMs() override { return now; }
    void sleepMs(std::uint32_t ms) override
    {
        sleeps.push_back(ms);
        if (sleepMoves)
            now += ms;
    }

    std::uint32_t now = 0;
    bool sleepMoves = true;
    std::vector<std::uint32_t> sleeps;
};

struct LimiterCase
{
    char const* name;
    bool on;
    bool sleepMoves;                    ///< a sleep moves the clock
    std::uint32_t start;                ///< the tick count at restart
    std::vector<std::uint32_t> work;    ///< real ms before each callback
    std::vector<std::uint32_t> sleeps;  ///< what the callbacks slept
    std::int32_t slack;                 ///< after the last callback
    std::uint32_t realMs;               ///< counted since the restart
};

TEST(RateLimiter, SleepsTheSlackWithinItsBounds)
{
    LimiterCase const cases[] = {
        // Real time counted is the work plus the sleeps before the last callback.
        {"20 ms of work per 100 ms simulated sleeps 80 each time", true, true, 0, {20, 20, 20}, {80, 80, 80}, 80, 220},
        {"an interval of 5 s counts as 1000 ms", true, true, 0, {5000}, {}, -900, 5000},
        {"the slack never goes below -1000", true, true, 0, {5000, 5000, 5000}, {}, -1000, 15000},
        {"slack above 500 sleeps exactly 500",
         true,
         false,
         0,
         {0, 0, 0, 0, 0, 0},
         {100, 200, 300, 400, 500, 500},
         500,
         0},
        {"the slack from behind is made up before sleeping", true, true, 0, {1000, 0, 0}, {}, -700, 1000},
        {"off: nothing sleeps, the time is still counted", false, true, 0, {20, 5000}, {}, 0, 5020},
        {"the tick count wraps", true, true, 0xFFFFFFF0u, {20}, {80}, 80, 20},
    };
    for (LimiterCase const& c : cases) {
        SCOPED_TRACE(c.name);
        TestTicks ticks;
        ticks.now = c.start;
        ticks.sleepMoves = c.sleepMoves;
        RateLimiter limiter;
        limiter.setOn(c.on, ticks.now);
        limiter.restart(ticks.now);
        for (std::uint32_t const work : c.work) {
            ticks.now += work;
            limiter.signal(ticks);
        }
        EXPECT_EQ(ticks.sleeps, c.sleeps);
        EXPECT_EQ(limiter.slackMs(), c.slack);
        EXPECT_EQ(limiter.realMsSinceRefresh(), c.realMs);
        EXPECT_EQ(limiter.simMsSinceRefresh(), c.work.size() * 100u);
    }
}

TEST(RateLimiter, TurningItOnStartsAFreshSlackFromTheClick)
{
    TestTicks ticks;
    RateLimiter limiter;
    limiter.restart(0);
    ticks.now = 5000;
    limiter.signal(ticks);  // off: the 5 s are counted, nothing is owed
    ticks.now = 9000;       // the click, 4 s after the last callback
    limiter.setOn(true, ticks.now);
    EXPECT_EQ(limiter.slackMs(), 0);
    ticks.now += 20;
    limiter.signal(ticks);
    EXPECT_EQ(ticks.sleeps, std::vector<std::uint32_t>{80}) << "the interval runs from the click";
    EXPECT_EQ(limiter.slackMs(), 80);

    limiter.setOn(false, ticks.now);
    ticks.now += 20;
    limiter.signal(ticks);
    EXPECT_EQ(ticks.sleeps.size(), 1u);
}

TEST(RateLimiter, PerformanceIndexIsSimulatedOverRealTimeSinceTheLastTake)
{
    TestTicks ticks;
    RateLimiter limiter;
    limiter.restart(0);
    float index = 7.0F;
    EXPECT_FALSE(limiter.takePerformanceIndex(index)) << "no real time counted yet";
    EXPECT_EQ(index, 7.0F);
    for (int i = 0; i < 5; ++i) {
        ticks.now += 200;
        limiter.signal(ticks);
    }
    ASSERT_TRUE(limiter.takePerformanceIndex(index));
    EXPECT_EQ(Meridan_NMS::performanceIndexText(index), "0.50");
    EXPECT_EQ(limiter.realMsSinceRefresh(), 0u);
    EXPECT_EQ(limiter.simMsSinceRefresh(), 0u);
    EXPECT_FALSE(limiter.takePerformanceIndex(index));
}

TEST(DashboardTime, TextsOfTheRunningTime)
{
    struct Case
    {
        std::uint32_t seconds;
        char const* text;
    };
    Case const cases[] = {
        {0, "0s"},
        {59, "59s"},
        {60, "1m 00s"},
        {61, "1m 01s"},
        {3599, "59m 59s"},
        {3661, " 1:01:01"},
        {36000, "10:00:00"},
        {86399, "23:59:59"},
        {86400, "1d, 0:0:0"},
        {90061, "1d, 1:1:1"},
        {0xFFFFFFFFu / 1000, "49d, 17:2:47"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(Meridan_NMS::totalTimeText(c.seconds), c.text);
    }
}

TEST(DashboardTime, PerformanceIndexTexts)
{
    struct Case
    {
        float index;
        char const* text;
    };
    Case const cases[] = {{0.0F, "0.00"}, {0.5F, "0.50"}, {1.0F, "1.00"}, {12.345F, "12.35"}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Meridan_NMS::performanceIndexText(c.index), c.text);
    }
}

}  // namespace test_dashboard_clock
