#include "Framework/engine/GlobalSystemAttributes.h"
#include "Framework/engine/StartHandshake.h"

#include "tests/Framework/engine/EngineTestSupport.h"
#include "tests/support/ChildProcess.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace {

using engine_test::controller;
using engine_test::ScopedEnv;
using engine_test::startEngine;

std::string envOf(char const* name)
{
    char const* value = std::getenv(name);
    return value != nullptr ? value : "<absent>";
}

TEST(QorInitialize, BelowTraceLevelNothingIsReported)
{
    controller().reports.set_verbosity_level(499);
    startEngine();
    for (auto const& report : controller().reports.reports())
        EXPECT_TRUE(report.type != "qor_initialize()" && report.type != "Meridan") << report.type << report.text;
}

TEST(QorInitialize, AtTraceLevelReportsIdBannerAndEnvironment)
{
    ScopedEnv emptyTa("TOVARO_DISABLE_TA", "");
    ScopedEnv noSync("TOVARO_AUTO_SYNC", nullptr);
    ScopedEnv proxying("VLM_QOR_DISABLE_VOKA_PROXYING", nullptr);
    ScopedEnv idle("VLM_QOR_DISABLE_IDLE", "x");
    controller().reports.set_verbosity_level(500);
    startEngine();

    std::vector<std::string> initialize = controller().reports.texts("qor_initialize()");
    ASSERT_GE(initialize.size(), 2u);
    EXPECT_EQ("id=Meridan", initialize[0]);
    EXPECT_EQ("\n\nVelmont [11.23.25 (Nov 16 2023)]\nPart of the Meridan virtual platform.\nAll rights reserved.\n",
              initialize[1]);

    std::vector<std::string> const environment = controller().reports.texts("Meridan");
    std::vector<std::string> const names = {
        "TOVARO_DISABLE_TA",
        "TOVARO_AUTO_SYNC",
        "TOVARO_DISABLE_NON_DMI_AUTO_SYNC",
        "TOVARO_DISABLE_GENERIC_TIMERS_AUTO_SYNC",
        "TOVARO_DISABLE_BARRIER_AUTO_SYNC",
        "TOVARO_DISABLE_SIGNAL_AUTO_SYNC",
        "TOVARO_ICACHE_PREFETCH_ENABLED",
        "TOVARO_ICACHE_PREFETCH_LEVEL",
        "TOVARO_ICACHE_NPREFETCH",
        "TOVARO_ENABLE_DCACHE_PREFETCH",
        "TOVARO_ENABLE_TIMER_LOCAL_TIME",
        "TOVARO_YIELD_IS_NOP",
        "ZG_ENABLE_VOKA_LOG",
        "VLM_ALLOW_DEBUG_PLUGIN",
        "VLM_PLUGINS",
        "VLM_PLUGINS_VERBOSE",
        "VLM_TRACE_PLUGINS_VERBOSE",
        "VLM_QOR_DEPRECATION_WARNINGS",
        "VLM_QOR_VERBOSITY_LEVEL",
        "VLM_QOR_ENABLE_ASYNC_REPORT",
        "VLM_QOR_ASYNC_REPORT_MAX_SIZE",
        "QOR_KIV_VERBOSE",
        "VLM_QOR_DISABLE_IDLE",
        "VLM_QOR_STOP_PERIOD",
        "VLM_QOR_DISABLE_VOKA_PROXYING",
        "VLM_QOR_DISABLE_NON_DEFAULT_SYSC_ACTIONS",
    };
    ASSERT_EQ(26u, environment.size());
    for (std::size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(0u, environment[i].rfind(names[i] + "=", 0)) << environment[i];
    EXPECT_EQ("TOVARO_DISABLE_TA=", environment[0]);
    EXPECT_EQ("TOVARO_AUTO_SYNC=<not set>", environment[1]);
    EXPECT_EQ("VLM_QOR_DISABLE_IDLE=x", environment[22]);
    EXPECT_EQ("VLM_QOR_DISABLE_VOKA_PROXYING=0", environment[24]);
}

struct DisableTaCase
{
    char const* name;
    char const* value;  ///< null: absent
    bool loaded;

    friend void PrintTo(DisableTaCase const& c, std::ostream* out) { *out << c.name; }
};

class InstructionPrefetchEntry : public ::testing::TestWithParam<DisableTaCase>
{};

TEST_P(InstructionPrefetchEntry, FollowsTheBooleanSwitch)
{
    ScopedEnv disable("TOVARO_DISABLE_TA", GetParam().value);
    ScopedEnv plugins("VLM_PLUGINS", nullptr);
    startEngine();
    EXPECT_EQ(GetParam().loaded ? "InstPrefetch=<<internal><InstPrefetch>>" : "<absent>", envOf("VLM_PLUGINS"));
    // The environment is not changed.
    EXPECT_EQ(GetParam().value != nullptr ? GetParam().value : "<absent>", envOf("TOVARO_DISABLE_TA"));
}

INSTANTIATE_TEST_SUITE_P(Values, InstructionPrefetchEntry,
                         ::testing::Values(DisableTaCase{"Absent", nullptr, true}, DisableTaCase{"Empty", "", true},
                                           DisableTaCase{"Zero", "0", true}, DisableTaCase{"One", "1", false},
                                           DisableTaCase{"Yes", "yes", false}, DisableTaCase{"On", "On", false},
                                           DisableTaCase{"True", "TRUE", false}),
                         [](auto const& info) { return std::string(info.param.name); });

TEST(QorInitialize, AbsentProxyingSwitchBecomesZero)
{
    ScopedEnv proxying("VLM_QOR_DISABLE_VOKA_PROXYING", nullptr);
    startEngine();
    EXPECT_EQ("0", envOf("VLM_QOR_DISABLE_VOKA_PROXYING"));
    EXPECT_TRUE(controller().reports.texts("warning", "disabling thread marshalling").empty());
}

TEST(QorInitialize, ProxyingSwitchOneStaysAndTurnsMarshallingOff)
{
    ScopedEnv proxying("VLM_QOR_DISABLE_VOKA_PROXYING", "1");
    startEngine();
    EXPECT_EQ("1", envOf("VLM_QOR_DISABLE_VOKA_PROXYING"));
    auto const warnings = controller().reports.texts("warning", "disabling thread marshalling");
    ASSERT_EQ(1u, warnings.size());
    EXPECT_EQ(0u, warnings[0].rfind("Marshalling Tavi and VOKA function calls onto the simulation thread is globally\n"
                                    "disabled because VLM_QOR_DISABLE_VOKA_PROXYING is set to 1.\n",
                                    0));
}

TEST(QorInitialize, MinimumSyncLatencyInSchedulerTicks)
{
    startEngine();
    qor::qor_set_min_sync_latency(1e-6);
    EXPECT_EQ(1000u, controller().scheduler.getMinSyncLatency(0));
}

TEST(LoadTimeObjects, PlatformAttributesAndHandshakeExistFromTheStart)
{
    auto* attributes = dynamic_cast<Meridan_GlobalSystemAttributes*>(GlobalSystemAttributes::getInstance());
    ASSERT_NE(nullptr, attributes);
    attributes->configure();
    EXPECT_TRUE(attributes->isParameterShown("cpu.clock"));
    EXPECT_EQ(0, qor::start_state());
}

// The fatal paths end the process: each runs in a child.
TEST(QorInitialize, FatalStartsEndTheProcess)
{
    struct Case
    {
        char const* what;
        int (*body)();
        char const* error;
    };
    Case const cases[] = {
        {"null controller",
         [] {
             qor::qor_initialize("Meridan", nullptr);
             return 0;
         },
         "\nFatal: simulation control pointer must not be NULLinitialize(Meridan)\n"},
        {"controller without report handler",
         [] {
             class NoHandler : public engine_test::FakeController
             {
                 qor::qor_report_handler_if* get_report_handler() override { return nullptr; }
             };
             static NoHandler none;
             qor::qor_initialize("Meridan", &none);
             return 0;
         },
         "\nFatal: get report handler failedqor_initialize(Meridan)\n"},
        {"engine asked for before initialisation",
         [] {
             qor::SimulationEngine::getSimulationEngine();
             return 0;
         },
         "Fatal: simulation not properly initialized: did you forget to call qor_initialize()?\n"},
        {"an API call before initialisation",
         [] {
             qor::qor_set_single_kiv();
             return 0;
         },
         "Fatal: simulation not properly initialized: did you forget to call qor_initialize()?\n"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        ChildSplitResult const result = runInChildSplit(c.body);
        EXPECT_TRUE(result.exited);
        EXPECT_EQ(1, result.status);
        EXPECT_EQ(c.error, result.err);
        EXPECT_EQ("", result.out);
    }
}

}  // namespace
