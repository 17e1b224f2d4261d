// What a debugger's instance_ping to "framework.SimulationEngine" costs while
// the simulation runs: the engine queues the request for its simulation
// thread, which answers it when it next looks at its queue. Floor: the same
// ping from a thread whose requests the engine serves at once, reached from
// the benchmark's thread through a mutex and a condition variable and back.
// Goal: at most 2 times the floor.
// The engine runs on a controller without kernel; its simulation thread
// waits for the engine's wake-up and then drains the scheduler's callbacks,
// which is where the engine's queue is processed.

#include "Framework/tavi/TaviValue.h"
#include "Framework/tavi/instance/TaviInstance.h"
#include "Framework/tavi/server/TaviGlobalInstance.h"
#include "Framework/zg/support/OSSync.h"

#include "bench/Framework/engine/HandOverRoundTrips.h"
#include "tests/Framework/engine/SimulationThread.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <string>

namespace {

/// The engine on its simulation thread and a debugger's instance beside it.
struct Debugged
{
    static Debugged& instance()
    {
        static Debugged* const made = new Debugged;
        return *made;
    }

    engine_test::ServedSimulation served{"bench"};
    tavi::q0lyn::TaviInstance client{served.engine->taviGlobalInstance(), "bench.client",
                                     tavi::q0lyn::TaviInstance::THROW_ON_ERROR};
    std::uint64_t engineId = served.engine->taviGlobalInstance()->getInstance().getInstId() + 1;

    bool ping()
    {
        tavi::q0lyn::TaviValue answer;
        return client.taviCallNoThrow.instance_ping(engineId, nullptr, answer) == tavi::q0lyn::E_ok;
    }
};

void BM_InstancePing_ProxiedWhileRunning(benchmark::State& state)
{
    Debugged& debugged = Debugged::instance();
    debugged.served.run([&] { debugged.served.engine->notify_running(); });
    if (debugged.served.engine->taviGlobalInstance()->getInstanceName(debugged.engineId) !=
        "framework.SimulationEngine")
        state.SkipWithError("the engine's instance is not where expected");
    for (auto _ : state)
        if (!debugged.ping())
            state.SkipWithError("ping failed");
}
BENCHMARK(BM_InstancePing_ProxiedWhileRunning)->UseRealTime();

void BM_InstancePing_Floor_SynchronousThreadAndHandOver(benchmark::State& state)
{
    Debugged& debugged = Debugged::instance();
    bool failed = false;
    engine_bench::handOverRoundTrips(
        state, [&] { debugged.served.engine->registerSynchronousThread(os_current_thread_id()); },
        [&] { failed = !debugged.ping() || failed; });
    if (failed)
        state.SkipWithError("ping failed");
}
BENCHMARK(BM_InstancePing_Floor_SynchronousThreadAndHandOver)->UseRealTime();

}  // namespace
