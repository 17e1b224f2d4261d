// The exclusive monitor's and the bus logger's target information and
// parameter tables as their factories publish them.

#include "Framework/pv/routing/BusLibraryTables.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>

namespace routing_test {
namespace {

struct ParameterRow
{
    char const* name;
    vexal::VOKAParamType_t type;
    std::int64_t defaultValue;
    std::int64_t minValue;
    std::int64_t maxValue;
    char const* description;
};

void expectTable(zg::TargetInfoEntry const& entry, ParameterRow const* rows, std::uint32_t count)
{
    ASSERT_EQ(count, entry.parameterCount);
    ASSERT_NE(nullptr, entry.parameterInfos);
    EXPECT_EQ("", entry.instancePath);
    EXPECT_EQ(nullptr, entry.extra);
    for (std::uint32_t i = 0; i < count; ++i) {
        SCOPED_TRACE(rows[i].name);
        vexal::VOKAParameterInfo_t const& info = entry.parameterInfos[i];
        EXPECT_EQ(i, info.id);
        EXPECT_STREQ(rows[i].name, info.name);
        EXPECT_EQ(rows[i].type, info.dataType);
        EXPECT_EQ(rows[i].defaultValue, info.defaultValue);
        EXPECT_EQ(rows[i].minValue, info.minValue);
        EXPECT_EQ(rows[i].maxValue, info.maxValue);
        EXPECT_STREQ(rows[i].description, info.description);
        EXPECT_EQ(0u, info.isRunTime);
        EXPECT_STREQ("", info.defaultString);
    }
}

void expectTarget(zg::TargetInfoEntry const& entry, char const* name, char const* description, std::uint32_t parameters)
{
    ASSERT_NE(nullptr, entry.targetInfo);
    vexal::VOKATargetInfo_t const& info = *entry.targetInfo;
    EXPECT_EQ(0u, info.id);
    EXPECT_STREQ(name, info.targetName);
    EXPECT_STREQ("", info.instanceName);
    EXPECT_STREQ("unreleased", info.version);
    EXPECT_STREQ(description, info.description);
    EXPECT_STREQ("Bus", info.componentType);
    EXPECT_EQ(parameters, info.numberOfParameters);
    EXPECT_EQ(0, info.executesSoftware);
}

constexpr auto kBool = vexal::VOKA_PARAM_BOOL;
constexpr auto kInt = vexal::VOKA_PARAM_INT;

TEST(BusLibraryTables, ExclusiveMonitorListsElevenParametersInIdOrder)
{
    ParameterRow const rows[] = {
        {"enable_component", kBool, 1, 0, 1, "Enable component"},
        {"number_of_monitors", kInt, 8, 1, 4294967295, "Number of monitors"},
        {"log2_granule_size", kInt, 0, 0, 11, "log2 of address granule size"},
        {"match_access_width", kBool, 0, 0, 1, "Fail STREX if not the same access width as LDREX"},
        {"monitor_non_excl_stores", kBool, 0, 0, 1, "Monitor non-exclusive stores from the same master"},
        {"exclusive_monitor_clear_on_atomic_from_same_master", kBool, 1, 0, 1, "Monitor atomics from the same master"},
        {"match_secure_state", kBool, 1, 0, 1, "Treat the secure state like an address bit"},
        {"shareability_domain", kInt, 3, 0, 3,
         "Maximum shareability domain of interest, transactions outside of the domain will pass through "
         "un-monitored (0-non-shared, 1-inner, 2-outer, 3-system)"},
        {"apply_access_width_criteria_to_non_excl_stores", kBool, 1, 0, 1,
         "Apply the given exclusive store width matching criteria to non-exclusive stores"},
        {"clear_on_strex_address_mismatch", kBool, 1, 0, 1,
         "Whether monitor is cleared when strex fails due to address mismatch"},
        {"monitor_access_level", kInt, 0, 0, 2,
         "0: Monitor all accesses, 1: Monitor all accesses except WriteBack, 2: Only monitor accesses with memory "
         "type NonCacheable or Device"},
    };
    zg::TargetInfoEntry const& entry = pv::exclusiveMonitorTargetInfoEntry();
    expectTarget(entry, "WendraExclusiveMonitor", "Global exclusive monitor", 11);
    expectTable(entry, rows, 11);
}

// Both Booleans can be switched on: their maximum is 1.
TEST(BusLibraryTables, BusLoggerBooleansRangeFromZeroToOne)
{
    ParameterRow const rows[] = {
        {"trace_snoops", kBool, 0, 0, 1, "Enable tracing of ACE snoop requests"},
        {"trace_debug", kBool, 0, 0, 1, "Enable tracing of debug transactions"},
    };
    zg::TargetInfoEntry const& entry = pv::busLoggerTargetInfoEntry();
    expectTarget(entry, "WendraLogger", "Bus Logger", 2);
    expectTable(entry, rows, 2);
}

}  // namespace
}  // namespace routing_test
