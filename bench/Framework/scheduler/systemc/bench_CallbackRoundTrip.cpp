// A host thread hands a callback to the simulation thread and waits until it
// has run (addCallback through the kernel's asynchronous update), beside the
// floor: the same hand-over between two host threads with a condition
// variable. The kernel runs on the main thread; the benchmarks run on a host
// thread and shut the kernel down when they are done.

#include "Framework/scheduler/systemc/ReportHandler.h"
#include "Framework/scheduler/systemc/RuntimeHooks.h"
#include "Framework/scheduler/systemc/SchedulerMapping.h"
#include "Framework/scheduler/systemc/SimControl.h"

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

/// Reports nothing: the benchmark runs with every trace closed.
class QuietReports : public qor::qor_report_handler_if
{
public:
    int set_verbosity_level(int level) override { return level; }
    int get_verbosity_level() override { return 0; }
    void info(char const*, char const*, int, char const*, ...) override {}
    void info(int, char const*, char const*, int, char const*, ...) override {}
    void warning(char const*, char const*, int, char const*, ...) override {}
    void error(char const*, char const*, int, char const*, ...) override {}
    void fatal(char const*, char const*, int, char const*, ...) override {}
};

/// Just enough controller to own the mapping; the benchmark never stops it.
class BenchController : public qor::qor_simcontrol_if
{
public:
    ~BenchController() override { delete mapping_; }
    vexal::Plexon* get_scheduler() override
    {
        if (mapping_ == nullptr)
            mapping_ = qor::create_scheduler_mapping(this);
        return mapping_;
    }
    qor::qor_report_handler_if* get_report_handler() override { return &reports_; }
    void run() override {}
    void stop() override {}
    bool is_running() override { return true; }
    void stop_acknowledge(zg::v1_scheduler::SchedulerRunnable*) override {}
    void process_idle() override {}
    void shutdown() override {}
    void add_callback(qor::qor_simcallback_if*) override {}
    void remove_callback(qor::qor_simcallback_if*) override {}
    QuietReports& reports() { return reports_; }

private:
    vexal::Plexon* mapping_ = nullptr;
    QuietReports reports_;
};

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
    StopCallback stop;
    std::thread host([&] {
        benchmark::RunSpecifiedBenchmarks();
        gScheduler->addCallback(&stop);
    });
    sc_core::sc_start();
    host.join();
    benchmark::Shutdown();
    return 0;
}
