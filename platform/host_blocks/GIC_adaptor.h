#ifndef PLATFORM_HOST_BLOCKS_GIC_ADAPTOR_H
#define PLATFORM_HOST_BLOCKS_GIC_ADAPTOR_H

#include "Framework/components/generated/CompositionChildren.h"
#include "Framework/components/generated/GeneratedComponent.h"
#include "Framework/components/ports/GeneratedPorts.h"
#include "Framework/components/runtime/FennickComponent.h"

#include <cstdint>
#include <string>

namespace Meridan_NMS {

/// A bus pass-through from the interrupt-controller layout with a 64 KiB page
/// per register frame ("wendra_in") to the compact layout of 4 KiB frames
/// ("wendra_out"): a decoder remaps the seven frames of the wide layout onto
/// the compact one and sends the rest of 0x00000 to 0x8FFFF to a placeholder
/// slave in fail mode, which warns and aborts; from 0x90000 up the decoder
/// aborts. The map is fixed at construction. Built on the elaborating
/// thread; accesses pass on the simulation thread.
class Component__GIC_adaptor : public FennickComponent
{
public:
    static GeneratedTypeDescription const kType;

    Component__GIC_adaptor(std::string const& instancePath, zg::SimulationContext* context, zg::Params const& params);
    ~Component__GIC_adaptor() override;

    /// Read by no behaviour.
    std::uint32_t diagnostics = 0;

    Wendra_63 wendra_in;
    Wendra_63 wendra_out;

private:
    void configure(zg::Params const& params);

    CompositionChildren children_;
};

/// Makes layout adaptors; describes the type, then its decoder and, without
/// the two parameters it forces, its reserved-region slave.
class GIC_adaptor_ComponentFactoryClass final : public GeneratedComponentFactory<Component__GIC_adaptor>
{
public:
    /// A new factory, owned by the caller (released with dereference).
    static zg::ComponentFactory* create() { return new GIC_adaptor_ComponentFactoryClass; }
};

}  // namespace Meridan_NMS

#endif
