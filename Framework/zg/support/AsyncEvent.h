#ifndef FRAMEWORK_ZG_SUPPORT_ASYNCEVENT_H
#define FRAMEWORK_ZG_SUPPORT_ASYNCEVENT_H

#include "Framework/zg/support/OSSync.h"

#include <cstdint>

namespace zg {

class Runnable;

/// Work that another thread hands to the simulation thread. The simulation
/// engine queues it and calls exactly one of execute or cancel on the
/// simulation thread; after that call the engine must not touch the object.
class AsyncEvent
{
public:
    virtual ~AsyncEvent();
    /// Runs the event; the result is the action's, false when it did not run.
    virtual bool execute() = 0;
    /// Drops the event without running it.
    virtual void cancel() = 0;
    /// Whether the simulation thread still executes it once the simulation
    /// is shutting down or ending, when events that would start work on the
    /// platform are cancelled: an event that answers for itself what may no
    /// longer be done.
    virtual bool runsWhileEnding() const { return false; }
    /// Whether a thread that waits for a debugger's answer may execute it
    /// meanwhile (DebuggerWait): its action never waits for a debugger nor
    /// changes what the simulation thread is doing. One that may (a reset)
    /// answers false and is deferred until that wait is over.
    virtual bool servedInsideWaits() const { return true; }
};

}  // namespace zg

/// An asynchronous event with its hand-over protocol between the originator and
/// the simulation thread. Allocate with new; exactly one party deletes it:
/// - not waitable: execute or cancel deletes it; the originator lets go of it
///   once it is queued.
/// - waitable: the originator's wait deletes it when it saw the event complete;
///   when the originator gave up (abandoned it), the simulation thread deletes
///   it on execute or cancel without running the action.
class ZGAsyncEvent : public zg::AsyncEvent
{
public:
    enum State : std::uint32_t
    {
        Pending = 0,
        Executed = 1,
        Cancelled = 2,
        Abandoned = 3,
    };

    explicit ZGAsyncEvent(bool waitable);
    ~ZGAsyncEvent() override;
    ZGAsyncEvent(ZGAsyncEvent const&) = delete;
    ZGAsyncEvent& operator=(ZGAsyncEvent const&) = delete;

    /// Simulation thread. A waitable event runs its action under its lock, so
    /// an originator whose time runs out meanwhile waits for the action to end.
    bool execute() override;
    /// Simulation thread.
    void cancel() override;
    /// Originator only, at most once. Waits up to milliseconds (0: no limit,
    /// negative: not at all) for the event to complete. False when it completed
    /// (executed or cancelled, which the originator cannot tell apart) and the
    /// event was deleted; true when the originator gave up and the simulation
    /// thread will delete it. Either way the caller must not touch the event
    /// afterwards. An event that is not waitable returns false and is left alone.
    /// A zg::ThreadWait: the originator holds no ordered lock.
    virtual bool wait(std::int32_t milliseconds);

protected:
    /// The event's action, run on the simulation thread.
    virtual bool run() = 0;

private:
    bool waitable_;
    State state_;
    os_mutex_t lock_;  // guards state_ between the originator and the simulation thread
    os_event_t done_;  // auto-reset; signalled when a waitable event completes
};

/// Carries a runnable to the simulation thread; always waitable. The runnable
/// is not owned and must stay alive until wait returned false; when wait gives
/// up, the runnable is never touched again.
class ZGRunnableVOKAEvent : public ZGAsyncEvent
{
public:
    explicit ZGRunnableVOKAEvent(zg::Runnable* runnable);

protected:
    /// Runs the runnable when one is set; always false.
    bool run() override;

private:
    zg::Runnable* runnable_;
};

#endif
