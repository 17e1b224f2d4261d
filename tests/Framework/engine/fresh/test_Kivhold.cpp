/*
 * Follows one platform component through its life under a Kivhold: parameters are checked and
 * stored, elaboration instantiates, configures and resets the top, messages and quit requests flow
 * back to the engine, and teardown disconnects and terminates it. The fake platform records its
 * calls in order, and the controller collects reports by severity, so the tests compare both with
 * exact lists or counts. Most tests call startEngine() first, then build a Subsystem and elaborate
 * it; parameters meant for instantiation must be set before that last step.
 */
#include "Framework/engine/Kivhold.h"

#include "tests/Framework/engine/EngineTestSupport.h"

#include <gtest/gtest.h>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using engine_test::controller;
using engine_test::elaborate;
using engine_test::startEngine;
using engine_test::Subsystem;

// Counts exact matches of the whole string. The cast gives an int, so the result compares with
// plain literals without a sign mismatch.
int countOf(std::vector<std::string> const& calls, std::string const& call)
{
    return static_cast<int>(std::count(calls.begin(), calls.end(), call));
}

TEST(Kivhold, FailedInstantiationLeavesEveryBehaviourUnbound)
{
    startEngine();
    fake_platform::Options options;
    options.failInstantiate = true;
    Subsystem subsystem("Meridan", options);
    elaborate(subsystem);
    EXPECT_EQ((std::vector<std::string>{"Meridan"}), controller().reports.texts("fatal", "instantiate() failed"));
    // The record ends with the failed instantiation: no configuration, reset or other call follows
    // on a top that doesn't exist.
    EXPECT_EQ((std::vector<std::string>{"instantiate Meridan"}), subsystem.record->calls());
    // Ready means that elaboration is over, not that there is a top; a caller still has to expect
    // a null topComponent().
    EXPECT_TRUE(subsystem.kiv().ready());
    EXPECT_TRUE(subsystem.kiv().vokaMap().empty());
    EXPECT_EQ(nullptr, subsystem.kiv().topComponent());
}

TEST(Kivhold, TopWithoutResetOrMapStillBecomesReady)
{
    qor::SimulationEngine* engine = startEngine();
    fake_platform::Options options;
    options.withReset = false;
    options.withPopulate = false;
    Subsystem subsystem("Meridan", options);
    elaborate(subsystem);
    EXPECT_TRUE(subsystem.kiv().ready());
    EXPECT_TRUE(subsystem.kiv().vokaMap().empty());
    // The option withReset = false leaves the top without a reset behaviour, and elaboration skips
    // that step instead of failing.
    EXPECT_EQ(0, countOf(subsystem.record->calls(), "reset 0"));
    // Without debug interfaces no registered target is kept.
    EXPECT_TRUE(engine->targets().empty());
}

TEST(Kivhold, ParametersReachTheTopComponent)
{
    startEngine();
    Subsystem subsystem;
    qor::Kivhold& kiv = subsystem.kiv();
    EXPECT_TRUE(kiv.setParameter("scale", "0x20", true));
    EXPECT_TRUE(kiv.setParameter("cpu.clock", "7", true));
    // Refused while being set, before any component exists. The earlier "0x20" stays in place, as
    // the check after elaboration shows.
    EXPECT_FALSE(kiv.setParameter("scale", "101", true));
    EXPECT_FALSE(kiv.setParameter("nothing", "1", true));
    EXPECT_EQ((std::vector<std::string>{"'scale': value is out of range: '101'", "'nothing': parameter not found"}),
              controller().reports.texts("warning", "parameter error"));
    elaborate(subsystem);
    zg::Params const& given = subsystem.record->instantiated;
    // The text arrives as it was written and isn't normalised to "32".
    EXPECT_EQ("0x20", given.at("scale"));
    EXPECT_EQ("7", given.at("cpu.clock"));
    // Neither label nor speed was set in this test, so these two are default values passed along
    // with the given ones.
    EXPECT_EQ("plain", given.at("label"));
    EXPECT_EQ("5", given.at("speed"));
    EXPECT_EQ(given, subsystem.record->configured);
}

TEST(Kivhold, RunTimeParameterGoesToTheComponentOnceReady)
{
    startEngine();
    Subsystem subsystem;
    qor::Kivhold& kiv = subsystem.kiv();
    // Not ready yet, so the value is stored and handed over during elaboration.
    EXPECT_TRUE(kiv.setParameter("speed", "9", true));
    EXPECT_EQ("9", kiv.params().at("speed"));
    elaborate(subsystem);
    EXPECT_EQ("9", subsystem.record->configured.at("speed"));
    // Once ready, the value goes to the top's debug interface; the stored
    // value stays. The test view has no parameter "speed", so it refuses.
    EXPECT_FALSE(kiv.setParameter("speed", "11", true));
    EXPECT_EQ("9", kiv.params().at("speed"));
}

TEST(Kivhold, PlatformMessagesLoseOneTrailingLineFeed)
{
    startEngine();
    Subsystem subsystem;
    elaborate(subsystem);
    // Ends in two line feeds and keeps one. The second argument picks the severity: 1 is reported
    // as info, 0 as a warning.
    subsystem.record->platform->sendMessage("two\n\n", 1);
    subsystem.record->platform->sendMessage("one\n", 0);
    EXPECT_EQ((std::vector<std::string>{"two\n"}), controller().reports.texts("info", "Meridan"));
    EXPECT_EQ((std::vector<std::string>{"one"}), controller().reports.texts("warning", "Meridan"));
}

/// A report handler whose every report throws.
class ThrowingReports : public zg_test::RecordingReportHandler
{
public:
    void info(char const*, char const*, int, char const*, ...) override { throw std::runtime_error("info"); }
    void info(int, char const*, char const*, int, char const*, ...) override { throw std::runtime_error("info"); }
    void warning(char const*, char const*, int, char const*, ...) override { throw std::runtime_error("warning"); }
    void error(char const*, char const*, int, char const*, ...) override { throw std::runtime_error("error"); }
    // Throws an int, which a handler for std::exception would not catch, so the forwarding code
    // must cope with any type.
    void fatal(char const*, char const*, int, char const*, ...) override { throw 7; }
};

TEST(Kivhold, MessageThatCannotBeForwardedIsPrinted)
{
    qor::SimulationEngine* engine = startEngine();
    Subsystem subsystem;
    elaborate(subsystem);
    ThrowingReports throwing;
    // Installed after elaboration, so reports made while the platform comes up still reach the
    // normal handler.
    controller().handler = &throwing;
    ::testing::internal::CaptureStdout();
    subsystem.record->platform->sendMessage("bare\n", 7);
    subsystem.record->platform->sendMessage("warned", 0);
    EXPECT_FALSE(engine->stopRequested());
    EXPECT_FALSE(engine->runFailed());
    // A fatal message stops the engine and marks the run as failed even though its report threw;
    // the two before it did neither.
    subsystem.record->platform->sendMessage("fatal", -2);
    // Each message has lost its own trailing line feed, if it had one, and is printed with exactly
    // one: "bare\n" and "warned" both end up as single lines.
    EXPECT_EQ("bare\nWARNING: warned\nFATAL ERROR: fatal\n", ::testing::internal::GetCapturedStdout());
    // The handler is a local of this test, so the controller must let go of it before the test
    // returns.
    controller().handler = nullptr;
    EXPECT_TRUE(engine->stopRequested());
    EXPECT_TRUE(engine->runFailed());
}

TEST(Kivhold, QuitShutsTheSimulationDownOnce)
{
    qor::SimulationEngine* engine = startEngine();
    Subsystem subsystem;
    elaborate(subsystem);
    subsystem.record->platform->sendQuit();
    subsystem.record->platform->sendQuit();
    EXPECT_TRUE(engine->stopRequested());
    // A request to end is no failure.
    EXPECT_FALSE(engine->runFailed());
    EXPECT_EQ(1, controller().shutdowns.load());
    EXPECT_EQ(1, countOf(subsystem.record->calls(), "interrupt"));
}

struct TeardownCase
{
    char const* what;
    // Whether start_of_simulation() runs before the teardown; the expected calls are the same
    // either way.
    bool reset;

    friend void PrintTo(TeardownCase const& c, std::ostream* out) { *out << c.what; }
};

class KivholdTeardown : public ::testing::TestWithParam<TeardownCase>
{};

// The engine's end, which the subsystem's unregistration runs, disconnects
// and terminates the top once; the subsystem's destructor adds no second call.
TEST_P(KivholdTeardown, DisconnectsAndTerminatesOnce)
{
    startEngine();
    Subsystem subsystem;
    subsystem.base->before_end_of_elaboration();
    if (GetParam().reset)
        subsystem.base->start_of_simulation();
    auto record = subsystem.record;
    // Destroys the subsystem's base and so starts the teardown, while the record stays alive to be
    // read afterwards.
    subsystem.base.reset();
    std::vector<std::string> const calls = record->calls();
    EXPECT_EQ(1, countOf(calls, "disconnect"));
    EXPECT_EQ(1, countOf(calls, "terminate"));
    ASSERT_FALSE(calls.empty());
    // The deletion comes last, so disconnect and terminate still reached a living component.
    EXPECT_EQ("deleted", calls.back());
    EXPECT_EQ(1, record->dereferences.load());
}

INSTANTIATE_TEST_SUITE_P(Cases, KivholdTeardown,
                         ::testing::Values(TeardownCase{"BeforeAnyReset", false}, TeardownCase{"AfterTheReset", true}),
                         [](auto const& info) { return std::string(info.param.what); });

TEST(Kivhold, SecondMapPopulationKeepsTheEntries)
{
    startEngine();
    Subsystem subsystem;
    subsystem.base->before_end_of_elaboration();
    // A copy on purpose: a reference would compare the map with itself after the second
    // population.
    qor::Kivhold::VOKAMap const first = subsystem.kiv().vokaMap();
    ASSERT_EQ(3u, first.size());
    EXPECT_EQ(1u, first.count("Meridan.cpu"));
    // Elaboration has filled the map already, so this call meets three existing names and must
    // neither replace nor add entries.
    subsystem.kiv().populateVokaMap();
    EXPECT_EQ(first, subsystem.kiv().vokaMap());
    EXPECT_EQ("", subsystem.kiv().controlPortCallSimEngine("anything"));
}

}  // namespace
