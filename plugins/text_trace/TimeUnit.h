#ifndef PLUGINS_TEXT_TRACE_TIMEUNIT_H
#define PLUGINS_TEXT_TRACE_TIMEUNIT_H

namespace zg {
namespace v1_scheduler {
class SchedulerInterfaceForComponents;
}
}  // namespace zg

namespace dorvik {

/// The unit text of a scheduler tick lasting `secondsPerTick`: "fs", "ps",
/// "ns", "us", "ms" or "s" for a power of ten within a relative 1e-9 (a
/// resolution computed as 1e9 * 1e-15 is not the literal 1e-6), else "tic".
char const* timeUnitOfResolution(double secondsPerTick);

/// The unit text of the scheduler's simulation time; "tic" without one.
/// Simulation thread.
char const* timeUnitSuffix(zg::v1_scheduler::SchedulerInterfaceForComponents* scheduler);

}  // namespace dorvik

#endif
