/*
 * Tests a timer that counts ticks of a set frequency against the host's steady clock. A worker
 * thread waits for the deadline and queues a callback, and the expiry itself reaches the test when
 * the scheduler is drained on the test thread. The fixture binds the message and signal ports to
 * itself, records both, and chooses each re-arm delay from a list. Because host time is real, the
 * tests check lower bounds on durations and use long timeouts only to keep from hanging.
 */
#include "Framework/scheduler/clocks/RealtimeClockTimer.h"

#include "tests/Framework/scheduler/clocks/HostThreadTestSupport.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

TEST(RealtimeClockTimerHostTime, CountsBecomeNanoseconds)
{
    struct Case
    {
        std::uint64_t counts;
        std::uint64_t frequency;
        std::uint64_t nanoseconds;
    };
    // Results are rounded down. In the large row 3000000000007 counts at 3 GHz are 1000 whole
    // seconds and 7 counts over; the 7 give 7 × 10^9 / (3 × 10^9) = 2 ns, hence 1000000000002.
    Case const cases[] = {
        {3, 10000000, 300},
        {1500000000, 1000000000, 1500000000},
        {12345, 3000000, 4115000},
        // counts × 10^9 would overflow 64 bits: whole seconds and the rest
        // are converted apart.
        {3000000000007, 3000000000, 1000000000002},
        {0, 24000000, 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(std::to_string(c.counts) + " counts at " + std::to_string(c.frequency));
        EXPECT_EQ(RealtimeClockTimer::hostNanoseconds(c.counts, c.frequency), c.nanoseconds);
    }
}

class RealtimeClockTimerTest : public ::testing::Test
{
protected:
    RealtimeClockTimerTest() : timer("board.counter:rtc", &sim.context)
    {
        timer.getControlPort().message.bind(this, &RealtimeClockTimerTest::recordMessage);
        timer.timer_callback.signal.bind(this, &RealtimeClockTimerTest::expiry);
    }
    // Members are destroyed in reverse order, so the vectors declared after the timer go before
    // it. Terminating here ends the worker while they still exist. Some tests have already
    // terminated by then, so a second call must be harmless.
    ~RealtimeClockTimerTest() override { timer.getControlPort().terminate(); }

    // Severity and text are joined into one string, so the expected messages below start with "0
    // ", the severity.
    static void recordMessage(void* self, std::string const& text, int severity)
    {
        static_cast<RealtimeClockTimerTest*>(self)->messages.push_back(std::to_string(severity) + " " + text);
    }
    // The return value tells the timer what to do next: a number of ticks re-arms it and 0 leaves
    // it unset. An empty list therefore gives a one-shot timer.
    static unsigned long long expiry(void* self)
    {
        auto* test = static_cast<RealtimeClockTimerTest*>(self);
        test->expiredAt.push_back(Clock::now());
        if (test->nextIntervals.empty())
            return 0;
        unsigned long long const next = test->nextIntervals.front();
        test->nextIntervals.erase(test->nextIntervals.begin());
        return next;
    }

    // Arms the timer and serves the scheduler until the expiry; the host time
    // from the set to the expiry, or a negative duration when none came.
    Clock::duration timeToExpiry(unsigned long long ticks)
    {
        std::size_t const before = expiredAt.size();
        // The start is taken before set, so the measured time can be longer than the real wait but
        // not shorter, which suits the lower bounds it is compared with.
        Clock::time_point const start = Clock::now();
        timer.timer_control.set(ticks);
        if (!zg_test::drainUntil(sim.scheduler, [&] { return expiredAt.size() > before; }))
            return Clock::duration(-1);
        // The index is the count from before the set, which picks the first new expiry even if
        // more have followed.
        return expiredAt[before] - start;
    }

    zg_test::ManualSchedulerContext sim;
    RealtimeClockTimer timer;
    std::vector<std::string> messages;
    std::vector<Clock::time_point> expiredAt;
    std::vector<unsigned long long> nextIntervals;
};

// A frequency of 0 is refused and the frequency in force stays: the default
// 100 MHz while none was ever set. The expiry never comes before the deadline
// that the kept frequency gives.
TEST_F(RealtimeClockTimerTest, ZeroFrequencyIsRefused)
{
    struct Case
    {
        char const* what;
        std::vector<unsigned long long> frequencies;
        unsigned long long ticks;
        std::chrono::microseconds atLeast;
        std::vector<std::string> messages;
    };
    // 1000000 ticks at the default 100 MHz take 10 ms, and 1000 ticks at 1 MHz take 1 ms. The
    // cases share one timer, so the two that need an untouched frequency must come before the one
    // that sets 1 MHz.
    Case const cases[] = {
        {"never set", {}, 1000000, 10000us, {}},
        {"never set, then 0",
         {0},
         1000000,
         10000us,
         {"0 rtc: frequency 0 Hz is not supported, keeping 100000000 Hz\n"}},
        {"1 MHz, then 0", {1000000, 0}, 1000, 1000us, {"0 rtc: frequency 0 Hz is not supported, keeping 1000000 Hz\n"}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        timer.getControlPort().init();
        messages.clear();
        for (unsigned long long hertz : c.frequencies)
            timer.set_frequency.setValue(hertz);
        EXPECT_EQ(messages, c.messages);
        Clock::duration const took = timeToExpiry(c.ticks);
        // Without this check a missing expiry, reported as a negative duration, would look like
        // one that came too early.
        ASSERT_GE(took.count(), 0) << "no expiry";
        EXPECT_GE(took, c.atLeast);
    }
}

TEST_F(RealtimeClockTimerTest, AccuracyWarningOnEverySet)
{
    struct Case
    {
        unsigned long long hertz;
        std::vector<std::string> messages;
    };
    // 10^9 / 24000000 is about 41.67, so a tick is not a whole number of nanoseconds and each of
    // the two sets warns. 25 MHz gives 40 ns and 1 GHz gives 1 ns, so both stay silent. Setting
    // the frequency adds no message of its own.
    Case const cases[] = {
        {24000000,
         {"0 rtc: accuracy problem - frequency should be a divisor of 10^9\n",
          "0 rtc: accuracy problem - frequency should be a divisor of 10^9\n"}},
        {25000000, {}},
        {1000000000, {}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.hertz);
        messages.clear();
        timer.set_frequency.setValue(c.hertz);
        timer.timer_control.set(1000000000);
        timer.timer_control.set(1000000000);
        timer.timer_control.cancel();
        EXPECT_EQ(messages, c.messages);
    }
}

TEST_F(RealtimeClockTimerTest, RemainingFollowsHostTime)
{
    timer.set_frequency.setValue(1000000);
    EXPECT_EQ(timer.timer_control.remaining(), 0u) << "unset";
    timer.timer_control.set(1000000);
    unsigned long long const first = timer.timer_control.remaining();
    EXPECT_LE(first, 1000000u);
    EXPECT_TRUE(timer.timer_control.isSet());
    std::this_thread::sleep_for(5ms);
    unsigned long long const later = timer.timer_control.remaining();
    // Just an upper bound, because the sleep may last longer than asked. At 1 MHz, 5 ms are 5000
    // ticks.
    EXPECT_LE(later, first - 5000) << "at least 5 ms of host time passed, at one tick per microsecond";
    timer.timer_control.cancel();
    EXPECT_FALSE(timer.timer_control.isSet());
    EXPECT_EQ(timer.timer_control.remaining(), 0u);
}

TEST_F(RealtimeClockTimerTest, CancelAfterTheWorkerRaisedTheExpiryWins)
{
    timer.set_frequency.setValue(1000000);
    timer.timer_control.set(1000);
    ASSERT_TRUE(sim.scheduler.waitForPendingCallbacks(1, 10s));
    // The expiry is already queued but not yet delivered. Cancel has to win all the same, so the
    // drain must not reach the signal port.
    timer.timer_control.cancel();
    sim.scheduler.drainCallbacks();
    EXPECT_TRUE(expiredAt.empty());
    EXPECT_FALSE(timer.timer_control.isSet());
}

TEST_F(RealtimeClockTimerTest, TheCallbackAnswerRearmsFromTheDelivery)
{
    timer.set_frequency.setValue(1000000);
    nextIntervals = {2000, 0};
    ASSERT_GE(timeToExpiry(1000).count(), 0);
    EXPECT_TRUE(timer.timer_control.isSet()) << "the answer 2000 set the timer again";
    ASSERT_TRUE(zg_test::drainUntil(sim.scheduler, [&] { return expiredAt.size() == 2; }));
    // Each time is recorded inside the callback, and the new interval starts after it returns, so
    // 2000 ticks at 1 MHz put at least 2 ms between the two.
    EXPECT_GE(expiredAt[1] - expiredAt[0], 2000us);
    EXPECT_FALSE(timer.timer_control.isSet()) << "the answer 0 left it unset";
}

TEST_F(RealtimeClockTimerTest, OnlyTheLatestSetCounts)
{
    timer.set_frequency.setValue(1000000);
    timer.timer_control.set(3600000000ULL);  // an hour
    // The worker is already waiting for the hour and must be woken to take the nearer deadline, or
    // the wait for the expiry would run out.
    ASSERT_GE(timeToExpiry(1000).count(), 0) << "the second set replaced the hour";
    EXPECT_EQ(expiredAt.size(), 1u);
}

TEST_F(RealtimeClockTimerTest, TerminateEndsAnArmedTimer)
{
    timer.set_frequency.setValue(1000000);
    timer.timer_control.set(3600000000ULL);
    timer.getControlPort().terminate();
    EXPECT_FALSE(timer.timer_control.isSet());
    EXPECT_EQ(sim.scheduler.pendingCallbacks(), 0u);
}

// The longest set (all ones at 1 Hz: a deadline 2^63 ns away) leaves the
// worker waiting for it, so terminate ends the worker at once. Should the
// worker hold its queue instead, terminate never returns: the test reports
// that and ends the process.
TEST_F(RealtimeClockTimerTest, TerminateEndsATimerSetForTheLongestWait)
{
    timer.set_frequency.setValue(1);
    timer.timer_control.set(~0ULL);
    // The worker takes the deadline before terminate comes.
    std::this_thread::sleep_for(100ms);
    // Terminate runs on another thread so that this one can give up after 30 s.
    std::future<void> ended = std::async(std::launch::async, [this] { timer.getControlPort().terminate(); });
    if (ended.wait_for(30s) != std::future_status::ready) {
        ADD_FAILURE() << "terminate did not end the worker of a timer set for the longest wait";
        std::fflush(stdout);
        // Leaving the test normally is no way out here: the destructor of a future from std::async
        // waits for its thread, which would hang as well. _Exit does not flush the output, so that
        // is done just before.
        std::_Exit(1);
    }
    EXPECT_FALSE(timer.timer_control.isSet());
}

TEST_F(RealtimeClockTimerTest, PublishesItsPortsAndDebugView)
{
    for (char const* name : {"set_frequency", "timer_control", "timer_callback"}) {
        SCOPED_TRACE(name);
        EXPECT_NE(timer.findPort(name), nullptr);
    }
    zg::ZGControlProtocol::VOKAMap views;
    timer.collectVOKAInterfaces(views, "");
    // Must hold before the lookup below, since operator[] on a missing key would insert a null
    // entry. The view is registered under "rtc", the part of the name after the colon.
    ASSERT_EQ(views.count("rtc"), 1u);
    vexal::VOKATargetFeatures_t features;
    auto* voka = static_cast<vexal::VOKA*>(views["rtc"]);
    ASSERT_EQ(voka->VOKAXfaceGetFeatures(&features), vexal::VOKA_STATUS_OK);
    EXPECT_STREQ(features.targetName, "RealtimeClockTimer");
    EXPECT_STREQ(features.targetVersion, "11.23.25");
}

}  // namespace
