// A 4-byte read from a transaction generator through an address decoder to a
// memory slave: on the generator's cached channel, with 4, 32 and 100 decoder
// ranges (the cached channel bypasses the decode, so the three should cost the
// same), and on a channel miss, where every read decodes afresh through the
// linear range scan. Beside them the decode alone: one request into the
// decoder's input, scanned to its first range and passed to a sink. The
// binary's floors (a plain virtual call, memcpy) are in PvBusMaster.cpp.

#include "Framework/pv/core/BusPortHandler.h"
#include "Framework/pv/core/Channel.h"
#include "Framework/pv/core/DownstreamRequest.h"
#include "Framework/pv/core/Request.h"
#include "Framework/pv/masters/BusMaster.h"
#include "Framework/pv/masters/TransactionGenerator.h"
#include "Framework/pv/masters/TransactionGeneratorFactory.h"
#include "Framework/pv/memory/AccessModes.h"
#include "Framework/pv/memory/BusSlave.h"
#include "Framework/pv/memory/BusSlaveFactory.h"
#include "Framework/pv/routing/AddressMapControl.h"
#include "Framework/pv/routing/BusDecoder.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace decoder_bench {

constexpr std::uint64_t kPage = 0x1000;

// A master, a decoder with `ranges` one-page ranges, each to a memory slave of
// its own, in memory mode throughout. Reads go to the first range, which the
// decoder's scan (from the last range towards the first) reaches last.
struct DecoderPlatform
{
    explicit DecoderPlatform(std::int64_t ranges) : master("bench:cpu", nullptr), decoder("bench:bus", nullptr)
    {
        zg::Port::connectToWithResult(&master.wendra_m, decoder.getPort("wendra_s"));
        zg::Port::connectToWithResult(&control, decoder.getPort("wendra_m_range"));
        for (std::int64_t i = 0; i < ranges; ++i) {
            std::uint64_t const base = static_cast<std::uint64_t>(i) * kPage;
            slaves.emplace_back(pv::createBusSlave("bench:ram" + std::to_string(i), nullptr, kPage, 3));
            slaves.back()->setAccess(0, ~std::uint64_t{0}, pv::ACCESSTYPE_READ_WRITE, pv::ACCESSMODE_MEMORY);
            zg::Port::connectToWithResult(control.mapRange(base, base + kPage - 1, 0, 0), &slaves.back()->wendra_s);
        }
        generator = master.control.createTransactionGenerator();
    }
    ~DecoderPlatform() { delete generator; }

    pv::BusMasterImpl master;
    pv::BusDecoder decoder;
    pv::AddressMapControl control;
    std::vector<std::unique_ptr<pv::BusSlave>> slaves;
    pv::TransactionGenerator* generator = nullptr;
};

void BM_DecoderRead4Bytes(benchmark::State& state)
{
    DecoderPlatform platform(state.range(0));
    std::uint32_t data = 0;
    if (!platform.generator->read(0x10, 2, &data, false, nullptr))
        state.SkipWithError("the read did not reach the slave");
    for (auto _ : state) {
        platform.generator->read(0x10, 2, &data, false, nullptr);
        benchmark::DoNotOptimize(data);
    }
}
BENCHMARK(BM_DecoderRead4Bytes)->Arg(4)->Arg(32)->Arg(100);

// Every read finds no cached channel: the bus-map change of its page before it
// removes the channel, so the read decodes through all 100 ranges and builds
// a channel again. The removal of one cached channel is part of the cost.
void BM_DecoderRead4BytesChannelMiss(benchmark::State& state)
{
    DecoderPlatform platform(100);
    std::uint32_t data = 0;
    for (auto _ : state) {
        platform.master.channelMaster().busMapChanged(0, kPage);
        platform.generator->read(0x10, 2, &data, false, nullptr);
        benchmark::DoNotOptimize(data);
    }
}
BENCHMARK(BM_DecoderRead4BytesChannelMiss);

// The decoder between a master-side port and one sink per range; the request
// runs on one channel, which each decode narrows to the same page again.
void BM_DecoderDecodeOnly(benchmark::State& state)
{
    pv::BusDecoder decoder("bench:bus", nullptr);
    pv::AddressMapControl control;
    zg::Port::connectToWithResult(&control, decoder.getPort("wendra_m_range"));
    std::vector<std::unique_ptr<pv::Bus>> sinks;
    for (std::int64_t i = 0; i < state.range(0); ++i) {
        std::uint64_t const base = static_cast<std::uint64_t>(i) * kPage;
        sinks.push_back(std::make_unique<pv::Bus>());
        sinks.back()->doReadAccess.bind(nullptr,
                                        [](void*, pv::DownstreamRequest<pv::AccessRead>*) { return pv::Tx_Result(1); });
        zg::Port::connectToWithResult(control.mapRange(base, base + kPage - 1, 0, 0), sinks.back().get());
    }
    pv::Bus master;
    zg::Port::connectToWithResult(&master, decoder.getPort("wendra_s"));
    pv::BusPortHandler<pv::AccessRead> handler(&master);
    pv::Channel<pv::AccessRead>* channel = pv::Channel<pv::AccessRead>::open(handler, pv::TransactionAttributes{});
    pv::Request record;
    std::uint32_t data = 0;
    record.data = reinterpret_cast<std::uint8_t*>(&data);
    record.log2Size = 2;
    for (auto _ : state) {
        pv::DownstreamRequest<pv::AccessRead> request(0x10, &record, channel);
        benchmark::DoNotOptimize(handler.handle(request));
    }
    channel->release();
}
BENCHMARK(BM_DecoderDecodeOnly)->Arg(4)->Arg(32)->Arg(100);

}  // namespace decoder_bench
