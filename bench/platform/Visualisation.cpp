// What the dashboard's window costs a running simulation, each side in a
// child process of its own run through the engine (bench/support/
// EngineSlices.h), the child's CPU time per simulated second:
//   BM_DashboardDisabledOneSimulatedSecond: the window component in a test
//     composition, disable_visualisation set: four cores on
//     cluster0_ticks[0..3] and one on scp_ticks, counting the cycles of a
//     50 MHz clock in slices of one clock timer re-armed every 100 cycles
//     (as the stand-in's running cores do), their clock rates on
//     cluster_freq[0] and scp_freq, a temperature on sys_temperature[0],
//     receivers on keyboard, mouse, touch_screen, poreset and lcd_layout, a
//     50 Hz clock on clock_50Hz;
//   BM_DashboardOffscreenOneSimulatedSecond: the same with the window open
//     on SDL's offscreen driver, its idler polling every 50 ms of host time
//     (goal: simulated time per host second at least 0.9 times the disabled
//     side's, so CPU time per simulated second at most 1/0.9 times).
// Without the clock timer the composition would have nothing but the 50 Hz
// clock to run, and simulated time would race past what the kernel counts.

#include "Framework/components/generated/CompositionChildren.h"
#include "Framework/components/generated/GeneratedComponent.h"
#include "Framework/components/ports/GeneratedPorts.h"
#include "Framework/engine/StartHandshake.h"
#include "Framework/scheduler/clocks/ClockDividerFactory.h"
#include "Framework/scheduler/clocks/ClockTimer.h"
#include "Framework/scheduler/clocks/SchedulerComponentFactory0.h"
#include "platform/visualisation/Visualisation_sdl2.h"

#include "bench/platform/SdlWindows.h"
#include "bench/support/EngineSlices.h"
#include "tests/support/WaitForExecMode.h"
#include "tests/support/kernel/EngineSession.h"
#include "tests/support/kernel/PlatformFactoryModule.h"
#include "tests/support/kernel/TestTops.h"

#include <array>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string>

namespace visualisation_bench {

using namespace Meridan_NMS;

/// The side's choice, made before the child instantiates the composition.
bool windowOpen = false;

void computeDisable(FennickComponent const& /*composition*/, zg::Params& params)
{
    zg::Params::Entry(params, "disable_visualisation").setCString(windowOpen ? "0" : "1");
}

ForcedParameter const kClock50Hz[] = {{"mul", "50"}, {nullptr, nullptr}};

CompositionChildRow const kChildren[] = {
    kernel_test::kMasterClockRow,
    {"clock", &makeFactory<zg::ClockDividerFactory>, nullptr, nullptr, kernel_test::kCoreClockForced},
    {"clock50Hz", &makeFactory<zg::ClockDividerFactory>, nullptr, nullptr, kClock50Hz},
    {"clockTimer", &makeFactory<zg::SchedulerComponentFactory0<zg::ClockTimer64>>, nullptr, nullptr, nullptr},
    {"vis_dashboard", &Visualisation_sdl2_ComponentFactoryClass::create, nullptr, nullptr, nullptr, &computeDisable},
};

/// The test composition around the window component.
class DashboardTop : public kernel_test::TestTopBase
{
public:
    static inline GeneratedTypeDescription const kType = kernel_test::testTopType(kChildren, std::size(kChildren));
    static constexpr unsigned long long kSliceCycles = 100;
    static constexpr unsigned kCoreHertz = 50000000;
    static constexpr unsigned kRunning = 1;

    DashboardTop(std::string const& instanceName, zg::SimulationContext* context, zg::Params const& params)
        : TestTopBase(instanceName, context, params, kType)
    {
        controlPort().reset.bindMember<&DashboardTop::reset>(this);
        children().bindLifecycle();
        connect(child("masterClock"), "clk_out", child("clock"), "clk_in");
        connect(child("masterClock"), "clk_out", child("clock50Hz"), "clk_in");
        connect(child("clock"), "clk_out", child("clockTimer"), "clk_in");
        zg::ComponentBase* const window = child("vis_dashboard");
        connect(child("clock50Hz"), "clk_out", window, "clock_50Hz");
        zg::Port::connectToWithResult(&callback_, child("clockTimer")->getPort("timer_callback"));
        zg::Port::connectToWithResult(&control_, child("clockTimer")->getPort("timer_control"));
        callback_.signal.bindMember<&DashboardTop::expired>(this);

        for (std::uint32_t i = 0; i < cores_.size(); ++i)
            bindCore(cores_[i], window->getIndexedPort("cluster0_ticks", i));
        bindCore(scp_, window->getPort("scp_ticks"));
        zg::Port::connectToWithResult(&clusterFrequency_, window->getIndexedPort("cluster_freq", 0));
        zg::Port::connectToWithResult(&scpFrequency_, window->getPort("scp_freq"));
        zg::Port::connectToWithResult(&temperature_, window->getIndexedPort("sys_temperature", 0));
        for (ValueState_63* source : {&clusterFrequency_, &scpFrequency_, &temperature_})
            source->getValue.bindMember<&DashboardTop::noValue>(this);

        keyboard_.keyDown.bindMember<&DashboardTop::key>(this);
        keyboard_.keyUp.bindMember<&DashboardTop::key>(this);
        for (MouseStatus_63* pointer : {&mouse_, &touch_}) {
            pointer->mouseMove.bindMember<&DashboardTop::move>(this);
            pointer->mouseButton.bindMember<&DashboardTop::button>(this);
        }
        poreset_.setValue.bindMember<&DashboardTop::signal>(this);
        layout_.setLayoutInfo.bindMember<&DashboardTop::layout>(this);
        zg::Port::connectToWithResult(window->getPort("keyboard"), &keyboard_);
        zg::Port::connectToWithResult(window->getPort("mouse"), &mouse_);
        zg::Port::connectToWithResult(window->getPort("touch_screen"), &touch_);
        zg::Port::connectToWithResult(window->getPort("poreset"), &poreset_);
        zg::Port::connectToWithResult(window->getPort("lcd_layout"), &layout_);
        bindGeneratedBehaviours(this);
    }

private:
    static void connect(zg::ComponentBase* from, char const* out, zg::ComponentBase* to, char const* in)
    {
        zg::Port::connectToWithResult(from->getPort(out), to->getPort(in));
    }
    void bindCore(InstructionCount_63& core, zg::Port* port)
    {
        core.getValue.bindMember<&DashboardTop::count>(this);
        core.getRunState.bindMember<&DashboardTop::runState>(this);
        zg::Port::connectToWithResult(&core, port);
    }
    void reset(int level)
    {
        children().reset(level);
        cycles_ = 0;
        if (control_.set.reachesImplementation())
            control_.set(kSliceCycles);
        clusterFrequency_.setValue(kCoreHertz);
        scpFrequency_.setValue(kCoreHertz);
        temperature_.setValue(45);
    }
    unsigned long long expired()
    {
        cycles_ += kSliceCycles;
        return kSliceCycles;
    }
    unsigned long long count() { return cycles_; }
    unsigned runState() { return kRunning; }
    unsigned noValue() { return 0; }
    void key(ATKeyCode /*code*/) { ++received_; }
    void move(int /*x*/, int /*y*/) { ++received_; }
    void button(unsigned char /*button*/, bool /*down*/) { ++received_; }
    void signal(zg::Signal::State /*state*/) { ++received_; }
    void layout(int /*x*/, int /*y*/, unsigned /*width*/, unsigned /*height*/) { ++received_; }

    TimerCallback64_63 callback_;
    TimerControl64_63 control_;
    unsigned long long cycles_ = 0;
    std::array<InstructionCount_63, 4> cores_;
    InstructionCount_63 scp_;
    ValueState_63 clusterFrequency_;
    ValueState_63 scpFrequency_;
    ValueState_63 temperature_;
    KeyboardStatus_63 keyboard_;
    MouseStatus_63 mouse_;
    MouseStatus_63 touch_;
    Signal_63 poreset_;
    LCDLayoutInfo_63 layout_;
    /// What the window passed on toward the board.
    unsigned long long received_ = 0;
};

class DashboardTop_ComponentFactoryClass final : public GeneratedComponentFactory<DashboardTop>
{};

zg::ComponentFactory* makeTopFactory()
{
    return new DashboardTop_ComponentFactoryClass;
}

/// The composition, stopped; with the window open the side measures only
/// when SDL holds it. The session lives until the child ends.
vexal::VOKA* openComposition(bool disabled, double* listed)
{
    windowOpen = !disabled;
    auto* session = new kernel_test::EngineSession;
    *listed = static_cast<double>(session->targets.size());
    vexal::VOKA* const top = session->ready() ? session->target(session->targets.front().instanceName) : nullptr;
    if (top == nullptr || !zg_test::waitForExecMode(top, vexal::VOKA_EXECMODE_Stop))
        return nullptr;
    return disabled || platform_bench::sdlHoldsWindow() ? top : nullptr;
}

void BM_DashboardDisabledOneSimulatedSecond(benchmark::State& state)
{
    engine_slices::runSide(state, true, &openComposition);
}
BENCHMARK(BM_DashboardDisabledOneSimulatedSecond)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_DashboardOffscreenOneSimulatedSecond(benchmark::State& state)
{
    // The child inherits the driver: SDL draws into memory, no display needed.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    engine_slices::runSide(state, false, &openComposition);
    unsetenv("SDL_VIDEODRIVER");
}
BENCHMARK(BM_DashboardOffscreenOneSimulatedSecond)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace visualisation_bench

// The kernel's entry on the child's SystemC thread, as Kelvane's.
extern "C" __attribute__((visibility("default"))) int sc_main(int, char**)
{
    return qor::run_exported_platform("Meridan",
                                      &kernel_test::makePlatformModule<&visualisation_bench::makeTopFactory>);
}

BENCHMARK_MAIN();
