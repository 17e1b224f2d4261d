/*
 * Drives the engine through the life of a run: creating subsystems, elaboration, reset, messages,
 * stopping and destruction. The tests start with a fresh engine from startEngine(), build one or
 * more Subsystem objects and call the kernel's callbacks by hand through their base. What happened
 * is read from three places: the controller's reports and shutdown count, the subsystem's record
 * of calls, and the phases printed to standard output. The engine and controller are shared by
 * everything within a test, so environment variables and modes are set before the first subsystem
 * is made.
 */
#include "Framework/engine/Kivhold.h"
#include "Framework/engine/ModuleBase.h"
#include "Framework/tavi/instance/TaviInstanceSimulation.h"

#include "tests/Framework/engine/EngineTestSupport.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using engine_test::controller;
using engine_test::elaborate;
using engine_test::phasesIn;
using engine_test::ScopedEnv;
using engine_test::startEngine;
using engine_test::Subsystem;

// The text without its frame; the first test expects one more newline before and after it.
std::string const kBanner =
    "Velmont [11.23.25 (Nov 16 2023)]\nPart of the Meridan virtual platform.\nAll rights reserved.\n";

// The capture spans both constructions and is compared whole, so a second banner printed for
// "Second" would make the test fail.
TEST(EngineLifecycle, FirstSubsystemPrintsTheBannerOnce)
{
    ScopedEnv banner("VLM_QOR_DISABLE_BANNER", nullptr);
    ScopedEnv validation("VLM_QOR_PRINT_VALIDATION_PLATFORM_BANNER", nullptr);
    startEngine();
    ::testing::internal::CaptureStdout();
    Subsystem first("First");
    Subsystem second("Second");
    EXPECT_EQ("\n" + kBanner + "\n", ::testing::internal::GetCapturedStdout());
}

TEST(EngineLifecycle, ValidationPlatformBannerWhenAsked)
{
    ScopedEnv banner("VLM_QOR_DISABLE_BANNER", nullptr);
    ScopedEnv validation("VLM_QOR_PRINT_VALIDATION_PLATFORM_BANNER", "");
    startEngine();
    ::testing::internal::CaptureStdout();
    Subsystem first;
    EXPECT_EQ("Velmont\n\nKorvel Target Model 11.23.25 - Win32  (Nov 16 2023)\n"
              "Part of the Meridan virtual platform.\nAll rights reserved.\n\n\n",
              ::testing::internal::GetCapturedStdout());
}

TEST(EngineLifecycle, DisabledBannerStaysOffWhateverItsValue)
{
    // The value "0" would count as off if the engine read it as a number. It still disables the
    // banner, so the variable's presence is what matters.
    ScopedEnv banner("VLM_QOR_DISABLE_BANNER", "0");
    startEngine();
    ::testing::internal::CaptureStdout();
    Subsystem first;
    EXPECT_EQ("", ::testing::internal::GetCapturedStdout());
}

TEST(EngineLifecycle, SubsystemTargetsAreNumberedInRegistrationOrder)
{
    qor::SimulationEngine* engine = startEngine();
    Subsystem subsystem;
    // A reference to the engine's own list, not a copy, so the size check after the later
    // registrations sees the new entry.
    auto const& targets = engine->targets();
    ASSERT_EQ(3u, targets.size());
    std::vector<std::string> const names = {"Meridan", "Meridan.cpu", "Meridan.ram"};
    for (std::size_t i = 0; i < targets.size(); ++i) {
        // The id equals the position in the list, whatever id the target info was made with: the
        // two infos registered further down both carry 0.
        EXPECT_EQ(i, targets[i]->id);
        EXPECT_EQ(names[i], targets[i]->instanceName);
        EXPECT_STREQ("Fennick:Meridan", targets[i]->systemName);
    }
    EXPECT_STREQ("FakeCore", targets[1]->targetName);
    EXPECT_EQ(1u, engine->countSoftwareTargets());

    // A refused duplicate uses no id.
    engine->registerTarget(
        new vexal::VOKATargetInfo_t(0, "Dup", "Meridan.cpu", "", "", "", 0, false, 0, "", 0, "", false), nullptr,
        false);
    // Duplicates are recognised by instance name: the refused info has the target name "Dup" but
    // the instance name of the existing processor.
    EXPECT_EQ((std::vector<std::string>{"target already registered"}),
              controller().reports.texts("warning", "Meridan.cpu"));
    engine->registerTarget(new vexal::VOKATargetInfo_t(0, "Next", "extra", "", "", "", 0, false, 0, "", 0, "", false),
                           nullptr, false);
    ASSERT_EQ(4u, targets.size());
    // Had the refused duplicate used up an id, this one would be 4 and no longer match its
    // position.
    EXPECT_EQ(3u, targets[3]->id);
}

TEST(EngineLifecycle, SecondSubsystemOfTheSameNameIsRefused)
{
    qor::SimulationEngine* engine = startEngine();
    Subsystem first;
    // Starts the first subsystem, so that ending it would leave a "terminate" in its record. A
    // subsystem that never started records no calls at all, and the check at the end would then
    // prove nothing.
    first.base->before_end_of_elaboration();
    {
        Subsystem again;
        EXPECT_EQ((std::vector<std::string>{"'Meridan'"}), controller().reports.texts("error", "KIV already exists"));
        // The refused subsystem adds neither itself nor its three targets to the engine's lists.
        EXPECT_EQ(1u, engine->subsystems().size());
        EXPECT_EQ(3u, engine->targets().size());
    }
    // The refused one went without ending the simulation of the first.
    ASSERT_EQ(1u, engine->subsystems().size());
    // Compares the address, because both subsystems have the same name and a count of one would
    // not tell which of them remained.
    EXPECT_EQ(&first.kiv(), engine->subsystems().front().second);
    EXPECT_FALSE(engine->stopRequested());
    std::vector<std::string> const calls = first.record->calls();
    EXPECT_EQ(calls.end(), std::find(calls.begin(), calls.end(), "terminate"));
}

TEST(EngineLifecycle, SingleSubsystemModeRefusesAnyOther)
{
    qor::SimulationEngine* engine = startEngine();
    // The mode is set before any subsystem exists; the first is then accepted, and the second is
    // refused although its name is different.
    qor::qor_set_single_kiv();
    Subsystem first;
    Subsystem other("Other");
    EXPECT_EQ((std::vector<std::string>{
                  "qor::qor_set_single_kiv() called but multiple KIVes are attempting to be registered.(Other)"}),
              controller().reports.texts("error", "KIV already exists"));
    EXPECT_EQ(1u, engine->subsystems().size());
}

// Plays the kernel by hand, from elaboration through end_of_simulation() to the engine's end().
// Both the printed phases and the subsystem's own calls are compared whole, so a phase that is
// missing, repeated or out of place fails the test.
TEST(EngineLifecycle, PhasesOfARunComeInOrderAndEndOnce)
{
    qor::SimulationEngine* engine = startEngine();
    qor::qor_enable_debug(false, false, true);
    Subsystem subsystem;
    // The phases are read from what this verbosity prints, so it is raised before the capture and
    // before elaboration, where the first phase occurs.
    engine->taviSimulation()->setVerbosity(1);
    ::testing::internal::CaptureStdout();
    elaborate(subsystem);
    subsystem.base->end_of_simulation();
    engine->end();
    std::vector<std::string> const phases = phasesIn(::testing::internal::GetCapturedStdout());
    EXPECT_EQ((std::vector<std::string>{"INITIAL_PLUGIN_LOADING_COMPLETE", "INSTANTIATE_ENTER", "INSTANTIATE",
                                        "INSTANTIATE_LEAVE", "INIT_ENTER", "INIT", "INIT_LEAVE",
                                        "BEFORE_END_OF_ELABORATION", "END_OF_ELABORATION", "INITIAL_RESET_ENTER",
                                        "INITIAL_RESET", "INITIAL_RESET_LEAVE", "START_OF_SIMULATION",
                                        "END_OF_SIMULATION", "TERMINATE_ENTER", "TERMINATE", "TERMINATE_LEAVE"}),
              phases);
    EXPECT_EQ((std::vector<std::string>{"instantiate Meridan", "configure", "init", "interconnect", "populateVOKAMap",
                                        "reset 0", "interrupt", "disconnect", "terminate"}),
              subsystem.record->calls());
    // The debugger's reset: phases 13 to 15 around the subsystem's reset.
}

TEST(EngineLifecycle, DebuggerResetRunsPhasesAroundEverySubsystem)
{
    qor::SimulationEngine* engine = startEngine();
    qor::qor_enable_debug(false, false, true);
    Subsystem subsystem;
    elaborate(subsystem);
    // Raised only after elaboration, whose phases would otherwise be printed as well; the capture
    // then holds the three reset phases alone.
    engine->taviSimulation()->setVerbosity(1);
    ::testing::internal::CaptureStdout();
    engine->resetSimulation();
    EXPECT_EQ((std::vector<std::string>{"RESET_ENTER", "RESET", "RESET_LEAVE"}),
              phasesIn(::testing::internal::GetCapturedStdout()));
    EXPECT_EQ("reset 0", subsystem.record->calls().back());
}

TEST(EngineLifecycle, DestroyWaitsForTheLastSubsystem)
{
    qor::SimulationEngine* engine = startEngine();
    Subsystem subsystem;
    // With a subsystem still registered the request is only remembered: the three targets stay
    // until the subsystem goes. The engine pointer is used after that too, so the test relies on
    // the object outliving its emptied lists.
    qor::SimulationEngine::destroy();
    EXPECT_EQ(3u, engine->targets().size());
    subsystem.base.reset();
    EXPECT_TRUE(engine->targets().empty());
    EXPECT_TRUE(engine->subsystems().empty());
}

TEST(EngineLifecycle, ModuleWithoutKernelCausesNoPhase)
{
    startEngine();
    std::string name = "Meridan";
    Subsystem subsystem(name);
    // Changing the caller's string afterwards shows that the module keeps its own copy of the
    // name.
    name = "Changed";
    EXPECT_STREQ("Meridan", subsystem.base->moduleName());
    // No kernel callback has run by now, so the module goes away without a single call to the
    // subsystem, yet the subsystem is still released exactly once.
    subsystem.base.reset();
    EXPECT_TRUE(subsystem.record->calls().empty());
    EXPECT_EQ(1, subsystem.record->dereferences.load());
}

TEST(EngineLifecycle, SubsystemWithoutFactoryFailsItsModule)
{
    qor::SimulationEngine* engine = startEngine();
    // The constructor throws after reporting, and a module that failed this way must not remain in
    // the engine's list.
    EXPECT_THROW(qor::qor_kiv_base("Meridan", nullptr), std::invalid_argument);
    EXPECT_EQ((std::vector<std::string>{"Meridan"}),
              controller().reports.texts("fatal", "factory pointer must not be NULL"));
    EXPECT_TRUE(engine->subsystems().empty());
}

TEST(EngineLifecycle, MessagesByTheirSeverity)
{
    struct Case
    {
        int severity;
        char const* kind;
        char const* callback;
    };
    // Zero is a warning, positive values are information, -1 is an error and -2 is fatal. The
    // fatal case has to come last: all cases share one engine, and once a stop is requested the
    // earlier cases could no longer expect none.
    Case const cases[] = {
        {0, "warning", nullptr},
        {1, "info", nullptr},
        {3, "info", nullptr},
        {-1, "error", "2 12 0 ERROR: the text"},
        {-2, "fatal", "2 12 0 FATAL ERROR: the text"},
    };
    qor::SimulationEngine* engine = startEngine();
    engine_test::RecordingErrorCallback errors;
    engine->AddErrorCallbackObject(&errors);
    for (Case const& c : cases) {
        SCOPED_TRACE(c.severity);
        // Reports and callback texts are cleared for each case, while the engine's error and
        // shutdown counts run on and are checked after the loop.
        controller().reports.clear();
        errors.calls.clear();
        engine->message("the text", c.severity);
        EXPECT_EQ((std::vector<std::string>{"the text"}), controller().reports.texts(c.kind, "Meridan"));
        EXPECT_EQ(c.callback != nullptr ? std::vector<std::string>{c.callback} : std::vector<std::string>{},
                  errors.calls);
        EXPECT_EQ(c.severity == -2, engine->stopRequested());
        EXPECT_EQ(c.severity == -2, engine->runFailed());
    }
    // The sum over all cases: one error from -1 and one from -2, of which the fatal one alone
    // shuts the simulation down.
    EXPECT_EQ(2u, engine->errorCount());
    EXPECT_EQ(1, controller().shutdowns.load());
}

// One situation in which the engine is told that the simulation stopped, and whether it should
// then shut down.
struct StoppedCase
{
    char const* name;
    bool debug;
    bool selected;
    bool shutsDown;

    // Lets a failing case show its name instead of the raw bytes of the struct.
    friend void PrintTo(StoppedCase const& c, std::ostream* out) { *out << c.name; }
};

class NotifyStopped : public ::testing::TestWithParam<StoppedCase>
{};

// A debugger or a selecting host is enough on its own to keep the simulation alive; the shutdown
// comes when there is neither.
TEST_P(NotifyStopped, ShutsDownOnlyWithoutDebuggerOrHost)
{
    qor::SimulationEngine* engine = startEngine();
    if (GetParam().debug)
        qor::qor_enable_debug(false, false, true);
    if (GetParam().selected)
        engine->SelectSimulation(0, nullptr, nullptr, nullptr);
    engine->notify_stopped();
    EXPECT_EQ(GetParam().shutsDown, engine->stopRequested());
    EXPECT_EQ(GetParam().shutsDown ? 1 : 0, controller().shutdowns.load());
    // Holds for the shutdown case too: a stop passed on through notify_stopped() is not reported
    // with a reason of the engine's own.
    EXPECT_TRUE(controller().reports.texts("Simulation is stopping. Reason").empty());
}

// The lambda makes each case's name part of the test name, so names have to be unique and free of
// spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, NotifyStopped,
                         ::testing::Values(StoppedCase{"Debugging", true, false, false},
                                           StoppedCase{"Selected", false, true, false},
                                           StoppedCase{"Neither", false, false, true}),
                         [](auto const& info) { return std::string(info.param.name); });

}  // namespace
