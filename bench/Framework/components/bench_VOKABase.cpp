// Register and memory access through a debug view, each beside its floor: the
// worker called directly, and a plain memcpy of the same bytes. The test
// component and the small engine are those of the view's tests.

#include "tests/support/FakeEngine.h"
#include "tests/support/TestTarget.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <vector>

namespace {

constexpr uint64_t kMiB = 1024 * 1024;

// A 32-bit register with storage, through the default byte read: the path
// that allocates nothing and takes no lock. Through VOKARegRead on the
// simulation thread (below) only the engine's getProxyingOK answer is added.
void BM_RegisterRead32_Worker(benchmark::State& state)
{
    TestTarget target;
    vexal::VOKAReg_t record = TestTarget::regRecord(reg::R32);
    uint32_t read = 0;
    for (auto _ : state) {
        target.view->readRegisters(1, &record, &read, false);
        benchmark::DoNotOptimize(record);
    }
}
BENCHMARK(BM_RegisterRead32_Worker);

// On the simulation thread the engine asks for no hand-over.
void BM_RegisterRead32_SimulationThread(benchmark::State& state)
{
    FakeEngine engine;
    TestTarget target(&engine);
    engine.startSimulation();
    engine.runOnSimulationThread([&] {
        vexal::VOKAReg_t record = TestTarget::regRecord(reg::R32);
        uint32_t read = 0;
        for (auto _ : state) {
            target.view->VOKARegRead(1, &record, &read, false);
            benchmark::DoNotOptimize(record);
        }
    });
}
BENCHMARK(BM_RegisterRead32_SimulationThread);

// From a debugger thread while the simulation runs: one runnable per call,
// carried to the simulation thread and waited for.
void BM_RegisterRead32_OtherThread(benchmark::State& state)
{
    FakeEngine engine;
    TestTarget target(&engine);
    engine.startSimulation();
    vexal::VOKAReg_t record = TestTarget::regRecord(reg::R32);
    uint32_t read = 0;
    for (auto _ : state) {
        target.view->VOKARegRead(1, &record, &read, false);
        benchmark::DoNotOptimize(record);
    }
}
BENCHMARK(BM_RegisterRead32_OtherThread)->UseRealTime();

void BM_MemoryRead1MiB_Floor(benchmark::State& state)
{
    std::vector<uint8_t> source(kMiB, 1), target(kMiB);
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), kMiB);
        benchmark::DoNotOptimize(target.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kMiB));
}
BENCHMARK(BM_MemoryRead1MiB_Floor);

// 1 MiB in units of state.range(0) bytes, through VOKAMemRead on the calling thread.
void BM_MemoryRead1MiB(benchmark::State& state)
{
    TestTarget target(nullptr, kMiB);
    uint32_t const unit = static_cast<uint32_t>(state.range(0));
    std::vector<uint8_t> data(kMiB);
    uint32_t read = 0;
    for (auto _ : state) {
        target.view->VOKAMemRead(TestTarget::at(space::RAM, 0), static_cast<uint32_t>(kMiB / unit), unit, data.data(),
                                 &read, false);
        benchmark::DoNotOptimize(data.data());
    }
    if (read != kMiB / unit)
        state.SkipWithError("short read");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kMiB));
}
BENCHMARK(BM_MemoryRead1MiB)->Arg(4)->Arg(4096);

}  // namespace
