// What a debugger's one-register read costs through the real simulation
// engine, beside its floors:
// - from a host thread while the simulation runs: the engine queues the read
//   and the simulation thread runs it when it next looks at its queue. Floor:
//   a round trip between two threads through a mutex and a condition
//   variable. Goal: at most 3 times the floor.
// - from a host thread while the simulation stands still: the read runs on
//   the host thread. Floor: the same read on the simulation thread. Goal: at
//   most 2 times the floor.
// - the engine looking at an empty queue: about one uncontended lock.
// The engine runs on a controller without kernel; its simulation thread
// waits for the engine's wake-up and then drains the scheduler's callbacks,
// which is where the engine's queue is processed.

#include "Framework/zg/interfaces/VOKA.h"

#include "bench/Framework/engine/HandOverRoundTrips.h"
#include "tests/Framework/engine/SimulationThread.h"

#include <benchmark/benchmark.h>
#include <functional>
#include <mutex>
#include <utility>

namespace {

/// The engine's simulation thread and the platform's processor.
class Simulation
{
public:
    static Simulation& instance()
    {
        static Simulation* const made = new Simulation;
        return *made;
    }

    /// Runs work on the simulation thread and waits for it.
    void run(std::function<void()> work) { served.run(std::move(work)); }

    engine_test::ServedSimulation served{"bench"};
    qor::SimulationEngine* engine = served.engine;
    vexal::VOKA* cpu = served.subsystem->record->platform->cpu.view.get();
};

vexal::VOKAReturn_t readR32(vexal::VOKA* cpu)
{
    vexal::VOKAReg_t record = TestTarget::regRecord(reg::R32);
    std::uint32_t read = 0;
    vexal::VOKAReturn_t const status = cpu->VOKARegRead(1, &record, &read, false);
    benchmark::DoNotOptimize(record);
    return status;
}

void BM_HandOver_MutexConditionRoundTrip(benchmark::State& state)
{
    engine_bench::handOverRoundTrips(
        state, [] {}, [] {});
}
BENCHMARK(BM_HandOver_MutexConditionRoundTrip)->UseRealTime();

void BM_RegisterRead_HostThreadWhileRunning(benchmark::State& state)
{
    Simulation& simulation = Simulation::instance();
    simulation.run([&] { simulation.engine->notify_running(); });
    for (auto _ : state)
        if (readR32(simulation.cpu) != vexal::VOKA_STATUS_OK)
            state.SkipWithError("read failed");
}
BENCHMARK(BM_RegisterRead_HostThreadWhileRunning)->UseRealTime();

void BM_RegisterRead_HostThreadWhileStopped(benchmark::State& state)
{
    Simulation& simulation = Simulation::instance();
    simulation.run([&] { simulation.engine->notify_stopped(); });
    for (auto _ : state)
        if (readR32(simulation.cpu) != vexal::VOKA_STATUS_OK)
            state.SkipWithError("read failed");
}
BENCHMARK(BM_RegisterRead_HostThreadWhileStopped);

void BM_RegisterRead_SimulationThread(benchmark::State& state)
{
    Simulation& simulation = Simulation::instance();
    simulation.run([&] {
        for (auto _ : state)
            if (readR32(simulation.cpu) != vexal::VOKA_STATUS_OK)
                state.SkipWithError("read failed");
    });
}
BENCHMARK(BM_RegisterRead_SimulationThread);

void BM_UncontendedRecursiveLock(benchmark::State& state)
{
    std::recursive_mutex lock;
    for (auto _ : state) {
        lock.lock();
        benchmark::ClobberMemory();
        lock.unlock();
    }
}
BENCHMARK(BM_UncontendedRecursiveLock);

void BM_ProcessDebug_EmptyQueue(benchmark::State& state)
{
    Simulation& simulation = Simulation::instance();
    simulation.run([&] {
        for (auto _ : state)
            simulation.engine->processDebug(false);
    });
}
BENCHMARK(BM_ProcessDebug_EmptyQueue);

}  // namespace
