#include "Framework/pv/zolvar/BusMaster.h"

#include "Framework/pv/zolvar/ConfigReader.h"
#include "Framework/pv/zolvar/Messages.h"
#include "Framework/zg/support/VLMEnvironmentVariables.h"
#include "Framework/zg/support/ZolvarConfig.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace Zolvar {

namespace {

constexpr std::uint64_t kLow32 = 0xFFFFFFFFULL;

unsigned long long high(std::uint64_t value)
{
    return static_cast<unsigned long long>(value >> 32);
}

unsigned long long low(std::uint64_t value)
{
    return static_cast<unsigned long long>(value & kLow32);
}

bool storageError(char const* reason)
{
    std::fprintf(stderr, msg::kStorageError, reason);
    return false;
}

/// Ends the process from inside the singleton registry's lock: exit() would
/// run the destructors of process-wide pointers, which take that lock again.
[[noreturn]] void endProcess()
{
    std::fflush(nullptr);
    std::_Exit(1);
}

/// The configured file's whole path. The settings record keeps at most 260
/// characters; a path that fills it is taken whole from TOVARO_ZOLVAR, which
/// it came from, so a longer path is never cut to another file's name.
std::string configurationPath(ZolvarConfig const& settings)
{
    std::size_t const kept = strnlen(settings.path, sizeof settings.path);
    std::string path(settings.path, kept);
    if (kept + 1 < sizeof settings.path)
        return path;
    std::string whole;
    VLMEnvironmentVariables::get_env_if_present("TOVARO_ZOLVAR", whole, true);
    if (whole.size() > path.size() && whole.compare(0, path.size(), path) == 0)
        return whole;
    return path;
}

}  // namespace

class BusMaster::Guard
{
public:
    explicit Guard(BusMaster& cache) : mutex_(cache.locking_ ? &cache.mutex_ : nullptr)
    {
        if (mutex_ != nullptr)
            mutex_->lock();
    }
    ~Guard()
    {
        if (mutex_ != nullptr)
            mutex_->unlock();
    }
    Guard(Guard const&) = delete;
    Guard& operator=(Guard const&) = delete;

private:
    std::mutex* mutex_;
};

BusMaster::BusMaster() : BusMaster(Unconfigured())
{
    ZolvarConfig const* const settings = ZolvarConfig::instance();
    std::string const path = settings != nullptr ? configurationPath(*settings) : std::string();
    if (path.empty()) {
        std::fputs(msg::kEmptyFileName, stderr);
        endProcess();
    }
    readConfiguration(path.c_str());
}

BusMaster::BusMaster(Unconfigured) : locking_(true), nonDefaultGlobalMonitor_(false)
{
    setDefaults();
}

void BusMaster::setDefaults()
{
    std::memset(enabled_, 0, sizeof enabled_);
    for (std::atomic<DefaultSlab*>& slab : slabs_)
        slab.store(nullptr, std::memory_order_relaxed);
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
    for (std::uint64_t index = 0; index < kSlabCount; ++index) {
        if (ownsSlab(index)) {
            DefaultSlab::destroy(slabs_[index].load(std::memory_order_relaxed));
            owned_[index / 64] &= ~(std::uint64_t(1) << (index % 64));
        }
        slabs_[index].store(nullptr, std::memory_order_relaxed);
    }
}

void BusMaster::readConfiguration(char const* path)
{
    std::FILE* const file = std::fopen(path, "r");
    if (file == nullptr) {
        std::fprintf(stderr, msg::kCouldNotOpen, path);
        endProcess();
    }
    bool const accepted = ConfigReader(*this).read(file);
    std::fclose(file);
    if (!accepted) {
        std::fprintf(stderr, msg::kConfigurationFailure, path);
        endProcess();
    }
}

bool BusMaster::loadConfiguration(char const* path)
{
    std::FILE* const file = std::fopen(path, "r");
    if (file == nullptr)
        return false;
    bool const accepted = ConfigReader(*this).read(file);
    std::fclose(file);
    return accepted;
}

bool BusMaster::setSlabs(std::uint64_t first, std::uint64_t last, bool enable)
{
    Guard guard(*this);
    bool changed = false;
    std::uint8_t const value = enable ? 1 : 0;
    for (std::uint64_t index = first; index <= last; ++index) {
        changed = changed || enabled_[index] != value;
        enabled_[index] = value;
    }
    return changed;
}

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
    if (size == 0 || base1 == base2 || lower + (size - 1) >= higher)
        return storageError(msg::kAliasOverlap);
    setRangeEnabled(base1, size, true);
    setRangeEnabled(base2, size, true);
    Alias const alias{slabIndex(lower), slabIndex(higher), count};
    Guard guard(*this);
    Alias* free = nullptr;
    for (Alias& entry : aliases_) {
        if (entry.lower == alias.lower && entry.higher == alias.higher && entry.count == alias.count)
            return true;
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
    std::strncpy(slot, pattern, kPatternSize - 1);
    slot[kPatternSize - 1] = '\0';
    return true;
}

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

DefaultSlab* BusMaster::getSlab(std::uint64_t address, DMI::Master* requester)
{
    std::uint64_t const index = slabIndex(address);
    if (index >= kSlabCount)
        return nullptr;
    if (DefaultSlab* const slab = slabs_[index].load(std::memory_order_acquire))
        return slab;
    std::uint64_t const base = index << kSlabShift;
    {
        Guard guard(*this);
        if (DefaultSlab* const slab = slabs_[index].load(std::memory_order_acquire))
            return slab;
        if (trace_)
            std::printf(msg::kGetDmi, static_cast<unsigned long long>(base),
                        static_cast<unsigned long long>(kSlabSize));
    }
    // The grant sends a bus request: no Zolvar lock is held across it.
    CallBack::SlabGrant const grant =
        requester != nullptr ? requester->grantSlabMemory(base, kSlabSize) : CallBack::SlabGrant{nullptr, 0};
    Guard guard(*this);
    if (DefaultSlab* const slab = slabs_[index].load(std::memory_order_acquire))
        return slab;
    if (trace_)
        std::printf(msg::kGotPlatformDmi, static_cast<void*>(grant.host));
    DefaultSlab* const slab =
        grant.host != nullptr && grant.bytes != 0 ? DefaultSlab::create(grant.host, grant.bytes, locking_) : nullptr;
    if (slab == nullptr) {
        storageError(msg::kFailedToGainDmi);
        return nullptr;
    }
    slabs_[index].store(slab, std::memory_order_release);
    owned_[index / 64] |= std::uint64_t(1) << (index % 64);
    if (trace_)
        std::printf(msg::kSlabReady, static_cast<unsigned long long>(base),
                    static_cast<unsigned long long>(base + (slab->bytes() - 1)));
    for (Alias const& alias : aliases_) {
        if (alias.count == 0)
            continue;
        std::uint64_t partner = kSlabCount;
        if (index >= alias.lower && index < alias.lower + alias.count)
            partner = index + (alias.higher - alias.lower);
        else if (index >= alias.higher && index < alias.higher + alias.count)
            partner = index - (alias.higher - alias.lower);
        if (partner < kSlabCount && slabs_[partner].load(std::memory_order_relaxed) == nullptr)
            slabs_[partner].store(slab, std::memory_order_release);
    }
    return slab;
}

}  // namespace Zolvar
