#ifndef FRAMEWORK_ZG_SCHEDULER_SCHEDULEROBJECTS_H
#define FRAMEWORK_ZG_SCHEDULER_SCHEDULEROBJECTS_H

#include "Framework/zg/scheduler/FrequencySource.h"
#include "Framework/zg/scheduler/SchedulerObject.h"

#include <cstdint>

// The objects that the scheduler interface creates (threads, thread signals,
// timers) and those its callers supply (thread bodies and callbacks). Unless a
// comment says otherwise, every operation is called on the simulation thread.
namespace zg {
namespace v1_scheduler {

/// Properties of a scheduler thread's body, read and written through
/// SchedulerRunnable::getThreadProperty and setThreadProperty.
enum ThreadProperty : std::uint32_t
{
    /// Set: ticks of the thread's clock until the next synchronisation point.
    TP_BREAK_QUANTUM = 0,
    /// Set: ticks of the thread's clock in one global quantum.
    TP_DEFAULT_QUANTUM_SIZE = 1,
    /// Get: scheduler time units by which a temporally decoupled body runs
    /// ahead of the simulated time.
    TP_LOCAL_TIME = 7,
    /// Get: the stack size in bytes that the body needs.
    TP_STACK_SIZE = 128,
};

/// The body of a scheduler thread; supplied and owned by whoever creates the
/// thread, and it must outlive the thread.
class SchedulerRunnable : public SchedulerObject
{
public:
    ~SchedulerRunnable() override;

    /// Runs as a co-routine on the thread; returning ends the thread.
    virtual void threadProc() = 0;
    /// Asks the body to end its current quantum after ticks of its clock.
    virtual void breakQuantum(std::uint64_t ticks) = 0;
    /// A stop of the simulation was requested. True: the body takes it and
    /// calls stopAcknowledge with itself at a point of its choice. False: the
    /// scheduler handles the request.
    virtual bool stopRequest() = 0;
    /// The stop that this body acknowledged has been handled; called by the
    /// simulation controller while the simulation is stopped.
    virtual void clearStopRequest() = 0;
    /// False when the property is not supported.
    virtual bool setThreadProperty(std::uint32_t property, std::uint64_t value) = 0;
    /// Stores the property in value; false when the property is not supported.
    virtual bool getThreadProperty(std::uint32_t property, std::uint64_t& value) = 0;
};

/// Work that another thread hands to the simulation thread through
/// SchedulerInterfaceForComponents::addCallback. Owned by whoever registers
/// it, who removes it before destroying it.
class SchedulerCallback : public SchedulerObject
{
public:
    ~SchedulerCallback() override;

    virtual void schedulerCallback() = 0;
};

/// Called when a Timer expires; owned by the creator of the timer.
class TimerCallback : public SchedulerObject
{
public:
    ~TimerCallback() override;

    /// Returns the scheduler time units until the next expiry, or 0 to leave
    /// the timer unset.
    virtual std::uint64_t signal() = 0;
};

/// A co-routine thread of the simulation, made by createThread and owned (and
/// deleted) by its creator. Deleting it detaches it from the kernel.
class SchedulerThread : public SchedulerObject
{
public:
    ~SchedulerThread() override;

    /// Binds the thread to the clock (may be null) whose frequency turns
    /// quantum sizes into clock ticks for the body.
    virtual void setFrequency(FrequencySource* clock) = 0;
    /// The body begins at the next scheduling point. A second call, or one
    /// after the body has returned, does nothing.
    virtual void start() = 0;
    /// The body given to createThread.
    virtual SchedulerRunnable* getRunnable() = 0;
};

/// Wakes the threads waiting on it; made by createThreadSignal and owned by
/// its creator.
class ThreadSignal : public SchedulerObject
{
public:
    ~ThreadSignal() override;

    /// Wakes every thread waiting on this signal now. Not remembered when
    /// nobody waits; no effect while the kernel is not running.
    virtual void notify() = 0;
};

/// A one-shot timer in scheduler time units; made by createTimer and owned by
/// its creator.
class Timer : public SchedulerObject
{
public:
    ~Timer() override;

    /// Not supported: reports a deprecation warning and changes nothing.
    virtual void setFrequency(FrequencySource* clock) = 0;
    virtual void cancel() = 0;
    /// (Re)arms the timer to expire time units from now, replacing an earlier
    /// setting; always true.
    virtual bool set(std::uint64_t time) = 0;
    virtual bool isSet() = 0;
    /// Scheduler time units until expiry; 0 when not armed.
    virtual std::uint64_t remaining() = 0;
};

}  // namespace v1_scheduler
}  // namespace zg

#endif
