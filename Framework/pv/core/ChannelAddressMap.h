#ifndef FRAMEWORK_PV_CORE_CHANNELADDRESSMAP_H
#define FRAMEWORK_PV_CORE_CHANNELADDRESSMAP_H

#include "Framework/pv/core/BusMasterObserver.h"
#include "Framework/pv/core/Channel.h"
#include "Framework/pv/core/Request.h"

#include <cstdint>
#include <map>
#include <vector>

namespace pv {

/// The order of attribute blocks in a map set: attribute bits, then the
/// 64-bit value (fourth word << 32 | user flags), then master id, then
/// extended id, all unsigned.
struct TransactionAttributesLess
{
    bool operator()(TransactionAttributes const& a, TransactionAttributes const& b) const
    {
        if (a.attributes != b.attributes)
            return a.attributes < b.attributes;
        std::uint64_t const wa = (std::uint64_t(a.fourthWord) << 32) | a.userFlags;
        std::uint64_t const wb = (std::uint64_t(b.fourthWord) << 32) | b.userFlags;
        if (wa != wb)
            return wa < wb;
        if (a.masterId != b.masterId)
            return a.masterId < b.masterId;
        return a.extendedId < b.extendedId;
    }
};

/// The cached channels of one attribute block, keyed by each channel's last
/// address (valid window). Holds one reference per cached channel and
/// observes each; an invalidated channel leaves the map and its range is told
/// to the map's bus-master observer. Simulation thread only.
///
/// The map holds at most kLimit channels: a master that walks memory (a
/// dump, a scan) meets a new page's channel on every page, and each costs
/// about half a kilobyte. Past the limit the least recently used channel
/// (approximately: a clock sweep over the channels found since the last
/// sweep) is dropped as a bus-map change drops it: invalidated, and its range
/// told to the bus-master observer, so that grants taken through it are
/// given up while the channel is still where the slave's revocations reach.
template <class Access>
class ChannelAddressMap : public Channel<Access>::Observer
{
public:
    /// The most channels one map holds.
    static constexpr std::size_t kLimit = 4096;

    explicit ChannelAddressMap(BusMasterObserver* observer = nullptr) : observer_(observer) {}
    /// Leaves every cached channel's lists and drops the references.
    ~ChannelAddressMap() override;
    ChannelAddressMap(ChannelAddressMap const&) = delete;
    ChannelAddressMap& operator=(ChannelAddressMap const&) = delete;

    /// The cached channel whose valid window holds `address`, or null; marks
    /// it used. No allocation.
    Channel<Access>* find(std::uint64_t address) const;
    /// Caches `channel` under its last address, taking over the caller's
    /// reference, observes it and adds the bus-master observer to it; drops
    /// the least recently used other channel when the map then holds more
    /// than kLimit. When an entry is already there it stays, the reference is
    /// dropped and the result is false (the channel may be gone).
    bool insert(Channel<Access>* channel);
    /// Removes and invalidates every cached channel overlapping [first, last]
    /// (the map named as the skipped observer), then tells the observer
    /// onRangeChanged(first, last) once, whether or not any was removed.
    void removeRange(std::uint64_t first, std::uint64_t last);
    /// Replaces the bus-master observer on every cached channel and for
    /// channels cached later.
    void setObserver(BusMasterObserver* observer);
    BusMasterObserver* observer() const { return observer_; }
    std::size_t size() const { return channels_.size(); }
    /// Calls `visit(Channel<Access>&)` for every cached channel, in address
    /// order. The visit must not add or remove channels of this map.
    template <class Visit>
    void forEachChannel(Visit&& visit)
    {
        for (auto& cached : channels_)
            visit(*cached.second.channel);
    }

    void channelInvalidated(Channel<Access>& channel) override;

private:
    struct Cached
    {
        Channel<Access>* channel;
        /// Found since the clock hand last passed it.
        mutable bool used;
    };

    /// Drops the least recently used channel other than the one cached under
    /// `kept`.
    void evictOne(std::uint64_t kept);

    std::map<std::uint64_t, Cached> channels_;
    BusMasterObserver* observer_;
    /// The key from which the next eviction sweep starts.
    std::uint64_t hand_ = 0;
};

/// The outcome of ChannelAddressMapSet::findOrBuildChannel: the access's
/// status and the channel it ran on when that channel is cached (owned by
/// the map; observe it to learn when it goes), else null.
template <class Access>
struct ChannelLookup
{
    Tx_Result status;
    Channel<Access>* channel;
};

/// A channel master's channels of one direction: one ChannelAddressMap per
/// attribute block, made on first use. Simulation thread only.
template <class Access>
class ChannelAddressMapSet
{
public:
    /// `wholeRange` set: a new channel starts over the whole address space
    /// (bus masters); clear: narrowed at once to the 4 KiB page of the
    /// address.
    explicit ChannelAddressMapSet(bool wholeRange = true) : wholeRange_(wholeRange) {}
    ~ChannelAddressMapSet();
    ChannelAddressMapSet(ChannelAddressMapSet const&) = delete;
    ChannelAddressMapSet& operator=(ChannelAddressMapSet const&) = delete;

    /// Runs one access at `address` with `record` under `attributes`: on a
    /// cached channel covering the address (one map lookup, no allocation),
    /// else on a new channel whose first handler is `portHandler` (the
    /// master's handler that sends requests into its bus port), which is
    /// cached when routing left it valid and no bus-map change cancelled it.
    ChannelLookup<Access> findOrBuildChannel(typename Channel<Access>::Handler& portHandler, std::uint64_t address,
                                             Request& record, TransactionAttributes const& attributes);
    /// The map of `attributes`, or null when none was made.
    ChannelAddressMap<Access>* findMap(TransactionAttributes const& attributes) const;
    /// The cached channel for `address` under `attributes`, or null.
    Channel<Access>* findChannel(TransactionAttributes const& attributes, std::uint64_t address) const;
    /// A bus-map change for [first, last]: every map drops the overlapping
    /// channels and tells its observer; every channel still being built is
    /// invalidated so that it is not cached.
    void removeRange(std::uint64_t first, std::uint64_t last);
    /// Installs `observer` on every map and cached channel (replacing the
    /// previous one) and for maps made later.
    void setObserver(BusMasterObserver* observer);
    BusMasterObserver* observer() const { return observer_; }
    /// Every cached channel of every map, for a caller that visits them all
    /// (the master's reset flush). `visit(Channel<Access>&)`.
    template <class Visit>
    void forEachChannel(Visit&& visit)
    {
        for (auto& map : maps_)
            map.second->forEachChannel(visit);
    }
    std::size_t mapCount() const { return maps_.size(); }

private:
    using Maps = std::map<TransactionAttributes, ChannelAddressMap<Access>*, TransactionAttributesLess>;

    /// Takes `channel` out of the channels being built; false when a
    /// bus-map change took it out already (cancelled it).
    bool stopBuilding(Channel<Access>* channel);

    Maps maps_;
    BusMasterObserver* observer_ = nullptr;
    bool wholeRange_;
    std::vector<Channel<Access>*> building_;
    bool iterating_ = false;
    /// The map of the last lookup (maps live as long as the set).
    TransactionAttributes lastAttributes_;
    ChannelAddressMap<Access>* lastMap_ = nullptr;

    friend class ChannelAddressMap<Access>;
};

extern template class ChannelAddressMap<AccessRead>;
extern template class ChannelAddressMap<AccessWrite>;
extern template class ChannelAddressMapSet<AccessRead>;
extern template class ChannelAddressMapSet<AccessWrite>;

}  // namespace pv

#endif
