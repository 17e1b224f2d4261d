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

// The debug view.

constexpr char const kViewTypeName[] = "WendraExclusiveMonitor";
constexpr char const kViewVersion[] = "11.23.25";
constexpr char const kCheckpointInterfaceName[] = "CheckpointInterface0";
/// Followed by the monitor's index in decimal.
constexpr char const kRegisterGroupPrefix[] = "GLOBAL_MONITOR_";
constexpr char const kRegMasterId[] = "GLOBAL_MONITOR_MASTER_ID";
constexpr char const kRegMasterIdDescription[] = "Global monitor master id";
constexpr char const kRegState[] = "GLOBAL_MONITOR_STATE";
constexpr char const kRegStateDescription[] = "Global monitor state";
constexpr char const kFieldState[] = "STATE";
constexpr char const kFieldStateDescription[] = "Global monitor state";
constexpr char const kStateSymbols[] = "Open,Exclusive";
constexpr char const kRegAddress[] = "GLOBAL_MONITOR_ADDRESS";
constexpr char const kRegAddressDescription[] = "Global monitor address";
constexpr char const kRegSecureState[] = "GLOBAL_MONITOR_SECURE_STATE";
constexpr char const kRegSecureStateDescription[] = "Global monitor Secure state";
constexpr char const kFieldNS[] = "NS";
constexpr char const kFieldNSDescription[] = "Global monitor secure state";
constexpr char const kSecureStateSymbols[] = "Secure,Non Secure";
constexpr char const kRegExtent[] = "GLOBAL_MONITOR_EXTENT";
constexpr char const kRegExtentDescription[] = "Global monitor extent in bytes";

// The component.

constexpr char const kSlavePort[] = "wendra_s";
constexpr char const kMasterPort[] = "wendra_m";
constexpr char const kClearedPort[] = "excl_cleared";
constexpr char const kMapperControlPort[] = "control";
constexpr char const kInnerMapperName[] = "bus_mapper";
constexpr char const kComponentTraceName[] = "zg.ComponentTrace";

}  // namespace exclusive
}  // namespace msg
}  // namespace pv

#endif
