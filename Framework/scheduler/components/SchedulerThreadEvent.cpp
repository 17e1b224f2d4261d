/*
 * Wraps one scheduler thread signal in a component whose control port other components call. The
 * constructor binds the port calls to the private methods and publishes the port. After that init
 * finds the scheduler and has it create the signal, wait and notify use that signal, and terminate
 * destroys it.
 */
#include "Framework/scheduler/components/SchedulerThreadEvent.h"

#include "Framework/components/runtime/ComponentWithSchedulerAccess.h"
#include "Framework/scheduler/components/Messages.h"
#include "Framework/zg/scheduler/SchedulerInterfaceForComponents.h"

namespace Meridan_NMS {

GeneratedTypeDescription const Component__SchedulerThreadEvent::kType = {
    ComponentType::SchedulerThreadEvent,
    "11.23.25",
    "A SchedulerThreadEvent instance is an auto-reset boolean condition variable other threads can wait on.",
    "Scheduler",
    nullptr,
    nullptr,
    0,
    nullptr,
    0,
    nullptr,
};

Component__SchedulerThreadEvent::Component__SchedulerThreadEvent(std::string const& instanceName,
                                                                 zg::SimulationContext* context,
                                                                 zg::Params const& params)
    : FennickComponent(instanceName.c_str(), context, params, kType.properties)
{
    controlPort().init.bindMember<&Component__SchedulerThreadEvent::init>(this);
    controlPort().terminate.bindMember<&Component__SchedulerThreadEvent::terminate>(this);
    control.wait.bindMember<&Component__SchedulerThreadEvent::wait>(this);
    control.notify.bindMember<&Component__SchedulerThreadEvent::notify>(this);
    publishPorts(*this, {{"control", &control}});
    bindGeneratedBehaviours(this);
}

Component__SchedulerThreadEvent::~Component__SchedulerThreadEvent() = default;

void Component__SchedulerThreadEvent::init()
{
    deliverPendingMessages();
    // If the lookup gives null, no signal is created and signal_ stays null, which is the state
    // that wait and notify test for.
    scheduler_ = zg::ComponentWithSchedulerAccess::getSchedulerInterface(
        getSimulationContext(), zg::msg::scheduler_components::kBehaviorInit, zg::instancePathBelowRoot(*this));
    if (scheduler_ != nullptr)
        signal_.reset(scheduler_->createThreadSignal(getHierarchicalName().c_str()));
}

void Component__SchedulerThreadEvent::terminate()
{
    // Only the signal goes; scheduler_ keeps its value. That is why wait tests both pointers:
    // after terminate the scheduler is still set while the signal is null.
    signal_.reset();
    defaultTerminate(this);
}

void Component__SchedulerThreadEvent::wait()
{
    if (scheduler_ != nullptr && signal_ != nullptr)
        scheduler_->wait(signal_.get());
}

void Component__SchedulerThreadEvent::notify()
{
    // The signal is notified directly, so scheduler_ needs no test here: a signal exists only if
    // init found a scheduler.
    if (signal_ != nullptr)
        signal_->notify();
}

}  // namespace Meridan_NMS
