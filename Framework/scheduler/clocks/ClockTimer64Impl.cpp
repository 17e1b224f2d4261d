/*
 * Turns an interval in clock ticks into expiries of one scheduler timer. set() fixes the start
 * time and arms the first piece; at an expiry signal() arms the next piece while carry_ is not
 * zero, and otherwise asks signalOwner() for a new interval. An interval that cannot be armed is
 * parked by deferRest(), which moves its ticks from carry_ to deferredTicks_, and
 * notifyFrequencyChanged() takes it up again through set().
 */
#include "Framework/scheduler/clocks/ClockTimer64Impl.h"

#include "Framework/zg/scheduler/SchedulerInterfaceForComponents.h"
#include "Framework/zg/scheduler/SchedulerTime.h"
#include "Framework/zg/support/VLMEnvironmentVariables.h"
#include "Framework/zg/support/ValueParsers.h"

#include <algorithm>
#include <limits>

namespace zg {

namespace clock_timer64_impl {

constexpr char kLocalTimeVariable[] = "TOVARO_ENABLE_TIMER_LOCAL_TIME";
// The largest scheduler time; an interval that would end later is armed only
// as far as it.
constexpr std::uint64_t kLastTime = std::numeric_limits<std::uint64_t>::max();
constexpr double kTwoTo64 = 18446744073709551616.0;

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

void ClockTimer64_Impl::set(std::uint64_t ticks)
{
    lastInterval_ = ticks;
    std::uint64_t const offset = localTimeOffset();
    std::uint64_t const now = scheduler_.getCurrentSimulationTime(0);
    // The sum stops at the largest time instead of wrapping. With now 1000, an offset of 30 and a
    // span of 200, base_ is 1030 and the piece ends at 1230, so the timer is set for 230.
    beginInterval(now + std::min(offset, clock_timer64_impl::kLastTime - now), ticks);
    bool const counting = clock_ != nullptr && frequency_ != 0.0;
    std::uint64_t span = 0;
    if (ticks == 0 || (counting && wholeSpan(ticks, base_, span))) {
        carry_ = 0;
        pieceEnd_ = base_ + span;
    } else if (!counting || !takePiece()) {
        // Nothing can be converted while the clock is missing or stands
        // still, nor armed of an interval that would end past the largest
        // time: the interval waits, and nothing armed earlier stays.
        timer_->cancel();
        deferRest();
        return;
    }
    deferred_ = false;
    timer_->set(pieceEnd_ - now);
}

// The small helpers are defined inline: the expiry of a periodic timer then
// makes no call through the library's symbol table.
inline void ClockTimer64_Impl::beginInterval(std::uint64_t start, std::uint64_t ticks)
{
    base_ = start;
    counted_ = Span{};
    carry_ = ticks;
}

inline bool ClockTimer64_Impl::spanAfter(std::uint64_t ticks, double unit, Span& span) const
{
    double exact = 0.0;
    if (frequency_ > 0.0 && unit > 0.0)
        exact = static_cast<double>(ticks) / frequency_ / unit;
    // Written as a negation so that a NaN becomes 0 too; it would pass the next test and make the
    // integer conversion undefined.
    if (!(exact >= 0.0))
        exact = 0.0;
    if (exact >= clock_timer64_impl::kTwoTo64)
        return false;
    std::uint64_t const whole = static_cast<std::uint64_t>(exact);
    span.whole = counted_.whole + whole;
    span.fraction = counted_.fraction + (exact - static_cast<double>(whole));
    bool wrapped = span.whole < counted_.whole;
    if (span.fraction >= 1.0) {
        span.fraction -= 1.0;
        wrapped = wrapped || ++span.whole == 0;
    }
    // Rounded half up, the end must not pass the largest time.
    std::uint64_t const rounded = span.whole + (span.fraction >= 0.5 ? 1 : 0);
    // span has been written even when the answer is false, so callers must not use it then.
    return !wrapped && rounded >= span.whole && rounded <= clock_timer64_impl::kLastTime - base_;
}

std::uint64_t ClockTimer64_Impl::ticksByTheLargestTime(std::uint64_t ticks, double unit, Span& span) const
{
    // The end grows with the ticks, so halving finds the most that end by
    // the largest time.
    std::uint64_t low = 0;
    // low counts as fitting and high as not, which holds at the start because spanAfter() has
    // already refused ticks. From at most kChunk, 2^30, the loop takes no more than 30 turns.
    std::uint64_t high = ticks;
    while (high - low > 1) {
        std::uint64_t const middle = low + (high - low) / 2;
        if (spanAfter(middle, unit, span))
            low = middle;
        else
            high = middle;
    }
    // The last probe may have been one that failed, leaving its span behind.
    if (low != 0)
        spanAfter(low, unit, span);
    return low;
}

inline bool ClockTimer64_Impl::wholeSpan(std::uint64_t ticks, std::uint64_t start, std::uint64_t& span)
{
    if (ticks > kChunk)
        return false;
    span = clockTicksToSchedulerTime(ticks, clock_, &scheduler_);
    return span <= clock_timer64_impl::kLastTime - start && span != clock_timer64_impl::kLastTime;
}

// A failure leaves carry_, counted_ and pieceEnd_ as they were. 2500000000 ticks go out as pieces
// of 1073741824, 1073741824 and 352516352.
bool ClockTimer64_Impl::takePiece()
{
    std::uint64_t ticks = std::min(carry_, kChunk);
    double const unit = scheduler_.getSchedulerTimeUnit();
    Span span;
    if (!spanAfter(ticks, unit, span)) {
        ticks = ticksByTheLargestTime(ticks, unit, span);
        if (ticks == 0)
            return false;
    }
    counted_ = span;
    carry_ -= ticks;
    // At 3 GHz and a unit of 1 ps, a full piece spans about 357913941333.33 units. Counted from
    // base_, the third piece ends at 1073741824000; three separately rounded pieces would end one
    // unit early.
    pieceEnd_ = base_ + span.whole + (span.fraction >= 0.5 ? 1 : 0);
    return true;
}

inline void ClockTimer64_Impl::deferRest()
{
    deferredTicks_ = carry_;
    carry_ = 0;
    deferred_ = true;
}

void ClockTimer64_Impl::cancel()
{
    carry_ = 0;
    // Otherwise isSet() would stay true and the next frequency change would arm the interval
    // again.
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
    // The scheduler timer expires at the end of the piece armed last.
    std::uint64_t const now = pieceEnd_;
    if (carry_ == 0) {
        std::uint64_t const interval = signalOwner();
        if (interval == 0)
            return 0;
        std::uint64_t span = 0;
        if (frequency_ != 0.0 && wholeSpan(interval, now, span)) {
            pieceEnd_ = now + span;
            return span;
        }
        beginInterval(now, interval);
    }
    // At 0 Hz spanAfter() yields a span of 0 and takePiece() would succeed, so the frequency has
    // to be tested first.
    if (frequency_ != 0.0 && takePiece())
        return pieceEnd_ - now;
    deferRest();
    return 0;
}

void ClockTimer64_Impl::timeZero() {}

void ClockTimer64_Impl::notifyFrequencyChanged(v1_scheduler::FrequencySource*)
{
    if (clock_ == nullptr)
        return;
    double const frequency = clock_->getFrequency();
    // A deferred interval goes on even at an unchanged frequency, as when a new clock runs at the
    // rate frequency_ kept from the earlier one.
    if (frequency == frequency_ && !deferred_)
        return;
    // Must be read before frequency_ changes, as the armed time was converted with the old value.
    // 600 ticks left at 100 MHz are 6 us; after a change to 200 MHz the same 600 ticks are armed
    // as 3 us.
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
    // The interval is dropped rather than deferred, and the dying source is not asked to remove
    // this observer.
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
    // clock_ is already the new source while frequency_ still holds the old rate, which the ticks
    // left are converted with.
    notifyFrequencyChanged(source);
    if (source != nullptr)
        source->addObserver(this);
}

}  // namespace zg
