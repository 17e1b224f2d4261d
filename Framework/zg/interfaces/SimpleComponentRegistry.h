#ifndef FRAMEWORK_ZG_INTERFACES_SIMPLECOMPONENTREGISTRY_H
#define FRAMEWORK_ZG_INTERFACES_SIMPLECOMPONENTREGISTRY_H

#include "Framework/zg/interfaces/ComponentRegistry.h"

#include <map>
#include <string>

namespace zg {

/// The simulation's component registry: entries in byte-wise name order, each
/// with a visible flag and a use count. Used on the simulation thread and
/// during construction, without a lock.
class SimpleComponentRegistry : public ComponentRegistry
{
public:
    /// With a parent, every interface request goes to the parent unchanged (the
    /// simulation context's registry, where this registry is itself
    /// registered). The parent is not owned and must outlive this registry.
    explicit SimpleComponentRegistry(vexal::Plexon* parent = nullptr);
    ~SimpleComponentRegistry() override;
    SimpleComponentRegistry(SimpleComponentRegistry const&) = delete;
    SimpleComponentRegistry& operator=(SimpleComponentRegistry const&) = delete;

    /// Without a parent: itself for "vexal.Plexon" and "zg.ComponentRegistry"
    /// at exactly revision 0, else null.
    vexal::Plexon* ObtainInterface(char const* name, std::uint32_t minRevision, std::uint32_t* actualRevision) override;
    vexal::Plexon* findComponent(char const* name) override;
    void registerComponent(char const* name, vexal::Plexon* component) override;
    void unregisterComponent(char const* name) override;
    void visitComponents(ComponentListVisitor* visitor) override;
    void hideComponent(char const* name) override;
    std::int32_t adjustUseCount(char const* name, std::int32_t delta) override;

private:
    struct Entry
    {
        bool visible;
        std::int32_t useCount;
        vexal::Plexon* component;
    };

    vexal::Plexon* parent_;
    std::map<std::string, Entry> entries_;
};

}  // namespace zg

#endif
