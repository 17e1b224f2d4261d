// The floors of bench_PvBus (a plain virtual call, memcpy) and the bus
// master's own benchmarks: a 4-byte read from a transaction generator through
// a decoder to a memory slave, on the generator's cached channel with 4, 32
// and 100 decoder ranges, on a look-up in the master's channel map, and on a
// channel miss. Every bus benchmark of this program is read as a ratio to a
// floor.
//
// Virtual calls on the cached path of one 4-byte read (counted in the
// sources): TransactionGenerator::read (1); the channel's dispatch calls its
// first handler, the memory page's endpoint (2); the page serves the beat
// from its storage without further virtual calls. The goal is at most 15.

#include "Framework/pv/masters/TransactionGenerator.h"
#include "Framework/pv/masters/TransactionGeneratorFactory.h"
#include "Framework/pv/memory/AccessModes.h"
#include "Framework/pv/memory/BusSlave.h"
#include "Framework/pv/memory/BusSlaveFactory.h"
#include "Framework/pv/routing/AddressMapControl.h"
#include "Framework/pv/routing/BusDecoder.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

class Target
{
public:
    virtual ~Target() = default;
    virtual std::uint32_t read(std::uint64_t address) = 0;
};

class Memory : public Target
{
public:
    std::uint32_t read(std::uint64_t address) override { return static_cast<std::uint32_t>(address) + offset; }
    std::uint32_t offset = 3;
};

// A second override keeps the compiler from guessing the target.
class OtherMemory : public Target
{
public:
    std::uint32_t read(std::uint64_t address) override { return static_cast<std::uint32_t>(address) ^ 5u; }
};

void BM_VirtualCallFloor(benchmark::State& state)
{
    Memory memory;
    OtherMemory other;
    Target* target = &memory;
    benchmark::DoNotOptimize(target);
    benchmark::DoNotOptimize(&other);
    std::uint64_t address = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(target->read(address));
        address += 4;
    }
}
BENCHMARK(BM_VirtualCallFloor);

// Page-aligned source and target: a copy's speed depends on where the two lie
// relative to each other, and the benchmarks read beside this floor copy from
// page-aligned memory (a slave's storage) into page-aligned buffers.
void BM_MemcpyFloor(benchmark::State& state)
{
    std::size_t const bytes = static_cast<std::size_t>(state.range(0));
    alignas(4096) static std::uint8_t source[4096];
    alignas(4096) static std::uint8_t target[4096];
    std::memset(source, 0x5A, sizeof source);
    for (auto _ : state) {
        std::memcpy(target, source, bytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_MemcpyFloor)->Arg(4)->Arg(4096);

/// master → decoder with `ranges` outputs of 64 KiB each, one memory slave
/// behind each.
struct DecodedMemory
{
    explicit DecodedMemory(int ranges) : decoder(std::make_unique<pv::BusDecoder>("bench:decoder", nullptr))
    {
        zg::Port::connectToWithResult(&map, &decoder->getMapControl());
        for (int index = 0; index < ranges; ++index) {
            std::uint64_t const base = std::uint64_t(index) << 16;
            slaves.emplace_back(pv::createBusSlave("bench:ram" + std::to_string(index), nullptr, 0x10000, 3));
            slaves.back()->setAccess(0, ~0ull, pv::ACCESSTYPE_READ_WRITE, pv::ACCESSMODE_MEMORY);
            zg::Port* output = map.mapRange(base, base + 0xFFFF, 0, 0);
            zg::Port::connectToWithResult(static_cast<pv::Bus*>(output), &slaves.back()->wendra_s);
        }
        master = std::make_unique<pv::BusMasterImpl>("bench:master", nullptr);
        zg::Port::connectToWithResult(&master->wendra_m, &decoder->getInput());
        zg::Port::connectToWithResult(&control, &master->control);
        generator = control.createTransactionGenerator();
    }
    ~DecodedMemory() { master.reset(); }

    std::vector<std::unique_ptr<pv::BusSlave>> slaves;
    std::unique_ptr<pv::BusDecoder> decoder;
    pv::AddressMapControl map;
    std::unique_ptr<pv::BusMasterImpl> master;
    pv::TransactionMasterControl control;
    pv::TransactionGenerator* generator = nullptr;
};

/// Reads 4 bytes from the last range, on the generator's cached channel.
void BM_GeneratorReadCachedChannel(benchmark::State& state)
{
    DecodedMemory bus(static_cast<int>(state.range(0)));
    std::uint64_t const base = std::uint64_t(state.range(0) - 1) << 16;
    std::uint32_t data = 0;
    if (!bus.generator->read(base, 2, &data, false, nullptr))
        state.SkipWithError("the read failed");
    std::uint64_t offset = 0;
    for (auto _ : state) {
        bus.generator->read(base + offset, 2, &data, false, nullptr);
        benchmark::DoNotOptimize(data);
        offset = (offset + 4) & 0xFFF;
    }
}
BENCHMARK(BM_GeneratorReadCachedChannel)->Arg(4)->Arg(32)->Arg(100);

/// Alternates between two pages: every read misses the generator's stored
/// channel and finds the page's channel in the master's map.
void BM_GeneratorReadMapLookup(benchmark::State& state)
{
    DecodedMemory bus(static_cast<int>(state.range(0)));
    std::uint32_t data = 0;
    bus.generator->read(0x0000, 2, &data, false, nullptr);
    bus.generator->read(0x1000, 2, &data, false, nullptr);
    std::uint64_t address = 0;
    for (auto _ : state) {
        bus.generator->read(address, 2, &data, false, nullptr);
        benchmark::DoNotOptimize(data);
        address ^= 0x1000;
    }
}
BENCHMARK(BM_GeneratorReadMapLookup)->Arg(4)->Arg(100);

/// A bus-map change of the page before every read: each read builds its
/// channel through the decoder again (the map change is part of the figure).
void BM_GeneratorReadChannelMiss(benchmark::State& state)
{
    DecodedMemory bus(static_cast<int>(state.range(0)));
    std::uint64_t const base = std::uint64_t(state.range(0) - 1) << 16;
    std::uint32_t data = 0;
    for (auto _ : state) {
        bus.master->channelMaster().busMapChanged(base, 0x1000);
        bus.generator->read(base, 2, &data, false, nullptr);
        benchmark::DoNotOptimize(data);
    }
}
BENCHMARK(BM_GeneratorReadChannelMiss)->Arg(4)->Arg(100);

}  // namespace
