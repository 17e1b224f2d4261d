// The prefetch handlers' per-call cost on the model's fetch and access paths,
// beside the floor of one virtual call into the host.

#include "Framework/trace/builtin/PrefetchDataHandler.h"
#include "Framework/trace/builtin/PrefetchInstHandler.h"

#include <benchmark/benchmark.h>
#include <cstdint>

namespace bench_PrefetchPlugins {

// Every fourth line is absent, so runs and prefetches happen now and then.
class InstHost : public InstPrefetchHostInterface
{
public:
    bool isPresent(uint64_t address, uint32_t) override { return ((address >> 6) & 3) != 0; }
    void prefetch(uint64_t address, uint32_t) override { benchmark::DoNotOptimize(address); }
};

class DataHost : public DataPrefetchHostInterface
{
public:
    uint32_t getCacheLevelCount() override { return 3; }
    bool isPresent(uint64_t address, uint64_t, uint32_t) override { return ((address >> 6) & 3) != 0; }
    void prefetch(uint64_t address, uint64_t, uint32_t) override { benchmark::DoNotOptimize(address); }
};

void BM_HostVirtualCall(benchmark::State& state)
{
    DataHost concrete;
    DataPrefetchHostInterface* host = &concrete;
    benchmark::DoNotOptimize(host);
    uint64_t address = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(host->isPresent(address, 0, 0xFFFF));
        address += 4;
    }
}
BENCHMARK(BM_HostVirtualCall);

void BM_OnFetch_Sequential(benchmark::State& state)
{
    InstHost host;
    InstPrefetchHandler* handler = new InstPrefetchHandler(&host, 2, 0, 64);
    uint64_t address = 0x10000;
    for (auto _ : state) {
        handler->onFetch(address, 0, 0, 0, false, false, 0);
        address += 4;
    }
    handler->release();
}
BENCHMARK(BM_OnFetch_Sequential);

void BM_OnAccess_Strided(benchmark::State& state)
{
    DataHost host;
    ExampleDataPrefetcher handler(&host, "bench", {});
    handler.reset();
    uint64_t address = 0x100000;
    for (auto _ : state) {
        handler.onAccess(0, 0, address, 0);
        address += 72;
    }
}
BENCHMARK(BM_OnAccess_Strided);

}  // namespace bench_PrefetchPlugins
