#ifndef PLATFORM_SOC_HALVO_IOREGS_H
#define PLATFORM_SOC_HALVO_IOREGS_H

#include "Framework/components/generated/CompositionChildren.h"
#include "Framework/components/generated/GeneratedComponent.h"
#include "Framework/components/generated/GeneratedRegisters.h"
#include "Framework/components/generated/RegisterDevice.h"
#include "Framework/components/ports/GeneratedPorts.h"
#include "Framework/components/runtime/FennickComponent.h"
#include "Framework/zg/ports/Signal.h"

#include <cstdint>
#include <string>

namespace Meridan_NMS {

/// The SoC's I/O registers: a 4 KB window holding the push-button word
/// (FPGAIO_BUTTON, bits 1..0), the switch word (FPGAIO_SWITCH, bits 7..0),
/// two general-purpose words and two fixed patterns. Nothing drives the
/// buttons or switches: both hold what was written last, cut to their width.
/// The bus takes aligned reads of 1, 2 and 4 bytes and aligned 4-byte writes
/// and aborts every other access without a message; a write to an offset the
/// block does not store warns and still completes. Debuggers read and write
/// through the same functions as the bus, except that FPGAIO_SWITCH and the
/// patterns refuse their writes with the read-only warning.
///
/// Built on the elaborating thread; accesses, the reset input and the
/// lifecycle run on the simulation thread. Accesses allocate nothing unless
/// they warn.
class Component__Halvo_IORegs : public FennickComponent
{
public:
    static GeneratedTypeDescription const kType;
    static GeneratedRegisterTable const kRegisterTable;

    Component__Halvo_IORegs(std::string const& instancePath, zg::SimulationContext* context, zg::Params const& params);
    ~Component__Halvo_IORegs() override;

    // Parameters.
    std::uint32_t diagnostics = 0;

    // Ports, in the order they are published.
    /// A change into Set resets the registers (level 0); Clear arms the next.
    Signal_63 io_reset_in;
    Wendra_63 wendra_s;

    /// The register at a byte offset (a multiple of 4); 0 where there is none.
    std::uint32_t readRegister(std::uint32_t offset) const;
    /// Stores a register, cut to its width; any offset that takes no writes
    /// (the patterns and gaps) warns "<path>: Write access error: Invalid
    /// address 0x<offset>" and changes nothing.
    void writeRegister(std::uint32_t offset, std::uint32_t value);
    /// The debug view's accessors: the same two paths.
    std::uint32_t debugReadRegister(std::uint32_t offset) { return readRegister(offset); }
    void debugWriteRegister(std::uint32_t offset, std::uint32_t value) { writeRegister(offset, value); }

    /// Resets the children and gives the registers their reset values,
    /// traced on standard output from diagnostics 4.
    void reset(int level);

private:
    friend class RegisterDevice;
    pv::Tx_Result readAccess(std::uint64_t offset, std::uint32_t widthLog2, std::uint64_t& value, bool debug);
    pv::Tx_Result writeAccess(std::uint64_t offset, std::uint32_t value, pv::WriteTransaction const& access,
                              bool debug);

    void configure(zg::Params const& params);
    void init();
    void controlReset(int level);
    void onResetInput(zg::Signal::State state);
    void setResetValues();

    CompositionChildren children_;
    RegisterDevice device_;
    std::uint32_t button_ = 0;
    std::uint32_t switch_ = 0;
    std::uint32_t generalPurpose1_ = 0;
    std::uint32_t generalPurpose2_ = 0;
    /// Clear at construction, so that the first Set resets.
    zg::Signal::State lastResetInput_ = zg::Signal::Clear;
};

/// Makes SoC I/O register blocks; describes the block and then its children
/// busdecoder and wendraslave.
class Halvo_IORegs_ComponentFactoryClass final : public GeneratedComponentFactory<Component__Halvo_IORegs>
{
public:
    /// A new factory, owned by the caller (released with dereference).
    static zg::ComponentFactory* create() { return new Halvo_IORegs_ComponentFactoryClass; }
};

}  // namespace Meridan_NMS

#endif
