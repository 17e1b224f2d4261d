/*
 * Holds the table of data prefetcher parameters and applies it in three places. The descriptions
 * for the model are generated from it, given values are checked against its ranges, and lookups
 * take their fallback from it. Checking comes first: parameterValue returns a held value as it is
 * and does not test the range again.
 */
#include "Framework/trace/builtin/PrefetchParameters.h"

#include "Framework/trace/builtin/PrefetchMessages.h"

#include <cstdio>

namespace zg {
namespace prefetch {

namespace {

// The range includes both min and max. defaultValue is only what the description reports, while
// fallback is what a lookup yields when no value is held. They differ for "cores", which is
// described as 65535 but falls back to 0.
struct Row
{
    uint32_t id;
    char const* name;
    vexal::VOKAParamType_t type;
    int64_t min;
    int64_t max;
    int64_t defaultValue;
    int64_t fallback;
    char const* description;
};

// The Boolean takes 0 to 1. pf_tracker_count falls back to its declared
// default, so an instance without the value behaves as the description says.
constexpr Row kRows[] = {
    {kHistoryLength, "history_length", vexal::VOKA_PARAM_INT, 1, 63, 12, 12, "Length of history to maintain"},
    {kHistoryThreshold, "history_threshold", vexal::VOKA_PARAM_INT, 1, 63, 3, 3,
     "Number of historic misses before issuing pf"},
    {kLfbEntries, "lfb_entries", vexal::VOKA_PARAM_INT, 1, 1024, 8, 8, "Number of access streams to track"},
    {kPfCount, "pf_count", vexal::VOKA_PARAM_INT, 1, 1024, 4, 4, "Number of prefetch streams available"},
    {kPfTrackerCount, "pf_tracker_count", vexal::VOKA_PARAM_INT, 1, 1024, 100, 100,
     "Number of prefetches tracked for utility measurement"},
    {kPfInitialNumber, "pf_initial_number", vexal::VOKA_PARAM_INT, 1, 1024, 4, 4,
     "Initial number of prefetches to issue for new stream"},
    {kMbsExpire, "mbs_expire", vexal::VOKA_PARAM_INT, 1, 1024, 256, 256,
     "Lifetime for unused potential stride detection"},
    {kPrefetchAllLevels, "prefetch_all_levels", vexal::VOKA_PARAM_BOOL, 0, 1, 0, 0, "Prefetch to all cache levels"},
    {kCluster, "cluster", vexal::VOKA_PARAM_INT, 0, 7, 0, 0, "Cluster number to bind to"},
    {kSubcluster, "subcluster", vexal::VOKA_PARAM_INT, 0, 7, 0, 0, "Subcluster number to bind to"},
    {kCores, "cores", vexal::VOKA_PARAM_INT, 0, 65535, 65535, 0, "Bitmap of cores to bind to"},
};

// Returns a pointer into the constant table, so it stays valid; null means the id has no row.
Row const* findRow(uint32_t id)
{
    for (Row const& row : kRows)
        if (row.id == id)
            return &row;
    return nullptr;
}

}  // namespace

// Appends without clearing, in table order, so moving a row changes the order the model sees.
void initPrefetchPluginParameterInfos(std::vector<vexal::VOKAParameterInfo_t>& infos)
{
    for (Row const& row : kRows)
        infos.emplace_back(row.id, row.name, row.type, row.description, 0, row.min, row.max, row.defaultValue, "");
}

// A null values array gives an empty result whatever count says. An id without a row has no range
// to check and is stored as given.
ParameterValues checkParameterValues(char const* instanceName, uint32_t count,
                                     vexal::VOKAParameterValue_t const* values)
{
    ParameterValues checked;
    for (uint32_t i = 0; values && i < count; ++i) {
        vexal::VOKAParameterValue_t const& value = values[i];
        Row const* row = findRow(value.parameterID);
        if (row && (value.intValue < row->min || value.intValue > row->max)) {
            std::fprintf(stderr, msg::prefetch::kValueOutOfRange, instanceName ? instanceName : "",
                         static_cast<long long>(value.intValue), row->name, static_cast<long long>(row->min),
                         static_cast<long long>(row->max), static_cast<long long>(row->fallback));
            // Drops an earlier accepted value too: pf_count given as 16 and then as 2000 ends up
            // unset, and parameterValue returns the fallback 4.
            checked.erase(value.parameterID);
            continue;
        }
        checked[value.parameterID] = value;
    }
    return checked;
}

// An id that is neither held nor in the table yields 0.
int64_t parameterValue(ParameterValues const& values, uint32_t id)
{
    auto found = values.find(id);
    if (found != values.end())
        return found->second.intValue;
    Row const* row = findRow(id);
    return row ? row->fallback : 0;
}

}  // namespace prefetch
}  // namespace zg
