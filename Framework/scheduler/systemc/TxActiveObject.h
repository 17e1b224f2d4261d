#ifndef FRAMEWORK_SCHEDULER_SYSTEMC_TXACTIVEOBJECT_H
#define FRAMEWORK_SCHEDULER_SYSTEMC_TXACTIVEOBJECT_H

#include "Framework/zg/support/OSSync.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>
#include <utility>

/// A worker thread that handles the items of a bounded queue Q (with the
/// operations of TxSharedQueue) in the order they were posted.
///
/// The handler runs on the worker thread and returns false for the item after
/// which the worker is to end. A worker ended that way first handles what was
/// already accepted, then closes the queue: post then returns false and the
/// poster handles its item itself, so nothing waits for a worker that is gone
/// and one thread's items keep their order.
template <class T, class Q>
class TxActiveObject
{
public:
    using Handler = std::function<bool(T&)>;

    /// Starts the worker, named threadName (the system keeps 15 characters).
    /// Throws std::system_error when the thread cannot be made.
    TxActiveObject(std::uint64_t capacity, char const* threadName, Handler handler)
        : queue_(capacity), handler_(std::move(handler)), name_(threadName), worker_([this] { run(); })
    {
    }

    /// Ends the worker as stop does when it still runs.
    ~TxActiveObject()
    {
        if (worker_.joinable())
            stop(T{});
    }

    TxActiveObject(TxActiveObject const&) = delete;
    TxActiveObject& operator=(TxActiveObject const&) = delete;

    std::uint64_t capacity() const { return queue_.capacity(); }

    /// Queues item for the worker, waiting while the queue is full. False,
    /// with item untouched, when the worker has ended. Any thread.
    bool post(T& item) { return queue_.put(item); }

    /// Ends the worker after the item in hand: last is queued (unless the
    /// worker has already ended) so that a waiting worker wakes and handles
    /// it; then joins the worker and destroys every item still queued
    /// unhandled. Not from the worker itself: joining it there throws
    /// std::system_error.
    void stop(T last)
    {
        stopping_.store(true, std::memory_order_release);
        queue_.put(last);
        worker_.join();
        queue_.close();
    }

private:
    void run()
    {
        os_set_thread_name(nullptr, name_);
        for (;;) {
            T item = queue_.take();
            if (!handler_(item) || stopping_.load(std::memory_order_acquire))
                break;
        }
        if (stopping_.load(std::memory_order_acquire)) {
            queue_.close();
            return;
        }
        T item{};
        while (queue_.takeOrClose(item))
            handler_(item);
    }

    Q queue_;
    Handler handler_;
    char const* name_;
    std::atomic<bool> stopping_{false};
    std::thread worker_;  // last: starts once everything above is built
};

#endif
