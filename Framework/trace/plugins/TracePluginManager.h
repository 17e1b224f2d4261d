#ifndef FRAMEWORK_TRACE_PLUGINS_TRACEPLUGINMANAGER_H
#define FRAMEWORK_TRACE_PLUGINS_TRACEPLUGINMANAGER_H

#include "Framework/trace/plugins/PluginInterfaces.h"
#include "Framework/zg/interfaces/VOKATypes.h"

#include <vector>

namespace tavi {
namespace q0lyn {
class TaviInstance;
}  // namespace q0lyn
}  // namespace tavi

namespace zg {

/// Turns the plug-in lists into plug-in instances. The simulation engine owns
/// it and calls, from its set-up thread only and in this order:
/// setTaviInstance, loadPlugins, isAuxiliaryPluginHandled, getParameterInfos
/// (as often as it likes), instantiatePlugins (once). Problems are written to
/// standard error; the engine decides what a failed step means.
class TracePluginManager
{
public:
    TracePluginManager() = default;
    TracePluginManager(TracePluginManager const&) = delete;
    TracePluginManager& operator=(TracePluginManager const&) = delete;
    /// Unloads the plug-ins' libraries. The instances must have been released
    /// before.
    virtual ~TracePluginManager() = default;

    /// Reads VLM_TRACE_PLUGINS, then VLM_PLUGINS, and loads every entry. Once.
    virtual bool loadPlugins() = 0;
    /// True once loadPlugins ran.
    virtual bool isAuxiliaryPluginHandled() = 0;
    /// Every loaded instance's instantiation parameters, ids replaced by their
    /// positions (0, 1, 2 ...), which the values given to instantiatePlugins
    /// carry.
    virtual void getParameterInfos(std::vector<vexal::VOKAParameterInfo_t>& infos) = 0;
    /// Appends the instances made; the caller takes them over (Release, never
    /// delete). values: ids as getParameterInfos numbered them. False when a
    /// plug-in list gave a parameter a text its type does not take (reported):
    /// that instance is not made, the others are, and the run must not start.
    virtual bool instantiatePlugins(std::vector<RUVO::v1::PluginInstance*>& instances,
                                    std::vector<vexal::VOKAParameterValue_t> const& values) = 0;
    /// The engine's Tavi instance, through which Tavi plug-ins are loaded; set
    /// before loadPlugins. Not owned.
    virtual void setTaviInstance(tavi::q0lyn::TaviInstance* instance) = 0;
};

}  // namespace zg

#endif
