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

}  // namespace scheduler_components
}  // namespace msg
}  // namespace zg

#endif
