#ifndef FRAMEWORK_ZG_OBJECTS_MESSAGES_H
#define FRAMEWORK_ZG_OBJECTS_MESSAGES_H

// Every text that the object tree, ports, connectors and component bases print
// or return, in one place.
// Format strings take printf arguments in the order their comment gives.

namespace zg {
namespace msg {

// Ports and connectors: names of objects not yet adopted by an owner.
constexpr char const kUnpublishedPortName[] = "(unpublished port)";
constexpr char const kUnusedConnectorName[] = "(unused connector)";
// Failed port connection, on standard output before the process exits with 1.
// Behaviour name, source connector, target connector (hierarchical names).
constexpr char const kConnectFailed[] = "Connecting '%s' from %s to %s : FAILED\n";
// Behaviour name.
constexpr char const kIncompatibleBehaviour[] = "*** ERROR: incompatible '%s' behavior in port protocols.\n";
constexpr char const kCannotConnectBehaviours[] = "  Cannot connect the following two behaviors:\n";
// Hierarchical name, type name.
constexpr char const kConnectSource[] = "    Source: \"%s\" (%s)\n";
constexpr char const kConnectTarget[] = "    Target: \"%s\" (%s)\n";
constexpr char const kFailingDumpsBegin[] = "----- detailed dumps of failing connectors -----\n";
constexpr char const kFailingDumpsEnd[] = "----- end detailed dumps of failing connectors -----\n";
// Port dump: hierarchical name; protocol name; hierarchical name.
constexpr char const kPortDumpBegin[] = "<<< Port: %s\n";
constexpr char const kPortDumpProtocol[] = "ProtocolID : Protocol[%s]\n";
constexpr char const kPortDumpEnd[] = ">>> Port: %s\n";
// A call that no implementation answers, on standard error before the connector's dump.
constexpr char const kUndefinedBehaviourCall[] = "*** Call to undefined behaviour:\n";
// Connector dumps. Lists of linked connectors: kDumpListStart, then one
// kDumpListItem (hierarchical name) each; an empty list ends with "\n".
constexpr char const kDumpListStart[] = ": \n";
constexpr char const kDumpListItem[] = "    %s\n";
// Directed connector: hierarchical name, address, kLocal or kNotLocal.
constexpr char const kMasterConnectorDump[] = "MasterConnector: %s(%s), %s";
constexpr char const kSlaveConnectorDump[] = "SlaveConnector:  %s(%s), %s";
constexpr char const kLocal[] = "local";
constexpr char const kNotLocal[] = "not local";
// Number of targets; number of sources.
constexpr char const kConnectedToSlaves[] = ", connected to %zu slaves";
constexpr char const kConnectedFromMasters[] = "  connected from %zu masters";
// Address of the cached binding set, then its normal and call-id counts, or kNoBehaviours.
constexpr char const kActiveBehaviourList[] = "Active behaviour list @%s: ";
constexpr char const kActiveBehaviourCounts[] = "%zu normal behaviours\n%zu call id behaviours\n";
constexpr char const kNoBehaviours[] = "0 behaviours\n";
// Number of own normal bindings.
constexpr char const kPrecallBindings[] = "%zu normal precall bindings\n";
// Peer connector: hierarchical name, address, number of peers.
constexpr char const kPeerConnectorDump[] = "PeerConnector: %s(%s), connected to %zu peers";
// Group address; then one kDumpListItem per member.
constexpr char const kPeerGroup[] = "  Peer Group @%s\n";
// Cached binding set address, normal count, call-id count.
constexpr char const kPeerActiveList[] =
    "  Active behaviour list: %s (%zu normal behaviours and %zu call id behaviours)";
constexpr char const kPeerNullActiveList[] = "  NULL active behaviour list";
// Local normal, local call-id and default binding counts.
constexpr char const kPeerBindingCounts[] =
    "\n  %zu normal local bindings\n  %zu call id local bindings\n  %zu default bindings\n";

// Component bases. Published port names of every hand-written component.
constexpr char const kControlPortName[] = "$control";
constexpr char const kExtraControlPortName[] = "$extra_control_port";
// Duplicate publication: name, the new port's hierarchical name, its address.
constexpr char const kPublishPortExists[] = "publishPeerPort(%s, %s @%p) : a port with that name already exists!\n";
// Lookup of a name that is not published: name, component's hierarchical name
// and type name; then kPublishedPortsAre and one entry (name, port type name)
// per published port.
constexpr char const kFindPortFailed[] = "findPort() failed for '%s' in %s (%s)\n";
constexpr char const kPublishedPortsAre[] = "Published ports are:\n";
constexpr char const kPublishedPortEntry[] = "\t%s\t%s\n";
// Component message prefixes by severity (-2, -1, 0, 1, 2).
constexpr char const kPrefixFatal[] = "FATAL ERROR: ";
constexpr char const kPrefixError[] = "ERROR: ";
constexpr char const kPrefixWarning[] = "WARNING: ";
constexpr char const kPrefixInfo[] = "INFO: ";
constexpr char const kPrefixDebug[] = "DEBUG: ";

// Protocol name of the control port.
constexpr char const kControlProtocolName[] = "ORVAN::Builtin.ControlProtocol";
// Requests a component sends the engine through its control port's
// callSimEngine; the engine answers each with the empty text. Ends the run
// as failed, as a fatal error does, without a message of the engine's own:
// the component has reported the cause.
constexpr char const kRequestEndRunAsFailed[] = "endRunAsFailed";

}  // namespace msg
}  // namespace zg

#endif
