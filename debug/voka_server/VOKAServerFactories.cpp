#include "debug/voka_server/VOKAServerFactories.h"

#include <algorithm>

namespace vexal {

namespace VOKAServerFactories_cpp {

constexpr uint32_t kFactoriesPerCall = 100;
constexpr size_t kMaxFactories = 4096;

}  // namespace VOKAServerFactories_cpp

std::vector<VOKASimulationFactory*> listSimulationFactories(VOKABroker* broker)
{
    using namespace VOKAServerFactories_cpp;
    std::vector<VOKASimulationFactory*> all;
    if (broker == nullptr)
        return all;
    VOKASimulationFactory* batch[kFactoriesPerCall] = {};
    while (all.size() < kMaxFactories) {
        uint32_t actual = 0;
        if (broker->GetSimulationFactories(static_cast<uint32_t>(all.size()), kFactoriesPerCall, batch, &actual) !=
            VOKA_STATUS_OK)
            break;
        actual = std::min(actual, kFactoriesPerCall);
        all.insert(all.end(), batch, batch + actual);
        if (actual < kFactoriesPerCall)
            break;
    }
    if (all.size() > kMaxFactories)
        all.resize(kMaxFactories);
    return all;
}

VOKASimulationFactory* listedFactory(VOKABroker* broker, uint64_t handle)
{
    if (handle == 0)
        return nullptr;
    std::vector<VOKASimulationFactory*> const all = listSimulationFactories(broker);
    return handle <= all.size() ? all[handle - 1] : nullptr;
}

}  // namespace vexal
