/*
 * Creates exclusive monitor components and counts references to itself, starting at one, so
 * whoever calls create must finish with dereference and not use the pointer afterwards.
 */
#include "Framework/pv/exclusive/WendraExclusiveMonitorFactory.h"

#include "Framework/pv/exclusive/WendraExclusiveMonitor.h"
#include "Framework/pv/routing/BusLibraryTables.h"

namespace pv {

WendraExclusiveMonitorFactory* WendraExclusiveMonitorFactory::create()
{
    return new WendraExclusiveMonitorFactory();
}

WendraExclusiveMonitorFactory::WendraExclusiveMonitorFactory()
{
    addTargetInfo(exclusiveMonitorTargetInfoEntry(), "");
}

WendraExclusiveMonitorFactory::~WendraExclusiveMonitorFactory() = default;

void WendraExclusiveMonitorFactory::dereference()
{
    // The count drops from 1 to 0 and the object deletes itself, so no member may be touched after
    // this.
    if (--references_ == 0)
        delete this;
}

zg::ComponentBase* WendraExclusiveMonitorFactory::instantiate(std::string const& instanceName,
                                                              zg::SimulationContext* context, zg::Params const& params)
{
    return new WendraExclusiveMonitor(instanceName, context, params);
}

}  // namespace pv
