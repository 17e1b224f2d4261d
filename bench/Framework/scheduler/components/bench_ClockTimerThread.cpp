// A clock timer thread that signals every tick of a 1 MHz clock, beside the
// floor: a bare SC_THREAD waiting 1 us in a loop. An item is one wake-up of
// the user's signal() (or of the floor's loop) per microsecond of simulated
// time; the goal is at least half the floor's rate.
//
// The kernel elaborates once per process, so main builds both before the
// first run. Each benchmark starts only its own side, runs sc_start for its
// iterations and stops it again, so the other side stays idle in its time.

// sc_spawn and its options are declared only on request.
#define SC_INCLUDE_DYNAMIC_PROCESSES

#include "bench/support/ClockTimerThreadBench.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <memory>
#include <systemc>

namespace bench_clock_timer_thread {

// Simulated time per benchmark iteration: 1000 wake-ups of either side.
sc_core::sc_time const& slice()
{
    static sc_core::sc_time const time(1000, sc_core::SC_US);
    return time;
}

// The floor: one thread process, spawned once, waiting 1 us per turn while
// running and on its start event otherwise.
class ThreadFloor
{
public:
    ThreadFloor()
    {
        sc_core::sc_spawn([this] { loop(); }, "floor");
    }

    void start()
    {
        running_ = true;
        start_.notify(sc_core::SC_ZERO_TIME);
    }
    void stop() { running_ = false; }
    std::uint64_t woken() const { return woken_; }

private:
    void loop()
    {
        for (;;) {
            if (!running_)
                sc_core::wait(start_);
            sc_core::wait(1, sc_core::SC_US);
            ++woken_;
        }
    }

    sc_core::sc_event start_;
    bool running_ = false;
    std::uint64_t woken_ = 0;
};

ThreadFloor* threadFloor = nullptr;
kernel_bench::ClockTimerThreadBench* timerThread = nullptr;

void BM_FloorScThreadTimedWait(benchmark::State& state)
{
    threadFloor->start();
    std::uint64_t const before = threadFloor->woken();
    for (auto _ : state)
        sc_core::sc_start(slice());
    threadFloor->stop();
    state.SetItemsProcessed(static_cast<std::int64_t>(threadFloor->woken() - before));
}
BENCHMARK(BM_FloorScThreadTimedWait)->Unit(benchmark::kMillisecond);

void BM_ClockTimerThreadWakeups(benchmark::State& state)
{
    timerThread->start();
    std::uint64_t const before = timerThread->signalled();
    for (auto _ : state)
        sc_core::sc_start(slice());
    timerThread->stop();
    state.SetItemsProcessed(static_cast<std::int64_t>(timerThread->signalled() - before));
}
BENCHMARK(BM_ClockTimerThreadWakeups)->Unit(benchmark::kMillisecond);

}  // namespace bench_clock_timer_thread

int main(int argc, char** argv)
{
    // One ClockTimerThread on the real mapping, on a 1 MHz clock.
    auto timer = std::make_unique<kernel_bench::ClockTimerThreadBench>(1e6);
    bench_clock_timer_thread::timerThread = timer.get();
    auto floor = std::make_unique<bench_clock_timer_thread::ThreadFloor>();
    bench_clock_timer_thread::threadFloor = floor.get();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
