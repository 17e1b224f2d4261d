// The secure enclave composition beside its floors in this binary, each side
// in a child process of its own (bench/support/ChildSide.h):
//   BM_ClockTimerAloneOneSimulatedMillisecond: one clock timer re-armed
//     every 100 cycles at the enclave core's 50 MHz (the same expiries as the
//     core's own timer while something consumes its slices), run through the
//     engine;
//   BM_IdleEnclaveOneSimulatedMillisecond: the whole test top, the enclave
//     idle, nothing consuming the core's slices (goal: at most 1.2 times the
//     floor);
//   BM_EnclaveChildrenAlone: the enclave's 36 children, each made from its
//     factory with the parameter set the enclave gives it, then deleted;
//   BM_EnclaveElaborationToTeardown: the enclave from its factory, with the
//     same children, its filters, ports and wiring, to its deletion (goal: at
//     most 1.5 times the floor).
// Both builds run on a test scheduler; the children's parameter sets come
// from the process's parameter log of one enclave built first in the child,
// which also pays what the first build loads. The test top's sc_main comes
// with its engine support.

#include "Framework/components/runtime/ComponentFactory.h"
#include "Framework/zg/parameters/Params.h"
#include "platform/secure_enclave/Halvo_SE.h"

#include "bench/models/ModelsFloor.h"
#include "bench/support/ChildSide.h"
#include "bench/support/ChildrenAlone.h"
#include "bench/support/EngineSlices.h"
#include "tests/platform/secure_enclave/support/SeEngineMain.h"
#include "tests/support/TempDir.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <string>
#include <vector>

namespace secure_enclave_composition_bench {

using Meridan_NMS::Component__Halvo_SE;

/// The OTP image file of the side being run, in a folder the benchmark (the
/// parent process) owns and removes.
std::string imageFile;

/// The test top, or its floor, stopped.
vexal::VOKA* openTop(bool floor, double* listed)
{
    se_engine::useClockTimerOnlyTop(floor);
    // The enclave's settings; the floor publishes none of them. Lives until
    // the child exits.
    se_engine::Session::Named settings;
    if (!floor)
        settings = {{"se.secenc_terminal.start_telnet", "false"},
                    {"se.secenc_terminal.quiet", "true"},
                    {"se.nvm.raw_image", imageFile}};
    auto* session = new se_engine::Session(settings);
    *listed = static_cast<double>(session->targets.size());
    return session->ready() ? session->target(session->targets.front().instanceName) : nullptr;
}

void runIdle(benchmark::State& state, bool floor)
{
    zg_test::TempDir folder("se-bench");
    imageFile = folder.file("nvm_image.bin");
    engine_slices::runSide(state, floor, &openTop, 1e-3);
}

void BM_ClockTimerAloneOneSimulatedMillisecond(benchmark::State& state)
{
    runIdle(state, true);
}
BENCHMARK(BM_ClockTimerAloneOneSimulatedMillisecond)->UseManualTime()->Iterations(10)->Unit(benchmark::kMicrosecond);

void BM_IdleEnclaveOneSimulatedMillisecond(benchmark::State& state)
{
    runIdle(state, false);
}
BENCHMARK(BM_IdleEnclaveOneSimulatedMillisecond)->UseManualTime()->Iterations(10)->Unit(benchmark::kMicrosecond);

/// The caller's parameters: the terminal without a telnet server, the OTP
/// image in the benchmark's folder.
zg::Params enclaveParams()
{
    zg::Params params;
    zg::Params::Entry(params, "secenc_terminal.start_telnet").setCString("false");
    zg::Params::Entry(params, "secenc_terminal.quiet").setCString("true");
    zg::Params::Entry(params, "nvm.raw_image").setCString(imageFile.c_str());
    return params;
}

std::unique_ptr<zg::ComponentBase> makeEnclave(models_bench::Context& context)
{
    zg::ComponentFactory* const factory = Meridan_NMS::Halvo_SE_ComponentFactoryClass::create();
    std::unique_ptr<zg::ComponentBase> se(factory->instantiate("se", &context.context, enclaveParams()));
    factory->dereference();
    return se;
}

/// What the child answers per build: CPU seconds, negative on failure.
struct Build
{
    double cpuSeconds = -1;
};

/// In the child: per command one build and teardown of the enclave, or of
/// its children alone.
[[noreturn]] void serveBuilds(int commands, int answers, bool alone)
{
    child_side::quietOutput();
    models_bench::Context context;
    std::vector<zg::Params> const sets =
        children_alone::loggedParameterSets(Component__Halvo_SE::kType, "se", [&context] { makeEnclave(context); });
    child_side::serveEach<Build>(commands, answers, [&] {
        double const before = child_side::processCpuSeconds();
        if (alone)
            children_alone::makeAndDelete(Component__Halvo_SE::kType, "se", &context.context, sets);
        else
            benchmark::DoNotOptimize(makeEnclave(context).get());
        return Build{child_side::processCpuSeconds() - before};
    });
}

void runBuilds(benchmark::State& state, bool alone)
{
    zg_test::TempDir folder("se-bench");
    imageFile = folder.file("nvm_image.bin");
    child_side::ChildSide<Build> side([alone](int commands, int answers) { serveBuilds(commands, answers, alone); });
    if (side.ask().cpuSeconds < 0)
        state.SkipWithError("the build failed");
    for (auto _ : state) {
        Build const build = side.ask();
        if (build.cpuSeconds < 0) {
            state.SkipWithError("the build failed");
            break;
        }
        state.SetIterationTime(build.cpuSeconds);
    }
}

void BM_EnclaveChildrenAlone(benchmark::State& state)
{
    runBuilds(state, true);
}
BENCHMARK(BM_EnclaveChildrenAlone)->UseManualTime()->Iterations(50)->Unit(benchmark::kMillisecond);

void BM_EnclaveElaborationToTeardown(benchmark::State& state)
{
    runBuilds(state, false);
}
BENCHMARK(BM_EnclaveElaborationToTeardown)->UseManualTime()->Iterations(50)->Unit(benchmark::kMillisecond);

}  // namespace secure_enclave_composition_bench

BENCHMARK_MAIN();
