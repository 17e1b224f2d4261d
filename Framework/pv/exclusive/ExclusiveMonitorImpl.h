#ifndef FRAMEWORK_PV_EXCLUSIVE_EXCLUSIVEMONITORIMPL_H
#define FRAMEWORK_PV_EXCLUSIVE_EXCLUSIVEMONITORIMPL_H

#include "Framework/pv/core/Channel.h"
#include "Framework/pv/core/Request.h"
#include "Framework/pv/exclusive/ExclusiveMonitor.h"
#include "Framework/trace/sources/EventSource.h"
#include "Framework/zg/interfaces/Serializable.h"
#include "Framework/zg/ports/PVTypes.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace vexal {
class Plexon;
}

namespace zg {
class ComponentTrace;
}

namespace pv {

class ExclusiveMonitorCheckpointInterface;
class RemapRequest;
template <class Access>
struct DownstreamRequest;

namespace ExclusiveMonitor {

/// The engine of the global exclusive monitor. Its owner asks it for every
/// transaction that passes the owner's bus mapper (remap); for the ones it
/// watches it attaches handlers to the transaction's channel, which record
/// reservations on exclusive loads, let an exclusive store through only while
/// its master holds a matching reservation, and clear reservations on stores,
/// far atomics, reset and eviction. Every clearing is told to the owner
/// (ExternalInterface) and, with every new reservation, on GLOBAL_MONITOR;
/// every watched exclusive load, exclusive store and store to a reserved
/// page on MONITOR_TRANSACTION.
///
/// Plain reads get no handler. Handlers stay on their channels; every scan
/// of the entries is bounded by used().
///
/// Simulation thread only; no locks. Owns its entries, snoopers and
/// checkpoint interface; the trace sources belong to the component trace
/// that addTraceSources was given. Virtual slot order: destructor,
/// serialize, addTraceSources, remap, traceMonitorChange (after the
/// DebugInterface slots of its second base).
class Impl : public cp::Serializable, public DebugInterface
{
public:
    /// Master id and secure-state bits that a snooper and its handlers act
    /// for.
    class MonitorAttributes
    {
    public:
        MonitorAttributes(std::uint32_t master, std::uint8_t secure) : masterId(master), secureState(secure) {}

        std::uint32_t masterId;
        std::uint8_t secureState;
    };

    class ExclSnooper;
    class NonExclSnooper;
    class Snooper;

    /// One monitor: Open (no reservation) or Exclusive.
    struct Entry
    {
        Impl* owner = nullptr;
        /// address with the low 12 bits clear.
        std::uint64_t page = 0;
        /// Granule-aligned.
        std::uint64_t address = 0;
        std::uint8_t open = 1;
        std::uint8_t secureState = 0;
        /// log2 of the exclusive load's access size; -1 none.
        std::int32_t log2Width = -1;
        std::uint32_t masterId = 0;
        /// The granule that holds address, inclusive; [1, 0] while unused.
        AddressRange range{1, 0};
    };

    /// GLOBAL_MONITOR: MASTER_ID, STATE, PADDR, NS, SIZE, WIDTH, TRIGGER.
    using GlobalMonitorSource = zg::EventSource<std::uint32_t, std::uint8_t, std::uint64_t, std::uint8_t, std::uint16_t,
                                                std::uint16_t, std::uint8_t>;
    /// MONITOR_TRANSACTION: TYPE, MASTER_ID, NS, PADDR, WIDTH, DATA, RESPONSE.
    using MonitorTransactionSource = zg::EventSource<std::uint8_t, std::uint32_t, std::uint8_t, std::uint64_t,
                                                     std::uint16_t, std::uint64_t, std::uint8_t>;

    /// MONITOR_TRANSACTION TYPE values.
    enum TransactionType : std::uint8_t
    {
        TypeLDREX = 0,
        TypeSTREX = 1,
        TypeSTORE = 2,
    };

    /// Null when the settings can build an engine, else the reason (a message
    /// text of this library). The owner checks before constructing.
    static char const* checkSettings(Settings const& settings);

    /// `settings` must pass checkSettings. `external` is not owned and may
    /// be null (nobody is told of clearings).
    Impl(Settings const& settings, ExternalInterface* external);
    ~Impl() override;
    Impl(Impl const&) = delete;
    Impl& operator=(Impl const&) = delete;

    /// Saves or restores the entries and the next evict id as the object
    /// `name`: "next_evict_id", then the array "monitors" of objects
    /// {"is_open", "master_id", "non_secure", "nse", "address",
    /// "access_width"}. A restore takes effect only when the whole object was
    /// read (a failing serializer throws and leaves the engine unchanged);
    /// afterwards the engine holds exactly the checkpoint's reservations:
    /// entries the checkpoint holds as open, and entries beyond its count,
    /// are Open. Such clearings are reported on GLOBAL_MONITOR with TRIGGER
    /// Reset but not told to the owner (a restore brings back a state; it is
    /// not an access that cleared a reservation). A next evict id at or above
    /// the number of monitors is taken modulo that number.
    void serialize(char const* name, cp::SerializationInterface* serializer) override;
    /// Creates GLOBAL_MONITOR and MONITOR_TRANSACTION and hands both to
    /// `trace` as owned sources. Once only.
    virtual void addTraceSources(zg::ComponentTrace* trace);
    /// Decides whether to watch the transaction (decide) and attaches the
    /// handler through the request. The owner answers its mapper with route 0
    /// whatever happens here.
    virtual void remap(RemapRequest& request);
    /// Reports one entry's change on GLOBAL_MONITOR (when it has a
    /// consumer).
    virtual void traceMonitorChange(std::uint32_t masterId, std::uint8_t open, std::uint64_t address,
                                    std::uint8_t nonSecure, std::int32_t log2Width, std::uint8_t reason);

    /// The remap decision for a transaction with the attribute block `live`
    /// (the transaction's own, in its channel): nothing for an unwatched
    /// one; otherwise the handler to attach for the request's direction (or
    /// none: plain reads, far atomics sent as writes). An exclusive
    /// transaction or far atomic loses its exclusive bit in `live`, so that
    /// nothing downstream of the monitor sees an exclusive access.
    struct Watch
    {
        bool watched = false;
        Channel<AccessRead>::Handler* read = nullptr;
        Channel<AccessWrite>::Handler* write = nullptr;
    };
    Watch decide(TransactionAttributes& live, bool isRead);

    /// Clears every Exclusive entry with TRIGGER Reset (the owner's reset).
    void resetAll();
    /// The checkpoint interface for `view` (the debug view answering
    /// interface queries for the component), made on the first call; the
    /// same object afterwards. Owned by the engine.
    ExclusiveMonitorCheckpointInterface* getCheckpointInterface(vexal::Plexon* view);

    // DebugInterface
    std::uint64_t getAddress(std::uint32_t index) const override;
    bool isNonSecure(std::uint32_t index) const override;
    bool isNSE(std::uint32_t index) const override;
    bool isExclusive(std::uint32_t index) const override;
    std::uint32_t getMasterId(std::uint32_t index) const override;

    Settings const& settings() const { return settings_; }
    std::uint32_t numberOfMonitors() const { return settings_.numberOfMonitors; }
    /// Entry `index` (< numberOfMonitors()).
    Entry const& entry(std::uint32_t index) const { return entries_[index]; }
    std::uint32_t nextEvictId() const { return nextEvictId_; }
    /// One more than the highest entry that may be Exclusive.
    std::uint32_t used() const { return used_; }
    /// Granule size in bytes; 0 when log2 granule size is 64 or more.
    std::uint64_t granuleSize() const;
    std::size_t snooperCount() const { return snoopers_.size(); }
    /// Null until addTraceSources.
    GlobalMonitorSource* globalMonitorSource() const { return globalMonitor_; }
    MonitorTransactionSource* monitorTransactionSource() const { return monitorTransaction_; }

    // The handlers' work, called by the snoopers' handlers (`who` = the
    // snooper's master and secure state).
    Tx_Result exclusiveLoad(MonitorAttributes const& who, DownstreamRequest<AccessRead>& request);
    Tx_Result exclusiveStore(MonitorAttributes const& who, DownstreamRequest<AccessWrite>& request);
    Tx_Result nonExclusiveStore(MonitorAttributes const& who, DownstreamRequest<AccessWrite>& request);

private:
    friend class pv::ExclusiveMonitorCheckpointInterface;

    Snooper& snooperFor(std::uint32_t masterId, std::uint8_t secureState);
    void reserve(std::uint32_t index, std::uint32_t masterId, std::uint8_t secureState, std::uint64_t address,
                 std::int32_t log2Width, std::uint64_t untranslated, std::uint64_t channelKey);
    void clear(std::uint32_t index, Trigger reason);
    /// Sets the entry Open, reports `reason` and lowers used; tells nobody.
    void open(std::uint32_t index, Trigger reason);
    void revokeStoreChannels(std::uint32_t masterId, std::uint8_t secureState, AddressRange const& range,
                             std::uint64_t channelKey);
    bool secureMatches(Entry const& entry, std::uint8_t secureState) const
    {
        return settings_.matchSecureState == 0 || entry.secureState == secureState;
    }
    template <class Access>
    void traceTransaction(TransactionType type, MonitorAttributes const& who, DownstreamRequest<Access>& request,
                          std::uint64_t address, Tx_Result result);

    Settings settings_;
    std::vector<Entry> entries_;
    ExternalInterface* external_;
    std::uint8_t clearingEnabled_[8];
    std::uint32_t nextEvictId_ = 0;
    std::uint32_t used_ = 0;
    std::unordered_map<std::uint64_t, std::unique_ptr<Snooper>> snoopers_;
    /// The snooper found last and its key: a master's accesses come in runs.
    /// Snoopers live as long as the engine, so the pointer stays good.
    Snooper* lastSnooper_ = nullptr;
    std::uint64_t lastSnooperKey_ = 0;
    GlobalMonitorSource* globalMonitor_ = nullptr;
    MonitorTransactionSource* monitorTransaction_ = nullptr;
    std::unique_ptr<ExclusiveMonitorCheckpointInterface> checkpoint_;
};

}  // namespace ExclusiveMonitor
}  // namespace pv

#endif
