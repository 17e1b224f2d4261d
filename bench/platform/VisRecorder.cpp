// The event recorder's file work, each beside its floor in this binary:
//   BM_AppendLineWithStdio, the floor of recording: the same E record
//     appended to a file with fopen, fputs and fclose;
//   BM_RecordEvent: putEvent on a recording recorder, one open, write and
//     close of its private file per event (goal: at least 0.8 of the floor's
//     rate);
//   BM_ReadLinesWithFgets, the floor of loading: a 100,000-event recording
//     read line by line with fgets alone;
//   BM_LoadPlaybackAtReset: a reset of a recorder that plays that recording,
//     which reads and parses it whole (goal: at least 0.3 of the floor's
//     rate).
//
// The recorders run on the real scheduler mapping, made once in main.

#include "Framework/components/generated/GeneratedComponent.h"
#include "Framework/components/ports/GeneratedPorts.h"
#include "Framework/components/runtime/ComponentFactory.h"
#include "Framework/scheduler/systemc/RuntimeHooks.h"
#include "Framework/zg/objects/ZGControlProtocol.h"
#include "Framework/zg/scheduler/SchedulerInterfaceForComponents.h"
#include "platform/visualisation/VisEventRecorder.h"
#include "platform/visualisation/VisRecordingFile.h"

#include "bench/support/KernelBench.h"
#include "tests/support/TestSimulationContext.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>

namespace vis_recorder_bench {

constexpr std::int64_t kEvents = 100000;

/// A recorder "top:<name>" on the shared mapping, its "$control" driven
/// from here, its instruction counter answering 0.
class Recorder
{
public:
    Recorder(zg::SimulationContext* context, char const* name, zg::Params const& params)
    {
        zg::ComponentFactory* const factory = Meridan_NMS::VisEventRecorder_ComponentFactoryClass::create();
        component_.reset(zg::instantiateComponent(factory, std::string("top:") + name, context, params));
        factory->dereference();
        zg::Port::connectToWithResult(&parent_, component_->getPort("$control"));
        zg::Port::connectToWithResult(&window, component_->getPort("control"));
        zg::Port::connectToWithResult(&counter_, component_->getPort("ticks"));
        counter_.getValue.bind(nullptr, [](void*) -> unsigned long long { return 0; });
        parent_.message.bind(nullptr, [](void*, std::string const&, int) {});
        parent_.configure(zg::Params());
        parent_.init();
        parent_.interconnect();
        parent_.reset(0);
    }
    ~Recorder() { parent_.terminate(); }
    Recorder(Recorder const&) = delete;
    Recorder& operator=(Recorder const&) = delete;

    void reset() { parent_.reset(0); }
    Meridan_NMS::Component__VisEventRecorder& component()
    {
        return *static_cast<Meridan_NMS::Component__VisEventRecorder*>(component_.get());
    }

    Meridan_NMS::VisEventRecorderProtocol_63 window;

private:
    std::unique_ptr<zg::ComponentBase> component_;
    zg::ZGControlProtocol parent_;
    Meridan_NMS::InstructionCount_63 counter_;
};

/// The mapping, a scratch directory, a recording recorder and a playing one
/// with its 100,000-event file.
class Sides
{
public:
    Sides()
    {
        char pattern[] = "/tmp/visrec_bench.XXXXXX";
        if (mkdtemp(pattern) != nullptr)
            dir = pattern;
        playback = dir + "/play.txt";
        std::FILE* const file = std::fopen(playback.c_str(), "wb");
        if (file != nullptr) {
            std::fputs("T 100000000 # timebase 1/N seconds for 1Hz master clock\n", file);
            VisEvent event{};
            event.eventType = VisEventKeyDown;
            std::string line;
            for (std::int64_t i = 0; i < kEvents; ++i) {
                event.keysym = static_cast<std::uint32_t>(i % 100);
                visrec::formatEventRecord(line, static_cast<std::uint64_t>(i + 1), 0, event, "NULL", "\n");
                std::fputs(line.c_str(), file);
            }
            std::fclose(file);
        }
        qor::set_process_report_handler(&controller_.reports());
        auto* const scheduler = static_cast<zg::v1_scheduler::SchedulerInterfaceForComponents*>(
            controller_.get_scheduler()->ObtainInterface("zg.SchedulerInterfaceForComponents", 1, nullptr));
        qor::set_engine_scheduler(scheduler);
        context_.components().registerComponent("scheduler", scheduler);
        zg::Params recordParams;
        zg::Params::Entry(recordParams, "recordingFileName").setCString((dir + "/rec.txt").c_str());
        recorder = std::make_unique<Recorder>(&context_, "recorder", recordParams);
        zg::Params playParams;
        zg::Params::Entry(playParams, "playbackFileName").setCString(playback.c_str());
        player = std::make_unique<Recorder>(&context_, "player", playParams);
    }
    ~Sides()
    {
        player.reset();
        recorder.reset();
        for (char const* name : {"/play.txt", "/rec.txt", "/stdio.txt"})
            unlink((dir + name).c_str());
        rmdir(dir.c_str());
    }
    Sides(Sides const&) = delete;
    Sides& operator=(Sides const&) = delete;

    std::string dir;
    std::string playback;
    std::unique_ptr<Recorder> recorder;
    std::unique_ptr<Recorder> player;

private:
    kernel_bench::BenchController controller_;
    zg_test::TestSimulationContext context_;
};

Sides* sides = nullptr;

VisEvent const kKey = {VisEventKeyDown, 0x31, 0, 0, 0, 0, 0, nullptr};

void BM_AppendLineWithStdio(benchmark::State& state)
{
    std::string line;
    visrec::formatEventRecord(line, 1234567, 0, kKey, "NULL", "\n");
    std::string const path = sides->dir + "/stdio.txt";
    for (auto _ : state) {
        std::FILE* const file = std::fopen(path.c_str(), "ab");
        if (file == nullptr) {
            state.SkipWithError("cannot open the file");
            break;
        }
        std::fputs(line.c_str(), file);
        std::fclose(file);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AppendLineWithStdio);

void BM_RecordEvent(benchmark::State& state)
{
    for (auto _ : state)
        sides->recorder->window.putEvent(&kKey);
    if (!sides->recorder->component().recordingOn())
        state.SkipWithError("recording is off");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RecordEvent);

void BM_ReadLinesWithFgets(benchmark::State& state)
{
    char line[visrec::RecordingReader::kBufferSize];
    std::int64_t lines = 0;
    for (auto _ : state) {
        std::FILE* const file = std::fopen(sides->playback.c_str(), "rb");
        if (file == nullptr) {
            state.SkipWithError("cannot open the file");
            break;
        }
        while (std::fgets(line, sizeof line, file) != nullptr)
            ++lines;
        std::fclose(file);
    }
    benchmark::DoNotOptimize(lines);
    state.SetItemsProcessed(state.iterations() * kEvents);
}
BENCHMARK(BM_ReadLinesWithFgets)->Unit(benchmark::kMillisecond);

void BM_LoadPlaybackAtReset(benchmark::State& state)
{
    for (auto _ : state)
        sides->player->reset();
    if (sides->player->component().playbackList().size() != static_cast<std::size_t>(kEvents))
        state.SkipWithError("the recording did not load whole");
    state.SetItemsProcessed(state.iterations() * kEvents);
}
BENCHMARK(BM_LoadPlaybackAtReset)->Unit(benchmark::kMillisecond);

}  // namespace vis_recorder_bench

int main(int argc, char** argv)
{
    auto sides = std::make_unique<vis_recorder_bench::Sides>();
    vis_recorder_bench::sides = sides.get();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
