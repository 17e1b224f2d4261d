// One simulated second of the external system's test top, idle, run through
// the engine as a host runs the platform, beside its floor in this binary:
//   BM_ClockTimerAloneOneSimulatedSecond: one clock timer re-armed every 100
//     cycles at the external system's core rate (the same expiries as the
//     core's own timer);
//   BM_IdleExternalSystemOneSimulatedSecond: the whole test top, the
//     external system and its harness idle (goal: at most 1.2 times the
//     floor).
//
// Each side runs in a child process of its own (bench/support/EngineSlices.h);
// the test top's sc_main comes with its engine support.

#include "bench/support/EngineSlices.h"
#include "tests/platform/external_system/support/EngineMain.h"

#include <benchmark/benchmark.h>
#include <string>

namespace extsys_bench {

/// The test top, or its floor, stopped.
vexal::VOKA* openTop(bool floor, double* listed)
{
    extsys_engine::useClockTimerOnlyTop(floor);
    // Lives until the child exits.
    auto* session = new extsys_engine::Session;
    *listed = static_cast<double>(session->targets.size());
    return session->ready() ? session->target(session->targets.front().instanceName) : nullptr;
}

void BM_ClockTimerAloneOneSimulatedSecond(benchmark::State& state)
{
    engine_slices::runSide(state, true, &openTop);
}
BENCHMARK(BM_ClockTimerAloneOneSimulatedSecond)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_IdleExternalSystemOneSimulatedSecond(benchmark::State& state)
{
    engine_slices::runSide(state, false, &openTop);
}
BENCHMARK(BM_IdleExternalSystemOneSimulatedSecond)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace extsys_bench

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
