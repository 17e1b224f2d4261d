#ifndef FRAMEWORK_SCHEDULER_CLOCKS_ASYNCSIGNAL_H
#define FRAMEWORK_SCHEDULER_CLOCKS_ASYNCSIGNAL_H

#include "Framework/components/runtime/ComponentWithSchedulerAccess.h"
#include "Framework/zg/ports/AsyncSignalPorts.h"
#include "Framework/zg/scheduler/SchedulerObjects.h"

#include <string>

namespace zg {

class AsyncSignal;

/// The object an AsyncSignal hands to the scheduler: each run calls the
/// owner's async_callback once. Owned by that AsyncSignal.
class AsyncSignalSchedulerCallback : public v1_scheduler::SchedulerCallback
{
public:
    AsyncSignalSchedulerCallback(AsyncSignal& owner, std::string name);
    ~AsyncSignalSchedulerCallback() override;

    char const* getName() override { return name_.c_str(); }
    void schedulerCallback() override;

private:
    AsyncSignal& owner_;
    std::string name_;
};

/// Carries a request from any host thread to the simulation thread: each
/// request (async_control `signal`, or addSchedulerCallback) queues one run of
/// the scheduler callback, and each run calls async_callback `signal` once on
/// the simulation thread. Requests are not merged; owners that want one
/// delivery per burst keep a pending flag of their own.
///
/// Built, destroyed and delivered on the simulation thread. Only a request may
/// come from another thread, and none may arrive once destruction has begun:
/// owners stop and join their threads first.
class AsyncSignal : public ComponentWithSchedulerAccess
{
public:
    AsyncSignal(std::string const& name, SimulationContext* context);
    /// Removes the callback from the scheduler: queued runs that have not
    /// started are dropped and deliver nothing.
    ~AsyncSignal() override;

    /// Queues one delivery; returns at once. Any thread. This is the
    /// behaviour bound to async_control.
    void addSchedulerCallback();

    AsyncCallback async_callback;
    AsyncControl async_control;

private:
    friend class AsyncSignalSchedulerCallback;

    AsyncSignalSchedulerCallback callback_;
};

}  // namespace zg

#endif
