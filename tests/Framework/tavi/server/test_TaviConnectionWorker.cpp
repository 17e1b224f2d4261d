// A connection's worker thread as its owner stops it: at once when idle,
// after the message in hand, and not beyond a bound when the handler waits
// for what does not come.

#include "Framework/tavi/server/TaviConnectionWorker.h"
#include "Framework/tavi/server/TaviEventThread.h"

#include "support/ServerTestSupport.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <gtest/gtest.h>
#include <mutex>

namespace tavi {
namespace impl {
namespace {

/// A handler that waits until the test lets it go.
struct Gate
{
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false;
    bool open = false;

    void pass()
    {
        std::unique_lock<std::mutex> lock(mutex);
        entered = true;
        changed.notify_all();
        changed.wait(lock, [this] { return open; });
    }
    void waitEntered()
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [this] { return entered; });
    }
    void release()
    {
        std::lock_guard<std::mutex> lock(mutex);
        open = true;
        changed.notify_all();
    }
};

TEST(TaviConnectionWorker, StopGivesUpOnAHandlerThatDoesNotReturnWithinItsBound)
{
    Gate gate;
    std::atomic<int> handled{0};
    TaviConnectionWorker worker(
        [&](uint64_t const*, size_t) {
            gate.pass();
            ++handled;
        },
        nullptr, 16, 1 << 20);
    uint64_t const message[1] = {0};
    ASSERT_TRUE(worker.post(message, 1));
    ASSERT_TRUE(worker.post(message, 1));
    gate.waitEntered();
    EXPECT_FALSE(worker.stop(nullptr, std::chrono::milliseconds(100)));
    EXPECT_TRUE(worker.isBusy());
    // Once the handler returns, the dropped second message is not handled
    // and an unbounded stop ends the thread.
    gate.release();
    EXPECT_TRUE(worker.stop(nullptr));
    EXPECT_EQ(1, handled.load());
    EXPECT_TRUE(worker.stop(nullptr, std::chrono::milliseconds(0)));
}

// Each message posted to an idle worker starts a thread after the one
// before has ended; finishing takes one more.
TEST(TaviConnectionWorker, AnIdleWorkerStartsAgainForLaterWorkAndFinishesOnItsThread)
{
    std::atomic<int> handled{0};
    std::atomic<int> handledOffWorker{0};
    std::atomic<int> finishedCalls{0};
    std::atomic<bool> lastOnWorker{false};
    TaviConnectionWorker worker(
        [&](uint64_t const* words, size_t) {
            if (!TaviConnectionWorker::isWorkerThread())
                ++handledOffWorker;
            handled = static_cast<int>(words[0]);
        },
        [&] { ++finishedCalls; }, 16, 1 << 20);
    for (uint64_t round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        uint64_t const message[1] = {round};
        ASSERT_TRUE(worker.post(message, 1));
        ASSERT_TRUE(test::waitUntil([&] { return !worker.isBusy(); }));
        EXPECT_EQ(static_cast<int>(round), handled.load());
    }
    worker.finish([&] { lastOnWorker = TaviConnectionWorker::isWorkerThread(); });
    ASSERT_TRUE(test::waitUntil([&] { return finishedCalls.load() == 1; }));
    EXPECT_TRUE(worker.isFinished());
    EXPECT_TRUE(lastOnWorker.load());
    EXPECT_EQ(0, handledOffWorker.load());
    uint64_t const late[1] = {4};
    EXPECT_FALSE(worker.post(late, 1));
    EXPECT_TRUE(worker.stop(nullptr));
    EXPECT_EQ(3, handled.load());
}

TEST(TaviConnectionWorker, WaitDeliveringEndsWhenDoneOrAtItsBound)
{
    EXPECT_TRUE(TaviEventThread::waitDelivering(
        nullptr, [] { return true; }, std::chrono::milliseconds(0)));
    auto const start = std::chrono::steady_clock::now();
    EXPECT_FALSE(TaviEventThread::waitDelivering(
        nullptr, [] { return false; }, std::chrono::milliseconds(50)));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
    int calls = 0;
    EXPECT_TRUE(TaviEventThread::waitDelivering(
        nullptr, [&calls] { return ++calls == 3; }, std::chrono::milliseconds::max()));
}

}  // namespace
}  // namespace impl
}  // namespace tavi
