#include "Framework/engine/GlobalSystemAttributes.h"

#include "Framework/zg/support/GlobStyleMatch.h"

#include <atomic>

namespace global_system_attributes_detail {
std::atomic<GlobalSystemAttributes*> instance{nullptr};
}

GlobalSystemAttributes::GlobalSystemAttributes()
{
    global_system_attributes_detail::instance.store(this, std::memory_order_release);
}

GlobalSystemAttributes::~GlobalSystemAttributes()
{
    global_system_attributes_detail::instance.store(nullptr, std::memory_order_release);
}

void GlobalSystemAttributes::hideParameters(std::string const& pattern)
{
    if (!pattern.empty())
        entries_.emplace_back(pattern, false);
}

void GlobalSystemAttributes::showParameters(std::string const& pattern)
{
    if (!pattern.empty())
        entries_.emplace_back(pattern, true);
}

bool GlobalSystemAttributes::isParameterShown(std::string const& name)
{
    if (name.empty())
        return false;
    bool shown = true;
    for (auto const& [pattern, show] : entries_)
        if (GlobStyleMatch(pattern, name))
            shown = show;
    return shown;
}

GlobalSystemAttributes* GlobalSystemAttributes::getInstance()
{
    return global_system_attributes_detail::instance.load(std::memory_order_acquire);
}

void Meridan_GlobalSystemAttributes::configure() {}
