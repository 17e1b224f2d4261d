#ifndef FRAMEWORK_PV_EXCLUSIVE_MESSAGES_H
#define FRAMEWORK_PV_EXCLUSIVE_MESSAGES_H

// Message texts of the global exclusive monitor, each exactly as the system
// prints it. Names and values are always arguments of a constant format,
// never the format themselves.

namespace pv {
namespace msg {
namespace exclusive {

/// A checkpoint with another number of monitors: configured, found, restored.
constexpr char const kMonitorCountMismatch[] =
    "Warning: Monitor configured for %u monitors, but %llu found in checkpoint. Restoring first %llu monitors.";
/// "number_of_monitors" outside its range (the value follows).
constexpr char const kBadNumberOfMonitors[] = "number_of_monitors must be between 1 and 4294967295, got %s";
/// The engine refuses a configuration without monitors.
constexpr char const kNoMonitors[] = "the exclusive monitor needs at least one monitor";

}  // namespace exclusive
}  // namespace msg
}  // namespace pv

#endif
