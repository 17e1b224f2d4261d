#ifndef FRAMEWORK_SCHEDULER_COMPONENTS_MESSAGES_H
#define FRAMEWORK_SCHEDULER_COMPONENTS_MESSAGES_H

// Message texts of the generated clock and thread components, each exactly as
// the system prints it.

namespace zg {
namespace msg {
namespace scheduler_components {

// --- schedthreads ---

/// The caller text under which the thread components look the scheduler up.
constexpr char const kBehaviorInit[] = "behavior init";

// --- counterprobe ---

/// The frequency probe's report, in pieces around the probe's instance path
/// below the top component and the frequency in megahertz.
constexpr char const kFrequencyReportMiddle[] = ": frequency = ";
constexpr char const kFrequencyReportEnd[] = "MHz\n";

// --- clockselect ---

/// The names under which the diagnostic lines print a signal state: "Set"
/// for Set (0), "Clear" for every other value.
constexpr char const kStateSet[] = "Set";
constexpr char const kStateClear[] = "Clear";

/// Diagnostic lines of the clock gate, on standard output: the instance path
/// below the top component, then the state name where there is one.
constexpr char const kGateEnableState[] = "%s::clk_enable %s\n";
constexpr char const kGateLoweringHalt[] = "%s::clk_enable lowering halt signal\n";
constexpr char const kGateRaisingHalt[] = "%s::clk_enable raising halt signal\n";

/// Diagnostic lines of the clock selector, on standard output: the instance
/// path below the top component, then the state, the number asked for (in
/// decimal) or the rate selected (the low 32 bits, in Hz).
constexpr char const kSelectorSelState[] = "%s::clk_sel %s\n";
constexpr char const kSelectorSelNum[] = "%s::clk_sel_num is %u\n";
constexpr char const kSelectorSelectedRate[] = "%s::clk_sel_num selected a clock rate of %uHz\n";
/// A selection number above the last input, always printed on standard
/// output: instance path, the number printed signed (two blanks after the
/// colon).
constexpr char const kSelectorUnknownSource[] = "Error: %s:  unknown source %d selected\n";

}  // namespace scheduler_components
}  // namespace msg
}  // namespace zg

#endif
