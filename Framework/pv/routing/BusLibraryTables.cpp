#include "Framework/pv/routing/BusLibraryTables.h"

#include <cstdint>

namespace pv {

namespace {

using vexal::VOKA_PARAM_BOOL;
using vexal::VOKA_PARAM_INT;
using vexal::VOKAParameterInfo_t;
using vexal::VOKATargetInfo_t;

constexpr char const kBusClass[] = "Bus";
constexpr char const kUnreleased[] = "unreleased";

VOKATargetInfo_t makeTargetInfo(char const* targetName, char const* description, std::uint32_t parameterCount)
{
    return VOKATargetInfo_t(0, targetName, "", kUnreleased, description, kBusClass, parameterCount, false, 0, "", 0, "",
                            false);
}

zg::TargetInfoEntry makeEntry(VOKATargetInfo_t const& info, VOKAParameterInfo_t const* parameters)
{
    zg::TargetInfoEntry entry;
    entry.targetInfo = &info;
    entry.parameterCount = info.numberOfParameters;
    entry.parameterInfos = parameters;
    return entry;
}

VOKAParameterInfo_t flag(std::uint32_t id, char const* name, bool defaultValue, char const* description)
{
    return VOKAParameterInfo_t(id, name, VOKA_PARAM_BOOL, description, 0, 0, 1, defaultValue ? 1 : 0, "");
}

VOKAParameterInfo_t number(std::uint32_t id, char const* name, std::int64_t minValue, std::int64_t maxValue,
                           std::int64_t defaultValue, char const* description)
{
    return VOKAParameterInfo_t(id, name, VOKA_PARAM_INT, description, 0, minValue, maxValue, defaultValue, "");
}

struct ExclusiveMonitorTables
{
    VOKAParameterInfo_t parameters[11] = {
        flag(0, "enable_component", true, "Enable component"),
        number(1, "number_of_monitors", 1, 0xFFFFFFFF, 8, "Number of monitors"),
        number(2, "log2_granule_size", 0, 11, 0, "log2 of address granule size"),
        flag(3, "match_access_width", false, "Fail STREX if not the same access width as LDREX"),
        flag(4, "monitor_non_excl_stores", false, "Monitor non-exclusive stores from the same master"),
        flag(5, "exclusive_monitor_clear_on_atomic_from_same_master", true, "Monitor atomics from the same master"),
        flag(6, "match_secure_state", true, "Treat the secure state like an address bit"),
        number(7, "shareability_domain", 0, 3, 3,
               "Maximum shareability domain of interest, transactions outside of the domain will pass through "
               "un-monitored (0-non-shared, 1-inner, 2-outer, 3-system)"),
        flag(8, "apply_access_width_criteria_to_non_excl_stores", true,
             "Apply the given exclusive store width matching criteria to non-exclusive stores"),
        flag(9, "clear_on_strex_address_mismatch", true,
             "Whether monitor is cleared when strex fails due to address mismatch"),
        number(10, "monitor_access_level", 0, 2, 0,
               "0: Monitor all accesses, 1: Monitor all accesses except WriteBack, 2: Only monitor accesses with "
               "memory type NonCacheable or Device"),
    };
    VOKATargetInfo_t info = makeTargetInfo("WendraExclusiveMonitor", "Global exclusive monitor", 11);
    zg::TargetInfoEntry entry = makeEntry(info, parameters);
};

// Both Booleans take 0 and 1: a maximum of 0 would refuse turning them on.
struct BusLoggerTables
{
    VOKAParameterInfo_t parameters[2] = {
        flag(0, "trace_snoops", false, "Enable tracing of ACE snoop requests"),
        flag(1, "trace_debug", false, "Enable tracing of debug transactions"),
    };
    VOKATargetInfo_t info = makeTargetInfo("WendraLogger", "Bus Logger", 2);
    zg::TargetInfoEntry entry = makeEntry(info, parameters);
};

}  // namespace

zg::TargetInfoEntry const& exclusiveMonitorTargetInfoEntry()
{
    static ExclusiveMonitorTables const tables;
    return tables.entry;
}

zg::TargetInfoEntry const& busLoggerTargetInfoEntry()
{
    static BusLoggerTables const tables;
    return tables.entry;
}

}  // namespace pv
