// Memory pages of the bus slave: a 4 KiB block through a direct-memory grant
// (read beside BM_MemcpyFloor/4096 of PvBusMaster.cpp), a 4-byte read on an
// undivided page and on one divided into one-byte granules, and what building
// a page and revoking its grants on a change of modes cost.

#include "Framework/pv/core/BusMasterObserver.h"
#include "Framework/pv/core/Channel.h"
#include "Framework/pv/core/DownstreamRequest.h"
#include "Framework/pv/core/Request.h"
#include "Framework/pv/memory/AccessModes.h"
#include "Framework/pv/memory/BusSlave.h"
#include "Framework/pv/memory/BusSlaveFactory.h"
#include "Framework/pv/memory/MemoryPage.h"
#include "Framework/pv/memory/RangeMap.h"
#include "Framework/pv/memory/StorageRegion.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace pages_bench {

constexpr std::uint64_t kBase = 0x10000;

/// A master's cached grant: the pointer and the range it serves, dropped
/// when the channel revokes any part of it.
class Grant : public pv::BusMasterObserver
{
public:
    void onRangeChanged(std::uint64_t, std::uint64_t) override
    {
        pointer = nullptr;
        range = pv::kEmptyRange;
        ++revocations;
    }
    void onPotentialDeadlock(bool, bool, bool) override {}

    std::uint8_t const* pointer = nullptr;
    pv::AddressRange range = pv::kEmptyRange;
    std::uint64_t revocations = 0;
};

/// One read channel to a hand-built page, as the slave would route it.
struct PageBench
{
    PageBench() : slave(pv::createBusSlave("bench", nullptr, 0, 4)), channel(new pv::Channel<pv::AccessRead>)
    {
        channel->setRanges(pv::kWholeRange, pv::kWholeRange);
        channel->setValidFlag(true);
        channel->addBusMasterObserver(&grant);
    }
    ~PageBench()
    {
        channel->removeBusMasterObserver(&grant);
        page.reset();
        channel->release();
    }

    void buildPage()
    {
        page = std::make_unique<pv::MemoryPage>(kBase, *slave);
        page->deriveStorage(regions, true, slave->fillPage());
        page->applyReadModes(readModes);
        page->applyWriteModes(writeModes);
    }

    /// A 4-byte read asking for direct access; keeps the grant.
    bool requestGrant()
    {
        std::uint8_t word[4];
        record = pv::Request();
        record.directWanted = 1;
        record.log2Size = 2;
        record.data = word;
        pv::DownstreamRequest<pv::AccessRead> request(kBase, &record, channel);
        if (page->handleRead(request).status != 1 || record.readDirect == nullptr)
            return false;
        grant.pointer = record.readDirect;
        grant.range = record.directRange;
        return true;
    }

    std::unique_ptr<pv::BusSlave> slave;
    pv::RangeMap<pv::accessMode> readModes{pv::ACCESSMODE_MEMORY};
    pv::RangeMap<pv::accessMode> writeModes{pv::ACCESSMODE_MEMORY};
    pv::RangeMap<pv::StorageRegion> regions;
    std::unique_ptr<pv::MemoryPage> page;
    pv::Channel<pv::AccessRead>* channel;
    pv::Request record;
    Grant grant;
};

/// The master's fast path: a 4 KiB block copied through its grant, the
/// grant checked for every block as a master must. The block is copied as
/// BM_MemcpyFloor copies it: the same memcpy call (a length the compiler does
/// not see; with a constant 4096 it inlines a string copy of its own) into a
/// page-aligned destination from a page-aligned source. A copy's speed
/// depends on where source and destination lie relative to each other, and
/// heap placement that differed between the two made the ratio measure
/// placement rather than the grant.
void BM_DirectGrantBlock4KiB(benchmark::State& state)
{
    PageBench bench;
    bench.buildPage();
    bench.page->makeWritable(0);
    if (!bench.requestGrant() || bench.grant.range.last - bench.grant.range.first + 1 != 4096) {
        state.SkipWithError("no 4 KiB grant");
        return;
    }
    alignas(4096) static std::uint8_t out[4096];
    std::size_t bytes = sizeof out;
    benchmark::DoNotOptimize(bytes);
    for (auto _ : state) {
        if (bench.grant.pointer == nullptr || !pv::contains(bench.grant.range, kBase))
            bench.requestGrant();
        std::memcpy(out, bench.grant.pointer, bytes);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * 4096);
}
BENCHMARK(BM_DirectGrantBlock4KiB);

/// A new page as the slave makes one on first touch: storage from the
/// regions (reading through the fill page) and both mode maps applied; with
/// state.range(0) mode boundaries inside the page.
void BM_PageCreation(benchmark::State& state)
{
    PageBench bench;
    for (std::int64_t i = 0; i < state.range(0); ++i)
        bench.readModes.assign(kBase + 0x100 * std::uint64_t(2 * i + 1), kBase + 0x100 * std::uint64_t(2 * i + 2) - 1,
                               pv::ACCESSMODE_ABORT);
    for (auto _ : state) {
        bench.buildPage();
        benchmark::DoNotOptimize(bench.page.get());
    }
}
BENCHMARK(BM_PageCreation)->Arg(0)->Arg(4);

/// A change of read modes over a page whose read pointers are out: the
/// modes applied, the grant revoked through the channel, and the master
/// asking again.
void BM_PageRevokeOnModeChange(benchmark::State& state)
{
    PageBench bench;
    bench.buildPage();
    bench.page->makeWritable(0);
    pv::accessMode modes[2] = {pv::ACCESSMODE_IGNORE, pv::ACCESSMODE_MEMORY};
    unsigned flip = 0;
    for (auto _ : state) {
        bench.requestGrant();
        bench.readModes.assign(kBase, kBase + 0xFFF, modes[flip]);
        flip ^= 1;
        bench.page->applyReadModes(bench.readModes);
        bench.page->revokeReadDirect(pv::AddressRange{kBase, kBase + 0xFFF});
    }
    if (bench.grant.revocations == 0)
        state.SkipWithError("nothing was revoked");
}
BENCHMARK(BM_PageRevokeOnModeChange);

/// A 4-byte read through the page's endpoint on a page whose storage is its
/// own, as a master's cached route sends it: state.range(0) is the granule
/// shift, 12 for the undivided page, 0 for a page divided into one-byte
/// granules by a last byte left with the device (the read then finds the
/// run of 4095 memory granules around it).
void BM_CachedRead4Bytes(benchmark::State& state)
{
    PageBench bench;
    std::uint32_t const shift = std::uint32_t(state.range(0));
    if (shift == 0) {
        bench.readModes.assign(kBase + 0xFFF, kBase + 0xFFF, pv::ACCESSMODE_DEVICE);
        bench.writeModes.assign(kBase + 0xFFF, kBase + 0xFFF, pv::ACCESSMODE_DEVICE);
    }
    bench.buildPage();
    for (std::uint64_t offset = 0; offset < 0xFFF; offset += std::uint64_t(1) << shift)
        bench.page->makeWritable(offset);
    if (bench.page->granuleShift() != shift) {
        state.SkipWithError("unexpected granule size");
        return;
    }
    std::uint8_t word[4];
    pv::Request& record = bench.record;
    for (auto _ : state) {
        record = pv::Request();
        record.log2Size = 2;
        record.data = word;
        pv::DownstreamRequest<pv::AccessRead> request(kBase + 0x10, &record, bench.channel);
        benchmark::DoNotOptimize(bench.page->handleRead(request).status);
        benchmark::DoNotOptimize(word);
    }
}
BENCHMARK(BM_CachedRead4Bytes)->Arg(12)->Arg(0);

}  // namespace pages_bench
