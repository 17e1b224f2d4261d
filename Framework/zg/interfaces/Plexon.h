#ifndef FRAMEWORK_ZG_INTERFACES_PLEXON_H
#define FRAMEWORK_ZG_INTERFACES_PLEXON_H

#include "Framework/zg/support/Export.h"

#include <cstdint>

namespace vexal {

/// Base of every interface that crosses a library or plug-in boundary.
///
/// A caller asks an object for an interface by name and lowest acceptable
/// revision and converts the result to the class the name stands for. The
/// result is not reference-counted; it lives as long as the object that gave it.
class KELVANE_EXPORT Plexon
{
public:
    static char const* IFNAME();
    static uint32_t IFREVISION();

    Plexon() = default;
    Plexon(Plexon const&) = default;
    Plexon(Plexon&&) = default;
    // Interfaces carry no data: assignment copies nothing.
    Plexon& operator=(Plexon const&) { return *this; }
    Plexon& operator=(Plexon&&) noexcept { return *this; }
    virtual ~Plexon();

    /// The interface `name` at revision `minRevision` or newer, or null. When an
    /// interface is returned and `actualRevision` is not null, the revision the
    /// object offers is stored through it.
    virtual Plexon* ObtainInterface(char const* name, uint32_t minRevision, uint32_t* actualRevision) = 0;
};

}  // namespace vexal

#endif
