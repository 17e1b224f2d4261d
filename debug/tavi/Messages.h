#ifndef DEBUG_TAVI_MESSAGES_H
#define DEBUG_TAVI_MESSAGES_H

// Every text that the Tavi protocol code prints or returns, in one place.
// Format strings take printf arguments in the order their comment gives.

namespace tavi {
namespace msg {

// (end of message table)
}  // namespace msg
}  // namespace tavi

#endif
