#ifndef PLATFORM_HOST_HALVO_HOST_H
#define PLATFORM_HOST_HALVO_HOST_H

#include "Framework/components/generated/CompositionChildren.h"
#include "Framework/components/generated/GeneratedComponent.h"
#include "Framework/components/ports/GeneratedPorts.h"
#include "Framework/components/runtime/FennickComponent.h"
#include "platform/host/HostConnections.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace Meridan_NMS {

/// The host side of the platform: the four-core Zentra cluster and its
/// interrupt controller, the host register blocks, clock controls, timers,
/// watchdogs, counters, the real-time clock with its 1 Hz clock, two UARTs
/// with their terminals, the bus decoders, exclusive monitor, mailboxes,
/// interrupt router, firewall and power policy units: 42 children, each
/// built with the values the host forces on it (CompositionChildren rows),
/// 26 of them described through the host's filters.
///
/// "cpuwait" holds the cores, "poreset" resets the system control registers
/// and the host peripherals, "reset_requested" resets the peripherals and,
/// once the cores run, holds them again. With diagnostics 1 or more each of
/// them traces its entry on standard output. Parameter writes through the
/// debug view only store (unclamped): what the children were given at
/// construction stays.
///
/// Built on the elaborating thread; signals and the lifecycle run on the
/// simulation thread.
class Component__Halvo_Host : public FennickComponent
{
public:
    static GeneratedTypeDescription const kType;

    static constexpr std::size_t kClusterTicks = 4;
    static constexpr std::size_t kExternalSystems = 4;
    static constexpr std::size_t kICI0Interrupts = 64;
    static constexpr std::size_t kICI1Interrupts = 96;
    static constexpr std::size_t kICI2Interrupts = 64;
    static constexpr std::size_t kCores = 4;
    static constexpr std::size_t kSharedPeripheralInterrupts = 224;

    /// The children, in row order (also the order of every lifecycle call).
    enum Child : std::size_t
    {
        kCluster0,
        kCluster0Label,
        kGic,
        kGicAdaptor,
        kHostSysCtrlRegs,
        kHostSysId,
        kC0ClkCtrl,
        kUartClkCtrl,
        kApRefclk,
        kC0ClockWatcher,
        kClock32Mhz,
        kGenericWatchdog,
        kTrustedWatchdog,
        kResetOrGate,
        kPPUIntrOrGate,
        kRtc,
        kUart0,
        kUart1,
        kHostTerminal0,
        kHostTerminal1,
        kBir,
        kBusDecoder,
        kCommonDecoder,
        kExclusiveMonitor,
        kAp2SecEncMhuS,
        kAp2SecEncMhuNS,
        kHostToExtsys0MhuS,
        kHostToExtsys0MhuNS,
        kRefCounter,
        kCounter32k,
        kGenericTimer32k,
        kHostIntrRouter,
        kFirewall,
        kClustopPpu,
        kCore0Ppu,
        kCore1Ppu,
        kCore2Ppu,
        kCore3Ppu,
        kPpuPChannelListener,
        kFc2Decoder,
        kFc1Decoder,
        kClock1Hz,
        kChildCount
    };

    Component__Halvo_Host(std::string const& instancePath, zg::SimulationContext* context, zg::Params const& params);
    ~Component__Halvo_Host() override;

    /// The parameter id of a name (whole name, case-sensitive): 0 for an
    /// unknown one, 0xFFFFFFFF for the empty name.
    static std::uint32_t lookupParameterId(std::string const& name);

    /// The debug view's parameter accessors (readGeneratedParameter and
    /// writeGeneratedParameter of the type).
    zg::AccessFuncResult parameter_read_func(std::uint32_t id, std::int64_t* value);
    zg::AccessFuncResult parameter_write_func(std::uint32_t id, std::int64_t* value);

    /// The child of row index; null when its factory made none.
    zg::ComponentBase* child(std::size_t index) const { return children_.child(index); }
    /// The control port joined to the "$control" of child index.
    Builtin__ControlProtocol_63& childControl(std::size_t index) { return children_.port(index); }

    // Parameters, read (default, clamped) before the children are made.
    bool cache_state_modelled;
    bool monitor_clocks;
    std::uint32_t trustedSRAM_config;
    std::uint32_t diagnostics;
    bool HOST_FW_BYPASS;
    bool EXT_SYS0_CPUWAIT_WEN;

    // Published ports, in the order of publication.
    Signal_63 cpuwait;
    Signal_63 reset_requested;
    Signal_63 poreset;
    ClockSignal_63 master_clock_in;
    ClockSignal_63 REFCLK;
    ClockSignal_63 S32KCLK;
    ClockSignal_63 SYSPLLCLK_IN;
    ClockSignal_63 CPUPLLCLK_IN;
    InstructionCount_63 cluster0_ticks[kClusterTicks];
    ValueState_63 cluster_freq[1];
    Signal_63 systop_reset_out;
    Signal_63 extsys_cpuwait[kExternalSystems];
    Signal_63 host_mhu_reset;
    Signal_63 extsys_reset_req[kExternalSystems];
    Signal_63 se_mhu_reset;
    Signal_63 fc_tamper_interrupt;
    Signal_63 tamper_interrupt;
    Signal_63 smsc_91c111_intr;
    Signal_63 virtio_net_intr;
    Signal_63 mci_intr;
    Signal_63 mci_2_intr;
    Signal_63 ICI0_shared_interrupts[kICI0Interrupts];
    Signal_63 ICI1_shared_interrupts[kICI1Interrupts];
    Signal_63 ICI2_shared_interrupts[kICI2Interrupts];
    Signal_63 ap2sec_mhu0_intr_rec_m;
    Signal_63 ap2sec_mhu1_intr_rec_m;
    Signal_63 sec2ap_mhu0_intr_rec_s;
    Signal_63 sec2ap_mhu1_intr_rec_s;
    Signal_63 host_to_extsys0_mhu0_intr_rec_m;
    Signal_63 host_to_extsys0_mhu1_intr_rec_m;
    Signal_63 extsys0_to_host_mhu0_intr_rec_s;
    Signal_63 extsys0_to_host_mhu1_intr_rec_s;
    Signal_63 extsys_wd_reset[kExternalSystems];
    Wendra_63 host_to_se_wendra_m;
    Wendra_63 se_to_host_wendra_s;
    Wendra_63 se_to_host_access_wendra_s;
    Wendra_63 host_to_extsys_wendra_m[kExternalSystems];
    Wendra_63 extsys_to_host_wendra_s[kExternalSystems];
    Wendra_63 ext_wendra_m;

    // Unpublished ports that the address map and the wiring join: the bus
    // junctions between decoder ranges and firewall components, and the
    // internal lines. (Each decoder range is made through a transient
    // "tmp_addressmap_control" port of its own.)
    Wendra_63 fc1_junction;
    Wendra_63 fc3_junction;
    Wendra_63 fc4_junction;
    Wendra_63 fc5_junction;
    Wendra_63 fc11_junction;
    Wendra_63 fc12_junction;
    Wendra_63 fc13_junction;
    Signal_63 cluster0_event;
    Signal_63 host_peripherals_reset;
    Signal_63 core_reset[kCores];
    Signal_63 gic_spi[kSharedPeripheralInterrupts];
    Signal_63 cluster0_presetdbg;
    Signal_63 cluster0_l2reset;

    /// The cpuwait state last received (Set after init).
    zg::Signal::State cpuwaitState() const { return cpuwaitState_; }

    /// Makes `count` rows of a connection list, each complete before the
    /// next. A child port that does not exist is reported by the port lookup
    /// and its row joins nothing; the walk goes on. The constructor walks
    /// kHostConnections; elaborating thread.
    void makeConnections(HostConnectionRow const* rows, std::size_t count);

private:
    zg::Port* resolve(HostPortRef const& side, std::uint32_t i);
    /// The unpublished member `name` (element `index` of an array).
    zg::Port* internalMember(char const* name, std::uint32_t index);
    void publishAll();
    void configure(zg::Params const& params);
    void init();
    void onCpuwait(zg::Signal::State state);
    void onPoreset(zg::Signal::State state);
    void onResetRequested(zg::Signal::State state);
    void driveHostPeripheralsReset(zg::Signal::State state);
    void driveCoreResets(zg::Signal::State state);
    /// The entry trace "<path>::<behaviour>(<state>) enter" when diagnostics
    /// is 1 or more.
    void traceEntry(char const* behaviour, zg::Signal::State state);

    CompositionChildren children_;
    zg::Signal::State cpuwaitState_ = zg::Signal::Set;
    std::string path_;
};

/// Makes host compositions; describes the composition with its six
/// parameters, then its 42 children, the filtered ones without what the host
/// sets itself.
class Halvo_Host_ComponentFactoryClass final : public GeneratedComponentFactory<Component__Halvo_Host>
{
public:
    /// A new factory, owned by the caller (released with dereference).
    static zg::ComponentFactory* create() { return new Halvo_Host_ComponentFactoryClass; }
};

}  // namespace Meridan_NMS

#endif
