#include "Framework/pv/memory/MemoryPage.h"

#include "Framework/pv/memory/BusSlave.h"
#include "Framework/pv/memory/RangeMap.h"
#include "Framework/pv/zolvar/BusMaster.h"
#include "Framework/pv/zolvar/CacheHandle.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <functional>
#include <map>

namespace pv {

namespace {

/// The largest granule shift at which every run boundary inside the page
/// [base, base + 4095] is a granule boundary; 12 when there is none.
template <class T>
std::uint32_t boundaryShift(RangeMap<T> const& map, std::uint64_t base)
{
    std::uint32_t shift = MemoryPage::kPageShift;
    for (auto it = std::next(map.runAt(base)); it != map.end() && it->first <= base + MemoryPage::kOffsetMask; ++it)
        shift = std::min<std::uint32_t>(shift, std::uint32_t(__builtin_ctzll(it->first | MemoryPage::kPageSize)));
    return shift;
}

/// Host byte ranges gathered into runs (neighbouring granules' storage is
/// mostly contiguous) and told to the Zolvar cache as each run ends, so that
/// its slabs stop serving them (Zolvar::BusMaster::retireHost).
class HostRuns
{
public:
    explicit HostRuns(Zolvar::BusMaster* cache) : cache_(cache) {}
    ~HostRuns() { flush(); }
    HostRuns(HostRuns const&) = delete;
    HostRuns& operator=(HostRuns const&) = delete;

    void add(std::uint8_t const* first, std::uint64_t bytes)
    {
        if (cache_ == nullptr || first == nullptr)
            return;
        if (begin_ != nullptr && first == begin_ + length_) {
            length_ += bytes;
            return;
        }
        flush();
        begin_ = first;
        length_ = bytes;
    }

private:
    void flush()
    {
        if (begin_ != nullptr)
            cache_->retireHost(begin_, length_);
        begin_ = nullptr;
        length_ = 0;
    }

    Zolvar::BusMaster* cache_;
    std::uint8_t const* begin_ = nullptr;
    std::uint64_t length_ = 0;
};

}  // namespace

MemoryPage::MemoryPage(std::uint64_t base, BusSlave& slave)
    : base_(base), slave_(&slave), granules_(&single_), readEndpoint_(*this), writeEndpoint_(*this)
{
}

// The endpoints (write first, then read) invalidate the channels still
// attached when they go, after this body.
MemoryPage::~MemoryPage()
{
    delete[] unwritten_;
    delete[] ownValid_;
    if (granules_ != &single_)
        delete[] granules_;
}

void MemoryPage::setGranules(Granule* granules, std::uint32_t shift)
{
    if (granules_ != &single_)
        delete[] granules_;
    granules_ = granules;
    shift_ = shift;
    layoutChanged();
}

void MemoryPage::layoutChanged()
{
    runs_[0].valid = false;
    runs_[1].valid = false;
}

void MemoryPage::flagsSet(std::uint16_t bits)
{
    ++flagSets_;
    runs_[0].clear &= std::uint16_t(~bits);
    runs_[1].clear &= std::uint16_t(~bits);
}

void MemoryPage::flagsCleared(std::uint16_t bits)
{
    runs_[0].marked &= std::uint16_t(~bits);
    runs_[1].marked &= std::uint16_t(~bits);
}

void MemoryPage::split(std::uint32_t shift)
{
    if (shift >= shift_)
        return;
    std::uint32_t const ratioShift = shift_ - shift;
    std::uint32_t const oldCount = granuleCount();
    Granule* const fresh = new Granule[std::size_t(1) << (kPageShift - shift)];
    for (std::uint32_t j = 0; j < oldCount; ++j) {
        Granule const& parent = granules_[j];
        for (std::uint32_t i = 0; i < (1u << ratioShift); ++i) {
            Granule& child = fresh[(j << ratioShift) + i];
            child = parent;
            std::size_t const advance = std::size_t(i) << shift;
            if (child.readStorage)
                child.readStorage += advance;
            if (child.writeStorage)
                child.writeStorage += advance;
        }
    }
    setGranules(fresh, shift);
}

void MemoryPage::applyModes(RangeMap<accessMode> const& modes, std::uint32_t modeShift)
{
    split(boundaryShift(modes, base_));
    std::uint16_t const mask = std::uint16_t(kModeMask << modeShift);
    for (std::uint32_t i = 0, n = granuleCount(); i < n; ++i) {
        std::uint32_t const mode = std::uint32_t(modes.at(base_ + (std::uint64_t(i) << shift_)));
        Granule& g = granules_[i];
        g.flags = std::uint16_t((g.flags & ~mask) | ((std::min<std::uint32_t>(mode, kModeMask) << modeShift) & mask));
    }
    layoutChanged();
}

void MemoryPage::applyReadModes(RangeMap<accessMode> const& modes)
{
    applyModes(modes, kReadModeShift);
}

void MemoryPage::applyWriteModes(RangeMap<accessMode> const& modes)
{
    applyModes(modes, kWriteModeShift);
}

bool MemoryPage::mapIsUniform(RangeMap<accessMode> const& modes) const
{
    return modes.isUniform(base_, base_ + kOffsetMask);
}

void MemoryPage::useFillStorage(MemoryPage const& fill)
{
    Granule& g = granules_[0];
    g.flags |= kBorrowed;
    g.readStorage = fill.granules_[0].readStorage;
    layoutChanged();
}

bool MemoryPage::ownsStorage(std::uint8_t const* storage) const
{
    std::less_equal<std::uint8_t const*> const notAfter;
    return own_ && storage && notAfter(own_, storage) && !notAfter(own_ + kPageSize, storage);
}

void MemoryPage::deriveStorage(RangeMap<StorageRegion> const& regions, bool newPage, MemoryPage const& fill)
{
    (void)newPage;
    std::uint32_t const regionShift = boundaryShift(regions, base_);
    latencyKnown_ = regionShift == kPageShift;
    if (latencyKnown_) {
        StorageRegion const& region = regions.at(base_);
        readLatency_ = region.readLatency;
        writeLatency_ = region.writeLatency;
    }
    split(regionShift);
    std::uint64_t const size = granuleSize();
    for (std::uint32_t i = 0, n = granuleCount(); i < n; ++i) {
        std::uint64_t const offset = std::uint64_t(i) << shift_;
        std::uint64_t const address = base_ + offset;
        StorageRegion const& region = regions.at(address);
        std::uint8_t* const provided = region.kind == StorageRegion::kNone ? nullptr : region.hostAddress(address);
        traceDirect(kTraceSetStorage, address, size, provided);

        Granule& g = granules_[i];
        std::uint8_t const* read = g.readStorage;
        std::uint16_t borrowed = g.flags & kBorrowed;
        if (region.hasRead()) {
            read = provided;
            borrowed = 0;
        } else if (!ownsStorage(read)) {
            // Not provided (any more): the page's own bytes where it has
            // written them, else the fill, so that nothing written is lost
            // and no granule reads through a null pointer.
            if (reclaimOwn(offset, size, fill)) {
                read = own_ + offset;
                borrowed = 0;
            } else {
                read = fill.readStorage(offset);
                borrowed = read ? kBorrowed : 0;
            }
        }
        std::uint8_t* write = g.writeStorage;
        if (region.hasWrite())
            write = provided;
        else if (!ownsStorage(write))
            write = reclaimOwn(offset, size, fill) ? own_ + offset : nullptr;

        // Only a pointer that existed can have been handed out.
        Range const range{address, address + size - 1};
        if (g.readStorage != nullptr && read != g.readStorage)
            revokeReadDirect(range);
        if (g.writeStorage != nullptr && write != g.writeStorage)
            revokeWriteDirect(range);
        g.readStorage = read;
        g.writeStorage = write;
        g.flags = std::uint16_t((g.flags & ~kBorrowed) | borrowed);
        layoutChanged();
    }
}

std::uint8_t* MemoryPage::ownStorage(bool chunkAllowed)
{
    if (!own_) {
        own_ = slave_->allocateStorageBlock(kPageSize, base_, chunkAllowed);
        ownValid_ = new std::uint8_t[kPageSize / 8]();
    }
    return own_;
}

bool MemoryPage::ownValid(std::uint64_t first, std::uint64_t size) const
{
    if (!ownValid_)
        return false;
    for (std::uint64_t at = first; at < first + size; ++at)
        if (!(ownValid_[at >> 3] & (1u << (at & 7))))
            return false;
    return true;
}

bool MemoryPage::reclaimOwn(std::uint64_t first, std::uint64_t size, MemoryPage const& fill)
{
    if (!ownValid_)
        return false;
    bool any = false;
    for (std::uint64_t at = first; at < first + size && !any; ++at)
        any = (ownValid_[at >> 3] & (1u << (at & 7))) != 0;
    if (!any)
        return false;
    // A granule larger than the ones that wrote here (joined since): the
    // bytes nobody wrote take the fill they read before.
    std::uint8_t const* const pattern = fill.readStorage(0);
    for (std::uint64_t at = first; at < first + size; ++at) {
        if (!(ownValid_[at >> 3] & (1u << (at & 7))))
            own_[at] = pattern[at];
    }
    markOwnValid(first, size);
    return true;
}

void MemoryPage::markOwnValid(std::uint64_t first, std::uint64_t size)
{
    for (std::uint64_t at = first; at < first + size; ++at)
        ownValid_[at >> 3] |= std::uint8_t(1u << (at & 7));
}

void MemoryPage::ensureStorage(std::uint64_t offset, bool chunkAllowed)
{
    offset &= kOffsetMask;
    std::uint32_t const index = std::uint32_t(offset >> shift_);
    Granule& g = granules_[index];
    if (g.writeStorage)
        return;
    std::uint64_t const first = std::uint64_t(index) << shift_;
    std::uint64_t const size = granuleSize();
    // Bytes the page wrote here before (its storage was then replaced by
    // provided storage, since withdrawn) are kept.
    bool const written = ownValid(first, size);
    std::uint8_t* const storage = ownStorage(chunkAllowed) + first;
    if (g.flags & kBorrowed) {
        Range const range{base_ + first, base_ + first + size - 1};
        revokeReadDirect(range);
        revokeWriteDirect(range);
        std::memcpy(storage, g.readStorage, size);
        g.readStorage = storage;
        g.flags &= std::uint16_t(~kBorrowed);
    } else {
        if (!written && g.readStorage != storage)
            std::memset(storage, 0, size);
        if (!g.readStorage)
            g.readStorage = storage;
    }
    g.writeStorage = storage;
    layoutChanged();
    markOwnValid(first, size);
}

void MemoryPage::makeWritable(std::uint64_t offset)
{
    Granule& g = granule(offset);
    if (!g.writeStorage)
        ensureStorage(offset, true);
    if (g.flags & kWriteWatched)
        revokeReadDirect(granuleRange(offset));
}

MemoryPage::Range MemoryPage::granuleRange(std::uint64_t offset) const
{
    std::uint64_t const first = base_ + ((offset & kOffsetMask) >> shift_ << shift_);
    return Range{first, first + granuleSize() - 1};
}

std::uint8_t const* MemoryPage::readStorage(std::uint64_t offset) const
{
    Granule const& g = granule(offset);
    return g.readStorage ? g.readStorage + (offset & (granuleSize() - 1)) : nullptr;
}

std::uint8_t const* MemoryPage::readPointer(std::uint64_t offset, std::uint64_t* limit)
{
    if (limit)
        *limit = granuleRange(offset).last + 1;
    Granule& g = granule(offset);
    if (!g.readStorage)
        return nullptr;
    g.flags |= kReadHandedOut;
    flagsSet(kReadHandedOut);
    return g.readStorage + (offset & (granuleSize() - 1));
}

std::uint8_t* MemoryPage::writeStorage(std::uint64_t offset, std::uint64_t* limit)
{
    if (limit)
        *limit = granuleRange(offset).last + 1;
    makeWritable(offset);
    Granule& g = granule(offset);
    if (!g.writeStorage)
        return nullptr;
    g.flags |= kWriteHandedOut;
    flagsSet(kWriteHandedOut);
    return g.writeStorage + (offset & (granuleSize() - 1));
}

void MemoryPage::markHandedOut(std::uint64_t low, std::uint64_t high, std::uint16_t bit)
{
    if (low > high || low > kOffsetMask)
        return;
    high = std::min(high, kOffsetMask);
    for (std::uint64_t i = low >> shift_, last = high >> shift_; i <= last; ++i)
        granules_[i].flags |= bit;
    flagsSet(bit);
}

void MemoryPage::markReadHandedOut(std::uint64_t low, std::uint64_t high)
{
    markHandedOut(low, high, kReadHandedOut);
}

void MemoryPage::markWriteHandedOut(std::uint64_t low, std::uint64_t high)
{
    markHandedOut(low, high, kWriteHandedOut);
}

void MemoryPage::traceDirect(std::uint32_t operation, std::uint64_t address, std::uint64_t size,
                             std::uint8_t const* storage) const
{
    slave_->traceDmi(operation, address, size, storage);
}

void MemoryPage::revokeReadDirect(Range range)
{
    revokeDirect(range, true);
}

void MemoryPage::revokeWriteDirect(Range range)
{
    revokeDirect(range, false);
}

void MemoryPage::revokeDirect(Range range, bool read)
{
    std::uint64_t const last = base_ + kOffsetMask;
    if (range.first > range.last || range.last < base_ || range.first > last)
        return;
    std::uint64_t const low = std::max(range.first, base_) - base_;
    std::uint64_t const high = std::min(range.last, last) - base_;
    std::uint64_t const size = granuleSize();
    // The Zolvar slabs serve host memory that was granted without a channel
    // to revoke it through: they are told of the host bytes behind every
    // revoked grant (the granules' storage, and what a device granted).
    Zolvar::BusMaster* const cache = slave_->zolvarEnabled() ? Zolvar::CacheHandle::live() : nullptr;
    HostRuns readHost(cache);
    HostRuns writeHost(cache);
    bool anyRevoked = false;
    for (std::uint64_t i = low >> shift_, end = high >> shift_; i <= end; ++i) {
        std::uint64_t const first = base_ + (i << shift_);
        traceDirect(kTraceClear, first, size, nullptr);
        Granule& g = granules_[i];
        if (read) {
            if (!(g.flags & kReadHandedOut))
                continue;
            g.flags &= std::uint16_t(~(kReadHandedOut | kWriteWatched));
            flagsCleared(kReadHandedOut | kWriteWatched);
        } else {
            if (!(g.flags & kWriteHandedOut))
                continue;
            g.flags &= std::uint16_t(~kWriteHandedOut);
            flagsCleared(kWriteHandedOut);
        }
        anyRevoked = true;
        readHost.add(g.readStorage, size);
        writeHost.add(g.writeStorage, size);
        revokeChannels(first, first + size - 1);
    }
    if (anyRevoked && deviceHostBytes_ != 0)
        readHost.add(deviceHost_, deviceHostBytes_);
}

void MemoryPage::notifyReset()
{
    readEndpoint_.notifyReset();
    writeEndpoint_.notifyReset();
}

// A read channel may hold a write pointer and a write channel a read pointer
// (each direction's grant also hands out the other side where it can), so a
// revocation of either direction reaches the channels of both endpoints.
void MemoryPage::revokeChannels(std::uint64_t first, std::uint64_t last)
{
    readEndpoint_.revoke(first, last);
    writeEndpoint_.revoke(first, last);
}

void MemoryPage::join()
{
    Range const whole{base_, base_ + kOffsetMask};
    revokeReadDirect(whole);
    revokeWriteDirect(whole);
    if (shift_ == kPageShift)
        return;
    std::uint32_t const count = granuleCount();
    bool anyOwn = false;
    bool anyBorrowed = false;
    for (std::uint32_t i = 0; i < count; ++i) {
        anyOwn = anyOwn || ownsStorage(granules_[i].writeStorage);
        anyBorrowed = anyBorrowed || (granules_[i].flags & kBorrowed);
    }
    if (anyOwn && anyBorrowed) {
        // Written and unwritten granules side by side: the unwritten ones take
        // copies of the fill so that the page's own storage covers them all.
        for (std::uint32_t i = 0; i < count; ++i)
            if ((granules_[i].flags & kBorrowed) && !granules_[i].writeStorage)
                ensureStorage(std::uint64_t(i) << shift_, true);
    }
    for (std::uint32_t target = kPageShift; target > shift_; --target) {
        if (!mergeable(target))
            continue;
        std::uint32_t const ratioShift = target - shift_;
        std::uint32_t const merged = 1u << (kPageShift - target);
        if (target == kPageShift) {
            single_ = granules_[0];
            setGranules(&single_, target);
        } else {
            Granule* const fresh = new Granule[merged];
            for (std::uint32_t j = 0; j < merged; ++j)
                fresh[j] = granules_[j << ratioShift];
            setGranules(fresh, target);
        }
        return;
    }
}

bool MemoryPage::mergeable(std::uint32_t target) const
{
    std::uint32_t const group = 1u << (target - shift_);
    std::size_t const size = std::size_t(1) << shift_;
    for (std::uint32_t first = 0, n = granuleCount(); first < n; first += group) {
        Granule const& head = granules_[first];
        for (std::uint32_t k = 1; k < group; ++k) {
            Granule const& g = granules_[first + k];
            if (g.flags != head.flags)
                return false;
            if ((g.readStorage == nullptr) != (head.readStorage == nullptr) ||
                (g.readStorage && g.readStorage != head.readStorage + k * size))
                return false;
            if ((g.writeStorage == nullptr) != (head.writeStorage == nullptr) ||
                (g.writeStorage && g.writeStorage != head.writeStorage + k * size))
                return false;
        }
    }
    return true;
}

}  // namespace pv
