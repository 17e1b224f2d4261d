#include "Framework/components/generated/ReadOnlyRegisterReport.h"

#include "tests/Framework/components/generated/GeneratedViewTestSupport.h"

#include <gtest/gtest.h>
#include <map>
#include <set>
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

// Which register tables report in which form, and which types take the
// default table: the component type table against the lists of the types.
TEST(ComponentTypeTableTest, NamesTheReportFormAndTheDefaultTableOfTheListedTypesOnly)
{
    std::map<std::string, zg::RegisterWideFunction*> const reports = {
        {"Halvo_Host_System_Id", &reportReadOnlyRegisterWrite},
        {"Halvo_SE_Chassis_CtrlRegs", &reportReadOnlyRegisterWrite},
        {"Halvo_Host_System_CtrlRegs", &reportReadOnlyRegisterWriteUnseparated},
        {"Halvo_SE_System_CtrlRegs", &reportReadOnlyRegisterWriteUnseparated},
        {"Halvo_IORegs", &reportReadOnlyRegisterWriteUnseparated},
        {"Halvo_SCCRegs", &reportReadOnlyRegisterWriteUnseparated},
    };
    std::set<std::string> const defaults = {"ClockTimerThread64",  "ClockTimerThread",     "PS2Keyboard",
                                            "SchedulerThread",     "SchedulerThreadEvent", "CounterModule",
                                            "SwitchedClockControl"};
    std::size_t reporting = 0;
    std::size_t defaulting = 0;
    for (ComponentTypeRow const& row : kComponentTypes) {
        SCOPED_TRACE(row.name);
        auto const report = reports.find(row.name);
        EXPECT_EQ(readOnlyRegisterWriteReport(row.readOnlyReport), report != reports.end() ? report->second : nullptr);
        reporting += report != reports.end() ? 1 : 0;
        bool const isDefault = defaults.count(row.name) != 0;
        EXPECT_EQ(row.registers == RegisterFamily::DefaultETFR, isDefault);
        defaulting += isDefault ? 1 : 0;
    }
    EXPECT_EQ(reporting, reports.size());
    EXPECT_EQ(defaulting, defaults.size());
}

}  // namespace test_read_only_register_report
