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
#include "Framework/components/ports/GeneratedPorts.h"
#include "Framework/components/runtime/ComponentFactory.h"
#include "Framework/scheduler/clocks/FrequencySourceWithObservers.h"
#include "Framework/scheduler/components/ClockTimerThread.h"
#include "Framework/scheduler/systemc/ReportHandler.h"
#include "Framework/scheduler/systemc/RuntimeHooks.h"
#include "Framework/scheduler/systemc/SchedulerMapping.h"
#include "Framework/zg/scheduler/SchedulerInterfaceForComponents.h"

#include "bench/support/KernelBench.h"
#include "tests/support/TestSimulationContext.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <memory>
#include <systemc>

namespace bench_clock_timer_thread {

namespace vs = zg::v1_scheduler;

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

class OneMegahertz : public zg::FrequencySourceWithObservers
{
public:
    char const* getName() override { return "clock"; }
    double getFrequency() override { return 1e6; }
};

// One ClockTimerThread on the real mapping, its signal() re-arming for one
// tick while running. Simulation thread only.
class TimerThreadOnTheMapping
{
public:
    TimerThreadOnTheMapping()
    {
        qor::set_process_report_handler(&controller_.reports());
        auto* scheduler = static_cast<vs::SchedulerInterfaceForComponents*>(
            controller_.get_scheduler()->ObtainInterface("zg.SchedulerInterfaceForComponents", 1, nullptr));
        qor::set_engine_scheduler(scheduler);
        context_.components().registerComponent("scheduler", scheduler);

        zg::ComponentFactory* factory = new Meridan_NMS::ClockTimerThread_ComponentFactoryClass;
        component_.reset(zg::instantiateComponent(factory, "top:timer", &context_, zg::Params()));
        factory->dereference();
        zg::Port::connectToWithResult(&parent_, component_->getPort("$control"));
        zg::Port::connectToWithResult(&callback_, component_->getPort("timer_callback"));
        zg::Port::connectToWithResult(&control_, component_->getPort("timer_control"));
        zg::Port::connectToWithResult(&clockOut_, component_->getPort("clk_in"));
        callback_.signal.bindMember<&TimerThreadOnTheMapping::signal>(this);
        clockOut_.getClock.bind(
            &clock_, +[](void* clock) -> vs::FrequencySource* { return static_cast<OneMegahertz*>(clock); });
        parent_.init();
        clockOut_.setClock(&clock_);
        parent_.reset(0);
    }
    ~TimerThreadOnTheMapping() { parent_.terminate(); }
    TimerThreadOnTheMapping(TimerThreadOnTheMapping const&) = delete;
    TimerThreadOnTheMapping& operator=(TimerThreadOnTheMapping const&) = delete;

    void start()
    {
        running_ = true;
        control_.set(1);
    }
    void stop()
    {
        running_ = false;
        control_.cancel();
    }
    std::uint64_t signalled() const { return signalled_; }

private:
    unsigned int signal()
    {
        ++signalled_;
        return running_ ? 1 : 0;
    }

    kernel_bench::BenchController controller_;
    zg_test::TestSimulationContext context_;
    OneMegahertz clock_;
    std::unique_ptr<zg::ComponentBase> component_;
    zg::ZGControlProtocol parent_;
    Meridan_NMS::TimerCallback_63 callback_;
    Meridan_NMS::TimerControl_63 control_;
    Meridan_NMS::ClockSignal_63 clockOut_;
    bool running_ = false;
    std::uint64_t signalled_ = 0;
};

ThreadFloor* threadFloor = nullptr;
TimerThreadOnTheMapping* timerThread = nullptr;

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
    auto timer = std::make_unique<bench_clock_timer_thread::TimerThreadOnTheMapping>();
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
