// A bus-map change on a channel master with many cached channels, beside its
// floor: one erase and insert in an ordered map of the same size (the plain
// virtual call and memcpy floors of the binary are in PvBusMaster.cpp). A
// change of one page should cost about one map update plus the observers it
// tells; a change of everything about one step per channel.

#include "Framework/pv/core/BusPortHandler.h"
#include "Framework/pv/core/ChannelAddressMap.h"
#include "Framework/pv/core/DownstreamRequest.h"
#include "Framework/pv/core/RoutingSupport.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <map>

namespace {

using pv::AccessRead;

constexpr std::int64_t kChannels = 10000;

/// Ends every request at a per-page endpoint, as a memory slave does.
class PagedSlave
{
public:
    PagedSlave() : portHandler(&port)
    {
        port.doReadAccess.bind(this, [](void* self, pv::DownstreamRequest<AccessRead>* request) {
            std::uint64_t const page = request->address & ~std::uint64_t(0xFFF);
            request->channel->narrowValidRange({page, page | 0xFFF}, 0);
            request->address &= 0xFFF;
            return request->completeAtEndpoint(static_cast<PagedSlave*>(self)->endpoint);
        });
    }

    class Endpoint : public pv::Channel<AccessRead>::Handler
    {
    public:
        pv::Tx_Result handle(pv::DownstreamRequest<AccessRead>&) override { return pv::Tx_Result(1); }
    };

    pv::Bus port;
    pv::BusPortHandler<AccessRead> portHandler;
    Endpoint endpoint;
};

class Observer : public pv::BusMasterObserver
{
public:
    void onRangeChanged(std::uint64_t first, std::uint64_t last) override { changed += last - first; }
    void onPotentialDeadlock(bool, bool, bool) override {}
    std::uint64_t changed = 0;
};

void cachePages(pv::ChannelAddressMapSet<AccessRead>& set, PagedSlave& slave, std::int64_t first, std::int64_t count)
{
    pv::Request record;
    pv::TransactionAttributes const attributes;
    for (std::int64_t page = first; page < first + count; ++page)
        set.findOrBuildChannel(slave.portHandler, std::uint64_t(page) << 12, record, attributes);
}

// One page at a time, 64 changes per timed batch so that pausing the timer
// to cache the pages again weighs little; items are page changes.
void BM_BusMapChangeOnePage(benchmark::State& state)
{
    constexpr std::int64_t kBatch = 64;
    PagedSlave slave;
    Observer observer;
    pv::ChannelAddressMapSet<AccessRead> set;
    set.setObserver(&observer);
    cachePages(set, slave, 0, kChannels);
    std::int64_t first = 0;
    for (auto _ : state) {
        for (std::int64_t page = first; page < first + kBatch; ++page) {
            std::uint64_t const base = std::uint64_t(page) << 12;
            set.removeRange(base, base | 0xFFF);
        }
        state.PauseTiming();
        cachePages(set, slave, first, kBatch);
        first = (first + kBatch) % (kChannels - kBatch);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
    benchmark::DoNotOptimize(observer.changed);
}
BENCHMARK(BM_BusMapChangeOnePage);

void BM_BusMapChangeAll(benchmark::State& state)
{
    PagedSlave slave;
    Observer observer;
    pv::ChannelAddressMapSet<AccessRead> set;
    set.setObserver(&observer);
    for (auto _ : state) {
        state.PauseTiming();
        cachePages(set, slave, 0, kChannels);
        state.ResumeTiming();
        set.removeRange(0, ~std::uint64_t(0));
    }
    state.SetItemsProcessed(state.iterations() * kChannels);
    benchmark::DoNotOptimize(observer.changed);
}
BENCHMARK(BM_BusMapChangeAll)->Unit(benchmark::kMicrosecond);

void BM_FloorMapEraseInsert(benchmark::State& state)
{
    std::map<std::uint64_t, void*> map;
    for (std::int64_t page = 0; page < kChannels; ++page)
        map.emplace((std::uint64_t(page) << 12) | 0xFFF, nullptr);
    std::uint64_t page = 0;
    for (auto _ : state) {
        std::uint64_t const key = (page << 12) | 0xFFF;
        map.erase(key);
        map.emplace(key, nullptr);
        page = (page + 7919) % kChannels;
    }
}
BENCHMARK(BM_FloorMapEraseInsert);

}  // namespace
