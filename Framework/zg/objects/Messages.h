#ifndef FRAMEWORK_ZG_OBJECTS_MESSAGES_H
#define FRAMEWORK_ZG_OBJECTS_MESSAGES_H

// Every text that the object tree, ports, connectors and component bases print
// or return, in one place.
// Format strings take printf arguments in the order their comment gives.

namespace zg {
namespace msg {

// Ports and connectors: names of objects not yet adopted by an owner.
constexpr const char kUnpublishedPortName[] = "(unpublished port)";
constexpr const char kUnusedConnectorName[] = "(unused connector)";
// Failed port connection, on standard output before the process exits with 1.
// Behaviour name, source connector, target connector (hierarchical names).
constexpr const char kConnectFailed[] = "Connecting '%s' from %s to %s : FAILED\n";
// Behaviour name.
constexpr const char kIncompatibleBehaviour[] = "*** ERROR: incompatible '%s' behavior in port protocols.\n";
constexpr const char kCannotConnectBehaviours[] = "  Cannot connect the following two behaviors:\n";
// Hierarchical name, type name.
constexpr const char kConnectSource[] = "    Source: \"%s\" (%s)\n";
constexpr const char kConnectTarget[] = "    Target: \"%s\" (%s)\n";
constexpr const char kFailingDumpsBegin[] = "----- detailed dumps of failing connectors -----\n";
constexpr const char kFailingDumpsEnd[] = "----- end detailed dumps of failing connectors -----\n";
// Port dump: hierarchical name; protocol name; hierarchical name.
constexpr const char kPortDumpBegin[] = "<<< Port: %s\n";
constexpr const char kPortDumpProtocol[] = "ProtocolID : Protocol[%s]\n";
constexpr const char kPortDumpEnd[] = ">>> Port: %s\n";
// A call that no implementation answers, on standard error before the connector's dump.
constexpr const char kUndefinedBehaviourCall[] = "*** Call to undefined behaviour:\n";
// Connector dumps. Lists of linked connectors: kDumpListStart, then one
// kDumpListItem (hierarchical name) each; an empty list ends with "\n".
constexpr const char kDumpListStart[] = ": \n";
constexpr const char kDumpListItem[] = "    %s\n";
// Directed connector: hierarchical name, address, kLocal or kNotLocal.
constexpr const char kMasterConnectorDump[] = "MasterConnector: %s(%s), %s";
constexpr const char kSlaveConnectorDump[] = "SlaveConnector:  %s(%s), %s";
constexpr const char kLocal[] = "local";
constexpr const char kNotLocal[] = "not local";
// Number of targets; number of sources.
constexpr const char kConnectedToSlaves[] = ", connected to %zu slaves";
constexpr const char kConnectedFromMasters[] = "  connected from %zu masters";
// Address of the cached binding set, then its normal and call-id counts, or kNoBehaviours.
constexpr const char kActiveBehaviourList[] = "Active behaviour list @%s: ";
constexpr const char kActiveBehaviourCounts[] = "%zu normal behaviours\n%zu call id behaviours\n";
constexpr const char kNoBehaviours[] = "0 behaviours\n";
// Number of own normal bindings.
constexpr const char kPrecallBindings[] = "%zu normal precall bindings\n";
// Peer connector: hierarchical name, address, number of peers.
constexpr const char kPeerConnectorDump[] = "PeerConnector: %s(%s), connected to %zu peers";
// Group address; then one kDumpListItem per member.
constexpr const char kPeerGroup[] = "  Peer Group @%s\n";
// Cached binding set address, normal count, call-id count.
constexpr const char kPeerActiveList[] = "  Active behaviour list: %s (%zu normal behaviours and %zu call id behaviours)";
constexpr const char kPeerNullActiveList[] = "  NULL active behaviour list";
// Local normal, local call-id and default binding counts.
constexpr const char kPeerBindingCounts[] =
    "\n  %zu normal local bindings\n  %zu call id local bindings\n  %zu default bindings\n";

// Component bases. Published port names of every hand-written component.
constexpr const char kControlPortName[] = "$control";
constexpr const char kExtraControlPortName[] = "$extra_control_port";
// Duplicate publication: name, the new port's hierarchical name, its address.
constexpr const char kPublishPortExists[] = "publishPeerPort(%s, %s @%p) : a port with that name already exists!\n";
// Lookup of a name that is not published: name, component's hierarchical name
// and type name; then kPublishedPortsAre and one entry (name, port type name)
// per published port.
constexpr const char kFindPortFailed[] = "findPort() failed for '%s' in %s (%s)\n";
constexpr const char kPublishedPortsAre[] = "Published ports are:\n";
constexpr const char kPublishedPortEntry[] = "\t%s\t%s\n";
// Component message prefixes by severity (-2, -1, 0, 1, 2).
constexpr const char kPrefixFatal[] = "FATAL ERROR: ";
constexpr const char kPrefixError[] = "ERROR: ";
constexpr const char kPrefixWarning[] = "WARNING: ";
constexpr const char kPrefixInfo[] = "INFO: ";
constexpr const char kPrefixDebug[] = "DEBUG: ";

// Protocol name of the control port.
constexpr const char kControlProtocolName[] = "ORVAN::Builtin.ControlProtocol";

}  // namespace msg
}  // namespace zg

#endif
