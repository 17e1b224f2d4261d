// The platform's elaboration and memory beside their floor in this binary,
// each run through the engine as a host runs it, in a child process of its
// own per iteration (the kernel elaborates once per process):
//   BM_RamDevicesElaborationToFirstReset: a top of as many 4 KiB RAM devices
//     as the platform has components below its top, from the broker to the
//     simulation stopped after its first reset; its resident memory then;
//   BM_PlatformElaborationToFirstReset: the platform the same way (goal: at
//     most 3 times the floor's time, resident memory at most 3 times the
//     floor's: the counters resident_MiB, read beside each other);
//   BM_IdlePlatformResidentGrowthOneToTenSimulatedSeconds: the idle platform
//     run to 1 simulated second and on to 10; its resident memory at each
//     (goal: within 1 MiB: the counter resident_growth_KiB), its CPU time per
//     simulated second in between.
// The figures are the child's process CPU time and /proc/self/statm.

#include "Framework/components/generated/CompositionChildren.h"
#include "Framework/components/generated/GeneratedComponent.h"
#include "platform/board_devices/RAMDevice.h"

#include "bench/platform/PlatformRun.h"
#include "bench/support/ChildSide.h"
#include "tests/support/WaitForExecMode.h"
#include "tests/support/kernel/TestTops.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdint>
#include <string>
#include <systemc>
#include <thread>
#include <vector>

namespace platform_bench {

using namespace Meridan_NMS;

/// The platform's debug targets below its top, as its instance list shows
/// them; BM_PlatformElaborationToFirstReset fails when the platform differs.
constexpr std::size_t kPlatformComponents = 254;

ForcedParameter const kRamSize[] = {{"size", "4096"}, {nullptr, nullptr}};

/// The rows "ram0", "ram1"... of the RAM top, made once for the process.
struct RamRows
{
    RamRows()
    {
        for (std::size_t i = 0; i < kPlatformComponents; ++i)
            names.push_back("ram" + std::to_string(i));
        for (std::string const& name : names)
            rows.push_back({name.c_str(), &RAMDevice_ComponentFactoryClass::create, nullptr, nullptr, kRamSize});
    }
    std::vector<std::string> names;
    std::vector<CompositionChildRow> rows;
};

RamRows const& ramRows()
{
    static RamRows const rows;
    return rows;
}

/// The floor of elaboration: its RAM devices, nothing joined to them.
class RamDevices : public kernel_test::TestTopBase
{
public:
    static inline GeneratedTypeDescription const kType =
        kernel_test::testTopType(ramRows().rows.data(), ramRows().rows.size());

    RamDevices(std::string const& name, zg::SimulationContext* context, zg::Params const& params)
        : TestTopBase(name, context, params, kType)
    {
        children().bindLifecycle();
        bindGeneratedBehaviours(this);
    }
};

class RamDevices_ComponentFactoryClass final : public GeneratedComponentFactory<RamDevices>
{};

zg::ComponentFactory* makeRamDevicesFactory()
{
    return new RamDevices_ComponentFactoryClass;
}

/// What an elaboration child answers.
struct Elaboration
{
    /// CPU seconds from the broker to the stop after the first reset;
    /// negative when the top did not come up.
    double cpuSeconds = -1;
    double residentBytes = 0;
    /// Debug targets below the top.
    double components = 0;
};

/// In a fresh child: one elaboration of `top`, answered at the first command.
[[noreturn]] void serveElaboration(int commands, int answers, Top top)
{
    child_side::quietOutput();
    child_side::serveEach<Elaboration>(commands, answers, [top] {
        Elaboration answer;
        double const before = child_side::processCpuSeconds();
        kernel_test::EngineSession* session = nullptr;
        if (openTop(top, &session) == nullptr)
            return answer;
        answer.cpuSeconds = child_side::processCpuSeconds() - before;
        answer.residentBytes = static_cast<double>(residentBytes());
        answer.components = static_cast<double>(session->targets.size()) - 1;
        return answer;
    });
}

void runElaboration(benchmark::State& state, Top top)
{
    double resident = 0;
    double components = 0;
    for (auto _ : state) {
        child_side::ChildSide<Elaboration> side(
            [top](int commands, int answers) { serveElaboration(commands, answers, top); });
        Elaboration const answer = side.ask();
        if (answer.cpuSeconds < 0) {
            state.SkipWithError("the top did not come up");
            break;
        }
        if (top == Top::Platform && answer.components != static_cast<double>(kPlatformComponents)) {
            std::string const message = "the platform has " +
                                        std::to_string(static_cast<long long>(answer.components)) +
                                        " components below its top: make kPlatformComponents that number";
            state.SkipWithError(message.c_str());
            break;
        }
        state.SetIterationTime(answer.cpuSeconds);
        resident += answer.residentBytes;
        components = answer.components;
    }
    state.counters["components"] = components;
    state.counters["resident_MiB"] =
        benchmark::Counter(resident / (1024.0 * 1024.0), benchmark::Counter::kAvgIterations);
}

void BM_RamDevicesElaborationToFirstReset(benchmark::State& state)
{
    runElaboration(state, Top::RamDevices);
}
BENCHMARK(BM_RamDevicesElaborationToFirstReset)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_PlatformElaborationToFirstReset(benchmark::State& state)
{
    runElaboration(state, Top::Platform);
}
BENCHMARK(BM_PlatformElaborationToFirstReset)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

/// What the growth child answers.
struct Growth
{
    /// CPU seconds per simulated second from 1 to 10; negative on failure.
    double cpuPerSimulatedSecond = -1;
    double residentAtOne = 0;
    double residentAtTen = 0;
};

/// Runs the stopped simulation on to `seconds` of simulated time with one
/// step of `core`, whose clock runs at 50 MHz, and waits (up to a minute of
/// host time) until it has stopped there. The step only asks for the run:
/// the simulation may still show the stop from before when it returns.
bool runTo(vexal::VOKA& core, vexal::VOKA& top, double seconds)
{
    constexpr double kCoreHertz = 50e6;
    double const now = sc_core::sc_time_stamp().to_seconds();
    if (now >= seconds)
        return true;
    auto const cycles = static_cast<std::uint32_t>((seconds - now) * kCoreHertz + 0.5);
    if (core.VOKAExecSingleStep(cycles, false, false) != vexal::VOKA_STATUS_OK)
        return false;
    for (int waits = 0; waits < 60; ++waits) {
        if (zg_test::waitForExecMode(&top, vexal::VOKA_EXECMODE_Stop) &&
            sc_core::sc_time_stamp().to_seconds() >= seconds)
            return true;
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    return false;
}

[[noreturn]] void serveGrowth(int commands, int answers)
{
    child_side::quietOutput();
    child_side::serveEach<Growth>(commands, answers, [] {
        Growth answer;
        kernel_test::EngineSession* session = nullptr;
        vexal::VOKA* const top = openTop(Top::Platform, &session);
        vexal::VOKA* const core = top != nullptr ? session->target("host.cluster0.cpu0") : nullptr;
        if (core == nullptr || !runTo(*core, *top, 1.0))
            return answer;
        answer.residentAtOne = static_cast<double>(residentBytes());
        double const simulatedBefore = sc_core::sc_time_stamp().to_seconds();
        double const cpuBefore = child_side::processCpuSeconds();
        if (!runTo(*core, *top, 10.0))
            return answer;
        double const simulated = sc_core::sc_time_stamp().to_seconds() - simulatedBefore;
        answer.cpuPerSimulatedSecond = (child_side::processCpuSeconds() - cpuBefore) / simulated;
        answer.residentAtTen = static_cast<double>(residentBytes());
        return answer;
    });
}

void BM_IdlePlatformResidentGrowthOneToTenSimulatedSeconds(benchmark::State& state)
{
    Growth answer;
    for (auto _ : state) {
        child_side::ChildSide<Growth> side(&serveGrowth);
        answer = side.ask();
        if (answer.cpuPerSimulatedSecond < 0) {
            state.SkipWithError("the platform did not run to 10 simulated seconds");
            break;
        }
        state.SetIterationTime(answer.cpuPerSimulatedSecond);
    }
    state.counters["resident_at_1s_MiB"] = answer.residentAtOne / (1024.0 * 1024.0);
    state.counters["resident_at_10s_MiB"] = answer.residentAtTen / (1024.0 * 1024.0);
    state.counters["resident_growth_KiB"] = (answer.residentAtTen - answer.residentAtOne) / 1024.0;
}
BENCHMARK(BM_IdlePlatformResidentGrowthOneToTenSimulatedSeconds)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace platform_bench
