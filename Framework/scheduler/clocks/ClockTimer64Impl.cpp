#include "Framework/scheduler/clocks/ClockTimer64Impl.h"

#include "Framework/zg/scheduler/SchedulerInterfaceForComponents.h"
#include "Framework/zg/scheduler/SchedulerTime.h"
#include "Framework/zg/support/VLMEnvironmentVariables.h"
#include "Framework/zg/support/ValueParsers.h"

#include <algorithm>

namespace zg {

namespace clock_timer64_impl {

constexpr char kLocalTimeVariable[] = "TOVARO_ENABLE_TIMER_LOCAL_TIME";

bool localTimeEnabled()
{
    std::string text;
    if (!VLMEnvironmentVariables::get_env_if_present(kLocalTimeVariable, text, true))
        return false;
    return parseBool(text);
}

}  // namespace clock_timer64_impl

ClockTimer64_Impl::ClockTimer64_Impl(std::string const& name, v1_scheduler::SchedulerInterfaceForComponents& scheduler)
    : name_(name), scheduler_(scheduler), timeZeroCheck_(std::make_unique<TimerAt0>(name, scheduler, this)),
      localTime_(clock_timer64_impl::localTimeEnabled()), timer_(scheduler.createTimer(name_.c_str(), this))
{
}

ClockTimer64_Impl::~ClockTimer64_Impl()
{
    if (clock_ != nullptr)
        clock_->removeObserver(this);
    timeZeroCheck_.reset();
    timer_.reset();
}

std::uint64_t ClockTimer64_Impl::localTimeOffset()
{
    if (!localTime_)
        return 0;
    v1_scheduler::SchedulerThread* thread = scheduler_.getCurrentThread();
    if (thread == nullptr)
        return 0;
    v1_scheduler::SchedulerRunnable* runnable = thread->getRunnable();
    if (runnable == nullptr)
        return 0;
    std::uint64_t offset = 0;
    if (!runnable->getThreadProperty(v1_scheduler::TP_LOCAL_TIME, offset))
        return 0;
    return offset;
}

std::uint64_t ClockTimer64_Impl::toSchedulerTime(std::uint64_t ticks)
{
    return clockTicksToSchedulerTime(ticks, clock_, &scheduler_);
}

void ClockTimer64_Impl::set(std::uint64_t ticks)
{
    lastInterval_ = ticks;
    std::uint64_t const offset = localTimeOffset();
    if (clock_ != nullptr && frequency_ != 0.0) {
        deferred_ = false;
        std::uint64_t armed = ticks;
        if (ticks > kChunk) {
            carry_ = ticks - kChunk;
            armed = kChunk;
        } else {
            carry_ = 0;
        }
        timer_->set(offset + toSchedulerTime(armed));
        return;
    }
    carry_ = 0;
    if (ticks == 0) {
        deferred_ = false;
        timer_->set(offset);
        return;
    }
    // Nothing can be converted while the clock is missing or stands still:
    // the interval waits for a frequency, and nothing armed earlier stays.
    timer_->cancel();
    deferredTicks_ = ticks;
    deferred_ = true;
}

void ClockTimer64_Impl::cancel()
{
    carry_ = 0;
    deferred_ = false;
    timer_->cancel();
}

bool ClockTimer64_Impl::isSet()
{
    return timer_->isSet() || deferred_;
}

std::uint64_t ClockTimer64_Impl::remaining()
{
    if (deferred_)
        return deferredTicks_;
    if (clock_ == nullptr)
        return 0;
    std::uint64_t const time = timer_->remaining();
    std::uint64_t const offset = localTimeOffset();
    std::uint64_t const ahead = time > offset ? time - offset : 0;
    return schedulerTimeToClockTicks(ahead, frequency_, &scheduler_) + carry_;
}

std::uint64_t ClockTimer64_Impl::signal()
{
    if (clock_ == nullptr)
        return 0;
    std::uint64_t next = 0;
    if (carry_ != 0) {
        next = std::min(carry_, kChunk);
        carry_ -= next;
    } else {
        std::uint64_t const interval = signalOwner();
        if (interval > kChunk) {
            next = kChunk;
            carry_ = interval - kChunk;
        } else {
            next = interval;
            carry_ = 0;
        }
    }
    if (frequency_ != 0.0 || next == 0)
        return toSchedulerTime(next);
    deferredTicks_ = next;
    deferred_ = true;
    return 0;
}

void ClockTimer64_Impl::timeZero() {}

void ClockTimer64_Impl::notifyFrequencyChanged(v1_scheduler::FrequencySource*)
{
    if (clock_ == nullptr)
        return;
    double const frequency = clock_->getFrequency();
    if (frequency == frequency_ && !deferred_)
        return;
    std::uint64_t const ticksLeft = remaining();
    bool const wasSet = isSet();
    carry_ = 0;
    deferred_ = false;
    timer_->cancel();
    frequency_ = clock_->getFrequency();
    if (wasSet)
        set(ticksLeft);
}

void ClockTimer64_Impl::notifyFrequencySourceDestroyed(v1_scheduler::FrequencySource*)
{
    clock_ = nullptr;
    carry_ = 0;
    deferred_ = false;
    timer_->cancel();
}

void ClockTimer64_Impl::setClock(v1_scheduler::FrequencySource* source)
{
    if (clock_ != nullptr)
        clock_->removeObserver(this);
    clock_ = source;
    notifyFrequencyChanged(source);
    if (source != nullptr)
        source->addObserver(this);
}

}  // namespace zg
