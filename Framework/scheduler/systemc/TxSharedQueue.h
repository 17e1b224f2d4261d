#ifndef FRAMEWORK_SCHEDULER_SYSTEMC_TXSHAREDQUEUE_H
#define FRAMEWORK_SCHEDULER_SYSTEMC_TXSHAREDQUEUE_H

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <utility>

/// A bounded first-in-first-out queue between any number of producers and one
/// consumer. Every operation may be called from any thread.
///
/// The consumer can close the queue when it ends: from then on put refuses
/// items instead of waiting for room that would never come, and its callers
/// deal with the item themselves.
template <class T>
class TxSharedQueue
{
public:
    /// capacity below 1 gives 1.
    explicit TxSharedQueue(std::uint64_t capacity) : capacity_(capacity < 1 ? 1 : capacity) {}
    TxSharedQueue(TxSharedQueue const&) = delete;
    TxSharedQueue& operator=(TxSharedQueue const&) = delete;

    std::uint64_t capacity() const { return capacity_; }

    /// Appends item, waiting while the queue is full. False, with item left
    /// untouched, once the queue is closed.
    bool put(T& item)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        notFull_.wait(lock, [this] { return closed_ || items_.size() < capacity_; });
        if (closed_)
            return false;
        items_.push_back(std::move(item));
        notEmpty_.notify_one();
        return true;
    }

    /// Removes the first item, waiting while the queue is empty. Consumer only.
    T take()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        notEmpty_.wait(lock, [this] { return !items_.empty(); });
        T item = std::move(items_.front());
        items_.pop_front();
        notFull_.notify_one();
        return item;
    }

    /// Moves the first item into item and returns true; when the queue is
    /// empty closes it instead and returns false. Consumer only: lets it hand
    /// over everything it accepted before refusing more.
    bool takeOrClose(T& item)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (items_.empty()) {
            closed_ = true;
            notFull_.notify_all();
            return false;
        }
        item = std::move(items_.front());
        items_.pop_front();
        notFull_.notify_one();
        return true;
    }

    /// Closes the queue and destroys what is still in it.
    void close()
    {
        std::deque<T> dropped;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            closed_ = true;
            dropped.swap(items_);
            notFull_.notify_all();
        }
    }

private:
    std::mutex mutex_;
    std::condition_variable notEmpty_;  // signalled after each append
    std::condition_variable notFull_;   // signalled after each removal and at close
    std::deque<T> items_;
    std::uint64_t const capacity_;
    bool closed_ = false;
};

#endif
