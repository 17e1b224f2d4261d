/*
 * Builds a processor subsystem out of sixteen child components and wires them together, driven
 * mostly by tables. The constructor reads its own parameters first, because the child table
 * derives some child settings from them, then makes the children, publishes the ports and joins
 * everything in connect. Ports of the composition serve as junctions between children, so clocks
 * and interrupts pass through points that the outside can also reach. At run time the class itself
 * handles little more than lifecycle calls and two incoming signals, which it turns into levels on
 * private reset lines and resets of the children. Bus traffic, clocks and interrupts flow along
 * the joined ports without its help.
 */
#include "platform/external_system/Halvo_External_System.h"

#include "Framework/engine/shim/ShimFactory.h"
#include "Framework/pv/exclusive/WendraExclusiveMonitorFactory.h"
#include "Framework/scheduler/clocks/ClockDividerFactory.h"
#include "Framework/scheduler/clocks/MasterClock.h"
#include "Framework/scheduler/clocks/SchedulerComponentFactory0.h"
#include "Framework/scheduler/components/ClockDividerRateFilter.h"
#include "Framework/scheduler/components/FrequencyProbe.h"
#include "Framework/scheduler/components/SwitchedClockControl.h"
#include "Framework/zg/objects/ComponentBase.h"
#include "models/terminal/TelnetTerminal_Factory.h"
#include "platform/board_devices/RAMDevice.h"
#include "platform/external_system/QD62_Uart.h"
#include "platform/external_system/Tobral_Timer.h"
#include "platform/external_system/Tobral_Watchdog.h"
#include "platform/host_blocks/HostBlockSupport.h"
#include "platform/host_blocks/Labeller.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>

namespace halvo_external_system_detail {

using Composition = Meridan_NMS::Component__Halvo_External_System;

// With kMax, the bounds for a row that sets no narrower limit of its own: the whole signed 64-bit
// range.
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

constexpr host_blocks::PropertyTable kProperties =
    host_blocks::makeProperties("Halvo_External_System", "System", "External System", "unreleased");

// Positions in kChildren, which must keep the same order: kUart is 9 and row 9 is "uart0". The
// array size catches a surplus row but not two swapped ones, which would wire the wrong child.
enum Child : std::size_t
{
    kClock,
    kClkCtrl,
    kCpu,
    kLabeller,
    kClk32Mhz,
    kClk25khz,
    kClkRef,
    kDecoder,
    kTerminal,
    kUart,
    kSram,
    kMonitor,
    kTimer0,
    kTimer1,
    kWatchdog,
    kClockWatcher,
    // Also used in kMappings as the mark for "no child, the composition's own port".
    kChildCount
};

// An unchecked downcast, valid because the compute functions below are reached through kChildren,
// which this composition alone uses. They run while the constructor is still making children_, so
// they may read just the members declared before children_ in the class; later ones do not exist
// yet.
Composition const& composition(FennickComponent const& component)
{
    return static_cast<Composition const&>(component);
}

void computeLabel(FennickComponent const& component, zg::Params& params)
{
    zg::Params::Entry(params, "label").setUint(composition(component).extsys_label);
}

// The frequency in Hz becomes the multiplier while kUnitDivisor holds the divider at 1, so the
// default 50000000 is passed on as it is.
void computeReferenceRate(FennickComponent const& component, zg::Params& params)
{
    zg::Params::Entry(params, "mul").setUint(composition(component).ref_clk_frequency);
}

// The configuration is limited to 0..3 when it is read, so the shift gives at most 0x8000 << 3 =
// 0x40000 (262144), well inside the signed 32-bit value.
void computeSramSize(FennickComponent const& component, zg::Params& params)
{
    // 32 KB shifted by the configuration: 32, 64, 128 or 256 KB.
    zg::Params::Entry(params, "size").setInt(static_cast<std::int32_t>(0x8000u << composition(component).SRAM0_config));
}

// The probe's level follows monitor_clocks, not the composition's own "diagnostics", which governs
// the signal traces below. The probe accepts 0 to 4, but it is given 0 or 1.
void computeProbeDiagnostics(FennickComponent const& component, zg::Params& params)
{
    zg::Params::Entry(params, "diagnostics").setInt(composition(component).monitor_clocks ? 1 : 0);
}

// In these lists the null pair marks the end, as the rows of kChildren carry no length. A value
// here replaces the child's default: WIC is "true" by default and is forced to "false".
Meridan_NMS::ForcedParameter const kCpuForced[] = {{"WIC", "false"}, {nullptr, nullptr}};
// This divider and the 25 kHz one share the master clock and a div of 1, so their rates stand as
// their multipliers do: 32000000 to 25000, or 1280 to 1.
Meridan_NMS::ForcedParameter const kClk32MhzForced[] = {{"mul", "32000000"}, {"div", "1"}, {nullptr, nullptr}};
Meridan_NMS::ForcedParameter const kClk25khzForced[] = {{"mul", "25000"}, {"div", "1"}, {nullptr, nullptr}};
Meridan_NMS::ForcedParameter const kUnitDivisor[] = {{"div", "1"}, {nullptr, nullptr}};
Meridan_NMS::ForcedParameter const kUartForced[] = {{"revision", "r1p5"}, {nullptr, nullptr}};

// Gives a table row a plain function address from which to make its filter. A new filter is made
// on each call and no pointer is kept here, so it belongs to the caller.
template <class Filter>
ParameterFilter* filter()
{
    return new Filter;
}

zg::ComponentFactory* makeTerminalFactory()
{
    return TelnetTerminal_Factory::create();
}

zg::ComponentFactory* makeMonitorFactory()
{
    return pv::WendraExclusiveMonitorFactory::create();
}

using namespace Meridan_NMS;

// Columns: name, factory, filter, an unused-here null, forced values, and a function for values
// that depend on the composition's parameters. clkRef needs both of the last two: div is fixed
// while mul is computed. The names are what child() looks up.
CompositionChildRow const kChildren[kChildCount] = {
    {"clock", &makeFactory<zg::SchedulerComponentFactory0<zg::MasterClock>>, nullptr, nullptr, nullptr},
    {"clkctrl", &makeFactory<SwitchedClockControl_ComponentFactoryClass>, nullptr, nullptr, nullptr},
    {"cpu", &createExternalSystemCoreFactory, &filter<ParameterFilter_cpu_of_ORVANVantelL13CT_to_Halvo_External_System>,
     nullptr, kCpuForced},
    {"cpu_labeller", &Labeller_ComponentFactoryClass::create,
     &filter<ParameterFilter_cpu_labeller_of_Labeller_to_Halvo_External_System>, nullptr, nullptr, &computeLabel},
    {"clk32Mhz", &makeFactory<zg::ClockDividerFactory>,
     &filter<ParameterFilter_clk32Mhz_of_ClockDivider_to_Halvo_External_System>, nullptr, kClk32MhzForced},
    {"clk25khz", &makeFactory<zg::ClockDividerFactory>,
     &filter<ParameterFilter_clk25khz_of_ClockDivider_to_Halvo_External_System>, nullptr, kClk25khzForced},
    {"clkRef", &makeFactory<zg::ClockDividerFactory>,
     &filter<ParameterFilter_clkRef_of_ClockDivider_to_Halvo_External_System>, nullptr, kUnitDivisor,
     &computeReferenceRate},
    {"ahbdecoder", &host_blocks::makeBusDecoderFactory, nullptr, nullptr, nullptr},
    {"extsys_terminal", &makeTerminalFactory, nullptr, nullptr, nullptr},
    {"uart0", &makeFactory<QD62_Uart_ComponentFactoryClass>,
     &filter<ParameterFilter_uart0_of_QD62_Uart_to_Halvo_External_System>, nullptr, kUartForced},
    {"SRAM0", &RAMDevice_ComponentFactoryClass::create,
     &filter<ParameterFilter_SRAM0_of_RAMDevice_to_Halvo_External_System>, nullptr, nullptr, &computeSramSize},
    {"excl_mon", &makeMonitorFactory, nullptr, nullptr, nullptr},
    {"timer0", &Tobral_Timer_ComponentFactoryClass::create, nullptr, nullptr, nullptr},
    {"timer1", &Tobral_Timer_ComponentFactoryClass::create, nullptr, nullptr, nullptr},
    {"watchdog", &Tobral_Watchdog_ComponentFactoryClass::create, nullptr, nullptr, nullptr},
    {"clockWatcher", &makeFactory<FrequencyProbe_ComponentFactoryClass>,
     &filter<ParameterFilter_clockWatcher_of_FrequencyProbe_to_Halvo_External_System>, nullptr, nullptr,
     &computeProbeDiagnostics},
};

constexpr char const kDivMulDescription[] =
    "Clock Rate Multiplier. This parameter is not exposed via VOKA and can only be set in Quenta";
constexpr char const kDivDivDescription[] =
    "Clock Rate Divider. This parameter is not exposed via VOKA and can only be set in Quenta";

/// One range of the processor's decoder: [first, last] onto [target first,
/// target last] of a child's port, or of the composition's own
/// "extsys_wendra_m" (child kChildCount).
struct Mapping
{
    // Both ends are inclusive, so a 4 KB window runs from 0x000 to 0xFFF and the two ranges of a
    // row must have the same length.
    std::uint64_t first;
    std::uint64_t last;
    std::uint64_t targetFirst;
    std::uint64_t targetLast;
    std::size_t child;
    // Not looked up when child is kChildCount; mapAddresses then takes the member port directly.
    char const* port;
};

// The catch-all first: a later range wins where they overlap.
constexpr Mapping kMappings[] = {
    {0x00000000, 0xFFFFFFFF, 0x00000000, 0xFFFFFFFF, kChildCount, "extsys_wendra_m"},
    {0x20000000, 0x20007FFF, 0x20000000, 0x20007FFF, kMonitor, "wendra_s"},
    {0x40000000, 0x40000FFF, 0x000, 0xFFF, kTimer0, "wendra"},
    {0x40001000, 0x40001FFF, 0x000, 0xFFF, kTimer1, "wendra"},
    {0x40008000, 0x40008FFF, 0x000, 0xFFF, kWatchdog, "wendra_s"},
    {0x40002000, 0x40002FFF, 0x000, 0xFFF, kUart, "wendra"},
};

/// Interrupt inputs of the processor that children drive through "irqs".
struct InterruptLine
{
    // The child is a Child index and entry an index into irqs, which connect passes on to the
    // processor input of the same number: the UART's "intr" goes to irqs[11] and from there to
    // "intisr" 11.
    std::size_t child;
    char const* port;
    std::size_t entry;
};

constexpr InterruptLine kInterruptLines[] = {
    {kTimer0, "irq_out", 0},
    {kTimer1, "irq_out", 1},
    {kUart, "intr", 11},
};

}  // namespace halvo_external_system_detail

namespace Meridan_NMS {

using halvo_external_system_detail::kDivDivDescription;
using halvo_external_system_detail::kDivMulDescription;
using halvo_external_system_detail::kMax;
using halvo_external_system_detail::kMin;

// The header names these arrays as template arguments and declares their sizes, so adding a row
// means changing the size in both places.
FilterOverrideRow const kExtsysCpuFilterRows[1] = {
    {0x90000029u, "WIC", vexal::VOKA_PARAM_BOOL, "Include support for WIC-mode deep sleep", 0, 1, 1, "true"},
};
FilterOverrideRow const kExtsysLabellerFilterRows[1] = {
    {0x5000002Au, "label", vexal::VOKA_PARAM_INT, "The label to apply to all transactions flowing through the labeller",
     0, 65535, 0, "0"},
};
// Shared by the 32 MHz and 25 kHz dividers, both of which have mul and div forced.
FilterOverrideRow const kExtsysFixedDividerFilterRows[2] = {
    {0x90000010u, "mul", vexal::VOKA_PARAM_INT, kDivMulDescription, kMin, kMax, 1, "1"},
    {0x90000011u, "div", vexal::VOKA_PARAM_INT, kDivDivDescription, kMin, kMax, 1, "1"},
};
FilterOverrideRow const kExtsysRefDividerFilterRows[2] = {
    {0x50000010u, "mul", vexal::VOKA_PARAM_INT, kDivMulDescription, kMin, kMax, 1, "1"},
    {0x90000011u, "div", vexal::VOKA_PARAM_INT, kDivDivDescription, kMin, kMax, 1, "1"},
};
FilterOverrideRow const kExtsysUartFilterRows[1] = {
    {0x9000002Bu, "revision", vexal::VOKA_PARAM_STRING, "Revision to simulate", 0, 0, 0, "r1p4"},
};
// The 4 GB default is the child's; computeSramSize supplies the size used here.
FilterOverrideRow const kExtsysSramFilterRows[1] = {
    {0x9000000Fu, "size", vexal::VOKA_PARAM_INT, "Memory Size", kMin, kMax, 0x100000000ll, "0x100000000"},
};
FilterOverrideRow const kExtsysProbeFilterRows[1] = {
    {0x90000000u, "diagnostics", vexal::VOKA_PARAM_INT, "Diagnostics", 0, 4, 0, "0"},
};

// The row order matters: the constructor reads rows 0 to 3 by position, so a row inserted among
// them would give the members each other's values. The default appears twice, as a number and as
// text, and the two must be changed together.
GeneratedParameterRow const kHalvoExternalSystemParameters[] = {
    {0x10000000u, "diagnostics", "Diagnostics", 0, 4, 0, "0", false,
     &generatedParameterField<&Component__Halvo_External_System::diagnostics>},
    {0x10000026u, "SRAM0_config", "SRAM0 size (0=32KB, 1=64KB,  2=128KB, 3=256KB)", 0, 3, 0, "0", false,
     &generatedParameterField<&Component__Halvo_External_System::SRAM0_config>},
    {0x1000000Au, "ref_clk_frequency", "Reference clock frequency in Hz: default 50MHz", 25000000, 1000000000, 50000000,
     "50000000", false, &generatedParameterField<&Component__Halvo_External_System::ref_clk_frequency>},
    {0x10000027u, "extsys_label", "External System label : default 16", 16, 19, 16, "16", false,
     &generatedParameterField<&Component__Halvo_External_System::extsys_label>},
    {0x10000028u, "monitor_clocks", "Monitor clock changes", 0, 1, 0, "false", false,
     &generatedParameterField<&Component__Halvo_External_System::monitor_clocks>},
};

// The counts come from the arrays themselves, so a new parameter or child row needs no change
// here.
GeneratedTypeDescription const Component__Halvo_External_System::kType = {
    ComponentType::Halvo_External_System,
    "unreleased",
    "External System",
    "System",
    halvo_external_system_detail::kProperties.entries,
    kHalvoExternalSystemParameters,
    std::size(kHalvoExternalSystemParameters),
    halvo_external_system_detail::kChildren,
    std::size(halvo_external_system_detail::kChildren),
    nullptr,
};

namespace {

// Reads one integer parameter by its position in the table, using that row's default and limits.
// Every integer row has a minimum of at least 0 and a maximum of at most 1000000000, so the cast
// to unsigned 32 bits loses nothing.
std::uint32_t readOwnInteger(FennickComponent const& component, std::size_t row)
{
    GeneratedParameterRow const& parameter = kHalvoExternalSystemParameters[row];
    return static_cast<std::uint32_t>(
        component.getIntParameter(parameter.name, parameter.defaultValue, parameter.minimum, parameter.maximum));
}

}  // namespace

// Members are initialised in the order the class declares them: the five parameters, the ports,
// children_, then the private lines. The children can therefore use the parameters, and by the
// time the body runs every port that connect joins exists. The bindings and joins hold this
// object's address, so it must stay where it was built.
Component__Halvo_External_System::Component__Halvo_External_System(std::string const& instancePath,
                                                                   zg::SimulationContext* context,
                                                                   zg::Params const& params)
    : FennickComponent(instancePath.c_str(), context, params, kType.properties), diagnostics(readOwnInteger(*this, 0)),
      SRAM0_config(readOwnInteger(*this, 1)), ref_clk_frequency(readOwnInteger(*this, 2)),
      extsys_label(readOwnInteger(*this, 3)), monitor_clocks(getBoolParameter("monitor_clocks", false)),
      children_(*this, halvo_external_system_detail::kChildren)
{
    MTDomainSettings domains;
    parseMTDomains(domains);

    controlPort().configure.bindMember<&Component__Halvo_External_System::configure>(this);
    controlPort().reset.bindMember<&Component__Halvo_External_System::reset>(this);
    children_.bindLifecycle();
    cpuwait.setValue.bindMember<&Component__Halvo_External_System::onCpuwait>(this);
    extsys_reset_request.setValue.bindMember<&Component__Halvo_External_System::onResetRequest>(this);

    publishPorts(*this, {{"cpuwait", &cpuwait},
                         {"extsys_reset_request", &extsys_reset_request},
                         {"master_clock", &master_clock},
                         {"refclk_in", &refclk_in},
                         {"sysclk_in", &sysclk_in},
                         {"ticks", &ticks},
                         {"extsys_freq", &extsys_freq}});
    // Arrays are published entry by entry under one name with an index, from 0 to 63 for the
    // shared interrupts and 0 to 239 for irqs.
    for (std::size_t i = 0; i < kSharedInterrupts; ++i)
        publishIndexedPeerPort("shared_interrupts", static_cast<std::uint32_t>(i), &shared_interrupts[i]);
    for (std::size_t i = 0; i < kInterrupts; ++i)
        publishIndexedPeerPort("irqs", static_cast<std::uint32_t>(i), &irqs[i]);
    publishPorts(*this, {{"wd_reset", &wd_reset}, {"extsys_wendra_m", &extsys_wendra_m}});
    connect();
    bindGeneratedBehaviours(this);
}

Component__Halvo_External_System::~Component__Halvo_External_System() = default;

// Compares exact names in the composition's own table; parameters of children are not searched.
// "SRAM0_config" gives 0x10000026, while the SRAM's "size" gives 0.
std::uint32_t Component__Halvo_External_System::lookupParameterId(std::string const& name)
{
    if (name.empty())
        return 0xFFFFFFFFu;
    for (GeneratedParameterRow const& row : kHalvoExternalSystemParameters)
        if (name == row.name)
            return row.id;
    return 0;
}

zg::ComponentBase* Component__Halvo_External_System::child(std::string const& name) const
{
    return children_.child(name);
}

// Joins children to each other and to the composition's ports. The children must have been made,
// and the port names must match those the children publish.
void Component__Halvo_External_System::connect()
{
    using namespace halvo_external_system_detail;
    auto port = [this](std::size_t index, char const* name) { return children_.child(index)->getPort(name); };
    // The driving side comes first. A junction port is thus the second argument where a child
    // feeds it and the first where it feeds others.
    auto join = [](zg::Port* from, zg::Port* to) { zg::Port::connectToWithResult(from, to); };

    join(port(kClock, "clk_out"), &master_clock);
    join(&master_clock, port(kClk25khz, "clk_in"));
    join(&master_clock, port(kClk32Mhz, "clk_in"));
    join(&master_clock, port(kClkRef, "clk_in"));
    // refclk_in and sysclk_in stand between the dividers and their users. The clock switch,
    // timers, watchdog and UART are joined to these ports and not to the dividers.
    join(port(kClkRef, "clk_out"), &refclk_in);
    join(port(kClk32Mhz, "clk_out"), &sysclk_in);
    join(&refclk_in, port(kClkCtrl, "refClk_in"));
    join(&sysclk_in, port(kClkCtrl, "sysClk_in"));
    // The processor runs on the switch's output, while its "stclk" comes straight from the 25 kHz
    // divider and does not change with the switch.
    join(port(kClkCtrl, "clk_out"), port(kCpu, "clk_in"));
    join(port(kClk25khz, "clk_out"), port(kCpu, "stclk"));
    join(port(kCpu, "ticks"), &ticks);
    join(&cpuPowerOnReset_, port(kCpu, "poreset"));
    join(&cpuSystemReset_, port(kCpu, "sysreset"));
    // The labeller sits before the decoder, so an access passes through it whichever range it
    // falls in, including one that leaves on extsys_wendra_m.
    join(port(kCpu, "wendra_m"), port(kLabeller, "wendra_s"));
    join(port(kLabeller, "wendra_m"), port(kDecoder, "wendra_s"));
    // Each irqs entry feeds the processor input of the same number. The children and shared
    // interrupts joined further down drive these entries, not the processor itself.
    for (std::uint32_t i = 0; i < kInterrupts; ++i)
        join(&irqs[i], children_.child(kCpu)->getIndexedPort("intisr", i));
    mapAddresses();
    // The decoder's SRAM window leads to the monitor, and the monitor leads to the SRAM, so the
    // processor has no path to the memory around it.
    join(port(kMonitor, "wendra_m"), port(kSram, "wendra"));
    join(port(kMonitor, "excl_cleared"), &exclusiveCleared_);
    join(&exclusiveCleared_, port(kCpu, "event"));
    join(&refclk_in, port(kTimer0, "clock"));
    join(&refclk_in, port(kTimer1, "clock"));
    join(&refclk_in, port(kWatchdog, "clk_in"));
    // Of the children, the watchdog alone is joined to this line; the timers and UART are reset
    // through their control ports in resetChildren.
    join(&peripheralReset_, port(kWatchdog, "reset_in"));
    // Goes straight to the NMI input, so it takes up no irqs entry.
    join(port(kWatchdog, "irq_out"), port(kCpu, "intnmi"));
    // The watchdog's reset output is passed to the outside; no child is joined to it.
    join(port(kWatchdog, "reset_out"), &wd_reset);
    join(&sysclk_in, port(kUart, "clk_in_ref"));
    for (InterruptLine const& line : kInterruptLines)
        join(port(line.child, line.port), &irqs[line.entry]);
    join(port(kUart, "serial_out"), port(kTerminal, "serial"));
    join(port(kClkCtrl, "clk_out"), port(kClockWatcher, "clk_in"));
    join(port(kClockWatcher, "freq_changed"), &extsys_freq);
    // Entries 13, 14 and 15 are joined to private lines that the reset functions drive to Clear.
    for (std::size_t i = 0; i < 3; ++i)
        join(&spareInterrupts_[i], &irqs[13 + i]);
    // Shared interrupts 3 to 10 arrive at irqs 16 to 23: k = 0 joins 3 to 16 and k = 7 joins 10 to
    // 23.
    for (std::size_t k = 0; k < 8; ++k)
        join(&shared_interrupts[3 + k], &irqs[16 + k]);
}

// Adds the ranges to the decoder in table order, which must be kept because a later range
// overrides the catch-all. Address 0x40001004 reaches timer1 at 0x004; 0x40003000 lies in no
// window and leaves on extsys_wendra_m with its address unchanged.
void Component__Halvo_External_System::mapAddresses()
{
    using namespace halvo_external_system_detail;
    zg::Port& range = *children_.child(kDecoder)->getPort("wendra_m_range");
    for (Mapping const& mapping : kMappings) {
        zg::Port& target = mapping.child == kChildCount ? static_cast<zg::Port&>(extsys_wendra_m)
                                                        : *children_.child(mapping.child)->getPort(mapping.port);
        host_blocks::mapDecoderRange(range, mapping.first, mapping.last, mapping.targetFirst, mapping.targetLast,
                                     target);
    }
}

void Component__Halvo_External_System::configure(zg::Params const& params)
{
    children_.configure(params);
    configureGeneratedView(this, kType);
}

void Component__Halvo_External_System::reset(int level)
{
    // Reports earlier errors, then resets the children.
    children_.reset(level);
    for (Signal_63& line : spareInterrupts_)
        host_blocks::drive(line, zg::Signal::Clear);
}

// Calls the children's control ports directly, where reset goes through children_.reset and its
// error report. It serves a reset requested by signal in the middle of a run.
void Component__Halvo_External_System::resetChildren(int level)
{
    for (std::size_t i = 0; i < children_.size(); ++i) {
        Builtin__ControlProtocol_63& control = children_.port(i);
        // A child may have bound no reset; it is passed over.
        if (!control.reset.isUnbound())
            control.reset(level);
    }
    for (Signal_63& line : spareInterrupts_)
        host_blocks::drive(line, zg::Signal::Clear);
}

// Worked out on first use and then kept. The trace calls evaluate it inside their traced() check,
// so a run without diagnostics does not build it.
std::string const& Component__Halvo_External_System::path()
{
    if (path_.empty())
        path_ = zg::instancePathBelowRoot(*this);
    return path_;
}

// Passes the level on unchanged: Set puts the processor into reset and Clear lets it go.
void Component__Halvo_External_System::onCpuwait(zg::Signal::State state)
{
    if (traced())
        host_blocks::trace("%s::cpuwait(%s) enter\n", path().c_str(), host_blocks::stateName(state));
    driveCpuReset(state);
    if (traced())
        host_blocks::trace("%s::cpuwait() leave\n", path().c_str());
}

// The watchdog's reset line follows both edges of the request, but the children are reset on Set
// alone, after that line has been driven. A Clear therefore releases the watchdog without
// resetting the children a second time.
void Component__Halvo_External_System::onResetRequest(zg::Signal::State state)
{
    if (traced())
        host_blocks::trace("%s::extsys_reset_request(%s) enter\n", path().c_str(), host_blocks::stateName(state));
    drivePeripheralsReset(state);
    if (state == zg::Signal::Set)
        resetChildren(0);
    if (traced())
        host_blocks::trace("%s::extsys_reset_request() leave\n", path().c_str());
}

// Moves both of the processor's reset lines to the same level, then sets the clock switch's
// selection to 0. That happens on Clear as well as on Set, so the processor also leaves reset with
// selection 0.
void Component__Halvo_External_System::driveCpuReset(zg::Signal::State state)
{
    if (traced())
        host_blocks::trace("%s::drive_cpu_reset(%s) enter\n", path().c_str(), host_blocks::stateName(state));
    host_blocks::drive(cpuPowerOnReset_, state);
    host_blocks::drive(cpuSystemReset_, state);
    // The child is held as a base pointer and clkSel belongs to the concrete type. If the cast
    // gives null, the selection is skipped and the resets still stand.
    if (auto* const clocks =
            dynamic_cast<Component__SwitchedClockControl*>(children_.child(halvo_external_system_detail::kClkCtrl))) {
        if (clocks->clkSel.setValue.reachesImplementation())
            clocks->clkSel.setValue(0);
    }
    if (traced())
        host_blocks::trace("%s::drive_cpu_reset() leave\n", path().c_str());
}

// Drives the line to the watchdog's "reset_in"; the processor's own reset lines are left as they
// are.
void Component__Halvo_External_System::drivePeripheralsReset(zg::Signal::State state)
{
    if (traced())
        host_blocks::trace("%s::drive_es_peripherals_reset(%s) enter\n", path().c_str(), host_blocks::stateName(state));
    host_blocks::drive(peripheralReset_, state);
    if (traced())
        host_blocks::trace("%s::drive_es_peripherals_reset() leave\n", path().c_str());
}

}  // namespace Meridan_NMS
