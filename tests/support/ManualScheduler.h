#ifndef TESTS_SUPPORT_MANUALSCHEDULER_H
#define TESTS_SUPPORT_MANUALSCHEDULER_H

// A scheduler for tests of code that needs timers, simulated time and
// callbacks but no kernel: the test moves time itself.
//
// Time is a count of units of getSchedulerTimeUnit() seconds (1e-12 unless
// setSchedulerTimeUnit changes it) and starts at 0; a timer due past the
// largest count expires at it. Timers expire only inside advance(), in the
// order of their due time and, for one due time, in the order in which they
// were armed. Callbacks queued with addCallback run only inside
// drainCallbacks().
//
// Threads: addCallback, removeCallback, stopRequest and the callback queue
// inspectors may be called from any thread. Everything else belongs to the
// test's "simulation thread": the thread that calls advance and
// drainCallbacks. Threads and thread signals are refused (null), so the waits
// have nothing to wait for and only count their calls.
//
// A timer's callback may set, cancel or delete its own timer. When the
// callback re-arms the timer itself, its return value is ignored. Timers are
// owned by the caller; one still alive when the scheduler goes away is left
// inert (set does nothing, it never fires) and may still be deleted.

#include "Framework/zg/scheduler/SchedulerInterfaceForComponents.h"
#include "Framework/zg/scheduler/SchedulerTime.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <limits>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>

namespace zg_test {

class ManualScheduler : public zg::v1_scheduler::SchedulerInterfaceForComponents
{
public:
    using Units = std::uint64_t;

    ManualScheduler() = default;
    ManualScheduler(ManualScheduler const&) = delete;
    ManualScheduler& operator=(ManualScheduler const&) = delete;
    ~ManualScheduler() override
    {
        for (ManualTimer* timer : timers_) {
            timer->owner_ = nullptr;
            timer->armed_ = false;
        }
    }

    /// Itself for "zg.SchedulerInterfaceForComponents" up to revision 1.
    vexal::Plexon* ObtainInterface(char const* name, std::uint32_t minRevision, std::uint32_t* actual) override
    {
        if (name == nullptr || std::strcmp(name, IFNAME()) != 0 || minRevision > IFREVISION())
            return nullptr;
        if (actual != nullptr)
            *actual = IFREVISION();
        return this;
    }

    // ---- Driving the double (simulation thread) ----

    /// Moves time forward by units. Every timer due up to the new time fires
    /// in order with the time set to its due time; a timer armed or re-armed
    /// while advancing fires in the same call when it falls due before the
    /// end. advance(0) fires the timers due now.
    void advance(Units units) { advanceTo(now_ + units); }

    /// advance() to an absolute time, which must not lie in the past.
    void advanceTo(Units target)
    {
        while (!due_.empty() && due_.begin()->first.first <= target) {
            auto entry = due_.begin();
            ManualTimer* timer = entry->second;
            now_ = entry->first.first;
            due_.erase(entry);
            timer->armed_ = false;
            ++timersFired_;
            firing_ = timer;
            Units const next = timer->callback_->signal();
            // The callback may have deleted its own timer.
            if (firing_ == timer && next != 0 && !timer->armed_)
                arm(*timer, next);
            firing_ = nullptr;
        }
        if (target > now_)
            now_ = target;
    }

    /// Runs the callbacks queued before this call, in queue order; a callback
    /// queued during the round runs in the next call. An entry removed with
    /// removeCallback before its turn does not run. Returns how many ran.
    std::size_t drainCallbacks()
    {
        std::unique_lock<std::mutex> lock(callbackLock_);
        std::uint64_t const limit = nextCallbackSequence_;
        std::size_t ran = 0;
        while (!callbacks_.empty() && callbacks_.front().first < limit) {
            zg::v1_scheduler::SchedulerCallback* callback = callbacks_.front().second;
            callbacks_.pop_front();
            lock.unlock();
            callback->schedulerCallback();
            ++ran;
            lock.lock();
        }
        return ran;
    }

    /// Entries waiting in the callback queue. Any thread.
    std::size_t pendingCallbacks() const
    {
        std::lock_guard<std::mutex> guard(callbackLock_);
        return callbacks_.size();
    }

    /// Blocks until at least count entries wait in the callback queue or the
    /// timeout passes (a safety net for tests fed by host threads, not a
    /// measure); true when they arrived. Any thread.
    bool waitForPendingCallbacks(std::size_t count, std::chrono::milliseconds timeout)
    {
        std::unique_lock<std::mutex> lock(callbackLock_);
        return callbackQueued_.wait_for(lock, timeout, [&] { return callbacks_.size() >= count; });
    }

    /// The time at which the earliest armed timer expires, or false when no
    /// timer is armed.
    bool nextDue(Units& when) const
    {
        if (due_.empty())
            return false;
        when = due_.begin()->first.first;
        return true;
    }
    std::size_t armedTimers() const { return due_.size(); }
    std::size_t liveTimers() const { return timers_.size(); }
    std::uint64_t timersFired() const { return timersFired_; }
    Units now() const { return now_; }

    int stopRequests() const { return stopRequests_.load(); }
    int stopAcknowledges() const { return stopAcknowledges_; }
    int waitCalls() const { return waitCalls_; }
    int timerFrequencyCalls() const { return timerFrequencyCalls_; }

    // ---- The scheduler interface ----

    zg::v1_scheduler::Timer* createTimer(char const* name, zg::v1_scheduler::TimerCallback* callback) override
    {
        if (callback == nullptr)
            return nullptr;
        auto* timer = new ManualTimer(*this, name != nullptr ? name : "_anonymous_timer_", callback);
        timers_.insert(timer);
        return timer;
    }
    zg::v1_scheduler::ThreadSignal* createThreadSignal(char const*) override { return nullptr; }
    zg::v1_scheduler::SchedulerThread* createThread(char const*, zg::v1_scheduler::SchedulerRunnable*) override
    {
        return nullptr;
    }
    zg::v1_scheduler::SchedulerThread* getCurrentThread() override { return nullptr; }

    void wait(zg::v1_scheduler::ThreadSignal*) override { ++waitCalls_; }
    void wait(std::uint64_t, zg::v1_scheduler::FrequencySource*) override { ++waitCalls_; }
    void wait(std::uint64_t) override { ++waitCalls_; }

    void setGlobalQuantum(std::uint64_t ticks, zg::v1_scheduler::FrequencySource* clock) override
    {
        globalQuantum_ = zg::clockTicksToSchedulerTime(ticks, clock, this);
    }
    void setGlobalQuantum(std::uint64_t time) override { globalQuantum_ = time; }
    double getGlobalQuantumSeconds() override { return seconds(globalQuantum_); }
    std::uint64_t getGlobalQuantum(std::uint64_t) override { return globalQuantum_; }

    void setMinSyncLatency(std::uint64_t ticks, zg::v1_scheduler::FrequencySource* clock) override
    {
        minSyncLatency_ = zg::clockTicksToSchedulerTime(ticks, clock, this);
    }
    void setMinSyncLatency(std::uint64_t time) override { minSyncLatency_ = time; }
    double getMinSyncLatencySeconds() override { return seconds(minSyncLatency_); }
    std::uint64_t getMinSyncLatency(std::uint64_t) override { return minSyncLatency_; }

    void setNextSyncPoint(std::uint64_t, zg::v1_scheduler::FrequencySource*) override {}
    void setNextSyncPoint(std::uint64_t) override {}
    /// The distance to the earliest armed timer; 0 when none is armed.
    std::uint64_t getNextSyncPoint(std::uint64_t) override
    {
        Units when = 0;
        return nextDue(when) ? when - now_ : 0;
    }
    double getNextSyncPointSeconds() override { return seconds(getNextSyncPoint(0)); }
    void getMinSyncLatencyAndNextSyncPoint(std::uint64_t& latency, std::uint64_t& next) override
    {
        latency = minSyncLatency_;
        next = getNextSyncPoint(0);
    }
    void getMinSyncLatencyAndNextSyncPointSeconds(double& latency, double& next) override
    {
        latency = getMinSyncLatencySeconds();
        next = getNextSyncPointSeconds();
    }

    void addCallback(zg::v1_scheduler::SchedulerCallback* callback) override
    {
        if (callback == nullptr)
            return;
        {
            std::lock_guard<std::mutex> guard(callbackLock_);
            callbacks_.emplace_back(nextCallbackSequence_++, callback);
        }
        callbackQueued_.notify_all();
    }
    void removeCallback(zg::v1_scheduler::SchedulerCallback* callback) override
    {
        std::lock_guard<std::mutex> guard(callbackLock_);
        for (auto it = callbacks_.begin(); it != callbacks_.end();)
            it = it->second == callback ? callbacks_.erase(it) : std::next(it);
    }

    double getCurrentSimulationTimeSeconds() override { return seconds(now_); }
    std::uint64_t getCurrentSimulationTime(std::uint64_t) override { return now_; }
    double getSchedulerTimeUnit() override { return unit_; }
    void setSchedulerTimeUnit(double seconds) override { unit_ = seconds; }

    void stopRequest() override { ++stopRequests_; }
    void stopAcknowledge(zg::v1_scheduler::SchedulerRunnable*) override { ++stopAcknowledges_; }

private:
    // Key of an armed timer: due time, then arming order.
    using DueKey = std::pair<Units, std::uint64_t>;

    class ManualTimer : public zg::v1_scheduler::Timer
    {
    public:
        ManualTimer(ManualScheduler& owner, char const* name, zg::v1_scheduler::TimerCallback* callback)
            : owner_(&owner), name_(name), callback_(callback)
        {
        }
        ManualTimer(ManualTimer const&) = delete;
        ManualTimer& operator=(ManualTimer const&) = delete;
        ~ManualTimer() override
        {
            if (owner_ == nullptr)
                return;
            cancel();
            owner_->timers_.erase(this);
            if (owner_->firing_ == this)
                owner_->firing_ = nullptr;
        }

        char const* getName() override { return name_.c_str(); }
        void setFrequency(zg::v1_scheduler::FrequencySource*) override
        {
            if (owner_ != nullptr)
                ++owner_->timerFrequencyCalls_;
        }
        void cancel() override
        {
            if (owner_ == nullptr || !armed_)
                return;
            owner_->due_.erase(key_);
            armed_ = false;
        }
        bool set(std::uint64_t time) override
        {
            if (owner_ == nullptr)
                return true;
            cancel();
            owner_->arm(*this, time);
            return true;
        }
        bool isSet() override { return armed_; }
        std::uint64_t remaining() override { return armed_ ? key_.first - owner_->now_ : 0; }

    private:
        friend class ManualScheduler;

        ManualScheduler* owner_;
        std::string name_;
        zg::v1_scheduler::TimerCallback* callback_;
        bool armed_ = false;
        DueKey key_{0, 0};
    };

    // A due time past the largest count is clamped to it, as the kernel's.
    void arm(ManualTimer& timer, Units delay)
    {
        timer.key_ = DueKey(now_ + std::min(delay, std::numeric_limits<Units>::max() - now_), nextArmSequence_++);
        timer.armed_ = true;
        due_.emplace(timer.key_, &timer);
    }
    double seconds(Units units) const { return static_cast<double>(units) * unit_; }

    Units now_ = 0;
    double unit_ = 1e-12;
    std::uint64_t nextArmSequence_ = 0;
    std::uint64_t timersFired_ = 0;
    std::map<DueKey, ManualTimer*> due_;
    std::set<ManualTimer*> timers_;
    ManualTimer* firing_ = nullptr;

    Units globalQuantum_ = 0;
    Units minSyncLatency_ = 0;

    mutable std::mutex callbackLock_;
    std::condition_variable callbackQueued_;
    std::uint64_t nextCallbackSequence_ = 0;
    std::deque<std::pair<std::uint64_t, zg::v1_scheduler::SchedulerCallback*>> callbacks_;

    std::atomic<int> stopRequests_{0};
    int stopAcknowledges_ = 0;
    int waitCalls_ = 0;
    int timerFrequencyCalls_ = 0;
};

}  // namespace zg_test

#endif
