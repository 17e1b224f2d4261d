/*
 * Checks how four environment variables configure the report handler: whether deprecation warnings
 * appear, the verbosity level, and whether reports go through a queue and of what capacity. Each
 * parameterized test sets its variables in the child and only then calls
 * report_handler_instance(), since later changes would come too late. The deprecation test
 * compares what the child prints, while the other two inspect the state inside the child and send
 * the verdict back as its exit status. The three suites share setOrUnset for the settings and
 * shown for the case names.
 */
#include "Framework/scheduler/systemc/QorReportHandler.h"

#include "tests/support/ChildProcess.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <systemc>

// The handler reads the environment when it is made, once per process: every
// case makes it in a child of its own. The child ends through exit, so the
// handler's end-of-process summary is part of what it prints.
namespace {

// Null removes the variable, so a value inherited from the surrounding environment cannot decide a
// case. An empty string leaves it set, which is a different case: unset, deprecation warnings
// appear; empty, they do not.
void setOrUnset(char const* name, char const* value)
{
    if (value == nullptr)
        unsetenv(name);
    else
        setenv(name, value, 1);
}

// One setting, whether a deprecated feature is reported under it, and the exact standard output
// expected.
struct DeprecationCase
{
    char const* setting;  // VLM_QOR_DEPRECATION_WARNINGS; null: unset
    bool warns;           // the child reports a deprecation warning
    char const* output;   // what the child prints
};

// The warning itself, followed by the summary printed when the process ends. Both are compared
// character by character, blank lines and indentation included.
char const kShownWithSummary[] =
    "\nWarning: /Orvan/Velmont/deprecated: setFrequency is deprecated\n"
    "In file: old.cpp:12\n"
    "\nInfo: /Orvan/Velmont/deprecated: You can turn off warnings about\n"
    "              Velmont deprecated features by placing this method call\n"
    "              as the first statement in your sc_main() function:\n"
    "\n"
    "  sc_core::sc_report_handler::set_actions(qor::QOR_ID_VLM_DEPRECATION, sc_core::SC_DO_NOTHING);\n"
    "\n";

char const* shown(char const* setting)
{
    // Must come before the look at the first character, which would read through the null pointer.
    if (setting == nullptr)
        return "unset";
    return setting[0] == '\0' ? "empty" : setting;
}

void PrintTo(DeprecationCase const& deprecation, std::ostream* out)
{
    *out << "setting " << shown(deprecation.setting) << (deprecation.warns ? " with" : " without") << " a warning";
}

class ReportHandlerDeprecation : public ::testing::TestWithParam<DeprecationCase>
{};

TEST_P(ReportHandlerDeprecation, SettingDecidesWarningsAndTheirSummary)
{
    DeprecationCase const& deprecation = GetParam();
    auto const result = runInChildSplit([&deprecation]() -> int {
        setOrUnset("VLM_QOR_DEPRECATION_WARNINGS", deprecation.setting);
        qor::qor_report_handler_if* handler = qor::report_handler_instance();
        if (deprecation.warns)
            handler->warning(qor::QOR_ID_VLM_DEPRECATION, "old.cpp", 12, "%s is deprecated", "setFrequency");
        std::exit(0);
    });
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, deprecation.output);
    EXPECT_EQ(result.err, "");
}

// The results fit a setting read as a leading number that must be above zero: "7x" counts as 7 and
// warns, while "abc" and the empty string count as 0 and stay silent like "-1". Unset behaves like
// "1". The last two cases show that the summary needs a warning: with none reported, nothing is
// printed even where warnings are on.
INSTANTIATE_TEST_SUITE_P(ReportHandler, ReportHandlerDeprecation,
                         ::testing::Values(DeprecationCase{nullptr, true, kShownWithSummary},
                                           DeprecationCase{"1", true, kShownWithSummary},
                                           DeprecationCase{"7x", true, kShownWithSummary},
                                           DeprecationCase{"0", true, ""}, DeprecationCase{"-1", true, ""},
                                           DeprecationCase{"abc", true, ""}, DeprecationCase{"", true, ""},
                                           DeprecationCase{nullptr, false, ""}, DeprecationCase{"1", false, ""}));

struct VerbosityCase
{
    char const* setting;  // VLM_QOR_VERBOSITY_LEVEL; null: unset
    int level;
};

void PrintTo(VerbosityCase const& verbosity, std::ostream* out)
{
    *out << "setting " << shown(verbosity.setting);
}

class ReportHandlerVerbositySetting : public ::testing::TestWithParam<VerbosityCase>
{};

TEST_P(ReportHandlerVerbositySetting, BecomesTheKernelsLevel)
{
    VerbosityCase const& verbosity = GetParam();
    auto const result = runInChild([&verbosity] {
        setOrUnset("VLM_QOR_VERBOSITY_LEVEL", verbosity.setting);
        // Called for its effect alone: making the handler sets the kernel's verbosity level.
        qor::report_handler_instance();
        // The level lives in the child's kernel, so it is compared there and only the outcome
        // crosses to the parent.
        return sc_core::sc_report_handler::get_verbosity_level() == verbosity.level ? 0 : 1;
    });
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.status, 0) << result.output;
}

// Text that is no number gives 0, not the 200 of an unset variable, and a negative level is passed
// on unchanged.
INSTANTIATE_TEST_SUITE_P(ReportHandler, ReportHandlerVerbositySetting,
                         ::testing::Values(VerbosityCase{nullptr, 200}, VerbosityCase{"500", 500},
                                           VerbosityCase{"0", 0}, VerbosityCase{"abc", 0}, VerbosityCase{"-3", -3}));

// A capacity of 0 stands for no queue at all, with the kernel's default handler left in place.
struct AsyncCase
{
    char const* enable;   // VLM_QOR_ENABLE_ASYNC_REPORT; null: unset
    char const* maxSize;  // VLM_QOR_ASYNC_REPORT_MAX_SIZE; null: unset
    std::uint64_t capacity;
};

void PrintTo(AsyncCase const& async, std::ostream* out)
{
    *out << "enable " << shown(async.enable) << " size " << shown(async.maxSize);
}

class ReportHandlerAsyncSetting : public ::testing::TestWithParam<AsyncCase>
{};

TEST_P(ReportHandlerAsyncSetting, ChoosesTheQueueCapacity)
{
    AsyncCase const& async = GetParam();
    auto const result = runInChild([&async] {
        setOrUnset("VLM_QOR_ENABLE_ASYNC_REPORT", async.enable);
        setOrUnset("VLM_QOR_ASYNC_REPORT_MAX_SIZE", async.maxSize);
        // The capacity is read through the concrete class. The cast is unchecked and relies on the
        // instance being a qor_report_handler.
        auto* handler = static_cast<qor::qor_report_handler*>(qor::report_handler_instance());
        bool const ownHandler =
            sc_core::sc_report_handler::get_handler() != &sc_core::sc_report_handler::default_handler;
        // The kernel's handler must be replaced exactly when there is a queue. Status 2 tells this
        // mismatch from a wrong capacity, which gives 1.
        if (ownHandler != (async.capacity != 0))
            return 2;
        return handler->async_queue_capacity() == async.capacity ? 0 : 1;
    });
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.status, 0) << result.output;
}

// Being set is what turns the queue on, so "" and "0" do so as well; while it is unset, a size of
// "64" has no effect. An unset size gives 4096, and sizes below 1 or without a number, such as
// "-8" and "abc", give 1.
INSTANTIATE_TEST_SUITE_P(ReportHandler, ReportHandlerAsyncSetting,
                         ::testing::Values(AsyncCase{nullptr, nullptr, 0}, AsyncCase{nullptr, "0", 0},
                                           AsyncCase{nullptr, "64", 0}, AsyncCase{"", nullptr, 4096},
                                           AsyncCase{"0", nullptr, 4096}, AsyncCase{"1", "0", 1},
                                           AsyncCase{"1", "1", 1}, AsyncCase{"1", "2", 2}, AsyncCase{"1", "-8", 1},
                                           AsyncCase{"1", "abc", 1}, AsyncCase{"1", "100", 100}));

}  // namespace
