#ifndef FRAMEWORK_ZG_PORTS_MESSAGES_H
#define FRAMEWORK_ZG_PORTS_MESSAGES_H

// Every text of the standard ports, in one place.
// Format strings take printf arguments in the order their comment gives.

namespace zg {
namespace msg {

// Protocol names of the standard port classes.
constexpr const char kSignalProtocolName[] = "ORVAN::zg.Signal";
constexpr const char kBusProtocolName[] = "ORVAN::pv.Wendra";
constexpr const char kDeviceProtocolName[] = "ORVAN::pv.PVDevice";

}  // namespace msg
}  // namespace zg

#endif
