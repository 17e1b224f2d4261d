#ifndef FRAMEWORK_TAVI_TAVIPROTOCOLRECORDS_H
#define FRAMEWORK_TAVI_TAVIPROTOCOLRECORDS_H

#include "Framework/tavi/TaviValue.h"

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

/// One stream of an event buffer (element of "eventStreamInfos"): which
/// source of which instance, and how its stream is made. Members other than
/// sInstId are written only when they differ from their defaults.
struct TaviEventStreamInfo
{
    uint64_t sInstId = 0;
    uint64_t evSrcId = ~0ull;
    std::string evSrcName;
    std::vector<std::string> fields;
    bool hasFields = false;
    TaviValueMap options;
    uint64_t esId = ~0ull;
    bool disable = false;
    bool counter = false;
    TaviEventCounterMode counterMode;
    bool hasCounterMode = false;
    std::string ecFunc;
    uint64_t ecInstId = ~0ull;
    uint64_t startVal = 0;
    bool stop = false;
    bool syncEc = false;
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
