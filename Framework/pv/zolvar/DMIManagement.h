#ifndef FRAMEWORK_PV_ZOLVAR_DMIMANAGEMENT_H
#define FRAMEWORK_PV_ZOLVAR_DMIMANAGEMENT_H

#include <cstdint>

namespace Zolvar {
namespace CallBack {

/// Host memory that the platform grants for a slab: host points at the byte of
/// the slab's base address, and bytes says how far from there the block is RAM
/// that reads and writes alike reach (at most the slab size). The cache serves
/// direct accesses only inside [base, base + bytes). {nullptr, 0}: no grant.
struct SlabGrant
{
    std::uint8_t* host;
    std::uint64_t bytes;
};

/// The direct-memory callbacks of a Zolvar master. Slot order is fixed.
class DMIManagement
{
public:
    virtual ~DMIManagement();

    /// Asks the platform for the host memory of the slab at base (slab aligned;
    /// size is the slab size). Called with no Zolvar lock held, from the thread
    /// that first touches the slab; may send a bus request. The grant must hold
    /// only memory that stays valid for the life of the process's cache.
    virtual SlabGrant grantSlabMemory(std::uint64_t base, std::uint64_t size);

    /// Another master wrote the page [base, base + size). Runs under the slab's
    /// lock: must not call back into the same slab.
    virtual void pageWritten(std::uint64_t base, std::uint64_t size);

    /// Another master claimed the page [base, base + size) (exclusive or page
    /// claim). Runs under the slab's lock: must not call back into the slab.
    virtual void pageClaimed(std::uint64_t base, std::uint64_t size);
};

}  // namespace CallBack
}  // namespace Zolvar

#endif
