#ifndef FRAMEWORK_PV_ZOLVAR_SLAB_H
#define FRAMEWORK_PV_ZOLVAR_SLAB_H

#include "Framework/pv/zolvar/ArrayOfMixinList.h"
#include "Framework/pv/zolvar/DMIMaster.h"

#include <cstddef>
#include <cstdint>
#include <mutex>

namespace Zolvar {

/// How Slab::access registers its requester.
enum SlabAccessMode : int
{
    kAccessCompute = 0,         // only compute the pointers
    kAccessExclusiveClaim = 1,  // tell the page's other masters, list and mark the requester
    kAccessPageClaim = 2,       // claim the page once, then list the requester
};

/// One served slab of 2^SlabShift bytes in pages of 2^PageShift bytes: the host
/// block the platform granted for it and, per page, the masters holding direct
/// pointers into that page. The host block belongs to the memory device that
/// granted it; the slab serves only its first bytes() bytes (the RAM that the
/// grant really covers), so no direct pointer runs past the device's storage.
/// The bookkeeping object comes from the operating system's page allocator
/// (create/destroy), never from the heap.
template <unsigned SlabShift, unsigned PageShift>
class Slab : public ArrayOfMixinList::Element<DMI::Master>::ArrayOfLists<(std::size_t(1) << (SlabShift - PageShift))>
{
public:
    static constexpr std::uint64_t kSize = std::uint64_t(1) << SlabShift;
    static constexpr std::uint64_t kPageSize = std::uint64_t(1) << PageShift;
    static constexpr std::size_t kPages = std::size_t(1) << (SlabShift - PageShift);

    using Lists = ArrayOfMixinList::Element<DMI::Master>::ArrayOfLists<kPages>;
    using Element = ArrayOfMixinList::Element<DMI::Master>;

    /// host: the granted block at the slab's first byte; bytes: how much of it
    /// is RAM (1 to kSize). locking: take the slab mutex on every operation.
    /// Null when the operating system has no memory.
    static Slab* create(std::uint8_t* host, std::uint64_t bytes, bool locking);
    static void destroy(Slab* slab);

    Slab(std::uint8_t* host, std::uint64_t bytes, bool locking);
    ~Slab() override;

    /// Unlinks element under the slab mutex (when locking).
    void remove(Element* element) override;

    /// Whether [address, address + length) lies in the RAM this slab serves;
    /// address is any address of the slab (or of an alias of it).
    bool holds(std::uint64_t address, std::uint64_t length) const
    {
        std::uint64_t const offset = address & (kSize - 1);
        return offset < bytes_ && length <= bytes_ - offset;
    }

    /// The host pointer of address. Fills request with the page's base, size
    /// and host pointer, and registers request.master as mode says. The
    /// caller has checked holds(address, ...).
    std::uint8_t* access(std::uint64_t address, DMI::PageRequest& request, int mode);

    /// The page was written by master: sends the page-written notices when the
    /// page is claimed and clears the claim; with registerMaster lists the
    /// master on the page when it is in no list.
    void notifyWrite(std::uint64_t pageBase, std::uint64_t pageIndex, DMI::Master* master, bool registerMaster);

    /// Clears the exclusive marks of the masters listed on the page of address
    /// and calls their exclusive targets after the slab lock is released.
    void clearExclusive(std::uint64_t address);

    std::uint8_t* hostBase() const { return host_; }
    std::uint64_t bytes() const { return bytes_; }
    bool pageClaimed(std::uint64_t pageIndex) const { return (pageBits_[pageIndex / 64] >> (pageIndex % 64)) & 1U; }

private:
    class Guard;

    std::uint8_t* host_;
    std::uint64_t bytes_;
    bool locking_;
    std::mutex mutex_;
    std::uint64_t pageBits_[kPages / 64];
};

extern template class Slab<26, 12>;

}  // namespace Zolvar

#endif
