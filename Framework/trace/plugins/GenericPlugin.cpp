#include "Framework/trace/plugins/GenericPlugin.h"

#include "Framework/trace/plugins/Messages.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace zg {

GenericPlugin<ComponentRegistry>::GenericPlugin(char const* instanceName) : name_(instanceName ? instanceName : "") {}

GenericPlugin<ComponentRegistry>::~GenericPlugin() = default;

vexal::Plexon* GenericPlugin<ComponentRegistry>::ObtainInterface(char const* name, uint32_t minRevision,
                                                                 uint32_t* actualRevision)
{
    if (!name)
        return nullptr;
    uint32_t revision = 0;
    if (std::strcmp(name, msg::plugins::kPluginInstanceInterface) == 0 && minRevision <= 1)
        revision = 1;
    else if (std::strcmp(name, vexal::Plexon::IFNAME()) != 0 || minRevision != 0)
        return nullptr;
    if (actualRevision)
        *actualRevision = revision;
    return this;
}

vexal::VOKAReturn_t GenericPlugin<ComponentRegistry>::RegisterSimulation(vexal::Plexon* simulation)
{
    if (!simulation) {
        reportError(msg::plugins::kNullSimulation);
        return vexal::VOKA_STATUS_IllegalArgument;
    }
    simulation_ = simulation;
    vexal::Plexon* registry = simulation->ObtainInterface(ComponentRegistry::IFNAME(), 0, nullptr);
    if (!registry) {
        componentRegistry_ = nullptr;
        reportError(msg::plugins::kSimulationInterfaceMissing);
        return vexal::VOKA_STATUS_IllegalArgument;
    }
    componentRegistry_ = static_cast<ComponentRegistry*>(registry);
    return registerPlugin() ? vexal::VOKA_STATUS_OK : vexal::VOKA_STATUS_GeneralError;
}

void GenericPlugin<ComponentRegistry>::Release()
{
    delete this;
}

char const* GenericPlugin<ComponentRegistry>::GetName()
{
    return name_.c_str();
}

vexal::VOKAReturn_t GenericPlugin<ComponentRegistry>::RegisterSimulationForPhase(vexal::Plexon*, uint32_t)
{
    return vexal::VOKA_STATUS_OK;
}

bool GenericPlugin<ComponentRegistry>::SupportsRegistrationPhase(uint32_t phase)
{
    return phase == 0;
}

vexal::VOKAReturn_t GenericPlugin<ComponentRegistry>::SetRegistrationPhases(std::set<uint32_t> const&)
{
    return vexal::VOKA_STATUS_OK;
}

bool GenericPlugin<ComponentRegistry>::reportError(char const* format, ...)
{
    std::fprintf(stderr, msg::plugins::kPluginErrorPrefix, name_.c_str());
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(stderr, format, arguments);
    va_end(arguments);
    std::fputc('\n', stderr);
    return false;
}

}  // namespace zg
