#include "Framework/scheduler/components/SchedulerThread.h"

#include "Framework/components/runtime/ComponentWithSchedulerAccess.h"
#include "Framework/scheduler/components/Messages.h"
#include "Framework/zg/scheduler/SchedulerInterfaceForComponents.h"
#include "Framework/zg/scheduler/SchedulerTime.h"

#include <algorithm>

namespace Meridan_NMS {

GeneratedTypeDescription const Component__SchedulerThread::kType = {
    ComponentType::SchedulerThread,
    "11.23.25",
    "A SchedulerThread instance represents a co-routine thread in the simulation.",
    "Scheduler",
    nullptr,
    nullptr,
    0,
    nullptr,
    0,
    nullptr,
};

Component__SchedulerThread::Runnable::Runnable(Component__SchedulerThread& owner, std::uint32_t value, void* data,
                                               std::uint64_t stackSize)
    : owner_(owner), value_(value), data_(data), stackSize_(stackSize), name_(zg::instancePathBelowRoot(owner))
{
}

Component__SchedulerThread::Runnable::~Runnable() = default;

void Component__SchedulerThread::Runnable::threadProc()
{
    if (owner_.clk_in.getClock.reachesImplementation()) {
        owner_.waitTicks(0);
    } else {
        owner_.scheduler_->wait(std::uint64_t{0});
        owner_.deleteFinishedRunnables();
    }
    if (!owner_.control.threadProc.isUnbound())
        owner_.control.threadProc(value_, data_);
    owner_.finish(this);
}

bool Component__SchedulerThread::Runnable::getThreadProperty(std::uint32_t property, std::uint64_t& value)
{
    if (property == zg::v1_scheduler::TP_STACK_SIZE) {
        value = stackSize_;
        return true;
    }
    value = 0;
    return false;
}

Component__SchedulerThread::Component__SchedulerThread(std::string const& instanceName, zg::SimulationContext* context,
                                                       zg::Params const& params)
    : FennickComponent(instanceName.c_str(), context, params, kType.properties)
{
    controlPort().init.bindMember<&Component__SchedulerThread::init>(this);
    controlPort().terminate.bindMember<&Component__SchedulerThread::terminate>(this);
    control.waitTicks.bindMember<&Component__SchedulerThread::waitTicks>(this);
    control.setupThread.bindMember<&Component__SchedulerThread::setupThread>(this);
    publishPorts(*this, {{"clk_in", &clk_in}, {"control", &control}});
    bindGeneratedBehaviours(this);
}

// Bodies still running lose their threads here, which detaches them from the
// kernel before the component goes.
Component__SchedulerThread::~Component__SchedulerThread() = default;

void Component__SchedulerThread::init()
{
    deliverPendingMessages();
    scheduler_ = zg::ComponentWithSchedulerAccess::getSchedulerInterface(
        getSimulationContext(), zg::msg::scheduler_components::kBehaviorInit, zg::instancePathBelowRoot(*this));
    setupThread(0, nullptr, nullptr);
}

void Component__SchedulerThread::terminate()
{
    finished_.clear();
    defaultTerminate(this);
}

void Component__SchedulerThread::setupThread(unsigned int value, void* data,
                                             zg::SchedulerThreadParameters const* parameters)
{
    if (scheduler_ == nullptr)
        return;
    std::uint64_t const stackSize = parameters != nullptr ? parameters->stackSize : kDefaultStackSize;
    running_.push_back(std::make_unique<Runnable>(*this, value, data, stackSize));
    Runnable& runnable = *running_.back();
    runnable.thread_.reset(scheduler_->createThread(getHierarchicalName().c_str(), &runnable));
    if (runnable.thread_ != nullptr)
        runnable.thread_->start();
    deleteFinishedRunnables();
}

void Component__SchedulerThread::waitTicks(unsigned long long ticks)
{
    if (scheduler_ != nullptr && clk_in.getClock.reachesImplementation()) {
        zg::v1_scheduler::FrequencySource* clock = clk_in.getClock();
        scheduler_->wait(zg::clockTicksToSchedulerTime(ticks, clock, scheduler_));
    }
    deleteFinishedRunnables();
}

void Component__SchedulerThread::deleteFinishedRunnables()
{
    while (!finished_.empty())
        finished_.pop_back();
}

void Component__SchedulerThread::finish(Runnable* runnable)
{
    auto const found =
        std::find_if(running_.begin(), running_.end(),
                     [runnable](std::unique_ptr<Runnable> const& entry) { return entry.get() == runnable; });
    if (found == running_.end())
        return;
    finished_.push_back(std::move(*found));
    running_.erase(found);
}

}  // namespace Meridan_NMS
