#include "Framework/zg/interfaces/SimpleComponentRegistry.h"

#include <cstring>

namespace zg {

SimpleComponentRegistry::SimpleComponentRegistry(vexal::Plexon* parent) : parent_(parent) {}

SimpleComponentRegistry::~SimpleComponentRegistry() = default;

vexal::Plexon* SimpleComponentRegistry::ObtainInterface(char const* name, std::uint32_t minRevision,
                                                        std::uint32_t* actualRevision)
{
    if (parent_ != nullptr)
        return parent_->ObtainInterface(name, minRevision, actualRevision);
    if (name == nullptr || minRevision != 0)
        return nullptr;
    if (std::strcmp(name, vexal::Plexon::IFNAME()) != 0 && std::strcmp(name, ComponentRegistry::IFNAME()) != 0)
        return nullptr;
    if (actualRevision != nullptr)
        *actualRevision = 0;
    return this;
}

vexal::Plexon* SimpleComponentRegistry::findComponent(char const* name)
{
    if (name == nullptr)
        return nullptr;
    auto it = entries_.find(name);
    return it != entries_.end() ? it->second.component : nullptr;
}

void SimpleComponentRegistry::registerComponent(char const* name, vexal::Plexon* component)
{
    if (name == nullptr || component == nullptr)
        return;
    entries_[name] = Entry{true, 0, component};
}

void SimpleComponentRegistry::unregisterComponent(char const* name)
{
    if (name != nullptr)
        entries_.erase(name);
}

void SimpleComponentRegistry::visitComponents(ComponentListVisitor* visitor)
{
    if (visitor == nullptr)
        return;
    for (auto const& entry : entries_) {
        if (entry.second.visible)
            visitor->visit(entry.first.c_str(), entry.second.component);
    }
}

void SimpleComponentRegistry::hideComponent(char const* name)
{
    if (name == nullptr)
        return;
    auto it = entries_.find(name);
    if (it != entries_.end())
        it->second.visible = false;
}

std::int32_t SimpleComponentRegistry::adjustUseCount(char const* name, std::int32_t delta)
{
    if (name == nullptr)
        return 0;
    auto it = entries_.find(name);
    if (it == entries_.end())
        return 0;
    // Wraps like the 32-bit counter it is instead of overflowing a signed int.
    it->second.useCount =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(it->second.useCount) + static_cast<std::uint32_t>(delta));
    return it->second.useCount;
}

}  // namespace zg
