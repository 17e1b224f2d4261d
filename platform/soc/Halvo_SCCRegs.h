#ifndef PLATFORM_SOC_HALVO_SCCREGS_H
#define PLATFORM_SOC_HALVO_SCCREGS_H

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

/// The SoC's serial communication control registers: a 4 KB window with the
/// configuration registers CFG_REG0 to CFG_REG7 (no CFG_REG3), the two
/// configuration-data registers and the identification registers SCC_AID
/// and SCC_ID, which every reset computes from the parameters. Bit 0 of
/// CFG_REG6 drives "cpuwait_out" (Set for 1) whenever it changes and the
/// output is joined; the reset gives it the value of "cpuwait".
///
/// Kept as software and tools know it: CFG_REG0, 0x00C and CFG_REG4 take
/// writes silently and change nothing; SYS_CFGDATA_RTN and SYS_CFGDATA_OUT
/// can never be written (the write warns as an invalid address); the
/// control-protocol reset clears CFG_REG6 without driving "cpuwait_out", so
/// with "cpuwait" false an output driven Set stays Set while CFG_REG6 reads
/// 0. The bus takes aligned reads of 1, 2 and 4 bytes and aligned 4-byte
/// writes and aborts everything else without a message. Debuggers read and
/// write through the bus's functions; CFG_REG4 and the identification
/// registers refuse their writes with the read-only warning.
///
/// Built on the elaborating thread; accesses, the reset input and the
/// lifecycle run on the simulation thread. Accesses allocate nothing unless
/// they warn.
class Component__Halvo_SCCRegs : public FennickComponent
{
public:
    static GeneratedTypeDescription const kType;
    static GeneratedRegisterTable const kRegisterTable;

    Component__Halvo_SCCRegs(std::string const& instancePath, zg::SimulationContext* context, zg::Params const& params);
    ~Component__Halvo_SCCRegs() override;

    // Parameters, in the order of the description list; a debugger's write
    // is stored unclamped, cut to the field's width.
    bool cpuwait = false;
    std::uint32_t diagnostics = 0;
    /// "SCC_ID.AN": the application note number, SCC_ID bits 15..4.
    std::uint32_t applicationNote = 0x21F;
    /// "IP_ARCH": SCC_ID bits 19..16.
    std::uint8_t architecture = 4;
    /// "CFGREGNUM": SCC_AID bits 15..0.
    std::uint16_t configRegisterCount = 8;

    // Ports, in the order they are published.
    /// A change into Set resets the registers (level 0); Clear arms the next.
    Signal_63 scc_reset_in;
    Wendra_63 wendra_s;
    Signal_63 cpuwait_out;

    /// The register at a byte offset (a multiple of 4); 0 where there is none
    /// (CFG_REG0 included).
    std::uint32_t readRegister(std::uint32_t offset) const;
    /// Stores a register with its side effect on "cpuwait_out"; any offset
    /// that takes no writes but those kept silent warns "<path>: Write access
    /// error: Invalid address 0x<offset>" and changes nothing.
    void writeRegister(std::uint32_t offset, std::uint32_t value);
    std::uint32_t debugReadRegister(std::uint32_t offset) { return readRegister(offset); }
    void debugWriteRegister(std::uint32_t offset, std::uint32_t value) { writeRegister(offset, value); }

    /// CFG_REG6 = bit; "cpuwait_out" is driven (Set for 1, Clear for 0) only
    /// when the bit changes and the output is joined.
    void setCpuWait(std::uint32_t bit);
    /// The reset values of every register but CFG_REG0, the identification
    /// registers from the parameters.
    void setResetValues();
    /// Resets the children, then setResetValues, traced on standard output
    /// from diagnostics 4.
    void reset(int level);

    /// The id of a parameter name: the five ids for their exact names,
    /// 0xFFFFFFFF for an empty name and 0 for any other.
    static std::uint32_t lookupParameterId(std::string const& name);

private:
    friend class RegisterDevice;
    pv::Tx_Result readAccess(std::uint64_t offset, std::uint32_t widthLog2, std::uint64_t& value, bool debug);
    pv::Tx_Result writeAccess(std::uint64_t offset, std::uint32_t value, pv::WriteTransaction const& access,
                              bool debug);

    void configure(zg::Params const& params);
    void init();
    void controlReset(int level);
    void onResetInput(zg::Signal::State state);

    CompositionChildren children_;
    RegisterDevice device_;
    std::uint32_t config0_ = 0;
    std::uint32_t config1_ = 0;
    std::uint32_t config2_ = 0;
    std::uint32_t config4_ = 0;
    std::uint32_t config5_ = 0;
    std::uint32_t config6_ = 0;
    std::uint32_t config7_ = 0;
    std::uint32_t configDataReturn_ = 0;
    std::uint32_t configDataOut_ = 0;
    std::uint32_t auxiliaryId_ = 0;
    std::uint32_t id_ = 0;
    /// Clear at construction, so that the first Set resets.
    zg::Signal::State lastResetInput_ = zg::Signal::Clear;
};

/// Makes SoC serial communication control register blocks; describes the
/// block and then its children busdecoder and wendraslave.
class Halvo_SCCRegs_ComponentFactoryClass final : public GeneratedComponentFactory<Component__Halvo_SCCRegs>
{
public:
    /// A new factory, owned by the caller (released with dereference).
    static zg::ComponentFactory* create() { return new Halvo_SCCRegs_ComponentFactoryClass; }
};

}  // namespace Meridan_NMS

#endif
