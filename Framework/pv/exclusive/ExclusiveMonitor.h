#ifndef FRAMEWORK_PV_EXCLUSIVE_EXCLUSIVEMONITOR_H
#define FRAMEWORK_PV_EXCLUSIVE_EXCLUSIVEMONITOR_H

#include <cstdint>

namespace pv {

/// The global exclusive monitor of the bus library: the engine (Impl, in
/// ExclusiveMonitorImpl.h) and the interfaces through which its owner sees it.
namespace ExclusiveMonitor {

/// What the engine is built for; copied at construction, never changed
/// afterwards. The owning component fills it from its parameters.
struct Settings
{
    /// Size of the entry array; at least 1 (Impl::checkSettings).
    std::uint32_t numberOfMonitors = 8;
    /// Secure-state bits take part in every comparison between an access and
    /// an entry.
    std::uint8_t matchSecureState = 1;
    /// An exclusive store succeeds only with the access width of the
    /// exclusive load.
    std::uint8_t matchAccessWidth = 0;
    /// With matchAccessWidth also set, an ordinary store clears only the
    /// reservations made with its own access width; without matchAccessWidth
    /// this flag has no effect.
    std::uint8_t applyAccessWidthCriteriaToNonExclStores = 1;
    /// Enables clearing reason ExclusiveStoreSuccess.
    std::uint8_t clearOnExclusiveStoreSuccess = 1;
    /// Enables clearing reason ExclusiveStoreFail.
    std::uint8_t clearOnExclusiveStoreAddressMismatch = 1;
    /// Enables clearing reason StoreSame; also lets a new reservation revoke
    /// the reserving master's own store channels.
    std::uint8_t clearOnStoreFromSameMaster = 0;
    /// A far atomic also clears its own master's entries.
    std::uint8_t clearOnAtomicFromSameMaster = 1;
    /// The granule is 2^log2GranuleSize bytes.
    std::int32_t log2GranuleSize = 0;
    /// All ones above the granule; 0 when log2GranuleSize is 64 or more.
    std::uint64_t granuleMask = ~std::uint64_t(0);
    /// Widest shareability domain that is monitored (0 non-shared, 1 inner,
    /// 2 outer, 3 system).
    std::int32_t shareabilityDomain = 3;
    /// 0 every access; 1 all but write-back cacheable; 2 only non-cacheable
    /// and device accesses.
    std::int32_t accessLevel = 0;

    /// The mask for a granule of 2^log2 bytes (0 for 64 or more).
    static constexpr std::uint64_t maskFor(std::int32_t log2)
    {
        return log2 >= 64 ? 0 : ~((std::uint64_t(1) << (log2 < 0 ? 0 : log2)) - 1);
    }
};

/// Why an entry changed state (the TRIGGER field of GLOBAL_MONITOR). 8 is
/// not used.
enum Trigger : std::uint8_t
{
    ExclusiveStoreSuccess = 0,
    ExclusiveStoreFail = 1,
    ExclusiveStoreSuccessOther = 2,
    StoreSame = 3,
    StoreOther = 4,
    Reset = 5,
    Evicted = 6,
    FarAtomic = 7,
    ExclusiveLoad = 9,
};

/// Secure-state bits of an access or entry: bit 0 the non-secure bit
/// (attribute bit 11), bit 1 the NSE bit (attribute bit 26).
constexpr std::uint8_t kSecureNonSecure = 1;
constexpr std::uint8_t kSecureNSE = 2;

/// Read-only view over the engine's entries for a debugger. Every operation
/// answers 0 or false for an index at or above the number of monitors.
/// Simulation thread (debugger requests arrive as runnables there). Virtual
/// slot order: destructor, getAddress, isNonSecure, isNSE, isExclusive,
/// getMasterId.
class DebugInterface
{
public:
    virtual ~DebugInterface();
    /// The granule-aligned address of the entry.
    virtual std::uint64_t getAddress(std::uint32_t index) const = 0;
    virtual bool isNonSecure(std::uint32_t index) const = 0;
    virtual bool isNSE(std::uint32_t index) const = 0;
    /// The entry holds a reservation.
    virtual bool isExclusive(std::uint32_t index) const = 0;
    virtual std::uint32_t getMasterId(std::uint32_t index) const = 0;
};

/// Implemented by the engine's owner. Virtual slot order: destructor,
/// exclusiveCleared, exclusiveClearedOther. Called on the simulation thread,
/// inside the access or reset that cleared the entry; the callee must not
/// destroy the engine.
class ExternalInterface
{
public:
    virtual ~ExternalInterface();
    /// Once for every entry that is cleared (the entry still holds its
    /// values).
    virtual void exclusiveCleared(std::uint32_t masterId, std::uint64_t address, std::int32_t log2GranuleSize,
                                  bool nonSecure, bool nse) = 0;
    /// A second notification with the same arguments; the engine never calls
    /// it.
    virtual void exclusiveClearedOther(std::uint32_t masterId, std::uint64_t address, std::int32_t log2GranuleSize,
                                       bool nonSecure, bool nse) = 0;
};

class Impl;

}  // namespace ExclusiveMonitor
}  // namespace pv

#endif
