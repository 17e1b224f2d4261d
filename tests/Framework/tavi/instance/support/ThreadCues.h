#ifndef TESTS_FRAMEWORK_TAVI_INSTANCE_SUPPORT_THREADCUES_H
#define TESTS_FRAMEWORK_TAVI_INSTANCE_SUPPORT_THREADCUES_H

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace tavi {
namespace q0lyn {

/// Lets a number of threads go on together once all of them have arrived.
class StartLine
{
public:
    explicit StartLine(int count) : waiting_(count) {}
    void arriveAndWait()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (--waiting_ == 0) {
            all_.notify_all();
            return;
        }
        all_.wait(lock, [this] { return waiting_ == 0; });
    }

private:
    std::mutex mutex_;
    std::condition_variable all_;
    int waiting_;
};

/// A one-way signal from one thread to another. It fixes the order of what
/// the two threads do, but, being relaxed, gives the race detector no order
/// between their memory accesses, just as two requests arriving on separate
/// connections give none: an access of the code under test that lacks its
/// lock or pin is reported however the threads happen to be scheduled.
/// Data the test itself passes between the threads must be atomic or locked.
class Cue
{
public:
    void give() { given_.store(true, std::memory_order_relaxed); }
    /// False when the cue has not come within a minute.
    bool await() const
    {
        auto const deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (!given_.load(std::memory_order_relaxed)) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::yield();
        }
        return true;
    }

private:
    std::atomic<bool> given_{false};
};

}  // namespace q0lyn
}  // namespace tavi

#endif
