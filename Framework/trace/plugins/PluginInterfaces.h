#ifndef FRAMEWORK_TRACE_PLUGINS_PLUGININTERFACES_H
#define FRAMEWORK_TRACE_PLUGINS_PLUGININTERFACES_H

#include "Framework/zg/interfaces/Plexon.h"
#include "Framework/zg/interfaces/VOKATypes.h"

#include <cstdint>
#include <set>

// The interfaces between the plug-in manager and plug-ins in other shared
// libraries. Plug-ins are compiled against these declarations: the virtual
// operations keep their order and nothing here needs a symbol of ours.

namespace RUVO {
namespace v0 {

/// "PluginFactory0", revision 0.
class PluginFactory : public vexal::Plexon
{
public:
    virtual uint32_t GetNumberOfParameters() = 0;
    /// Fills GetNumberOfParameters() records; 3 for a null array.
    virtual vexal::VOKAReturn_t GetParameterInfos(vexal::VOKAParameterInfo_t* infos) = 0;
    /// The new instance, or null. values may be null when count is 0.
    virtual vexal::Plexon* Instantiate(char const* instanceName, uint32_t count,
                                       vexal::VOKAParameterValue_t const* values) = 0;
    virtual void Release() = 0;
};

/// "PluginInstance0", revision 0.
class PluginInstance : public vexal::Plexon
{
public:
    virtual vexal::VOKAReturn_t RegisterSimulation(vexal::Plexon* simulationRegistry) = 0;
    virtual void Release() = 0;
    virtual char const* GetName() = 0;
};

}  // namespace v0

namespace v1 {

/// "PluginFactory0", revision 1: adds the plug-in's type ("TRACE",
/// "REMOTE_CONNECTION").
class PluginFactory : public v0::PluginFactory
{
public:
    virtual char const* GetType() = 0;
};

/// "PluginInstance0", revision 1: registration in numbered phases.
class PluginInstance : public v0::PluginInstance
{
public:
    virtual vexal::VOKAReturn_t RegisterSimulationForPhase(vexal::Plexon* simulationRegistry, uint32_t phase) = 0;
    virtual bool SupportsRegistrationPhase(uint32_t phase) = 0;
    virtual vexal::VOKAReturn_t SetRegistrationPhases(std::set<uint32_t> const& phases) = 0;
};

}  // namespace v1
}  // namespace RUVO

#endif
