#ifndef BENCH_SUPPORT_CLOCKTIMERTHREADBENCH_H
#define BENCH_SUPPORT_CLOCKTIMERTHREADBENCH_H

// The floor that several kernel benchmarks set their work beside: a clock
// timer thread on a fixed-rate clock, on the real scheduler mapping, woken
// once per tick while started.

#include "Framework/components/ports/GeneratedPorts.h"
#include "Framework/components/runtime/ComponentFactory.h"
#include "Framework/scheduler/clocks/FrequencySourceWithObservers.h"
#include "Framework/scheduler/components/ClockTimerThread.h"
#include "Framework/scheduler/systemc/ReportHandler.h"
#include "Framework/scheduler/systemc/RuntimeHooks.h"
#include "Framework/zg/objects/ZGControlProtocol.h"
#include "Framework/zg/scheduler/SchedulerInterfaceForComponents.h"

#include "bench/support/KernelBench.h"
#include "tests/support/TestSimulationContext.h"

#include <cstdint>
#include <memory>

namespace kernel_bench {

/// A clock of a fixed rate in hertz.
class FixedRateClock : public zg::FrequencySourceWithObservers
{
public:
    explicit FixedRateClock(double hertz) : hertz_(hertz) {}
    char const* getName() override { return "clock"; }
    double getFrequency() override { return hertz_; }

private:
    double hertz_;
};

/// Makes port answer getClock with clock; setClock then hands the clock to
/// what the port is connected to.
inline void bindClock(Meridan_NMS::ClockSignal_63& port, FixedRateClock& clock)
{
    port.getClock.bind(
        &clock,
        +[](void* source) -> zg::v1_scheduler::FrequencySource* { return static_cast<FixedRateClock*>(source); });
}

/// The real scheduler mapping under a quiet controller, made the engine's
/// scheduler and the context's "scheduler", and on it the clock timer thread
/// "top:thread" on a clock of the given rate, initialised and reset. While
/// started, the thread's signal() re-arms it for one tick; every call counts.
/// Other components of the benchmark are made in context() and may share
/// clock(). One per process; simulation thread only.
class ClockTimerThreadBench
{
public:
    explicit ClockTimerThreadBench(double hertz) : clock_(hertz)
    {
        qor::set_process_report_handler(&controller_.reports());
        auto* const scheduler = static_cast<zg::v1_scheduler::SchedulerInterfaceForComponents*>(
            controller_.get_scheduler()->ObtainInterface("zg.SchedulerInterfaceForComponents", 1, nullptr));
        qor::set_engine_scheduler(scheduler);
        context_.components().registerComponent("scheduler", scheduler);
        bindClock(clockOut_, clock_);

        zg::ComponentFactory* const factory = new Meridan_NMS::ClockTimerThread_ComponentFactoryClass;
        thread_.reset(zg::instantiateComponent(factory, "top:thread", &context_, zg::Params()));
        factory->dereference();
        zg::Port::connectToWithResult(&threadParent_, thread_->getPort("$control"));
        zg::Port::connectToWithResult(&callback_, thread_->getPort("timer_callback"));
        zg::Port::connectToWithResult(&control_, thread_->getPort("timer_control"));
        zg::Port::connectToWithResult(&clockOut_, thread_->getPort("clk_in"));
        callback_.signal.bind(this, [](void* self) -> unsigned int {
            auto* const bench = static_cast<ClockTimerThreadBench*>(self);
            ++bench->signalled_;
            return bench->running_ ? 1 : 0;
        });
        threadParent_.init();
        clockOut_.setClock(&clock_);
        threadParent_.reset(0);
    }
    ~ClockTimerThreadBench() { threadParent_.terminate(); }
    ClockTimerThreadBench(ClockTimerThreadBench const&) = delete;
    ClockTimerThreadBench& operator=(ClockTimerThreadBench const&) = delete;

    zg_test::TestSimulationContext& context() { return context_; }
    FixedRateClock& clock() { return clock_; }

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
    /// Calls of signal() so far.
    std::uint64_t signalled() const { return signalled_; }

private:
    BenchController controller_;
    zg_test::TestSimulationContext context_;
    FixedRateClock clock_;
    Meridan_NMS::ClockSignal_63 clockOut_;
    std::unique_ptr<zg::ComponentBase> thread_;
    zg::ZGControlProtocol threadParent_;
    Meridan_NMS::TimerCallback_63 callback_;
    Meridan_NMS::TimerControl_63 control_;
    bool running_ = false;
    std::uint64_t signalled_ = 0;
};

}  // namespace kernel_bench

#endif
