#ifndef FRAMEWORK_SCHEDULER_SYSTEMC_MESSAGES_H
#define FRAMEWORK_SCHEDULER_SYSTEMC_MESSAGES_H

// Message texts of the SystemC binding, each exactly as the system prints it.
// Names and values are always arguments, never part of a format.

namespace qor {
namespace msg {

// Initialisation.
constexpr char const kNotInitialized[] =
    "Fatal: simulation not properly initialized: did you forget to call qor_initialize()?\n";

// Report handler and simulation controller.

// Scheduler mapping.

// Threads, thread signals and timers.

}  // namespace msg
}  // namespace qor

#endif
