#ifndef FRAMEWORK_ZG_SCHEDULER_SCHEDULEROBJECT_H
#define FRAMEWORK_ZG_SCHEDULER_SCHEDULEROBJECT_H

namespace zg {
namespace v1_scheduler {

/// Base of every object that the scheduler interface hands out or accepts:
/// threads, thread signals, timers, their callbacks, runnable bodies and
/// clocks. These objects cross library and plug-in boundaries, so the order of
/// the virtual operations is part of the interface and must not change.
class SchedulerObject
{
public:
    /// The object's name, valid while the object lives.
    virtual char const* getName() = 0;
    virtual ~SchedulerObject();
};

}  // namespace v1_scheduler
}  // namespace zg

#endif
