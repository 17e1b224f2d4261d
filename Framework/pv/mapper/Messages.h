#ifndef FRAMEWORK_PV_MAPPER_MESSAGES_H
#define FRAMEWORK_PV_MAPPER_MESSAGES_H

// Message texts, port, parameter and trace names of the mapper library, each
// exactly as the system prints or publishes it. Names and values are always
// arguments of a constant format or appended to a constant text, never a
// format themselves. Each component of the library keeps its texts in its
// own section below.

namespace pv {
namespace msg {
namespace mapper {

// Mapper DVM node: the node-list print and the check of the owner's bindings.

/// Mode names in the print; the lower-case "error" is an unset mode, the
/// upper-case one a value out of range.
constexpr char const kDVMModeForward[] = "forward";
constexpr char const kDVMModeTerminate[] = "terminate";
constexpr char const kDVMModeHandle[] = "handle";
constexpr char const kDVMModeUseRemapDecisionGroup[] = "use_remapdecisiongroup";
constexpr char const kDVMModeErrorLower[] = "error";
constexpr char const kDVMModeErrorUpper[] = "ERROR";

/// The first print line: the instance name, then each label with its mode,
/// then the labels of the owner behaviours that are bound.
constexpr char const kDVMPrintFromUpstream[] = ": dvm_from_upstream:";
constexpr char const kDVMPrintFromDownstream[] = " dvm_from_downstream:";
constexpr char const kDVMPrintSnoopHandling[] = " upstream_snoop_handling:";
constexpr char const kDVMPrintBusMapChangedHandling[] = " upstream_busmapchanged_handling:";
constexpr char const kDVMPrintUpstreamImplemented[] = " handleUpstreamDVMMessage:implemented";
constexpr char const kDVMPrintDownstreamImplemented[] = " handleDownstreamDVMMessage:implemented";
/// Headings of the two node lists, each after the caller's prefix.
constexpr char const kDVMPrintUpstreamNodes[] = "Upstream nodes:-\n";
constexpr char const kDVMPrintDownstreamNodes[] = "Downstream nodes:-\n";
/// A node list before the first discovery.
constexpr char const kDVMUninitialised[] = "uninitialised\n";
/// One found node: port, key, the node's identifier and its name.
constexpr char const kDVMPrintPort[] = "port:";
constexpr char const kDVMPrintId[] = "id:";
constexpr char const kDVMPrintArc[] = " arc:";
constexpr char const kDVMPrintName[] = " name:";

/// Handle mode without the owner behaviour it needs, on standard error before
/// the process ends: the instance name, the begin text, one paragraph per
/// missing behaviour, the end text and a line end.
constexpr char const kDVMBindingErrorBegin[] = ": *** ERROR detected on what is bound to the control port.\n";
constexpr char const kDVMUnboundFromDownstream[] =
    "The parameter handling_of_dvm_messages_from_downstream is set to pass\n"
    "DVM messages from downstream to the control port's method named:-\n"
    "      handleUpstreamDVMMessageFromDownstream\n"
    "however, the method is not bound!\n";
constexpr char const kDVMUnboundFromUpstream[] = "The parameter handling_of_dvm_messages_from_upstream is set to pass\n"
                                                 "DVM messages from upstream to the control port's method named:-\n"
                                                 "      handleDownstreamDVMMessageFromUpstream\n"
                                                 "however, the method is not bound!\n";
constexpr char const kDVMBindingErrorEnd[] = "Only option is to exit (ungracefully)!";

}  // namespace mapper
}  // namespace msg
}  // namespace pv

#endif
