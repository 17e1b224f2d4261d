/*
 * Tests who completes and who destroys an event that one thread hands to another. The originator
 * creates the event with new and calls wait; the other side calls execute, which runs the action,
 * or cancel. wait returns false once the event is complete and true when it gave up: 0 waits
 * without limit, a positive number is a limit in milliseconds, and a negative one does not wait
 * for completion. The party that comes second destroys a waitable event, so neither may touch it
 * after its own call. The counts therefore live in a Tally outside the event.
 */
#include "Framework/zg/support/AsyncEvent.h"
#include "Framework/zg/support/Runnable.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace {

// Counts runs and destructions of an event that the test cannot touch after
// the hand-over.
struct Tally
{
    // Written on the serving thread and read on the test's, hence atomic.
    std::atomic<int> runs{0};
    std::atomic<int> destroyed{0};
    std::thread::id runOn;
};

class CountingEvent : public ZGAsyncEvent
{
public:
    CountingEvent(bool waitable, Tally& tally, bool result = true)
        : ZGAsyncEvent(waitable), tally_(tally), result_(result)
    {
    }
    // Must run exactly once per event. The tally is held by reference and so has to outlive the
    // event.
    ~CountingEvent() override { ++tally_.destroyed; }

protected:
    bool run() override
    {
        tally_.runOn = std::this_thread::get_id();
        ++tally_.runs;
        return result_;
    }

private:
    Tally& tally_;
    // What run returns, and so what execute is expected to hand back when the action ran.
    bool result_;
};

// The simulation thread's side: a queue served on a thread of its own, as the
// engine serves its debug queue (execute, or cancel when rejecting).
class SimulationThread
{
public:
    SimulationThread() : thread_([this] { serve(); }) {}
    ~SimulationThread()
    {
        {
            // Set under the lock, or the server could check its condition, miss the flag and then
            // sleep through the notification.
            std::lock_guard<std::mutex> guard(lock_);
            stopping_ = true;
        }
        wake_.notify_one();
        // The server empties its queue before it leaves, so events posted earlier are still
        // completed here.
        thread_.join();
    }

    void post(zg::AsyncEvent* event, bool reject)
    {
        {
            std::lock_guard<std::mutex> guard(lock_);
            queue_.push_back({event, reject});
        }
        wake_.notify_one();
    }

    std::thread::id id() const { return thread_.get_id(); }

private:
    struct Item
    {
        zg::AsyncEvent* event;
        bool reject;
    };

    void serve()
    {
        std::unique_lock<std::mutex> guard(lock_);
        for (;;) {
            wake_.wait(guard, [this] { return stopping_ || !queue_.empty(); });
            // Stopping takes effect only with an empty queue: if two events are queued when
            // stopping_ is set, both are served first.
            if (queue_.empty())
                return;
            Item item = queue_.front();
            queue_.pop_front();
            // Served without the lock, so that post does not block while an action runs.
            guard.unlock();
            if (item.reject)
                item.event->cancel();
            else
                item.event->execute();
            guard.lock();
        }
    }

    std::mutex lock_;
    std::condition_variable wake_;
    std::deque<Item> queue_;
    bool stopping_ = false;
    // Declared last: the thread starts in the constructor and uses the members above at once, so
    // they must exist by then.
    std::thread thread_;
};

class RecordingRunnable : public zg::Runnable
{
public:
    void run() override
    {
        ranOn = std::this_thread::get_id();
        ++runs;
    }
    // Plain members: the test reads them after wait has returned, when the run is over.
    std::thread::id ranOn;
    int runs = 0;
};

// The originator posts from its own thread; the simulation thread executes
// the runnable once, or cancels it and it never runs.
TEST(AsyncEvent, RunnableRunsOnceOnTheSimulationThreadUnlessCancelled)
{
    const struct
    {
        char const* label;
        bool cancel;
        int runs;
    } cases[] = {{"executed", false, 1}, {"cancelled", true, 0}};
    for (auto const& c : cases) {
        SCOPED_TRACE(c.label);
        SimulationThread simulation;
        RecordingRunnable runnable;
        auto* event = new ZGRunnableVOKAEvent(&runnable);
        simulation.post(event, c.cancel);
        // runnable goes out of scope before simulation is joined, so this unlimited wait is what
        // keeps it alive until the event has used it.
        EXPECT_FALSE(event->wait(0));
        EXPECT_EQ(c.runs, runnable.runs);
        if (c.runs != 0) {
            EXPECT_EQ(simulation.id(), runnable.ranOn);
            EXPECT_NE(std::this_thread::get_id(), runnable.ranOn);
        }
    }
}

TEST(AsyncEvent, RunnableEventWithoutRunnableCompletes)
{
    SimulationThread simulation;
    // A null runnable still has to complete the event, or the unlimited wait below would hang.
    auto* event = new ZGRunnableVOKAEvent(nullptr);
    simulation.post(event, false);
    EXPECT_FALSE(event->wait(0));
}

// What the simulation thread does and when, against the originator's wait.
enum class Outcome
{
    Execute,
    Cancel,
};

struct WaitCase
{
    char const* name;
    Outcome outcome;
    bool completeBeforeWait;  // else after wait returned
    std::int32_t milliseconds;
    // What wait must return: true when it stopped waiting before the event was completed.
    bool gaveUp;
    int runs;
};

class AsyncEventWait : public testing::TestWithParam<WaitCase>
{};

TEST_P(AsyncEventWait, OnePartyDestroysTheEvent)
{
    WaitCase const& c = GetParam();
    Tally tally;
    auto* event = new CountingEvent(true, tally);
    auto complete = [&] {
        // On a thread of its own, as the simulation thread does it.
        std::thread simulation([&] {
            if (c.outcome == Outcome::Execute)
                event->execute();
            else
                event->cancel();
        });
        // Joining here puts the completion wholly before or wholly after the wait, so each row
        // tests one fixed order.
        simulation.join();
    };
    if (c.completeBeforeWait)
        complete();
    EXPECT_EQ(c.gaveUp, event->wait(c.milliseconds));
    if (!c.completeBeforeWait)
        complete();
    // An abandoned event is not run. In TimedWaitExpiresThenExecute, wait(10) returns true; the
    // later execute skips the action and destroys the event, which gives 0 runs and 1 destruction.
    EXPECT_EQ(c.runs, tally.runs.load());
    EXPECT_EQ(1, tally.destroyed.load());
}

WaitCase const waitCases[] = {
    {"ExecutedThenUnlimitedWait", Outcome::Execute, true, 0, false, 1},
    {"CancelledThenUnlimitedWait", Outcome::Cancel, true, 0, false, 0},
    {"ExecutedThenTimedWait", Outcome::Execute, true, 10, false, 1},
    {"ExecutedThenNegativeWait", Outcome::Execute, true, -1, false, 1},
    {"CancelledThenNegativeWait", Outcome::Cancel, true, -1, false, 0},
    {"TimedWaitExpiresThenExecute", Outcome::Execute, false, 10, true, 0},
    {"TimedWaitExpiresThenCancel", Outcome::Cancel, false, 10, true, 0},
    {"NegativeWaitThenExecute", Outcome::Execute, false, -1, true, 0},
    {"NegativeWaitThenCancel", Outcome::Cancel, false, -5, true, 0},
};

// The row names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, AsyncEventWait, testing::ValuesIn(waitCases),
                         [](testing::TestParamInfo<WaitCase> const& info) { return info.param.name; });

TEST(AsyncEvent, UnlimitedWaitSeesLaterCompletion)
{
    for (Outcome outcome : {Outcome::Execute, Outcome::Cancel}) {
        SCOPED_TRACE(outcome == Outcome::Execute ? "execute" : "cancel");
        Tally tally;
        auto* event = new CountingEvent(true, tally);
        std::thread simulation([&] {
            // Gives the wait time to begin first; the expectations hold in the other order too.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (outcome == Outcome::Execute)
                event->execute();
            else
                event->cancel();
        });
        EXPECT_FALSE(event->wait(0));
        // Joined before the tally is read and goes out of scope, as the thread may still be inside
        // execute or cancel when wait returns.
        simulation.join();
        EXPECT_EQ(outcome == Outcome::Execute ? 1 : 0, tally.runs.load());
        EXPECT_EQ(1, tally.destroyed.load());
    }
}

TEST(AsyncEvent, TimedWaitSeesCompletionWithinTheLimit)
{
    Tally tally;
    auto* event = new CountingEvent(true, tally);
    std::thread simulation([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        event->execute();
    });
    // A minute is far more than the 20 ms the thread sleeps, so a slow machine does not turn this
    // into an expired wait.
    EXPECT_FALSE(event->wait(60000));
    simulation.join();
    EXPECT_EQ(1, tally.runs.load());
    EXPECT_EQ(1, tally.destroyed.load());
}

// The action runs under the event's lock: an originator whose limit runs out
// while the action runs waits for it and finds the event executed.
class SlowEvent : public ZGAsyncEvent
{
public:
    SlowEvent(std::atomic<bool>& started, Tally& tally) : ZGAsyncEvent(true), started_(started), tally_(tally) {}
    ~SlowEvent() override { ++tally_.destroyed; }

protected:
    bool run() override
    {
        // Tells the test that the action has begun, so that its wait starts after that.
        started_ = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // Counted after the sleep: a count of 1 means the action has got past it, not merely
        // begun.
        ++tally_.runs;
        return true;
    }

private:
    std::atomic<bool>& started_;
    Tally& tally_;
};

TEST(AsyncEvent, LimitExpiringDuringTheActionReportsCompletion)
{
    std::atomic<bool> started{false};
    Tally tally;
    auto* event = new SlowEvent(started, tally);
    std::thread simulation([&] { event->execute(); });
    while (!started)
        std::this_thread::yield();
    // The limit of 5 ms runs out long before the action's 100 ms do. The count is read before the
    // join, so the wait alone must have outlasted the action.
    EXPECT_FALSE(event->wait(5));
    EXPECT_EQ(1, tally.runs.load());
    simulation.join();
    EXPECT_EQ(1, tally.destroyed.load());
}

// With no waiter, the completing call owns the event: execute or cancel destroys it, also when the
// action returns false.
TEST(AsyncEvent, EventThatIsNotWaitable)
{
    struct Case
    {
        char const* name;
        Outcome outcome;
        bool result;
        // Compared in the execute rows; the cancel row does not look at it.
        bool executeResult;
        int runs;
    };
    Case const cases[] = {
        {"execute, action true", Outcome::Execute, true, true, 1},
        {"execute, action false", Outcome::Execute, false, false, 1},
        {"cancel", Outcome::Cancel, true, false, 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        Tally tally;
        auto* event = new CountingEvent(false, tally, c.result);
        // Nothing to wait for: returns at once and leaves the event alone.
        EXPECT_FALSE(event->wait(0));
        EXPECT_EQ(0, tally.destroyed.load());
        if (c.outcome == Outcome::Execute)
            EXPECT_EQ(c.executeResult, event->execute());
        else
            event->cancel();
        EXPECT_EQ(c.runs, tally.runs.load());
        EXPECT_EQ(1, tally.destroyed.load());
    }
}

TEST(AsyncEvent, ExecuteReturnsTheActionsResult)
{
    for (bool result : {true, false}) {
        Tally tally;
        auto* event = new CountingEvent(true, tally, result);
        EXPECT_EQ(result, event->execute());
        // An action that returned false still completes the event: wait reports whether it gave
        // up, not the action's result.
        EXPECT_FALSE(event->wait(0));
    }
    Tally tally;
    auto* abandoned = new CountingEvent(true, tally, true);
    EXPECT_TRUE(abandoned->wait(-1));
    // The action would return true, but the event was given up, so execute skips it and returns
    // false. The same call destroys the event.
    EXPECT_FALSE(abandoned->execute());
    EXPECT_EQ(0, tally.runs.load());
    EXPECT_EQ(1, tally.destroyed.load());
}

}  // namespace
