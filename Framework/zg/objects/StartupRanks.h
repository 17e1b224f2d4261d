#ifndef FRAMEWORK_ZG_OBJECTS_STARTUPRANKS_H
#define FRAMEWORK_ZG_OBJECTS_STARTUPRANKS_H

#include "Framework/zg/support/StartupSequence.h"

#include <cstdint>

// Where the objects library's load-time objects stand in its band of the load
// order: the allocation mutex first, so that components may be made from the
// steps after it, then the null port and the pointer that port lookup hands out.
namespace zg {

constexpr std::uint32_t kObjectsStartupBand = startupBand(1, 5);
constexpr std::uint32_t kRankAllocationMutex = kObjectsStartupBand + 10;
constexpr std::uint32_t kRankNullPortSingleton = kObjectsStartupBand + 50;
constexpr std::uint32_t kRankNullPortCache = kObjectsStartupBand + 60;

}  // namespace zg

#endif
