#ifndef FRAMEWORK_ENGINE_SIMULATIONCONTEXT_H
#define FRAMEWORK_ENGINE_SIMULATIONCONTEXT_H

#include "Framework/zg/interfaces/PlexonRegistry.h"
#include "Framework/zg/interfaces/SimpleComponentRegistry.h"
#include "Framework/zg/interfaces/SimulationContext.h"

namespace qor {

class SimulationEngine;

/// The context the engine hands every component it builds: the global
/// interface registry ("vexal.Plexon", "vexal.PlexonRegistry",
/// "zg.ComponentRegistry" and what the engine adds) and the component
/// registry, which answers interface queries through the global registry.
/// Filled while the engine and the platform are built, on the simulation
/// thread, and read afterwards without a lock.
class SimulationContext : public zg::SimulationContext
{
public:
    SimulationContext();
    ~SimulationContext() override;
    SimulationContext(SimulationContext const&) = delete;
    SimulationContext& operator=(SimulationContext const&) = delete;

    /// The owning engine; null until the engine's constructor sets it.
    qor::SimulationEngine* getSimulationEngine() override { return owner_; }
    vexal::PlexonRegistry* getGlobalInterface() override { return &interfaceRegistry_; }
    /// The engine as the component whose ports the debug views connect to.
    zg::ComponentBase* getExecutionComponent() override;

    void setOwner(SimulationEngine* owner) { owner_ = owner; }
    zg::SimpleComponentRegistry& componentRegistry() { return componentRegistry_; }

private:
    SimulationEngine* owner_ = nullptr;
    vexal::PlexonRegistry interfaceRegistry_;
    zg::SimpleComponentRegistry componentRegistry_;
};

}  // namespace qor

#endif
