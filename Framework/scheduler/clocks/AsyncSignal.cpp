#include "Framework/scheduler/clocks/AsyncSignal.h"

#include "Framework/zg/scheduler/SchedulerInterfaceForComponents.h"

#include <utility>

namespace zg {

AsyncSignalSchedulerCallback::AsyncSignalSchedulerCallback(AsyncSignal& owner, std::string name)
    : owner_(owner), name_(std::move(name))
{
}

AsyncSignalSchedulerCallback::~AsyncSignalSchedulerCallback() = default;

void AsyncSignalSchedulerCallback::schedulerCallback()
{
    owner_.async_callback.signal();
}

AsyncSignal::AsyncSignal(std::string const& name, SimulationContext* context)
    : ComponentWithSchedulerAccess(name, context), callback_(*this, getName())
{
    publishPort("async_callback", &async_callback);
    publishPort("async_control", &async_control);
    async_control.signal.bindMember<&AsyncSignal::addSchedulerCallback>(this);
}

AsyncSignal::~AsyncSignal()
{
    if (v1_scheduler::SchedulerInterfaceForComponents* scheduler = getSchedulerInterfaceOrNull())
        scheduler->removeCallback(&callback_);
}

void AsyncSignal::addSchedulerCallback()
{
    getScheduler().addCallback(&callback_);
}

}  // namespace zg
