#ifndef PLATFORM_SOC_HALVO_SOC_H
#define PLATFORM_SOC_HALVO_SOC_H

#include "Framework/components/generated/CompositionChildren.h"
#include "Framework/components/generated/GeneratedComponent.h"
#include "Framework/components/ports/GeneratedPorts.h"
#include "Framework/components/runtime/FennickComponent.h"

#include <cstdint>
#include <string>

namespace Meridan_NMS {

/// The SoC's on-chip peripherals behind one bus input ("wendra_s"): a
/// decoder that keeps the serial communication control registers
/// ("SCCRegs") at 0x40000000, the I/O registers ("IORegs") at 0x40010000
/// and two RAM stubs in place of the I2S ("stub_i2s", 0x40020000) and I2C
/// ("stub_i2c", 0x40030000) controllers, each 4 KB or 64 KB from offset 0,
/// and passes every other address up to 0xFFFFFFFF out through "wendra_m"
/// unchanged; addresses above abort. The warning memory "reservedMem" for
/// 0x40000000 to 0x7FFFFFFF is made and mapped first, so the pass-through
/// range made after it takes all its addresses: it receives nothing.
/// "soc_reset_in" reaches both register blocks; the control block's
/// "cpuwait_out" stays unjoined.
///
/// The stubs' fill patterns and the warning memory's text and abort flags
/// are forced and hidden from the published parameters. Built on the
/// elaborating thread; the lifecycle runs on the simulation thread.
class Component__Halvo_SoC : public FennickComponent
{
public:
    static GeneratedTypeDescription const kType;

    Component__Halvo_SoC(std::string const& instancePath, zg::SimulationContext* context, zg::Params const& params);
    ~Component__Halvo_SoC() override;

    /// Read only by the reset: above 3 it traces "Halvo_SoC::reset()".
    std::uint32_t diagnostics = 0;

    // Ports, in the order they are published.
    Wendra_63 wendra_m;
    Wendra_63 wendra_s;
    Signal_63 soc_reset_in;

    /// The children in creation order: busdecoder, stub_i2c, stub_i2s,
    /// SCCRegs, IORegs, reservedMem.
    CompositionChildren const& children() const { return children_; }

private:
    void configure(zg::Params const& params);
    void reset(int level);

    CompositionChildren children_;
};

/// Makes SoC peripheral blocks; describes the block and then its six
/// children, the stubs and the warning memory without the parameters the
/// block forces.
class Halvo_SoC_ComponentFactoryClass final : public GeneratedComponentFactory<Component__Halvo_SoC>
{
public:
    /// A new factory, owned by the caller (released with dereference).
    static zg::ComponentFactory* create() { return new Halvo_SoC_ComponentFactoryClass; }
};

}  // namespace Meridan_NMS

#endif
