/*
 * Maps one slab-sized window of addresses onto host memory page by page and tells listed masters
 * when a page is written or claimed. A single anchor, a host pointer with its offset in the slab,
 * places the window; each view keeps the served and refused page bits of one slab index that
 * shares it. access() tests the served bit and on a miss goes through verify(), which asks the
 * master for a grant that recordGrant() checks and publishes. The retire functions withdraw those
 * bits and send notices. Served bits are read without the lock, while lists and claim bits are
 * used under it.
 */
#include "Framework/pv/zolvar/Slab.h"

#include "Framework/pv/zolvar/OptionalLock.h"

#include <algorithm>
#include <new>
#include <sys/mman.h>
#include <vector>

namespace Zolvar {

// Builds the slab in anonymous pages taken straight from the system and returns null when the
// mapping fails. Such a slab must go through destroy(), since delete does not match this
// allocation.
template <unsigned SlabShift, unsigned PageShift>
Slab<SlabShift, PageShift>* Slab<SlabShift, PageShift>::create(std::uint8_t* anchor, std::uint64_t anchorAddress,
                                                               bool locking)
{
    void* const memory = mmap(nullptr, sizeof(Slab), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        return nullptr;
    return new (memory) Slab(anchor, anchorAddress, locking);
}

template <unsigned SlabShift, unsigned PageShift>
void Slab<SlabShift, PageShift>::destroy(Slab* slab)
{
    if (slab == nullptr)
        return;
    // The destructor is called by hand because placement new built the object; it has to run while
    // the pages are still mapped.
    slab->~Slab();
    munmap(slab, sizeof(Slab));
}

// The anchor may lie anywhere in the slab. For address 0x14001000 the offset is 0x1000 and the
// first index is 5. A null anchor is allowed: the first usable grant then places the window.
template <unsigned SlabShift, unsigned PageShift>
Slab<SlabShift, PageShift>::Slab(std::uint8_t* anchor, std::uint64_t anchorAddress, bool locking)
    : anchor_(anchor), anchorOffset_(static_cast<std::ptrdiff_t>(anchorAddress & (kSize - 1))), locking_(locking),
      pageBits_(), viewCount_(0), views_()
{
    addIndex(anchorAddress >> SlabShift);
}

template <unsigned SlabShift, unsigned PageShift>
bool Slab<SlabShift, PageShift>::addIndex(std::uint64_t index)
{
    // Adding an index twice succeeds without using a second place.
    if (view(index << SlabShift) != nullptr)
        return true;
    std::size_t const count = viewCount_.load(std::memory_order_relaxed);
    if (count == kMaxIndices)
        return false;
    View& added = views_[count];
    added.index = index;
    for (std::size_t word = 0; word < kPages / 64; ++word) {
        added.served[word].store(0, std::memory_order_relaxed);
        added.refused[word].store(0, std::memory_order_relaxed);
    }
    // The view is filled before the count is released, so a reader that sees the new count also
    // sees cleared bits and the right index. No lock is taken here, so calls to addIndex() must
    // not overlap each other.
    viewCount_.store(count + 1, std::memory_order_release);
    return true;
}

template <unsigned SlabShift, unsigned PageShift>
typename Slab<SlabShift, PageShift>::View const* Slab<SlabShift, PageShift>::view(std::uint64_t address) const
{
    std::uint64_t const index = address >> SlabShift;
    std::size_t const count = viewCount_.load(std::memory_order_acquire);
    for (std::size_t at = 0; at < count; ++at) {
        if (views_[at].index == index)
            return &views_[at];
    }
    return nullptr;
}

// Tells without a lock whether the whole span can be reached directly. Length 0 is tested as one
// byte.
template <unsigned SlabShift, unsigned PageShift>
bool Slab<SlabShift, PageShift>::served(std::uint64_t address, std::uint64_t length) const
{
    View const* const pages = view(address);
    if (pages == nullptr)
        return false;
    std::uint64_t const offset = address & (kSize - 1);
    std::uint64_t const last = length == 0 ? offset : offset + (length - 1);
    // A span may not leave the slab: 8 bytes at offset 0x3FFFFFC would end at 0x4000003, beyond
    // the last offset 0x3FFFFFF.
    if (last >= kSize)
        return false;
    for (std::uint64_t page = offset >> PageShift; page <= last >> PageShift; ++page) {
        // Page 70, for example, is bit 6 of word 1.
        if (((pages->served[page / 64].load(std::memory_order_acquire) >> (page % 64)) & 1U) == 0)
            return false;
    }
    return true;
}

// Judges a grant against the placement of the window and returns whether the page at pageBase
// became served.
template <unsigned SlabShift, unsigned PageShift>
bool Slab<SlabShift, PageShift>::recordGrant(std::uint64_t pageBase, CallBack::SlabGrant const& grant)
{
    View* const pages = view(pageBase);
    if (pages == nullptr)
        return false;
    std::uint64_t const offset = pageBase & (kSize - 1) & ~(kPageSize - 1);
    std::uint64_t const first = offset >> PageShift;
    OptionalLock guard(mutex_, locking_);
    // The first grant of at least one page decides the placement. Later ones, through whichever
    // view, have to agree with it.
    if (anchor_ == nullptr && grant.host != nullptr && grant.bytes >= kPageSize) {
        anchor_ = grant.host;
        anchorOffset_ = static_cast<std::ptrdiff_t>(offset);
    }
    // One anchor serves all pages, so host memory must be laid out like the addresses. If page 2
    // was placed at host H, page 5 is accepted only at H + 0x3000.
    bool const matches = grant.host != nullptr && grant.bytes >= kPageSize && grant.host == pointer(pageBase);
    if (!matches) {
        // Remembered so that verify() fails at once next time instead of asking the platform
        // again.
        pages->refused[first / 64].fetch_or(std::uint64_t(1) << (first % 64), std::memory_order_relaxed);
        return false;
    }
    // Whole pages only, and never past the slab.
    std::uint64_t const room = kSize - offset;
    // A grant of 0x2800 bytes serves two pages; the rest of the third waits for a request of its
    // own.
    std::uint64_t const count = (grant.bytes < room ? grant.bytes : room) >> PageShift;
    // The release pairs with the acquire in served(): whoever sees the bit also sees the anchor
    // that was set before it.
    for (std::uint64_t page = first; page < first + count; ++page)
        pages->served[page / 64].fetch_or(std::uint64_t(1) << (page % 64), std::memory_order_release);
    return true;
}

// Makes every page of the span served, or returns false at the first page that cannot be. A grant
// may cover several pages, in which case the following rounds find their bits already set. Pages
// granted before a failure stay served.
template <unsigned SlabShift, unsigned PageShift>
bool Slab<SlabShift, PageShift>::verify(std::uint64_t address, std::uint64_t length, DMI::Master* master)
{
    View const* const pages = view(address);
    if (pages == nullptr || master == nullptr)
        return false;
    std::uint64_t const offset = address & (kSize - 1);
    std::uint64_t const last = length == 0 ? offset : offset + (length - 1);
    if (last >= kSize)
        return false;
    std::uint64_t const slabBase = address & ~(kSize - 1);
    for (std::uint64_t page = offset >> PageShift; page <= last >> PageShift; ++page) {
        std::uint64_t const bit = std::uint64_t(1) << (page % 64);
        if ((pages->served[page / 64].load(std::memory_order_acquire) & bit) != 0)
            continue;
        if ((pages->refused[page / 64].load(std::memory_order_relaxed) & bit) != 0)
            return false;
        std::uint64_t const pageBase = slabBase + (page << PageShift);
        // The grant may send a bus request: no Zolvar lock is held here.
        if (!recordGrant(pageBase, master->grantSlabMemory(pageBase, kPageSize)))
            return false;
    }
    return true;
}

template <unsigned SlabShift, unsigned PageShift>
Slab<SlabShift, PageShift>::~Slab()
{
    // Empties the lists so that no master stays linked to a slab that is gone. The guard ends with
    // this body, before the mutex itself is destroyed.
    OptionalLock guard(mutex_, locking_);
    this->clearAll();
}

template <unsigned SlabShift, unsigned PageShift>
void Slab<SlabShift, PageShift>::remove(Element* element)
{
    // Page notices run under this lock too, so while locking is on, no notice is still calling the
    // master once this returns.
    OptionalLock guard(mutex_, locking_);
    this->unlink(element);
}

// Returns the host pointer for address, or null with the page fields of request left untouched. A
// served page needs no lock for the lookup; the mode then decides what happens to the page's list,
// and a mode that matches no branch only looks up.
template <unsigned SlabShift, unsigned PageShift>
std::uint8_t* Slab<SlabShift, PageShift>::access(std::uint64_t address, DMI::PageRequest& request, int mode)
{
    DMI::Master* const requester = request.master;
    if (!served(address, 1) && !verify(address, 1, requester))
        return nullptr;
    std::uint64_t const offset = address & (kSize - 1);
    std::size_t const page = static_cast<std::size_t>(offset >> PageShift);
    request.pageBase = address & ~(kPageSize - 1);
    request.pageSize = kPageSize;
    request.pageHost = pointer(request.pageBase);
    if (mode == kAccessExclusiveClaim) {
        OptionalLock guard(mutex_, locking_);
        // Each exclusive claim is announced, whatever the page's claim bit says, and the requester
        // is left out.
        for (Element* element = this->head(page); element != nullptr; element = element->next()) {
            if (element->object() != requester)
                element->object()->pageClaimed(request.pageBase, kPageSize);
        }
        if (requester != nullptr) {
            // A master can be on one list at a time, so one that is already listed is not inserted
            // again.
            if (!requester->listed())
                this->insertHead(page, requester);
            requester->exclusiveMark = true;
        }
    } else if (mode == kAccessPageClaim) {
        OptionalLock guard(mutex_, locking_);
        std::uint64_t& word = pageBits_[page / 64];
        std::uint64_t const bit = std::uint64_t(1) << (page % 64);
        // The bit says that this page's claim has been announced and no write has followed. Claim,
        // claim, write, write therefore gives one pageClaimed and one pageWritten, the latter from
        // notifyWrite(). Here a requester that is already on this list is told as well.
        if ((word & bit) == 0) {
            for (Element* element = this->head(page); element != nullptr; element = element->next())
                element->object()->pageClaimed(request.pageBase, kPageSize);
            word |= bit;
        }
        if (requester != nullptr && !requester->listed())
            this->insertHead(page, requester);
    } else if (mode == kAccessRegister && requester != nullptr) {
        // Leaving takes the lock of the list it leaves, perhaps this one.
        requester->leave();
        OptionalLock guard(mutex_, locking_);
        this->insertHead(page, requester);
    }
    return pointer(address);
}

// Announces a write, but only the first one after a page claim, because the claim bit is cleared
// with the notice. Every master on the list is told, including the writer if it is listed.
template <unsigned SlabShift, unsigned PageShift>
void Slab<SlabShift, PageShift>::notifyWrite(std::uint64_t pageBase, std::uint64_t pageIndex, DMI::Master* master,
                                             bool registerMaster)
{
    // The mask lets a caller pass a page number counted from address zero.
    std::size_t const page = static_cast<std::size_t>(pageIndex & (kPages - 1));
    OptionalLock guard(mutex_, locking_);
    std::uint64_t& word = pageBits_[page / 64];
    std::uint64_t const bit = std::uint64_t(1) << (page % 64);
    if ((word & bit) != 0) {
        for (Element* element = this->head(page); element != nullptr; element = element->next())
            element->object()->pageWritten(pageBase, kPageSize);
        word &= ~bit;
    }
    // Done after the notices, so a master that joins here is not told of this same write.
    if (registerMaster && master != nullptr && !master->listed())
        this->insertHead(page, master);
}

template <unsigned SlabShift, unsigned PageShift>
void Slab<SlabShift, PageShift>::clearExclusive(std::uint64_t address)
{
    std::size_t const page = static_cast<std::size_t>((address & (kSize - 1)) >> PageShift);
    // Targets are called after the lock is released: they may reach this slab.
    DMI::ExclusiveTarget* inlineTargets[8];
    std::vector<DMI::ExclusiveTarget*> moreTargets;
    std::size_t count = 0;
    {
        OptionalLock guard(mutex_, locking_);
        for (Element* element = this->head(page); element != nullptr; element = element->next()) {
            DMI::Master* const master = element->object();
            if (!master->exclusiveMark)
                continue;
            // Cleared under the lock before the target is called, so two threads clearing the same
            // page report a mark once. A master without a target still loses its mark.
            master->exclusiveMark = false;
            if (master->exclusiveTarget == nullptr)
                continue;
            // The first eight targets stay on the stack; the ninth, with count 8, becomes
            // moreTargets[0].
            if (count < 8)
                inlineTargets[count] = master->exclusiveTarget;
            else
                moreTargets.push_back(master->exclusiveTarget);
            ++count;
        }
    }
    for (std::size_t index = 0; index < count; ++index)
        (index < 8 ? inlineTargets[index] : moreTargets[index - 8])->exclusiveCleared();
}

// Tests the half-open host range [begin, end) against the window. An unplaced slab overlaps
// nothing, and ranges that only touch do not overlap.
template <unsigned SlabShift, unsigned PageShift>
bool Slab<SlabShift, PageShift>::overlapsHost(std::uint8_t const* begin, std::uint8_t const* end) const
{
    if (anchor_ == nullptr)
        return false;
    // As integers: the window start may lie before the anchor's allocation.
    std::uintptr_t const window =
        reinterpret_cast<std::uintptr_t>(anchor_) - static_cast<std::uintptr_t>(anchorOffset_);
    std::uintptr_t const first = reinterpret_cast<std::uintptr_t>(begin);
    std::uintptr_t const last = reinterpret_cast<std::uintptr_t>(end);
    return first < window + kSize && window < last;
}

// Takes the whole slab out of service for good measure of all its views: bits first, then notices,
// then the lists.
template <unsigned SlabShift, unsigned PageShift>
void Slab<SlabShift, PageShift>::retire()
{
    OptionalLock guard(mutex_, locking_);
    std::size_t const count = viewCount_.load(std::memory_order_acquire);
    for (std::size_t at = 0; at < count; ++at) {
        for (std::size_t word = 0; word < kPages / 64; ++word) {
            // Refusals are set before the served bits are released as cleared. A thread that finds
            // a served bit gone in verify() then also finds the refusal and asks for no new grant.
            views_[at].refused[word].store(~std::uint64_t(0), std::memory_order_relaxed);
            views_[at].served[word].store(0, std::memory_order_release);
        }
    }
    for (std::size_t page = 0; page < kPages; ++page) {
        for (Element* element = this->head(page); element != nullptr; element = element->next()) {
            // Masters may know the page by the address of any view, so each address is announced.
            // With indices 1 and 17, page 3 is reported as 0x4003000 and 0x44003000.
            for (std::size_t at = 0; at < count; ++at)
                element->object()->pageWritten((views_[at].index << SlabShift) | (std::uint64_t(page) << PageShift),
                                               kPageSize);
        }
    }
    for (std::uint64_t& word : pageBits_)
        word = 0;
    // Listed masters are free to join the lists of the slab that replaces this one.
    this->clearAll();
}

// Withdraws the pages first to last, both included, from one view, or from all when pages is null.
// The caller holds the lock. Unlike retire(), it clears the refusals too, so the next access asks
// for a new grant.
template <unsigned SlabShift, unsigned PageShift>
void Slab<SlabShift, PageShift>::retirePages(std::uint64_t first, std::uint64_t last, View* pages)
{
    std::size_t const count = viewCount_.load(std::memory_order_acquire);
    for (std::size_t at = 0; at < count; ++at) {
        View& each = views_[at];
        if (pages != nullptr && pages != &each)
            continue;
        for (std::uint64_t page = first; page <= last; ++page) {
            std::uint64_t const bit = std::uint64_t(1) << (page % 64);
            each.served[page / 64].fetch_and(~bit, std::memory_order_release);
            each.refused[page / 64].fetch_and(~bit, std::memory_order_relaxed);
        }
    }
    for (std::uint64_t page = first; page <= last; ++page) {
        for (Element* element = this->head(static_cast<std::size_t>(page)); element != nullptr;
             element = element->next()) {
            for (std::size_t at = 0; at < count; ++at) {
                // Only addresses whose bits were withdrawn are announced.
                if (pages == nullptr || pages == &views_[at])
                    element->object()->pageWritten((views_[at].index << SlabShift) | (page << PageShift), kPageSize);
            }
        }
    }
    // A slab that serves no page any more (the memory it was placed by went)
    // is placed anew by the next grant; what it refused was judged by the old
    // placement.
    for (std::size_t at = 0; at < count; ++at) {
        for (std::atomic<std::uint64_t> const& word : views_[at].served) {
            // One page still served in any view depends on the anchor, so the placement must stay.
            if (word.load(std::memory_order_relaxed) != 0)
                return;
        }
    }
    // recordGrant() places the window only while the anchor is null.
    anchor_ = nullptr;
    anchorOffset_ = 0;
    for (std::size_t at = 0; at < count; ++at) {
        for (std::atomic<std::uint64_t>& word : views_[at].refused)
            word.store(0, std::memory_order_relaxed);
    }
}

// Withdraws the pages backed by the host range [begin, end) in all views and returns whether the
// range met the window. The range is clipped to the window first, so the page numbers stay inside
// the slab.
template <unsigned SlabShift, unsigned PageShift>
bool Slab<SlabShift, PageShift>::retireHost(std::uint8_t const* begin, std::uint8_t const* end)
{
    OptionalLock guard(mutex_, locking_);
    if (anchor_ == nullptr)
        return false;
    // As integers: the window may start before the anchor's allocation.
    std::uintptr_t const window =
        reinterpret_cast<std::uintptr_t>(anchor_) - static_cast<std::uintptr_t>(anchorOffset_);
    std::uintptr_t const first = std::max(reinterpret_cast<std::uintptr_t>(begin), window);
    std::uintptr_t const last = std::min(reinterpret_cast<std::uintptr_t>(end), window + kSize);
    if (first >= last)
        return false;
    // end is exclusive and the last page inclusive, hence the minus one. Window offsets 0x1800 up
    // to 0x3000 withdraw pages 1 and 2; a page that is only partly covered goes entirely.
    retirePages((first - window) >> PageShift, (last - 1 - window) >> PageShift, nullptr);
    return true;
}

// Withdraws an address range, last included, from the one view that holds first. Other views of
// the same host memory keep their pages.
template <unsigned SlabShift, unsigned PageShift>
void Slab<SlabShift, PageShift>::retireAddresses(std::uint64_t first, std::uint64_t last)
{
    View* const pages = view(first);
    if (pages == nullptr || last < first)
        return;
    OptionalLock guard(mutex_, locking_);
    // The part beyond this slab is ignored: 0x4001000 to 0x9000000 is cut at 0x7FFFFFF and
    // withdraws pages 1 to 16383.
    std::uint64_t const slabLast = first | (kSize - 1);
    retirePages((first & (kSize - 1)) >> PageShift, (std::min(last, slabLast) & (kSize - 1)) >> PageShift, pages);
}

// Lets verify() ask again for pages that were turned down; served pages are not affected. It does
// not tell a refused grant from the refusal that retire() sets, so both are lifted.
template <unsigned SlabShift, unsigned PageShift>
void Slab<SlabShift, PageShift>::forgetRefusals()
{
    std::size_t const count = viewCount_.load(std::memory_order_acquire);
    for (std::size_t at = 0; at < count; ++at) {
        for (std::atomic<std::uint64_t>& word : views_[at].refused)
            word.store(0, std::memory_order_relaxed);
    }
}

// The member definitions are in this source file, so a slab shape needs an instantiation here to
// be linked from elsewhere. 26 and 12 are kSlabShift and kPageShift: 64 MiB in 4 KiB pages.
template class Slab<26, 12>;

}  // namespace Zolvar
