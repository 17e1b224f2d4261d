// A scheduler thread woken by a partner scheduler thread through a thread
// signal, beside the floor: the same ping-pong between two bare SC_THREADs
// with an sc_event each. An iteration is one wake-up.
//
// The kernel elaborates once per process, so main builds both pairs before
// the first run. Each benchmark hands its own pair a batch of round trips
// through the pair's start event and runs the kernel for one step of simulated
// time, in whose first delta cycles the batch runs. Between batches both threads of
// a pair wait, so a benchmark never runs the other's pair.

// sc_spawn and its options are declared only on request.
#define SC_INCLUDE_DYNAMIC_PROCESSES
#include "Framework/scheduler/systemc/ReportHandler.h"
#include "Framework/scheduler/systemc/RuntimeHooks.h"
#include "Framework/scheduler/systemc/SchedulerMapping.h"
#include "Framework/scheduler/systemc/SimControl.h"
#include "Framework/zg/scheduler/SchedulerInterfaceForComponents.h"
#include "Framework/zg/scheduler/SchedulerObjects.h"

#include "bench/support/KernelBench.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <functional>
#include <memory>
#include <systemc>
#include <utility>

namespace bench_scheduler_wakeup {

namespace vs = zg::v1_scheduler;

// Wake-ups per batch: two per round trip.
constexpr std::int64_t kBatch = 1000;

using kernel_bench::BenchController;

// A thread body running body().
class Body : public vs::SchedulerRunnable
{
public:
    explicit Body(std::function<void()> body) : body_(std::move(body)) {}
    char const* getName() override { return "body"; }
    void threadProc() override { body_(); }
    void breakQuantum(std::uint64_t) override {}
    bool stopRequest() override { return false; }
    void clearStopRequest() override {}
    bool setThreadProperty(std::uint32_t, std::uint64_t) override { return false; }
    bool getThreadProperty(std::uint32_t, std::uint64_t&) override { return false; }

private:
    std::function<void()> body_;
};

// What both pairs share: a batch of round trips handed over through start.
class Batch
{
public:
    void run(std::int64_t wakeups)
    {
        roundTrips_ = wakeups / 2;
        start_.notify(sc_core::SC_ZERO_TIME);
        sc_core::sc_start(step());
    }

protected:
    // The batch runs in delta cycles at the start of a run of one step of
    // simulated time.
    static sc_core::sc_time const& step()
    {
        static sc_core::sc_time const time(1, sc_core::SC_NS);
        return time;
    }

    sc_core::sc_event start_;
    std::int64_t roundTrips_ = 0;
};

// Two scheduler threads on the mapping, each waiting on its own thread signal.
class SchedulerPair : public Batch
{
public:
    explicit SchedulerPair(vs::SchedulerInterfaceForComponents* scheduler)
        : scheduler_(scheduler), pingSignal_(scheduler->createThreadSignal("ping")),
          pongSignal_(scheduler->createThreadSignal("pong")), ping_([this] { ping(); }), pong_([this] { pong(); }),
          pingThread_(scheduler->createThread("ping", &ping_)), pongThread_(scheduler->createThread("pong", &pong_))
    {
        pingThread_->start();
        pongThread_->start();
    }

private:
    void ping()
    {
        for (;;) {
            sc_core::wait(start_);
            for (std::int64_t i = roundTrips_; i > 0; --i) {
                pongSignal_->notify();
                scheduler_->wait(pingSignal_.get());
            }
        }
    }
    void pong()
    {
        for (;;) {
            scheduler_->wait(pongSignal_.get());
            pingSignal_->notify();
        }
    }

    vs::SchedulerInterfaceForComponents* scheduler_;
    std::unique_ptr<vs::ThreadSignal> pingSignal_;
    std::unique_ptr<vs::ThreadSignal> pongSignal_;
    Body ping_;
    Body pong_;
    std::unique_ptr<vs::SchedulerThread> pingThread_;
    std::unique_ptr<vs::SchedulerThread> pongThread_;
};

// The floor: two bare SC_THREADs, each waiting on its own sc_event.
class ScPair : public Batch
{
public:
    ScPair()
    {
        sc_core::sc_spawn([this] { ping(); }, "floor_ping");
        sc_core::sc_spawn([this] { pong(); }, "floor_pong");
    }

private:
    void ping()
    {
        for (;;) {
            sc_core::wait(start_);
            for (std::int64_t i = roundTrips_; i > 0; --i) {
                pongEvent_.notify();
                sc_core::wait(pingEvent_);
            }
        }
    }
    void pong()
    {
        for (;;) {
            sc_core::wait(pongEvent_);
            pingEvent_.notify();
        }
    }

    sc_core::sc_event pingEvent_;
    sc_core::sc_event pongEvent_;
};

SchedulerPair* schedulerPair = nullptr;
ScPair* scPair = nullptr;

void BM_ThreadWakeup(benchmark::State& state)
{
    while (state.KeepRunningBatch(kBatch))
        schedulerPair->run(kBatch);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ThreadWakeup);

void BM_FloorScThreadSwitch(benchmark::State& state)
{
    while (state.KeepRunningBatch(kBatch))
        scPair->run(kBatch);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FloorScThreadSwitch);

}  // namespace bench_scheduler_wakeup

int main(int argc, char** argv)
{
    using namespace bench_scheduler_wakeup;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    BenchController controller;
    qor::set_process_report_handler(&controller.reports());
    auto* scheduler = static_cast<vs::SchedulerInterfaceForComponents*>(
        controller.get_scheduler()->ObtainInterface("zg.SchedulerInterfaceForComponents", 1, nullptr));
    qor::set_engine_scheduler(scheduler);
    auto threads = std::make_unique<SchedulerPair>(scheduler);
    auto floor = std::make_unique<ScPair>();
    schedulerPair = threads.get();
    scPair = floor.get();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
