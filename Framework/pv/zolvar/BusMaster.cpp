/*
 * Maps bus addresses to slabs of host memory that are made on demand. Construction sets defaults
 * and then lets the configuration file fill the enable table, aliases, master patterns and trace
 * flag. After that getSlab creates a slab from a requester's grant and publishes its pointer under
 * its own index and any alias partner, where readers find it without the mutex. The bits in owned_
 * mark the index that created each slab, so a shared slab is visited and destroyed once. The
 * retire and release functions walk those bits or an address range when memory changes.
 */
#include "Framework/pv/zolvar/BusMaster.h"

#include "Framework/pv/zolvar/ConfigReader.h"
#include "Framework/pv/zolvar/Messages.h"
#include "Framework/pv/zolvar/OptionalLock.h"
#include "Framework/zg/support/OSFile.h"
#include "Framework/zg/support/ZolvarConfig.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace Zolvar {

namespace {

constexpr std::uint64_t kLow32 = 0xFFFFFFFFULL;

// Together with low, splits an address for formats that print two 32-bit halves: 0x180000000 gives
// high 0x1 and low 0x80000000.
unsigned long long high(std::uint64_t value)
{
    return static_cast<unsigned long long>(value >> 32);
}

unsigned long long low(std::uint64_t value)
{
    return static_cast<unsigned long long>(value & kLow32);
}

// The constant false result lets a range check report its reason and fail in one return statement.
bool storageError(char const* reason)
{
    std::fprintf(stderr, msg::kStorageError, reason);
    return false;
}

/// Ends the process from inside the singleton registry's lock: exit() would
/// run the destructors of process-wide pointers, which take that lock again.
[[noreturn]] void endProcess()
{
    // _Exit does not flush stdio buffers, so without this call the error message or trace output
    // could be lost.
    std::fflush(nullptr);
    std::_Exit(1);
}

}  // namespace

// Delegating first means that the defaults are in place before any line of the file is applied.
// Absent settings and an empty path end the same way.
BusMaster::BusMaster() : BusMaster(Unconfigured())
{
    ZolvarConfig const* const settings = ZolvarConfig::instance();
    std::string const path = settings != nullptr ? settings->path : std::string();
    if (path.empty()) {
        std::fputs(msg::kEmptyFileName, stderr);
        endProcess();
    }
    readConfiguration(path.c_str());
}

// The slabs_() initialiser matters: it makes every slab pointer null, which setDefaults leaves to
// it. Locking stays on unless setSingleThreaded turns it off.
BusMaster::BusMaster(Unconfigured) : locking_(true), slabs_(), nonDefaultGlobalMonitor_(false)
{
    setDefaults();
}

// Call this only while no slab exists. Clearing owned_ later would make the destructor and the
// retire functions lose track of live slabs.
void BusMaster::setDefaults()
{
    std::memset(enabled_, 0, sizeof enabled_);
    std::memset(owned_, 0, sizeof owned_);
    for (Alias& alias : aliases_)
        alias = Alias{0, 0, 0};
    trace_ = false;
    bannerPrinted_ = false;
    patternCount_ = 0;
    std::memset(patterns_, 0, sizeof patterns_);
}

BusMaster::~BusMaster()
{
    if (trace_)
        std::fputs(msg::kDestruct, stdout);
    // Alias indices share their partner's slab: only owners release one.
    for (std::uint64_t word = 0; word < kSlabCount / 64; ++word) {
        // Visits the set bits from the lowest up, as bits & (bits - 1) drops the lowest one. With
        // bits 0b10100 in word 1, the indices are 66 and 68. The loop condition also keeps zero
        // from __builtin_ctzll, whose result is undefined there.
        for (std::uint64_t bits = owned_[word]; bits != 0; bits &= bits - 1) {
            std::uint64_t const index = word * 64 + static_cast<std::uint64_t>(__builtin_ctzll(bits));
            DefaultSlab::destroy(slabs_[index].load(std::memory_order_relaxed));
        }
        owned_[word] = 0;
    }
    // These slabs lost their owned bit and their table entries in releaseHostBlock, so the loop
    // above has not destroyed them already.
    for (DefaultSlab* const slab : retired_)
        DefaultSlab::destroy(slab);
}

BusMaster::LoadResult BusMaster::load(char const* path)
{
    // Only a regular file is a configuration: a directory, a device or a pipe
    // is refused as a missing file is, and a named pipe with no writer does
    // not hold start-up.
    int descriptor = -1;
    if (os_open_regular_file(path, &descriptor) != 0)
        return LoadResult::kCannotOpen;
    std::FILE* const file = ::fdopen(descriptor, "r");
    if (file == nullptr) {
        // A failed fdopen leaves the descriptor with the caller. After a successful one, fclose
        // closes it together with the stream.
        os_close_file(descriptor);
        return LoadResult::kCannotOpen;
    }
    bool const accepted = ConfigReader(*this).read(file);
    // A file that opens but cannot be read is no configuration.
    bool const unreadable = std::ferror(file) != 0;
    // The error flag has to be read before this call, since the stream is gone afterwards. A read
    // error outranks the reader's verdict, because the lines seen so far may be only part of the
    // file.
    std::fclose(file);
    if (unreadable)
        return LoadResult::kCannotOpen;
    return accepted ? LoadResult::kAccepted : LoadResult::kLineFailed;
}

// Only an accepted file returns to the caller; both kinds of failure print their message and fall
// through to endProcess.
void BusMaster::readConfiguration(char const* path)
{
    switch (load(path)) {
    case LoadResult::kAccepted:
        return;
    case LoadResult::kCannotOpen:
        std::fprintf(stderr, msg::kCouldNotOpen, path);
        break;
    case LoadResult::kLineFailed:
        std::fprintf(stderr, msg::kConfigurationFailure, path);
        break;
    }
    endProcess();
}

bool BusMaster::loadConfiguration(char const* path)
{
    return load(path) == LoadResult::kAccepted;
}

// Both ends are inclusive and must lie below kSlabCount, which the callers' range checks ensure.
// The old value is compared before it is overwritten, so enabling 4 to 6 with only 5 already on
// returns true, and repeating the call returns false.
bool BusMaster::setSlabs(std::uint64_t first, std::uint64_t last, bool enable)
{
    OptionalLock guard(mutex_, locking_);
    bool changed = false;
    std::uint8_t const value = enable ? 1 : 0;
    for (std::uint64_t index = first; index <= last; ++index) {
        changed = changed || enabled_[index] != value;
        enabled_[index] = value;
    }
    return changed;
}

// The order of the tests matters. A size of zero passes the alignment test and needs its own. The
// base is bounded before it is subtracted, so the subtraction cannot wrap, and comparing against
// the remaining space avoids overflow in base + size. For a base one slab below the top, a size of
// two slabs is refused.
bool BusMaster::checkRange(std::uint64_t base, std::uint64_t size) const
{
    if (base % kSlabSize != 0)
        return storageError(msg::kRangeBaseAlign);
    if (size % kSlabSize != 0)
        return storageError(msg::kRangeSizeAlign);
    if (size == 0)
        return storageError(msg::kRangeEmpty);
    if (base >= kAddressSpaceSize)
        return storageError(msg::kRangeBaseOutside);
    if (size > kAddressSpaceSize - base)
        return storageError(msg::kRangeSizeOutside);
    return true;
}

bool BusMaster::setRangeEnabled(std::uint64_t base, std::uint64_t size, bool enable)
{
    if (!checkRange(base, size))
        return false;
    // This is the last byte of the range, not one past it, so a range that ends at the top of the
    // address space still gives a valid slab index. The trace line appears only when an entry
    // really changed.
    std::uint64_t const last = base + (size - 1);
    if (setSlabs(slabIndex(base), slabIndex(last), enable) && trace_)
        std::printf(msg::kRangeTrace, enable ? msg::kAdd : msg::kRemove, high(base), low(base), high(last), low(last));
    return true;
}

bool BusMaster::addAlias(std::uint64_t base1, std::uint64_t base2, std::uint64_t size)
{
    if (base1 % kSlabSize != 0 || base2 % kSlabSize != 0)
        return storageError(msg::kAliasBaseAlign);
    if (size % kSlabSize != 0)
        return storageError(msg::kAliasSizeAlign);
    std::uint64_t const count = size / kSlabSize;
    if (slabIndex(base1) + count > kSlabCount || slabIndex(base2) + count > kSlabCount)
        return storageError(msg::kAliasOverflow);
    std::uint64_t const lower = base1 < base2 ? base1 : base2;
    std::uint64_t const higher = base1 < base2 ? base2 : base1;
    // Zero size is tested first so that size - 1 cannot wrap. Ranges may touch but not overlap:
    // with bases at slabs 2 and 4, a count of 2 passes and a count of 3 is refused.
    if (size == 0 || base1 == base2 || lower + (size - 1) >= higher)
        return storageError(msg::kAliasOverlap);
    // These calls take mutex_ themselves, so they must come before the guard below; std::mutex is
    // not recursive. The tests above already cover what checkRange would refuse.
    setRangeEnabled(base1, size, true);
    setRangeEnabled(base2, size, true);
    // Storing the lower range first makes a pair given in either order compare equal, so the
    // mirrored alias is found as a duplicate.
    Alias const alias{slabIndex(lower), slabIndex(higher), count};
    OptionalLock guard(mutex_, locking_);
    Alias* free = nullptr;
    for (Alias& entry : aliases_) {
        if (entry.lower == alias.lower && entry.higher == alias.higher && entry.count == alias.count)
            return true;
        // Only the first empty entry is remembered and the scan goes on, because a duplicate may
        // sit further along. A duplicate succeeds without using another entry.
        if (entry.count == 0 && free == nullptr)
            free = &entry;
    }
    if (free == nullptr)
        return storageError(msg::kAliasTableFull);
    *free = alias;
    if (trace_) {
        std::uint64_t const last1 = base1 + (size - 1);
        std::uint64_t const last2 = base2 + (size - 1);
        std::printf(msg::kAliasTrace, high(base1), low(base1), high(last1), low(last1), high(base2), low(base2),
                    high(last2), low(last2));
    }
    return true;
}

// The fixed geometry is printed once per cache, while the object size and the monitor's state are
// printed each time the trace is switched on.
void BusMaster::printBanner()
{
    if (!bannerPrinted_) {
        bannerPrinted_ = true;
        std::fputs(msg::kConstructed, stdout);
        std::printf(msg::kAddressSpaceBits, static_cast<std::size_t>(kAddressBits));
        std::printf(msg::kSlabSizeMb, static_cast<std::size_t>(kSlabSize >> 20));
        std::printf(msg::kPageSizeKb, static_cast<std::size_t>(kPageSize >> 10));
    }
    std::printf(msg::kSingletonSizeKb, sizeof(BusMaster) / 1024);
    std::fputs(msg::kDefaultGlobalMonitor, stdout);
    monitor_.dump(stdout);
}

void BusMaster::setTrace(bool on)
{
    if (on == trace_)
        return;
    trace_ = on;
    if (on)
        printBanner();
    else
        std::fputs(msg::kTraceDisabled, stdout);
}

bool BusMaster::addMasterPattern(char const* pattern)
{
    if (trace_) {
        if (std::strcmp(pattern, "ALL") == 0)
            std::fputs(msg::kEnableAllMasters, stdout);
        else
            std::printf(msg::kEnableMastersContaining, pattern);
    }
    if (patternCount_ >= kMasterPatterns) {
        std::fputs(msg::kTooManyMasterIds, stderr);
        return false;
    }
    char* const slot = patterns_[patternCount_++];
    // strncpy writes no terminator when the pattern has 63 characters or more, hence the explicit
    // zero below. A longer pattern is cut to its first 63 characters and matches on those.
    std::strncpy(slot, pattern, kPatternSize - 1);
    slot[kPatternSize - 1] = '\0';
    return true;
}

// Call this before other threads use the cache, since the flag is written without a lock, and
// before the first slab, since getSlab passes the flag to each slab at creation.
void BusMaster::setSingleThreaded()
{
    locking_ = false;
    monitor_.setSingleThreaded();
    if (trace_)
        std::fputs(msg::kSingleThreaded, stdout);
}

void BusMaster::setNonDefaultGlobalMonitor()
{
    std::fputs(msg::kGlobalMonitorWarning, stdout);
    nonDefaultGlobalMonitor_ = true;
}

// Matching is a case-sensitive substring search. With no patterns stored nobody is admitted. A
// null name counts as empty, so only "ALL" or an empty pattern lets it through.
bool BusMaster::admits(char const* masterName) const
{
    char const* const name = masterName != nullptr ? masterName : "";
    for (std::uint64_t index = 0; index < patternCount_; ++index) {
        char const* const pattern = patterns_[index];
        if (std::strcmp(pattern, "ALL") == 0 || std::strstr(name, pattern) != nullptr)
            return true;
    }
    if (trace_)
        std::printf(msg::kDisableMaster, name);
    return false;
}

void BusMaster::releaseHostBlock(std::uint8_t const* storage, std::uint64_t length)
{
    if (storage == nullptr || length == 0)
        return;
    std::uint8_t const* const end = storage + length;
    OptionalLock guard(mutex_, locking_);
    for (std::uint64_t word = 0; word < kSlabCount / 64; ++word) {
        for (std::uint64_t bits = owned_[word]; bits != 0; bits &= bits - 1) {
            std::uint64_t const index = word * 64 + static_cast<std::uint64_t>(__builtin_ctzll(bits));
            DefaultSlab* const slab = slabs_[index].load(std::memory_order_relaxed);
            if (!slab->overlapsHost(storage, end))
                continue;
            slab->retire();
            // The whole table is searched because alias indices hold the same pointer; one left
            // behind would keep handing out a retired slab.
            for (std::atomic<DefaultSlab*>& entry : slabs_) {
                if (entry.load(std::memory_order_relaxed) == slab)
                    entry.store(nullptr, std::memory_order_release);
            }
            // Clearing the bit is harmless to the walk, which runs on the local copy in bits.
            // Ownership passes to retired_, which the destructor empties.
            owned_[word] &= ~(std::uint64_t(1) << (index % 64));
            retired_.push_back(slab);
        }
    }
}

template <class Visit>
void BusMaster::forEachOwnedSlab(Visit&& visit)
{
    // The owned bits are read under the cache mutex; the slabs are visited
    // after it is released (the cache mutex and a slab mutex are never held
    // together). A slab stays valid while the cache lives.
    std::uint64_t owned[kSlabCount / 64];
    {
        OptionalLock guard(mutex_, locking_);
        std::memcpy(owned, owned_, sizeof owned);
    }
    for (std::uint64_t word = 0; word < kSlabCount / 64; ++word) {
        for (std::uint64_t bits = owned[word]; bits != 0; bits &= bits - 1) {
            std::uint64_t const index = word * 64 + static_cast<std::uint64_t>(__builtin_ctzll(bits));
            // The entry can be null by now, since releaseHostBlock may have unpublished the slab
            // after the bits were copied.
            if (DefaultSlab* const slab = slabs_[index].load(std::memory_order_acquire))
                visit(*slab);
        }
    }
}

void BusMaster::retireHost(std::uint8_t const* storage, std::uint64_t length)
{
    if (storage == nullptr || length == 0)
        return;
    forEachOwnedSlab([&](DefaultSlab& slab) { slab.retireHost(storage, storage + length); });
}

// An empty or wholly outside range is ignored, and the end is clipped so that the index stays
// inside the table. Each slab gets only its own part: for a range from the middle of slab 3 into
// slab 5, slab 3 gets its tail, slab 4 everything and slab 5 its start. A slab reached through an
// alias index gets that index's addresses.
void BusMaster::retireAddresses(std::uint64_t first, std::uint64_t last)
{
    if (first > last || first >= kAddressSpaceSize)
        return;
    last = std::min(last, kAddressSpaceSize - 1);
    for (std::uint64_t index = slabIndex(first); index <= slabIndex(last); ++index) {
        DefaultSlab* const slab = slabs_[index].load(std::memory_order_acquire);
        if (slab == nullptr)
            continue;
        std::uint64_t const base = index << kSlabShift;
        slab->retireAddresses(std::max(first, base), std::min(last, base + (kSlabSize - 1)));
    }
}

void BusMaster::forgetRefusals()
{
    forEachOwnedSlab([](DefaultSlab& slab) { slab.forgetRefusals(); });
}

// Looks the slab up three times: without the lock for the common case, under the lock before
// asking for memory, and under it again afterwards. A null result stores nothing, so a later
// access repeats the attempt.
DefaultSlab* BusMaster::getSlab(std::uint64_t address, DMI::Master* requester)
{
    std::uint64_t const index = slabIndex(address);
    if (index >= kSlabCount)
        return nullptr;
    // The acquire pairs with the release stores below, so a thread that sees the pointer also sees
    // the slab's contents and its first recorded grant.
    if (DefaultSlab* const slab = slabs_[index].load(std::memory_order_acquire))
        return slab;
    std::uint64_t const base = index << kSlabShift;
    std::uint64_t const pageBase = address & ~(kPageSize - 1);
    {
        OptionalLock guard(mutex_, locking_);
        if (DefaultSlab* const slab = slabs_[index].load(std::memory_order_acquire))
            return slab;
        if (trace_)
            std::printf(msg::kGetDmi, static_cast<unsigned long long>(base),
                        static_cast<unsigned long long>(kSlabSize));
    }
    // The grant sends a bus request: no Zolvar lock is held across it. The
    // page touched first places the slab in the host.
    CallBack::SlabGrant const grant =
        requester != nullptr ? requester->grantSlabMemory(pageBase, kPageSize) : CallBack::SlabGrant{nullptr, 0};
    // The lock was free during the grant, so another thread may have published a slab for this
    // index. That one is used and this grant is dropped, which keeps one slab per index.
    OptionalLock guard(mutex_, locking_);
    if (DefaultSlab* const slab = slabs_[index].load(std::memory_order_acquire))
        return slab;
    if (trace_)
        std::printf(msg::kGotPlatformDmi, static_cast<void*>(grant.host));
    DefaultSlab* const slab =
        grant.host != nullptr && grant.bytes != 0 ? DefaultSlab::create(grant.host, pageBase, locking_) : nullptr;
    if (slab == nullptr) {
        storageError(msg::kFailedToGainDmi);
        return nullptr;
    }
    // The grant is recorded before any pointer is stored, so no reader can find the slab without
    // its first page.
    slab->recordGrant(pageBase, grant);
    for (Alias const& alias : aliases_) {
        if (alias.count == 0)
            continue;
        // kSlabCount stands for no partner. With lower 2, higher 10 and count 4, index 3 gives
        // partner 11 and index 12 gives partner 4.
        std::uint64_t partner = kSlabCount;
        if (index >= alias.lower && index < alias.lower + alias.count)
            partner = index + (alias.higher - alias.lower);
        else if (index >= alias.higher && index < alias.higher + alias.count)
            partner = index - (alias.higher - alias.lower);
        // A partner that already has a slab keeps it. Otherwise the slab must accept the extra
        // index before its pointer is published there.
        if (partner < kSlabCount && slabs_[partner].load(std::memory_order_relaxed) == nullptr &&
            slab->addIndex(partner))
            slabs_[partner].store(slab, std::memory_order_release);
    }
    slabs_[index].store(slab, std::memory_order_release);
    // Only the creating index gets an owned bit. Setting one for the partner too would make the
    // destructor destroy the slab twice.
    owned_[index / 64] |= std::uint64_t(1) << (index % 64);
    if (trace_) {
        std::uint64_t const last = base + (kSlabSize - 1);
        std::printf(msg::kSlabReady, static_cast<unsigned long long>(base), static_cast<unsigned long long>(last));
    }
    return slab;
}

}  // namespace Zolvar
