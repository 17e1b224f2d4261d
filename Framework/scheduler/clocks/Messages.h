#ifndef FRAMEWORK_SCHEDULER_CLOCKS_MESSAGES_H
#define FRAMEWORK_SCHEDULER_CLOCKS_MESSAGES_H

// Message texts of the clock library, each exactly as the system prints it.

namespace zg {
namespace msg {
namespace clocks {

// Frequency sources, master clocks and clock dividers.

/// Warning of a divider whose div is 0 and mul is not: instance name, mul.
constexpr char const kDividerInfiniteRate[] = "%s: ClockDivider::setRate(mul=%llu, div=0): div=0 implies inifinite "
                                              "frequency which is not supported. Generating 0 Hz clock.\n";
/// Warning of a divider whose mul and div are both 0: instance name.
constexpr char const kDividerUndefinedRate[] = "%s: ClockDivider::setRate(mul=0, div=0): mul=0 and div=0 is undefined "
                                               "and is not supported. Generating 0 Hz clock.\n";
/// The line of a divider whose input gives a negative frequency, in pieces
/// around the port's hierarchical name and the frequency.
constexpr char const kNegativeClockBegin[] = "Clock port ";
constexpr char const kNegativeClockMiddle[] = " is connected to a clock signal of frequency ";
constexpr char const kNegativeClockEnd[] = " less than 0Hz";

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
