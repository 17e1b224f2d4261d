#ifndef FRAMEWORK_PV_MASTERS_STREAMINGTRANSACTIONGENERATORIMPL_H
#define FRAMEWORK_PV_MASTERS_STREAMINGTRANSACTIONGENERATORIMPL_H

#include "Framework/pv/core/BusMasterObserver.h"
#include "Framework/pv/core/ChannelAddressMap.h"
#include "Framework/pv/masters/StreamingTransactionGenerator.h"
#include "Framework/zg/ports/PVTypes.h"

#include <cstddef>
#include <cstdint>

namespace pv {

class ChannelBusMaster;
class PrefetchRegion;
class StreamingTransactionGeneratorFactory;

/// The streaming generator of a bus master. Behind the window stands a chain
/// of prefetch regions, disjoint and ordered by address, each of which holds
/// a direct pointer to one 4 KiB page or a private buffer filled by a bus read.
/// Revocations (writes to a claimed page, bus-map and channel changes) only
/// drop a region's pointer; the next `next` obtains it again.
///
/// The regions' requests run on the generator's own channels, kept in an
/// address map across windows (a new window finds the channels the last one
/// built, without building a route again); the generator observes them and
/// drops the pointers of the regions that a revocation or an invalidated
/// channel covers.
class StreamingTransactionGeneratorImpl final : public StreamingTransactionGenerator, public BusMasterObserver
{
public:
    /// factory may be null (a generator owned by its user alone); the channel
    /// master must outlive the generator.
    StreamingTransactionGeneratorImpl(StreamingTransactionGeneratorFactory* factory, ChannelBusMaster& channelMaster);
    ~StreamingTransactionGeneratorImpl() override;

    StreamingTransactionGeneratorImpl(StreamingTransactionGeneratorImpl const&) = delete;
    StreamingTransactionGeneratorImpl& operator=(StreamingTransactionGeneratorImpl const&) = delete;

    void setAccumulatedCost(std::uint64_t cost) override;
    std::uint64_t getAccumulatedCost() override;
    void setRange(std::uint64_t base, std::uint64_t size) override;
    void seek(std::uint64_t address) override;
    bool next(std::uint8_t const*& data, std::uint32_t& count) override;
    void setAttributes(TransactionAttributes const& attributes) override;
    void setUntracked(bool untracked) override;

    // What the regions read.
    ChannelBusMaster& channelMaster() const { return *channelMaster_; }
    TransactionAttributes const& attributes() const { return attributes_; }
    bool tracked() const { return tracked_; }
    std::uint64_t windowHigh() const { return windowHigh_; }
    /// The channels the regions' requests run on.
    ChannelAddressMapSet<AccessRead>& channels() { return channels_; }

    // BusMasterObserver: the channels' revocations and invalidations.
    void onRangeChanged(std::uint64_t first, std::uint64_t last) override;
    void onPotentialDeadlock(bool masterReset, bool interconnectReset, bool slaveReset) override;

private:
    void discardRegions();
    PrefetchRegion* makeRegion(std::uint64_t first, std::uint64_t last, PrefetchRegion* next);
    PrefetchRegion* following(PrefetchRegion* region);

    StreamingTransactionGeneratorFactory* factory_;
    ChannelBusMaster* channelMaster_;
    std::uint64_t windowLow_ = 1;
    std::uint64_t windowHigh_ = 0;
    std::uint64_t position_ = 0;
    PrefetchRegion* regions_ = nullptr;
    PrefetchRegion* current_ = nullptr;
    std::uint64_t accumulatedCost_ = 0;
    bool tracked_ = true;
    TransactionAttributes attributes_;
    bool inside_ = false;
    ChannelAddressMapSet<AccessRead> channels_;
    /// Regions of discarded windows, linked through `next`, for makeRegion.
    static constexpr std::size_t kSpareRegions = 1024;
    PrefetchRegion* spare_ = nullptr;
    std::size_t spareCount_ = 0;
};

}  // namespace pv

#endif
