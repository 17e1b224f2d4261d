#include "platform/host/HostConnections.h"

#include "Framework/zg/objects/ComponentBase.h"
#include "Framework/zg/objects/Port.h"
#include "platform/host/Halvo_Host.h"
#include "platform/host_blocks/HostBlockSupport.h"

#include <cassert>
#include <cstring>
#include <iterator>

namespace Meridan_NMS {

namespace {

using H = Component__Halvo_Host;
constexpr std::uint32_t kEach = HostPortRef::kEach;

constexpr HostPortRef spi(std::uint32_t k)
{
    return internalPort("gic_spi", k);
}

constexpr HostPortRef sysCtrl(char const* name, std::uint32_t index = HostPortRef::kPlain)
{
    return childPort(H::kHostSysCtrlRegs, name, index);
}

constexpr HostPortRef cluster(char const* name, std::uint32_t index = HostPortRef::kPlain)
{
    return childPort(H::kCluster0, name, index);
}

constexpr HostPortRef gic(char const* name, std::uint32_t index = HostPortRef::kPlain)
{
    return childPort(H::kGic, name, index);
}

constexpr HostPortRef component(char const* side, std::uint32_t index)
{
    return childPort(H::kFirewall, side, index);
}

// Ranges whose target sees the addresses as they arrived, and ranges whose
// target sees the offset into the range.
constexpr HostConnectionRow sameAddresses(std::size_t decoder, std::uint64_t base, std::uint64_t top,
                                          HostPortRef target)
{
    return decoderRange(decoder, base, top, base, top, target);
}

constexpr HostConnectionRow offsets(std::size_t decoder, std::uint64_t base, std::uint64_t top, HostPortRef target)
{
    return decoderRange(decoder, base, top, 0, top - base, target);
}

}  // namespace

// clang-format off
HostConnectionRow const kHostConnections[] = {
    // Clocks. The real-time clock counts one per tick of its clock from a
    // time in seconds, so it runs on the 32 kHz clock divided down to 1 Hz.
    link(ownPort("REFCLK"), childPort(H::kRefCounter, "clk_in")),
    link(ownPort("S32KCLK"), childPort(H::kCounter32k, "clk_in")),
    link(ownPort("REFCLK"), childPort(H::kC0ClkCtrl, "refClk_in")),
    link(ownPort("SYSPLLCLK_IN"), childPort(H::kC0ClkCtrl, "sysClk_in")),
    link(ownPort("CPUPLLCLK_IN"), childPort(H::kC0ClkCtrl, "xClk_in")),
    link(sysCtrl("hostcpu_clkdiv1"), childPort(H::kC0ClkCtrl, "clkDivExt")),
    link(sysCtrl("hostcpu_clkdiv0"), childPort(H::kC0ClkCtrl, "clkDivSys")),
    link(sysCtrl("hostcpu_clksel"), childPort(H::kC0ClkCtrl, "clkSel")),
    link(sysCtrl("hostcpu_clken"), childPort(H::kC0ClkCtrl, "clkEnable")),
    link(ownPort("master_clock_in"), childPort(H::kClock32Mhz, "clk_in")),
    link(childPort(H::kClock32Mhz, "clk_out"), childPort(H::kUartClkCtrl, "xClk_in")),
    link(ownPort("REFCLK"), childPort(H::kUartClkCtrl, "refClk_in")),
    link(sysCtrl("uart_clkdiv"), childPort(H::kUartClkCtrl, "clkDivSys")),
    link(sysCtrl("uart_clksel"), childPort(H::kUartClkCtrl, "clkSel")),
    link(sysCtrl("uart_clken"), childPort(H::kUartClkCtrl, "clkEnable")),
    link(childPort(H::kC0ClkCtrl, "clk_out"), cluster("clk_in")),
    link(childPort(H::kC0ClkCtrl, "clk_out"), childPort(H::kC0ClockWatcher, "clk_in")),
    link(ownPort("S32KCLK"), childPort(H::kClock1Hz, "clk_in")),
    link(childPort(H::kClock1Hz, "clk_out"), childPort(H::kRtc, "clock")),
    link(childPort(H::kUartClkCtrl, "clk_out"), childPort(H::kUart0, "clk_in_ref")),
    link(childPort(H::kUartClkCtrl, "clk_out"), childPort(H::kUart1, "clk_in_ref")),

    // Counter values, the cluster's frequency and instruction counts.
    link(childPort(H::kRefCounter, "cntvalueb"), childPort(H::kTrustedWatchdog, "cntvalueb")),
    link(childPort(H::kRefCounter, "cntvalueb"), childPort(H::kApRefclk, "cntvalueb")),
    link(childPort(H::kRefCounter, "cntvalueb"), childPort(H::kGenericWatchdog, "cntvalueb")),
    link(childPort(H::kRefCounter, "cntvalueb"), cluster("cntvalueb")),
    link(childPort(H::kCounter32k, "cntvalueb"), childPort(H::kGenericTimer32k, "cntvalueb")),
    link(childPort(H::kC0ClockWatcher, "freq_changed"), ownPort("cluster_freq", 0)),
    linkEach(4, cluster("ticks", kEach), ownPort("cluster0_ticks", kEach)),

    // Per-core resets and the exclusive monitor's event.
    linkEach(4, internalPort("core_reset", kEach), cluster("reset", kEach)),
    linkEach(4, internalPort("core_reset", kEach), cluster("cpuporeset", kEach)),
    linkEach(4, sysCtrl("cpu_wakeup", kEach), internalPort("core_reset", kEach)),
    link(childPort(H::kExclusiveMonitor, "excl_cleared"), internalPort("cluster0_event")),
    link(internalPort("cluster0_event"), cluster("event")),

    // Shared interrupt lines and the device interrupts on them.
    linkEach(224, spi(kEach), gic("irqs", kEach)),
    link(childPort(H::kUart0, "intr"), spi(19)),
    link(childPort(H::kUart1, "intr"), spi(20)),
    link(childPort(H::kTrustedWatchdog, "WS0"), spi(0)),
    link(childPort(H::kGenericWatchdog, "WS1"), spi(1)),
    link(childPort(H::kGenericWatchdog, "WS0"), spi(32)),

    // The interrupt controller's per-core outputs, core by core.
    link(gic("irqcpu", 0), cluster("irq", 0)), link(gic("fiqcpu", 0), cluster("fiq", 0)),
    link(gic("virqcpu", 0), cluster("virq", 0)), link(gic("vfiqcpu", 0), cluster("vfiq", 0)),
    link(gic("irqcpu", 1), cluster("irq", 1)), link(gic("fiqcpu", 1), cluster("fiq", 1)),
    link(gic("virqcpu", 1), cluster("virq", 1)), link(gic("vfiqcpu", 1), cluster("vfiq", 1)),
    link(gic("irqcpu", 2), cluster("irq", 2)), link(gic("fiqcpu", 2), cluster("fiq", 2)),
    link(gic("virqcpu", 2), cluster("virq", 2)), link(gic("vfiqcpu", 2), cluster("vfiq", 2)),
    link(gic("irqcpu", 3), cluster("irq", 3)), link(gic("fiqcpu", 3), cluster("fiq", 3)),
    link(gic("virqcpu", 3), cluster("virq", 3)), link(gic("vfiqcpu", 3), cluster("vfiq", 3)),
    // The cluster's timer interrupts, core by core.
    link(cluster("CNTPNSIRQ", 0), gic("cntpnsirq", 0)), link(cluster("CNTPSIRQ", 0), gic("cntpsirq", 0)),
    link(cluster("CNTVIRQ", 0), gic("cntvirq", 0)), link(cluster("CNTHPIRQ", 0), gic("cnthpirq", 0)),
    link(cluster("CNTPNSIRQ", 1), gic("cntpnsirq", 1)), link(cluster("CNTPSIRQ", 1), gic("cntpsirq", 1)),
    link(cluster("CNTVIRQ", 1), gic("cntvirq", 1)), link(cluster("CNTHPIRQ", 1), gic("cnthpirq", 1)),
    link(cluster("CNTPNSIRQ", 2), gic("cntpnsirq", 2)), link(cluster("CNTPSIRQ", 2), gic("cntpsirq", 2)),
    link(cluster("CNTVIRQ", 2), gic("cntvirq", 2)), link(cluster("CNTHPIRQ", 2), gic("cnthpirq", 2)),
    link(cluster("CNTPNSIRQ", 3), gic("cntpnsirq", 3)), link(cluster("CNTPSIRQ", 3), gic("cntpsirq", 3)),
    link(cluster("CNTVIRQ", 3), gic("cntvirq", 3)), link(cluster("CNTHPIRQ", 3), gic("cnthpirq", 3)),

    // Mailbox interrupts: the partners' arrive on own ports, each mailbox's
    // combined interrupt leaves towards its partner, its sender interrupt
    // comes here.
    link(ownPort("sec2ap_mhu0_intr_rec_s"), spi(10)),
    link(ownPort("sec2ap_mhu1_intr_rec_s"), spi(45)),
    link(childPort(H::kAp2SecEncMhuS, "mhu_combined_irq"), ownPort("ap2sec_mhu0_intr_rec_m")),
    link(childPort(H::kAp2SecEncMhuNS, "mhu_combined_irq"), ownPort("ap2sec_mhu1_intr_rec_m")),
    link(childPort(H::kAp2SecEncMhuS, "snd_combined_irq"), spi(9)),
    link(childPort(H::kAp2SecEncMhuNS, "snd_combined_irq"), spi(44)),
    link(ownPort("extsys0_to_host_mhu0_intr_rec_s"), spi(12)),
    link(ownPort("extsys0_to_host_mhu1_intr_rec_s"), spi(47)),
    link(childPort(H::kHostToExtsys0MhuS, "mhu_combined_irq"), ownPort("host_to_extsys0_mhu0_intr_rec_m")),
    link(childPort(H::kHostToExtsys0MhuNS, "mhu_combined_irq"), ownPort("host_to_extsys0_mhu1_intr_rec_m")),
    link(childPort(H::kHostToExtsys0MhuS, "snd_combined_irq"), spi(11)),
    link(childPort(H::kHostToExtsys0MhuNS, "snd_combined_irq"), spi(46)),

    // Resets: the watchdog gate, the mailbox sides, the peripherals' line.
    link(childPort(H::kTrustedWatchdog, "WS1"), childPort(H::kResetOrGate, "input", 0)),
    link(childPort(H::kResetOrGate, "output"), childPort(H::kTrustedWatchdog, "reset_in")),
    link(childPort(H::kResetOrGate, "output"), childPort(H::kGenericWatchdog, "reset_in")),
    link(childPort(H::kResetOrGate, "output"), ownPort("systop_reset_out")),
    link(ownPort("host_mhu_reset"), childPort(H::kAp2SecEncMhuS, "reset_snd")),
    link(ownPort("host_mhu_reset"), childPort(H::kAp2SecEncMhuNS, "reset_snd")),
    link(ownPort("host_mhu_reset"), childPort(H::kHostToExtsys0MhuS, "reset_snd")),
    link(ownPort("host_mhu_reset"), childPort(H::kHostToExtsys0MhuNS, "reset_snd")),
    link(ownPort("se_mhu_reset"), childPort(H::kAp2SecEncMhuS, "reset_rec")),
    link(ownPort("se_mhu_reset"), childPort(H::kAp2SecEncMhuNS, "reset_rec")),
    link(ownPort("host_mhu_reset"), childPort(H::kHostToExtsys0MhuS, "reset_rec")),
    link(ownPort("host_mhu_reset"), childPort(H::kHostToExtsys0MhuNS, "reset_rec")),
    link(internalPort("host_peripherals_reset"), ownPort("host_mhu_reset")),
    link(internalPort("host_peripherals_reset"), gic("reset_signal")),
    link(internalPort("host_peripherals_reset"), childPort(H::kBir, "poreset")),
    link(internalPort("host_peripherals_reset"), childPort(H::kFirewall, "reset_signal")),
    link(internalPort("host_peripherals_reset"), childPort(H::kHostIntrRouter, "reset_signal")),
    link(internalPort("host_peripherals_reset"), childPort(H::kRefCounter, "counter_reset")),

    // Serial lines and tamper interrupts.
    link(childPort(H::kUart0, "serial_out"), childPort(H::kHostTerminal0, "serial")),
    link(childPort(H::kUart1, "serial_out"), childPort(H::kHostTerminal1, "serial")),
    link(childPort(H::kFirewall, "irq_signal_tamper"), ownPort("fc_tamper_interrupt")),
    link(childPort(H::kHostIntrRouter, "tamper_interrupt"), ownPort("tamper_interrupt")),

    // The bus: the cluster through its labeller, the exclusive monitor and
    // firewall component 6 into busdecoder, then the decoder ranges and the
    // firewall components behind them, in the order they are built.
    link(cluster("wendra_m0"), childPort(H::kCluster0Label, "wendra_s")),
    link(childPort(H::kCluster0Label, "wendra_m"), childPort(H::kExclusiveMonitor, "wendra_s")),
    link(childPort(H::kExclusiveMonitor, "wendra_m"), component("wendra_component_s", 6)),
    link(component("wendra_component_m", 6), childPort(H::kBusDecoder, "wendra_s")),
    sameAddresses(H::kBusDecoder, 0x00000000, 0x00000FFF, childPort(H::kBir, "wendra_s")),
    offsets(H::kBusDecoder, 0x1A800000, 0x1A9FFFFF, childPort(H::kFirewall, "wendra_program_iface")),
    sameAddresses(H::kBusDecoder, 0x02000000, 0x03FFFFFF, internalPort("fc5_junction")),
    link(internalPort("fc5_junction"), component("wendra_component_s", 5)),
    link(component("wendra_component_m", 5), ownPort("ext_wendra_m")),
    sameAddresses(H::kBusDecoder, 0x08000000, 0x0BFFFFFF, internalPort("fc4_junction")),
    link(internalPort("fc4_junction"), component("wendra_component_s", 4)),
    link(component("wendra_component_m", 4), ownPort("ext_wendra_m")),
    sameAddresses(H::kBusDecoder, 0x80000000, 0xFFFFFFFF, internalPort("fc13_junction")),
    link(internalPort("fc13_junction"), component("wendra_component_s", 13)),
    link(component("wendra_component_m", 13), ownPort("ext_wendra_m")),
    sameAddresses(H::kBusDecoder, 0x1A000000, 0x1A60FFFF, internalPort("fc3_junction")),
    link(internalPort("fc3_junction"), component("wendra_component_s", 3)),
    link(component("wendra_component_m", 3), childPort(H::kFc2Decoder, "wendra_s")),
    offsets(H::kFc2Decoder, 0x1A000000, 0x1A00FFFF, childPort(H::kHostSysId, "wendra_s")),
    offsets(H::kFc2Decoder, 0x1A010000, 0x1A01FFFF, childPort(H::kHostSysCtrlRegs, "wendra_s")),
    offsets(H::kFc2Decoder, 0x1A200000, 0x1A20FFFF, childPort(H::kRefCounter, "wendra_control_s")),
    offsets(H::kFc2Decoder, 0x1A210000, 0x1A21FFFF, childPort(H::kRefCounter, "wendra_read_s")),
    offsets(H::kFc2Decoder, 0x1A220000, 0x1A22FFFF, childPort(H::kApRefclk, "wendra_ctlbase_s")),
    offsets(H::kFc2Decoder, 0x1A230000, 0x1A23FFFF, childPort(H::kApRefclk, "wendra_base_s", 0)),
    offsets(H::kFc2Decoder, 0x1A240000, 0x1A24FFFF, childPort(H::kApRefclk, "wendra_base_s", 1)),
    offsets(H::kFc2Decoder, 0x1A250000, 0x1A25FFFF, childPort(H::kApRefclk, "wendra_base_s", 2)),
    offsets(H::kFc2Decoder, 0x1A260000, 0x1A26FFFF, childPort(H::kApRefclk, "wendra_base_s", 3)),
    offsets(H::kFc2Decoder, 0x1A300000, 0x1A30FFFF, childPort(H::kGenericWatchdog, "ctl_wendra_s")),
    offsets(H::kFc2Decoder, 0x1A310000, 0x1A31FFFF, childPort(H::kGenericWatchdog, "ref_wendra_s")),
    offsets(H::kFc2Decoder, 0x1A320000, 0x1A32FFFF, childPort(H::kTrustedWatchdog, "ctl_wendra_s")),
    offsets(H::kFc2Decoder, 0x1A330000, 0x1A33FFFF, childPort(H::kTrustedWatchdog, "ref_wendra_s")),
    offsets(H::kFc2Decoder, 0x1A400000, 0x1A40FFFF, childPort(H::kCounter32k, "wendra_control_s")),
    offsets(H::kFc2Decoder, 0x1A410000, 0x1A41FFFF, childPort(H::kCounter32k, "wendra_read_s")),
    offsets(H::kFc2Decoder, 0x1A420000, 0x1A42FFFF, childPort(H::kGenericTimer32k, "wendra_ctlbase_s")),
    offsets(H::kFc2Decoder, 0x1A430000, 0x1A43FFFF, childPort(H::kGenericTimer32k, "wendra_base_s", 0)),
    offsets(H::kFc2Decoder, 0x1A440000, 0x1A44FFFF, childPort(H::kGenericTimer32k, "wendra_base_s", 1)),
    offsets(H::kFc2Decoder, 0x1A500000, 0x1A50FFFF, childPort(H::kHostIntrRouter, "wendra_s")),
    offsets(H::kFc2Decoder, 0x1A510000, 0x1A51FFFF, childPort(H::kUart0, "wendra")),
    offsets(H::kFc2Decoder, 0x1A520000, 0x1A52FFFF, childPort(H::kUart1, "wendra")),
    offsets(H::kFc2Decoder, 0x1A600000, 0x1A60FFFF, childPort(H::kRtc, "wendra")),
    sameAddresses(H::kBusDecoder, 0x1B000000, 0x1B03FFFF, internalPort("fc1_junction")),
    sameAddresses(H::kBusDecoder, 0x1B800000, 0x1B83FFFF, internalPort("fc1_junction")),
    sameAddresses(H::kBusDecoder, 0x1BC00000, 0x1BC4FFFF, internalPort("fc1_junction")),
    sameAddresses(H::kBusDecoder, 0x1C000000, 0x1CFFFFFF, internalPort("fc1_junction")),
    link(internalPort("fc1_junction"), component("wendra_component_s", 1)),
    link(component("wendra_component_m", 1), childPort(H::kFc1Decoder, "wendra_s")),
    sameAddresses(H::kFc1Decoder, 0x1B010000, 0x1B01FFFF, ownPort("host_to_extsys_wendra_m", 0)),
    sameAddresses(H::kFc1Decoder, 0x1B030000, 0x1B03FFFF, ownPort("host_to_extsys_wendra_m", 0)),
    sameAddresses(H::kFc1Decoder, 0x1B810000, 0x1B81FFFF, ownPort("host_to_se_wendra_m")),
    sameAddresses(H::kFc1Decoder, 0x1B830000, 0x1B83FFFF, ownPort("host_to_se_wendra_m")),
    offsets(H::kFc1Decoder, 0x1B800000, 0x1B80FFFF, childPort(H::kAp2SecEncMhuS, "wendra_s_snd")),
    offsets(H::kFc1Decoder, 0x1B820000, 0x1B82FFFF, childPort(H::kAp2SecEncMhuNS, "wendra_s_snd")),
    offsets(H::kFc1Decoder, 0x1BC00000, 0x1BC0FFFF, childPort(H::kClustopPpu, "wendra_s")),
    offsets(H::kFc1Decoder, 0x1BC10000, 0x1BC1FFFF, childPort(H::kCore0Ppu, "wendra_s")),
    offsets(H::kFc1Decoder, 0x1BC20000, 0x1BC2FFFF, childPort(H::kCore1Ppu, "wendra_s")),
    offsets(H::kFc1Decoder, 0x1BC30000, 0x1BC3FFFF, childPort(H::kCore2Ppu, "wendra_s")),
    offsets(H::kFc1Decoder, 0x1BC40000, 0x1BC4FFFF, childPort(H::kCore3Ppu, "wendra_s")),
    offsets(H::kFc1Decoder, 0x1C000000, 0x1CFFFFFF, childPort(H::kGicAdaptor, "wendra_in")),
    link(childPort(H::kGicAdaptor, "wendra_out"), gic("wendra_s")),
    offsets(H::kFc1Decoder, 0x1B000000, 0x1B00FFFF, childPort(H::kHostToExtsys0MhuS, "wendra_s_snd")),
    offsets(H::kFc1Decoder, 0x1B020000, 0x1B02FFFF, childPort(H::kHostToExtsys0MhuNS, "wendra_s_snd")),
    link(ownPort("se_to_host_access_wendra_s"), childPort(H::kBusDecoder, "wendra_s")),
    link(ownPort("se_to_host_wendra_s"), childPort(H::kCommonDecoder, "wendra_s")),
    offsets(H::kCommonDecoder, 0x50004000, 0x50004FFF, childPort(H::kAp2SecEncMhuS, "wendra_s_rec")),
    offsets(H::kCommonDecoder, 0x50006000, 0x50006FFF, childPort(H::kAp2SecEncMhuNS, "wendra_s_rec")),
    sameAddresses(H::kBusDecoder, 0x40000000, 0x5FFFFFFF, internalPort("fc11_junction")),
    link(internalPort("fc11_junction"), component("wendra_component_s", 11)),
    link(component("wendra_component_m", 11), ownPort("ext_wendra_m")),
    sameAddresses(H::kBusDecoder, 0x60000000, 0x7FFFFFFF, internalPort("fc12_junction")),
    link(internalPort("fc12_junction"), component("wendra_component_s", 12)),
    link(component("wendra_component_m", 12), ownPort("ext_wendra_m")),
    link(ownPort("extsys_to_host_wendra_s", 0), component("wendra_component_s", 9)),
    link(component("wendra_component_m", 9), childPort(H::kCommonDecoder, "wendra_s")),
    offsets(H::kCommonDecoder, 0x40100000, 0x40100FFF, childPort(H::kHostToExtsys0MhuS, "wendra_s_rec")),
    offsets(H::kCommonDecoder, 0x40120000, 0x40120FFF, childPort(H::kHostToExtsys0MhuNS, "wendra_s_rec")),
    sameAddresses(H::kCommonDecoder, 0x02000000, 0x03FFFFFF, internalPort("fc5_junction")),
    sameAddresses(H::kCommonDecoder, 0x80000000, 0xDFFFFFFF, internalPort("fc13_junction")),

    // Configuration and locks; cryptodisable is one output for all cores.
    linkEach(4, sysCtrl("cryptodisable"), cluster("cryptodisable", kEach)),
    linkEach(4, sysCtrl("cfgend", kEach), cluster("cfgend", kEach)),
    linkEach(4, sysCtrl("vinithi", kEach), cluster("vinithi", kEach)),
    linkEach(4, sysCtrl("aa64naa32", kEach), cluster("aa64naa32", kEach)),
    linkEach(4, sysCtrl("rvbaraddr", kEach), cluster("rvbaraddr", kEach)),
    linkEach(4, sysCtrl("cfgte", kEach), cluster("cfgte", kEach)),
    linkEach(4, sysCtrl("cp15sdisable", kEach), cluster("cp15sdisable", kEach)),
    link(sysCtrl("cfgsdisable"), gic("cfgsdisable")),
    link(ownPort("reset_requested"), sysCtrl("sysresetreq")),
    link(sysCtrl("interruptrouterlock"), childPort(H::kHostIntrRouter, "lockdown")),
    link(sysCtrl("firewall_lock"), childPort(H::kFirewall, "lockdown")),

    // The interrupt router: its outputs, output 1 onto the shared lines.
    linkEach(64, childPort(H::kHostIntrRouter, "out_interrupts0", kEach), ownPort("ICI0_shared_interrupts", kEach)),
    linkEach(64, childPort(H::kHostIntrRouter, "out_interrupts1", kEach), ownPort("ICI1_shared_interrupts", kEach)),
    linkEach(64, childPort(H::kHostIntrRouter, "out_interrupts2", kEach), ownPort("ICI2_shared_interrupts", kEach)),
    link(ownPort("ICI1_shared_interrupts", 0), spi(4)),
    link(ownPort("ICI1_shared_interrupts", 1), spi(6)),
    link(ownPort("ICI1_shared_interrupts", 2), spi(5)),
    link(ownPort("ICI1_shared_interrupts", 3), spi(2)),
    link(ownPort("ICI1_shared_interrupts", 4), spi(33)),
    link(ownPort("ICI1_shared_interrupts", 5), spi(34)),
    link(ownPort("ICI1_shared_interrupts", 6), spi(35)),
    link(ownPort("ICI1_shared_interrupts", 7), spi(3)),
    link(ownPort("ICI1_shared_interrupts", 8), spi(36)),
    link(ownPort("ICI1_shared_interrupts", 9), spi(42)),
    link(ownPort("ICI1_shared_interrupts", 10), spi(43)),
    link(ownPort("ICI1_shared_interrupts", 60), spi(113)),
    link(ownPort("ICI1_shared_interrupts", 63), spi(116)),
    link(ownPort("ICI1_shared_interrupts", 61), spi(117)),
    link(ownPort("ICI1_shared_interrupts", 62), spi(115)),
    link(ownPort("ICI1_shared_interrupts", 37), spi(26)),
    link(ownPort("extsys_wd_reset", 0), spi(23)),
    // Power policy unit interrupts into their OR gate.
    link(childPort(H::kClustopPpu, "irq"), childPort(H::kPPUIntrOrGate, "input", 0)),
    link(childPort(H::kCore0Ppu, "irq"), childPort(H::kPPUIntrOrGate, "input", 1)),
    link(childPort(H::kCore1Ppu, "irq"), childPort(H::kPPUIntrOrGate, "input", 2)),
    link(childPort(H::kCore2Ppu, "irq"), childPort(H::kPPUIntrOrGate, "input", 3)),
    link(childPort(H::kCore3Ppu, "irq"), childPort(H::kPPUIntrOrGate, "input", 4)),
    // The router's inputs.
    link(childPort(H::kFirewall, "irq_signal"), childPort(H::kHostIntrRouter, "shared_interrupt", 0)),
    link(childPort(H::kApRefclk, "cntpsirq", 0), childPort(H::kHostIntrRouter, "shared_interrupt", 3)),
    link(childPort(H::kApRefclk, "cntpsirq", 1), childPort(H::kHostIntrRouter, "shared_interrupt", 4)),
    link(childPort(H::kApRefclk, "cntpsirq", 2), childPort(H::kHostIntrRouter, "shared_interrupt", 5)),
    link(childPort(H::kApRefclk, "cntpsirq", 3), childPort(H::kHostIntrRouter, "shared_interrupt", 6)),
    link(childPort(H::kGenericTimer32k, "cntpsirq", 0), childPort(H::kHostIntrRouter, "shared_interrupt", 7)),
    link(childPort(H::kGenericTimer32k, "cntpsirq", 1), childPort(H::kHostIntrRouter, "shared_interrupt", 8)),
    link(ownPort("smsc_91c111_intr"), childPort(H::kHostIntrRouter, "shared_interrupt", 63)),
    link(ownPort("virtio_net_intr"), childPort(H::kHostIntrRouter, "shared_interrupt", 60)),
    link(ownPort("mci_intr"), childPort(H::kHostIntrRouter, "shared_interrupt", 61)),
    link(ownPort("mci_2_intr"), childPort(H::kHostIntrRouter, "shared_interrupt", 62)),
    link(childPort(H::kRtc, "intr"), childPort(H::kHostIntrRouter, "shared_interrupt", 37)),

    // Towards the external systems.
    linkEach(4, sysCtrl("extsys_cpuwait", kEach), ownPort("extsys_cpuwait", kEach)),
    linkEach(4, sysCtrl("extsys_reset_req", kEach), ownPort("extsys_reset_req", kEach)),

    // Power policy unit interrupts into the control registers.
    link(childPort(H::kClustopPpu, "irq"), sysCtrl("host_ppu_intr_input", 0)),
    link(childPort(H::kCore0Ppu, "irq"), sysCtrl("host_ppu_intr_input", 1)),
    link(childPort(H::kCore1Ppu, "irq"), sysCtrl("host_ppu_intr_input", 2)),
    link(childPort(H::kCore2Ppu, "irq"), sysCtrl("host_ppu_intr_input", 3)),
    link(childPort(H::kCore3Ppu, "irq"), sysCtrl("host_ppu_intr_input", 4)),

    // Power channels, all into the one listener port.
    link(childPort(H::kClustopPpu, "devpactive"), childPort(H::kPpuPChannelListener, "dev_pchannel_s")),
    link(childPort(H::kCore0Ppu, "devpactive"), childPort(H::kPpuPChannelListener, "dev_pchannel_s")),
    link(childPort(H::kCore1Ppu, "devpactive"), childPort(H::kPpuPChannelListener, "dev_pchannel_s")),
    link(childPort(H::kCore2Ppu, "devpactive"), childPort(H::kPpuPChannelListener, "dev_pchannel_s")),
    link(childPort(H::kCore3Ppu, "devpactive"), childPort(H::kPpuPChannelListener, "dev_pchannel_s")),

    // The cluster's debug and level-2 resets.
    link(internalPort("cluster0_presetdbg"), cluster("presetdbg")),
    link(internalPort("cluster0_l2reset"), cluster("l2reset")),
};
// clang-format on

std::size_t const kHostConnectionCount = std::size(kHostConnections);

namespace {

/// Element `index` of a member array, checked.
template <class Port, std::size_t N>
zg::Port* element(Port (&ports)[N], std::uint32_t index)
{
    assert(index < N);
    return &ports[index];
}

}  // namespace

zg::Port* Component__Halvo_Host::internalMember(char const* name, std::uint32_t index)
{
    // The unpublished members the rows name: bus junctions and lines.
    struct Member
    {
        char const* name;
        zg::Port* port;
    };
    Member const plain[] = {
        {"fc1_junction", &fc1_junction},
        {"fc3_junction", &fc3_junction},
        {"fc4_junction", &fc4_junction},
        {"fc5_junction", &fc5_junction},
        {"fc11_junction", &fc11_junction},
        {"fc12_junction", &fc12_junction},
        {"fc13_junction", &fc13_junction},
        {"cluster0_event", &cluster0_event},
        {"host_peripherals_reset", &host_peripherals_reset},
        {"cluster0_presetdbg", &cluster0_presetdbg},
        {"cluster0_l2reset", &cluster0_l2reset},
    };
    if (std::strcmp(name, "gic_spi") == 0)
        return element(gic_spi, index);
    if (std::strcmp(name, "core_reset") == 0)
        return element(core_reset, index);
    for (Member const& member : plain)
        if (std::strcmp(name, member.name) == 0)
            return member.port;
    assert(!"no such internal port");
    return nullptr;
}

zg::Port* Component__Halvo_Host::resolve(HostPortRef const& side, std::uint32_t i)
{
    std::uint32_t const index = side.index == HostPortRef::kEach ? i : side.index;
    bool const indexed = index != HostPortRef::kPlain;
    switch (side.kind) {
    case HostPortRef::kChildPort: {
        zg::ComponentBase* const owner = child(side.child);
        assert(owner != nullptr);
        return indexed ? owner->getIndexedPort(side.name, index) : owner->getPort(side.name);
    }
    case HostPortRef::kOwnPort:
        return indexed ? getIndexedPort(side.name, index) : getPort(side.name);
    case HostPortRef::kInternalPort:
        return internalMember(side.name, index);
    }
    return nullptr;
}

void Component__Halvo_Host::makeConnections(HostConnectionRow const* rows, std::size_t count)
{
    for (std::size_t r = 0; r < count; ++r) {
        HostConnectionRow const& row = rows[r];
        for (std::uint32_t i = 0; i < row.count; ++i) {
            zg::Port* const source = resolve(row.source, i);
            zg::Port* const target = resolve(row.target, i);
            if (row.range)
                host_blocks::mapDecoderRange(*source, row.base, row.top, row.targetBase, row.targetTop, *target);
            else
                zg::Port::connectToWithResult(source, target);
        }
    }
}

}  // namespace Meridan_NMS
