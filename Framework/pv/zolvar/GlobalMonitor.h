#ifndef FRAMEWORK_PV_ZOLVAR_GLOBALMONITOR_H
#define FRAMEWORK_PV_ZOLVAR_GLOBALMONITOR_H

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <mutex>

namespace Zolvar {

/// The exclusive monitor of the stores that take the Zolvar direct path. Its
/// settings are fixed defaults; entries are set by the direct path's users
/// (mark) and removed by overlapping stores (store). Thread-safe while its
/// locking flag is on; with it off, one thread only.
class GlobalMonitor
{
public:
    static constexpr std::uint32_t kMonitors = 16;

    /// A caller's watched range [low, high]: a store that leaves an entry in
    /// the range standing clears flag.
    struct Watch
    {
        std::uint64_t low;
        std::uint64_t high;
        bool flag;
    };

    struct Entry
    {
        std::uint64_t owner;  // chosen by the user that set the entry; 0 is a valid owner
        std::uint64_t address;
        std::uint32_t size;
        std::uint8_t nonSecure;  // attribute bit 11 of the access that set it
    };

    GlobalMonitor();
    GlobalMonitor(GlobalMonitor const&) = delete;
    GlobalMonitor& operator=(GlobalMonitor const&) = delete;

    /// A store of size bytes at address: removes every matching entry and
    /// returns whether one was removed. Costs one atomic load when no entry is set.
    bool store(bool nonSecure, std::uint64_t address, std::uint64_t size, Watch* watch = nullptr);

    /// Sets the entry of owner (replacing its earlier one); when all entries
    /// are taken the oldest gives way.
    void mark(std::uint64_t owner, bool nonSecure, std::uint64_t address, std::uint32_t size);

    /// Removes the entry of owner; returns whether there was one.
    bool clear(std::uint64_t owner);

    std::uint64_t activeEntries() const { return active_.load(std::memory_order_acquire); }

    /// Clears the locking flag (an 'S' line). Call before other threads use it.
    void setSingleThreaded() { locking_ = false; }

    /// Prints the settings, one "Zolvar:   GlobalMonitor.<name> = <value>" line each.
    void dump(std::FILE* out) const;

    bool enabled;
    std::uint32_t numberOfMonitors;
    bool match_secure_state;
    bool match_access_width;
    bool apply_access_width_criteria_to_non_excl_stores;
    bool clear_on_stex_success;
    bool clear_on_stex_address_mismatch;
    bool clear_on_store_from_same_master;
    bool clear_on_atomic_from_same_master;
    std::uint32_t log2GranuleSize;
    std::uint64_t granuleMask;

private:
    void removeAt(std::uint64_t index);

    bool locking_;
    std::mutex mutex_;
    std::atomic<std::uint64_t> active_;
    Entry entries_[kMonitors];
};

}  // namespace Zolvar

#endif
