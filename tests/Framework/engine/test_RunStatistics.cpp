// The run statistics table and the limit thread's wait, as values.

#include "Framework/engine/RunStatistics.h"

#include <gtest/gtest.h>
#include <limits>
#include <string>

namespace {

std::string const kMemoryLine = "Memory highwater mark                   : 0x40000000 bytes ( 1.000 GB )\n";
std::string const kFooter = std::string(79, '-') + "\n";

std::string header(std::string const& name, std::size_t dashes)
{
    return "\n--- " + name + " statistics: " + std::string(dashes, '-') + "\n";
}

std::string times(char const* simulated, char const* wall)
{
    return std::string("Simulated time                          : ") + simulated +
           "s\n"
           "User time                               : 1.500000s\n"
           "System time                             : 0.250000s\n"
           "Wall time                               : " +
           wall + "s\n";
}

struct TableCase
{
    char const* what;
    double wall;
    bool hasSubsystem;
    std::map<std::string, std::uint64_t> counts;
    std::string expectedMiddle;  ///< between the time lines and the memory line
    char const* wallText;
};

TEST(RunStatistics, TableLines)
{
    TableCase const cases[] = {
        // One slow processor without a subsystem: KIPS, no total.
        {"OneProcessor",
         2.0,
         false,
         {{"cpu", 3000}},
         "cpu                                     :   1.50 KIPS (        3000 Inst)\n",
         "2.000000"},
        // Names in order; from a million a second on MIPS; the total by the same rule.
        {"TwoProcessors",
         2.0,
         false,
         {{"b", 4000000}, {"a", 2000}},
         "a                                       :   1.00 KIPS (        2000 Inst)\n"
         "b                                       :   2.00 MIPS (     4000000 Inst)\n"
         "Total                                   :   2.00 MIPS (     4002000 Inst)\n",
         "2.000000"},
        // A subsystem: the performance index, and MIPS however slow.
        {"Subsystem",
         2.0,
         true,
         {{"cpu", 3000}},
         "Performance index                       : 2.00\n"
         "cpu                                     :   0.00 MIPS (        3000 Inst)\n",
         "2.000000"},
        // No wall time: every rate and the index are 0.
        {"NoWallTime",
         0.0,
         true,
         {{"a", 5}, {"b", 7}},
         "Performance index                       : 0.00\n"
         "a                                       :   0.00 MIPS (           5 Inst)\n"
         "b                                       :   0.00 MIPS (           7 Inst)\n"
         "Total                                   :   0.00 MIPS (          12 Inst)\n",
         "0.000000"},
        {"NoWallTimeNoSubsystem",
         0.0,
         false,
         {{"a", 5}},
         "a                                       :   0.00 KIPS (           5 Inst)\n",
         "0.000000"},
    };
    for (TableCase const& c : cases) {
        SCOPED_TRACE(c.what);
        qor::RunStatistics statistics;
        statistics.simulatedSeconds = 4.0;
        statistics.userSeconds = 1.5;
        statistics.systemSeconds = 0.25;
        statistics.wallSeconds = c.wall;
        statistics.hasSubsystem = c.hasSubsystem;
        statistics.instructionCounts = c.counts;
        statistics.peakMemoryBytes = 1ull << 30;
        EXPECT_EQ(header("Meridan", 55) + times("4.000000", c.wallText) + c.expectedMiddle + kMemoryLine + kFooter,
                  qor::formatRunStatistics("Meridan", statistics));
    }
}

TEST(RunStatistics, HeaderDashesFillToTheNameLimit)
{
    qor::RunStatistics const statistics;
    for (std::size_t length : {std::size_t{61}, std::size_t{62}, std::size_t{63}}) {
        std::string const name(length, 'n');
        std::string const table = qor::formatRunStatistics(name, statistics);
        EXPECT_EQ(header(name, length < 62 ? 62 - length : 0), table.substr(0, table.find('\n', 1) + 1)) << length;
    }
}

TEST(LimitWait, SmallerLimitInUseInWholeMillisecondsAtLeast100)
{
    double const none = -1.0;
    struct Case
    {
        double cpu;
        double run;
        unsigned expected;
    } const cases[] = {
        {none, 5.0, 5000},   {10.0, none, 10000},   {10.0, 5.0, 5000},
        {2.0, 30.0, 2000},   {0.05, none, 100},     {none, 0.0, 100},
        {none, 0.1019, 101}, {none, 1e9, 86400000}, {std::numeric_limits<double>::quiet_NaN(), none, 100},
    };
    for (Case const& c : cases)
        EXPECT_EQ(c.expected, qor::limitWaitMilliseconds(c.cpu, c.run)) << c.cpu << " " << c.run;
}

}  // namespace
