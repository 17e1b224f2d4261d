// Periodic work on simulated clocks: a thousand SC_METHODs, each re-notifying
// its own event every microsecond, is the floor that a thousand periodic clock
// timers on a 1 MHz clock are read against. One kernel serves both
// benchmarks: everything is elaborated once before the first run, and each
// benchmark arms only its own processes for the time it runs.

// sc_spawn and its options are declared only on request.
#define SC_INCLUDE_DYNAMIC_PROCESSES
#include <benchmark/benchmark.h>
#include <cstdint>
#include <memory>
#include <systemc>
#include <vector>

namespace bench_clock_timers {

constexpr int kCount = 1000;
// Simulated time per benchmark iteration: 100 events of each process.
sc_core::sc_time const& slice()
{
    static sc_core::sc_time const time(100, sc_core::SC_US);
    return time;
}

// The floor: statically sensitive method processes, spawned once.
class MethodFloor
{
public:
    MethodFloor() : events_(kCount)
    {
        for (sc_core::sc_event& event : events_) {
            sc_core::sc_spawn_options options;
            options.spawn_method();
            options.set_sensitivity(&event);
            options.dont_initialize();
            sc_core::sc_spawn([this, &event] { fire(event); }, sc_core::sc_gen_unique_name("floor"), &options);
        }
    }

    void start()
    {
        running_ = true;
        for (sc_core::sc_event& event : events_)
            event.notify(period());
    }
    void stop()
    {
        running_ = false;
        for (sc_core::sc_event& event : events_)
            event.cancel();
    }
    std::uint64_t fired() const { return fired_; }

private:
    static sc_core::sc_time const& period()
    {
        static sc_core::sc_time const time(1, sc_core::SC_US);
        return time;
    }
    void fire(sc_core::sc_event& event)
    {
        ++fired_;
        if (running_)
            event.notify(period());
    }

    std::vector<sc_core::sc_event> events_;
    bool running_ = false;
    std::uint64_t fired_ = 0;
};

MethodFloor* methodFloor = nullptr;

void BM_FloorThousandScMethods(benchmark::State& state)
{
    methodFloor->start();
    std::uint64_t const before = methodFloor->fired();
    for (auto _ : state)
        sc_core::sc_start(slice());
    methodFloor->stop();
    state.SetItemsProcessed(static_cast<std::int64_t>(methodFloor->fired() - before));
}
BENCHMARK(BM_FloorThousandScMethods)->Unit(benchmark::kMillisecond);

}  // namespace bench_clock_timers

int main(int argc, char** argv)
{
    auto methods = std::make_unique<bench_clock_timers::MethodFloor>();
    bench_clock_timers::methodFloor = methods.get();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
