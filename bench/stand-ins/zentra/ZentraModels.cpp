// One simulated second of the placeholder's kernel load, beside its floor in
// this binary (tracing off):
//   BM_PlatformFloorOneSimulatedSecond: a clock timer thread on a 32,768 Hz
//     clock, the platform's own periodic work, kernel time per simulated
//     second;
//   BM_PlatformWithModelsOneSimulatedSecond: the same thread with the four
//     Zentra models on a 100 MHz clock, their six cores' instruction counts
//     read every simulated second (goal: at most 1.2 times the floor).
// The cores keep no event per cycle: their counts follow simulated time.
//
// The kernel elaborates once per process, so main builds both sides first;
// the models exist in both runs and the floor leaves them alone.

#include "Framework/components/ports/GeneratedPorts.h"
#include "Framework/components/runtime/ComponentFactory.h"
#include "Framework/scheduler/clocks/FrequencySourceWithObservers.h"
#include "Framework/scheduler/components/ClockTimerThread.h"
#include "Framework/scheduler/systemc/ReportHandler.h"
#include "Framework/scheduler/systemc/RuntimeHooks.h"
#include "Framework/zg/objects/ZGControlProtocol.h"
#include "Framework/zg/scheduler/SchedulerInterfaceForComponents.h"
#include "stand-ins/zentra/ModelFactory.h"
#include "stand-ins/zentra/ZentraModel.h"

#include "bench/support/KernelBench.h"
#include "tests/support/TestSimulationContext.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <systemc>
#include <vector>

namespace zentra_bench {

namespace vs = zg::v1_scheduler;

class Clock32768Hz : public zg::FrequencySourceWithObservers
{
public:
    char const* getName() override { return "clock"; }
    double getFrequency() override { return 32768.0; }
};

constexpr std::uint64_t kCoreHertz = 100000000;

class Sides
{
public:
    Sides()
    {
        qor::set_process_report_handler(&controller_.reports());
        scheduler_ = static_cast<vs::SchedulerInterfaceForComponents*>(
            controller_.get_scheduler()->ObtainInterface("zg.SchedulerInterfaceForComponents", 1, nullptr));
        qor::set_engine_scheduler(scheduler_);
        context_.components().registerComponent("scheduler", scheduler_);
        clockOut_.getClock.bind(
            &clock_, +[](void* clock) -> vs::FrequencySource* { return static_cast<Clock32768Hz*>(clock); });

        zg::ComponentFactory* factory = new Meridan_NMS::ClockTimerThread_ComponentFactoryClass;
        thread_.reset(zg::instantiateComponent(factory, "top:thread", &context_, zg::Params()));
        factory->dereference();
        zg::Port::connectToWithResult(&threadParent_, thread_->getPort("$control"));
        zg::Port::connectToWithResult(&callback_, thread_->getPort("timer_callback"));
        zg::Port::connectToWithResult(&control_, thread_->getPort("timer_control"));
        zg::Port::connectToWithResult(&clockOut_, thread_->getPort("clk_in"));
        callback_.signal.bindMember<&Sides::signal>(this);

        coreClock_.rateInHz.bind(this, [](void*) { return static_cast<double>(kCoreHertz); });
        coreClock_.currentTicks.bind(this, [](void* self) -> unsigned long long {
            vs::SchedulerInterfaceForComponents* const scheduler = static_cast<Sides*>(self)->scheduler_;
            double const unitsPerSecond = std::round(1.0 / scheduler->getSchedulerTimeUnit());
            return scheduler->getCurrentSimulationTime(0) / static_cast<std::uint64_t>(unitsPerSecond / kCoreHertz);
        });
        for (char const* model : {"ORVAN_Vantel-H52x4", "QD74", "ORVAN_Vantel-L11", "ORVAN_Vantel-L13"}) {
            zentra::CpuFactory* made = nullptr;
            std::string error;
            zentra_standin::makeModelFactory(model, &made, &error);
            std::unique_ptr<zentra::CpuFactory> const modelFactory(made);
            zg::ComponentBase* component = nullptr;
            modelFactory->instantiate(&component, std::string("top:") + model, &context_, zg::Params(), &error);
            models_.emplace_back(component);
            if (zg::Port* const clockIn = component->getPort("clk_in"))
                zg::Port::connectToWithResult(clockIn, &coreClock_);
            for (auto const& core : static_cast<zentra_standin::ZentraModel*>(component)->cores())
                cores_.push_back(core.get());
        }

        threadParent_.init();
        clockOut_.setClock(&clock_);
        threadParent_.reset(0);
    }
    ~Sides() { threadParent_.terminate(); }
    Sides(Sides const&) = delete;
    Sides& operator=(Sides const&) = delete;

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
    std::uint64_t instructions()
    {
        std::uint64_t total = 0;
        for (zentra_standin::ZentraCore* core : cores_) {
            std::uint64_t count = 0;
            core->VOKAGetInstructionCount(&count);
            total += count;
        }
        return total;
    }

private:
    unsigned int signal() { return running_ ? 1 : 0; }

    kernel_bench::BenchController controller_;
    zg_test::TestSimulationContext context_;
    vs::SchedulerInterfaceForComponents* scheduler_ = nullptr;
    Clock32768Hz clock_;
    Meridan_NMS::ClockSignal_63 clockOut_;
    std::unique_ptr<zg::ComponentBase> thread_;
    zg::ZGControlProtocol threadParent_;
    Meridan_NMS::TimerCallback_63 callback_;
    Meridan_NMS::TimerControl_63 control_;
    Meridan_NMS::ClockSignal_63 coreClock_;
    std::vector<std::unique_ptr<zg::ComponentBase>> models_;
    std::vector<zentra_standin::ZentraCore*> cores_;
    bool running_ = false;
};

Sides* sides = nullptr;

sc_core::sc_time const& oneSecond()
{
    static sc_core::sc_time const time(1, sc_core::SC_SEC);
    return time;
}

void BM_PlatformFloorOneSimulatedSecond(benchmark::State& state)
{
    sides->start();
    for (auto _ : state)
        sc_core::sc_start(oneSecond());
    sides->stop();
}
BENCHMARK(BM_PlatformFloorOneSimulatedSecond)->Unit(benchmark::kMillisecond);

void BM_PlatformWithModelsOneSimulatedSecond(benchmark::State& state)
{
    sides->start();
    std::uint64_t const before = sides->instructions();
    for (auto _ : state) {
        sc_core::sc_start(oneSecond());
        benchmark::DoNotOptimize(sides->instructions());
    }
    sides->stop();
    state.SetItemsProcessed(static_cast<std::int64_t>(sides->instructions() - before));
}
BENCHMARK(BM_PlatformWithModelsOneSimulatedSecond)->Unit(benchmark::kMillisecond);

}  // namespace zentra_bench

int main(int argc, char** argv)
{
    auto sides = std::make_unique<zentra_bench::Sides>();
    zentra_bench::sides = sides.get();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
