#ifndef PLATFORM_HOST_HOSTPARAMETERFILTERS_H
#define PLATFORM_HOST_HOSTPARAMETERFILTERS_H

// What the host shows of its 26 filtered children: every parameter it sets
// itself hidden, the processor cluster's sixteen semihosting parameters
// republished with the host's defaults. One class per filtered child, each
// over the table of its child's kind.

#include "Framework/components/generated/RowTableFilter.h"
#include "Framework/scheduler/components/ClockDividerRateFilter.h"

namespace Meridan_NMS {

extern FilterOverrideRow const kHostClusterFilterRows[24];
extern FilterOverrideRow const kHostLabellerFilterRows[1];
extern FilterOverrideRow const kHostInterruptControllerFilterRows[13];
extern FilterOverrideRow const kHostSystemCtrlRegsFilterRows[4];
extern FilterOverrideRow const kHostSystemIdFilterRows[1];
extern FilterOverrideRow const kHostTimerFilterRows[2];
extern FilterOverrideRow const kHostProbeFilterRows[1];
extern FilterOverrideRow const kHostClock32MhzFilterRows[1];
extern FilterOverrideRow const kHostWatchdogFilterRows[1];
extern FilterOverrideRow const kHostBootRegsFilterRows[1];
extern FilterOverrideRow const kHostMailboxFilterRows[3];
extern FilterOverrideRow const kHostCounterFilterRows[2];
extern FilterOverrideRow const kHostRefCounterFilterRows[8];
extern FilterOverrideRow const kHostRouterFilterRows[4];
extern FilterOverrideRow const kHostFirewallFilterRows[16];
extern FilterOverrideRow const kHostPpuFilterRows[13];
extern FilterOverrideRow const kHostCorePpuFilterRows[1];

// clang-format off
class ParameterFilter_cluster0_of_OrvanVantelH52x4CT_to_Halvo_Host final : public RowTableFilter<kHostClusterFilterRows> {};
class ParameterFilter_cluster0_label_of_Labeller_to_Halvo_Host final : public RowTableFilter<kHostLabellerFilterRows> {};
class ParameterFilter_gic_of_QD74_to_Halvo_Host final : public RowTableFilter<kHostInterruptControllerFilterRows> {};
class ParameterFilter_HostSysCtrlRegs_of_Halvo_Host_System_CtrlRegs_to_Halvo_Host final : public RowTableFilter<kHostSystemCtrlRegsFilterRows> {};
class ParameterFilter_HostSysId_of_Halvo_Host_System_Id_to_Halvo_Host final : public RowTableFilter<kHostSystemIdFilterRows> {};
class ParameterFilter_ap_refclk_of_MemoryMappedGenericTimer_to_Halvo_Host final : public RowTableFilter<kHostTimerFilterRows> {};
class ParameterFilter_c0_clockWatcher_of_FrequencyProbe_to_Halvo_Host final : public RowTableFilter<kHostProbeFilterRows> {};
class ParameterFilter_clock32Mhz_of_ClockDivider_to_Halvo_Host final : public RowTableFilter<kHostClock32MhzFilterRows> {};
class ParameterFilter_generic_watchdog_of_MemoryMappedGenericWatchdog_to_Halvo_Host final : public RowTableFilter<kHostWatchdogFilterRows> {};
class ParameterFilter_trusted_watchdog_of_MemoryMappedGenericWatchdog_to_Halvo_Host final : public RowTableFilter<kHostWatchdogFilterRows> {};
class ParameterFilter_bir_of_Halvo_Boot_InstructionRegs_to_Halvo_Host final : public RowTableFilter<kHostBootRegsFilterRows> {};
class ParameterFilter_ap2secenc_mhu_s_of_MessageHandlingUnitV2_to_Halvo_Host final : public RowTableFilter<kHostMailboxFilterRows> {};
class ParameterFilter_ap2secenc_mhu_ns_of_MessageHandlingUnitV2_to_Halvo_Host final : public RowTableFilter<kHostMailboxFilterRows> {};
class ParameterFilter_host_to_extsys0_mhu_s_of_MessageHandlingUnitV2_to_Halvo_Host final : public RowTableFilter<kHostMailboxFilterRows> {};
class ParameterFilter_host_to_extsys0_mhu_ns_of_MessageHandlingUnitV2_to_Halvo_Host final : public RowTableFilter<kHostMailboxFilterRows> {};
class ParameterFilter_refcounter_of_MemoryMappedCounterModule_to_Halvo_Host final : public RowTableFilter<kHostCounterFilterRows, kHostRefCounterFilterRows> {};
class ParameterFilter_Counter32k_of_MemoryMappedCounterModule_to_Halvo_Host final : public RowTableFilter<kHostCounterFilterRows> {};
class ParameterFilter_GenericTimer32k_of_MemoryMappedGenericTimer_to_Halvo_Host final : public RowTableFilter<kHostTimerFilterRows> {};
class ParameterFilter_HostIntrRouter_of_Interrupt_Router_to_Halvo_Host final : public RowTableFilter<kHostRouterFilterRows> {};
class ParameterFilter_firewall_of_Firewall_to_Halvo_Host final : public RowTableFilter<kHostFirewallFilterRows> {};
class ParameterFilter_clustop_ppu_of_PPUv1_to_Halvo_Host final : public RowTableFilter<kHostPpuFilterRows> {};
class ParameterFilter_core0_ppu_of_PPUv1_to_Halvo_Host final : public RowTableFilter<kHostPpuFilterRows, kHostCorePpuFilterRows> {};
class ParameterFilter_core1_ppu_of_PPUv1_to_Halvo_Host final : public RowTableFilter<kHostPpuFilterRows, kHostCorePpuFilterRows> {};
class ParameterFilter_core2_ppu_of_PPUv1_to_Halvo_Host final : public RowTableFilter<kHostPpuFilterRows, kHostCorePpuFilterRows> {};
class ParameterFilter_core3_ppu_of_PPUv1_to_Halvo_Host final : public RowTableFilter<kHostPpuFilterRows, kHostCorePpuFilterRows> {};
// The real-time clock's one-second tick from the 32 kHz clock: "mul" and
// "div" set by the host.
class ParameterFilter_clock1Hz_of_ClockDivider_to_Halvo_Host final : public ClockDividerRateFilter {};
// clang-format on

}  // namespace Meridan_NMS

#endif
