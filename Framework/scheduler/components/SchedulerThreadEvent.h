#ifndef FRAMEWORK_SCHEDULER_COMPONENTS_SCHEDULERTHREADEVENT_H
#define FRAMEWORK_SCHEDULER_COMPONENTS_SCHEDULERTHREADEVENT_H

#include "Framework/components/generated/GeneratedComponent.h"
#include "Framework/components/ports/GeneratedPorts.h"
#include "Framework/zg/scheduler/SchedulerObjects.h"

#include <memory>
#include <string>

namespace zg {
namespace v1_scheduler {
class SchedulerInterfaceForComponents;
}
}  // namespace zg

namespace Meridan_NMS {

/// One thread signal of the scheduler behind the "control" port: wait blocks
/// the calling scheduler thread until the next notify. A notify while nobody
/// waits is not remembered; users that must not lose one keep their own
/// pending flag.
///
/// Simulation thread only. The signal exists from init to terminate; without
/// a scheduler (its lookup in init failed and printed why) wait returns at
/// once and notify does nothing.
class Component__SchedulerThreadEvent : public FennickComponent
{
public:
    static GeneratedTypeDescription const kType;

    Component__SchedulerThreadEvent(std::string const& instanceName, zg::SimulationContext* context,
                                    zg::Params const& params);
    ~Component__SchedulerThreadEvent() override;

    SchedulerThreadEventControl_63 control;

private:
    void init();
    void terminate();
    void wait();
    void notify();

    zg::v1_scheduler::SchedulerInterfaceForComponents* scheduler_ = nullptr;
    std::unique_ptr<zg::v1_scheduler::ThreadSignal> signal_;
};

class SchedulerThreadEvent_ComponentFactoryClass final
    : public GeneratedComponentFactory<Component__SchedulerThreadEvent>
{};

}  // namespace Meridan_NMS

#endif
