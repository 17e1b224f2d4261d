#ifndef FRAMEWORK_ZG_SCHEDULER_SCHEDULERTIME_H
#define FRAMEWORK_ZG_SCHEDULER_SCHEDULERTIME_H

#include <cstdint>

namespace zg {

class SimulationContext;

namespace v1_scheduler {
class FrequencySource;
class SchedulerInterfaceForComponents;
}  // namespace v1_scheduler

// Conversions between seconds, clock ticks and scheduler ticks (scheduler time
// units). Every conversion rounds half up: it adds 0.5 and truncates to an
// unsigned 64-bit count. A result below 0 (or not a number) gives 0, one beyond
// the 64-bit range gives the largest count. A null scheduler or clock, or a
// tick length or frequency that is not above 0, gives 0. Callable from any
// thread as far as the scheduler's getSchedulerTimeUnit is.

/// cycles of clock / its frequency in hertz / the scheduler's tick length.
std::uint64_t clockTicksToSchedulerTicks(std::uint64_t cycles, v1_scheduler::FrequencySource* clock,
                                         v1_scheduler::SchedulerInterfaceForComponents* scheduler);

/// seconds / the scheduler's tick length.
std::uint64_t secondsToTicks(double seconds, v1_scheduler::SchedulerInterfaceForComponents* scheduler);

/// secondsToTicks with the scheduler that schedulerTimeUnit finds.
std::uint64_t secondsToSchedulerTicks(double seconds, SimulationContext* context);

/// The tick length in seconds of the scheduler registered as the component
/// "scheduler" in the context's "zg.ComponentRegistry"; 0 when it cannot be
/// found. The first scheduler found is kept by this framework copy for the life
/// of the process and answers every later call, whatever the context; a failed
/// lookup keeps nothing, so a later call tries again.
double schedulerTimeUnit(SimulationContext* context);

/// The scheduler's tick length x ticks x hertz.
std::uint64_t schedulerTicksToClockTicks(std::uint64_t ticks, double hertz,
                                         v1_scheduler::SchedulerInterfaceForComponents* scheduler);

/// The same conversions under the names the clock library uses.
inline std::uint64_t clockTicksToSchedulerTime(std::uint64_t ticks, v1_scheduler::FrequencySource* clock,
                                               v1_scheduler::SchedulerInterfaceForComponents* scheduler)
{
    return clockTicksToSchedulerTicks(ticks, clock, scheduler);
}

inline std::uint64_t schedulerTimeToClockTicks(std::uint64_t time, double hertz,
                                               v1_scheduler::SchedulerInterfaceForComponents* scheduler)
{
    return schedulerTicksToClockTicks(time, hertz, scheduler);
}

}  // namespace zg

#endif
