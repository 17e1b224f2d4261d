#ifndef MODELS_COUNTER_MODULE_MESSAGES_H
#define MODELS_COUNTER_MODULE_MESSAGES_H

// Texts of the memory-mapped counter module, each exactly as the system
// prints, publishes or stores it.

namespace MemoryMappedCounterModule_msg {

constexpr char const kTargetName[] = "MemoryMappedCounterModule";
constexpr char const kTargetDescription[] = "Memory Mapped Counter Module for Generic Timers";
constexpr char const kTargetVersion[] = "unreleased";
constexpr char const kClassification[] = "Peripheral";
constexpr char const kViewVersion[] = "11.23.25";

// Ports.
constexpr char const kPortControl[] = "wendra_control_s";
constexpr char const kPortRead[] = "wendra_read_s";
constexpr char const kPortClock[] = "clk_in";
constexpr char const kPortCounter[] = "cntvalueb";
constexpr char const kPortReset[] = "counter_reset";

// Sub-timers, after the instance name.
constexpr char const kTimer[] = ".timer";
constexpr char const kSignalTimer[] = ".signalTimer";
constexpr char const kEventTimer[] = ".eventTimer";
constexpr char const kTimerRealtime[] = ".timer_realtime";
constexpr char const kSignalTimerRealtime[] = ".signalTimer_realtime";
constexpr char const kEventTimerRealtime[] = ".eventTimer_realtime";

// Parameters: names and descriptions.
constexpr char const kParamStartAtDefault[] = "non_arch_start_at_default";
constexpr char const kParamBaseFrequency[] = "base_frequency";
constexpr char const kParamUseRealTime[] = "use_real_time";
constexpr char const kParamFixedFrequency[] = "non_arch_fixed_frequency";
constexpr char const kParamCidrControl[] = "cntcidr0123_C";
constexpr char const kParamPidr0123Control[] = "cntpidr0123_C";
constexpr char const kParamPidr4567Control[] = "cntpidr4567_C";
constexpr char const kParamCidrRead[] = "cntcidr0123_R";
constexpr char const kParamPidr0123Read[] = "cntpidr0123_R";
constexpr char const kParamPidr4567Read[] = "cntpidr4567_R";
constexpr char const kParamReadonlyIsWI[] = "readonly_is_WI";
constexpr char const kParamDiagnostics[] = "diagnostics";
constexpr char const kParamCounterScaling[] = "has_counter_scaling";

constexpr char const kStartAtDefaultDescription[] =
    "Firmware is expected to enable the timer at boot time. However, turning this parameter on is a model-specific "
    "way of enabling the counter module out of reset.";
constexpr char const kBaseFrequencyDescription[] = "Reset value for CNTFID0, base frequency in Hz";
constexpr char const kUseRealTimeDescription[] =
    "**Deprecated, this parameter will be removed in future versions** Update the Generic Timer counter at a "
    "real-time base frequency instead of simulator time";
constexpr char const kFixedFrequencyDescription[] = "If set, ignore CNTFID0 and instead use this frequency in Hz";
constexpr char const kCidrControlDescription[] = "Values to be returned for control-frame CIDR registers";
constexpr char const kPidr0123ControlDescription[] = "Values to be returned for control-frame PIDR registers 0-3";
constexpr char const kPidr4567ControlDescription[] = "Values to be returned for control-frame PIDR registers 4-7";
constexpr char const kCidrReadDescription[] = "Values to be returned for read-frame CIDR registers";
constexpr char const kPidr0123ReadDescription[] = "Values to be returned for read-frame PIDR registers 0-3";
constexpr char const kPidr4567ReadDescription[] = "Values to be returned for read-frame PIDR registers 4-7";
constexpr char const kReadonlyIsWIDescription[] = "Ignore (rather than failing) on writes to read-frame";
constexpr char const kDiagnosticsDescription[] = "Diagnostics";
constexpr char const kCounterScalingDescription[] = "Implements ORVANv8.4 generic counter scaling (FEAT_CNTSC).";

// The trace source of architecturally UNKNOWN behaviour.
constexpr char const kUnknownName[] = "Ravlen.Warning.UnknownBehaviour";
constexpr char const kUnknownDescription[] =
    "Behaviour is architecturally UNKNOWN.\nDISPLAY UNKNOWN behaviour triggered due to %{REASON}";
constexpr char const kFieldReason[] = "REASON";
constexpr char const kReasonDescription[] = "The reason for the UNKNOWN behaviour";

// Reasons carried by the UNKNOWN-behaviour source.
constexpr char const kReasonScen[] = "changing CNTCR.SCEN while CNTCR.EN is set";
constexpr char const kReasonCntcv[] = "a write to CNTCV when counter is enabled";
constexpr char const kReasonCntcvLo[] = "a write to CNTCV_LO when counter is enabled";
constexpr char const kReasonCntcvHi[] = "a write to CNTCV_HI when counter is enabled";
constexpr char const kReasonCntscr[] = "a write to CNTSCR when counter is enabled";

// Diagnostics of requestSignalUpdate, one line in two pieces: the hierarchical
// name and the point, then the count.
constexpr char const kDiagRequest[] = "%s: cntvalueb_requestSignalUpdate(at=0x%llx),";
constexpr char const kDiagCount[] = "PhysicalCount 0x%llx\n";

// Debug view: groups, registers and descriptions.
constexpr char const kGroupControl[] = "CNTControlBase";
constexpr char const kGroupRead[] = "CNTReadBase";
constexpr char const kCntcvLoDescription[] = "Count Value register, lower 32 bits";
constexpr char const kCntcvHiDescription[] = "Count Value register, higher 32 bits";

// Checkpoint stream "root".
constexpr char const kCpRoot[] = "root";
constexpr char const kCpRegisters[] = "registers";
constexpr char const kCpCntcr[] = "cntcr";
constexpr char const kCpCntsr[] = "cntsr";
constexpr char const kCpCntfid0[] = "cntfid0";
constexpr char const kCpCntscr[] = "cntscr";
constexpr char const kCpActiveScale[] = "activescale";
constexpr char const kCpInternal[] = "internal";
constexpr char const kCpSavedCount[] = "savedcountvalue";
constexpr char const kCpLowWatermark[] = "lowwatermark";
constexpr char const kCpTimer[] = "timer";
constexpr char const kCpSignalTimer[] = "signal_timer";
constexpr char const kCpEventTimer[] = "event_timer";
constexpr char const kCpSignalPoints[] = "signalcbpoints";
constexpr char const kCpEventPoints[] = "eventcbpoints";
constexpr char const kCpInterfaceName[] = "CheckpointInterface0";
/// A timer asked its replayed state for more than its one text.
constexpr char const kCpTimerState[] = "a timer state is one text";

}  // namespace MemoryMappedCounterModule_msg

#endif
