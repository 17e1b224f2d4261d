#ifndef FRAMEWORK_ZG_INTERFACES_COMPONENTREGISTRY_H
#define FRAMEWORK_ZG_INTERFACES_COMPONENTREGISTRY_H

#include "Framework/zg/interfaces/Plexon.h"

#include <cstdint>
#include <string>

namespace zg {

/// Interface "zg.ComponentRegistry" revision 0: the simulation's components by
/// name, each with the interface it registered. Used on the simulation thread
/// and during construction; implementations take no lock.
class ComponentRegistry : public vexal::Plexon
{
public:
    /// Receives one call per visible component from visitComponents.
    class ComponentListVisitor
    {
    public:
        virtual ~ComponentListVisitor();
        virtual void visit(char const* name, vexal::Plexon* component) = 0;
    };

    static char const* IFNAME();
    static std::uint32_t IFREVISION();

    ~ComponentRegistry() override;

    /// The interface registered under name (hidden ones too), or null for an
    /// unknown or null name.
    virtual vexal::Plexon* findComponent(char const* name) = 0;
    /// Registers the component visible with use count 0, replacing an entry of
    /// that name. A null name or interface is ignored. The interface is not
    /// owned.
    virtual void registerComponent(char const* name, vexal::Plexon* component) = 0;
    /// A null or unknown name does nothing.
    virtual void unregisterComponent(char const* name) = 0;
    /// Visits the visible entries in byte-wise order of their names; a null
    /// visitor does nothing.
    virtual void visitComponents(ComponentListVisitor* visitor) = 0;
    /// Leaves the entry findable but skips it in visits; a null or unknown name
    /// does nothing.
    virtual void hideComponent(char const* name) = 0;
    /// Adds delta to the entry's use count and returns the new count; 0 for a
    /// null or unknown name.
    virtual std::int32_t adjustUseCount(char const* name, std::int32_t delta) = 0;
};

/// The interface ifName (at revision or newer) of the component registered
/// under componentName in the component registry that holder answers for.
/// Returns null when any step fails and then, when errorText is given, stores
/// the failing step's message there; on success errorText is left unchanged.
vexal::Plexon* obtainComponentInterface(vexal::Plexon* holder, char const* componentName, char const* ifName,
                                        std::uint32_t revision, std::uint32_t* actualRevision, std::string* errorText);

}  // namespace zg

#endif
