// The counter module's count read through its port by a running generic
// timer, with and without scaling, beside its floor: a bare remaining call of
// a set clock timer on the same clock (goal: at most 3 times the floor). And a
// point requested through the port while n points are outstanding (the cost
// grows as log n).

#include "Framework/scheduler/clocks/ClockTimer.h"
#include "Framework/zg/ports/TimerControl.h"

#include "tests/models/counter_module/CounterPlatform.h"

#include <benchmark/benchmark.h>
#include <cstdint>

namespace models_bench {

namespace {

/// A running counter (scaled by 1.5 when asked) with a generic timer on its
/// port that ignores the calls it gets.
struct RunningCounter : counter_test::QuietTimerPlatform
{
    explicit RunningCounter(bool scaled)
        : QuietTimerPlatform(counter_test::counterParams({{"has_counter_scaling", scaled ? "1" : "0"}}))
    {
        module->writeControlRegister(MemoryMappedCounterModule::CNTSCR, 0x01800000);
        module->writeControlRegister(MemoryMappedCounterModule::CNTCR, scaled ? 0x5 : 0x1);
        ticks(1000);
    }
};

}  // namespace

void BM_CounterValue(benchmark::State& state)
{
    RunningCounter counter(state.range(0) != 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(counter.timer.getCounterValue());
    if (counter.timer.getCounterValue() != (state.range(0) != 0 ? 1500u : 1000u))
        state.SkipWithError("the count is not the one expected");
}
BENCHMARK(BM_CounterValue)->ArgName("scaled")->Arg(0)->Arg(1);

void BM_CounterValueFloor(benchmark::State& state)
{
    counter_test::CounterPlatform platform;
    zg::ClockTimer64 timer("bench:timer", &platform.context);
    zg::ClockSignal clock;
    zg::TimerControl64 control;
    zg::Port::connectToWithResult(&clock, timer.getPort("clk_in"));
    zg::Port::connectToWithResult(&control, timer.getPort("timer_control"));
    clock.setClock(&platform.clock);
    control.set(~std::uint64_t{0});
    platform.ticks(1000);
    for (auto _ : state)
        benchmark::DoNotOptimize(control.remaining());
}
BENCHMARK(BM_CounterValueFloor);

void BM_RequestSignalUpdate(benchmark::State& state)
{
    RunningCounter counter(false);
    auto const outstanding = static_cast<std::uint64_t>(state.range(0));
    // Points spread far ahead of the count, in no order.
    std::uint64_t seed = 12345;
    auto nextPoint = [&seed] {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return 1000000 + (seed >> 40);
    };
    for (std::uint64_t i = 0; i < outstanding; ++i)
        counter.timer.requestSignalUpdate(nextPoint());
    for (auto _ : state)
        counter.timer.requestSignalUpdate(nextPoint());
    state.counters["outstanding"] = static_cast<double>(counter.module->signalPoints().size());
}
// A fixed number of requests, so that the points outstanding stay near n.
BENCHMARK(BM_RequestSignalUpdate)->ArgName("n")->Arg(1000)->Arg(10000)->Arg(100000)->Iterations(10000);

}  // namespace models_bench
