#ifndef MODELS_USERNET_MESSAGES_H
#define MODELS_USERNET_MESSAGES_H

// Texts of user-mode networking, each exactly as the system prints it; the
// back end prefixes every message with the host bridge's path below the root
// and ": ". Pieces around values are written in order.

namespace usernet {
namespace msg {

/// The environment variable naming the dump tags.
constexpr char const kDumpVariable[] = "TOVARO_USERNET_DUMP";

/// Error of configure when the inter-thread event cannot be made.
constexpr char const kNoInterThreadEvent[] = "Unable to establish inter-thread communication";

// Port-forward listeners (warnings).
constexpr char const kNoListenerSocket[] = "Unable to create tcp listener socket";
/// "Unable to bind to port '" port "'" (address 0.0.0.0), else
/// "Unable to bind to '" address ":" port "'".
constexpr char const kBindPortBegin[] = "Unable to bind to port '";
constexpr char const kBindAddressBegin[] = "Unable to bind to '";
constexpr char const kQuoteEnd[] = "'";
/// "Failed to launch tcp listener on port '" port "'" (address 0.0.0.0), else
/// "Failed to launch tcp listener on '" address ":" port "'".
constexpr char const kListenPortBegin[] = "Failed to launch tcp listener on port '";
constexpr char const kListenAddressBegin[] = "Failed to launch tcp listener on '";

// Configuration (warnings, and one information message).
/// "Unable to parse subnet specifier '" text "', using default '172.20.51.0/24'."
constexpr char const kSubnetBegin[] = "Unable to parse subnet specifier '";
constexpr char const kSubnetEnd[] = "', using default '172.20.51.0/24'.";
/// A forward entry without '='; followed by the entry and a closing quote.
constexpr char const kPortNoEquals[] = "Unable to find '=' in port specification '";
/// A forward side that is no address and port; followed by the side and a closing quote.
constexpr char const kPortBadSide[] = "Unable to parse IP & Port specification '";
/// "...binding to port " port " instead" (information)
constexpr char const kPortMovedBegin[] = "...binding to port ";
constexpr char const kPortMovedEnd[] = " instead";

}  // namespace msg
}  // namespace usernet

#endif
