// The time-keeping host blocks, each beside its floor in this binary
// (tracing off):
//   BM_MemoryModeSlaveRead4Bytes, the floor of the timer: a memory-mode bus
//     slave read by a bus master;
//   BM_GenericTimerCountRead4Bytes: a CNTPCT_L read of a timer frame through
//     "wendra_base_s"[0], the same master and a bus slave child, the count
//     from a counter double (goal: at most 3 times the floor);
//   BM_ClockTimerThreadAt32768Hz, the floor of the real-time clock: a clock
//     timer thread on a 32,768 Hz clock whose callback answers 1, kernel time
//     per simulated second;
//   BM_RealTimeClockAt32768Hz: a started real-time clock on the same clock,
//     kernel time per simulated second (goal: at most 1.2 times the floor).
//
// The kernel elaborates once per process, so main builds both kernel sides
// before the first run; each benchmark starts only its own side and stops it
// again.

#include "Framework/components/ports/GeneratedPorts.h"
#include "Framework/components/runtime/ComponentFactory.h"
#include "Framework/zg/objects/ZGControlProtocol.h"
#include "platform/host_blocks/MemoryMappedGenericTimer.h"
#include "platform/host_blocks/QD64_RTC.h"

#include "bench/models/ModelsFloor.h"
#include "bench/support/ClockTimerThreadBench.h"
#include "tests/platform/host_blocks/CounterDouble.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <memory>
#include <systemc>

namespace timers_bench {

void BM_MemoryModeSlaveRead4Bytes(benchmark::State& state)
{
    std::unique_ptr<pv::BusSlave> memory = models_bench::makeMemory("bench:ram", 0x1000);
    models_bench::Master master;
    master.connect(&memory->wendra_s);
    master.run(state, 0x000);
}
BENCHMARK(BM_MemoryModeSlaveRead4Bytes);

void BM_GenericTimerCountRead4Bytes(benchmark::State& state)
{
    models_bench::Context context;
    zg::ComponentFactory* const factory = Meridan_NMS::MemoryMappedGenericTimer_ComponentFactoryClass::create();
    std::unique_ptr<zg::ComponentBase> timer(
        factory->instantiate("bench:timer", &context.context, zg::Params{{"bypass_ctlbase", "true"}}));
    factory->dereference();
    auto& component = static_cast<Meridan_NMS::Component__MemoryMappedGenericTimer&>(*timer);
    component.controlPort().init();
    component.controlPort().reset(0);
    host_blocks_test::CounterDouble counter;
    counter.connect(timer->getPort("cntvalueb"));
    counter.count = 0x123456789ull;
    models_bench::Master master;
    master.connect(timer->getPort("wendra_base_s[0]"));
    master.run(state, 0x000);
    component.controlPort().terminate();
}
BENCHMARK(BM_GenericTimerCountRead4Bytes);

/// The kernel sides: a bare clock timer thread and a real-time clock, both
/// on one 32,768 Hz clock and on the real mapping. Simulation thread only.
class KernelSides
{
public:
    KernelSides()
    {
        zg::ComponentFactory* const factory = Meridan_NMS::QD64_RTC_ComponentFactoryClass::create();
        rtc_.reset(zg::instantiateComponent(factory, "top:rtc", &thread_.context(),
                                            zg::Params{{"RTCDR_use_current_time", "false"}}));
        factory->dereference();
        kernel_bench::bindClock(rtcClock_, thread_.clock());
        zg::Port::connectToWithResult(&rtcParent_, rtc_->getPort("$control"));
        zg::Port::connectToWithResult(&rtcClock_, rtc_->getPort("clock"));
        master_.connect(rtc_->getPort("wendra"));

        rtcParent_.init();
        rtcClock_.setClock(&thread_.clock());
        rtcParent_.reset(0);
    }
    ~KernelSides() { rtcParent_.terminate(); }
    KernelSides(KernelSides const&) = delete;
    KernelSides& operator=(KernelSides const&) = delete;

    void startThread() { thread_.start(); }
    void stopThread() { thread_.stop(); }
    /// Starts the clock through RTCCR; a reset stops it again.
    void startClock()
    {
        std::uint32_t start = 1;
        master_.generator().write(0x00C, 2, &start, false, nullptr);
    }
    void stopClock() { rtcParent_.reset(0); }
    std::uint32_t clockCount()
    {
        std::uint32_t value = 0;
        master_.generator().read(0x000, 2, &value, false, nullptr);
        return value;
    }
    std::uint64_t signalled() const { return thread_.signalled(); }

private:
    kernel_bench::ClockTimerThreadBench thread_{32768.0};
    Meridan_NMS::ClockSignal_63 rtcClock_;
    std::unique_ptr<zg::ComponentBase> rtc_;
    zg::ZGControlProtocol rtcParent_;
    models_bench::Master master_{"top:cpu"};
};

KernelSides* sides = nullptr;

sc_core::sc_time const& oneSecond()
{
    static sc_core::sc_time const time(1, sc_core::SC_SEC);
    return time;
}

void BM_ClockTimerThreadAt32768Hz(benchmark::State& state)
{
    sides->startThread();
    std::uint64_t const before = sides->signalled();
    for (auto _ : state)
        sc_core::sc_start(oneSecond());
    sides->stopThread();
    state.SetItemsProcessed(static_cast<std::int64_t>(sides->signalled() - before));
}
BENCHMARK(BM_ClockTimerThreadAt32768Hz)->Unit(benchmark::kMillisecond);

void BM_RealTimeClockAt32768Hz(benchmark::State& state)
{
    sides->startClock();
    std::uint32_t const before = sides->clockCount();
    for (auto _ : state)
        sc_core::sc_start(oneSecond());
    std::uint32_t const ticks = sides->clockCount() - before;
    sides->stopClock();
    state.SetItemsProcessed(ticks);
}
BENCHMARK(BM_RealTimeClockAt32768Hz)->Unit(benchmark::kMillisecond);

}  // namespace timers_bench

int main(int argc, char** argv)
{
    auto sides = std::make_unique<timers_bench::KernelSides>();
    timers_bench::sides = sides.get();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
