#ifndef FRAMEWORK_TRACE_PLUGINS_GENERICPLUGIN_H
#define FRAMEWORK_TRACE_PLUGINS_GENERICPLUGIN_H

#include "Framework/trace/plugins/PluginInterfaces.h"
#include "Framework/zg/interfaces/ComponentRegistry.h"

#include <cstdint>
#include <set>
#include <string>

namespace zg {

/// A built-in plug-in instance that registers with one simulation service R.
template <class R>
class GenericPlugin;

/// A built-in plug-in instance that needs the simulation's component registry.
/// It registers in the simulation phase only (RegisterSimulation): phase 0 is
/// accepted and does nothing. The real work is the hook registerPlugin, called
/// once the registry is known. Made by its factory's Instantiate, deleted by
/// Release; used on the engine's set-up thread.
template <>
class GenericPlugin<ComponentRegistry> : public RUVO::v1::PluginInstance
{
public:
    explicit GenericPlugin(char const* instanceName);
    ~GenericPlugin() override;
    GenericPlugin(GenericPlugin const&) = delete;
    GenericPlugin& operator=(GenericPlugin const&) = delete;

    /// Itself for "PluginInstance0" (revisions 0 and 1, reported as 1) and for
    /// "vexal.Plexon" revision 0 (reported as 0); null for anything else.
    vexal::Plexon* ObtainInterface(char const* name, uint32_t minRevision, uint32_t* actualRevision) override;
    /// 3 for a null simulation or one without "zg.ComponentRegistry";
    /// otherwise 0 when registerPlugin succeeds, 1 when it fails.
    vexal::VOKAReturn_t RegisterSimulation(vexal::Plexon* simulation) override;
    void Release() override;
    char const* GetName() override;
    vexal::VOKAReturn_t RegisterSimulationForPhase(vexal::Plexon* simulation, uint32_t phase) override;
    bool SupportsRegistrationPhase(uint32_t phase) override;
    vexal::VOKAReturn_t SetRegistrationPhases(std::set<uint32_t> const& phases) override;

    /// Does the registration work once the component registry is known; true
    /// on success.
    virtual bool registerPlugin() = 0;

protected:
    /// Prints "<instance name>: ERROR - ", the printf-formatted message and a
    /// line feed on standard error. Always false, so that a failing hook can
    /// return through it.
    bool reportError(char const* format, ...) __attribute__((format(printf, 2, 3)));

    /// The simulation given to RegisterSimulation; not owned.
    vexal::Plexon* simulation() const { return simulation_; }
    /// The simulation's component registry; null until registration found it.
    ComponentRegistry* componentRegistry() const { return componentRegistry_; }

private:
    std::string name_;
    vexal::Plexon* simulation_ = nullptr;
    ComponentRegistry* componentRegistry_ = nullptr;
};

}  // namespace zg

#endif
