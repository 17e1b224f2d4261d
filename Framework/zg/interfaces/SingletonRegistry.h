#ifndef FRAMEWORK_ZG_INTERFACES_SINGLETONREGISTRY_H
#define FRAMEWORK_ZG_INTERFACES_SINGLETONREGISTRY_H

#include "Framework/zg/interfaces/PlexonRegistry.h"
#include "Framework/zg/support/OSSync.h"

#include <cstdint>

namespace zg {
class ComponentRegistry;
class SimulationContext;
}  // namespace zg

/// Interface "zg.SingletonRegistry" revision 0: an interface registry that a
/// simulation keeps as the component "SingletonRegistry" of its component
/// registry, so that every framework copy taking part in the simulation finds
/// the same one. Its interface requests are answered by the embedded registry
/// named "SingletonRegistry" (which also answers "vexal.Plexon" and
/// "vexal.PlexonRegistry").
class Registry : public vexal::Plexon
{
public:
    static char const* IFNAME();
    static std::uint32_t IFREVISION();

    /// Registered in nothing yet; its count is 1.
    explicit Registry(zg::ComponentRegistry* components);
    ~Registry() override;
    Registry(Registry const&) = delete;
    Registry& operator=(Registry const&) = delete;

    vexal::Plexon* ObtainInterface(char const* name, std::uint32_t minRevision, std::uint32_t* actualRevision) override;

    /// Drops one reference; the last one withdraws the registry from its
    /// component registry and destroys it. True when it was destroyed.
    bool release();

private:
    zg::ComponentRegistry* components_;
    vexal::PlexonRegistry* interfaces_;
    os_mutex_t mutex_;
    std::int32_t references_;
};

namespace zg {

/// The simulation's singleton registry, made and registered on first use; null
/// when the context has no global interface or no "zg.ComponentRegistry". No
/// reference is taken for the caller.
Registry* getSingletonRegistry(SimulationContext* context);
/// Drops a reference of the simulation's singleton registry (making it first
/// when there is none); the simulation engine calls this when the simulation ends.
void releaseSingletonRegistry(SimulationContext* context);

}  // namespace zg

#endif
