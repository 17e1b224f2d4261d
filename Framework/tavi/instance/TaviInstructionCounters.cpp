/*
 * Adds up the instruction counters of the instances in this process by asking each one through the
 * caller's call stub. The registry gives the instances, the resource list of each gives its tagged
 * counter, and a read gives the value. Only a failure to get the registry list ends the work; an
 * instance that fails later is left out of the sum.
 */
#include "Framework/tavi/instance/TaviInstructionCounters.h"

#include "Framework/tavi/TaviOutgoingRequest.h"
#include "Framework/tavi/TaviResourceInfo.h"
#include "Framework/tavi/TaviU64JsonReader.h"
#include "Framework/tavi/TaviValue.h"
#include "Framework/tavi/instance/TaviCallStub.h"
#include "Framework/tavi/instance/TaviInstance.h"

#include <string>
#include <vector>

namespace tavi {
namespace q0lyn {

namespace {
namespace instcount {

constexpr char const kInstanceRegistryGetList[] = "instanceRegistry_getList";
constexpr char const kSimulationGroup[] = "Simulation";
constexpr char const kInstructionCounterTag[] = "isInstructionCounter";
constexpr uint64_t kAllRscIds = ~0ull;

// The tag must be present and also read as true; a resource that carries it with the value false
// is no counter.
bool isInstructionCounter(TaviResourceInfo const& resource)
{
    auto tag = resource.tags.find(kInstructionCounterTag);
    return tag != resource.tags.end() && tag->second.getAsBool(false);
}

}  // namespace instcount
}  // namespace

uint64_t readInstructionCounters(TaviInstance& caller, uint64_t* count)
{
    TaviCallStub& stub = caller.taviCallNoThrow;
    std::vector<TaviInstanceInfo> instances;
    {
        TaviOutgoingRequest request;
        request.beginRequest(instcount::kInstanceRegistryGetList, 0);
        if (stub.call(request) != E_ok)
            return 0;
        request.getResultReader().readInstanceInfoList(instances);
    }

    uint64_t total = 0;
    uint64_t counters = 0;
    std::vector<TaviResourceInfo> resources;
    for (TaviInstanceInfo const& instance : instances) {
        // A peer's instance would be asked over its connection, and may
        // never answer.
        if (!caller.isInProcess(instance.instId))
            continue;
        if (stub.resource_getList(instance.instId, resources, instcount::kAllRscIds, instcount::kSimulationGroup) !=
            E_ok)
            continue;
        for (TaviResourceInfo const& resource : resources) {
            if (!instcount::isInstructionCounter(resource))
                continue;
            TaviOutgoingRequest request;
            TaviResourceReadResult value;
            // An instance counts only when its read succeeds with data, so the total and the
            // number of counters always match. Example: reads of 100 and 50 plus one failed read
            // give 150 with a count of 2.
            if (stub.resource_read(request, instance.instId, value, resource.rscId) == E_ok && !value.data.empty()) {
                total += value.data[0];
                ++counters;
            }
            // Stops at the first tagged resource, even when its read failed, so an instance adds
            // at most one counter.
            break;
        }
    }
    // Lets the caller tell a sum of zero from no counter read at all; null means the caller
    // doesn't need it.
    if (count != nullptr)
        *count = counters;
    return total;
}

}  // namespace q0lyn
}  // namespace tavi
