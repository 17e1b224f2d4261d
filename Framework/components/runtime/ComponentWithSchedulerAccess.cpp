#include "Framework/components/runtime/ComponentWithSchedulerAccess.h"

#include "Framework/components/runtime/Messages.h"
#include "Framework/zg/interfaces/ComponentRegistry.h"
#include "Framework/zg/interfaces/PlexonRegistry.h"
#include "Framework/zg/interfaces/SimulationContext.h"
#include "Framework/zg/scheduler/SchedulerInterfaceForComponents.h"

#include <cstdio>
#include <cstdlib>

namespace zg {

namespace component_with_scheduler_access_detail {

v1_scheduler::SchedulerInterfaceForComponents* fail(char const* format, char const* caller,
                                                    std::string const& instanceName)
{
    std::printf(format, caller, instanceName.c_str());
    return nullptr;
}

}  // namespace component_with_scheduler_access_detail

ComponentWithSchedulerAccess::ComponentWithSchedulerAccess(std::string const& instancePath, SimulationContext* context)
    : Component(instancePath, context),
      scheduler_(getSchedulerInterface(context, msg::runtime::kSchedulerAccessCaller, getName()))
{
}

v1_scheduler::SchedulerInterfaceForComponents*
ComponentWithSchedulerAccess::getSchedulerInterface(SimulationContext* context, char const* caller,
                                                    std::string const& instanceName)
{
    using component_with_scheduler_access_detail::fail;
    if (context == nullptr)
        return fail(msg::runtime::kSchedulerContextNull, caller, instanceName);
    vexal::PlexonRegistry* global = context->getGlobalInterface();
    if (global == nullptr)
        return fail(msg::runtime::kSchedulerNoGlobalRegistry, caller, instanceName);
    auto* registry = static_cast<ComponentRegistry*>(
        global->ObtainInterface(ComponentRegistry::IFNAME(), ComponentRegistry::IFREVISION(), nullptr));
    if (registry == nullptr)
        return fail(msg::runtime::kSchedulerNoComponentRegistry, caller, instanceName);
    vexal::Plexon* scheduler = registry->findComponent("scheduler");
    if (scheduler == nullptr)
        return fail(msg::runtime::kSchedulerNoSchedulerComponent, caller, instanceName);
    auto* answer = static_cast<v1_scheduler::SchedulerInterfaceForComponents*>(
        scheduler->ObtainInterface(v1_scheduler::SchedulerInterfaceForComponents::IFNAME(),
                                   v1_scheduler::SchedulerInterfaceForComponents::IFREVISION(), nullptr));
    if (answer == nullptr)
        return fail(msg::runtime::kSchedulerNoInterface, caller, instanceName);
    return answer;
}

v1_scheduler::SchedulerInterfaceForComponents& ComponentWithSchedulerAccess::getScheduler() const
{
    if (scheduler_ == nullptr) {
        // Nobody can go on scheduling without the interface: stop with a
        // message that names the component instead of crashing on a null.
        std::printf("%s", msg::runtime::kPrefixFatal);
        std::printf(msg::runtime::kNoScheduler, getHierarchicalName().c_str());
        std::printf("\n");
        std::fflush(stdout);
        std::abort();
    }
    return *scheduler_;
}

}  // namespace zg
