/*
 * Checks the hand-driven scheduler that other tests build on, in which simulated time moves only
 * when a test calls advance. Timers fire inside advance and queued callbacks run inside
 * drainCallbacks, both on the calling thread, so a test decides exactly when each happens. Two
 * recording callbacks write what ran, and for timers at what time, into a log that the tests
 * compare whole. One test lets several host threads queue callbacks at once, since adding a
 * callback and requesting a stop must work from outside the test thread.
 */
#include "tests/support/ManualScheduler.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace manual_scheduler_test {

using zg_test::ManualScheduler;

// Records (name, time) at every expiry and answers the next delay.
class LoggingTimerCallback : public zg::v1_scheduler::TimerCallback
{
public:
    // The scheduler and the log are held by reference and must outlive the last signal. A period
    // of 0 makes the timer a one-shot.
    LoggingTimerCallback(std::string name, ManualScheduler& scheduler, std::vector<std::string>& log,
                         std::uint64_t period = 0)
        : name_(std::move(name)), scheduler_(scheduler), log_(log), period_(period)
    {
    }
    char const* getName() override { return name_.c_str(); }
    // The return value is the delay to the next expiry, counted from this one, and 0 leaves the
    // timer unset. The hook runs before the return, so it can re-arm or delete the timer while the
    // scheduler is still waiting for the answer.
    std::uint64_t signal() override
    {
        log_.push_back(name_ + "@" + std::to_string(scheduler_.now()));
        if (onSignal)
            onSignal();
        return period_;
    }

    std::function<void()> onSignal;

private:
    std::string name_;
    ManualScheduler& scheduler_;
    std::vector<std::string>& log_;
    std::uint64_t period_;
};

class CountingCallback : public zg::v1_scheduler::SchedulerCallback
{
public:
    explicit CountingCallback(std::string name, std::vector<std::string>* log = nullptr)
        : name_(std::move(name)), log_(log)
    {
    }
    char const* getName() override { return name_.c_str(); }
    // The count goes up before the hook runs, so a hook that reads runs already sees the current
    // run included. The log has no lock, so callbacks sharing one must run on the same thread.
    void schedulerCallback() override
    {
        ++runs;
        if (log_ != nullptr)
            log_->push_back(name_);
        if (onRun)
            onRun();
    }

    std::atomic<int> runs{0};
    std::function<void()> onRun;

private:
    std::string name_;
    std::vector<std::string>* log_;
};

TEST(ManualScheduler, AnswersTheSchedulerInterfaceAtRevisionOne)
{
    ManualScheduler scheduler;
    std::uint32_t actual = 0;
    // The interface is the scheduler object itself, and the revision found is written through the
    // last argument. The two refused requests pass null there, so that pointer is optional.
    EXPECT_EQ(&scheduler, scheduler.ObtainInterface("zg.SchedulerInterfaceForComponents", 1, &actual));
    EXPECT_EQ(1U, actual);
    EXPECT_EQ(nullptr, scheduler.ObtainInterface("zg.SchedulerInterfaceForComponents", 2, nullptr));
    EXPECT_EQ(nullptr, scheduler.ObtainInterface("zg.ComponentRegistry", 0, nullptr));
    // One tick is a picosecond; the times in these tests are counts of that unit.
    EXPECT_DOUBLE_EQ(1e-12, scheduler.getSchedulerTimeUnit());
}

TEST(ManualScheduler, TimersFireByDueTimeThenArmingOrder)
{
    ManualScheduler scheduler;
    std::vector<std::string> log;
    LoggingTimerCallback a("a", scheduler, log), b("b", scheduler, log), c("c", scheduler, log), d("d", scheduler, log);
    std::unique_ptr<zg::v1_scheduler::Timer> ta(scheduler.createTimer("a", &a)), tb(scheduler.createTimer("b", &b)),
        tc(scheduler.createTimer("c", &c)), td(scheduler.createTimer("d", &d));
    ta->set(30);
    tb->set(10);
    tc->set(30);
    td->set(10);
    // The step ends one tick before a and c are due. b and d share time 10 and fire in the order
    // they were set, and the log shows 10 and not 29, because the clock stands at the due time
    // while a callback runs.
    scheduler.advance(29);
    EXPECT_EQ((std::vector<std::string>{"b@10", "d@10"}), log);
    EXPECT_EQ(29U, scheduler.now());
    EXPECT_EQ(1U, ta->remaining());
    scheduler.advance(1);
    EXPECT_EQ((std::vector<std::string>{"b@10", "d@10", "a@30", "c@30"}), log);
    EXPECT_FALSE(ta->isSet());
    EXPECT_EQ(0U, ta->remaining());
    EXPECT_EQ(0U, scheduler.armedTimers());
}

TEST(ManualScheduler, TimerCases)
{
    struct Case
    {
        char const* what;
        std::uint64_t period;
        std::uint64_t advanceBy;
        std::vector<std::string> fired;
        bool setAfter;
        std::uint64_t remainingAfter;
    };
    // The timer is set to 40 in each case. With period 15 a single advance of 100 fires at 40, 55,
    // 70, 85 and 100, so an expiry falling exactly on the end of the step is included, and the
    // next one at 115 leaves 15. An advance of 39 leaves 1.
    Case const cases[] = {
        {"one shot", 0, 100, {"t@40"}, false, 0},
        {"periodic re-arms from its return value", 15, 100, {"t@40", "t@55", "t@70", "t@85", "t@100"}, true, 15},
        {"not yet due", 0, 39, {}, true, 1},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        ManualScheduler scheduler;
        std::vector<std::string> log;
        LoggingTimerCallback callback("t", scheduler, log, c.period);
        // A timer made without a name gets a placeholder, so getName never has to return null
        // here.
        std::unique_ptr<zg::v1_scheduler::Timer> timer(scheduler.createTimer(nullptr, &callback));
        EXPECT_STREQ("_anonymous_timer_", timer->getName());
        timer->set(40);
        scheduler.advance(c.advanceBy);
        EXPECT_EQ(c.fired, log);
        EXPECT_EQ(c.setAfter, timer->isSet());
        EXPECT_EQ(c.remainingAfter, timer->remaining());
    }
}

TEST(ManualScheduler, SetReplacesCancelStopsAndNullCallbackIsRefused)
{
    ManualScheduler scheduler;
    std::vector<std::string> log;
    LoggingTimerCallback callback("t", scheduler, log);
    EXPECT_EQ(nullptr, scheduler.createTimer("t", nullptr));
    std::unique_ptr<zg::v1_scheduler::Timer> timer(scheduler.createTimer("t", &callback));
    timer->set(10);
    scheduler.advance(5);
    // Set counts from the present time and replaces the earlier deadline: 5 + 10 gives 15, and the
    // expiry planned for 10 must not show up when time reaches 14.
    timer->set(10);  // 15 now
    scheduler.advance(9);
    EXPECT_TRUE(log.empty());
    scheduler.advance(1);
    EXPECT_EQ((std::vector<std::string>{"t@15"}), log);
    timer->set(10);
    timer->cancel();
    scheduler.advance(100);
    EXPECT_EQ(1U, log.size());
    // A delay of 0 does not fire inside set. It falls due at the present time, 15 + 100 = 115, and
    // an advance of 0 is enough to deliver it.
    timer->set(0);
    scheduler.advance(0);
    EXPECT_EQ((std::vector<std::string>{"t@15", "t@115"}), log);
}

TEST(ManualScheduler, CallbackMayReArmOrDeleteItsOwnTimer)
{
    ManualScheduler scheduler;
    std::vector<std::string> log;
    LoggingTimerCallback rearming("r", scheduler, log, 1000), deleting("d", scheduler, log, 7);
    std::unique_ptr<zg::v1_scheduler::Timer> rearmed(scheduler.createTimer("r", &rearming));
    // A raw pointer, because the timer's own callback deletes it; a smart pointer would delete it
    // a second time.
    zg::v1_scheduler::Timer* deleted = scheduler.createTimer("d", &deleting);
    // A set made inside the callback wins over the returned delay of 1000: the timer fires at 10,
    // then at 13, and is next due at 16, which leaves 2 at time 14.
    rearming.onSignal = [&] { rearmed->set(3); };
    // The callback still returns 7 after its timer is gone. The scheduler must notice the deletion
    // and neither touch the timer nor re-arm it, or a "d@17" would be planned on freed memory.
    deleting.onSignal = [&] { delete deleted; };
    rearmed->set(10);
    deleted->set(10);
    scheduler.advance(14);
    EXPECT_EQ((std::vector<std::string>{"r@10", "d@10", "r@13"}), log);
    EXPECT_EQ(1U, scheduler.liveTimers());
    EXPECT_EQ(2U, rearmed->remaining());
}

TEST(ManualScheduler, TimerOutlivingTheSchedulerIsInert)
{
    std::vector<std::string> log;
    std::unique_ptr<zg::v1_scheduler::Timer> timer;
    auto scheduler = std::make_unique<ManualScheduler>();
    LoggingTimerCallback callback("t", *scheduler, log);
    timer.reset(scheduler->createTimer("t", &callback));
    timer->set(10);
    // The scheduler goes first while the timer is armed. From here the timer must not reach back
    // to it: set still answers true but arms nothing, and deleting the timer at the end of the
    // test has to work as well.
    scheduler.reset();
    EXPECT_FALSE(timer->isSet());
    EXPECT_EQ(0U, timer->remaining());
    EXPECT_TRUE(timer->set(5));
    EXPECT_FALSE(timer->isSet());
}

TEST(ManualScheduler, CallbackQueue)
{
    struct Case
    {
        char const* what;
        std::vector<std::string> operations;  // "+x" adds x, "-x" removes x
        std::vector<std::string> ran;
    };
    // Each queued entry is one run, so adding twice runs twice, while a single remove takes out
    // all entries of that callback and keeps the order of the rest.
    Case const cases[] = {
        {"a callback queued twice runs twice", {"+a", "+a"}, {"a", "a"}},
        {"remove cancels every queued run", {"+a", "+a", "-a"}, {}},
        {"remove leaves other callbacks", {"+a", "+b", "-a"}, {"b"}},
        {"queue order is kept", {"+b", "+a", "+b"}, {"b", "a", "b"}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        ManualScheduler scheduler;
        std::vector<std::string> log;
        CountingCallback a("a", &log), b("b", &log);
        for (std::string const& op : c.operations) {
            CountingCallback* target = op[1] == 'a' ? &a : &b;
            if (op[0] == '+')
                scheduler.addCallback(target);
            else
                scheduler.removeCallback(target);
        }
        EXPECT_EQ(c.ran.size(), scheduler.drainCallbacks());
        EXPECT_EQ(c.ran, log);
        EXPECT_EQ(0U, scheduler.pendingCallbacks());
    }
}

TEST(ManualScheduler, CallbackQueuedDuringARoundRunsInTheNextRound)
{
    ManualScheduler scheduler;
    std::vector<std::string> log;
    CountingCallback self("self", &log), removed("removed", &log);
    // A drain runs what was queued when it began. self queues itself again in its first two runs
    // and stops in the third, which gives three drains of 1 and a last one of 0. Were the new
    // entry run in the same round, the first drain would return 3.
    self.onRun = [&] {
        // removed is queued in the same round but behind self, so taking it out here must still
        // stop it. In later rounds it is no longer queued and removing it does nothing.
        scheduler.removeCallback(&removed);
        if (self.runs < 3)
            scheduler.addCallback(&self);
    };
    scheduler.addCallback(&self);
    scheduler.addCallback(&removed);
    EXPECT_EQ(1U, scheduler.drainCallbacks());
    EXPECT_EQ(1U, scheduler.drainCallbacks());
    EXPECT_EQ(1U, scheduler.drainCallbacks());
    EXPECT_EQ(0U, scheduler.drainCallbacks());
    EXPECT_EQ((std::vector<std::string>{"self", "self", "self"}), log);
}

TEST(ManualScheduler, HostThreadsQueueCallbacksWhileTheTestDrains)
{
    ManualScheduler scheduler;
    CountingCallback callback("c");
    constexpr int kThreads = 4;
    constexpr int kEach = 200;
    constexpr int kTotal = kThreads * kEach;
    std::vector<std::thread> hosts;
    hosts.reserve(kThreads);
    for (int i = 0; i < kThreads; ++i)
        hosts.emplace_back([&] {
            for (int n = 0; n < kEach; ++n) {
                scheduler.addCallback(&callback);
                scheduler.stopRequest();
            }
        });
    std::size_t ran = 0;
    bool arrived = true;
    // The loop ends once all 800 callbacks have run, or when 10 s pass without a new one, so a
    // lost callback fails the test instead of hanging it. The number per drain varies with the
    // threads' timing.
    while (arrived && ran < static_cast<std::size_t>(kTotal)) {
        arrived = scheduler.waitForPendingCallbacks(1, std::chrono::seconds(10));
        ran += scheduler.drainCallbacks();
    }
    // Joining comes before the checks because a host thread requests its stop after adding its
    // callback, so the last stops may still be under way when the last callback has run.
    for (std::thread& host : hosts)
        host.join();
    EXPECT_TRUE(arrived);
    EXPECT_EQ(kTotal, callback.runs);
    EXPECT_EQ(kTotal, scheduler.stopRequests());
}

TEST(ManualScheduler, ThreadsAndSignalsAreRefused)
{
    ManualScheduler scheduler;
    // This scheduler offers no simulation threads or signals and says so with null, which callers
    // have to be ready for.
    EXPECT_EQ(nullptr, scheduler.createThread("t", nullptr));
    EXPECT_EQ(nullptr, scheduler.createThreadSignal("s"));
    EXPECT_EQ(nullptr, scheduler.getCurrentThread());
}

TEST(ManualScheduler, TimeInSecondsAndNextSyncPoint)
{
    ManualScheduler scheduler;
    std::vector<std::string> log;
    LoggingTimerCallback callback("t", scheduler, log);
    std::unique_ptr<zg::v1_scheduler::Timer> timer(scheduler.createTimer("t", &callback));
    scheduler.advance(2000000000000);  // 2 s
    EXPECT_DOUBLE_EQ(2.0, scheduler.getCurrentSimulationTimeSeconds());
    EXPECT_EQ(0U, scheduler.getNextSyncPoint(0));
    timer->set(500);
    // The answer is the distance to the next timer and not its absolute time: the clock already
    // stands at 2000000000000. With no timer armed the answer was 0.
    EXPECT_EQ(500U, scheduler.getNextSyncPoint(0));
}

}  // namespace manual_scheduler_test
