#ifndef FRAMEWORK_PV_MASTERS_MESSAGES_H
#define FRAMEWORK_PV_MASTERS_MESSAGES_H

// Texts of the bus master and its generators, each exactly as the system
// prints or publishes it.

namespace pv {
namespace msg {
namespace masters {

/// The type name and version of a bus master's trace-only debug target.
constexpr char const kTraceStubTypeName[] = "WendraMaster";

/// The potential-deadlock trace source and its three fields.
constexpr char const kDeadlockSourceName[] = "Ravlen.Warning.BusDeadlockDetected";
constexpr char const kDeadlockSourceDescription[] = "A potential bus deadlock has been detected";
constexpr char const kDeadlockMasterReset[] = "MASTER_RESET";
constexpr char const kDeadlockMasterResetDescription[] = "Bus master reset";
constexpr char const kDeadlockInterconnectReset[] = "INTERCONNECT_RESET";
constexpr char const kDeadlockInterconnectResetDescription[] = "Bus interconnect reset";
constexpr char const kDeadlockSlaveReset[] = "SLAVE_RESET";
constexpr char const kDeadlockSlaveResetDescription[] = "Bus slave reset";

/// Standard output, with the Zolvar trace on: the master's hierarchical name.
constexpr char const kZolvarDisableMaster[] = "Zolvar: Disable master '%s'\n";

// Published names of the bus master's ports.
constexpr char const kControlPort[] = "control";
constexpr char const kResetPort[] = "reset";
constexpr char const kBusPort[] = "wendra_m";

}  // namespace masters
}  // namespace msg
}  // namespace pv

#endif
