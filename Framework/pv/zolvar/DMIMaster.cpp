/*
 * Supplies the default behaviour of a master: its callbacks grant no memory and ignore page
 * notices, and destroying it takes it off the page list it is on.
 */
#include "Framework/pv/zolvar/DMIMaster.h"

namespace Zolvar {

namespace CallBack {

DMIManagement::~DMIManagement() = default;

SlabGrant DMIManagement::grantSlabMemory(std::uint64_t, std::uint64_t)
{
    return {nullptr, 0};
}

void DMIManagement::pageWritten(std::uint64_t, std::uint64_t) {}

void DMIManagement::pageClaimed(std::uint64_t, std::uint64_t) {}

}  // namespace CallBack

namespace DMI {

ExclusiveTarget::~ExclusiveTarget() = default;

Master::Master(bool admitted) : admitted(admitted), exclusiveTarget(nullptr), exclusiveMark(false) {}

Master::~Master()
{
    leave();
}

}  // namespace DMI
}  // namespace Zolvar
