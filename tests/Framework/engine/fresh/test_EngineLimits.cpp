// The run's limits and statistics: the limit thread's time limits, the cycle
// limit on the first processor, and the statistics table at the end.

#include "Framework/engine/SimulationEngine.h"

#include "tests/Framework/engine/EngineTestSupport.h"
#include "tests/support/FaultTarget.h"

#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using engine_test::controller;
using engine_test::FaultSubsystem;
using engine_test::ScopedEnv;
using engine_test::startEngine;
using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

// The report type under which the engine files the reason when a limit ends the run.
char const kStopping[] = "Simulation is stopping. Reason";

/// Whether the engine stopped within a generous bound; the limit under test
/// is far shorter.
bool awaitStop(qor::SimulationEngine* engine)
{
    // A steady clock keeps the bound right even when the system time is changed. The flag is
    // polled every 10 ms and read once more at the end, so a stop that arrives just as the time
    // runs out still counts.
    auto const until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!engine->stopRequested() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return engine->stopRequested();
}

// ---- Time limits ----

TEST(EngineTimeLimits, RunTimeLimitEndsTheRunOnce)
{
    qor::SimulationEngine* engine = startEngine();
    // Limits are set before elaboration. One second is long enough for the set-up and keeps the
    // test short.
    engine->setRunTimeLimit(1.0);
    FaultSubsystem subsystem;
    subsystem.elaborate();
    // The stop comes from the limit thread, not from a call in this test, so it has to be waited
    // for; without it the checks below would have nothing to show.
    ASSERT_TRUE(awaitStop(engine));
    // An ordinary end after the limit has already stopped the run must add no second reason, error
    // or shutdown.
    engine->end();
    // The processor-time limit was off: never its reason.
    EXPECT_EQ((std::vector<std::string>{"Run time has been exceeded."}), controller().reports.texts(kStopping));
    EXPECT_EQ(1u, engine->errorCount());
    // An end by a limit is no failure, although it counts as an error.
    EXPECT_FALSE(engine->runFailed());
    EXPECT_EQ(1, controller().shutdowns.load());
}

// A pair of limits that the run ends well before reaching; -1.0 stands for no limit.
struct QuietCase
{
    char const* what;
    double cpuLimit;
    double runLimit;
};

// Found by googletest through the argument type and used to print the parameter when a case fails.
void PrintTo(QuietCase const& c, std::ostream* out)
{
    *out << c.what;
}

class EngineTimeLimitsQuiet : public ::testing::TestWithParam<QuietCase>
{};

// The end wakes the limit thread whether it waits without limit or for a limit
// far off, and the thread leaves without a report.
TEST_P(EngineTimeLimitsQuiet, EndBeforeAnyLimitIsSilent)
{
    qor::SimulationEngine* engine = startEngine();
    engine->setCpuTimeLimit(GetParam().cpuLimit);
    engine->setRunTimeLimit(GetParam().runLimit);
    FaultSubsystem subsystem;
    subsystem.elaborate();
    // Checked before end() is called, so that a limit that fires at once is not mistaken for the
    // normal end.
    EXPECT_FALSE(engine->stopRequested());
    engine->end();
    EXPECT_TRUE(controller().reports.texts(kStopping).empty());
    EXPECT_EQ(0u, engine->errorCount());
}

// The two cases cover both ways of waiting: without a deadline, and with one an hour away. If
// end() did not wake the thread, the second could hang for up to 3600 seconds.
INSTANTIATE_TEST_SUITE_P(Cases, EngineTimeLimitsQuiet,
                         ::testing::Values(QuietCase{"NoLimits", -1.0, -1.0},
                                           QuietCase{"LimitsFarOff", 3600.0, 3600.0}),
                         [](auto const& info) { return std::string(info.param.what); });

// ---- Cycle limit ----

struct CycleCase
{
    char const* what;
    // Values up to 4294967295 fit the 32-bit count of a single step; from 4294967296 on the limit
    // is sent to the processor as a text command.
    std::uint64_t limit;
    bool softwareCores;
    bool failBypass;
    // The status a refused bypass returns; it is set together with failBypass and selects the
    // error text.
    vexal::VOKAReturn_t bypassError;
    bool failStep;
    std::vector<std::uint32_t> steps;  ///< counts single-stepped on core0
    std::vector<std::string> bypass;   ///< commands sent to core0
    // The expected end of standard error; where it is empty, the output must mention no fatal
    // error and no cycle.
    char const* stderrText;
    bool fails;  ///< an error counted and the run ended as failed
    int runs;    ///< runs asked of the controller
};

void PrintTo(CycleCase const& c, std::ostream* out)
{
    *out << c.what;
}

class EngineCycleLimit : public ::testing::TestWithParam<CycleCase>
{};

// The limit is carried out while the platform elaborates, so the test prepares the faults on core0
// beforehand and afterwards reads what the core was asked to do. The same body serves success,
// refusal and a missing processor.
TEST_P(EngineCycleLimit, FirstProcessorIsSteppedOrTold)
{
    CycleCase const& c = GetParam();
    qor::SimulationEngine* engine = startEngine();
    engine->setCycleLimit(c.limit);
    // Without software cores the engine finds no processor to step, which is the NoProcessor case.
    FaultSubsystem subsystem(nullptr, c.softwareCores);
    FaultTarget& core = subsystem.targets->core(0);
    core.failBypass = c.failBypass;
    core.bypassError = c.bypassError;
    core.failStep = c.failStep;
    CaptureStderr();
    subsystem.elaborate();
    // The plug-in set-up speaks first; the limit's texts come last.
    std::string const err = GetCapturedStderr();
    std::string const expected = c.stderrText;
    // Compares only the tail. The min() keeps the start from wrapping below zero when less was
    // printed than expected: 10 characters against 50 give start 0 and a readable mismatch.
    EXPECT_EQ(expected, err.substr(err.size() - std::min(err.size(), expected.size())));
    // An empty expectation matches any tail, so these searches do the real check in that case.
    if (expected.empty()) {
        EXPECT_EQ(std::string::npos, err.find("Fatal Error")) << err;
        EXPECT_EQ(std::string::npos, err.find("cycle")) << err;
    }
    std::vector<std::uint32_t> steps;
    for (FaultTarget::Step const& step : core.steps) {
        // The step has to count cycles, not instructions, and must not step over calls.
        EXPECT_TRUE(step.stepCycle);
        EXPECT_FALSE(step.stepOver);
        steps.push_back(step.count);
    }
    EXPECT_EQ(c.steps, steps);
    EXPECT_EQ(c.bypass, core.bypassCommands);
    // The limit applies to the first processor alone; the other three must stay untouched.
    for (std::size_t other = 1; other < 4; ++other)
        EXPECT_TRUE(subsystem.targets->core(other).steps.empty());
    // A refused step or bypass counts one error and ends the run as failed. A missing processor is
    // merely a warning, so the run goes on.
    EXPECT_EQ(c.fails, engine->stopRequested());
    EXPECT_EQ(c.fails ? 1u : 0u, engine->errorCount());
    EXPECT_EQ(c.fails, engine->runFailed());
    // A run is asked of the controller only when there is no processor to step; in the other cases
    // the step or the bypass takes its place.
    EXPECT_EQ(c.runs, controller().runs.load());
}

// The last line for both refused bypass cases; an unknown command has an explanation printed
// before it.
char const kBypassFailed[] = "Fatal Error: VOKAXfaceBypass(..) returned error.\n";

// The first two cases sit on either side of 2^32: 4294967295 arrives as one step count, 4294967296
// as "Tovaro-Step64:4294967296". The refused bypass cases use 1 << 40, which is 1099511627776 in
// the command text.
INSTANTIATE_TEST_SUITE_P(
    Cases, EngineCycleLimit,
    ::testing::Values(
        CycleCase{
            "Largest32Bit", 4294967295u, true, false, vexal::VOKA_STATUS_OK, false, {4294967295u}, {}, "", false, 0},
        CycleCase{"Smallest64Bit",
                  4294967296u,
                  true,
                  false,
                  vexal::VOKA_STATUS_OK,
                  false,
                  {},
                  {"Tovaro-Step64:4294967296"},
                  "",
                  false,
                  0},
        CycleCase{"BypassRefused",
                  1ull << 40,
                  true,
                  true,
                  vexal::VOKA_STATUS_GeneralError,
                  false,
                  {},
                  {"Tovaro-Step64:1099511627776"},
                  kBypassFailed,
                  true,
                  0},
        CycleCase{"BypassUnknown",
                  1ull << 40,
                  true,
                  true,
                  vexal::VOKA_STATUS_UnknownCommand,
                  false,
                  {},
                  {"Tovaro-Step64:1099511627776"},
                  "Model does not support cyclelimit >= 2^32.\nFatal Error: VOKAXfaceBypass(..) returned error.\n",
                  true,
                  0},
        CycleCase{"StepRefused",
                  10,
                  true,
                  false,
                  vexal::VOKA_STATUS_OK,
                  true,
                  {10},
                  {},
                  "Fatal Error: VOKAExecSingleStep(..) returned error.\n",
                  true,
                  0},
        CycleCase{"NoProcessor",
                  10,
                  false,
                  false,
                  vexal::VOKA_STATUS_OK,
                  false,
                  {},
                  {},
                  "Warning: --cycle-limit: target not found.\n         simulation will run with unlimited cycles.\n",
                  false,
                  1}),
    [](auto const& info) { return std::string(info.param.what); });

// Whether the engine waits for a debugger, with the number of steps and the final output that
// follow from it.
struct DebugCase
{
    char const* what;
    bool debugWithoutRun;
    std::size_t steps;
    char const* started;
};

void PrintTo(DebugCase const& c, std::ostream* out)
{
    *out << c.what;
}

class EngineStartMessage : public ::testing::TestWithParam<DebugCase>
{};

// A simulation that waits for its debugger neither steps to the cycle limit
// nor says it started.
TEST_P(EngineStartMessage, OnlyARunningSimulationStartsAndSteps)
{
    ScopedEnv validation("TOVARO_VALIDATION", "1");
    qor::SimulationEngine* engine = startEngine();
    // Small enough to be a single step, so a running simulation records exactly one step on core0.
    engine->setCycleLimit(5);
    if (GetParam().debugWithoutRun)
        engine->enableDebug(false, false, true);
    FaultSubsystem subsystem;
    CaptureStdout();
    subsystem.elaborate();
    std::string const out = GetCapturedStdout();
    EXPECT_EQ(GetParam().steps, subsystem.targets->core(0).steps.size());
    // "Simulation is started" with its newline is 22 characters long. In the waiting case the
    // expected tail is empty, which holds only if nothing at all was printed.
    EXPECT_EQ(GetParam().started, out.substr(out.size() - std::min(out.size(), std::size_t{22})));
}

INSTANTIATE_TEST_SUITE_P(Cases, EngineStartMessage,
                         ::testing::Values(DebugCase{"Running", false, 1, "Simulation is started\n"},
                                           DebugCase{"DebuggerWithoutRun", true, 0, ""}),
                         [](auto const& info) { return std::string(info.param.what); });

// ---- Statistics ----

/// The lines of text that begin with prefix.
std::vector<std::string> linesStarting(std::string const& text, std::string const& prefix)
{
    // The lines are returned without their newline. A line shorter than the prefix compares
    // unequal and is left out.
    std::vector<std::string> found;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
        if (line.compare(0, prefix.size(), prefix) == 0)
            found.push_back(line);
    return found;
}

// Three cores deliver instruction counts and core2 refuses its own. The table must leave out that
// one and still show the others and their sum, and must appear once although it is asked for
// twice.
TEST(EngineStatistics, ProcessorsOfTheOnlySubsystemInMipsOnce)
{
    qor::SimulationEngine* engine = startEngine();
    engine->setSingleKiv();
    engine->setStatistics(true);
    FaultSubsystem subsystem;
    subsystem.targets->core(0).instructions = 5;
    subsystem.targets->core(1).instructions = 7;
    subsystem.targets->core(2).failInstructionCount = true;
    subsystem.targets->core(3).instructions = 9;
    subsystem.elaborate();
    // Capturing starts after elaboration, so the table is the first thing in the text and its
    // heading can be expected at position 0.
    CaptureStdout();
    engine->end();
    std::string const table = GetCapturedStdout();
    // The heading is 24 characters plus 55 dashes, the same 79 columns as the closing line.
    // Stopping here on a mismatch also guarantees that the text is long enough for the tail taken
    // below.
    ASSERT_EQ(0u, table.find("\n--- Meridan statistics: " + std::string(55, '-') + "\n")) << table;
    EXPECT_EQ(1u, linesStarting(table, "Performance index").size());
    // Names without the subsystem's prefix, in order; the failing one left out.
    std::vector<std::string> rates;
    for (std::string const& line : linesStarting(table, "core")) {
        EXPECT_NE(std::string::npos, line.find(" MIPS (")) << line;
        // Keeps the core's name and the part from the parenthesis on. The MIPS figure between them
        // depends on how long the run took and cannot be compared.
        rates.push_back(line.substr(0, 5) + line.substr(line.find('(')));
    }
    EXPECT_EQ(
        (std::vector<std::string>{"core0(           5 Inst)", "core1(           7 Inst)", "core3(           9 Inst)"}),
        rates);
    std::vector<std::string> const total = linesStarting(table, "Total ");
    ASSERT_EQ(1u, total.size());
    // 5 + 7 + 9 = 21: the core without a count adds nothing to the total.
    EXPECT_NE(std::string::npos, total[0].find(" MIPS (          21 Inst)"));
    EXPECT_EQ(std::string(79, '-') + "\n", table.substr(table.size() - 80));

    // end() has already printed the table, so asking again prints nothing.
    CaptureStdout();
    engine->printStatistics();
    EXPECT_EQ("", GetCapturedStdout());
}

// The end of a run that never started (a host that gave up before it
// instantiated the platform) prints no table: there are no times to show.
TEST(EngineStatistics, NoTableForARunThatNeverStarted)
{
    qor::SimulationEngine* engine = startEngine();
    engine->setStatistics(true);
    CaptureStdout();
    engine->end();
    EXPECT_EQ("", GetCapturedStdout());
}

}  // namespace
