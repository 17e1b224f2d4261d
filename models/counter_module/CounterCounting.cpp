// How the counter module derives its count from the counter timer, starts,
// stops and scales it, and serves the counter port's requested points.

#include "models/counter_module/MemoryMappedCounterModule.h"
#include "models/counter_module/Messages.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>

namespace counter_counting_detail {

namespace msg = MemoryMappedCounterModule_msg;

constexpr std::uint64_t kLast = std::numeric_limits<std::uint64_t>::max();
constexpr std::uint32_t kEnable = 1u << 0;
constexpr std::uint32_t kScaleEnable = 1u << 2;
constexpr std::uint32_t kFrequencyRequest = 1u << 8;
constexpr unsigned kScaleFractionBits = 24;

/// ticks * scale / 2^24, kept to its low 64 bits.
std::uint64_t scaled(std::uint64_t ticks, std::uint32_t scale)
{
    unsigned __int128 const product = static_cast<unsigned __int128>(ticks) * scale;
    return static_cast<std::uint64_t>(product >> kScaleFractionBits);
}

/// The fewest ticks whose scaled value reaches `counts`, at most 2^64 - 1;
/// scale is not 0.
std::uint64_t ticksForCounts(std::uint64_t counts, std::uint32_t scale)
{
    unsigned __int128 const wanted = static_cast<unsigned __int128>(counts) << kScaleFractionBits;
    unsigned __int128 const ticks = (wanted + scale - 1) / scale;
    return ticks > kLast ? kLast : static_cast<std::uint64_t>(ticks);
}

}  // namespace counter_counting_detail

using namespace counter_counting_detail;

MemoryMappedCounterModule::Sample::Sample(MemoryMappedCounterModule& module)
    : module_(module), previous_(module.sampledCount_)
{
    module_.sampledCount_ = module_.rawCount();
}

MemoryMappedCounterModule::Sample::~Sample()
{
    module_.sampledCount_ = previous_;
}

bool MemoryMappedCounterModule::running()
{
    return control_[0].isSet();
}

bool MemoryMappedCounterModule::scaling() const
{
    return has_counter_scaling && (CNTCR_ & kScaleEnable) != 0 && activeScale_ != kScaleOne;
}

std::uint64_t MemoryMappedCounterModule::runningCount()
{
    if (sampledCount_ != 0)
        return sampledCount_;
    std::uint64_t const count = ~control_[0].remaining();
    if (!scaling())
        return count;
    // The timer counts unscaled ticks from the start value on.
    return savedcountvalue_ + scaled(count - savedcountvalue_, activeScale_);
}

std::uint64_t MemoryMappedCounterModule::rawCount()
{
    return running() ? runningCount() : savedcountvalue_;
}

std::uint64_t MemoryMappedCounterModule::counterValue()
{
    return running() ? std::max(runningCount(), lowwatermark_) : savedcountvalue_;
}

std::uint64_t MemoryMappedCounterModule::getCounterValue()
{
    // A sample would change nothing here: nothing runs between taking it and
    // giving the count.
    return counterValue();
}

void MemoryMappedCounterModule::startCounting(std::uint64_t start)
{
    savedcountvalue_ = start;
    control_[0].set(~start);
}

void MemoryMappedCounterModule::writeCNTCR(std::uint32_t value)
{
    std::uint32_t const old = CNTCR_;
    if (!has_counter_scaling)
        value &= ~kScaleEnable;
    // A change of scale while the count runs takes effect from the current
    // count on: the timer restarts there.
    bool const wasRunning = running();
    bool const wasScaled = scaling();
    std::uint32_t const oldScale = activeScale_;
    std::uint64_t const current = wasRunning ? counterValue() : 0;
    CNTCR_ = value;
    if ((value & kFrequencyRequest) != 0)
        CNTSR_ |= kFrequencyRequest;
    if ((value & kScaleEnable) != 0) {
        if ((old & kEnable) != 0)
            reportUnknown(msg::kReasonScen);
        activeScale_ = CNTSCR_;
    } else {
        activeScale_ = kScaleOne;
    }
    if ((value & kEnable) != 0) {
        if (cntvalueb.setEnabled.reachesImplementation())
            cntvalueb.setEnabled(true);
        if (!wasRunning) {
            startCounting(savedcountvalue_);
            schedule(signal_);
            schedule(event_);
        } else if (wasScaled != scaling() || oldScale != activeScale_) {
            sampledCount_ = 0;
            startCounting(current);
            for (PointChannel* channel : {&signal_, &event_}) {
                if (channel->timer->isSet())
                    channel->timer->cancel();
                schedule(*channel);
            }
        }
        counterEnabled_ = true;
        return;
    }
    if (cntvalueb.setEnabled.reachesImplementation())
        cntvalueb.setEnabled(false);
    if (wasRunning) {
        savedcountvalue_ = current;
        control_[0].cancel();
    }
    for (PointChannel* channel : {&signal_, &event_}) {
        if (channel->timer->isSet())
            channel->timer->cancel();
    }
    counterEnabled_ = false;
}

void MemoryMappedCounterModule::setRealtimeFrequencies(std::uint64_t hertz)
{
    // Counter, event, signal.
    for (int i : {0, 2, 1})
        realtimeFrequency_[i].setValue(hertz);
}

void MemoryMappedCounterModule::writeCNTFID0(std::uint32_t value)
{
    CNTFID0_ = value;
    setRealtimeFrequencies(non_arch_fixed_frequency != 0 ? non_arch_fixed_frequency : value);
}

void MemoryMappedCounterModule::resetCounter()
{
    CNTFID0_ = base_frequency;
    CNTSR_ = 0;
    setRealtimeFrequencies(non_arch_fixed_frequency != 0 ? non_arch_fixed_frequency : base_frequency);
    writeCNTCR(0);
    // The count restarts from 0, whatever it was when the reset came.
    savedcountvalue_ = 0;
    lowwatermark_ = 0;
    if (non_arch_start_at_default)
        writeCNTCR(kEnable | kFrequencyRequest);
    sampledCount_ = 0;
}

void MemoryMappedCounterModule::counterResetChanged(zg::Signal::State state)
{
    if (state == zg::Signal::Set)
        resetCounter();
}

// Requested points.

void MemoryMappedCounterModule::pushPoint(PointHeap& heap, std::uint64_t point)
{
    heap.push_back(point);
    std::push_heap(heap.begin(), heap.end(), std::greater<>());
}

std::uint64_t MemoryMappedCounterModule::popPoint(PointHeap& heap)
{
    std::pop_heap(heap.begin(), heap.end(), std::greater<>());
    std::uint64_t const point = heap.back();
    heap.pop_back();
    return point;
}

void MemoryMappedCounterModule::fillHeap(PointHeap& heap, std::vector<std::uint64_t> const& points)
{
    heap = points;
    std::make_heap(heap.begin(), heap.end(), std::greater<>());
}

std::vector<std::uint64_t> MemoryMappedCounterModule::sortedPoints(PointHeap const& heap)
{
    std::vector<std::uint64_t> points(heap);
    std::sort(points.begin(), points.end());
    return points;
}

std::vector<std::uint64_t> MemoryMappedCounterModule::signalPoints() const
{
    return sortedPoints(signal_.points);
}

std::vector<std::uint64_t> MemoryMappedCounterModule::eventPoints() const
{
    return sortedPoints(event_.points);
}

bool MemoryMappedCounterModule::dropReached(PointHeap& heap, std::uint64_t count)
{
    bool dropped = false;
    while (!heap.empty() && heap.front() <= count) {
        popPoint(heap);
        dropped = true;
    }
    return dropped;
}

void MemoryMappedCounterModule::callUpdate(PointChannel& channel)
{
    if (channel.update->reachesImplementation())
        (*channel.update)();
}

bool MemoryMappedCounterModule::ticksUntil(std::uint64_t point, std::uint64_t& ticks)
{
    std::uint64_t const count = rawCount();
    ticks = 0;
    if (point <= count)
        return true;
    if (!scaling()) {
        ticks = point - count;
        return true;
    }
    if (activeScale_ == 0)
        return false;
    // Ticks since the start now, and the first tick count whose scaled value
    // reaches the point.
    std::uint64_t const elapsed = ~control_[0].remaining() - savedcountvalue_;
    std::uint64_t const needed = ticksForCounts(point - savedcountvalue_, activeScale_);
    ticks = needed > elapsed ? needed - elapsed : 0;
    return true;
}

void MemoryMappedCounterModule::schedule(PointChannel& channel)
{
    if (!running() || channel.inCallback || channel.points.empty())
        return;
    std::uint64_t ticks = 0;
    if (ticksUntil(channel.points.front(), ticks))
        channel.timer->set(ticks);
}

void MemoryMappedCounterModule::requestUpdate(PointChannel& channel, std::uint64_t at)
{
    std::uint64_t const count = counterValue();
    if (&channel == &signal_ && diagnostics > 0)
        std::printf(msg::kDiagCount, static_cast<unsigned long long>(count));
    if (at <= count) {
        callUpdate(channel);
        return;
    }
    if (channel.timer->isSet())
        channel.timer->cancel();
    pushPoint(channel.points, at);
    if (dropReached(channel.points, count))
        callUpdate(channel);
    schedule(channel);
}

void MemoryMappedCounterModule::requestSignalUpdate(std::uint64_t at)
{
    Sample const sample(*this);
    if (diagnostics > 0)
        std::printf(msg::kDiagRequest, getHierarchicalName().c_str(), static_cast<unsigned long long>(at));
    requestUpdate(signal_, at);
}

void MemoryMappedCounterModule::requestEventUpdate(std::uint64_t at)
{
    Sample const sample(*this);
    requestUpdate(event_, at);
}

std::uint64_t MemoryMappedCounterModule::channelExpired(PointChannel& channel)
{
    Sample const sample(*this);
    channel.inCallback = true;
    if (!channel.points.empty())
        lowwatermark_ = std::max(lowwatermark_, popPoint(channel.points));
    callUpdate(channel);
    dropReached(channel.points, counterValue());
    // The points left lie above the count, so the next interval is at least
    // one tick; 0 (not again) when none is left or none can be reached.
    std::uint64_t next = 0;
    if (!channel.points.empty() && !ticksUntil(channel.points.front(), next))
        next = 0;
    channel.inCallback = false;
    return next;
}

std::uint64_t MemoryMappedCounterModule::signalTimerExpired()
{
    return channelExpired(signal_);
}

std::uint64_t MemoryMappedCounterModule::eventTimerExpired()
{
    return channelExpired(event_);
}

std::uint64_t MemoryMappedCounterModule::counterTimerExpired()
{
    Sample const sample(*this);
    lowwatermark_ = 0;
    // The count continues from 0: the new start.
    savedcountvalue_ = 0;
    return kLast;
}

std::uint64_t MemoryMappedCounterModule::counterTimerRemaining()
{
    return control_[0].isSet() ? control_[0].remaining() : 0;
}

std::uint64_t MemoryMappedCounterModule::signalTimerRemaining()
{
    return signal_.timer->isSet() ? signal_.timer->remaining() : 0;
}

bool MemoryMappedCounterModule::signalTimerSet()
{
    return signal_.timer->isSet();
}
