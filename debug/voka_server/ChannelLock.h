#ifndef DEBUG_VOKA_SERVER_CHANNELLOCK_H
#define DEBUG_VOKA_SERVER_CHANNELLOCK_H

#include <condition_variable>
#include <mutex>

namespace vexal {

/// The lock over a receiver's channel set: any number of readers, and a
/// thread that reads may read again while it holds the lock (the receiver
/// thread holds a read while a callback sends); a writer excludes everybody.
/// Readers never wait for a waiting writer, so a nested read cannot
/// deadlock; the one writer (the receiver thread) waits for readers to leave.
class ChannelLock
{
public:
    void lock_shared()
    {
        std::unique_lock<std::mutex> guard(mutex_);
        changed_.wait(guard, [this] { return !writing_; });
        ++readers_;
    }
    void unlock_shared()
    {
        std::lock_guard<std::mutex> guard(mutex_);
        if (--readers_ == 0)
            changed_.notify_all();
    }
    void lock()
    {
        std::unique_lock<std::mutex> guard(mutex_);
        changed_.wait(guard, [this] { return !writing_ && readers_ == 0; });
        writing_ = true;
    }
    void unlock()
    {
        std::lock_guard<std::mutex> guard(mutex_);
        writing_ = false;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    unsigned readers_ = 0;
    bool writing_ = false;
};

}  // namespace vexal

#endif
