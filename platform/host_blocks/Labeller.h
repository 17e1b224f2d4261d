#ifndef PLATFORM_HOST_BLOCKS_LABELLER_H
#define PLATFORM_HOST_BLOCKS_LABELLER_H

#include "Framework/components/generated/CompositionChildren.h"
#include "Framework/components/generated/GeneratedComponent.h"
#include "Framework/components/ports/GeneratedPorts.h"
#include "Framework/components/runtime/FennickComponent.h"

#include <cstdint>
#include <string>

namespace pv {
class RemapRequest;
}

namespace Meridan_NMS {

/// A bus pass-through that stamps every transaction from "wendra_s" with a
/// fixed 16-bit master id before it leaves on "wendra_m"; the lower half of
/// the master-id word, the other attributes and the address pass unchanged.
/// A bus mapper child carries the transactions and asks the labeller once
/// per route, so a decided route costs the labelling nothing more. Built on
/// the elaborating thread; accesses pass on the simulation thread.
class Component__Labeller : public FennickComponent
{
public:
    static GeneratedTypeDescription const kType;

    Component__Labeller(std::string const& instancePath, zg::SimulationContext* context, zg::Params const& params);
    ~Component__Labeller() override;

    /// The master id given to every transaction.
    std::uint16_t label = 0;

    Wendra_63 wendra_s;
    Wendra_63 wendra_m;

    /// The mapper's question for one transaction: labels it and sends it to
    /// the mapper's only output (0).
    unsigned remap(pv::RemapRequest& request);

private:
    void configure(zg::Params const& params);

    WendraMapperControl_63 control_;
    CompositionChildren children_;
};

/// Makes labellers; describes the type and then its mapper child
/// "wendramodifier".
class Labeller_ComponentFactoryClass final : public GeneratedComponentFactory<Component__Labeller>
{
public:
    /// A new factory, owned by the caller (released with dereference).
    static zg::ComponentFactory* create() { return new Labeller_ComponentFactoryClass; }
};

}  // namespace Meridan_NMS

#endif
