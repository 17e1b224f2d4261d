#include "Framework/engine/RunStatistics.h"

#include "Framework/engine/Messages.h"
#include "Framework/zg/support/TqPrintfHelper.h"

#include <algorithm>
#include <cmath>

namespace qor {

namespace text = engine_msg;

namespace run_statistics_detail {

constexpr std::size_t kHeaderWidth = 62;
constexpr std::size_t kFooterWidth = 79;
constexpr double kMinimumWaitMs = 100.0;
constexpr double kMaximumWaitMs = 24.0 * 3600.0 * 1000.0;

/// One processor's (or the total's) line: MIPS with a subsystem or from one
/// million instructions per second on, else KIPS.
std::string rateLine(std::string const& name, std::uint64_t count, double wallSeconds, bool hasSubsystem)
{
    double const perSecond = wallSeconds > 0.0 ? static_cast<double>(count) / wallSeconds : 0.0;
    auto const shown = static_cast<unsigned long long>(count);
    if (hasSubsystem || perSecond >= 1e6)
        return tq::formatString(text::kStatMipsLine, name.c_str(), perSecond / 1e6, shown);
    return tq::formatString(text::kStatKipsLine, name.c_str(), perSecond / 1e3, shown);
}

}  // namespace run_statistics_detail

namespace rsd = run_statistics_detail;

std::string formatRunStatistics(std::string const& engineName, RunStatistics const& statistics)
{
    double const wall = statistics.wallSeconds;
    std::string table = tq::formatString(text::kStatHeader, engineName.c_str());
    if (engineName.size() < rsd::kHeaderWidth)
        table.append(rsd::kHeaderWidth - engineName.size(), '-');
    table += '\n';
    table += tq::formatString(text::kStatTimeLine, text::kStatSimulatedTime, statistics.simulatedSeconds);
    table += tq::formatString(text::kStatTimeLine, text::kStatUserTime, statistics.userSeconds);
    table += tq::formatString(text::kStatTimeLine, text::kStatSystemTime, statistics.systemSeconds);
    table += tq::formatString(text::kStatTimeLine, text::kStatWallTime, wall);
    if (statistics.hasSubsystem) {
        double const index = wall > 0.0 ? statistics.simulatedSeconds / wall : 0.0;
        table += tq::formatString(text::kStatIndexLine, text::kStatPerformanceIndex, index);
    }
    std::uint64_t total = 0;
    for (auto const& [name, count] : statistics.instructionCounts) {
        table += rsd::rateLine(name, count, wall, statistics.hasSubsystem);
        total += count;
    }
    if (statistics.instructionCounts.size() > 1)
        table += rsd::rateLine(text::kStatTotal, total, wall, statistics.hasSubsystem);
    table += tq::formatString(text::kStatMemoryLine, text::kStatMemoryHighwater,
                              static_cast<unsigned long long>(statistics.peakMemoryBytes),
                              static_cast<double>(statistics.peakMemoryBytes) / (1024.0 * 1024.0 * 1024.0));
    table.append(rsd::kFooterWidth, '-');
    table += '\n';
    return table;
}

unsigned limitWaitMilliseconds(double cpuTimeLimit, double runTimeLimit)
{
    double seconds = std::min(cpuTimeLimit, runTimeLimit);
    if (cpuTimeLimit < 0.0)
        seconds = runTimeLimit;
    else if (runTimeLimit < 0.0)
        seconds = cpuTimeLimit;
    double const milliseconds = std::trunc(seconds * 1000.0);
    // Also a limit that is not a number waits the least.
    if (!(milliseconds >= rsd::kMinimumWaitMs))
        return static_cast<unsigned>(rsd::kMinimumWaitMs);
    return static_cast<unsigned>(std::min(milliseconds, rsd::kMaximumWaitMs));
}

}  // namespace qor
