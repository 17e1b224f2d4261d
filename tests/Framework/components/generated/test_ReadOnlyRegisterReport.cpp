#include "Framework/components/generated/ReadOnlyRegisterReport.h"

#include "tests/Framework/components/generated/GeneratedViewTestSupport.h"

#include <gtest/gtest.h>
#include <string>

namespace test_read_only_register_report {

using namespace Meridan_NMS;
using generated_test::Messages;
using generated_test::TestComponent;

// A register table of the system control blocks: register 0x1f0 is read-only
// and its wide write reports the attempt.
struct ReportCase
{
    char const* name;
    zg::RegisterWideFunction* report;
    char const* path;
    char const* warning;
};

ReportCase const kReportCases[] = {
    {"Separated", &reportReadOnlyRegisterWrite, "Meridan.host:id",
     "host.id: Write access error: Read only register - 0x1f0\n"},
    {"Unseparated", &reportReadOnlyRegisterWriteUnseparated, "Meridan.soc:ioregs",
     "soc.ioregsWrite access error: Read only register - 0x1f0\n"},
    {"UnseparatedRightBelowTheTop", &reportReadOnlyRegisterWriteUnseparated, "top:regs",
     "regsWrite access error: Read only register - 0x1f0\n"},
};

TEST(ReadOnlyRegisterReportTest, AWriteWarnsOnceThroughTheMessageChannelAndKeepsTheValue)
{
    for (ReportCase const& c : kReportCases) {
        SCOPED_TRACE(c.name);
        TestComponent component(c.path);
        component.registersBeforeETFR = 1;
        component.firstRegisterId = 0x1f0;
        component.values[0] = 0x41;
        component.writeFunction = {&component, c.report};
        auto* view = createDebugView<Component__Halvo_Host_System_Id_VOKA>(&component, &TestComponent::registerTable);

        vexal::VOKAReg_t record = generated_test::registerRecord(0);
        record.bytes[0] = 0x99;
        std::uint32_t written = 0;
        ASSERT_EQ(view->VOKARegWrite(1, &record, &written, true), vexal::VOKA_STATUS_OK);
        EXPECT_EQ(written, 1u);
        EXPECT_EQ(component.received, (Messages{{c.warning, 0}}));

        vexal::VOKAReg_t readBack = generated_test::registerRecord(0);
        std::uint32_t read = 0;
        ASSERT_EQ(view->VOKARegRead(1, &readBack, &read, false), vexal::VOKA_STATUS_OK);
        EXPECT_EQ(readBack.bytes[0], 0x41);
        EXPECT_EQ(component.values[0], 0x41u);
    }
}

// Before the component is initialised the warning waits in its queue, as
// every message of a generated component does.
TEST(ReadOnlyRegisterReportTest, BeforeInitialisationTheWarningIsQueued)
{
    FennickComponent component("Meridan.host:id", nullptr, zg::Params());
    std::uint64_t value = 7;
    EXPECT_EQ(reportReadOnlyRegisterWrite(&component, 0x1f0, &value, false), 0u);
    EXPECT_EQ(component.pendingMessageCount(), 1u);
    EXPECT_EQ(value, 7u);
}

}  // namespace test_read_only_register_report
