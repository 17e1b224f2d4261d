#ifndef FRAMEWORK_SCHEDULER_COMPONENTS_SCHEDULERTHREADPARAMETERS_H
#define FRAMEWORK_SCHEDULER_COMPONENTS_SCHEDULERTHREADPARAMETERS_H

#include <cstdint>

namespace zg {

/// The settings a user hands setupThread of a scheduler thread component, by
/// pointer; the pointer is read during the call only.
struct SchedulerThreadParameters
{
    /// Bytes of stack the new thread asks the scheduler for.
    std::uint64_t stackSize;
};

}  // namespace zg

#endif
