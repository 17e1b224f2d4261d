#ifndef BENCH_SUPPORT_ENGINESLICES_H
#define BENCH_SUPPORT_ENGINESLICES_H

// A platform run through the engine as a host runs it, for slices of host
// time, beside its floor in the same binary. The kernel elaborates one
// platform per process, so each side runs in a child process of its own,
// forked before any simulation exists in the benchmark. The child runs the
// platform for a slice of host time per iteration and answers with its
// process CPU time per simulated second over the slice; the benchmark reports
// that as the iteration's (manual) time.

#include "Framework/zg/interfaces/VOKA.h"

#include "bench/support/ChildSide.h"
#include "tests/support/WaitForExecMode.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <systemc>
#include <thread>

namespace engine_slices {

// Host time per slice: a third of a simulated second or more at the idle
// platform's speed.
constexpr std::chrono::milliseconds kSlice(100);
/// Slices a side may take to start running.
constexpr int kWarmUpSlices = 20;

/// Opens the platform in the child, stopped: the floor or the platform
/// itself; returns its top target (null on failure) and sets the number of
/// targets listed.
using OpenTop = vexal::VOKA* (*)(bool floor, double* targets);

/// What the child answers per slice.
struct Answer
{
    /// CPU seconds per simulated second; negative when the run failed.
    double cpuPerSimulatedSecond = -1;
    double simulatedSeconds = 0;
    /// The platform's targets, the top's included.
    double targets = 0;
};

/// The child: opens the platform stopped, then per command byte runs it for
/// one slice and answers. Ends with the command pipe.
[[noreturn]] inline void serve(int commands, int answers, bool floor, OpenTop openTop)
{
    child_side::quietOutput();
    double targetCount = 0;
    vexal::VOKA* const top = openTop(floor, &targetCount);
    bool ready = top != nullptr && zg_test::waitForExecMode(top, vexal::VOKA_EXECMODE_Stop);
    child_side::serveEach<Answer>(commands, answers, [&] {
        Answer answer;
        answer.targets = targetCount;
        if (ready) {
            double const simulatedBefore = sc_core::sc_time_stamp().to_seconds();
            double const cpuBefore = child_side::processCpuSeconds();
            ready = top->VOKAExecContinue() == vexal::VOKA_STATUS_OK;
            std::this_thread::sleep_for(kSlice);
            ready = ready && top->VOKAExecStop() == vexal::VOKA_STATUS_OK &&
                    zg_test::waitForExecMode(top, vexal::VOKA_EXECMODE_Stop);
            double const simulated = sc_core::sc_time_stamp().to_seconds() - simulatedBefore;
            answer.simulatedSeconds = simulated;
            if (ready && simulated > 0)
                answer.cpuPerSimulatedSecond = (child_side::processCpuSeconds() - cpuBefore) / simulated;
        }
        return answer;
    });
}

/// Runs one side for the benchmark's iterations: the floor, or the platform.
/// `simulated` is the simulated time each iteration's figure is given for, in
/// seconds (1e-3: CPU time per simulated millisecond).
inline void runSide(benchmark::State& state, bool floor, OpenTop openTop, double simulated = 1.0)
{
    child_side::ChildSide<Answer> side(
        [floor, openTop](int commands, int answers) { serve(commands, answers, floor, openTop); });
    // The first runs after the start pay for what the platform sets up on
    // first use (a window's first drawing may hold simulated time for a
    // slice or more).
    bool warm = false;
    for (int i = 0; i < kWarmUpSlices && !warm; ++i)
        warm = side.ask().cpuPerSimulatedSecond >= 0;
    if (!warm)
        state.SkipWithError("the platform did not run");
    Answer last;
    double simulatedInAll = 0;
    for (auto _ : state) {
        last = side.ask();
        if (last.cpuPerSimulatedSecond < 0) {
            state.SkipWithError("the platform did not run");
            break;
        }
        simulatedInAll += last.simulatedSeconds;
        state.SetIterationTime(last.cpuPerSimulatedSecond * simulated);
    }
    // What ran: the platform's targets and the simulated seconds per slice.
    state.counters["targets"] = last.targets;
    state.counters["simulated_s_per_slice"] = benchmark::Counter(simulatedInAll, benchmark::Counter::kAvgIterations);
}

}  // namespace engine_slices

#endif
