#ifndef FRAMEWORK_PV_MEMORY_ACCESSMODES_H
#define FRAMEWORK_PV_MEMORY_ACCESSMODES_H

#include "Framework/zg/ports/PVTypes.h"

#include <cstdint>

namespace pv {

/// The direction an owner sets with "setAccess".
enum accessType : std::uint32_t
{
    ACCESSTYPE_READ = 0,
    ACCESSTYPE_WRITE = 1,
    ACCESSTYPE_READ_WRITE = 2,
};

/// How a bus slave serves an address range in one direction. Kept four bits
/// wide in a page's block flags; any value of 3 or more behaves as ignore.
enum accessMode : std::uint32_t
{
    /// The slave reads and writes storage itself and may grant direct memory.
    ACCESSMODE_MEMORY = 0,
    /// The access goes to the owner through the slave's "device" port.
    ACCESSMODE_DEVICE = 1,
    /// The access completes with status 2.
    ACCESSMODE_ABORT = 2,
    /// Reads return zeros, writes are dropped, status 1.
    ACCESSMODE_IGNORE = 3,
};

}  // namespace pv

#endif
