// The random-context generator's reads with and without the Zolvar direct
// path, and the streaming generator's reads in bytes per second beside a
// plain memcpy of the same bytes (the floor: the stream should reach at least
// 0.7 of it).
//
// Zolvar is decided once per process from TOVARO_ZOLVAR: unless the caller
// set it, this file points it at a configuration that enables slab 0 and
// admits only the masters whose name contains "zolvar", so one run measures
// both paths (the other benchmarks' masters are not admitted).

#include "Framework/pv/core/Request.h"
#include "Framework/pv/masters/RandomContextTransactionGenerator.h"
#include "Framework/pv/masters/StreamingTransactionGenerator.h"
#include "Framework/pv/masters/TransactionGeneratorFactory.h"

#include "tests/Framework/pv/masters/GeneratorTestMemory.h"
#include "tests/support/TempDir.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace streaming_bench {

using pv_test::MasterWithMemory;
using pv_test::TestMemory;

constexpr std::uint64_t kMemorySize = 0x100000;

bool const zolvarConfigured = [] {
    char const* set = std::getenv("TOVARO_ZOLVAR");
    if (set != nullptr && *set != '\0')
        return true;
    // Read when the cache is first made: the directory lives as long as the process.
    static zg_test::TempDir const directory("bench_zolvar");
    ::setenv("TOVARO_ZOLVAR", directory.write("zolvar.cfg", "+ 0 4000000\nM zolvar\n").c_str(), 1);
    return true;
}();

// One memory for the whole run: a Zolvar slab keeps its host block as long as
// the cache lives.
TestMemory& benchMemory()
{
    static TestMemory* const memory = new TestMemory(0, kMemorySize);
    return *memory;
}

// range(0): 1 for the master that Zolvar admits, 0 for one that it does not;
// range(1): bytes per read (one beat). The addresses walk the memory in
// 4 KiB strides so that every read touches another page.
void BM_RandomContextRead(benchmark::State& state)
{
    bool const zolvar = state.range(0) != 0;
    if (!zolvarConfigured) {
        state.SkipWithError("no Zolvar configuration");
        return;
    }
    std::uint32_t const bytes = static_cast<std::uint32_t>(state.range(1));
    MasterWithMemory bus(zolvar ? "bench.zolvar_master" : "bench.plain_master", benchMemory());
    std::unique_ptr<pv::RandomContextTransactionGenerator> generator(bus.randomContext());
    pv::TransactionAttributes const attributes;
    pv::RequestHead head;
    std::vector<std::uint8_t> data(bytes);
    pv::RandomContextAccess access;
    access.log2Size = __builtin_ctz(bytes);
    access.data = data.data();
    std::uint64_t address = 0;
    for (auto _ : state) {
        if (!generator->read(attributes, head, address, access).isOK()) {
            state.SkipWithError("read failed");
            break;
        }
        benchmark::DoNotOptimize(data.data());
        address = (address + 0x1000 + bytes) & (kMemorySize - 1) & ~std::uint64_t(bytes - 1);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * bytes);
    state.counters["zolvar_admitted"] = bus.master.channelMaster().zolvarAdmitted() ? 1 : 0;
}
BENCHMARK(BM_RandomContextRead)->ArgNames({"zolvar", "bytes"})->ArgsProduct({{0, 1}, {4, 64}});

// range(0): 1 when every pass sets a new window (each page's pointer is
// obtained again), 0 when passes seek back into the window they share.
// Each delivered piece is copied out, as a model consumes it.
void BM_StreamingRead(benchmark::State& state)
{
    bool const fresh = state.range(0) != 0;
    MasterWithMemory bus("bench.stream_master", benchMemory());
    std::unique_ptr<pv::StreamingTransactionGenerator> stream(bus.streaming());
    std::vector<std::uint8_t> sink(kMemorySize);
    stream->setRange(0, kMemorySize);
    std::uint64_t window = 0;
    for (auto _ : state) {
        if (fresh) {
            window ^= 0x1000;  // alternate two windows so that each pass discards the regions
            stream->setRange(window, kMemorySize - 0x1000);
        }
        stream->seek(window);
        std::uint8_t* out = sink.data();
        std::uint8_t const* data = nullptr;
        std::uint32_t count = 0x1000;
        while (stream->next(data, count) && count != 0) {
            std::memcpy(out, data, count);
            out += count;
            count = 0x1000;
        }
        benchmark::DoNotOptimize(sink.data());
        benchmark::ClobberMemory();
    }
    std::uint64_t const passBytes = fresh ? kMemorySize - 0x1000 : kMemorySize;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * passBytes));
}
BENCHMARK(BM_StreamingRead)->ArgName("fresh")->Arg(0)->Arg(1);

// The floor of BM_StreamingRead: the same bytes copied with memcpy in 4 KiB
// pieces from the same memory.
void BM_StreamingMemcpyFloor(benchmark::State& state)
{
    std::uint8_t const* source = benchMemory().host;
    std::vector<std::uint8_t> sink(kMemorySize);
    for (auto _ : state) {
        for (std::uint64_t offset = 0; offset < kMemorySize; offset += 0x1000)
            std::memcpy(sink.data() + offset, source + offset, 0x1000);
        benchmark::DoNotOptimize(sink.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kMemorySize));
}
BENCHMARK(BM_StreamingMemcpyFloor);

}  // namespace streaming_bench
