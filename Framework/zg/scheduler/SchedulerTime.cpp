#include "Framework/zg/scheduler/SchedulerTime.h"

#include "Framework/zg/interfaces/ComponentRegistry.h"
#include "Framework/zg/interfaces/PlexonRegistry.h"
#include "Framework/zg/interfaces/SimulationContext.h"
#include "Framework/zg/scheduler/FrequencySource.h"
#include "Framework/zg/scheduler/SchedulerInterfaceForComponents.h"

#include <atomic>
#include <limits>

namespace zg {

namespace {

constexpr char kSchedulerComponentName[] = "scheduler";

// This copy's scheduler: written once by the first successful lookup (usually
// on the simulation thread) and never cleared, because the simulation engine
// keeps its scheduler for the life of the process. Atomic so that lookups on
// other threads may race with that first write.
std::atomic<v1_scheduler::SchedulerInterfaceForComponents*> cachedScheduler{nullptr};

// Adds 0.5 and truncates. The whole unsigned range is kept, including counts
// from 2^63 up; below 0 or not a number gives 0 and beyond the range the
// largest count, where a plain conversion would be undefined.
std::uint64_t roundHalfUp(double value)
{
    double const rounded = value + 0.5;
    if (!(rounded >= 1.0))
        return 0;
    constexpr double kTwoTo64 = 18446744073709551616.0;
    if (rounded >= kTwoTo64)
        return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(rounded);
}

// The scheduler's tick length in seconds, or 0 when there is no usable one.
double tickLength(v1_scheduler::SchedulerInterfaceForComponents* scheduler)
{
    if (scheduler == nullptr)
        return 0.0;
    double const seconds = scheduler->getSchedulerTimeUnit();
    return seconds > 0.0 ? seconds : 0.0;
}

v1_scheduler::SchedulerInterfaceForComponents* findScheduler(SimulationContext* context)
{
    if (v1_scheduler::SchedulerInterfaceForComponents* cached = cachedScheduler.load(std::memory_order_acquire))
        return cached;
    if (context == nullptr)
        return nullptr;
    vexal::Plexon* found = obtainComponentInterface(
        context->getGlobalInterface(), kSchedulerComponentName, v1_scheduler::SchedulerInterfaceForComponents::IFNAME(),
        v1_scheduler::SchedulerInterfaceForComponents::IFREVISION(), nullptr, nullptr);
    if (found == nullptr)
        return nullptr;
    v1_scheduler::SchedulerInterfaceForComponents* expected = nullptr;
    // The first lookup to finish keeps its scheduler; later ones use that.
    cachedScheduler.compare_exchange_strong(
        expected, static_cast<v1_scheduler::SchedulerInterfaceForComponents*>(found), std::memory_order_acq_rel);
    return cachedScheduler.load(std::memory_order_acquire);
}

}  // namespace

std::uint64_t clockTicksToSchedulerTicks(std::uint64_t cycles, v1_scheduler::FrequencySource* clock,
                                         v1_scheduler::SchedulerInterfaceForComponents* scheduler)
{
    if (cycles == 0 || clock == nullptr)
        return 0;
    double const hertz = clock->getFrequency();
    if (!(hertz > 0.0))
        return 0;
    double const seconds = tickLength(scheduler);
    if (seconds == 0.0)
        return 0;
    return roundHalfUp(static_cast<double>(cycles) / hertz / seconds);
}

std::uint64_t secondsToTicks(double seconds, v1_scheduler::SchedulerInterfaceForComponents* scheduler)
{
    double const tick = tickLength(scheduler);
    if (tick == 0.0)
        return 0;
    return roundHalfUp(seconds / tick);
}

std::uint64_t secondsToSchedulerTicks(double seconds, SimulationContext* context)
{
    return secondsToTicks(seconds, findScheduler(context));
}

double schedulerTimeUnit(SimulationContext* context)
{
    v1_scheduler::SchedulerInterfaceForComponents* scheduler = findScheduler(context);
    return scheduler != nullptr ? scheduler->getSchedulerTimeUnit() : 0.0;
}

std::uint64_t schedulerTicksToClockTicks(std::uint64_t ticks, double hertz,
                                         v1_scheduler::SchedulerInterfaceForComponents* scheduler)
{
    double const seconds = tickLength(scheduler);
    if (seconds == 0.0)
        return 0;
    return roundHalfUp(seconds * static_cast<double>(ticks) * hertz);
}

}  // namespace zg
