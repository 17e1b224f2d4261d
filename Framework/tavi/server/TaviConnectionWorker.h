#ifndef FRAMEWORK_TAVI_SERVER_TAVICONNECTIONWORKER_H
#define FRAMEWORK_TAVI_SERVER_TAVICONNECTIONWORKER_H

#include "Framework/zg/support/LockOrder.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tavi {
namespace q0lyn {
class TaviConnectionInterface;
}

namespace impl {

/// The thread on which one connection's messages are handled when their
/// handlers may wait, and on which the connection is finally released.
///
/// A thread that serves connections must never wait for a peer's answer:
/// only it would read that answer, and every other peer would wait with it.
/// The connection hands such a message to its worker instead, and every
/// later message of the peer with it while the worker is busy, so that the
/// peer's messages are still handled one after the other, in the order they
/// arrived. The worker holds a bounded number of messages; beyond the bounds
/// post() refuses.
///
/// The thread is started when work arrives and ends when there is none, so
/// that an idle connection holds no thread. Messages are copied when
/// posted; the handler runs on the worker thread, one message at a time.
///
/// Threads: post, finish and isBusy are the owner's serving thread's (one
/// thread at a time); isFinished any thread; stop and the destructor any
/// thread but the worker's, once nothing posts any more. A stop that gives
/// up leaves the thread running: the object (and whatever its handler uses)
/// must then be kept until the process ends.
class TaviConnectionWorker
{
public:
    /// Handles one posted message on the worker thread; must not throw.
    using Handler = std::function<void(uint64_t const* words, size_t count)>;

    /// `handler` handles the messages; `finished` (may be empty) runs on the
    /// worker thread once isFinished() has become true, so that the owner
    /// learns of it. At most `maxMessages` messages are held, the one being
    /// handled included, and at most `maxWaitingBytes` of those that wait (a
    /// message alone may exceed it).
    TaviConnectionWorker(Handler handler, std::function<void()> finished, size_t maxMessages, size_t maxWaitingBytes);
    /// stop(nullptr) without a bound.
    ~TaviConnectionWorker();
    TaviConnectionWorker(TaviConnectionWorker const&) = delete;
    TaviConnectionWorker& operator=(TaviConnectionWorker const&) = delete;

    /// Whether a message is held (waiting or being handled): every later
    /// message of the connection must then be posted behind it.
    bool isBusy() const { return busy_.load(std::memory_order_acquire); }
    /// Queues a copy of the message of `count` words and starts the thread
    /// when none runs. False, and nothing queued, when the bounds are
    /// reached, finish() has been called or no thread can be started.
    /// `stamp` travels with the message: the handler reads it as
    /// currentStamp().
    bool post(uint64_t const* words, size_t count, uint64_t stamp = 0);
    /// The stamp posted with the message being handled; for the handler,
    /// on the worker thread.
    uint64_t currentStamp() const { return currentStamp_; }
    /// Drops the messages that have not started; once the one being handled
    /// (if any) has returned, runs `last` on the worker thread and ends. The
    /// first call counts. When no thread can be started, `last` runs on the
    /// calling thread.
    void finish(std::function<void()> last);
    /// finish() has been called and its `last` has returned.
    bool isFinished() const { return finished_.load(std::memory_order_acquire); }
    /// Drops the messages that have not started and waits until the thread
    /// has ended (after the message being handled, and after `last` when
    /// finishing), at most `bound`. Meanwhile the calling thread delivers its
    /// own queued messages through `connection` (may be null): the handler
    /// may wait for them. False when the time ran out with the thread still
    /// running (a handler that waits for what will never come): see the
    /// class comment.
    bool stop(q0lyn::TaviConnectionInterface* connection,
              std::chrono::milliseconds bound = std::chrono::milliseconds::max());

    /// Whether the calling thread is a connection worker's.
    static bool isWorkerThread();

private:
    void run();
    /// Starts the thread; the caller holds mutex_, and no thread of the
    /// worker's is joinable (an idle one lets go of itself). False when none
    /// can be started.
    bool startLocked();

    Handler handler_;
    std::function<void()> finishedCallback_;
    size_t maxMessages_;
    size_t maxWaitingBytes_;

    /// The rest is guarded by mutex_, but for the atomics; a leaf.
    mutable zg::OrderedMutex mutex_{"TaviConnectionWorker", zg::LockRank::Leaf};
    struct Held
    {
        std::vector<uint64_t> words;
        uint64_t stamp;
    };
    std::deque<Held> waiting_;
    /// Worker thread only.
    uint64_t currentStamp_ = 0;
    size_t waitingBytes_ = 0;
    /// A message is being handled.
    bool handling_ = false;
    /// The thread runs (until it has found nothing more to do).
    bool running_ = false;
    bool finishing_ = false;
    std::function<void()> last_;
    std::thread thread_;
    std::atomic<bool> busy_{false};
    std::atomic<bool> finished_{false};
};

}  // namespace impl
}  // namespace tavi

#endif
