#include "Framework/zg/interfaces/ComponentRegistry.h"

#include "Framework/zg/interfaces/Messages.h"

namespace zg {

ComponentRegistry::ComponentListVisitor::~ComponentListVisitor() = default;

ComponentRegistry::~ComponentRegistry() = default;

char const* ComponentRegistry::IFNAME()
{
    return "zg.ComponentRegistry";
}

std::uint32_t ComponentRegistry::IFREVISION()
{
    return 0;
}

namespace {

vexal::Plexon* fail(std::string* errorText, char const* message)
{
    if (errorText != nullptr)
        *errorText = message;
    return nullptr;
}

}  // namespace

vexal::Plexon* obtainComponentInterface(vexal::Plexon* holder, char const* componentName, char const* ifName,
                                        std::uint32_t revision, std::uint32_t* actualRevision, std::string* errorText)
{
    if (holder == nullptr)
        return fail(errorText, msg::kRegistryHolderNull);
    if (componentName == nullptr)
        return fail(errorText, msg::kRegistryComponentNameNull);
    if (ifName == nullptr)
        return fail(errorText, msg::kRegistryIfNameNull);
    auto* registry = static_cast<ComponentRegistry*>(
        holder->ObtainInterface(ComponentRegistry::IFNAME(), ComponentRegistry::IFREVISION(), nullptr));
    if (registry == nullptr)
        return fail(errorText, msg::kRegistryNotFound);
    vexal::Plexon* component = registry->findComponent(componentName);
    if (component == nullptr)
        return fail(errorText, msg::kRegistryComponentNotFound);
    vexal::Plexon* answer = component->ObtainInterface(ifName, revision, actualRevision);
    if (answer == nullptr)
        return fail(errorText, msg::kRegistryInterfaceNotFound);
    return answer;
}

}  // namespace zg
