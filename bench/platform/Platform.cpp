// One simulated second of the idle platform, run through the engine as a
// host runs it (broker, instantiation, the top's run and stop), beside its
// floor in this binary:
//   BM_ClockFloorOneSimulatedSecond: the board's clocks and one clock timer
//     re-armed every 100 cycles per stand-in model with cores (the host's
//     cluster, the enclave's and the external system's cores) at their
//     rates, 50 MHz: the expiries the models' own timers make;
//   BM_IdlePlatformOneSimulatedSecond: the whole platform, idle, its
//     dashboard without a window (goal: at most 1.5 times the floor);
//   BM_IdlePlatformPeriodicConsumedOneSimulatedSecond: the same with a
//     consumer on every core's PERIODIC source only, as a tracer counting
//     instructions has (goal: at most 1.1 times the idle platform).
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

#include "Framework/components/generated/CompositionChildren.h"
#include "Framework/components/generated/GeneratedComponent.h"
#include "Framework/engine/StartHandshake.h"
#include "Framework/scheduler/clocks/ClockDividerFactory.h"
#include "Framework/scheduler/clocks/ClockTimer.h"
#include "Framework/scheduler/clocks/MasterClock.h"
#include "Framework/scheduler/clocks/SchedulerComponentFactory0.h"
#include "Framework/trace/sources/RuvoTrace.h"
#include "Framework/zg/interfaces/VOKASimulation.h"
#include "platform/top/Meridan.h"

#include "bench/support/EngineSlices.h"
#include "tests/support/kernel/PlatformFactoryModule.h"

#include <array>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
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

bool floorTop = false;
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

/// A consumer on the PERIODIC source of each core among `targets`; false
/// when a core has none (the side then measures nothing).
bool consumePeriodic(vexal::VOKASimulation* simulation, std::vector<vexal::VOKATargetInfo_t> const& targets)
{
    int consumers = 0;
    for (vexal::VOKATargetInfo_t const& target : targets) {
        if (target.executesSoftware == 0)
            continue;
        vexal::VOKA* const core = simulation->GetTarget(target.id);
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

/// The top's factory for the platform's module, as Kelvane makes it.
zg::ComponentFactory* makeTopFactory()
{
    if (floorTop)
        return new ClockFloor_ComponentFactoryClass;
    return Meridan_ComponentFactoryClass::create();
}

/// The platform's settings for an unattended run: no telnet servers, no
/// window, the enclave's OTP image in the temporary folder.
std::vector<vexal::VOKAParameterValue_t> quietSettings(vexal::VOKASimulationFactory* factory)
{
    struct Setting
    {
        char const* name;
        std::int64_t value;
        char const* text;
    };
    Setting const settings[] = {
        {"disable_visualisation", 1, ""},
        {"host.host_terminal_0.start_telnet", 0, ""},
        {"host.host_terminal_1.start_telnet", 0, ""},
        {"se.secenc_terminal.start_telnet", 0, ""},
        {"extsys0.extsys_terminal.start_telnet", 0, ""},
        {"se.nvm.raw_image", 0, ""},
        {"extsys0.uart0.toggle_ruvo", 0, toggledOff ? kNeverStarting : ""},
    };
    // The image lies in a folder of this child's own, left for the system's
    // cleaning of /tmp.
    static std::string image = [] {
        char folder[] = "/tmp/bench_Platform_XXXXXX";
        return mkdtemp(folder) != nullptr ? std::string(folder) + "/nvm_image.bin" : std::string();
    }();
    std::vector<vexal::VOKAParameterValue_t> values;
    std::vector<vexal::VOKAParameterInfo_t> infos(8192);
    std::uint32_t count = 0;
    if (factory->GetParameterInfos(0, static_cast<std::uint32_t>(infos.size()), infos.data(), &count) !=
        vexal::VOKA_STATUS_OK)
        count = 0;
    for (Setting const& setting : settings)
        for (std::uint32_t i = 0; i < count; ++i)
            if (std::strcmp(infos[i].name, setting.name) == 0)
                values.emplace_back(infos[i].id, infos[i].dataType, setting.value,
                                    std::strcmp(setting.name, "se.nvm.raw_image") == 0 ? image.c_str() : setting.text);
    values.emplace_back();
    return values;
}

/// The platform made through the broker, stopped.
vexal::VOKA* openPlatform(bool floor, double* listed)
{
    floorTop = floor;
    vexal::VOKABroker* const broker = qor::create_host_broker("Meridan");
    vexal::VOKASimulationFactory* factory = nullptr;
    vexal::VOKASimulation* simulation = nullptr;
    vexal::VOKA* top = nullptr;
    std::uint32_t count = 0;
    if (broker != nullptr && broker->GetSimulationFactories(0, 1, &factory, &count) == vexal::VOKA_STATUS_OK &&
        count == 1) {
        std::vector<vexal::VOKAParameterValue_t> values = quietSettings(factory);
        simulation = factory->Instantiate(values.data(), nullptr, nullptr, nullptr);
    }
    std::vector<vexal::VOKATargetInfo_t> targets(1024);
    std::uint32_t targetCount = 0;
    if (simulation != nullptr &&
        simulation->GetTargetInfos(0, static_cast<std::uint32_t>(targets.size()), targets.data(), &targetCount) ==
            vexal::VOKA_STATUS_OK &&
        targetCount > 0)
        top = simulation->GetTarget(targets[0].id);
    *listed = targetCount;
    if (top != nullptr && periodicConsumers) {
        targets.resize(targetCount);
        if (!consumePeriodic(simulation, targets))
            return nullptr;
    }
    return top;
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

/// True when libDorvik.so is mapped into this process: the engine loaded the
/// listed plug-in.
bool dorvikLoaded()
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find("/libDorvik.so") != std::string::npos)
            return true;
    return false;
}

vexal::VOKA* openTracedPlatform(bool floor, double* listed)
{
    vexal::VOKA* const top = openPlatform(floor, listed);
    return top != nullptr && dorvikLoaded() ? top : nullptr;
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

// The kernel's entry on the child's SystemC thread, as Kelvane's.
extern "C" __attribute__((visibility("default"))) int sc_main(int, char**)
{
    return qor::run_exported_platform("Meridan", &kernel_test::makePlatformModule<&platform_bench::makeTopFactory>);
}

BENCHMARK_MAIN();
