/*
 * Checks what a host sees around the start of the platform: asking for a broker builds the module
 * on the SystemC thread, sets up the environment and the SystemC report actions, and leaves the
 * start waiting for an instantiation. Tests of a good start run in this process and release their
 * broker, since a second one is refused while that thread lives. Tests of an early shutdown or a
 * failure run in a child process, choose the module's scenario before the broker where they need
 * one, and report through the exit status, 0 for success.
 */
#include "Framework/engine/SimulationEngine.h"
#include "Framework/engine/StartHandshake.h"
#include "Framework/engine/StartupOptions.h"
#include "Framework/zg/interfaces/VOKASimulation.h"

#include "tests/Framework/engine/kernel/support/HostSide.h"
#include "tests/Framework/engine/kernel/support/PlatformMain.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ScopedEnv.h"

#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <systemc>

namespace {

using kernel_platform::Scenario;
using zg_test::ScopedEnv;

// Shows an unset variable as "<absent>", so that it cannot be mistaken for one that is set but
// empty.
std::string envOf(char const* name)
{
    char const* value = std::getenv(name);
    return value != nullptr ? value : "<absent>";
}

TEST(HostEntry, BrokerComesOnceThePlatformModuleExists)
{
    vexal::VOKABroker* broker = qor::create_host_broker("Meridan");
    ASSERT_NE(nullptr, broker);
    // 1 is the state with a broker but no simulation yet; the release at the end must bring it
    // back to 0.
    EXPECT_EQ(1, qor::start_state());
    EXPECT_STREQ("fake_platform_module", kernel_platform::moduleKind());
    qor::SimulationEngine* engine = qor::SimulationEngine::getSimulationEngine();
    // Asserted rather than expected, because front() on an empty container is undefined.
    ASSERT_EQ(1u, engine->subsystems().size());
    EXPECT_EQ("Meridan", engine->subsystems().front().first);
    // The start-up settings of the platform main.
    EXPECT_TRUE(engine->singleKiv());
    EXPECT_TRUE(engine->debugEnabled());
    EXPECT_FALSE(engine->runSimulation());
    // A second broker while the SystemC thread lives is refused.
    EXPECT_EQ(nullptr, qor::create_host_broker("Meridan"));
    broker->Release();
    EXPECT_EQ(0, qor::start_state());
}

struct ValidationCase
{
    char const* name;
    char const* given;  ///< null: absent
    // The value expected once the broker exists: an absent or empty variable becomes "1", while a
    // host's "0" is kept.
    char const* after;

    friend void PrintTo(ValidationCase const& c, std::ostream* out) { *out << c.name; }
};

class PlatformEnvironment : public ::testing::TestWithParam<ValidationCase>
{};

TEST_P(PlatformEnvironment, ValidationIsKeptOthersAreOverwritten)
{
    ScopedEnv validation("TOVARO_VALIDATION", GetParam().given);
    char const* const overwritten[][2] = {
        {"VLM_QOR_DISABLE_BANNER", "1"},           {"TOVARO_AUTO_SYNC", "0"},
        {"TOVARO_DISABLE_NON_DMI_AUTO_SYNC", "1"}, {"TOVARO_DISABLE_GENERIC_TIMERS_AUTO_SYNC", "1"},
        {"TOVARO_DISABLE_BARRIER_AUTO_SYNC", "1"},
    };
    // "host value" is none of the expected values, so a variable that the start left alone fails
    // the comparison. The last argument, 1, makes setenv replace a value that is already there.
    for (auto const& entry : overwritten)
        setenv(entry[0], "host value", 1);
    vexal::VOKABroker* broker = qor::create_host_broker("Meridan");
    ASSERT_NE(nullptr, broker);
    EXPECT_EQ(GetParam().after, envOf("TOVARO_VALIDATION"));
    for (auto const& entry : overwritten)
        EXPECT_EQ(entry[1], envOf(entry[0])) << entry[0];
    broker->Release();
}

INSTANTIATE_TEST_SUITE_P(Cases, PlatformEnvironment,
                         ::testing::Values(ValidationCase{"Absent", nullptr, "1"}, ValidationCase{"Empty", "", "1"},
                                           ValidationCase{"Zero", "0", "0"}),
                         [](auto const& info) { return std::string(info.param.name); });

struct ActionsCase
{
    char const* name;
    // Being set is what counts, not the content: the Empty case already expects the default
    // actions.
    char const* switchValue;  ///< null: absent
    bool errorThrows;

    friend void PrintTo(ActionsCase const& c, std::ostream* out) { *out << c.name; }
};

class SystemCActions : public ::testing::TestWithParam<ActionsCase>
{};

TEST_P(SystemCActions, ErrorsThrowOnlyWhenTheDefaultsAreKept)
{
    ScopedEnv keep("VLM_QOR_DISABLE_NON_DEFAULT_SYSC_ACTIONS", GetParam().switchValue);
    vexal::VOKABroker* broker = qor::create_host_broker("Meridan");
    ASSERT_NE(nullptr, broker);
    bool thrown = false;
    try {
        // By default SystemC throws an sc_report for an error. With the switch absent the start
        // has changed that action, so the macro returns and thrown stays false.
        SC_REPORT_ERROR("engine test", "an error report");
    } catch (sc_core::sc_report const&) {
        thrown = true;
    }
    EXPECT_EQ(GetParam().errorThrows, thrown);
    broker->Release();
}

INSTANTIATE_TEST_SUITE_P(Cases, SystemCActions,
                         ::testing::Values(ActionsCase{"Absent", nullptr, false}, ActionsCase{"Empty", "", true}),
                         [](auto const& info) { return std::string(info.param.name); });

TEST(HostEntry, ShutdownBeforeTheStartEndsQuietly)
{
    ChildSplitResult const result = runInChildSplit([] {
        vexal::VOKABroker* broker = qor::create_host_broker("Meridan");
        if (broker == nullptr)
            return 2;
        broker->Release();
        // The state doubles as the exit status, so the 0 expected below means both that a broker
        // came and that the start is back at its idle state.
        return qor::start_state();
    });
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(0, result.status);
    EXPECT_EQ(0, countOf(result.err, "ERROR: Simulation was not successful"));
}

TEST(HostEntry, ModuleThatCannotBeBuiltGivesNoBroker)
{
    ChildSplitResult const result = runInChildSplit([] {
        // Must precede the broker: the module's constructor reads the scenario on the SystemC
        // thread, which the request for a broker starts.
        kernel_platform::setScenario(Scenario::ThrowInConstruction);
        if (qor::create_host_broker("Meridan") != nullptr)
            return 2;
        return qor::start_state();
    });
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(0, result.status);
    // Exactly one, so a failure reported twice on the way out is caught as well as one not
    // reported.
    EXPECT_EQ(1, countOf(result.err, "ERROR: Simulation was not successful\n"));
}

TEST(HostEntry, KernelFailureBeforeTheStartFailsTheInstantiation)
{
    ChildSplitResult const result = runInChildSplit([] {
        kernel_platform::setScenario(Scenario::ThrowInElaboration);
        // The broker still comes, since the constructor succeeds and this scenario throws only at
        // the end of elaboration. The failure then reaches the host as a null simulation.
        vexal::VOKABroker* broker = qor::create_host_broker("Meridan");
        if (broker == nullptr)
            return 2;
        vexal::VOKASimulationFactory* factory = nullptr;
        uint32_t count = 0;
        broker->GetSimulationFactories(0, 1, &factory, &count);
        // A list that consists of its end entry alone: no parameter is given.
        vexal::VOKAParameterValue_t end;
        bool const failed = factory->Instantiate(&end, nullptr, nullptr, nullptr) == nullptr;
        broker->Release();
        return failed ? qor::start_state() : 3;
    });
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(0, result.status);
    EXPECT_EQ(1, countOf(result.err, "ERROR: uncaught exception occurred. Exception message follows:\n"));
    EXPECT_NE(std::string::npos, result.err.find("broken elaboration"));
    EXPECT_EQ(1, countOf(result.err, "ERROR: Simulation was not successful\n"));
    EXPECT_NE(std::string::npos, result.out.find("Simulation failed to start."));
}

struct UnaskedEndCase
{
    char const* name;
    Scenario scenario;
    // Text that must appear in the child's output: the message of the thrown exception, or
    // SystemC's own notice after sc_stop.
    char const* kernelReport;

    friend void PrintTo(UnaskedEndCase const& c, std::ostream* out) { *out << c.name; }
};

class UnaskedEnd : public ::testing::TestWithParam<UnaskedEndCase>
{};

// The kernel ends the run without the engine asking: the run ends as failed,
// said so, and the host hears of the end.
TEST_P(UnaskedEnd, FailsTheRunAndTellsTheHost)
{
    Scenario const scenario = GetParam().scenario;
    ChildSplitResult const result = runInChildSplit([scenario] {
        kernel_platform::setScenario(scenario);
        vexal::VOKABroker* broker = qor::create_host_broker("Meridan");
        if (broker == nullptr)
            return 2;
        // Handed to the engine by address, so it is declared before the simulation and lives past
        // both releases below.
        kernel_platform::ShutdownWaiter host;
        vexal::VOKASimulation* simulation = kernel_platform::instantiate(broker, host);
        if (simulation == nullptr)
            return 3;
        // The debug-only start stands still until the host lets it run.
        vexal::VOKA* const cpu = kernel_platform::stoppedTarget(simulation, 1);
        if (cpu == nullptr)
            return 6;
        // Lets simulated time move. At 1 ns the module's process wakes and throws or calls
        // sc_stop, depending on the scenario.
        cpu->VOKAExecContinue();
        // Bounded, so that an end the host is never told of gives status 4 instead of a hanging
        // child.
        if (!host.wait(std::chrono::seconds(20)))
            return 4;
        // Read before the releases, so that the result shows the kernel's end and not anything the
        // teardown does.
        int const failed = qor_run_failed();
        simulation->Release(false);
        broker->Release();
        return failed == 1 ? 0 : 5;
    });
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(0, result.status) << result.out << result.err;
    // Joined because the two scenarios' reports need not go to the same stream.
    std::string const output = result.out + result.err;
    EXPECT_NE(std::string::npos, output.find(GetParam().kernelReport)) << output;
    EXPECT_EQ(1, countOf(output, "The simulation kernel ended the run without the engine asking.")) << output;
}

INSTANTIATE_TEST_SUITE_P(Cases, UnaskedEnd,
                         ::testing::Values(UnaskedEndCase{"ThrowInProcess", Scenario::ThrowInProcess, "broken process"},
                                           UnaskedEndCase{"StopInProcess", Scenario::StopInProcess,
                                                          "Simulation stopped by user."}),
                         [](auto const& info) { return std::string(info.param.name); });

}  // namespace
