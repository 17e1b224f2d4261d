// The parameter values as the constructor applies them and as the run-time
// parameter face reads and writes them.
#include "plugins/text_trace/Dorvik.h"

#include "DorvikTestSupport.h"
#include "tests/support/TempDir.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace test_dorvik_parameters {

using namespace dorvik_test;
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;
using zg_test::TempDir;

// Reads one integer parameter back through the run-time face. The record starts at -99, so a call
// that leaves the value unwritten shows up as -99 instead of passing for a real result. It suits
// integer ids; reading a text id such as 0 changes stringValue and leaves intValue as it was.
int64_t readValue(Dorvik& instance, uint32_t id)
{
    vexal::VOKAParameterValue_t record = value(id, -99);
    uint32_t read = 0;
    EXPECT_EQ(instance.GetParameterValues(1, &read, &record), vexal::VOKA_STATUS_OK);
    return record.intValue;
}

// Each row hands its values to the constructor in list order and reads one id back, which need not
// be among those set: the row with ids 101 and 999 reads id 3 to show that it still has its
// initial 1.
TEST(DorvikParameters, InstantiationAppliesTheRulesOfEachId)
{
    struct Case
    {
        char const* what;
        std::vector<vexal::VOKAParameterValue_t> values;
        uint32_t id;
        int64_t expected;
    };
    // The widths show the narrowing: 0x100000010 loses its upper half and leaves 0x10, which is
    // 16, while -1 becomes the unsigned word 0xffffffff and reads back as 4294967295, not as -1.
    // In the last row id 24 comes before the id 23 it depends on and still holds, so that rule is
    // judged over the whole list and not record by record.
    Case const cases[] = {
        {"an explicit default quantum keeps an earlier value", {value(16, 500), value(16, 10000)}, 16, 500},
        {"quantum size", {value(16, 7)}, 16, 7},
        {"a negative start count is ignored", {value(14, 12), value(14, -5)}, 14, 12},
        {"a zero start count is ignored", {value(14, 12), value(14, 0)}, 14, 12},
        {"end count", {value(15, 3000)}, 15, 3000},
        {"display width takes the low 32 bits", {value(17, 0x100000010)}, 17, 16},
        {"display width keeps a negative word", {value(17, -1)}, 17, 0xffffffff},
        {"display width starts at 4", {}, 17, 4},
        {"a flag is any non-zero value", {value(19, 42)}, 19, 1},
        {"a flag cleared", {value(3, 0)}, 3, 0},
        {"ids of other levels are passed over", {value(101, 0), value(999, 1)}, 3, 1},
        {"inst-end counting needs the count as timestamp", {value(24, 1)}, 24, 0},
        {"inst-end counting with the count as timestamp", {value(24, 1), value(23, 1)}, 24, 1},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        Instance instance = instantiate(c.values);
        EXPECT_EQ(readValue(*instance, c.id), c.expected);
    }
}

// Asking for 10 descriptions from index 20 yields 5, so the base ends at index 24. Starting at 25
// is therefore a valid request with a count of zero, not an error.
TEST(DorvikParameters, FaceDescribesOnlyTheBaseParameters)
{
    Instance instance = instantiate({});
    std::vector<vexal::VOKAParameterInfo_t> infos(10);
    // Starts at a value no answer below has, so a count left unwritten cannot pass.
    uint32_t actual = 99;
    ASSERT_EQ(instance->GetParameterInfos(20, 10, &actual, infos.data()), vexal::VOKA_STATUS_OK);
    ASSERT_EQ(actual, 5u);
    EXPECT_STREQ(infos[0].name, "unbuffered");
    EXPECT_STREQ(infos[4].name, "use_inst_end_for_inst_counter");
    ASSERT_EQ(instance->GetParameterInfos(0, 3, &actual, infos.data()), vexal::VOKA_STATUS_OK);
    EXPECT_EQ(actual, 3u);
    ASSERT_EQ(instance->GetParameterInfos(25, 3, &actual, infos.data()), vexal::VOKA_STATUS_OK);
    EXPECT_EQ(actual, 0u);
    EXPECT_EQ(instance->GetParameterInfos(0, 3, nullptr, infos.data()), vexal::VOKA_STATUS_IllegalArgument);
    EXPECT_EQ(instance->GetParameterInfos(0, 3, &actual, nullptr), vexal::VOKA_STATUS_IllegalArgument);

    vexal::VOKAParameterInfo_t info;
    // A name outside the base gets a different status from a null result pointer, which is refused
    // even for a known name.
    EXPECT_EQ(instance->GetParameterInfo("trace_mmu", &info), vexal::VOKA_STATUS_ArgNotSupported);
    EXPECT_EQ(instance->GetParameterInfo("quiet", nullptr), vexal::VOKA_STATUS_IllegalArgument);
    ASSERT_EQ(instance->GetParameterInfo("loadstore-display-width", &info), vexal::VOKA_STATUS_OK);
    EXPECT_EQ(info.id, 17u);
    // The instance describes its own initial width; only the factory says 8.
    EXPECT_EQ(info.defaultValue, 4);
}

TEST(DorvikParameters, ReadingValues)
{
    TempDir dir("dorvik");
    std::string const file = dir.file("trace.log");
    Instance instance = instantiate({text(0, file), text(2, "cluster0"), value(14, 1000)});
    vexal::VOKAParameterValue_t records[] = {text(0, "old"), text(2, ""), value(14, 0), value(3, 5)};
    // Reading a text parameter must replace the string and leave the integer of the same record
    // alone; 77 is there to prove it.
    records[0].intValue = 77;
    uint32_t read = 0;
    ASSERT_EQ(instance->GetParameterValues(4, &read, records), vexal::VOKA_STATUS_OK);
    EXPECT_EQ(read, 4u);
    EXPECT_STREQ(records[0].stringValue, file.c_str());
    EXPECT_EQ(records[0].intValue, 77);
    EXPECT_STREQ(records[1].stringValue, "cluster0");
    EXPECT_EQ(records[2].intValue, 1000);
    EXPECT_EQ(records[3].intValue, 1);

    // An id outside the base stops with the index of its record.
    vexal::VOKAParameterValue_t mixed[] = {value(19, 5), value(101, 5), value(20, 5)};
    // Id 19 is read as 0, id 101 stops the call at index 1, and the third record keeps the 5 it
    // came with.
    EXPECT_EQ(instance->GetParameterValues(3, &read, mixed), vexal::VOKA_STATUS_IllegalArgument);
    EXPECT_EQ(read, 1u);
    EXPECT_EQ(mixed[0].intValue, 0);
    EXPECT_EQ(mixed[2].intValue, 5);
    // The count pointer is optional, the records are not.
    EXPECT_EQ(instance->GetParameterValues(1, nullptr, mixed), vexal::VOKA_STATUS_OK);
    EXPECT_EQ(instance->GetParameterValues(1, &read, nullptr), vexal::VOKA_STATUS_IllegalArgument);
}

TEST(DorvikParameters, RunTimeWritesStopAtAFailingTraceFile)
{
    TempDir dir("dorvik");
    Instance instance = instantiate({text(0, dir.file("first.log"))});
    // The failing file sits between two flags so that the stop can be seen: id 19 before it takes
    // effect, id 20 after it stays 0.
    vexal::VOKAParameterValue_t records[] = {value(19, 1), text(0, dir.file("missing/trace.log")), value(20, 1)};
    // A debugger learns from the error record that the file could not be
    // opened.
    auto const error = std::make_unique<vexal::VOKAFactoryErrorMessage_t>();
    error->errorCode = 0;
    // The parameter expected here has id 0, so a zero start value could not tell a written field
    // from an untouched one.
    error->erroneousParameterId = 0xFFFFFFFFu;
    CaptureStderr();
    EXPECT_EQ(instance->SetParameterValues(3, records, error.get()), vexal::VOKA_STATUS_GeneralError);
    EXPECT_EQ(GetCapturedStderr(), "Error: Failed to open trace-file '" + dir.file("missing/trace.log") + "'\n");
    EXPECT_EQ(12u, error->errorCode);
    EXPECT_EQ(0u, error->erroneousParameterId);
    EXPECT_EQ(readValue(*instance, 19), 1);
    EXPECT_EQ(readValue(*instance, 20), 0);
    // The stream to first.log is gone as well: after a failed switch the instance has no stream,
    // until a later write of id 0 opens one.
    EXPECT_EQ(instance->stream(), nullptr);
    EXPECT_EQ(instance->SetParameterValues(1, nullptr, nullptr), vexal::VOKA_STATUS_IllegalArgument);

    vexal::VOKAParameterValue_t toStderr[] = {text(0, "STDERR")};
    ASSERT_EQ(instance->SetParameterValues(1, toStderr, nullptr), vexal::VOKA_STATUS_OK);
    ASSERT_NE(instance->stream(), nullptr);
    EXPECT_EQ(instance->stream()->file(), stderr);
}

TEST(DorvikParameters, PerCoreFilesRefuseARunTimeTraceFile)
{
    TempDir dir("dorvik");
    // With id 1 set the constructor opens nothing and just keeps the name; the files are opened at
    // registration, when the cores are known.
    Instance instance = instantiate({value(1, 1), text(0, dir.file("cores.log"))});
    EXPECT_EQ(instance->stream(), nullptr);
    vexal::VOKAParameterValue_t records[] = {text(0, "STDOUT"), value(19, 1)};
    // The refused record ends the call, so the flag behind it is not applied and the constructor's
    // file name stays in place.
    EXPECT_EQ(instance->SetParameterValues(2, records, nullptr), vexal::VOKA_STATUS_ArgNotSupported);
    EXPECT_EQ(instance->parameters().traceFile, dir.file("cores.log"));
    EXPECT_EQ(readValue(*instance, 19), 0);
}

}  // namespace test_dorvik_parameters
