#include "Framework/zg/parameters/ParamsLogger.h"

#include "tests/support/TempDir.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Sets the logger's variables for one test and puts back what was there.
class ParamsLoggerTest : public testing::Test
{
protected:
    static constexpr char const* kNames[] = {"TOVARO_LOGPARAMS", "TOVARO_LOGPARAMS_FILE"};

    void SetUp() override
    {
        for (char const* name : kNames) {
            char const* value = std::getenv(name);
            saved_.push_back({name, value != nullptr, value != nullptr ? value : ""});
            unsetenv(name);
        }
        ASSERT_FALSE(dir_.path().empty());
    }

    void TearDown() override
    {
        for (Saved const& s : saved_) {
            if (s.present)
                setenv(s.name, s.value.c_str(), 1);
            else
                unsetenv(s.name);
        }
    }

    std::string fileIn(char const* name) { return dir_.file(name); }

    static std::string readFile(std::string const& path)
    {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    struct Saved
    {
        char const* name;
        bool present;
        std::string value;
    };
    std::vector<Saved> saved_;
    zg_test::TempDir dir_{"zg_paramslog"};
};

TEST_F(ParamsLoggerTest, EnabledByAnyTextButEmptyAndZero)
{
    struct Case
    {
        char const* value;  // null: unset
        bool enabled;
    };
    Case const cases[] = {
        {nullptr, false}, {"", false},  {"0", false}, {"1", true},   {"false", true},
        {"no", true},     {"00", true}, {" 0", true}, {"yes", true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.value != nullptr ? c.value : "(unset)");
        if (c.value != nullptr)
            setenv("TOVARO_LOGPARAMS", c.value, 1);
        else
            unsetenv("TOVARO_LOGPARAMS");
        EXPECT_EQ(c.enabled, ParamsLogger::isEnabled());
    }
}

TEST_F(ParamsLoggerTest, RepeatedValuesKeepTheirHistory)
{
    struct Case
    {
        std::vector<char const*> values;
        char const* stored;
    };
    Case const cases[] = {
        {{"1"}, "1"},
        {{"1", "2", "3"}, "1 -> 2 -> 3"},
        {{"", "x"}, "x"},
        {{"x", ""}, "x"},
        {{"", ""}, ""},
        {{"a", "", "b"}, "a -> b"},
        {{"a -> b", "c"}, "a -> b -> c"},
    };
    setenv("TOVARO_LOGPARAMS", "1", 1);
    for (Case const& c : cases) {
        std::string trace;
        for (char const* value : c.values)
            trace += std::string("'") + value + "' ";
        SCOPED_TRACE(trace);
        zg::ParameterLog log;
        for (char const* value : c.values)
            ParamsLogger::record(log, "top.uart0", "baud", value);
        EXPECT_EQ(c.stored, log["top.uart0"]["baud"]);
    }
}

TEST_F(ParamsLoggerTest, NothingIsRecordedOrWrittenWhileDisabled)
{
    zg::ParameterLog log;
    ParamsLogger::record(log, "top", "a", "1");
    ParamsLogger::recordAll(log, "top.b", zg::Params{{"x", "1"}});
    EXPECT_TRUE(log.empty());

    log["top"]["a"] = "1";
    std::ostringstream out;
    ParamsLogger::writeParameters(log, out);
    EXPECT_EQ("", out.str());
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    ParamsLogger::writeLog(log);
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
    EXPECT_EQ("", testing::internal::GetCapturedStderr());
}

// Two instances out of order, one without parameters, and a value set twice.
zg::ParameterLog sampleLog()
{
    zg::ParameterLog log;
    ParamsLogger::recordAll(log, "top.uart0", zg::Params{{"baud", "9600"}, {"enable", "1"}});
    ParamsLogger::recordAll(log, "top.empty", zg::Params{});
    ParamsLogger::record(log, "top.uart0", "baud", "115200");
    ParamsLogger::record(log, "top.Clock", "rate", "");
    return log;
}

char const kSampleReport[] = "#******************************************************\n"
                             "# top.Clock\n"
                             "#******************************************************\n"
                             "rate: \n"
                             "#******************************************************\n"
                             "# top.empty\n"
                             "#******************************************************\n"
                             "#******************************************************\n"
                             "# top.uart0\n"
                             "#******************************************************\n"
                             "baud: 9600 -> 115200\n"
                             "enable: 1\n";

TEST_F(ParamsLoggerTest, ReportFormat)
{
    setenv("TOVARO_LOGPARAMS", "on", 1);
    std::ostringstream out;
    ParamsLogger::writeParameters(sampleLog(), out);
    EXPECT_EQ(kSampleReport, out.str());
}

TEST_F(ParamsLoggerTest, WriteLogChoosesItsDestination)
{
    setenv("TOVARO_LOGPARAMS", "1", 1);
    zg::ParameterLog const log = sampleLog();
    struct Case
    {
        char const* what;
        char const* file;  // null: unset; "@" + name: in the test's folder
        bool toFile;
        bool unopenable;
    };
    Case const cases[] = {
        {"unset", nullptr, false, false},
        {"empty", "", false, false},
        {"file", "@params.log", true, false},
        {"missing folder", "@missing/params.log", false, true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        std::string file;
        if (c.file == nullptr) {
            unsetenv("TOVARO_LOGPARAMS_FILE");
        } else {
            file = c.file[0] == '@' ? fileIn(c.file + 1) : c.file;
            setenv("TOVARO_LOGPARAMS_FILE", file.c_str(), 1);
        }
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        ParamsLogger::writeLog(log);
        std::string const out = testing::internal::GetCapturedStdout();
        std::string const err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(c.toFile ? "" : kSampleReport, out);
        EXPECT_EQ(c.unopenable ? "ParamsLogger: Unable to open file '" + file + "'" : "", err);
        if (c.toFile) {
            EXPECT_EQ(kSampleReport, readFile(file));
        }
    }
}

TEST_F(ParamsLoggerTest, WriteLogReplacesTheFile)
{
    setenv("TOVARO_LOGPARAMS", "1", 1);
    std::string const file = fileIn("params.log");
    {
        std::ofstream old(file);
        old << "an older and much longer report that must not survive\n";
    }
    setenv("TOVARO_LOGPARAMS_FILE", file.c_str(), 1);
    zg::ParameterLog log;
    ParamsLogger::record(log, "top", "a", "1");
    ParamsLogger::writeLog(log);
    EXPECT_EQ("#******************************************************\n"
              "# top\n"
              "#******************************************************\n"
              "a: 1\n",
              readFile(file));
}

TEST_F(ParamsLoggerTest, OpenFileFailureWritesOnlyTheMessage)
{
    setenv("TOVARO_LOGPARAMS", "1", 1);
    std::string const file = dir_.file("missing/params.log");
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    ParamsLogger::openFile(sampleLog(), file);
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
    EXPECT_EQ("ParamsLogger: Unable to open file '" + file + "'", testing::internal::GetCapturedStderr());
}

}  // namespace
