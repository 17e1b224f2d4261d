// A host thread hands a callback to the simulation thread and waits until it
// has run (addCallback through the kernel's asynchronous update), beside the
// floor: the same hand-over between two host threads with a condition
// variable. The kernel runs on the main thread; the benchmarks run on a host
// thread and shut the kernel down when they are done.

#include "Framework/scheduler/systemc/ReportHandler.h"
#include "Framework/scheduler/systemc/RuntimeHooks.h"
#include "Framework/scheduler/systemc/SchedulerMapping.h"
#include "Framework/scheduler/systemc/SimControl.h"

#include "bench/support/KernelBench.h"

#include <benchmark/benchmark.h>
#include <condition_variable>
#include <mutex>
#include <systemc>
#include <thread>

namespace bench_callback_round_trip {

/// One hand-over and its answer: the waiting side arms it, the other side
/// calls done().
class Answer
{
public:
    void arm()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        done_ = false;
    }
    void done()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        done_ = true;
        cond_.notify_one();
    }
    void wait()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        cond_.wait(lock, [this] { return done_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable cond_;
    bool done_ = false;
};

using kernel_bench::BenchController;

zg::v1_scheduler::SchedulerInterfaceForComponents* gScheduler = nullptr;

class AnswerCallback : public zg::v1_scheduler::SchedulerCallback
{
public:
    explicit AnswerCallback(Answer& answer) : answer_(answer) {}
    char const* getName() override { return "answer"; }
    void schedulerCallback() override { answer_.done(); }

private:
    Answer& answer_;
};

class StopCallback : public zg::v1_scheduler::SchedulerCallback
{
public:
    char const* getName() override { return "stop"; }
    void schedulerCallback() override { sc_core::sc_stop(); }
};

void BM_CallbackRoundTrip(benchmark::State& state)
{
    Answer answer;
    AnswerCallback callback(answer);
    for (auto _ : state) {
        answer.arm();
        gScheduler->addCallback(&callback);
        answer.wait();
    }
}
BENCHMARK(BM_CallbackRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_FloorHostRoundTrip(benchmark::State& state)
{
    Answer request;
    Answer answer;
    bool quit = false;
    std::thread partner([&] {
        for (;;) {
            request.wait();
            request.arm();
            if (quit)
                return;
            answer.done();
        }
    });
    for (auto _ : state) {
        answer.arm();
        request.done();
        answer.wait();
    }
    quit = true;
    request.done();
    partner.join();
}
BENCHMARK(BM_FloorHostRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace bench_callback_round_trip

int main(int argc, char** argv)
{
    using namespace bench_callback_round_trip;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    BenchController controller;
    qor::set_process_report_handler(&controller.reports());
    gScheduler = static_cast<zg::v1_scheduler::SchedulerInterfaceForComponents*>(
        controller.get_scheduler()->ObtainInterface("zg.SchedulerInterfaceForComponents", 1, nullptr));
    qor::set_engine_scheduler(gScheduler);
    qor::keep_kernel_alive(true);
    StopCallback stop;
    std::thread host([&] {
        benchmark::RunSpecifiedBenchmarks();
        gScheduler->addCallback(&stop);
    });
    qor::run_until_shutdown();
    host.join();
    benchmark::Shutdown();
    return 0;
}
