// A connection's worker thread as its owner stops it: at once when idle,
// after the message in hand, and not beyond a bound when the handler waits
// for what does not come.

#include "Framework/tavi/server/TaviConnectionWorker.h"
#include "Framework/tavi/server/TaviEventThread.h"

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
