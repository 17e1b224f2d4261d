#include "Framework/zg/interfaces/PlexonRegistry.h"

#include "Framework/zg/interfaces/Messages.h"

#include <cstdio>

namespace vexal {

char const* PlexonRegistryIF::IFNAME()
{
    return "vexal.PlexonRegistry";
}
uint32_t PlexonRegistryIF::IFREVISION()
{
    return 0;
}

PlexonRegistryIF::~PlexonRegistryIF() = default;

PlexonRegistry::PlexonRegistry(char const* name, bool alsoAsRegistry) : m_name(name ? name : "")
{
    RegisterInterface(Plexon::IFNAME(), Plexon::IFREVISION(), this);
    if (alsoAsRegistry)
        RegisterInterface(PlexonRegistryIF::IFNAME(), PlexonRegistryIF::IFREVISION(), this);
}

PlexonRegistry::~PlexonRegistry() = default;

Plexon* PlexonRegistry::ObtainInterface(char const* name, uint32_t minRevision, uint32_t* actualRevision)
{
    if (!name || !*name)
        return nullptr;
    auto it = m_entries.find(name);
    if (it == m_entries.end())
        return nullptr;
    Entry const& entry = it->second;
    if (entry.revision >= minRevision) {
        if (actualRevision)
            *actualRevision = entry.revision;
        return entry.interface;
    }
    if (m_hintOn)
        std::fprintf(stderr, zg::msg::kNewerRevisionRequested, minRevision, name, entry.revision, m_hint ? m_hint : "");
    return nullptr;
}

void PlexonRegistry::RegisterInterface(char const* name, uint32_t revision, Plexon* interface)
{
    if (!interface || !name || !*name)
        return;
    auto it = m_entries.find(name);
    if (it == m_entries.end()) {
        m_entries.emplace(name, Entry{name, revision, interface});
        return;
    }
    if (revision >= it->second.revision) {
        it->second.revision = revision;
        it->second.interface = interface;
    }
}

void PlexonRegistry::UnregisterInterface(char const* name)
{
    if (name)
        m_entries.erase(name);
}

void PlexonRegistry::EnumerateInterfaces(Visitor& visitor)
{
    for (auto const& item : m_entries)
        visitor.visit(item.second.name.c_str(), item.second.revision);
}

char const* PlexonRegistry::GetName()
{
    return m_name.c_str();
}

void PlexonRegistry::SetRevisionErrorHint(char const* hint)
{
    m_hint = hint;
    m_hintOn = true;
}

}  // namespace vexal
