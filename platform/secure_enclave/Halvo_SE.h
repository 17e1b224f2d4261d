#ifndef PLATFORM_SECURE_ENCLAVE_HALVO_SE_H
#define PLATFORM_SECURE_ENCLAVE_HALVO_SE_H

#include "Framework/components/generated/CompositionChildren.h"
#include "Framework/components/generated/GeneratedComponent.h"
#include "Framework/components/ports/GeneratedPorts.h"
#include "Framework/components/runtime/FennickComponent.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace Meridan_NMS {

/// The platform's secure enclave: a Zentra microcontroller ("cpu") with its
/// trusted boot ROM (behind its loader) and trusted SRAM, the crypto
/// accelerator "sarnic" with its one-time programmable memory "nvm", a
/// firewall towards the host, a power policy unit, four mailboxes (two
/// towards the host, two towards the external system), two timers, two
/// watchdogs, a UART with its terminal, the chassis and system control
/// register blocks and the interrupt collator: 36 children, each built with
/// the values the enclave forces on it (CompositionChildren rows), 19 of them
/// described and seen by debuggers through the enclave's filters.
///
/// Three decoders route the buses: "ahbdecoder" the core's, "crypto_decoder"
/// the crypto accelerator's DMA (boot ROM, SRAM and the firewall path only),
/// "mhubus_decoder" what the host and the external system send in (the
/// mailboxes' receiver frames). Every window and line is fixed at
/// construction. "poreset" and the core's reset request reach the internal
/// "directreset" through "resetOrGate"; a Set there resets every child and
/// pulses the core's reset inputs. Parameter writes through the debug view
/// only store: what the children were given at construction stays.
///
/// Built on the elaborating thread; signals, buses and the lifecycle run on
/// the simulation thread.
class Component__Halvo_SE : public FennickComponent
{
public:
    static GeneratedTypeDescription const kType;

    static constexpr std::size_t kExtsysMhuResets = 4;
    static constexpr std::size_t kExternalInterrupts = 128;
    static constexpr std::size_t kCoreInterrupts = 32;
    /// The SysTick calibration the core receives once at init.
    static constexpr std::uint32_t kSysTickCalibration = 0x01000147u;

    /// The children, in row order (also the order of every lifecycle call).
    enum Child : std::size_t
    {
        kClkCtrl,
        kCpu,
        kCpuLabeller,
        kClk32Mhz,
        kClk25khz,
        kAhbDecoder,
        kMhuBusDecoder,
        kSysCtrlRegs,
        kChassisCtrlRegs,
        kSecencTerminal,
        kUart0,
        kTrustedBootROM,
        kTrustedBootROMLoader,
        kTrustedSRAM,
        kS32kWatchdog,
        kWatchdog,
        kWdResetOrGate,
        kTimer0,
        kTimer1,
        kClockWatcher,
        kResetOrGate,
        kPpu,
        kPpuPChannelListener,
        kSecenc2apMhuS,
        kSecenc2apMhuNS,
        kSeToExtsys0MhuS,
        kSeToExtsys0MhuNS,
        kFirewall,
        kInterruptCollator,
        kSarnic,
        kSarnicLabeller,
        kCryptoDecoder,
        kNvm,
        kExclusiveMonitorToFc1,
        kExclusiveMonitorToSeRam,
        kExclusiveMonitorToSeRom,
        kChildCount
    };

    /// Throws std::runtime_error naming the child when a child's factory
    /// makes no component; the children made so far are deleted.
    Component__Halvo_SE(std::string const& instancePath, zg::SimulationContext* context, zg::Params const& params);
    ~Component__Halvo_SE() override;

    /// The parameter id of a name (whole name, case-sensitive): 0 for an
    /// unknown one, 0xFFFFFFFF for the empty name.
    static std::uint32_t lookupParameterId(std::string const& name);

    /// The debug view's parameter accessors (readGeneratedParameter and
    /// writeGeneratedParameter of the type): a write only stores.
    zg::AccessFuncResult parameter_read_func(std::uint32_t id, std::int64_t* value);
    zg::AccessFuncResult parameter_write_func(std::uint32_t id, std::int64_t* value);

    /// The child of row index; never null once constructed.
    zg::ComponentBase* child(std::size_t index) const { return children_.child(index); }
    /// The control port joined to the "$control" of child index.
    Builtin__ControlProtocol_63& childControl(std::size_t index) { return children_.port(index); }

    // Parameters, read (default, clamped) before the children are made.
    std::int32_t diagnostics;
    std::int32_t BootROM_config;
    std::int32_t trustedSRAM_config;
    bool monitor_clocks;
    bool SECENC_FW_BYPASS;
    bool HOST_CPUWAIT_WEN;

    // Published ports, in the order of publication.
    ClockSignal_63 master_clock;
    ClockSignal_63 clk32k_in;
    ClockSignal_63 refclk_in;
    ClockSignal_63 sysclk_in;
    ValueState_63 se_freq;
    InstructionCount_63 ticks;
    Signal_63 poreset;
    Signal_63 soc_reset_out;
    Signal_63 host_cpuwait;
    Signal_63 host_reset_req;
    Signal_63 se_mhu_reset;
    Signal_63 host_mhu_reset;
    Signal_63 extsys_mhu_reset[kExtsysMhuResets];
    Signal_63 ext_interrupts[kExternalInterrupts];
    Signal_63 fc_tamper_interrupt;
    Signal_63 tamper_interrupt;
    Signal_63 sec2ap_mhu0_intr_rec_m;
    Signal_63 sec2ap_mhu1_intr_rec_m;
    Signal_63 ap2sec_mhu0_intr_rec_s;
    Signal_63 ap2sec_mhu1_intr_rec_s;
    Signal_63 se_to_extsys0_mhu0_intr_rec_m;
    Signal_63 se_to_extsys0_mhu1_intr_rec_m;
    Signal_63 extsys0_to_se_mhu0_intr_rec_s;
    Signal_63 extsys0_to_se_mhu1_intr_rec_s;
    Wendra_63 se_to_host_access_wendra_m;
    Wendra_63 se_to_host_wendra_m;
    Wendra_63 host_to_se_wendra_s;
    Wendra_63 se_to_extsys_wendra_m;
    Wendra_63 extsys_to_se_wendra_s;

    // Unpublished ports: the direct-reset input fed by "resetOrGate", the
    // lines the enclave drives itself, the two junctions onto the firewall
    // path and the SysTick calibration.
    Signal_63 directreset;
    Signal_63 cpu_poreset;
    Signal_63 cpu_sysreset;
    Signal_63 secenc_peripherals_reset;
    /// Nothing drives these; entries 1, 2, 4, 9, 10, 13, 14 and 15 hold the
    /// core's interrupt inputs of the same number.
    Signal_63 spare_intisr[kCoreInterrupts];
    Wendra_63 ahb_fc1_junction;
    Wendra_63 crypto_fc1_junction;
    Signal_63 intisr4_clear;
    Value_63 stcalib_value;

private:
    void publishAll();
    void connect();
    void connectClocksAndResets();
    void connectInterrupts();
    void connectBuses();
    void configure(zg::Params const& params);
    void init();
    void reset(int level);
    void onDirectReset(zg::Signal::State state);
    /// How a child reset came: the simulation's (engine, debugger) clears
    /// every register; the chip's own (directreset: power-on, SoC reset
    /// request, watchdog) resets the two control register blocks through
    /// their own reset, which keeps the reset syndromes and the words
    /// firmware keeps across a reset.
    enum class ResetCause
    {
        Simulation,
        Chip,
    };
    /// reset(level) on every child whose control port reaches one.
    void resetChildren(int level, ResetCause cause);
    /// Selects input 0 of ClkCtrl's clock selector, straight on its port.
    void selectClockInput0();
    /// The instance path below the root, for the traces.
    std::string const& path();

    CompositionChildren children_;
    std::string path_;
};

/// Makes secure enclaves; describes the composition with its six
/// parameters, then its 36 children, the filtered ones without what the
/// enclave sets itself.
class Halvo_SE_ComponentFactoryClass final : public GeneratedComponentFactory<Component__Halvo_SE>
{
public:
    /// A new factory, owned by the caller (released with dereference).
    static zg::ComponentFactory* create() { return new Halvo_SE_ComponentFactoryClass; }
};

}  // namespace Meridan_NMS

#endif
