// The virtio network device beside its floor, in one binary: batches of 64
// frames of 1,514 bytes transmitted (the driver posts them, one QueueNotify,
// the device takes, sends and returns them) and received (the host hands
// them over one by one, each placed and published with its interrupt
// decision), through the virtio-mmio transport with guest memory in a
// memory slave, beside memcpy of the same frames (goal: at most 15 times).
// A third run serves guest memory through a counting device instead and
// reports the bus transactions per frame as the device issues them (goal: at
// most 6), counted once per request however many beats it has.

#include "tests/models/virtio/FrameBatches.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <vector>

namespace {

using namespace virtio_test;

void BM_VirtioTransmitBatch(benchmark::State& state)
{
    FrameBatches bench;
    bench.transmitBatch();
    for (auto _ : state)
        bench.transmitBatch();
    if (bench.sent != static_cast<std::uint64_t>(state.iterations() + 1) * kBatch)
        state.SkipWithError("a frame did not reach the bridge");
    state.SetItemsProcessed(state.iterations() * kBatch);
    state.SetBytesProcessed(state.iterations() * kBatch * kFrame);
}
BENCHMARK(BM_VirtioTransmitBatch);

void BM_VirtioReceiveBatch(benchmark::State& state)
{
    FrameBatches bench;
    bench.receiveBatch();
    for (auto _ : state)
        bench.receiveBatch();
    if (bench.usedIndex(0) != static_cast<std::uint16_t>((state.iterations() + 1) * kBatch))
        state.SkipWithError("a frame was not placed");
    state.SetItemsProcessed(state.iterations() * kBatch);
    state.SetBytesProcessed(state.iterations() * kBatch * kFrame);
}
BENCHMARK(BM_VirtioReceiveBatch);

/// The floor: the frames of a batch copied once.
void BM_VirtioFloorMemcpyBatch(benchmark::State& state)
{
    std::vector<std::uint8_t> from(kBatch * kSlot, 0x5A);
    std::vector<std::uint8_t> to(kBatch * kSlot);
    for (auto _ : state) {
        for (std::uint32_t i = 0; i < kBatch; ++i)
            std::memcpy(&to[i * kSlot], &from[i * kSlot], kFrame);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
    state.SetBytesProcessed(state.iterations() * kBatch * kFrame);
}
BENCHMARK(BM_VirtioFloorMemcpyBatch);

/// Bus transactions of the device per frame, transmit and receive.
void BM_VirtioBusTransactionsPerFrame(benchmark::State& state)
{
    FrameBatches bench;
    bench.transmitBatch();
    bench.receiveBatch();
    bench.countTransactions();
    std::uint64_t txTransactions = 0;
    std::uint64_t rxTransactions = 0;
    std::uint64_t batches = 0;
    for (auto _ : state) {
        std::uint64_t const before = bench.transactions;
        bench.transmitBatch();
        std::uint64_t const middle = bench.transactions;
        bench.receiveBatch();
        txTransactions += middle - before;
        rxTransactions += bench.transactions - middle;
        ++batches;
    }
    state.counters["tx_per_frame"] = static_cast<double>(txTransactions) / static_cast<double>(batches * kBatch);
    state.counters["rx_per_frame"] = static_cast<double>(rxTransactions) / static_cast<double>(batches * kBatch);
}
BENCHMARK(BM_VirtioBusTransactionsPerFrame)->Iterations(100);

}  // namespace
