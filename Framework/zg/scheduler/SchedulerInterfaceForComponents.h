#ifndef FRAMEWORK_ZG_SCHEDULER_SCHEDULERINTERFACEFORCOMPONENTS_H
#define FRAMEWORK_ZG_SCHEDULER_SCHEDULERINTERFACEFORCOMPONENTS_H

#include "Framework/zg/interfaces/Plexon.h"
#include "Framework/zg/scheduler/FrequencySource.h"
#include "Framework/zg/scheduler/SchedulerObjects.h"

#include <cstdint>

namespace zg {
namespace v1_scheduler {

/// Interface "zg.SchedulerInterfaceForComponents" revision 1: the one way
/// component models, the clock library and the simulation engine reach
/// simulated time. The simulation engine publishes it as the component
/// "scheduler" in "zg.ComponentRegistry"; lookups ask for revision 1.
///
/// Time is an unsigned 64-bit count of scheduler time units; one unit lasts
/// getSchedulerTimeUnit() seconds. Forms that take (ticks, clock) convert the
/// clock's ticks first: ticks / frequency / unit, rounded half up; a null clock
/// or one whose frequency is not above 0 gives time 0.
///
/// Threads: addCallback, removeCallback and stopRequest may be called from any
/// thread; everything else on the simulation thread only. The wait operations
/// are called only from inside a scheduler thread's threadProc. Four getters
/// keep a parameter that callers pass as 0 and that has no effect.
class SchedulerInterfaceForComponents : public vexal::Plexon
{
public:
    static char const* IFNAME();
    static std::uint32_t IFREVISION();

    ~SchedulerInterfaceForComponents() override;

    /// A new, unset timer that calls callback on expiry, owned by the caller;
    /// null when callback is null. A null name becomes "_anonymous_timer_".
    virtual Timer* createTimer(char const* name, TimerCallback* callback) = 0;
    /// Owned by the caller. A null name becomes "_anonymous_thread_signal_".
    virtual ThreadSignal* createThreadSignal(char const* name) = 0;

    /// Blocks until the signal is notified; returns at once for a null signal.
    virtual void wait(ThreadSignal* signal) = 0;
    virtual void wait(std::uint64_t ticks, FrequencySource* clock) = 0;
    /// Blocks for time; 0 yields for one delta cycle.
    virtual void wait(std::uint64_t time) = 0;

    /// The time grid on which loosely timed threads synchronise.
    virtual void setGlobalQuantum(std::uint64_t ticks, FrequencySource* clock) = 0;
    virtual void setGlobalQuantum(std::uint64_t time) = 0;
    virtual double getGlobalQuantumSeconds() = 0;
    virtual std::uint64_t getGlobalQuantum(std::uint64_t ignored) = 0;

    /// The smallest distance to pending activity for which the next
    /// synchronisation point is moved forward.
    virtual void setMinSyncLatency(std::uint64_t ticks, FrequencySource* clock) = 0;
    virtual void setMinSyncLatency(std::uint64_t time) = 0;
    virtual double getMinSyncLatencySeconds() = 0;
    virtual std::uint64_t getMinSyncLatency(std::uint64_t ignored) = 0;

    /// Accepted and ignored in both forms.
    virtual void setNextSyncPoint(std::uint64_t ticks, FrequencySource* clock) = 0;
    virtual void setNextSyncPoint(std::uint64_t time) = 0;
    virtual double getNextSyncPointSeconds() = 0;
    /// Time from now to the next synchronisation point.
    virtual std::uint64_t getNextSyncPoint(std::uint64_t ignored) = 0;
    /// Stores getMinSyncLatency and getNextSyncPoint.
    virtual void getMinSyncLatencyAndNextSyncPoint(std::uint64_t& latency, std::uint64_t& next) = 0;
    virtual void getMinSyncLatencyAndNextSyncPointSeconds(double& latency, double& next) = 0;

    /// Queues callback to run once on the simulation thread as soon as
    /// possible. Any thread; the callback is not owned.
    virtual void addCallback(SchedulerCallback* callback) = 0;
    /// Drops every queued entry of callback that has not started. Any thread.
    virtual void removeCallback(SchedulerCallback* callback) = 0;

    virtual double getCurrentSimulationTimeSeconds() = 0;
    virtual std::uint64_t getCurrentSimulationTime(std::uint64_t ignored) = 0;

    /// Length of one scheduler time unit in seconds (a power of ten).
    virtual double getSchedulerTimeUnit() = 0;
    /// Only before the kernel has fixed its time resolution.
    virtual void setSchedulerTimeUnit(double seconds) = 0;

    /// The scheduler thread running now; null outside the simulation thread,
    /// while the kernel is not running, or in a kernel process that no
    /// scheduler thread owns.
    virtual SchedulerThread* getCurrentThread() = 0;
    /// A new, not yet started thread running runnable, owned by the caller;
    /// null when runnable is null. A null name becomes "_anonymous_thread_".
    virtual SchedulerThread* createThread(char const* name, SchedulerRunnable* runnable) = 0;

    /// Asks the simulation to stop as soon as it can. Any thread; never blocks.
    virtual void stopRequest() = 0;
    /// A point where the simulation can stop (runnable may be null): blocks
    /// while the simulation is stopped, returns when it runs again or has been
    /// shut down.
    virtual void stopAcknowledge(SchedulerRunnable* runnable) = 0;
};

}  // namespace v1_scheduler
}  // namespace zg

#endif
