/*
 * Keeps up to sixteen exclusive entries, packed into the first active_ places of an array. mark()
 * sets or replaces an owner's entry, store() removes the entries that a write overlaps, and
 * clear() removes one owner's. Entries are touched under the optional mutex; the count is atomic
 * so that store() can return without the lock when nothing is set.
 */
#include "Framework/pv/zolvar/GlobalMonitor.h"

#include "Framework/pv/zolvar/Messages.h"
#include "Framework/pv/zolvar/OptionalLock.h"

namespace Zolvar {

// log2GranuleSize and granuleMask describe the same 64 bytes and must change together: store()
// compares with the mask, while dump() prints the logarithm.
GlobalMonitor::GlobalMonitor()
    : enabled(true), numberOfMonitors(kMonitors), match_secure_state(true), match_access_width(false),
      apply_access_width_criteria_to_non_excl_stores(true), clear_on_stex_success(true),
      clear_on_stex_address_mismatch(true), clear_on_store_from_same_master(false),
      clear_on_atomic_from_same_master(true), log2GranuleSize(6), granuleMask(~std::uint64_t(63)), locking_(true),
      active_(0), entries_()
{
}

// Fills the gap with the last active entry, so the places stay packed but their order may change.
// The caller holds the lock and passes an index below active_. If index is the last place, the
// entry is copied onto itself and then blanked.
void GlobalMonitor::removeAt(std::uint64_t index)
{
    std::uint64_t const last = active_.load(std::memory_order_relaxed) - 1;
    entries_[index] = entries_[last];
    entries_[last] = Entry();
    active_.store(last, std::memory_order_release);
}

bool GlobalMonitor::store(bool nonSecure, std::uint64_t address, std::uint64_t size, Watch* watch)
{
    if (active_.load(std::memory_order_acquire) == 0)
        return false;
    // Size 0 counts as one byte. A store of 8 bytes at 0x103C ends at 0x1043, so it covers the
    // granules 0x1000 and 0x1040 and can remove entries in both. A range that wraps past the top
    // address is cut off there.
    std::uint64_t const last = size == 0 ? address : address + (size - 1);
    std::uint64_t const firstGranule = address & granuleMask;
    std::uint64_t const lastGranule = (last < address ? ~std::uint64_t(0) : last) & granuleMask;
    bool removed = false;
    OptionalLock guard(mutex_, locking_);
    std::uint64_t index = 0;
    while (index < active_.load(std::memory_order_relaxed)) {
        Entry const& entry = entries_[index];
        std::uint64_t const granule = entry.address & granuleMask;
        bool matches = granule >= firstGranule && granule <= lastGranule;
        if (matches && match_secure_state)
            matches = (entry.nonSecure != 0) == nonSecure;
        if (matches && match_access_width && apply_access_width_criteria_to_non_excl_stores)
            matches = entry.size == size;
        if (matches) {
            // The last active entry takes this place and is examined next.
            removeAt(index);
            removed = true;
            continue;
        }
        // Only entries that stay get here. The range is compared with the entry's own address, not
        // with its granule.
        if (watch != nullptr && watch->flag && entry.address >= watch->low && entry.address <= watch->high)
            watch->flag = false;
        ++index;
    }
    return removed;
}

void GlobalMonitor::mark(std::uint64_t owner, bool nonSecure, std::uint64_t address, std::uint32_t size)
{
    OptionalLock guard(mutex_, locking_);
    std::uint64_t const count = active_.load(std::memory_order_relaxed);
    // slot equal to count means that the owner has no entry yet. An owner that has one reuses its
    // place, so a full table is shifted only for a new owner.
    std::uint64_t slot = count;
    for (std::uint64_t index = 0; index < count; ++index) {
        if (entries_[index].owner == owner) {
            slot = index;
            break;
        }
    }
    if (slot == kMonitors) {
        // Full: the oldest entry gives way; the others keep their order.
        for (std::uint64_t index = 1; index < kMonitors; ++index)
            entries_[index - 1] = entries_[index];
        slot = kMonitors - 1;
    }
    entries_[slot] = Entry{owner, address, size, static_cast<std::uint8_t>(nonSecure ? 1 : 0)};
    // Only an appended entry raises the count, and it is written before the count shows it.
    // Replacing an entry or pushing one out leaves the count as it is.
    if (slot == count)
        active_.store(count + 1, std::memory_order_release);
}

bool GlobalMonitor::clear(std::uint64_t owner)
{
    OptionalLock guard(mutex_, locking_);
    std::uint64_t const count = active_.load(std::memory_order_relaxed);
    // mark() keeps one entry per owner, so the first match is the only one.
    for (std::uint64_t index = 0; index < count; ++index) {
        if (entries_[index].owner == owner) {
            removeAt(index);
            return true;
        }
    }
    return false;
}

void GlobalMonitor::dump(std::FILE* out) const
{
    struct Setting
    {
        char const* name;
        char const* value;
    };
    char monitors[16];
    char granule[16];
    std::snprintf(monitors, sizeof monitors, "%u", numberOfMonitors);
    std::snprintf(granule, sizeof granule, "%u", log2GranuleSize);
    auto text = [](bool value) { return value ? msg::kTrue : msg::kFalse; };
    // The table points into the two local buffers, which hold a 32-bit number of up to ten digits
    // with room to spare.
    Setting const settings[] = {
        {"number_of_monitors", monitors},
        {"log2_granule_size", granule},
        {"match_secure_state", text(match_secure_state)},
        {"match_access_width", text(match_access_width)},
        {"apply_access_width_criteria_to_non_excl_stores", text(apply_access_width_criteria_to_non_excl_stores)},
        {"clear_on_stex_success", text(clear_on_stex_success)},
        {"clear_on_stex_address_mismatch", text(clear_on_stex_address_mismatch)},
        {"clear_on_store_from_same_master", text(clear_on_store_from_same_master)},
        {"clear_on_atomic_from_same_master", text(clear_on_atomic_from_same_master)},
    };
    for (Setting const& setting : settings)
        std::fprintf(out, msg::kGlobalMonitorSetting, setting.name, setting.value);
}

}  // namespace Zolvar
