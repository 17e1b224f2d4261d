#ifndef FRAMEWORK_TRACE_PLUGINS_PLUGINWRAPPER1_H
#define FRAMEWORK_TRACE_PLUGINS_PLUGINWRAPPER1_H

#include "Framework/trace/plugins/PluginInterfaces.h"

namespace RUVO {
namespace v1 {

/// Presents a plug-in instance that offers only "PluginInstance0" revision 0
/// as revision 1: it registers only through RegisterSimulation, in phase 8,
/// and reports phase 0 as its one phase of its own, where it does nothing.
///
/// Does not own the wrapped instance: destroying the wrapper leaves it alone,
/// Release releases it. The wrapped instance must outlive the wrapper's use.
class PluginWrapper1 : public PluginInstance
{
public:
    explicit PluginWrapper1(v0::PluginInstance* wrapped);

    /// "PluginInstance0" at revision 0 or 1: the wrapper itself, reporting 1;
    /// higher revisions: null. Every other name is asked of the wrapped
    /// instance.
    vexal::Plexon* ObtainInterface(char const* name, uint32_t minRevision, uint32_t* actualRevision) override;
    vexal::VOKAReturn_t RegisterSimulation(vexal::Plexon* simulationRegistry) override;
    void Release() override;
    char const* GetName() override;
    /// Does nothing: 0.
    vexal::VOKAReturn_t RegisterSimulationForPhase(vexal::Plexon* simulationRegistry, uint32_t phase) override;
    /// True for phase 0 only.
    bool SupportsRegistrationPhase(uint32_t phase) override;
    /// Does nothing: 0.
    vexal::VOKAReturn_t SetRegistrationPhases(std::set<uint32_t> const& phases) override;

private:
    v0::PluginInstance* wrapped_;
};

}  // namespace v1
}  // namespace RUVO

#endif
