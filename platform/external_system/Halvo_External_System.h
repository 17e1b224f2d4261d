#ifndef PLATFORM_EXTERNAL_SYSTEM_HALVO_EXTERNAL_SYSTEM_H
#define PLATFORM_EXTERNAL_SYSTEM_HALVO_EXTERNAL_SYSTEM_H

#include "Framework/components/generated/CompositionChildren.h"
#include "Framework/components/generated/GeneratedComponent.h"
#include "Framework/components/generated/RowTableFilter.h"
#include "Framework/components/ports/GeneratedPorts.h"
#include "Framework/components/runtime/FennickComponent.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace Meridan_NMS {

extern FilterOverrideRow const kExtsysCpuFilterRows[1];
extern FilterOverrideRow const kExtsysLabellerFilterRows[1];
extern FilterOverrideRow const kExtsysFixedDividerFilterRows[2];
extern FilterOverrideRow const kExtsysRefDividerFilterRows[2];
extern FilterOverrideRow const kExtsysUartFilterRows[1];
extern FilterOverrideRow const kExtsysSramFilterRows[1];
extern FilterOverrideRow const kExtsysProbeFilterRows[1];

// What the external system shows of its filtered children: the parameters
// it sets itself hidden (ParameterFilter).
using ParameterFilter_cpu_of_ORVANVantelL13CT_to_Halvo_External_System = RowTableFilter<kExtsysCpuFilterRows>;
using ParameterFilter_cpu_labeller_of_Labeller_to_Halvo_External_System = RowTableFilter<kExtsysLabellerFilterRows>;
using ParameterFilter_clk32Mhz_of_ClockDivider_to_Halvo_External_System = RowTableFilter<kExtsysFixedDividerFilterRows>;
using ParameterFilter_clk25khz_of_ClockDivider_to_Halvo_External_System = RowTableFilter<kExtsysFixedDividerFilterRows>;
using ParameterFilter_clkRef_of_ClockDivider_to_Halvo_External_System = RowTableFilter<kExtsysRefDividerFilterRows>;
using ParameterFilter_uart0_of_QD62_Uart_to_Halvo_External_System = RowTableFilter<kExtsysUartFilterRows>;
using ParameterFilter_SRAM0_of_RAMDevice_to_Halvo_External_System = RowTableFilter<kExtsysSramFilterRows>;
using ParameterFilter_clockWatcher_of_FrequencyProbe_to_Halvo_External_System = RowTableFilter<kExtsysProbeFilterRows>;

/// The platform's external system: a Zentra microcontroller ("cpu") with its
/// clock tree, a labeller and decoder behind it, a 32 KB window onto an SRAM
/// behind a global exclusive monitor, a UART with its telnet terminal, two
/// timers, a watchdog on the NMI and a frequency probe on the processor
/// clock. Everything the processor reaches outside those windows leaves on
/// "extsys_wendra_m". "cpuwait" holds the processor in reset;
/// "extsys_reset_request" resets the watchdog and, on Set, every child.
/// Parameter writes through the debug view only store: what the children
/// were given at construction stays.
///
/// Built on the elaborating thread; signals and the lifecycle run on the
/// simulation thread.
class Component__Halvo_External_System : public FennickComponent
{
public:
    static GeneratedTypeDescription const kType;
    static constexpr std::size_t kSharedInterrupts = 64;
    static constexpr std::size_t kInterrupts = 240;

    Component__Halvo_External_System(std::string const& instancePath, zg::SimulationContext* context,
                                     zg::Params const& params);
    ~Component__Halvo_External_System() override;

    /// The parameter id of a name: 0 for an unknown one, 0xFFFFFFFF for the
    /// empty name.
    static std::uint32_t lookupParameterId(std::string const& name);

    // Parameters, read (default, clamped) before the children are made.
    std::uint32_t diagnostics;
    std::uint32_t SRAM0_config;
    std::uint32_t ref_clk_frequency;
    std::uint32_t extsys_label;
    bool monitor_clocks;

    Signal_63 cpuwait;
    Signal_63 extsys_reset_request;
    ClockSignal_63 master_clock;
    ClockSignal_63 refclk_in;
    ClockSignal_63 sysclk_in;
    InstructionCount_63 ticks;
    ValueState_63 extsys_freq;
    Signal_63 shared_interrupts[kSharedInterrupts];
    Signal_63 irqs[kInterrupts];
    Signal_63 wd_reset;
    Wendra_63 extsys_wendra_m;

    /// The child of a row name ("cpu", "uart0"...); null for another name.
    zg::ComponentBase* child(std::string const& name) const;

private:
    void configure(zg::Params const& params);
    void onCpuwait(zg::Signal::State state);
    void onResetRequest(zg::Signal::State state);
    void driveCpuReset(zg::Signal::State state);
    void drivePeripheralsReset(zg::Signal::State state);
    void resetChildren(int level);
    void reset(int level);
    void connect();
    void mapAddresses();
    bool traced() const { return diagnostics != 0; }
    /// The instance path below the root, for the signal traces.
    std::string const& path();

    CompositionChildren children_;
    Signal_63 cpuPowerOnReset_;
    Signal_63 cpuSystemReset_;
    Signal_63 peripheralReset_;
    Signal_63 spareInterrupts_[3];
    Signal_63 exclusiveCleared_;
    std::string path_;
};

/// Makes external systems; describes the composition with its five
/// parameters, then its children, the filtered ones without what the
/// composition sets itself.
class Halvo_External_System_ComponentFactoryClass final
    : public GeneratedComponentFactory<Component__Halvo_External_System>
{
public:
    /// A new factory, owned by the caller (released with dereference).
    static zg::ComponentFactory* create() { return new Halvo_External_System_ComponentFactoryClass; }
};

}  // namespace Meridan_NMS

#endif
