#ifndef FRAMEWORK_COMPONENTS_RUNTIME_CATAVIINTERFACE_H
#define FRAMEWORK_COMPONENTS_RUNTIME_CATAVIINTERFACE_H

#include "Framework/zg/interfaces/Plexon.h"

#include <cstdint>

namespace tavi {
namespace q0lyn {
class TaviConnectionInterface;
class TaviInstance;
}  // namespace q0lyn
}  // namespace tavi

namespace zg {

/// Interface "zg.CATaviInterface" revision 0, registered in a simulation's
/// global interface registry by whoever runs the debug protocol: it hands
/// components the connection on which they create their protocol instances.
class CATaviInterface : public vexal::Plexon
{
public:
    static char const* IFNAME();
    static std::uint32_t IFREVISION();

    ~CATaviInterface() override;

    /// The connection; not owned, lives as long as this interface.
    virtual tavi::q0lyn::TaviConnectionInterface* getTaviConnectionInterface() = 0;
};

/// The connection of the "zg.CATaviInterface" that registry answers; null
/// when registry is null or has none.
tavi::q0lyn::TaviConnectionInterface* getTaviConnectionInterface(vexal::Plexon* registry);

/// The debug-protocol connection under which object's components publish
/// their instances: the first operation of object's "zg.CATaviInterface"
/// revision 0; null when object is null or offers no such interface.
tavi::q0lyn::TaviConnectionInterface* getTaviInstance(vexal::Plexon* object);

}  // namespace zg

#endif
