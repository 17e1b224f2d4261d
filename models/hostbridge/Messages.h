#ifndef MODELS_HOSTBRIDGE_MESSAGES_H
#define MODELS_HOSTBRIDGE_MESSAGES_H

// Names and texts of the host bridge and its TAP back end, each exactly as
// the system uses or prints it.

namespace hostbridge {
namespace msg {

constexpr char const kTargetName[] = "HostBridge";
constexpr char const kTargetVersion[] = "unreleased";
constexpr char const kTargetDescription[] = "Host Socket Interface Component";
constexpr char const kViewVersion[] = "11.23.25";
constexpr char const kOwnerSubName[] = "hostbridge";

constexpr char const kPortEth[] = "eth";
constexpr char const kPortState[] = "state";

constexpr char const kParamInterfaceName[] = "interfaceName";
constexpr char const kParamInterfaceNameDescription[] = "Host Interface";
constexpr char const kParamUserNetworking[] = "userNetworking";
constexpr char const kParamUserNetworkingDescription[] = "Enable user-mode networking";
constexpr char const kParamUserNetSubnet[] = "userNetSubnet";
constexpr char const kParamUserNetSubnetDescription[] = "Virtual subnet for user-mode networking";
constexpr char const kDefaultSubnet[] = "172.20.51.0/24";
constexpr char const kParamUserNetPorts[] = "userNetPorts";
constexpr char const kParamUserNetPortsDescription[] = "Listening ports to expose in user-mode networking";
constexpr char const kParamUserNetOptions[] = "userNetOptions";
constexpr char const kParamUserNetOptionsDescription[] =
    "Control options for UserNet TCP/IP (for internal use only, please do not use)";
/// Read from the parameters without being listed.
constexpr char const kParamOffload[] = "offload";

constexpr char const kRegisterGroup[] = "Default";
constexpr char const kRegisterActualPorts[] = "actualUserNetPorts";
constexpr char const kRegisterActualPortsDescription[] = "Listening ports exposed in user-mode networking.";
constexpr char const kOnlyUserNetworking[] = "Only valid for user-mode networking";

// Warnings; the bridge writes its short name and ": " in front.
constexpr char const kNoTapDevice[] = "No TAP device is specified";
/// Followed by the frame length in decimal.
constexpr char const kFailedToSend[] = "Failed to send ethernet frame, size=";
/// Followed by the rejected value.
constexpr char const kSpecifyInvalidState[] = "Specify invalid state #";
/// Followed by the pending item.
constexpr char const kIgnoreSetting[] = "Ignore setting on state #";
/// Followed by the pending item.
constexpr char const kRetrieveInvalidState[] = "Retrieve invalid state #";

// The TAP back end.
constexpr char const kTunDevicePath[] = "/dev/net/tun";
/// Followed by the device path, kOpenTapError and the error number.
constexpr char const kFailedToOpenTap[] = "Failed to open TAP at ";
constexpr char const kOpenTapError[] = ", Error=";
/// Followed by the interface name and kReconfigureTapEnd (information).
constexpr char const kReconfigureTap[] = "Reconfigure TAP '";
constexpr char const kReconfigureTapEnd[] = "'";

}  // namespace msg
}  // namespace hostbridge

#endif
