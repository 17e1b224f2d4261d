#ifndef FRAMEWORK_PV_ROUTING_MESSAGES_H
#define FRAMEWORK_PV_ROUTING_MESSAGES_H

// Message texts of bus discovery and the address decoder, each exactly as the
// system prints it. Names and values are always arguments of a constant
// format, never the format themselves.

namespace pv {
namespace msg {
namespace routing {

// Discovery events and warnings.

/// Error and warning events that no listener handled, on standard error: the
/// event's text (empty when null).
constexpr char const kUnhandledError[] = "ERROR: %s";
constexpr char const kUnhandledWarning[] = "WARNING: %s";
/// The warning a denied quit request becomes.
constexpr char const kQuitDenied[] = "Simulation exit has been requested, but has been denied\n";
/// The loop warning: the first part, then optionally the second around the
/// component name, then a line end.
constexpr char const kBusLoop[] = "Bus loop detected";
constexpr char const kBusLoopNearBegin[] = " near component '";
constexpr char const kBusLoopNearEnd[] = "'";
/// The fan-out warning, then each known name after its label, then a line end.
constexpr char const kFanOut[] = "BusDiscovery: Illegal bus fan out detected";
constexpr char const kFanOutMaster[] = " master=";
constexpr char const kFanOutSlave[] = " slave=";
constexpr char const kFanOutNode[] = " node=";
constexpr char const kLineEnd[] = "\n";

// Node descriptions.

constexpr char const kDescribePorts[] = "ports = ";
constexpr char const kDescribeSize[] = "size = ";
constexpr char const kDescribeRange[] = "\nRange = [";
constexpr char const kDescribeLink[] = "\nLink-";
constexpr char const kDescribeLinkRange[] = ": Range = [";
constexpr char const kDescribeRangeSeparator[] = ", ";
constexpr char const kDescribeRangeEnd[] = "]";

// Address decoder.

/// Published port names and the names of the outputs.
constexpr char const kDecoderInputPort[] = "wendra_s";
constexpr char const kDecoderMapControlPort[] = "wendra_m_range";
constexpr char const kOutputNameBegin[] = "wendra_m_range[";
constexpr char const kOutputNameDefault[] = "wendra_m_range[default]";

/// A request not routed by address, as one fatal message after the
/// decoder's hierarchical name.
constexpr char const kNotRoutedByAddress[] =
    ": received a request that is marked as not being routed based on the address\n"
    "field of the transaction.  However, this component routes based on address.\n"
    "Typically this indicates a topological error where the bus has been connect to somewhere\n"
    "it shouldn't have.\n";

/// "mapRange" of a target window that would wrap or be empty, an error
/// message (the line end is the message's): the decoder's hierarchical name,
/// then base, top, target base and target top.
/// Same arguments as kBadTargetWindow.
constexpr char const kBadRange[] =
    "%s: mapRange(0x%llx, 0x%llx, 0x%llx, 0x%llx) refused: the range's top lies below its base";
constexpr char const kBadTargetWindow[] =
    "%s: mapRange(0x%llx, 0x%llx, 0x%llx, 0x%llx) refused: the target window's top lies below its base, or the "
    "window is empty";

}  // namespace routing
}  // namespace msg
}  // namespace pv

#endif
