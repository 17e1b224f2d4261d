#ifndef FRAMEWORK_SCHEDULER_CLOCKS_MESSAGES_H
#define FRAMEWORK_SCHEDULER_CLOCKS_MESSAGES_H

// Message texts of the clock library, each exactly as the system prints it.

namespace zg {
namespace msg {
namespace clocks {

// Frequency sources, master clocks and clock dividers.

// Clock timers.

// Asynchronous signal, wall-clock timer, GUI poll.

}  // namespace clocks
}  // namespace msg
}  // namespace zg

#endif
