#ifndef FRAMEWORK_PV_ZOLVAR_DMIMANAGEMENT_H
#define FRAMEWORK_PV_ZOLVAR_DMIMANAGEMENT_H

#include <cstdint>

namespace Zolvar {
namespace CallBack {

/// Host memory that the platform grants at an address: host points at the
/// byte of that address, and bytes says how far from there the block is
/// memory that reads and writes alike reach directly (RAM). {nullptr, 0}: no
/// grant (device memory, read-only memory, no direct access).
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

    /// Asks the platform for the host memory at base (a page base; size is
    /// the page size), as a direct-memory request of this master would get
    /// it: the read and the write pointer must be the same memory, else no
    /// grant. The cache calls it once per page and slab index it serves, with
    /// no Zolvar lock held, from the thread that first touches the page; it
    /// may send a bus request. The memory must stay valid as long as the
    /// process's cache lives.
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
