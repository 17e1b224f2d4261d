#ifndef PLATFORM_HOST_BLOCKS_HALVO_HOST_SYSTEM_CTRLREGS_H
#define PLATFORM_HOST_BLOCKS_HALVO_HOST_SYSTEM_CTRLREGS_H

#include "Framework/components/generated/CompositionChildren.h"
#include "Framework/components/generated/GeneratedComponent.h"
#include "Framework/components/generated/GeneratedRegisters.h"
#include "Framework/components/generated/RegisterDevice.h"
#include "Framework/components/ports/GeneratedPorts.h"
#include "Framework/components/runtime/FennickComponent.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace Meridan_NMS {

/// The host base system control registers: a 4 KB window of 32-bit registers
/// (aligned 32-bit accesses only) through which host firmware configures the
/// processor cluster (per-core configuration and reset vector base, boot
/// mask, wake-up, cluster configuration), locks security-relevant controls,
/// requests base-system power, selects and divides the host clocks and holds
/// the external systems in reset. Register writes and the reset inputs drive
/// the outputs as the register behaviours say, odd ones included: a wake-up
/// write wakes only the highest new core; the cp15sdisable outputs keep their
/// last value when lock bits 2 to 5 all clear; poreset and sysresetreq share
/// one remembered state; a processor-clock divider write goes to the divider
/// of the selection in use, or nowhere; uart_clken is never driven Set. An
/// output is driven only when something is joined to it.
///
/// Built on the elaborating thread; accesses, inputs and the lifecycle run on
/// the simulation thread. Accesses allocate nothing unless they report.
class Component__Halvo_Host_System_CtrlRegs : public FennickComponent
{
public:
    static GeneratedTypeDescription const kType;
    static GeneratedRegisterTable const kRegisterTable;

    Component__Halvo_Host_System_CtrlRegs(std::string const& instancePath, zg::SimulationContext* context,
                                          zg::Params const& params);
    ~Component__Halvo_Host_System_CtrlRegs() override;

    // Parameters.
    std::uint32_t diagnostics = 0;
    /// 0 has no cluster configuration; below 2 drives neither rvbaraddr nor
    /// aa64naa32.
    std::uint32_t HOST_CPU_TYPE = 1;
    std::uint32_t num_cores = 4;
    std::uint32_t num_extsys = 0;
    /// Governs the CPU-wait bit of every EXT_SYS<n>_RST_CTRL.
    bool EXT_SYS0_CPUWAIT_WEN = true;

    // Ports, in declaration order.
    Signal_63 host_ppu_intr_input[5];
    Signal_63 sysresetreq;
    Signal_63 poreset;
    Signal_63 cfgend[4];
    Signal_63 cfgte[4];
    Signal_63 vinithi[4];
    Signal_63 aa64naa32[4];
    Signal_63 cryptodisable;
    Signal_63 cp15sdisable[4];
    Value_64_63 rvbaraddr[4];
    Signal_63 cfgsdisable;
    Wendra_63 wendra_s;
    Signal_63 interruptrouterlock;
    Signal_63 firewall_lock;
    Value_63 hostcpu_clksel;
    Signal_63 hostcpu_clken;
    ClockRateControl_63 hostcpu_clkdiv0;
    ClockRateControl_63 hostcpu_clkdiv1;
    Signal_63 extsys_reset_req[4];
    Signal_63 extsys_cpuwait[4];
    Signal_63 cpu_wakeup[4];
    Value_63 uart_clksel;
    /// Published; never driven.
    ClockRateControl_63 uart_clkdiv;
    Signal_63 uart_clken;

    /// The register at a byte offset; any other offset (PID5 to PID7
    /// included) warns "<path>: Read access error: Invalid address 0x<offset>"
    /// and reads 0.
    std::uint32_t readRegister(std::uint32_t offset);
    /// Stores a register with its side effects on the outputs; an offset that
    /// takes no writes (BSYS_PWR_ST, the identification registers, gaps)
    /// warns "<path>: Write access error: Invalid address 0x<offset>".
    void writeRegister(std::uint32_t offset, std::uint32_t value);
    /// The debug view's accessors: the same two paths.
    std::uint32_t debugReadRegister(std::uint32_t offset) { return readRegister(offset); }
    void debugWriteRegister(std::uint32_t offset, std::uint32_t value) { writeRegister(offset, value); }

    /// The register reset of the control-protocol reset and of the reset
    /// inputs: resets the children, gives the reset registers their values,
    /// resets and drives the per-core outputs of the first num_cores cores,
    /// clears the lock outputs and holds the external systems (highest first).
    void resetRegisters(int level);
    /// Every register word to 0 but the per-core and external-system ones.
    void clearRegisterState();

private:
    friend class RegisterDevice;
    pv::Tx_Result readAccess(std::uint64_t offset, std::uint32_t widthLog2, std::uint64_t& value, bool debug);
    pv::Tx_Result writeAccess(std::uint64_t offset, std::uint32_t value, pv::WriteTransaction const& access,
                              bool debug);

    void configure(zg::Params const& params);
    void init();
    void reset(int level);

    void onPoreset(zg::Signal::State state);
    void onSysresetreq(zg::Signal::State state);
    /// Shared by both reset inputs: true when the state changed to Set (the
    /// registers were reset then).
    bool resetInput(zg::Signal::State state);
    void onPpuInterrupt(std::int32_t index, zg::Signal::State state);

    void writeClusterConfig(std::uint32_t value);
    void writeProcessorConfig(unsigned core, std::uint32_t value);
    void writeResetVectorBase(unsigned core, std::uint32_t low, std::uint32_t upper);
    void driveLockOutputs(std::uint32_t lock);
    void wakeCpus(std::uint32_t value);
    std::uint32_t writeHostCpuClockControl(char const* name, std::uint32_t value);
    std::uint32_t writeHostCpuClockDivider(char const* name, std::uint32_t value);
    std::uint32_t writeClockControl(char const* name, std::uint32_t value);
    std::uint32_t writeClockDivider(char const* name, std::uint32_t value);
    std::uint32_t writeUartClockControl(std::uint32_t value);
    void resetExternalSystem(unsigned system);
    void handleExternalSystemReset(unsigned system, std::uint32_t value);
    /// The storage of the register at `offset` (which must be in the table).
    std::uint32_t& word(std::uint32_t offset);

    CompositionChildren children_;
    RegisterDevice device_;
    /// One word per register of the table, in table order.
    std::uint32_t words_[61] = {};
    /// Shared by poreset and sysresetreq.
    zg::Signal::State resetInputState_ = zg::Signal::Clear;
};

/// Makes host system control register blocks; describes the block and then
/// its children busdecoder and wendraslave.
class Halvo_Host_System_CtrlRegs_ComponentFactoryClass final
    : public GeneratedComponentFactory<Component__Halvo_Host_System_CtrlRegs>
{
public:
    /// A new factory, owned by the caller (released with dereference).
    static zg::ComponentFactory* create() { return new Halvo_Host_System_CtrlRegs_ComponentFactoryClass; }
};

}  // namespace Meridan_NMS

#endif
