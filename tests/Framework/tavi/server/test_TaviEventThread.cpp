// The event thread that drives the TCP server and the service client.
#include "Framework/tavi/server/TaviChannelRegistry.h"
#include "Framework/tavi/server/TaviConnectionWorker.h"
#include "Framework/tavi/server/TaviEventThread.h"
#include "Framework/zg/support/LockOrder.h"

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace tavi {
namespace impl {
namespace tavi_event_thread_test {

/// Records the calls it gets; waitForEvent blocks until work is posted or
/// the wait is stopped.
class RecordingTarget : public TaviProcessEventsInterface
{
public:
    void onThreadStarted() override { record("started"); }
    void processEvents() override
    {
        record("process");
        // The hook runs with mutex_ free, since record() has already released it, so a hook may
        // call back into the target. The round is counted by then: waitForProcessed(1) can return
        // before the first hook has finished.
        if (onProcess)
            onProcess();
    }
    void waitForEvent() override
    {
        record("wait");
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return pending_ > 0 || stopped_; });
        // Posts are counted, so one made before the wait begins is not lost, and two posts let two
        // waits return. One return uses up one post.
        if (pending_ > 0)
            --pending_;
        // A stop ends one wait. If it comes before the wait, the flag stays set until the wait
        // sees it; clearing it here lets a later wait block again.
        stopped_ = false;
    }
    void stopWaitForEvent() override
    {
        // record() locks mutex_ itself, and a std::mutex must not be locked twice by one thread,
        // so the call is recorded before the lock is taken. The same order holds in
        // waitForEvent().
        record("stop");
        std::lock_guard<std::mutex> lock(mutex_);
        stopped_ = true;
        changed_.notify_all();
    }
    void onBeforeWait() override { record("before"); }
    void onAfterWait() override { record("after"); }

    void post()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++pending_;
        changed_.notify_all();
    }
    void waitForProcessed(size_t count)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return processed_ >= count; });
    }
    std::vector<std::string> calls()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return calls_;
    }

    std::function<void()> onProcess;

private:
    void record(char const* call)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        calls_.push_back(call);
        if (std::string(call) == "process")
            ++processed_;
        // The event thread in waitForEvent() and the test in waitForProcessed() share changed_
        // with different conditions. Waking just one waiter could pick the one whose condition is
        // still false.
        changed_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> calls_;
    size_t pending_ = 0;
    size_t processed_ = 0;
    bool stopped_ = false;
};

TEST(TaviEventThread, ProcessesEachEventItWaitedForUntilStopped)
{
    RecordingTarget target;
    {
        TaviEventThread thread(&target, "TcpServerSock");
        target.post();
        target.waitForProcessed(1);
        target.post();
        target.waitForProcessed(2);
        EXPECT_FALSE(thread.isFinished());
    }
    // The block above has destroyed the thread object, so the list is read after the stop has been
    // recorded.
    const std::vector<std::string> calls = target.calls();
    const std::vector<std::string> firstRounds = {"started", "before", "wait",  "after",   "process",
                                                  "before",  "wait",   "after", "process", "before"};
    ASSERT_GE(calls.size(), firstRounds.size());
    // Just the first ten calls are compared in order: two full rounds and the "before" of the
    // third. After that "stop" comes from the destroying thread and may fall on either side of the
    // last "wait", so of the rest only the closing "after" is checked.
    EXPECT_EQ(firstRounds, std::vector<std::string>(calls.begin(), calls.begin() + firstRounds.size()));
    EXPECT_EQ("after", calls.back());
}

TEST(TaviEventThread, AStopRequestedAtOnceAllowsAtMostOneRound)
{
    RecordingTarget target;
    {
        TaviEventThread thread(&target, "ServiceClientSock");
    }
    std::vector<std::string> calls = target.calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ("started", calls.front());
    // The stop may come before the thread reaches its first wait or during it, so a count of 0 is
    // as right as 1. "started" must be there in both cases.
    EXPECT_LE(std::count(calls.begin(), calls.end(), "wait"), 1);
    EXPECT_LE(std::count(calls.begin(), calls.end(), "process"), 1);
    EXPECT_EQ(1, std::count(calls.begin(), calls.end(), "stop"));
}

TEST(TaviEventThread, MayBeDestroyedOnItsOwnThread)
{
    // The thread outlives the test by its last few steps, which may still be
    // returning through the target.
    static RecordingTarget target;
    auto thread = std::make_unique<TaviEventThread>(&target, "TcpServerSock");
    std::mutex mutex;
    std::condition_variable done;
    bool destroyed = false;
    bool wasEventThread = false;
    // Setting the hook after the thread has started is in order because nothing is processed
    // before the post below: the event thread reads onProcess after its wait returns, and the
    // target's mutex orders that after this write.
    target.onProcess = [&] {
        wasEventThread = thread->isEventThread();
        // The destructor runs here on the very thread it is ending, so it cannot wait for that
        // thread to finish.
        thread.reset();
        std::lock_guard<std::mutex> lock(mutex);
        destroyed = true;
        // Notifying under the lock keeps mutex and done alive long enough: the test cannot get
        // past its wait, and so cannot destroy these locals, until the guard has let go.
        done.notify_all();
    };
    EXPECT_FALSE(thread->isEventThread());
    target.post();
    std::unique_lock<std::mutex> lock(mutex);
    done.wait(lock, [&] { return destroyed; });
    EXPECT_TRUE(wasEventThread);
    // The thread leaves its loop without calling the target again.
    const std::vector<std::string> calls = target.calls();
    // A call to stopWaitForEvent() would have been recorded after "process", so this also checks
    // that a destruction on the thread itself does not make one.
    EXPECT_EQ("process", calls.back());
}

/// Runs `work` once, on the event thread, under the thread object's lock.
class StartingTarget : public TaviProcessEventsInterface
{
public:
    explicit StartingTarget(std::function<void()> work) : work_(std::move(work)) {}
    void onThreadStarted() override { work_(); }
    void processEvents() override {}
    void waitForEvent() override
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // stopped_ is never cleared here, so a stop that comes before this wait still ends it. No
        // event ends it, as this target has no posts.
        changed_.wait(lock, [this] { return stopped_; });
    }
    void stopWaitForEvent() override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopped_ = true;
        changed_.notify_all();
    }

private:
    std::function<void()> work_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool stopped_ = false;
};

// What runs under the thread object's lock waits for no other thread: each
// kind of wait there ends the process, naming the lock and the wait.
TEST(TaviEventThreadDeathTest, AWaitUnderTheThreadObjectsLockEndsTheProcess)
{
    if (!MERIDAN_LOCK_CHECKS)
        GTEST_SKIP() << "this build does not check the lock discipline (MERIDAN_LOCK_CHECKS=0)";
    // In this style the child process runs the test program afresh up to the death statement,
    // instead of going on from a fork of a process that may have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case
    {
        char const* what;
        // Makes the objects and returns the wait itself. It is called inside the death statement,
        // so that in the dying process the objects are made on the test's thread and just the wait
        // runs under the lock.
        std::function<std::function<void()>()> makeWait;
        char const* message;
    };
    const Case cases[] = {
        {"another event thread's stop",
         [] {
             // std::function needs a callable that can be copied, which a captured unique_ptr
             // would prevent; hence the shared_ptr around it. The returned lambda also holds
             // target, because the inner thread keeps a plain pointer to it.
             auto other = std::make_shared<std::unique_ptr<TaviEventThread>>();
             auto target = std::make_shared<StartingTarget>([] {});
             *other = std::make_unique<TaviEventThread>(target.get(), "ServiceClientSock");
             return [other, target] { other->reset(); };
         },
         "FATAL ERROR: the thread waits for an event thread to start while it holds lock \"TaviEventThread\""},
        {"a connection worker's stop",
         [] {
             // Nothing is posted to this worker, yet its stop must end the process: the rule is
             // about waiting under the lock, whether or not there is work to wait for.
             auto worker = std::make_shared<TaviConnectionWorker>([](uint64_t const*, size_t) {}, nullptr, 1, 1);
             return [worker] { worker->stop(nullptr); };
         },
         "FATAL ERROR: the thread waits for a server's thread to end while it holds lock \"TaviEventThread\""},
        {"a channel's removal",
         [] {
             auto channels = std::make_shared<TaviChannelRegistry>();
             uint64_t const id =
                 channels->addChannel(std::make_unique<TaviChannelRegistry::TaviInterfaceChannel>(nullptr));
             return [channels, id] { channels->removeChannel(id); };
         },
         "FATAL ERROR: the thread waits for the deliveries to a channel being removed while it holds lock "
         "\"TaviEventThread\""},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // The message is a regular expression looked for in the child's standard error. Were the
        // wait let through, both objects would be destroyed normally and the statement would fail
        // by not dying.
        EXPECT_DEATH(
            {
                StartingTarget target(c.makeWait());
                TaviEventThread thread(&target, "TcpServerSock");
            },
            c.message);
    }
}

}  // namespace tavi_event_thread_test
}  // namespace impl
}  // namespace tavi
