#include "Framework/trace/plugins/TracePluginInstancesManager.h"

#include "Framework/components/ParameterIFtoVOKA2Adapter.h"
#include "Framework/components/ParameterInterface.h"
#include "Framework/trace/plugins/Messages.h"
#include "Framework/zg/interfaces/ComponentRegistry.h"
#include "Framework/zg/interfaces/VOKATypes.h"
#include "Framework/zg/support/VLMEnvironmentVariables.h"

#include <cstdio>
#include <set>

namespace plugins_msg = zg::msg::plugins;

TracePluginInstancesManager::TracePluginInstancesManager(std::vector<RUVO::v1::PluginInstance*> const& instances)
    : instances_(instances),
      verbose_(VLMEnvironmentVariables::is_env_present(plugins_msg::kVerboseTracePluginsVariable) ||
               VLMEnvironmentVariables::is_env_present(plugins_msg::kVerbosePluginsVariable))
{
}

// The adapters only forward to the instances' parameter interfaces and never
// call them on destruction, so released instances do not matter here.
TracePluginInstancesManager::~TracePluginInstancesManager() = default;

std::vector<std::pair<std::string, vexal::VOKA*>> const&
TracePluginInstancesManager::getVOKAInterfaces(ParameterIFtoVOKA2Adapter::Carrier const& carrier)
{
    if (targetsBuilt_)
        return targets_;
    targetsBuilt_ = true;
    for (RUVO::v1::PluginInstance* instance : instances_) {
        vexal::Plexon* found = instance->ObtainInterface(plugins_msg::kParameterInterface, 0, nullptr);
        if (!found)
            continue;
        char const* name = instance->GetName();
        if (verbose_)
            std::printf(plugins_msg::kAddingVOKAInterface, name);
        adapters_.push_back(
            std::make_unique<ParameterIFtoVOKA2Adapter>(static_cast<RUVO::v0::ParameterInterface*>(found), carrier));
        targets_.emplace_back(name, adapters_.back().get());
    }
    return targets_;
}

void TracePluginInstancesManager::addSimulationInterfaces(vexal::Plexon* simulationRegistry, uint32_t phase)
{
    char const* const registryName = zg::ComponentRegistry::IFNAME();
    uint32_t revision = 0;
    vexal::Plexon* components = simulationRegistry->ObtainInterface(registryName, 0, &revision);
    if (components)
        registry_->RegisterInterface(registryName, revision, components);
    else
        std::fprintf(stderr, plugins_msg::kInterfaceNotFound, registryName, plugins_msg::kGlobalInterfaceRegistry);

    if (phase != kSimulationRegistration)
        return;
    if (!components) {
        std::fputs(plugins_msg::kComponentRegistryNotFound, stderr);
        return;
    }
    vexal::Plexon* component =
        static_cast<zg::ComponentRegistry*>(components)->findComponent(plugins_msg::kRuvoRegistryComponent);
    if (!component) {
        std::fprintf(stderr, plugins_msg::kComponentNotFound, plugins_msg::kRuvoRegistryComponent);
        return;
    }
    revision = 0;
    vexal::Plexon* systemTrace = component->ObtainInterface(plugins_msg::kSystemTraceInterface, 0, &revision);
    if (systemTrace)
        registry_->RegisterInterface(plugins_msg::kSystemTraceInterface, revision, systemTrace);
    else
        std::fprintf(stderr, plugins_msg::kInterfaceNotFound, plugins_msg::kSystemTraceInterface,
                     plugins_msg::kRuvoRegistryComponent);
}

vexal::VOKAReturn_t TracePluginInstancesManager::registerInstance(RUVO::v1::PluginInstance* instance, uint32_t phase)
{
    if (phase == kInitialPluginLoadingComplete) {
        static std::set<uint32_t> const phases{kInitialPluginLoadingComplete, kPluginsConnectToPlugins,
                                               kSimulationRegistration};
        vexal::VOKAReturn_t const status = instance->SetRegistrationPhases(phases);
        if (status != vexal::VOKA_STATUS_OK)
            return status;
    }
    if (instance->SupportsRegistrationPhase(phase))
        return instance->RegisterSimulationForPhase(registry_.get(), phase);
    if (phase == kSimulationRegistration)
        return instance->RegisterSimulation(registry_.get());
    return vexal::VOKA_STATUS_OK;
}

bool TracePluginInstancesManager::AddInterface(vexal::Plexon* simulationRegistry, uint32_t phase)
{
    if (!registry_)
        registry_ = std::make_unique<vexal::PlexonRegistry>(plugins_msg::kInstancesRegistryName, false);
    if (simulationRegistry)
        addSimulationInterfaces(simulationRegistry, phase);

    bool failed = false;
    for (RUVO::v1::PluginInstance* instance : instances_) {
        vexal::VOKAReturn_t const status = registerInstance(instance, phase);
        if (status != vexal::VOKA_STATUS_OK) {
            std::fprintf(stderr, plugins_msg::kRegisterSimulationError, instance->GetName(),
                         vexal::VOKAReturnName(status));
            failed = true;
        } else if (verbose_) {
            std::printf(plugins_msg::kRegisteredPlugin, instance->GetName());
        }
    }
    if (failed) {
        std::fputs(plugins_msg::kPluginErrorAborting, stderr);
        return false;
    }
    return true;
}

bool TracePluginInstancesManager::RegisterInstances(vexal::Plexon* simulationRegistry)
{
    return AddInterface(simulationRegistry, kSimulationRegistration);
}

void TracePluginInstancesManager::releaseInstances()
{
    if (released_)
        return;
    released_ = true;
    for (RUVO::v1::PluginInstance* instance : instances_)
        instance->Release();
}
