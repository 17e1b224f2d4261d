// TOVARO_BUS_SLAVE_UNALIGNED: parsing, the messages a slave prints, and the
// end of the process for a value that cannot be parsed.

#include "Framework/pv/memory/BusSlaveUnaligned.h"

#include "tests/support/ChildProcess.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <iostream>
#include <signal.h>
#include <string>

namespace test_bus_slave_unaligned_detail {

// Checks how an environment variable that splits accesses into percentages is parsed, and what a
// process prints or how it ends when the setting is applied. A table of values drives the parser
// directly and compares the resulting numbers. The remaining tests run the apply step in a child
// process with the variable set or unset, then compare its two output streams and its way of
// ending.
struct ParseCase
{
    char const* name;
    char const* value;
    bool parsed;
    std::uint32_t hostPage;
    std::uint32_t oneKiB;
    std::uint32_t unaligned;
    bool overHundred;
};

// If the host page share is given, the unaligned share is what remains: 40 and 0x14 = 20 leave 40.
// If it is not given, it takes the remainder itself and unaligned is 0: 30 for 1KiB gives 70.
// Remainders stop at 0, so 130 gives a host page share of 0. The sum must be tested in more than
// 32 bits, as 4294967295 + 1 would wrap to 0 and look valid.
ParseCase const kParseCases[] = {
    {"Empty", "", true, 100, 0, 0, false},
    {"OneKiBOnly", "percent_aligned_1KiB=30", true, 70, 30, 0, false},
    {"HostPageOnly", "percent_aligned_host_page=50", true, 50, 0, 50, false},
    {"BothWithBasePrefix", "percent_aligned_host_page=40,percent_aligned_1KiB=0x14", true, 40, 20, 40, false},
    {"LaterKeyOverrides", "percent_aligned_1KiB=10,percent_aligned_1KiB=25", true, 75, 25, 0, false},
    // Over 100: the remainder is 0, never a wrapped 32-bit number.
    {"OverHundred", "percent_aligned_host_page=80,percent_aligned_1KiB=30", true, 80, 30, 0, true},
    {"OneKiBAboveHundred", "percent_aligned_1KiB=130", true, 0, 130, 0, true},
    {"HostPageAtLimit", "percent_aligned_host_page=4294967295,percent_aligned_1KiB=1", true, 4294967295u, 1, 0, true},
    {"NotANumber", "percent_aligned_host_page=x", false, 0, 0, 0, false},
    {"NoEquals", "percent_aligned_host_page", false, 0, 0, 0, false},
    {"NoValue", "percent_aligned_host_page=", false, 0, 0, 0, false},
    {"KeyIsCaseSensitive", "Percent_aligned_host_page=10", false, 0, 0, 0, false},
    {"TrailingComma", "percent_aligned_host_page=10,", false, 0, 0, 0, false},
    {"SpaceBeforeValue", "percent_aligned_host_page= 10", false, 0, 0, 0, false},
    {"TrailingText", "percent_aligned_host_page=10x", false, 0, 0, 0, false},
};

class UnalignedParse : public ::testing::TestWithParam<ParseCase>
{};

TEST_P(UnalignedParse, GivesThePercentagesOrRefuses)
{
    ParseCase const& c = GetParam();
    pv::UnalignedSetting const setting = pv::parseUnalignedSetting(c.value);
    ASSERT_EQ(c.parsed, setting.parsed);
    // The percentages of a refused value are not checked, so the zeros in those table rows carry
    // no meaning.
    if (!c.parsed)
        return;
    EXPECT_EQ(c.hostPage, setting.hostPage);
    EXPECT_EQ(c.oneKiB, setting.oneKiB);
    EXPECT_EQ(c.unaligned, setting.unaligned);
    EXPECT_EQ(c.overHundred, setting.overHundred);
}

// The case names become part of the test names, so they must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(BusSlaveUnaligned, UnalignedParse, ::testing::ValuesIn(kParseCases),
                         [](::testing::TestParamInfo<ParseCase> const& info) { return info.param.name; });

// Each case runs in a child: the variable is process-wide.
ChildSplitResult applyWith(char const* value)
{
    // A null value means the variable is unset, which differs from an empty one. Setting it inside
    // the child leaves the parent's environment alone, and an abort ends only the child.
    return runInChildSplit([value] {
        if (value != nullptr)
            setenv("TOVARO_BUS_SLAVE_UNALIGNED", value, 1);
        else
            unsetenv("TOVARO_BUS_SLAVE_UNALIGNED");
        pv::applyUnalignedSetting(std::cout, std::cerr);
        return 0;
    });
}

TEST(BusSlaveUnaligned, UnsetPrintsNothing)
{
    // The variable is removed explicitly, since the child would otherwise inherit one set in the
    // environment of the test run.
    ChildSplitResult const result = applyWith(nullptr);
    EXPECT_EQ("", result.out);
    EXPECT_EQ("", result.err);
}

TEST(BusSlaveUnaligned, OneKiBShareReportsTheRest)
{
    // The host page share is not given and becomes 100 - 30 = 70.
    ChildSplitResult const result = applyWith("percent_aligned_1KiB=30");
    EXPECT_EQ("TOVARO_BUS_SLAVE_UNALIGNED:-\n"
              "    percent_aligned_host_page  = 70\n"
              "    percent_aligned_1KiB       = 30\n"
              "    percent_unaligned_1KiB     = 0\n",
              result.out);
    EXPECT_EQ("", result.err);
}

TEST(BusSlaveUnaligned, OverHundredWarnsAndReportsARemainderOfZero)
{
    // A total of 110 is reported but does not end the process: the warning goes to the error
    // stream, and the settings still go to standard output.
    ChildSplitResult const result = applyWith("percent_aligned_host_page=80,percent_aligned_1KiB=30");
    EXPECT_EQ("Failed to parse environment variable TOVARO_BUS_SLAVE_UNALIGNED:-\n"
              "    percent_aligned_host_page=80,percent_aligned_1KiB=30\n"
              "Total percentages add up to more than 100!"
              "    percent_aligned_host_page  = 80\n"
              "    percent_aligned_1KiB       = 30\n",
              result.err);
    EXPECT_EQ("TOVARO_BUS_SLAVE_UNALIGNED:-\n"
              "    percent_aligned_host_page  = 80\n"
              "    percent_aligned_1KiB       = 30\n"
              "    percent_unaligned_1KiB     = 0\n",
              result.out);
    // 100 - 80 - 30 is -10, which as an unsigned 32-bit number would print as 4294967286.
    EXPECT_EQ(std::string::npos, result.out.find("4294967286"));
}

TEST(BusSlaveUnaligned, EmptyValueReportsTheDefaults)
{
    // An empty value counts as set: it parses to the defaults and prints them, whereas an unset
    // variable prints nothing.
    ChildSplitResult const result = applyWith("");
    EXPECT_EQ("TOVARO_BUS_SLAVE_UNALIGNED:-\n"
              "    percent_aligned_host_page  = 100\n"
              "    percent_aligned_1KiB       = 0\n"
              "    percent_unaligned_1KiB     = 0\n",
              result.out);
}

TEST(BusSlaveUnaligned, UnparsableValueEndsTheProcessWithTheValue)
{
    ChildSplitResult const result = applyWith("percent_aligned_host_page=x");
    // The child is ended by a signal and does not exit by itself, so status holds the signal
    // number and not an exit code.
    EXPECT_FALSE(result.exited);
    EXPECT_EQ(SIGABRT, result.status);
    EXPECT_EQ("Failed to parse environment variable TOVARO_BUS_SLAVE_UNALIGNED:-\n"
              "    percent_aligned_host_page=x\n",
              result.err);
    // The process ends before any settings are reported, so standard output stays empty.
    EXPECT_EQ("", result.out);
}

}  // namespace test_bus_slave_unaligned_detail
