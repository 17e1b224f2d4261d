#ifndef FRAMEWORK_ZG_MESSAGES_H
#define FRAMEWORK_ZG_MESSAGES_H

// Every text that the component framework core prints or returns, in one place.
// Format strings take printf arguments in the order their comment gives.

namespace zg {
namespace msg {

// (end of message table)
}  // namespace msg
}  // namespace zg

#endif
