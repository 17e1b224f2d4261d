#ifndef FRAMEWORK_TRACE_PLUGINS_TOGGLERUVOINTERFACE_H
#define FRAMEWORK_TRACE_PLUGINS_TOGGLERUVOINTERFACE_H

#include "Framework/zg/interfaces/Plexon.h"

#include <cstdint>

namespace ToggleInterface {

/// Interface "ToggleRUVOInterface", revision 0: a trace plug-in that can be
/// switched on and off while the simulation runs. A plug-in offering it
/// registers a component named "ToggleRUVOInterface" followed by its unit name
/// in the component registry, answering this interface name. Plug-ins in other
/// shared libraries compile against this declaration: the virtual operations
/// keep their order and nothing here needs a symbol of ours.
///
/// Called on the simulation thread. The plug-in keeps its own count of how
/// often it was enabled and disabled: calls need not alternate.
class ToggleRUVOInterface : public vexal::Plexon
{
public:
    static char const* IFNAME() { return "ToggleRUVOInterface"; }
    static uint32_t IFREVISION() { return 0; }

    virtual void Enable() = 0;
    virtual void Disable() = 0;
};

}  // namespace ToggleInterface

#endif
