#ifndef FRAMEWORK_PV_ZOLVAR_BUSMASTER_H
#define FRAMEWORK_PV_ZOLVAR_BUSMASTER_H

#include "Framework/pv/zolvar/DMIMaster.h"
#include "Framework/pv/zolvar/Geometry.h"
#include "Framework/pv/zolvar/GlobalMonitor.h"
#include "Framework/pv/zolvar/Slab.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <vector>

namespace Zolvar {

using DefaultSlab = Slab<kSlabShift, kPageShift>;

/// The process-wide Zolvar memory cache, registered as "Zolvar" in the
/// process's singleton registry and shared by every framework copy (reach it
/// through CacheHandle). Slabs are made on first use and live as long as the
/// cache. Configuration (the file, setRangeEnabled, addAlias, setTrace,
/// addMasterPattern) happens in the constructor, before any other thread sees
/// the object; everything else may be called from any thread while the
/// locking flag is on.
class BusMaster
{
public:
    static constexpr std::uint32_t kAliasEntries = 8;
    static constexpr std::uint32_t kMasterPatterns = 16;
    static constexpr std::size_t kPatternSize = 64;  // 63 characters and a terminating zero

    /// The singleton's construction: defaults, then the file that the
    /// process's Zolvar settings name. A missing name, an unreadable file or a
    /// rejected line ends the process with status 1. Runs inside the singleton
    /// registry's lock, so the settings must already be resolved in this
    /// framework copy: make the cache through CacheHandle only.
    BusMaster();

    /// Defaults only, no file: for tests and the configuration fuzzer.
    struct Unconfigured
    {};
    explicit BusMaster(Unconfigured);

    ~BusMaster();
    BusMaster(BusMaster const&) = delete;
    BusMaster& operator=(BusMaster const&) = delete;

    /// Reads the file at path into the settings; ends the process with
    /// status 1 after the last line when any line failed or the file cannot be opened.
    void readConfiguration(char const* path);

    /// As readConfiguration, but returns false instead of ending the process
    /// (after printing every line's messages, without the final exit message).
    bool loadConfiguration(char const* path);

    /// The operations behind the '+'/'-', '=' and 'T'/'Q' lines. The first two
    /// print "Zolvar: ERROR in Storage - ..." and return false on a bad range.
    bool setRangeEnabled(std::uint64_t base, std::uint64_t size, bool enable);
    bool addAlias(std::uint64_t base1, std::uint64_t base2, std::uint64_t size);
    void setTrace(bool on);
    /// The 'M' line: false (after the error) when 16 patterns are stored.
    bool addMasterPattern(char const* pattern);
    /// The 'S' line: no mutex is taken from now on, here and in the global monitor.
    void setSingleThreaded();
    /// The 'g' line.
    void setNonDefaultGlobalMonitor();

    /// Whether masterName passes a master-id pattern ("ALL", an empty pattern,
    /// or one contained in the name). When none admits and the trace is on,
    /// prints "Zolvar: Disable master '<name>'".
    bool admits(char const* masterName) const;

    /// Below 2^40, in an enabled slab, and (length > 0) ending in the same slab.
    bool isServed(std::uint64_t address, std::uint64_t length) const
    {
        if (address >= kAddressSpaceSize || !enabled_[slabIndex(address)])
            return false;
        return length == 0 || slabIndex(address + (length - 1)) == slabIndex(address);
    }

    /// The slab of address, made on first use from requester's grant of the
    /// address's page; null when the platform grants no memory there (the
    /// caller uses a transaction; the next access tries again). The caller
    /// has checked isServed(address, ...). A slab serves only the pages the
    /// platform granted in place (Slab::served, Slab::verify, Slab::access).
    DefaultSlab* getSlab(std::uint64_t address, DMI::Master* requester);

    /// The slab of address when it exists, without granting.
    DefaultSlab* findSlab(std::uint64_t address) const
    {
        return slabs_[slabIndex(address)].load(std::memory_order_acquire);
    }

    /// The direct path in one call: the host pointer of [address, address +
    /// length) when the range is served and every page of it is memory that
    /// the platform granted in place, asking requester for grants on first
    /// use; else null (the caller uses a transaction).
    std::uint8_t* hostPointer(std::uint64_t address, std::uint64_t length, DMI::Master* requester)
    {
        if (!isServed(address, length))
            return nullptr;
        DefaultSlab* const slab = getSlab(address, requester);
        if (slab == nullptr || (!slab->served(address, length) && !slab->verify(address, length, requester)))
            return nullptr;
        return slab->pointer(address);
    }

    /// The host block [storage, storage + length) is about to be freed (a
    /// memory slave goes away): every slab whose host window overlaps it is
    /// retired (Slab::retire) and unpublished from its index and aliases, so
    /// the next access makes a fresh slab from a new grant. Retired slabs are
    /// freed with the cache, never earlier: a thread may still hold one.
    /// Thread contract: called while the simulation is stopped, when no
    /// master accesses memory through the block.
    void releaseHostBlock(std::uint8_t const* storage, std::uint64_t length);

    /// The platform changed what lies in the host bytes [storage, storage +
    /// length) (modes, storage, a revocation): the pages of every slab that
    /// serve them are served no more until the platform grants them in place
    /// again (Slab::retireHost). Thread contract as releaseHostBlock.
    void retireHost(std::uint8_t const* storage, std::uint64_t length);

    /// The bus map changed for the addresses [first, last]: the slabs stop
    /// serving those pages until they are granted again.
    void retireAddresses(std::uint64_t first, std::uint64_t last);

    /// A slave changed its modes or storage: pages refused before are asked
    /// for again on their next access (Slab::forgetRefusals).
    void forgetRefusals();

    GlobalMonitor& globalMonitor() { return monitor_; }
    bool traceOn() const { return trace_; }
    bool locking() const { return locking_; }
    bool slabEnabled(std::uint64_t index) const { return enabled_[index] != 0; }
    bool ownsSlab(std::uint64_t index) const { return (owned_[index / 64] >> (index % 64)) & 1U; }
    bool nonDefaultGlobalMonitor() const { return nonDefaultGlobalMonitor_; }
    std::uint64_t patternCount() const { return patternCount_; }

private:
    struct Alias
    {
        std::uint64_t lower;  // first slab index of the lower range
        std::uint64_t higher;
        std::uint64_t count;  // 0: empty entry
    };

    /// Clears every table but the slab pointers (zeroed by the constructors).
    void setDefaults();

    enum class LoadResult
    {
        kAccepted,
        kCannotOpen,
        kLineFailed,
    };
    /// Reads the file at path into the settings; never ends the process.
    LoadResult load(char const* path);
    /// Sets the enable entries of [first, last]; returns whether one changed.
    bool setSlabs(std::uint64_t first, std::uint64_t last, bool enable);
    bool checkRange(std::uint64_t base, std::uint64_t size) const;
    void printBanner();
    /// Calls visit(DefaultSlab&) for every live slab made by its own index.
    template <class Visit>
    void forEachOwnedSlab(Visit&& visit);

    bool locking_;
    std::mutex mutex_;
    std::uint8_t enabled_[kSlabCount];
    std::atomic<DefaultSlab*> slabs_[kSlabCount];
    std::uint64_t owned_[kSlabCount / 64];
    Alias aliases_[kAliasEntries];
    bool trace_;
    bool bannerPrinted_;
    GlobalMonitor monitor_;
    std::uint64_t patternCount_;
    char patterns_[kMasterPatterns][kPatternSize];
    bool nonDefaultGlobalMonitor_;
    std::vector<DefaultSlab*> retired_;
};

}  // namespace Zolvar

#endif
