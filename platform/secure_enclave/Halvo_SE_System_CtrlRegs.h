#ifndef PLATFORM_SECURE_ENCLAVE_HALVO_SE_SYSTEM_CTRLREGS_H
#define PLATFORM_SECURE_ENCLAVE_HALVO_SE_SYSTEM_CTRLREGS_H

#include "Framework/components/generated/CompositionChildren.h"
#include "Framework/components/generated/GeneratedComponent.h"
#include "Framework/components/generated/GeneratedRegisters.h"
#include "Framework/components/generated/RegisterDevice.h"
#include "Framework/components/ports/GeneratedPorts.h"
#include "Framework/components/runtime/FennickComponent.h"
#include "platform/secure_enclave/ParameterLookup.h"
#include "platform/secure_enclave/RegisterBlockSupport.h"

#include <cstdint>
#include <string>

namespace Meridan_NMS {

/// The secure enclave's system control registers: a 4 KB window that
/// records why the enclave was reset (SE_RST_SYN), passes an enclave reset
/// on (secenc_reset_out), holds a reset mask, a power bit, four
/// general-purpose words and a clock divider value for firmware, and reports
/// the boot ROM and SRAM sizes in SE_BLD_CFG.
///
/// Kept as the firmware knows them: secenc_reset and secenc_watchdog_reset
/// share one remembered state, so an assertion of one while the other is
/// asserted is not seen; a change back to Clear does not release
/// secenc_reset_out.
///
/// Built on the elaborating thread; accesses, inputs and the lifecycle run on
/// the simulation thread.
class Component__Halvo_SE_System_CtrlRegs
    : public FennickComponent,
      private secure_enclave::WordRegisterAccess<Component__Halvo_SE_System_CtrlRegs>
{
public:
    static GeneratedTypeDescription const kType;
    /// The id of the parameter `name` (0 for an unknown name, 0xFFFFFFFF for
    /// the empty one).
    static std::uint32_t lookupParameterId(std::string const& name)
    {
        return secure_enclave::lookupParameterId(kType, name);
    }
    static GeneratedRegisterTable const kRegisterTable;

    Component__Halvo_SE_System_CtrlRegs(std::string const& instancePath, zg::SimulationContext* context,
                                        zg::Params const& params);
    ~Component__Halvo_SE_System_CtrlRegs() override;

    // Parameters; run-time writes store any value, SE_BLD_CFG reads them
    // clamped into 0-4 and 0-7.
    std::uint32_t diagnostics = 0;
    std::uint32_t BootROM_config = 1;
    std::uint32_t trustedSRAM_config = 4;

    // Ports, in publication order.
    Signal_63 secenc_reset;
    Signal_63 secenc_watchdog_reset;
    Wendra_63 wendra_s;
    Signal_63 secenc_reset_out;

    /// The register at a word offset; any other offset (PID5 to PID7
    /// included) warns "<path>: Read access error: Invalid address 0x<offset>"
    /// and reads 0.
    std::uint32_t readRegister(std::uint32_t offset);
    /// A register write; SE_RST_SYN and SE_BLD_CFG are silent, an offset that
    /// takes no writes warns "<path>: Write access error: Invalid address
    /// 0x<offset>".
    void writeRegister(std::uint32_t offset, std::uint32_t value);
    std::uint32_t debugReadRegister(std::uint32_t offset) { return readRegister(offset); }
    void debugWriteRegister(std::uint32_t offset, std::uint32_t value) { writeRegister(offset, value); }

    /// The block's reset (the reset inputs, and the simulation reset after
    /// every word was cleared): resets the children, clears SE_PWR_CTRL, sets
    /// SE_CLK_DIV to 1 and releases secenc_reset_out.
    void resetRegisters(int level);

    void onSecencReset(zg::Signal::State state);
    void onSecencWatchdogReset(zg::Signal::State state);

private:
    friend class RegisterDevice;
    friend class secure_enclave::WordRegisterAccess<Component__Halvo_SE_System_CtrlRegs>;

    void configure(zg::Params const& params);
    void init();
    void reset(int level);
    /// Shared by both reset inputs: a change to Set resets the block and adds
    /// `syndrome` to SE_RST_SYN, then asserts secenc_reset_out.
    void resetInput(zg::Signal::State state, std::uint32_t syndrome);
    std::uint32_t& word(std::uint32_t offset);

    CompositionChildren children_;
    RegisterDevice device_;
    /// One word per register of the table, in table order.
    std::uint32_t words_[18] = {};
    zg::Signal::State resetInputState_ = zg::Signal::Clear;
};

/// Makes system control register blocks; describes the block and then its
/// children busdecoder and wendraslave.
class Halvo_SE_System_CtrlRegs_ComponentFactoryClass final
    : public GeneratedComponentFactory<Component__Halvo_SE_System_CtrlRegs>
{
public:
    /// A new factory, owned by the caller (released with dereference).
    static zg::ComponentFactory* create() { return new Halvo_SE_System_CtrlRegs_ComponentFactoryClass; }
};

}  // namespace Meridan_NMS

#endif
