#ifndef FRAMEWORK_ZG_INTERFACES_PLEXONREGISTRY_H
#define FRAMEWORK_ZG_INTERFACES_PLEXONREGISTRY_H

#include "Framework/zg/interfaces/Plexon.h"
#include "Framework/zg/support/Export.h"

#include <cstdint>
#include <map>
#include <string>

namespace vexal {

/// Interface "vexal.PlexonRegistry": a table of named, revisioned interfaces.
class KELVANE_EXPORT PlexonRegistryIF : public Plexon
{
public:
    /// Receives one call per registered interface from EnumerateInterfaces.
    class Visitor
    {
    public:
        virtual ~Visitor() = default;
        virtual void visit(char const* name, uint32_t revision) = 0;
    };

    static char const* IFNAME();
    static uint32_t IFREVISION();

    PlexonRegistryIF() = default;
    PlexonRegistryIF(PlexonRegistryIF const&) = default;
    PlexonRegistryIF(PlexonRegistryIF&&) = default;
    PlexonRegistryIF& operator=(PlexonRegistryIF const&) { return *this; }
    PlexonRegistryIF& operator=(PlexonRegistryIF&&) noexcept { return *this; }
    ~PlexonRegistryIF() override;

    /// Registers `interface` under `name`; an older revision never displaces a
    /// newer one. A null interface or a null or empty name is ignored. The
    /// interface is not owned and must outlive its entry.
    virtual void RegisterInterface(char const* name, uint32_t revision, Plexon* interface) = 0;
    virtual void UnregisterInterface(char const* name) = 0;
    /// Visits the entries in byte-wise order of their names.
    virtual void EnumerateInterfaces(Visitor& visitor) = 0;
    /// The registry's own name, valid while the registry lives.
    virtual char const* GetName() = 0;
};

/// The registry most objects embed to answer ObtainInterface.
///
/// Filled while its owner is constructed and read afterwards; nothing is
/// locked, so queries from other threads must not overlap registration.
class KELVANE_EXPORT PlexonRegistry : public PlexonRegistryIF
{
public:
    /// Registers itself as "vexal.Plexon" revision 0 and, when `alsoAsRegistry`
    /// is set, as "vexal.PlexonRegistry" revision 0.
    PlexonRegistry(char const* name, bool alsoAsRegistry);
    ~PlexonRegistry() override;

    PlexonRegistry(PlexonRegistry const&) = delete;
    PlexonRegistry& operator=(PlexonRegistry const&) = delete;

    Plexon* ObtainInterface(char const* name, uint32_t minRevision, uint32_t* actualRevision) override;
    void RegisterInterface(char const* name, uint32_t revision, Plexon* interface) override;
    void UnregisterInterface(char const* name) override;
    void EnumerateInterfaces(Visitor& visitor) override;
    char const* GetName() override;

    /// Turns on the revision message on standard error for queries asking for a
    /// newer revision than registered; `hint` ends the message and must stay
    /// alive as long as the registry.
    virtual void SetRevisionErrorHint(char const* hint);

private:
    struct Entry
    {
        std::string name;
        uint32_t revision;
        Plexon* interface;
    };

    std::map<std::string, Entry> m_entries;
    std::string m_name;
    bool m_hintOn = false;
    char const* m_hint = nullptr;
};

}  // namespace vexal

#endif
