#include "Framework/trace/plugins/ToggleRUVOVisitor.h"

#include <cstring>

namespace ToggleInterface {

ToggleRUVOVisitor::~ToggleRUVOVisitor() = default;

void ToggleRUVOVisitor::visit(char const* name, vexal::Plexon* component)
{
    char const* prefix = ToggleRUVOInterface::IFNAME();
    if (name == nullptr || component == nullptr || std::strncmp(name, prefix, std::strlen(prefix)) != 0)
        return;
    vexal::Plexon* unit = component->ObtainInterface(prefix, ToggleRUVOInterface::IFREVISION(), nullptr);
    if (unit != nullptr)
        units_.push_back(static_cast<ToggleRUVOInterface*>(unit));
}

}  // namespace ToggleInterface
