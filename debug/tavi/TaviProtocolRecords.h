#ifndef DEBUG_TAVI_TAVIPROTOCOLRECORDS_H
#define DEBUG_TAVI_TAVIPROTOCOLRECORDS_H

#include "debug/tavi/TaviValue.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tavi {
namespace q0lyn {

/// Result of instance_ping2. All ones stands for an absent number.
struct TaviPingResult
{
    TaviValue payload;
    uint64_t seqNr = ~0ull;
    uint64_t recursive = ~0ull;
    uint64_t numCallsOk = ~0ull;
    std::vector<uint64_t> errors;
};

/// Result of the instance_getCppInterface functions: a pointer valid only
/// inside the process `pid`.
struct TaviCppInterfacePointer
{
    uint64_t pointer = 0;
    std::string typeIdName;
    uint64_t typeIdHashCode = 0;
    uint64_t sizeOf = 0;
    uint64_t pid = 0;
};

/// The counterMode argument of eventStream_create.
struct TaviEventCounterMode
{
    bool overflowReload = false;
    bool overflowDisableTrace = false;
    bool overflowStopSim = false;
    bool overflowTrace = false;
    bool nonOverflowTrace = false;
};

/// One element of a resource_getListOfResourceGroups result.
struct TaviResourceGroupInfo
{
    std::string name;
    std::string cname;
    std::string description;
    std::vector<uint64_t> resourceList;
};

/// The strings in order with separator between neighbours; "" for none.
std::string joinStrings(std::vector<std::string> const& strings, std::string const& separator);

}  // namespace q0lyn
}  // namespace tavi

#endif
