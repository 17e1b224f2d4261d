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

}  // namespace clocks
}  // namespace msg
}  // namespace zg

#endif
