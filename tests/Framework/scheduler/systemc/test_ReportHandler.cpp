/*
 * Drives a qor_report_handler directly and checks what arrives at the SystemC kernel. The fixture
 * installs recordReport as the kernel's handler, which copies each report into the shared vector
 * recorded; a test reports through handler_ and then reads that vector. The kernel's handler and
 * verbosity level belong to the whole process, so the fixture sets them before each test and puts
 * defaults back afterwards. The cases cover the verbosity gate, the passing on of severity, type,
 * file and line, the formatting of arguments and the cutting of very long messages.
 */
#include "Framework/scheduler/systemc/QorReportHandler.h"

#include <gtest/gtest.h>
#include <string>
#include <systemc>
#include <vector>

namespace {

// The strings are copies, so an entry stays readable after the kernel's report object is gone.
struct Recorded
{
    sc_core::sc_severity severity;
    std::string type;
    std::string message;
    std::string file;
    int line;
    int verbosity;
};

// At file scope because recordReport is a plain function with no object to write to. SetUp empties
// it, or one test would see the reports of another.
std::vector<Recorded> recorded;

// Performs none of the actions it is passed, so it neither prints, throws nor aborts, whatever the
// severity.
void recordReport(sc_core::sc_report const& report, sc_core::sc_actions const&)
{
    recorded.push_back({report.get_severity(), report.get_msg_type(), report.get_msg(), report.get_file_name(),
                        report.get_line_number(), report.get_verbosity()});
}

// A handler of its own whose reports the kernel hands to recordReport, at
// the kernel's default verbosity.
class ReportHandlerTest : public ::testing::Test
{
protected:
    // handler_ is a member and is constructed before this runs, so the level and handler set here
    // replace whatever its constructor left in the kernel.
    void SetUp() override
    {
        recorded.clear();
        sc_core::sc_report_handler::set_verbosity_level(sc_core::SC_MEDIUM);
        sc_core::sc_report_handler::set_handler(&recordReport);
    }
    void TearDown() override
    {
        sc_core::sc_report_handler::set_handler(&sc_core::sc_report_handler::default_handler);
        sc_core::sc_report_handler::set_verbosity_level(sc_core::SC_MEDIUM);
    }

    qor::qor_report_handler handler_;
};

struct GateCase
{
    int level;
    int verbosity;
    bool shown;
};

void PrintTo(GateCase const& gate, std::ostream* out)
{
    *out << "level " << gate.level << " verbosity " << gate.verbosity;
}

class ReportHandlerVerbosityGate : public ReportHandlerTest, public ::testing::WithParamInterface<GateCase>
{};

// The kernel itself would show information below its medium level; the
// handler holds it back until the verbosity reaches 200.
TEST_P(ReportHandlerVerbosityGate, ShowsInformationFromItsLevel)
{
    GateCase const& gate = GetParam();
    handler_.set_verbosity_level(gate.verbosity);
    handler_.info(gate.level, "gate", "gate.cpp", 7, "level %d", gate.level);
    if (!gate.shown) {
        // An empty record proves the message was held back; returning here keeps the checks below
        // from indexing an empty vector.
        EXPECT_TRUE(recorded.empty());
        return;
    }
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].severity, sc_core::SC_INFO);
    EXPECT_EQ(recorded[0].message, "level " + std::to_string(gate.level));
    EXPECT_EQ(recorded[0].verbosity, gate.level);
}

// The cases fit one rule: a message shows when the verbosity reaches both its own level and 200.
// Level 100 at 150 passes its own level but not 200, while level 300 at 250 passes 200 but not its
// own level.
INSTANTIATE_TEST_SUITE_P(ReportHandler, ReportHandlerVerbosityGate,
                         ::testing::Values(GateCase{500, 500, true}, GateCase{500, 499, false},
                                           GateCase{100, 150, false}, GateCase{100, 200, true},
                                           GateCase{300, 250, false}));

TEST_F(ReportHandlerTest, InformationWithoutLevelNeedsTheMediumVerbosity)
{
    handler_.set_verbosity_level(199);
    handler_.info("medium", "m.cpp", 1, "hidden");
    handler_.set_verbosity_level(200);
    handler_.info("medium", "m.cpp", 2, "shown");
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].message, "shown");
    // Information given without a level is reported at 200, which is why 199 hid the first
    // message.
    EXPECT_EQ(recorded[0].verbosity, 200);
}

TEST_F(ReportHandlerTest, SetVerbosityLevelAnswersThePreviousOne)
{
    // 200 is the medium level from SetUp. The handler and the kernel share one level, so the
    // change to 500 shows through both.
    EXPECT_EQ(handler_.set_verbosity_level(500), 200);
    EXPECT_EQ(handler_.get_verbosity_level(), 500);
    EXPECT_EQ(sc_core::sc_report_handler::get_verbosity_level(), 500);
}

TEST_F(ReportHandlerTest, SeveritiesTypesFilesAndLinesReachTheKernel)
{
    // Errors and fatals are limited to display here, in place of the kernel's default actions of
    // throwing and aborting.
    sc_core::sc_report_handler::set_actions("sev/error", sc_core::SC_DISPLAY);
    sc_core::sc_report_handler::set_actions("sev/fatal", sc_core::SC_DISPLAY);
    handler_.info("sev/info", "a.cpp", 11, "i%d", 1);
    handler_.warning("sev/warning", "b.cpp", 12, "w%s", "2");
    // A null file name is allowed and arrives as "(unknown)".
    handler_.error("sev/error", nullptr, 13, "e%c", '3');
    handler_.fatal("sev/fatal", "d.cpp", 14, "f%u", 4u);
    std::vector<Recorded> const expected = {
        {sc_core::SC_INFO, "sev/info", "i1", "a.cpp", 11, 200},
        {sc_core::SC_WARNING, "sev/warning", "w2", "b.cpp", 12, 0},
        {sc_core::SC_ERROR, "sev/error", "e3", "(unknown)", 13, 0},
        {sc_core::SC_FATAL, "sev/fatal", "f4", "d.cpp", 14, 0},
    };
    ASSERT_EQ(recorded.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // Adds the report type to a failure message, since the loop's checks look the same for
        // each entry.
        SCOPED_TRACE(expected[i].type);
        EXPECT_EQ(recorded[i].severity, expected[i].severity);
        EXPECT_EQ(recorded[i].type, expected[i].type);
        EXPECT_EQ(recorded[i].message, expected[i].message);
        EXPECT_EQ(recorded[i].file, expected[i].file);
        EXPECT_EQ(recorded[i].line, expected[i].line);
    }
}

TEST_F(ReportHandlerTest, NullOrEmptyFormatGivesAnEmptyMessage)
{
    handler_.warning("empty", "e.cpp", 1, nullptr);
    // The other way to an empty message: a real format whose result has no characters.
    handler_.warning("empty", "e.cpp", 2, "%s", "");
    ASSERT_EQ(recorded.size(), 2u);
    EXPECT_EQ(recorded[0].message, "");
    EXPECT_EQ(recorded[1].message, "");
}

// Texts that carry names arrive as arguments: conversion characters in them
// are printed as they are.
TEST_F(ReportHandlerTest, ArgumentsAreNeverFormats)
{
    // Were the finished text used as a format again, the %s in the name would read an argument
    // that was not passed and %n would write through one.
    handler_.warning("names", "n.cpp", 1, "createThread(name=%s)", "a%s%n");
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].message, "createThread(name=a%s%n)");
}

// The number of characters sent, and how many of them must arrive.
struct LengthCase
{
    std::size_t length;
    std::size_t delivered;
};

void PrintTo(LengthCase const& lengths, std::ostream* out)
{
    *out << lengths.length << " characters";
}

class ReportHandlerLongMessages : public ReportHandlerTest, public ::testing::WithParamInterface<LengthCase>
{};

// Around the fixed buffer's size and beyond it messages arrive whole; only
// the large buffer's size cuts them.
TEST_P(ReportHandlerLongMessages, AreDeliveredWholeUpToTheLargeBuffer)
{
    LengthCase const& lengths = GetParam();
    std::string text(lengths.length, 'x');
    // Puts a changing letter at every 97th place, 'a' at 0, 'b' at 97 and so on, so that a lost or
    // shifted piece shows in the comparison even where the length is right.
    for (std::size_t i = 0; i < text.size(); i += 97)
        text[i] = static_cast<char>('a' + (i / 97) % 26);
    handler_.error("long", "l.cpp", 1, "%s", text.c_str());
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].message.size(), lengths.delivered);
    // Compared inside EXPECT_TRUE so that a failure does not print two texts of up to a million
    // characters.
    EXPECT_TRUE(recorded[0].message == text.substr(0, lengths.delivered));
}

// 1114111 characters are the most that arrive whole; of 1200000 the last 85889 are cut.
INSTANTIATE_TEST_SUITE_P(ReportHandler, ReportHandlerLongMessages,
                         ::testing::Values(LengthCase{1022, 1022}, LengthCase{1023, 1023}, LengthCase{1024, 1024},
                                           LengthCase{5000, 5000}, LengthCase{1114111, 1114111},
                                           LengthCase{1200000, 1114111}));

}  // namespace
