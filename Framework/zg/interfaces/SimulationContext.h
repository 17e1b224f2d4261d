#ifndef FRAMEWORK_ZG_INTERFACES_SIMULATIONCONTEXT_H
#define FRAMEWORK_ZG_INTERFACES_SIMULATIONCONTEXT_H

namespace qor {
class SimulationEngine;
}

namespace vexal {
class PlexonRegistry;
}

namespace zg {

class ComponentBase;

/// What a simulation gives every component it builds. Implemented by the
/// simulation engine's side; the framework only calls it.
class SimulationContext
{
public:
    virtual ~SimulationContext();
    /// The engine whose ports "vokaExec" and "simExec" the debug views connect to.
    virtual qor::SimulationEngine* getSimulationEngine() = 0;
    /// The simulation's global interface registry, owned by the context; it
    /// answers "vexal.Plexon", "vexal.PlexonRegistry" and "zg.ComponentRegistry".
    virtual vexal::PlexonRegistry* getGlobalInterface() = 0;
    /// The engine as a component, the peer of the debug views' execution
    /// ports; null where the context has none (the default).
    virtual ComponentBase* getExecutionComponent() { return nullptr; }
};

}  // namespace zg

#endif
