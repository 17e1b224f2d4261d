#ifndef FRAMEWORK_COMPONENTS_RUNTIME_COMPONENTWITHSCHEDULERACCESS_H
#define FRAMEWORK_COMPONENTS_RUNTIME_COMPONENTWITHSCHEDULERACCESS_H

#include "Framework/zg/objects/Component.h"

#include <string>

namespace zg {

namespace v1_scheduler {
class SchedulerInterfaceForComponents;
}

/// A hand-written component that schedules work: it looks the scheduler up
/// once at construction. A failed lookup prints its reason on standard output
/// and leaves the interface null; construction goes on, and a later
/// getScheduler() ends the process with a message naming the component.
class ComponentWithSchedulerAccess : public Component
{
public:
    ComponentWithSchedulerAccess(std::string const& instancePath, SimulationContext* context);

    /// The component "scheduler" of the context's component registry, its
    /// interface "zg.SchedulerInterfaceForComponents" revision 1; null after
    /// printing the first failing step, naming caller and instance.
    static v1_scheduler::SchedulerInterfaceForComponents*
    getSchedulerInterface(SimulationContext* context, char const* caller, std::string const& instanceName);

    /// The interface found at construction; may be null.
    v1_scheduler::SchedulerInterfaceForComponents* getSchedulerInterfaceOrNull() const { return scheduler_; }
    /// The interface found at construction. Without one, prints the fatal
    /// message naming this component on standard output and aborts.
    v1_scheduler::SchedulerInterfaceForComponents& getScheduler() const;

private:
    v1_scheduler::SchedulerInterfaceForComponents* scheduler_;
};

}  // namespace zg

#endif
