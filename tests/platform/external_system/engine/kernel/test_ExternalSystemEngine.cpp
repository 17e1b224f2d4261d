// The external system's test top elaborated through the engine: the targets
// a debugger lists.

#include "tests/platform/external_system/support/EngineMain.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace {

// Elaborates the test top through a session, collects its targets by instance name and looks up a
// table of expected instances in that map. byName also fills two lists, the names that occurred
// twice and the targets that execute software, which are checked before and after the table. Each
// row must match in type and parameter count and must also be obtainable as a target.
TEST(ExternalSystemEngine, ListsTheCompositionsAndEachChildWithAViewOnce)
{
    extsys_engine::Session session;
    ASSERT_TRUE(session.ready());
    std::vector<std::string> twice;
    std::vector<std::string> executing;
    std::map<std::string, vexal::VOKATargetInfo_t> const byName = session.byName(twice, executing);
    EXPECT_EQ(twice, std::vector<std::string>());
    struct Expected
    {
        char const* instance;
        char const* target;
        // Counts only the instance's own visible parameters. The uart's 14 leave out its clock
        // divider's mul and div, which belong to a nested instance, and the revision that the
        // composition sets itself.
        unsigned parameters;
    };
    // Rows are looked up one by one, so a target absent from this table does not fail the test.
    Expected const expected[] = {
        {"extsys", "Halvo_External_System", 5},
        {"harness", "Halvo_External_System_Harness_0", 1},
        {"extsys.cpu", "ORVAN_Vantel-L13", 0},
        {"extsys.clkctrl", "SwitchedClockControl", 0},
        {"extsys.cpu_labeller", "Labeller", 0},
        {"extsys.clk32Mhz", "ClockDivider", 0},
        {"extsys.clk25khz", "ClockDivider", 0},
        {"extsys.clkRef", "ClockDivider", 0},
        {"extsys.extsys_terminal", "TelnetTerminal", 5},
        {"extsys.uart0", "QD62_Uart", 14},
        {"extsys.SRAM0", "RAMDevice", 3},
        {"extsys.excl_mon", "WendraExclusiveMonitor", 11},
        {"extsys.timer0", "Tobral_Timer", 0},
        {"extsys.timer0.counter", "CounterModule", 0},
        {"extsys.timer1", "Tobral_Timer", 0},
        {"extsys.watchdog", "Tobral_Watchdog", 1},
        {"extsys.clockWatcher", "FrequencyProbe", 0},
        {"harness.extsys_flash", "IntelStrataFlashJ3", 5},
        {"harness.extsys_flashloader", "FlashLoader", 2},
        {"harness.extsys_to_host_mhu_s", "MessageHandlingUnitV2", 0},
        {"harness.extsys_to_host_mhu_ns", "MessageHandlingUnitV2", 0},
        {"harness.extsys_to_se_mhu_s", "MessageHandlingUnitV2", 0},
        {"harness.extsys_to_se_mhu_ns", "MessageHandlingUnitV2", 0},
    };
    for (Expected const& row : expected) {
        SCOPED_TRACE(row.instance);
        auto const found = byName.find(row.instance);
        // Fatal, since the lines below dereference the iterator. The first missing instance
        // therefore ends the whole test.
        ASSERT_NE(found, byName.end());
        EXPECT_STREQ(found->second.targetName, row.target);
        EXPECT_EQ(found->second.numberOfParameters, row.parameters);
        EXPECT_NE(session.target(row.instance), nullptr);
    }
    EXPECT_EQ(executing, std::vector<std::string>{"extsys.cpu"});
}

}  // namespace
