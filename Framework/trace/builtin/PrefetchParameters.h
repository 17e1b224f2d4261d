#ifndef FRAMEWORK_TRACE_BUILTIN_PREFETCHPARAMETERS_H
#define FRAMEWORK_TRACE_BUILTIN_PREFETCHPARAMETERS_H

#include "Framework/zg/interfaces/VOKATypes.h"

#include <cstdint>
#include <map>
#include <vector>

namespace zg {
namespace prefetch {

enum ParameterId : uint32_t
{
    kCluster = 0,
    kSubcluster = 1,
    kCores = 2,
    kHistoryLength = 9973,
    kLfbEntries = 9974,
    kPfCount = 9975,
    kHistoryThreshold = 9976,
    kMbsExpire = 9977,
    kPrefetchAllLevels = 9978,
    kPfTrackerCount = 9979,
    kPfInitialNumber = 9980,
};

/// The values an instance of "DataPrefetch" was given, by parameter id; every
/// value held is within its parameter's range.
using ParameterValues = std::map<uint32_t, vexal::VOKAParameterValue_t>;

/// Appends the parameter descriptions of "DataPrefetch", in the order the
/// processor model expects them. Load time only.
void initPrefetchPluginParameterInfos(std::vector<vexal::VOKAParameterInfo_t>& infos);

/// The given values keyed by id; a later value for an id replaces an earlier
/// one. A value outside its parameter's range is reported on the standard
/// error, naming instanceName, and left out so that the fallback applies.
ParameterValues checkParameterValues(char const* instanceName, uint32_t count,
                                     vexal::VOKAParameterValue_t const* values);

/// The value held for id, or its fallback when none is held.
int64_t parameterValue(ParameterValues const& values, uint32_t id);

}  // namespace prefetch
}  // namespace zg

#endif
