// A process exit from any thread, at any moment of a host's run, ends the
// process with the exit's status; nothing of the simulation runs beside the
// static destructors (the address build shows a use after their free).

#include "Framework/engine/StartHandshake.h"
#include "Framework/zg/interfaces/VOKA.h"
#include "Framework/zg/interfaces/VOKASimulation.h"
#include "Framework/zg/support/LockOrder.h"

#include "tests/Framework/engine/kernel/support/HostSide.h"
#include "tests/Framework/engine/kernel/support/PlatformMain.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/WaitForExecMode.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

using kernel_platform::Scenario;

enum class Moment
{
    BeforeTheStart,  ///< the module waits for the host's start
    Stopped,         ///< the debug-only start stands still
    Running,
};

enum class Exiter
{
    HostThread,
    OwnThread,  ///< a thread of the host's own, as a plug-in's worker
    Model,      ///< the model, on the simulation thread
};

struct ExitCase
{
    char const* name;
    Scenario scenario;
    Moment moment;
    Exiter exiter;
    /// The static destructors ran; else the exit ended the process at its
    /// bound.
    bool destructorsRan;
    /// Once the run has ended, the host keeps calling the simulation's
    /// target instead of releasing the simulation and the broker.
    bool hostKeepsCalling = false;

    friend void PrintTo(ExitCase const& c, std::ostream* out) { *out << c.name; }
};

class ExitAtAnyMoment : public ::testing::TestWithParam<ExitCase>
{};

/// As a static destructor of the host's, made before the broker: ends the
/// process with status 9 when the SystemC thread still runs beside it, else
/// says that it ran, and whether the run's end terminated the platform.
void checkTheSimulationThreadEnded()
{
    qor::StartHandshake& handshake = qor::start_handshake();
    std::lock_guard<zg::OrderedMutex> guard(handshake.startMutex);
    if (!handshake.threadEnded && kernel_platform::moduleThread() != std::this_thread::get_id()) {
        std::fputs("the SystemC thread still runs beside the static destructors\n", stderr);
        std::_Exit(9);
    }
    std::fputs("the static destructors ran\n", stderr);
    std::vector<std::string> const calls = kernel_platform::record()->calls();
    if (std::find(calls.begin(), calls.end(), "terminate") != calls.end())
        std::fputs("the platform was terminated\n", stderr);
}

/// An exit on the SystemC thread leaves the kernel's copy of the program's
/// arguments, which it frees once sc_main returns: no leak to report then.
bool exitInsideScMain = false;

TEST_P(ExitAtAnyMoment, EndsTheProcessWithItsStatus)
{
    ExitCase const c = GetParam();
    ChildSplitResult const result = runInChildSplit([c] {
        kernel_platform::setScenario(c.scenario);
        exitInsideScMain = c.exiter == Exiter::Model;
        std::atexit(&checkTheSimulationThreadEnded);
        vexal::VOKABroker* broker = qor::create_host_broker("Meridan");
        if (broker == nullptr)
            return 2;
        kernel_platform::ShutdownWaiter host;
        vexal::VOKASimulation* simulation = nullptr;
        vexal::VOKA* cpu = nullptr;
        if (c.moment != Moment::BeforeTheStart) {
            simulation = kernel_platform::instantiate(broker, host);
            if (simulation == nullptr)
                return 3;
            cpu = kernel_platform::stoppedTarget(simulation, 1);
            if (cpu == nullptr)
                return 4;
            if (c.moment == Moment::Running && (cpu->VOKAExecContinue() != vexal::VOKA_STATUS_OK ||
                                                !zg_test::waitForExecMode(cpu, vexal::VOKA_EXECMODE_Run)))
                return 5;
        }
        // The model holds the simulation thread before the exit comes, not
        // after the exit's shutdown has stopped the kernel.
        if (c.scenario == Scenario::HangInProcess && !kernel_platform::waitUntilHeld(std::chrono::seconds(60)))
            return 8;
        if (c.exiter == Exiter::HostThread)
            std::exit(7);
        if (c.exiter == Exiter::OwnThread)
            std::thread([] { std::exit(7); }).detach();
        kernel_platform::allowExit();
        // The host goes on as meridan-run does: told of the end (which the
        // exit asks for), it releases the simulation and the broker, which
        // wait for the exit to end the process; without them it would return
        // 0 beside the exit.
        if (!host.wait(std::chrono::seconds(60)))
            return 6;
        if (c.hostKeepsCalling) {
            // As a host that goes on polling its target: the exit ends the
            // process at its bound rather than destroy the target beside it.
            for (auto const until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
                 std::chrono::steady_clock::now() < until;) {
                std::uint32_t mode = 0;
                cpu->VOKAExecGetMode(&mode);
            }
            return 10;
        }
        simulation->Release(false);
        broker->Release();
        return 0;
    });
    EXPECT_TRUE(result.exited) << "signal " << result.status << "\n" << result.out << result.err;
    EXPECT_EQ(7, result.status) << result.out << result.err;
    EXPECT_EQ(std::string::npos, result.err.find("Sanitizer")) << result.err;
    EXPECT_EQ(c.destructorsRan, result.err.find("the static destructors ran\n") != std::string::npos) << result.err;
    // The exit ended the run as a shutdown does, whichever thread it came from.
    EXPECT_EQ(c.destructorsRan && c.moment != Moment::BeforeTheStart,
              result.err.find("the platform was terminated\n") != std::string::npos)
        << result.err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExitAtAnyMoment,
    ::testing::Values(
        ExitCase{"HostThreadBeforeTheStart", Scenario::Normal, Moment::BeforeTheStart, Exiter::HostThread, true},
        ExitCase{"HostThreadWhileStopped", Scenario::Normal, Moment::Stopped, Exiter::HostThread, true},
        ExitCase{"HostThreadWhileRunning", Scenario::Normal, Moment::Running, Exiter::HostThread, true},
        ExitCase{"OwnThreadWhileStopped", Scenario::Normal, Moment::Stopped, Exiter::OwnThread, true},
        ExitCase{"OwnThreadWhileRunning", Scenario::Normal, Moment::Running, Exiter::OwnThread, true},
        // The run ends on the simulation thread itself, the static
        // destructors once the host, told of the end, stands still in its
        // release.
        ExitCase{"ModelOnTheSimulationThread", Scenario::ExitInProcess, Moment::Running, Exiter::Model, true},
        // A host that goes on calling into the simulation: the exit ends the
        // process once its bound has passed.
        ExitCase{"ModelOnTheSimulationThreadWhileTheHostKeepsCalling", Scenario::ExitInProcess, Moment::Running,
                 Exiter::Model, false, true},
        // The simulation thread never comes back from the model: the exit
        // ends the process once its bound has passed.
        ExitCase{"HostThreadWhileAModelHoldsTheSimulationThread", Scenario::HangInProcess, Moment::Running,
                 Exiter::HostThread, false}),
    [](auto const& info) { return std::string(info.param.name); });

}  // namespace

/// Read by LeakSanitizer at the exit, where it exists.
extern "C" __attribute__((visibility("default"))) int __lsan_is_turned_off()
{
    return exitInsideScMain ? 1 : 0;
}
