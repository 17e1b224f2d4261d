#ifndef FRAMEWORK_SCHEDULER_CLOCKS_CLOCKTIMER64IMPL_H
#define FRAMEWORK_SCHEDULER_CLOCKS_CLOCKTIMER64IMPL_H

#include "Framework/scheduler/clocks/TimerAt0.h"
#include "Framework/zg/scheduler/FrequencySource.h"
#include "Framework/zg/scheduler/SchedulerObjects.h"

#include <cstdint>
#include <memory>
#include <string>

namespace zg {

namespace v1_scheduler {
class SchedulerInterfaceForComponents;
}

/// Counts an interval in ticks of a clock and calls the owner back when it has
/// passed. The interval is armed on one scheduler timer, converted with the
/// clock's current frequency, in pieces of at most kChunk ticks. Each piece
/// ends where all the ticks counted since the interval began convert to: the
/// fraction of a scheduler time unit that one piece leaves is carried into the
/// next instead of being rounded away, so a clock whose period is no whole
/// number of units does not drift over many pieces. A frequency change keeps
/// the ticks still to come. While the clock stands at 0 Hz (or before an
/// interval can be converted), and for the ticks of an interval that would
/// end past the largest scheduler time, the interval waits as a deferred one.
///
/// Everything runs on the simulation thread: the timer_control behaviours, the
/// scheduler timer's expiry and the clock's notifications. Nothing is locked.
/// Arming and expiry allocate nothing.
class ClockTimer64_Impl : public v1_scheduler::TimerCallback,
                          public TimerAt0::Time0Callback,
                          public v1_scheduler::FrequencyObserver
{
public:
    /// The most clock ticks armed on the scheduler timer at once.
    static constexpr std::uint64_t kChunk = 1073741824;

    /// name is the owner's instance name; the scheduler must outlive the
    /// implementation. Creates the time-0 check and the scheduler timer and
    /// reads TOVARO_ENABLE_TIMER_LOCAL_TIME once.
    ClockTimer64_Impl(std::string const& name, v1_scheduler::SchedulerInterfaceForComponents& scheduler);
    /// Leaves the clock's observers and deletes both scheduler timers.
    ~ClockTimer64_Impl() override;
    ClockTimer64_Impl(ClockTimer64_Impl const&) = delete;
    ClockTimer64_Impl& operator=(ClockTimer64_Impl const&) = delete;

    char const* getName() override { return name_.c_str(); }
    /// Expiry of the scheduler timer: arms the next piece of the interval, or
    /// calls the owner and arms the interval it answers.
    std::uint64_t signal() override;
    /// The owner's timer_callback signal: ticks until the next signal, 0 for none.
    virtual std::uint64_t signalOwner() = 0;

    void timeZero() override;

    void notifyFrequencyChanged(v1_scheduler::FrequencySource* source) override;
    void notifyFrequencySourceDestroyed(v1_scheduler::FrequencySource* source) override;

    /// Arms the timer for ticks of the clock from now, replacing any earlier setting.
    void set(std::uint64_t ticks);
    void cancel();
    bool isSet();
    /// Ticks until the next signal.
    std::uint64_t remaining();
    /// Follows source from now on (may be null); the clock is not owned.
    void setClock(v1_scheduler::FrequencySource* source);

private:
    /// Scheduler time units by which the calling scheduler thread runs ahead
    /// of the simulated time; 0 unless local time is on.
    std::uint64_t localTimeOffset();

    /// Scheduler time units as a whole number and the fraction below it.
    struct Span
    {
        std::uint64_t whole = 0;
        double fraction = 0.0;
    };

    /// Starts counting an interval of ticks at the scheduler time start.
    void beginInterval(std::uint64_t start, std::uint64_t ticks);
    /// The span of the ticks counted so far and ticks more, in scheduler time
    /// units of unit seconds; false when it ends (rounded half up) past the
    /// largest scheduler time.
    bool spanAfter(std::uint64_t ticks, double unit, Span& span) const;
    /// Fewer than ticks: the most that end by the largest scheduler time
    /// (0 when none does), with their span.
    std::uint64_t ticksByTheLargestTime(std::uint64_t ticks, double unit, Span& span) const;
    /// An interval that is one piece, as a periodic timer's usually is: its
    /// span is the plain conversion of its ticks. False when it has more
    /// ticks than a piece or does not end by the largest time from start.
    bool wholeSpan(std::uint64_t ticks, std::uint64_t start, std::uint64_t& span);
    /// Moves the next piece of the interval from carry to counted and sets
    /// its end: at most kChunk ticks, and only ticks that end by the largest
    /// scheduler time. False when not one more tick fits.
    bool takePiece();
    /// The rest of the interval waits as a deferred one; nothing is armed.
    void deferRest();

    std::string name_;
    v1_scheduler::SchedulerInterfaceForComponents& scheduler_;
    v1_scheduler::FrequencySource* clock_ = nullptr;
    std::unique_ptr<TimerAt0> timeZeroCheck_;
    double frequency_ = 0.0;
    // The interval being counted: it began at the scheduler time base_, the
    // ticks armed so far span counted_ from there, the armed piece ends at
    // pieceEnd_, and carry_ ticks are still to come after that piece.
    std::uint64_t base_ = 0;
    Span counted_;
    std::uint64_t pieceEnd_ = 0;
    std::uint64_t carry_ = 0;
    std::uint64_t deferredTicks_ = 0;
    bool deferred_ = false;
    std::uint64_t lastInterval_ = 0;
    bool localTime_ = false;
    std::unique_ptr<v1_scheduler::Timer> timer_;
};

}  // namespace zg

#endif
