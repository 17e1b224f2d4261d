#ifndef FRAMEWORK_ZG_PORTS_MESSAGES_H
#define FRAMEWORK_ZG_PORTS_MESSAGES_H

// Every text of the standard ports, in one place.
// Format strings take printf arguments in the order their comment gives.

namespace zg {
namespace msg {

// Protocol names of the standard port classes.
constexpr char const kSignalProtocolName[] = "ORVAN::zg.Signal";
constexpr char const kBusProtocolName[] = "ORVAN::pv.Wendra";
constexpr char const kDeviceProtocolName[] = "ORVAN::pv.PVDevice";

}  // namespace msg
}  // namespace zg

#endif
