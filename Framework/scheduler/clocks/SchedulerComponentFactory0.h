#ifndef FRAMEWORK_SCHEDULER_CLOCKS_SCHEDULERCOMPONENTFACTORY0_H
#define FRAMEWORK_SCHEDULER_CLOCKS_SCHEDULERCOMPONENTFACTORY0_H

#include "Framework/components/runtime/ComponentFactory.h"

#include <string>

namespace zg {

/// Makes components of type T that take only a name and a context (T(name,
/// context)), without parameters and without target information. Created with
/// new and released with dereference, which deletes it.
template <class T>
class SchedulerComponentFactory0 : public BasicComponentFactory
{
public:
    void dereference() override { delete this; }
    ComponentBase* instantiate(std::string const& instanceName, SimulationContext* context, Params const&) override
    {
        return new T(instanceName, context);
    }
};

}  // namespace zg

#endif
