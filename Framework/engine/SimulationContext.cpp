#include "Framework/engine/SimulationContext.h"

#include "Framework/engine/Messages.h"
#include "Framework/engine/SimulationEngine.h"

namespace qor {

SimulationContext::SimulationContext()
    : interfaceRegistry_(engine_msg::kRegistryContext, true), componentRegistry_(&interfaceRegistry_)
{
    interfaceRegistry_.RegisterInterface(zg::ComponentRegistry::IFNAME(), 0, &componentRegistry_);
}

SimulationContext::~SimulationContext() = default;

zg::ComponentBase* SimulationContext::getExecutionComponent()
{
    return owner_;
}

}  // namespace qor
