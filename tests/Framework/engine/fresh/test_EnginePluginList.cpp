// The plug-in list the engine hands to the plug-in manager, and its closing
// with the first parameter call.

#include "Framework/engine/SimulationEngine.h"

#include "tests/Framework/engine/EngineTestSupport.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using engine_test::controller;
using engine_test::ScopedEnv;
using engine_test::startEngine;
using engine_test::warnings;

struct ListCase
{
    char const* what;
    char const* given;      ///< VLM_PLUGINS before start-up; null: unset
    char const* disableTA;  ///< TOVARO_DISABLE_TA; null: unset
    char const* expected;
};

void PrintTo(ListCase const& c, std::ostream* out)
{
    *out << c.what;
}

class EnginePluginList : public ::testing::TestWithParam<ListCase>
{};

TEST_P(EnginePluginList, BuiltInEntriesFollowTheGivenOnesAndTheListCloses)
{
    ScopedEnv plugins("VLM_PLUGINS", GetParam().given);
    ScopedEnv disable("TOVARO_DISABLE_TA", GetParam().disableTA);
    qor::SimulationEngine* engine = startEngine();
    EXPECT_FALSE(engine->setParameter("nothing", "1"));
    char const* list = std::getenv("VLM_PLUGINS");
    ASSERT_NE(nullptr, list);
    EXPECT_EQ(GetParam().expected, std::string(list));
    engine->loadPlugin("late=<<internal><UnpredRavlen>>");
    EXPECT_EQ(GetParam().expected, std::string(std::getenv("VLM_PLUGINS")));
    EXPECT_EQ(
        (std::vector<std::string>{"plug-in not loaded: qor_get_parameter() or qor_set_parameter() already called?"}),
        warnings("late=<<internal><UnpredRavlen>>"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EnginePluginList,
    ::testing::Values(
        ListCase{"Unset", nullptr, "1",
                 "VOKAServer=<<internal><VOKAIPCRemoteConnection>>;UnpredRavlen=<<internal><UnpredRavlen>>"},
        ListCase{"LibraryAndInstPrefetch", "/nonexistent/libplugin.so", nullptr,
                 "/nonexistent/libplugin.so;InstPrefetch=<<internal><InstPrefetch>>;VOKAServer=<<internal>"
                 "<VOKAIPCRemoteConnection>>;UnpredRavlen=<<internal><UnpredRavlen>>"}),
    [](auto const& info) { return std::string(info.param.what); });

}  // namespace
