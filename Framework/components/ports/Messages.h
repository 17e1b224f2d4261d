#ifndef FRAMEWORK_COMPONENTS_PORTS_MESSAGES_H
#define FRAMEWORK_COMPONENTS_PORTS_MESSAGES_H

// Texts of the generated ports that the framework's own ports do not already
// define (those are in Framework/zg/ports/Messages.h and
// Framework/zg/objects/Messages.h).

namespace zg {
namespace msg {
namespace ports {

constexpr char const kAddressablePortProtocolName[] = "ORVAN::Builtin.AddressablePortProtocol";
constexpr char const kStateSignalProtocolName[] = "ORVAN::zg.StateSignal";

}  // namespace ports
}  // namespace msg
}  // namespace zg

#endif
