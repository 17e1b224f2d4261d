// Periodic work on simulated clocks: a thousand SC_METHODs, each re-notifying
// its own event every microsecond, is the floor that a thousand periodic clock
// timers on a 1 MHz clock are read against. One kernel serves the kernel
// benchmarks, because the kernel elaborates once per process: main builds the
// floor's processes and the timers on the scheduler mapping (with its
// controller and clock tree) before the first run, and each benchmark arms
// only its own processes or timers, runs sc_start for its iterations and
// disarms them again, so the other benchmark's work never runs in its time.
//
// BM_ThousandClockTimers: a thousand timers on a 1 MHz divider (master clock,
// mul 1000000) through the real scheduler mapping, each re-arming for one tick
// from its model; items are timer expiries.
//
// BM_ThousandClockTimerExpiries is the clock timers' own share of an event:
// the expiry of each of a thousand timers (the call of its model and the
// conversion of the next interval) under a scheduler that does nothing, so
// what remains beside the floor is the work above the kernel.

// sc_spawn and its options are declared only on request.
#define SC_INCLUDE_DYNAMIC_PROCESSES
#include "Framework/scheduler/clocks/ClockDivider.h"
#include "Framework/scheduler/clocks/ClockTimer.h"
#include "Framework/scheduler/clocks/FrequencySourceWithObservers.h"
#include "Framework/scheduler/clocks/MasterClock.h"
#include "Framework/scheduler/systemc/ReportHandler.h"
#include "Framework/scheduler/systemc/RuntimeHooks.h"
#include "Framework/scheduler/systemc/SchedulerMapping.h"
#include "Framework/scheduler/systemc/SimControl.h"
#include "Framework/zg/parameters/Params.h"
#include "Framework/zg/ports/ClockSignal.h"
#include "Framework/zg/ports/TimerCallback.h"
#include "Framework/zg/ports/TimerControl.h"
#include "Framework/zg/scheduler/SchedulerInterfaceForComponents.h"

#include "bench/support/KernelBench.h"
#include "tests/support/TestSimulationContext.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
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

namespace vs = zg::v1_scheduler;

// A scheduler whose timers do nothing; it keeps the callback of every timer
// so that the benchmark can play their expiries.
class ExpiryCapture : public vs::SchedulerInterfaceForComponents
{
public:
    class IdleTimer : public vs::Timer
    {
    public:
        char const* getName() override { return "idle"; }
        void setFrequency(vs::FrequencySource*) override {}
        void cancel() override {}
        bool set(std::uint64_t) override { return true; }
        bool isSet() override { return false; }
        std::uint64_t remaining() override { return 0; }
    };

    vexal::Plexon* ObtainInterface(char const* name, std::uint32_t minRevision, std::uint32_t* actual) override
    {
        if (std::strcmp(name, IFNAME()) != 0 || minRevision > 1)
            return nullptr;
        if (actual != nullptr)
            *actual = 1;
        return this;
    }
    vs::Timer* createTimer(char const*, vs::TimerCallback* callback) override
    {
        callbacks.push_back(callback);
        return new IdleTimer;
    }
    double getSchedulerTimeUnit() override { return 1e-12; }
    vs::ThreadSignal* createThreadSignal(char const*) override { return nullptr; }
    void wait(vs::ThreadSignal*) override {}
    void wait(std::uint64_t, vs::FrequencySource*) override {}
    void wait(std::uint64_t) override {}
    void setGlobalQuantum(std::uint64_t, vs::FrequencySource*) override {}
    void setGlobalQuantum(std::uint64_t) override {}
    double getGlobalQuantumSeconds() override { return 0.0; }
    std::uint64_t getGlobalQuantum(std::uint64_t) override { return 0; }
    void setMinSyncLatency(std::uint64_t, vs::FrequencySource*) override {}
    void setMinSyncLatency(std::uint64_t) override {}
    double getMinSyncLatencySeconds() override { return 0.0; }
    std::uint64_t getMinSyncLatency(std::uint64_t) override { return 0; }
    void setNextSyncPoint(std::uint64_t, vs::FrequencySource*) override {}
    void setNextSyncPoint(std::uint64_t) override {}
    double getNextSyncPointSeconds() override { return 0.0; }
    std::uint64_t getNextSyncPoint(std::uint64_t) override { return 0; }
    void getMinSyncLatencyAndNextSyncPoint(std::uint64_t&, std::uint64_t&) override {}
    void getMinSyncLatencyAndNextSyncPointSeconds(double&, double&) override {}
    void addCallback(vs::SchedulerCallback*) override {}
    void removeCallback(vs::SchedulerCallback*) override {}
    double getCurrentSimulationTimeSeconds() override { return 0.0; }
    std::uint64_t getCurrentSimulationTime(std::uint64_t) override { return 0; }
    void setSchedulerTimeUnit(double) override {}
    vs::SchedulerThread* getCurrentThread() override { return nullptr; }
    vs::SchedulerThread* createThread(char const*, vs::SchedulerRunnable*) override { return nullptr; }
    void stopRequest() override {}
    void stopAcknowledge(vs::SchedulerRunnable*) override {}

    std::vector<vs::TimerCallback*> callbacks;
};

class OneMegahertz : public zg::FrequencySourceWithObservers
{
public:
    char const* getName() override { return "clock"; }
    double getFrequency() override { return 1e6; }
};

// The model behind every timer: a periodic tick.
unsigned long long everyTick(void*)
{
    return 1;
}

void BM_ThousandClockTimerExpiries(benchmark::State& state)
{
    zg_test::TestSimulationContext context;
    ExpiryCapture scheduler;
    context.components().registerComponent("scheduler", &scheduler);
    OneMegahertz clock;
    std::vector<std::unique_ptr<zg::ClockTimer64>> timers;
    std::vector<std::unique_ptr<zg::TimerCallback64Port>> models;
    std::vector<vs::TimerCallback*> expiries;
    zg::ClockSignal clockOut;
    for (int i = 0; i < kCount; ++i) {
        std::string const name = "timer" + std::to_string(i);
        timers.push_back(std::make_unique<zg::ClockTimer64>(name, &context));
        models.push_back(std::make_unique<zg::TimerCallback64Port>());
        zg::Port::connectToWithResult(models.back().get(), timers.back()->getPort("timer_callback"));
        models.back()->signal.bind(nullptr, &everyTick);
        zg::Port::connectToWithResult(&clockOut, timers.back()->getPort("clk_in"));
        // The timer's own scheduler timer is the second it creates, after the time-0 check.
        expiries.push_back(scheduler.callbacks.back());
    }
    clockOut.setClock(&clock);
    // One tick of 1 MHz in picoseconds: every timer has its clock.
    for (vs::TimerCallback* expiry : expiries)
        if (expiry->signal() != 1000000) {
            state.SkipWithError("a timer has no clock");
            return;
        }
    for (auto _ : state)
        for (vs::TimerCallback* expiry : expiries)
            benchmark::DoNotOptimize(expiry->signal());
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_ThousandClockTimerExpiries);

using kernel_bench::BenchController;

zg::Params ratio(std::uint64_t mul, std::uint64_t div)
{
    zg::Params params;
    zg::Params::Entry(params, "mul").setUint64(mul);
    zg::Params::Entry(params, "div").setUint64(div);
    return params;
}

// A thousand clock timers on the real mapping, built during elaboration.
// Simulation thread only.
class TimersOnTheMapping
{
public:
    TimersOnTheMapping()
        : master_("top:master", &mapping_.context), divider_("top:divider", &mapping_.context, ratio(1000000, 1))
    {
        zg::Port::connectToWithResult(&master_.clk_out, &divider_.clk_in);
        for (int i = 0; i < kCount; ++i) {
            std::string const name = "top:timer" + std::to_string(i);
            timers_.push_back(std::make_unique<zg::ClockTimer64>(name, &mapping_.context));
            controls_.push_back(std::make_unique<zg::TimerControl64>());
            models_.push_back(std::make_unique<zg::TimerCallback64Port>());
            zg::Port::connectToWithResult(models_.back().get(), timers_.back()->getPort("timer_callback"));
            zg::Port::connectToWithResult(controls_.back().get(), timers_.back()->getPort("timer_control"));
            zg::Port::connectToWithResult(&divider_.clk_out, timers_.back()->getPort("clk_in"));
            models_.back()->signal.bind(this, &TimersOnTheMapping::expired);
        }
        master_.getControlPort().interconnect();
        divider_.getControlPort().interconnect();
    }

    void start()
    {
        running_ = true;
        for (auto& control : controls_)
            control->set(1);
    }
    void stop()
    {
        running_ = false;
        for (auto& control : controls_)
            control->cancel();
    }
    std::uint64_t fired() const { return fired_; }

private:
    // The model of every timer: one more tick while the benchmark runs.
    static unsigned long long expired(void* rig)
    {
        auto* self = static_cast<TimersOnTheMapping*>(rig);
        ++self->fired_;
        return self->running_ ? 1 : 0;
    }

    // The mapping published as "scheduler" before the first component is made.
    struct Mapping
    {
        Mapping()
        {
            qor::set_process_report_handler(&controller.reports());
            auto* scheduler = static_cast<vs::SchedulerInterfaceForComponents*>(
                controller.get_scheduler()->ObtainInterface("zg.SchedulerInterfaceForComponents", 1, nullptr));
            qor::set_engine_scheduler(scheduler);
            context.components().registerComponent("scheduler", scheduler);
        }
        BenchController controller;
        zg_test::TestSimulationContext context;
    };

    Mapping mapping_;
    zg::MasterClock master_;
    zg::ClockDivider divider_;
    std::vector<std::unique_ptr<zg::ClockTimer64>> timers_;
    std::vector<std::unique_ptr<zg::TimerControl64>> controls_;
    std::vector<std::unique_ptr<zg::TimerCallback64Port>> models_;
    bool running_ = false;
    std::uint64_t fired_ = 0;
};

TimersOnTheMapping* timersOnTheMapping = nullptr;

void BM_ThousandClockTimers(benchmark::State& state)
{
    timersOnTheMapping->start();
    std::uint64_t const before = timersOnTheMapping->fired();
    for (auto _ : state)
        sc_core::sc_start(slice());
    timersOnTheMapping->stop();
    state.SetItemsProcessed(static_cast<std::int64_t>(timersOnTheMapping->fired() - before));
}
BENCHMARK(BM_ThousandClockTimers)->Unit(benchmark::kMillisecond);

}  // namespace bench_clock_timers

int main(int argc, char** argv)
{
    auto methods = std::make_unique<bench_clock_timers::MethodFloor>();
    bench_clock_timers::methodFloor = methods.get();
    auto timers = std::make_unique<bench_clock_timers::TimersOnTheMapping>();
    bench_clock_timers::timersOnTheMapping = timers.get();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
