#ifndef FRAMEWORK_SCHEDULER_CLOCKS_MESSAGES_H
#define FRAMEWORK_SCHEDULER_CLOCKS_MESSAGES_H

// Message texts of the clock library, each exactly as the system prints it.

namespace zg {
namespace msg {
namespace clocks {

// Frequency sources, master clocks and clock dividers.

// Clock timers.

// Asynchronous signal, wall-clock timer, GUI poll.

/// Names of the host threads and of the asynchronous-signal members.
constexpr char const kGUIPollThreadName[] = "VLM GUI";
constexpr char const kGUIPollSignalName[] = "updateCallback";
constexpr char const kRealtimeWorkerThreadName[] = "VLM RTC Worker";
constexpr char const kRealtimeSignalName[] = "async_signal_handler";
/// Thread name, then the exception's text; on standard error.
constexpr char const kWorkerEndedByException[] = "%s: worker thread ended by an exception: %s\n";
/// Instance name; a warning at every set with such a frequency.
constexpr char const kRealtimeAccuracyProblem[] = "%s: accuracy problem - frequency should be a divisor of 10^9\n";
/// Instance name, then the frequency kept (Hz); a warning.
constexpr char const kRealtimeZeroFrequency[] = "%s: frequency 0 Hz is not supported, keeping %llu Hz\n";

}  // namespace clocks
}  // namespace msg
}  // namespace zg

#endif
