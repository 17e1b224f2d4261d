#ifndef FRAMEWORK_PV_ZOLVAR_SLAB_H
#define FRAMEWORK_PV_ZOLVAR_SLAB_H

#include "Framework/pv/zolvar/ArrayOfMixinList.h"
#include "Framework/pv/zolvar/DMIMaster.h"

#include <atomic>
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
    kAccessRegister = 3,        // list the requester on this page (leaving any other), no claim
};

/// One served slab of 2^SlabShift bytes in pages of 2^PageShift bytes: where
/// the platform's memory for it lies in the host and, per page, the masters
/// holding direct pointers into that page.
///
/// The slab hands out a host pointer only for a page that the platform itself
/// granted at exactly that host position, for the slab index the address
/// belongs to (the slab's own index or an alias of it): a slab that is only
/// partly RAM, holds two slaves, or whose alias is not the same memory serves
/// those pages through the bus instead, so no direct pointer runs past a
/// slave's storage. Each page is granted once per index (verify); a page the
/// platform refuses or grants elsewhere stays refused until a slave changes
/// its modes or storage (forgetRefusals). A page stops being served when the
/// platform changes what lies behind it (retireHost, retireAddresses) and is
/// asked for again on its next access. The memory belongs to the devices that granted it. The bookkeeping object
/// comes from the operating system's page allocator (create/destroy).
template <unsigned SlabShift, unsigned PageShift>
class Slab : public ArrayOfMixinList::Element<DMI::Master>::ArrayOfLists<(std::size_t(1) << (SlabShift - PageShift))>
{
public:
    static constexpr std::uint64_t kSize = std::uint64_t(1) << SlabShift;
    static constexpr std::uint64_t kPageSize = std::uint64_t(1) << PageShift;
    static constexpr std::size_t kPages = std::size_t(1) << (SlabShift - PageShift);
    /// The slab's own index and up to eight aliases.
    static constexpr std::size_t kMaxIndices = 9;

    using Element = ArrayOfMixinList::Element<DMI::Master>;

    /// anchor: the host pointer the platform granted for the page at
    /// anchorAddress (which places the whole slab in the host: the other
    /// pages are served only where the platform grants them in line with it);
    /// the slab is made for that address's index. locking: take the slab
    /// mutex for the page lists. Null when the operating system has no memory.
    static Slab* create(std::uint8_t* anchor, std::uint64_t anchorAddress, bool locking);
    static void destroy(Slab* slab);

    Slab(std::uint8_t* anchor, std::uint64_t anchorAddress, bool locking);
    ~Slab() override;

    /// Unlinks element under the slab mutex (when locking).
    void remove(Element* element) override;

    /// Lets the slab serve another slab index (an alias). Only before the
    /// slab is published under that index; false when kMaxIndices are taken.
    bool addIndex(std::uint64_t index);

    /// Whether every page of [address, address + length) is granted for the
    /// address's index. Lock-free.
    bool served(std::uint64_t address, std::uint64_t length) const;

    /// Asks master for the pages of [address, address + length) not granted
    /// yet (with no Zolvar lock held) and records each answer: a grant at
    /// this slab's host position serves the pages it covers, anything else
    /// refuses the page. Returns served(address, length) afterwards.
    bool verify(std::uint64_t address, std::uint64_t length, DMI::Master* master);

    /// Records a grant of host for the bytes from pageBase (a page base of
    /// the slab's index or alias); returns whether it matched this slab.
    bool recordGrant(std::uint64_t pageBase, CallBack::SlabGrant const& grant);

    /// The host pointer of a served address.
    std::uint8_t* pointer(std::uint64_t address) const
    {
        return anchor_ + (static_cast<std::ptrdiff_t>(address & (kSize - 1)) - anchorOffset_);
    }

    /// The host pointer of address, or null when its page is not served and
    /// request.master cannot get it granted. Fills request with the page's
    /// base, size and host pointer, and registers request.master as mode says.
    std::uint8_t* access(std::uint64_t address, DMI::PageRequest& request, int mode);

    /// The page was written by master: sends the page-written notices when the
    /// page is claimed and clears the claim; with registerMaster lists the
    /// master on the page when it is in no list.
    void notifyWrite(std::uint64_t pageBase, std::uint64_t pageIndex, DMI::Master* master, bool registerMaster);

    /// Clears the exclusive marks of the masters listed on the page of address
    /// and calls their exclusive targets after the slab lock is released.
    void clearExclusive(std::uint64_t address);

    /// Whether the slab's host window (where its pages would lie in the host)
    /// overlaps [begin, end).
    bool overlapsHost(std::uint8_t const* begin, std::uint8_t const* end) const;

    /// Stops serving for good, because memory the slab points into is being
    /// freed: every page of every index is refused from now on (hostPointer
    /// and access return null), the masters listed on its pages get a
    /// page-written notice for each index (so they drop their pointers) and
    /// leave the lists. The object itself stays valid for threads that still
    /// hold it.
    void retire();

    /// Stops serving the pages whose host bytes meet [begin, end), under
    /// every index of the slab, because the platform changed what lies
    /// there (modes, storage, a device's revocation): the masters listed on
    /// them get a page-written notice for each index (so they drop their
    /// pointers), and each page is asked for again on its next access. A slab
    /// left serving no page is placed in the host anew by the next grant (the
    /// memory that placed it may be gone). Returns whether any page of the
    /// slab's host window met the range.
    bool retireHost(std::uint8_t const* begin, std::uint8_t const* end);

    /// As retireHost, for the pages of [first, last] of the index of first
    /// (a change of the bus map there); last is cut at the slab's end.
    void retireAddresses(std::uint64_t first, std::uint64_t last);

    /// Forgets every refused page, so that its next access asks the platform
    /// again (a page that was not memory may have become memory).
    void forgetRefusals();

    bool pageClaimed(std::uint64_t pageIndex) const { return (pageBits_[pageIndex / 64] >> (pageIndex % 64)) & 1U; }

private:
    /// Granted and refused pages of one slab index.
    struct View
    {
        std::uint64_t index;
        std::atomic<std::uint64_t> served[kPages / 64];
        std::atomic<std::uint64_t> refused[kPages / 64];
    };

    View const* view(std::uint64_t address) const;
    /// Clears the served and refused bits of pages [first, last] in `pages`
    /// (every view when null) and tells the masters listed on them; unplaces
    /// a slab that serves nothing afterwards. Under the slab mutex.
    void retirePages(std::uint64_t first, std::uint64_t last, View* pages);
    View* view(std::uint64_t address) { return const_cast<View*>(static_cast<Slab const*>(this)->view(address)); }

    /// Where the slab lies in the host: null while it serves no page (after
    /// every page was retired), until the next grant places it. Written under
    /// the mutex; read without it only for served pages.
    std::uint8_t* anchor_;
    std::ptrdiff_t anchorOffset_;  // of the anchor's page in the slab
    bool locking_;
    std::mutex mutex_;
    std::uint64_t pageBits_[kPages / 64];
    std::atomic<std::size_t> viewCount_;  // views below it are complete
    View views_[kMaxIndices];
};

extern template class Slab<26, 12>;

}  // namespace Zolvar

#endif
