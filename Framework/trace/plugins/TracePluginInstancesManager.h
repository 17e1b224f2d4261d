#ifndef FRAMEWORK_TRACE_PLUGINS_TRACEPLUGININSTANCESMANAGER_H
#define FRAMEWORK_TRACE_PLUGINS_TRACEPLUGININSTANCESMANAGER_H

#include "Framework/components/ParameterIFtoVOKA2Adapter.h"
#include "Framework/trace/plugins/PluginInterfaces.h"
#include "Framework/zg/interfaces/PlexonRegistry.h"
#include "Framework/zg/interfaces/VOKA.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

/// Connects the instances made by the plug-in manager to the running
/// simulation: gives each an interface registry, drives the registration
/// phases, offers the instances' run-time parameters as debug targets and
/// releases the instances at the end.
///
/// Used by the simulation engine on its set-up thread; nothing is locked. The
/// instances are not owned: they are released by releaseInstances, never
/// deleted here. The interface registry handed to the instances lives as long
/// as this object, so instances may keep what they obtained from it until
/// they are released.
class TracePluginInstancesManager
{
public:
    /// Phases passed to the instances, in the order the engine runs them.
    static constexpr uint32_t kInitialPluginLoadingComplete = 0;
    static constexpr uint32_t kPluginsConnectToPlugins = 1;
    static constexpr uint32_t kSimulationRegistration = 8;

    /// instances: non-null, in creation order (revision-0 instances arrive
    /// wrapped as revision 1). Reads the verbose switches of the environment.
    explicit TracePluginInstancesManager(std::vector<RUVO::v1::PluginInstance*> const& instances);
    ~TracePluginInstancesManager();
    TracePluginInstancesManager(TracePluginInstancesManager const&) = delete;
    TracePluginInstancesManager& operator=(TracePluginInstancesManager const&) = delete;

    /// (instance name, debug target) for each instance, in order, that offers
    /// "ParameterInterface0"; built on the first call, the same list after.
    /// The targets belong to this object. With a carrier, the targets hand
    /// each parameter call to it (ParameterIFtoVOKA2Adapter), so that a
    /// debugger's call reaches the instance on the simulation thread.
    std::vector<std::pair<std::string, vexal::VOKA*>> const&
    getVOKAInterfaces(ParameterIFtoVOKA2Adapter::Carrier const& carrier = {});

    /// Runs registration phase `phase` over every instance with the
    /// simulation's interface registry (may be null: the instances are then
    /// registered without the simulation's services). False when any
    /// instance failed; every instance is still offered the phase.
    bool AddInterface(vexal::Plexon* simulationRegistry, uint32_t phase);
    /// Phase 8, run once the system trace manager exists.
    bool RegisterInstances(vexal::Plexon* simulationRegistry);
    /// Releases every instance in order on the first call; later calls do
    /// nothing.
    void releaseInstances();

private:
    vexal::VOKAReturn_t registerInstance(RUVO::v1::PluginInstance* instance, uint32_t phase);
    void addSimulationInterfaces(vexal::Plexon* simulationRegistry, uint32_t phase);

    std::vector<RUVO::v1::PluginInstance*> instances_;
    std::vector<std::pair<std::string, vexal::VOKA*>> targets_;
    std::vector<std::unique_ptr<ParameterIFtoVOKA2Adapter>> adapters_;
    bool targetsBuilt_ = false;
    std::unique_ptr<vexal::PlexonRegistry> registry_;
    bool released_ = false;
    bool verbose_;
};

#endif
