// One simulated second of the idle platform, run through the engine as a
// host runs it (broker, instantiation, the top's run and stop), beside its
// floor in this binary:
//   BM_ClockFloorOneSimulatedSecond: the board's clocks and one clock timer
//     re-armed every 100 cycles per stand-in model with cores (the host's
//     cluster, the enclave's and the external system's cores) at their
//     rates, 50 MHz: the expiries the models' own timers make;
//   BM_IdlePlatformOneSimulatedSecond: the whole platform, idle, its
//     dashboard without a window (goal: at most 1.5 times the floor);
//   BM_IdlePlatformDashboardOffscreenOneSimulatedSecond: the same with the
//     dashboard's window open on SDL's offscreen driver, polled every 50 ms
//     of host time and drawing (goal: at most 1.2 times the idle platform);
//   BM_IdlePlatformPeriodicConsumedOneSimulatedSecond: the idle platform
//     with a consumer on every core's PERIODIC source only, as a tracer
//     counting instructions has (goal: at most 1.1 times the idle platform).
//   BM_IdlePlatformTraceWaitingOneSimulatedSecond: the idle platform with
//     the Pellam text trace (libDorvik.so, beside this program) loaded from
//     the engine's plug-in list and waiting for a start count beyond the run
//     (goal: at most 1.1 times the idle platform).
//   BM_IdlePlatformTraceToggledOffOneSimulatedSecond: the same plug-in
//     tracing from the start, toggled off at reset through its toggle
//     interface by the external system's serial port (its toggle_ruvo
//     profile waits for a start token never printed) (goal: at most 1.1
//     times the idle platform).
//
// Each side runs in a child process of its own (bench/support/EngineSlices.h).
// PlatformElaboration.cpp holds the elaboration and memory sides.

#include "Framework/components/generated/CompositionChildren.h"
#include "Framework/components/generated/GeneratedComponent.h"
#include "Framework/scheduler/clocks/ClockDividerFactory.h"
#include "Framework/scheduler/clocks/ClockTimer.h"
#include "Framework/scheduler/clocks/MasterClock.h"
#include "Framework/scheduler/clocks/SchedulerComponentFactory0.h"
#include "Framework/trace/sources/RuvoTrace.h"

#include "bench/platform/PlatformRun.h"
#include "bench/platform/SdlWindows.h"
#include "bench/support/EngineSlices.h"
#include "tests/support/ProcessMaps.h"

#include <array>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform_bench {

using namespace Meridan_NMS;

ForcedParameter const kClock32k[] = {{"mul", "32768"}, {nullptr, nullptr}};
ForcedParameter const kClock1MHz[] = {{"mul", "1000000"}, {nullptr, nullptr}};
ForcedParameter const kClock32MHz[] = {{"mul", "32000000"}, {nullptr, nullptr}};
ForcedParameter const kClock100Hz[] = {{"mul", "100"}, {nullptr, nullptr}};
ForcedParameter const kClock50Hz[] = {{"mul", "50"}, {nullptr, nullptr}};
ForcedParameter const kClock24MHz[] = {{"mul", "24000000"}, {nullptr, nullptr}};
ForcedParameter const kClockRef[] = {{"mul", "50000000"}, {"div", "1"}, {nullptr, nullptr}};

using Divider = zg::ClockDividerFactory;
using Timer = zg::SchedulerComponentFactory0<zg::ClockTimer64>;

constexpr std::size_t kModelsWithCores = 3;

// The board's master clock and its seven dividers, then one timer per model
// with cores, each on the 50 MHz reference the models run at.
CompositionChildRow const kFloorChildren[] = {
    {"clock", &makeFactory<zg::SchedulerComponentFactory0<zg::MasterClock>>, nullptr, nullptr, nullptr},
    {"clock32k", &makeFactory<Divider>, nullptr, nullptr, kClock32k},
    {"clock1MHz", &makeFactory<Divider>, nullptr, nullptr, kClock1MHz},
    {"clock32MHz", &makeFactory<Divider>, nullptr, nullptr, kClock32MHz},
    {"clock100Hz", &makeFactory<Divider>, nullptr, nullptr, kClock100Hz},
    {"clock50Hz", &makeFactory<Divider>, nullptr, nullptr, kClock50Hz},
    {"clock24MHz", &makeFactory<Divider>, nullptr, nullptr, kClock24MHz},
    {"clockRef", &makeFactory<Divider>, nullptr, nullptr, kClockRef},
    {"clusterTimer", &makeFactory<Timer>, nullptr, nullptr, nullptr},
    {"enclaveTimer", &makeFactory<Timer>, nullptr, nullptr, nullptr},
    {"externalTimer", &makeFactory<Timer>, nullptr, nullptr, nullptr},
};
constexpr std::size_t kFirstTimer = std::size(kFloorChildren) - kModelsWithCores;

/// The floor: the clocks and timers above, each timer re-armed every 100
/// cycles from each reset on.
class ClockFloor : public FennickComponent
{
public:
    static GeneratedTypeDescription const kType;
    static constexpr unsigned long long kSliceCycles = 100;

    ClockFloor(std::string const& name, zg::SimulationContext* context, zg::Params const& params)
        : FennickComponent(name.c_str(), context, params, nullptr), children_(*this, kFloorChildren)
    {
        controlPort().configure.bindMember<&ClockFloor::configure>(this);
        controlPort().reset.bindMember<&ClockFloor::reset>(this);
        children_.bindLifecycle();
        for (std::size_t i = 1; i < kFirstTimer; ++i)
            zg::Port::connectToWithResult(children_.child(0)->getPort("clk_out"),
                                          children_.child(i)->getPort("clk_in"));
        zg::Port* const reference = children_.child(kFirstTimer - 1)->getPort("clk_out");
        for (std::size_t i = 0; i < kModelsWithCores; ++i) {
            zg::ComponentBase* const timer = children_.child(kFirstTimer + i);
            zg::Port::connectToWithResult(reference, timer->getPort("clk_in"));
            zg::Port::connectToWithResult(&callbacks_[i], timer->getPort("timer_callback"));
            zg::Port::connectToWithResult(&controls_[i], timer->getPort("timer_control"));
            callbacks_[i].signal.bindMember<&ClockFloor::expired>(this);
        }
        bindGeneratedBehaviours(this);
    }

private:
    void configure(zg::Params const& params)
    {
        children_.configure(params);
        configureGeneratedView(this, kType);
    }
    void reset(int level)
    {
        children_.reset(level);
        for (TimerControl64_63& control : controls_)
            if (control.set.reachesImplementation())
                control.set(kSliceCycles);
    }
    unsigned long long expired() { return kSliceCycles; }

    CompositionChildren children_;
    std::array<TimerCallback64_63, kModelsWithCores> callbacks_;
    std::array<TimerControl64_63, kModelsWithCores> controls_;
};

GeneratedTypeDescription const ClockFloor::kType = {
    ComponentType::Meridan, "1.0", "", "", nullptr, nullptr, 0, kFloorChildren, std::size(kFloorChildren), nullptr};

class ClockFloor_ComponentFactoryClass final : public GeneratedComponentFactory<ClockFloor>
{};

zg::ComponentFactory* makeClockFloorFactory()
{
    return new ClockFloor_ComponentFactoryClass;
}

bool periodicConsumers = false;
// The serial port's toggle profile of the traced side toggled off: its start
// token is never printed, so the port switches every trace unit off at reset
// and never on.
char const kNeverStarting[] = "{\"start\": \"bench_Platform: never printed\", \"stop\": \"bench_Platform: never\"}";
bool toggledOff = false;

/// Counts PERIODIC events of every core (the platform's six).
std::uint64_t periodicEvents = 0;
void countPeriodic(void* /*userData*/, RUVO::v1::EventClass* /*eventClass*/, void const* /*record*/)
{
    ++periodicEvents;
}

/// A consumer on the PERIODIC source of each core the session lists; false
/// when a core has none (the side then measures nothing).
bool consumePeriodic(kernel_test::EngineSession& session)
{
    int consumers = 0;
    for (vexal::VOKATargetInfo_t const& target : session.targets) {
        if (target.executesSoftware == 0)
            continue;
        vexal::VOKA* const core = session.target(target.instanceName);
        auto* const trace = core == nullptr ? nullptr
                                            : static_cast<RUVO::v1::ComponentTraceInterface*>(
                                                  core->ObtainInterface("ComponentTraceInterface1", 0, nullptr));
        RUVO::v1::TraceSource* const source = trace == nullptr ? nullptr : trace->GetTraceSource("PERIODIC");
        if (source == nullptr ||
            source->CreateEventClass(1)->RegisterCallback(&countPeriodic, nullptr) != vexal::VOKA_STATUS_OK)
            return false;
        ++consumers;
    }
    return consumers == 6;
}

/// The platform, or its clock floor, stopped.
vexal::VOKA* openPlatform(bool floor, double* listed)
{
    kernel_test::EngineSession* session = nullptr;
    vexal::VOKA* const top =
        openTop(floor ? Top::ClockFloor : Top::Platform, &session, false, toggledOff ? kNeverStarting : nullptr);
    *listed = static_cast<double>(session->targets.size());
    return top != nullptr && (!periodicConsumers || consumePeriodic(*session)) ? top : nullptr;
}

void BM_ClockFloorOneSimulatedSecond(benchmark::State& state)
{
    engine_slices::runSide(state, true, &openPlatform);
}
BENCHMARK(BM_ClockFloorOneSimulatedSecond)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_IdlePlatformOneSimulatedSecond(benchmark::State& state)
{
    engine_slices::runSide(state, false, &openPlatform);
}
BENCHMARK(BM_IdlePlatformOneSimulatedSecond)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

/// The platform with its dashboard's window open, stopped.
vexal::VOKA* openPlatformWithWindow(bool /*floor*/, double* listed)
{
    kernel_test::EngineSession* session = nullptr;
    vexal::VOKA* const top = openTop(Top::Platform, &session, true);
    *listed = static_cast<double>(session->targets.size());
    return top != nullptr && sdlHoldsWindow() ? top : nullptr;
}

void BM_IdlePlatformDashboardOffscreenOneSimulatedSecond(benchmark::State& state)
{
    // The child inherits the driver: SDL draws into memory, no display needed.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    engine_slices::runSide(state, false, &openPlatformWithWindow);
    unsetenv("SDL_VIDEODRIVER");
}
BENCHMARK(BM_IdlePlatformDashboardOffscreenOneSimulatedSecond)
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

void BM_IdlePlatformPeriodicConsumedOneSimulatedSecond(benchmark::State& state)
{
    periodicConsumers = true;
    engine_slices::runSide(state, false, &openPlatform);
    periodicConsumers = false;
}
BENCHMARK(BM_IdlePlatformPeriodicConsumedOneSimulatedSecond)
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

vexal::VOKA* openTracedPlatform(bool floor, double* listed)
{
    vexal::VOKA* const top = openPlatform(floor, listed);
    // The engine loaded the listed plug-in.
    return top != nullptr && zg_test::mapsLibrary("/libDorvik.so") ? top : nullptr;
}

void BM_IdlePlatformTraceWaitingOneSimulatedSecond(benchmark::State& state)
{
    // The child inherits the list; the trace's lines would go to /dev/null.
    setenv("VLM_TRACE_PLUGINS",
           "|trace-file=/dev/null||start-instruction-count=1000000000000000000|<<exec_path>>Dorvik.dll", 1);
    engine_slices::runSide(state, false, &openTracedPlatform);
    unsetenv("VLM_TRACE_PLUGINS");
}
BENCHMARK(BM_IdlePlatformTraceWaitingOneSimulatedSecond)
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

void BM_IdlePlatformTraceToggledOffOneSimulatedSecond(benchmark::State& state)
{
    // The trace writes to a scratch file, which must stay empty: a side that
    // traced after all would measure the trace, not the switch.
    char path[] = "/tmp/bench_Platform_trace_XXXXXX";
    int const descriptor = mkstemp(path);
    if (descriptor < 0) {
        state.SkipWithError("no scratch file");
        return;
    }
    close(descriptor);
    setenv("VLM_TRACE_PLUGINS", (std::string("|trace-file=") + path + "|<<exec_path>>Dorvik.dll").c_str(), 1);
    toggledOff = true;
    engine_slices::runSide(state, false, &openTracedPlatform);
    toggledOff = false;
    unsetenv("VLM_TRACE_PLUGINS");
    struct stat status = {};
    if (stat(path, &status) != 0 || status.st_size != 0)
        state.SkipWithError("the trace was not toggled off");
    std::remove(path);
}
BENCHMARK(BM_IdlePlatformTraceToggledOffOneSimulatedSecond)
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

}  // namespace platform_bench

BENCHMARK_MAIN();
