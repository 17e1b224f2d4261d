/*
 * Runs the os_ wrappers for events, mutexes, condition variables, thread names, thread ids and
 * clocks against real threads, with short sleeps to bring about the wanted order. An event wait
 * answers true when its time ran out and false when it was signalled, and the event tests are
 * built on that sense. Threads reach the handles by reference, so they are joined before a handle
 * is released. The fork test works through a child's exit code, because the child's own
 * expectations would not reach this process.
 */
#include "Framework/zg/support/OSSync.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// The steady clock does not jump when the wall clock is set. The cast truncates, so 49.9 ms reads
// as 49.
long long millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

struct EventCase
{
    char const* label;
    bool manualReset;
    bool initiallySignalled;
    bool firstWaitTimesOut;
    bool secondWaitTimesOut;  // the event stays signalled only with manual reset
};

TEST(OSSync, EventWaitWithTimeOut)
{
    EventCase const cases[] = {
        {"manual reset, signalled", true, true, false, false},
        {"auto reset, signalled", false, true, false, true},
        {"manual reset, not signalled", true, false, true, true},
        {"auto reset, not signalled", false, false, true, true},
    };
    for (EventCase const& c : cases) {
        SCOPED_TRACE(c.label);
        os_event_t event;
        os_event_create(&event, c.manualReset, c.initiallySignalled);
        // A zero time-out polls without blocking. With auto reset and an initial signal the first
        // wait answers false and uses the signal up, so the second answers true; with manual reset
        // both answer false.
        EXPECT_EQ(c.firstWaitTimesOut, os_event_wait(event, 0));
        EXPECT_EQ(c.secondWaitTimesOut, os_event_wait(event, 0));
        os_close_handle(event);
    }
}

TEST(OSSync, ResetEventTimesOutAfterItsTime)
{
    os_event_t event;
    os_event_create(&event, true, true);
    // The event starts signalled, so the wait below can only run its full time if this reset took
    // effect.
    EXPECT_EQ(0, os_event_reset(event));
    Clock::time_point const start = Clock::now();
    EXPECT_TRUE(os_event_wait(event, 50));
    // The bound is 45 for a 50 ms wait, which leaves room for truncation and a slightly early
    // wake-up.
    EXPECT_GE(millisecondsSince(start), 45);
    os_close_handle(event);
}

TEST(OSSync, ManualResetReleasesEveryWaiterAutoResetOne)
{
    for (bool manualReset : {true, false}) {
        SCOPED_TRACE(manualReset ? "manual reset" : "auto reset");
        os_event_t event;
        os_event_create(&event, manualReset, false);
        std::atomic<int> released{0};
        std::thread waiters[3];
        for (std::thread& waiter : waiters) {
            waiter = std::thread([&] {
                // Only a signalled wait is counted. The 2000 ms limit ends the thread even if no
                // signal reaches it, so a failing test cannot hang in the join.
                if (!os_event_wait(event, 2000))
                    ++released;
            });
        }
        // Gives the three threads time to be waiting before the single set.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(0, os_event_set(event));
        int const expected = manualReset ? 3 : 1;
        // Polls up to 400 times 5 ms, about two seconds, and stops as soon as the expected count
        // is reached.
        for (int wait = 0; wait < 400 && released.load() < expected; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));  // room for a wrong extra release
        EXPECT_EQ(expected, released.load());
        // Release the rest so that every thread ends.
        for (int wait = 0; wait < 400 && released.load() < 3; ++wait) {
            // With auto reset one set lets one waiter go, so it is repeated until all three are
            // counted. With manual reset the count is normally three already and the loop does not
            // run.
            os_event_set(event);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        for (std::thread& waiter : waiters)
            waiter.join();
        os_close_handle(event);
    }
}

TEST(OSSync, WaitForeverReturnsWhenSetFromAnotherThread)
{
    os_event_t event;
    os_event_create(&event, false, false);
    std::thread setter([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        os_event_set(event);
    });
    // It does not matter which thread is first: a set that comes before the wait leaves the event
    // signalled, and the wait then returns at once.
    EXPECT_FALSE(os_event_wait_forever(event));
    setter.join();
    EXPECT_TRUE(os_event_wait(event, 0));  // taken by the wait
    os_close_handle(event);
}

TEST(OSSync, MutexIsRecursiveAndExcludesOtherThreads)
{
    os_mutex_t mutex;
    os_mutex_create(&mutex);
    std::atomic<bool> entered{false};
    std::thread other;
    {
        os_lock_guard outer(mutex, "test");
        // The owner now holds two levels, one from the guard and one from this call. The unlock
        // further down gives back only this one.
        os_mutex_lock(mutex);  // re-entered by the owner
        other = std::thread([&] {
            os_lock_guard guard(mutex, "other");
            entered = true;
        });
        // Time for the other thread to reach its guard and block there.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        os_mutex_unlock(mutex);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_FALSE(entered.load()) << "the mutex must stay held until the outer lock leaves";
    }
    // Joined only after the guard's scope has ended. A join inside it would deadlock, as the other
    // thread needs the mutex to finish.
    other.join();
    EXPECT_TRUE(entered.load());
    os_mutex_lock(mutex);  // the other thread has let go
    os_mutex_unlock(mutex);
    os_mutex_destroy(mutex);
}

TEST(OSSync, ConditionWakesWaiterWithMutexRetaken)
{
    os_mutex_t mutex;
    os_mutex_create(&mutex);
    os_cond_t cond;
    os_cond_create(&cond);
    // A plain bool is enough, because both threads touch it only while they hold the mutex.
    bool ready = false;
    std::thread waiter([&] {
        os_mutex_lock(mutex);
        // The loop covers wake-ups without a broadcast, and also a broadcast sent before this
        // thread took the mutex: ready is then true already and no wait happens.
        while (!ready)
            EXPECT_EQ(0, os_cond_wait(cond, mutex));
        os_mutex_unlock(mutex);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    os_mutex_lock(mutex);
    ready = true;
    os_cond_broadcast(cond);
    os_mutex_unlock(mutex);
    waiter.join();
    // Freed only after the join, when no thread can still be waiting on it.
    os_free_block(cond);
    os_mutex_destroy(mutex);
}

std::string threadName(pthread_t thread)
{
    char name[64] = {};
    pthread_getname_np(thread, name, sizeof name);
    return name;
}

TEST(OSSync, ThreadNamesAreCutToFifteenCharacters)
{
    struct Case
    {
        char const* name;
        char const* expected;
    } const cases[] = {
        {"VLM RTC Worker", "VLM RTC Worker"},
        {"123456789012345", "123456789012345"},
        {"1234567890123456789", "123456789012345"},
        {"", ""},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        std::thread worker([&] {
            // With a null handle the call names the calling thread, so the name is set and read
            // back inside the worker.
            os_set_thread_name(nullptr, c.name);
            EXPECT_EQ(c.expected, threadName(pthread_self()));
        });
        worker.join();
        // The sleep keeps the thread alive while it is named and queried from outside through its
        // handle.
        std::thread other([] { std::this_thread::sleep_for(std::chrono::milliseconds(50)); });
        pthread_t handle = other.native_handle();
        os_set_thread_name(&handle, c.name);
        EXPECT_EQ(c.expected, threadName(handle));
        other.join();
    }
}

}  // namespace

TEST(OSSync, ThreadIdsAreTheSystemsAndDifferPerThread)
{
    // The main thread's id is the process id, asked once or many times.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(os_current_thread_id(), static_cast<std::uint32_t>(getpid()));
    std::uint32_t other = 0;
    std::uint32_t otherAgain = 0;
    long systemsId = 0;
    std::thread([&] {
        other = os_current_thread_id();
        otherAgain = os_current_thread_id();
        // The kernel's own answer for this thread, used as the reference for the wrapper's.
        systemsId = syscall(SYS_gettid);
    }).join();
    EXPECT_EQ(other, static_cast<std::uint32_t>(systemsId));
    EXPECT_EQ(otherAgain, other);
    EXPECT_NE(other, os_current_thread_id());
}

// A child forked from a thread that has asked its id before answers with its
// own: the main thread's id is the child's process id. Forked from a second
// thread as well, whose id differs from the parent's process id.
TEST(OSSync, ForkedChildAnswersItsOwnThreadId)
{
    // Yields 0 when the child's id matches, 1 when it does not, and -1 when the child did not exit
    // normally.
    auto forkAndAsk = [] {
        std::uint32_t const parentId = os_current_thread_id();
        pid_t const child = fork();
        if (child == 0) {
            std::uint32_t const id = os_current_thread_id();
            // The forking thread is the child's only thread, so its id must equal the child's
            // process id. _exit leaves without running the exit handlers inherited from the test
            // program.
            _exit(id == static_cast<std::uint32_t>(getpid()) && id != parentId ? 0 : 1);
        }
        int status = -1;
        EXPECT_EQ(waitpid(child, &status, 0), child);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    EXPECT_EQ(forkAndAsk(), 0) << "forked from the main thread";
    int fromSecondThread = -1;
    std::thread([&] { fromSecondThread = forkAndAsk(); }).join();
    EXPECT_EQ(fromSecondThread, 0) << "forked from a second thread";
}

TEST(OSSync, CounterAndTickCountShareOneMonotonicClock)
{
    EXPECT_EQ(os_performance_frequency(), 1000000000u);
    std::uint64_t const ticksBefore = os_tick_count_ms();
    std::uint64_t const before = os_performance_counter();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::uint64_t const after = os_performance_counter();
    std::uint64_t const ticksAfter = os_tick_count_ms();
    EXPECT_GE(after - before, 20000000u);
    // Each tick value is the counter cut to whole milliseconds, and the tick readings enclose the
    // counter readings. With counters of 5,900,000 and 26,100,000 the right side is 20, while
    // ticks of 5 and 26 give 21.
    EXPECT_GE(ticksAfter - ticksBefore, (after - before) / 1000000u);
    EXPECT_LE(ticksBefore, before / 1000000u);
    EXPECT_GE(ticksAfter, after / 1000000u);
}
