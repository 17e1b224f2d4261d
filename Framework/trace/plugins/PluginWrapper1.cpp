#include "Framework/trace/plugins/PluginWrapper1.h"

#include <cstring>

namespace RUVO {
namespace v1 {

PluginWrapper1::PluginWrapper1(v0::PluginInstance* wrapped) : wrapped_(wrapped) {}

vexal::Plexon* PluginWrapper1::ObtainInterface(char const* name, uint32_t minRevision, uint32_t* actualRevision)
{
    if (name != nullptr && std::strcmp(name, "PluginInstance0") == 0) {
        if (minRevision > 1)
            return nullptr;
        if (actualRevision != nullptr)
            *actualRevision = 1;
        return this;
    }
    return wrapped_->ObtainInterface(name, minRevision, actualRevision);
}

vexal::VOKAReturn_t PluginWrapper1::RegisterSimulation(vexal::Plexon* simulationRegistry)
{
    return wrapped_->RegisterSimulation(simulationRegistry);
}

void PluginWrapper1::Release()
{
    wrapped_->Release();
}

char const* PluginWrapper1::GetName()
{
    return wrapped_->GetName();
}

vexal::VOKAReturn_t PluginWrapper1::RegisterSimulationForPhase(vexal::Plexon*, uint32_t)
{
    return vexal::VOKA_STATUS_OK;
}

bool PluginWrapper1::SupportsRegistrationPhase(uint32_t phase)
{
    return phase == 0;
}

vexal::VOKAReturn_t PluginWrapper1::SetRegistrationPhases(std::set<uint32_t> const&)
{
    return vexal::VOKA_STATUS_OK;
}

}  // namespace v1
}  // namespace RUVO
