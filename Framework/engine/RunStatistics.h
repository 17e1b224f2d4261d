#ifndef FRAMEWORK_ENGINE_RUNSTATISTICS_H
#define FRAMEWORK_ENGINE_RUNSTATISTICS_H

// The run statistics table and the limit thread's wait, as values: no clock,
// no thread, no output of their own.

#include <cstdint>
#include <map>
#include <string>

namespace qor {

/// What one run measured. Times in seconds.
struct RunStatistics
{
    double simulatedSeconds = 0.0;
    double userSeconds = 0.0;
    double systemSeconds = 0.0;
    double wallSeconds = 0.0;
    /// An exported subsystem ran: the performance index is shown and every
    /// rate is in MIPS.
    bool hasSubsystem = false;
    /// Instructions per processor, by the name shown.
    std::map<std::string, std::uint64_t> instructionCounts;
    std::uint64_t peakMemoryBytes = 0;
};

/// The table the engine `engineName` prints at the end of a run. A wall time
/// of zero or less gives rates and a performance index of 0; a name longer
/// than 62 characters leaves the header without its run of "-".
std::string formatRunStatistics(std::string const& engineName, RunStatistics const& statistics);

/// How long the limit thread sleeps before it looks at the time limits again:
/// the smaller limit in use (seconds, below zero: not in use) in whole
/// milliseconds, at least 100; at most one day, after which it looks again.
unsigned limitWaitMilliseconds(double cpuTimeLimit, double runTimeLimit);

}  // namespace qor

#endif
