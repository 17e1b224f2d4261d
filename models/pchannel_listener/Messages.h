#ifndef MODELS_PCHANNEL_LISTENER_MESSAGES_H
#define MODELS_PCHANNEL_LISTENER_MESSAGES_H

// Texts of the power-channel listener, each exactly as the system prints or
// publishes it.

namespace PChannelListener_Component {
namespace msg {

constexpr char const kTargetName[] = "PChannelListener";
constexpr char const kTargetDescription[] = "Provides a dummy PChannel device to accept all request";
constexpr char const kTargetVersion[] = "unreleased";
constexpr char const kViewVersion[] = "11.23.25";
constexpr char const kParamDiagnostics[] = "diagnostics";
constexpr char const kParamDiagnosticsDescription[] = "Diagnostics.";
constexpr char const kPortChannel[] = "dev_pchannel_s";

/// Hierarchical name, the requested state in hexadecimal and its name.
constexpr char const kGotRequest[] = "%s: Got PREQ with PSTATE: 0x%x: %s - Executing Static transition\n";
constexpr char const kUnknownState[] = "<unknown>";

constexpr char const kStaticTraceName[] = "PSTATE_STATIC_POWER_TRANSITION";
constexpr char const kStaticTraceDescription[] = "Trace Static power mode transitions on PChannel";
constexpr char const kDynamicTraceName[] = "PSTATE_PACTIVE_POWER_TRANSITION";
constexpr char const kDynamicTraceDescription[] = "Trace pactive and power mode transitions on PChannel";
constexpr char const kFieldOldState[] = "OLD_STATE";
constexpr char const kFieldNewState[] = "NEW_STATE";
constexpr char const kFieldDevpactive[] = "DEVPACTIVE";
constexpr char const kStaticOldDescription[] = "POWER mode before the transition";
constexpr char const kStaticNewDescription[] = "POWER mode after the transition";
constexpr char const kDynamicOldDescription[] = "Power mode before the transition";
constexpr char const kDynamicNewDescription[] = "Power mode after the transition";
constexpr char const kDevpactiveDescription[] = "Integer representation of DEVPACTIVE[] signals";

/// Power modes by number, on both sides of a power channel.
constexpr char const* const kPowerStateNames[] = {"OFF",       "OFF_EMU",  "MEM_RET",  "MEM_RET_EMU",
                                                  "LOGIC_RET", "FULL_RET", "MEM_OFF",  "FUNC_RET",
                                                  "ON",        "WARM_RST", "DBG_RECOV"};

}  // namespace msg
}  // namespace PChannelListener_Component

#endif
