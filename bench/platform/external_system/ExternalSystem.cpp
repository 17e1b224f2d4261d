// The external system beside its floors in this binary, each side in a child
// process of its own:
//   BM_ClockTimerAloneOneSimulatedSecond: one clock timer re-armed every 100
//     cycles at the external system's core rate (the same expiries as the
//     core's own timer);
//   BM_IdleExternalSystemOneSimulatedSecond: the whole test top, the
//     external system and its harness idle (goal: at most 1.2 times the
//     floor);
//   BM_TwoClockTimersEveryMicrosecondOneSimulatedSecond: the whole test top,
//     its Tobral timers idle, with two bare clock timers (the counter
//     module's kind) expiring every microsecond, 2,000 expiries per
//     simulated millisecond;
//   BM_TwoTobralTimersEveryMicrosecondOneSimulatedSecond: the whole test
//     top with both Tobral timers periodic at a reload of 50 ticks of their
//     50 MHz reference clock, interrupts enabled and never cleared (goal: at
//     most 2 times the floor above);
// the first four run through the engine as a host runs the platform, CPU time
// per simulated second (bench/support/EngineSlices.h); the test top's sc_main
// comes with its engine support.
//   BM_ExternalSystemChildrenAlone: the external system's 16 children, each
//     made from its factory with the parameter set the composition gives it,
//     then configured (with what the composition passes on), initialised,
//     interconnected, reset, terminated and deleted;
//   BM_ExternalSystemElaborationToTeardown: the composition with the same
//     children, its ports, filters, wiring and address map, through the
//     same steps (goal: at most 1.5 times the floor);
// these two without a kernel (a test scheduler), the child's CPU time per
// iteration (the terminal's socket thread included).

#include "Framework/components/runtime/ComponentFactory.h"
#include "Framework/zg/objects/ZGControlProtocol.h"
#include "Framework/zg/parameters/Params.h"
#include "platform/external_system/Halvo_External_System.h"

#include "bench/models/ModelsFloor.h"
#include "bench/support/ChildSide.h"
#include "bench/support/ChildrenAlone.h"
#include "bench/support/EngineSlices.h"
#include "tests/platform/external_system/support/EngineMain.h"
#include "tests/platform/external_system/support/RecordingSlave.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/WaitForExecMode.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace extsys_bench {

using Meridan_NMS::Component__Halvo_External_System;

/// The chosen top, stopped; lives until the child exits.
extsys_engine::Session* openSession(extsys_engine::Top top, double* listed)
{
    extsys_engine::useTop(top);
    auto* session = new extsys_engine::Session;
    *listed = static_cast<double>(session->targets.size());
    return session;
}

vexal::VOKA* topTarget(extsys_engine::Session& session)
{
    return session.ready() ? session.target(session.targets.front().instanceName) : nullptr;
}

/// The test top, or its floor.
vexal::VOKA* openIdle(bool floor, double* listed)
{
    return topTarget(*openSession(floor ? extsys_engine::Top::ClockTimerOnly : extsys_engine::Top::Extsys, listed));
}

/// A 4-byte write through the core's memory space, as its software makes it.
bool coreWrite(vexal::VOKA& core, std::uint64_t address, std::uint32_t value)
{
    std::uint8_t bytes[4];
    for (unsigned i = 0; i < 4; ++i)
        bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
    vexal::VOKAAddrComplete_t where{};
    where.location.addr = address;
    std::uint32_t done = 0;
    return core.VOKAMemWrite(where, 1, 4, bytes, &done, true) == vexal::VOKA_STATUS_OK && done == 1;
}

/// The floor's two clock timers, or the test top with both Tobral timers
/// expiring every microsecond; null when the timers could not be set.
vexal::VOKA* openTimers(bool floor, double* listed)
{
    extsys_engine::Session* const session =
        openSession(floor ? extsys_engine::Top::TimerFloor : extsys_engine::Top::Extsys, listed);
    vexal::VOKA* const top = topTarget(*session);
    if (floor || top == nullptr)
        return top;
    vexal::VOKA* const core = session->target("extsys.cpu");
    constexpr std::uint32_t kReload = 0x008, kControl = 0x000, kEnableAndInterrupt = 0x9, kTicks = 50;
    if (core == nullptr || !zg_test::waitForExecMode(top, vexal::VOKA_EXECMODE_Stop))
        return nullptr;
    for (std::uint64_t const timer : {0x40000000u, 0x40001000u}) {
        if (!coreWrite(*core, timer + kReload, kTicks) || !coreWrite(*core, timer + kControl, kEnableAndInterrupt))
            return nullptr;
    }
    return top;
}

void BM_ClockTimerAloneOneSimulatedSecond(benchmark::State& state)
{
    engine_slices::runSide(state, true, &openIdle);
}
BENCHMARK(BM_ClockTimerAloneOneSimulatedSecond)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_IdleExternalSystemOneSimulatedSecond(benchmark::State& state)
{
    engine_slices::runSide(state, false, &openIdle);
}
BENCHMARK(BM_IdleExternalSystemOneSimulatedSecond)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_TwoClockTimersEveryMicrosecondOneSimulatedSecond(benchmark::State& state)
{
    engine_slices::runSide(state, true, &openTimers);
}
BENCHMARK(BM_TwoClockTimersEveryMicrosecondOneSimulatedSecond)
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

void BM_TwoTobralTimersEveryMicrosecondOneSimulatedSecond(benchmark::State& state)
{
    engine_slices::runSide(state, false, &openTimers);
}
BENCHMARK(BM_TwoTobralTimersEveryMicrosecondOneSimulatedSecond)
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

// ---- Elaboration to teardown, without a kernel ----

/// The caller's parameters: the terminal without a telnet client and quiet.
zg::Params callerParams()
{
    zg::Params params;
    zg::Params::Entry(params, "extsys_terminal.start_telnet").setCString("false");
    zg::Params::Entry(params, "extsys_terminal.quiet").setCString("true");
    return params;
}

std::unique_ptr<zg::ComponentBase> makeComposition(models_bench::Context& context)
{
    zg::ComponentFactory* const factory = Meridan_NMS::Halvo_External_System_ComponentFactoryClass::create();
    std::unique_ptr<zg::ComponentBase> made(factory->instantiate("extsys", &context.context, callerParams()));
    factory->dereference();
    return made;
}

std::vector<zg::Params> childParameterSets()
{
    return children_alone::loggedParameterSets(Component__Halvo_External_System::kType, "extsys", [] {
        models_bench::Context context;
        makeComposition(context);
    });
}

constexpr int kElaborations = 50;
constexpr int kWarmUp = 3;

/// An elaboration and the teardown as the platform drives them, each step
/// for every component before the next, a behaviour that a component does
/// not bind skipped (as a composition does for its children): configure
/// with the caller's parameters for it, init, interconnect, reset, then
/// terminate. `names`: each component's name under the caller ("" for the
/// caller's own component).
void runLifecycle(std::vector<zg::ZGControlProtocol>& parents, std::vector<std::string> const& names)
{
    zg::Params const params = callerParams();
    for (std::size_t i = 0; i < parents.size(); ++i)
        if (!parents[i].configure.isUnbound())
            parents[i].configure(names[i].empty() ? params : zg::Params::childParams(params, names[i]));
    for (zg::ZGControlProtocol& parent : parents)
        if (!parent.init.isUnbound())
            parent.init();
    for (zg::ZGControlProtocol& parent : parents)
        if (!parent.interconnect.isUnbound())
            parent.interconnect();
    for (zg::ZGControlProtocol& parent : parents)
        if (!parent.reset.isUnbound())
            parent.reset(0);
    for (zg::ZGControlProtocol& parent : parents)
        if (!parent.terminate.isUnbound())
            parent.terminate();
}

/// Runs `kElaborations` iterations of one side in a child process (the
/// composition loads the core's library and starts the terminal's thread;
/// the engine's children must not inherit either) and reports each
/// iteration's CPU time.
void runElaborationSide(benchmark::State& state, bool floor)
{
    ChildSplitResult const child = runInChildSplit([floor] {
        std::vector<zg::Params> const sets = childParameterSets();
        models_bench::Context context;
        extsys_test::RecordingSlave outside;
        std::vector<std::unique_ptr<zg::ComponentBase>> children(sets.size());
        std::vector<std::string> childNames;
        for (std::size_t c = 0; c < sets.size(); ++c)
            childNames.emplace_back(Component__Halvo_External_System::kType.children[c].name);
        std::ostringstream times;
        times.precision(9);
        times << "seconds";
        // The first rounds grow the allocator's heap and fault pages in: not
        // reported.
        for (int i = -kWarmUp; i < kElaborations; ++i) {
            double const start = child_side::processCpuSeconds();
            if (floor) {
                std::vector<zg::ZGControlProtocol> parents(sets.size());
                for (std::size_t c = 0; c < sets.size(); ++c) {
                    Meridan_NMS::CompositionChildRow const& row = Component__Halvo_External_System::kType.children[c];
                    zg::ComponentFactory* const factory = row.makeFactory();
                    children[c].reset(zg::instantiateComponent(factory, std::string("extsys:") + row.name,
                                                               &context.context, sets[c]));
                    factory->dereference();
                    zg::Port::connectToWithResult(&parents[c], children[c]->getPort("$control"));
                }
                runLifecycle(parents, childNames);
                for (auto& made : children)
                    made.reset();
            } else {
                std::vector<zg::ZGControlProtocol> parent(1);
                std::unique_ptr<zg::ComponentBase> made = makeComposition(context);
                zg::Port::connectToWithResult(&parent[0], made->getPort("$control"));
                // What the core fetches at reset leaves the composition here.
                zg::Port::connectToWithResult(made->getPort("extsys_wendra_m"), outside.port());
                runLifecycle(parent, {""});
            }
            if (i >= 0)
                times << ' ' << child_side::processCpuSeconds() - start;
        }
        std::printf("%s\n", times.str().c_str());
        return 0;
    });
    std::vector<double> seconds;
    std::size_t const line = child.out.rfind("seconds");
    if (child.exited && child.status == 0 && line != std::string::npos) {
        std::istringstream in(child.out.substr(line + 7));
        for (double value = 0; in >> value;)
            seconds.push_back(value);
    }
    if (seconds.size() != static_cast<std::size_t>(kElaborations)) {
        state.SkipWithError("the child did not elaborate");
        return;
    }
    std::size_t next = 0;
    for (auto _ : state)
        state.SetIterationTime(seconds[next++]);
}

void BM_ExternalSystemChildrenAlone(benchmark::State& state)
{
    runElaborationSide(state, true);
}
BENCHMARK(BM_ExternalSystemChildrenAlone)->UseManualTime()->Iterations(kElaborations)->Unit(benchmark::kMillisecond);

void BM_ExternalSystemElaborationToTeardown(benchmark::State& state)
{
    runElaborationSide(state, false);
}
BENCHMARK(BM_ExternalSystemElaborationToTeardown)
    ->UseManualTime()
    ->Iterations(kElaborations)
    ->Unit(benchmark::kMillisecond);

}  // namespace extsys_bench

BENCHMARK_MAIN();
