#ifndef FRAMEWORK_TRACE_PLUGINS_FACTORYPLUGIN_H
#define FRAMEWORK_TRACE_PLUGINS_FACTORYPLUGIN_H

#include "Framework/trace/plugins/FactoryPluginInterface.h"
#include "Framework/trace/plugins/GenericPlugin.h"
#include "Framework/trace/plugins/Messages.h"

#include <cstdint>

namespace zg {

/// A built-in plug-in that hands processor models a factory of T objects: at
/// registration it offers itself, as the factory, to the component registered
/// under T's interface name. A concrete plug-in supplies create (and its
/// parameters through its own constructor). The factory stays valid until
/// the instance is released; the plug-in never withdraws it.
template <class T>
class FactoryPlugin : public GenericPlugin<ComponentRegistry>, public FactoryPluginInterface<T>::Factory
{
public:
    /// The version of the factory side reported to the processor model.
    static constexpr uint32_t kMajor = 11;
    static constexpr uint32_t kMinor = 23;
    static constexpr uint32_t kPatch = 25;

    explicit FactoryPlugin(char const* instanceName) : GenericPlugin<ComponentRegistry>(instanceName) {}

    /// True when no component takes such factories (the plug-in stays inert)
    /// or the component accepted this one.
    bool registerPlugin() override
    {
        char const* const name = FactoryPluginInterface<T>::IFNAME();
        vexal::Plexon* component = componentRegistry()->findComponent(name);
        if (!component)
            return true;
        vexal::Plexon* found = component->ObtainInterface(name, FactoryPluginInterface<T>::IFREVISION(), nullptr);
        if (!found)
            return reportError(msg::plugins::kSimulationNotCompatible, name);
        typename FactoryPluginInterface<T>::Factory* factory = this;
        if (!static_cast<FactoryPluginInterface<T>*>(found)->registerFactory(factory, kMajor, kMinor, kPatch))
            return reportError(msg::plugins::kRegisterFactoryFailed, name);
        return true;
    }
};

}  // namespace zg

#endif
