// The plug-in list the engine hands to the plug-in manager, and its closing
// with the first parameter call; the targets kept at the end of elaboration.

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

// A target that no subsystem's instance map knows goes at the end of
// elaboration, and the others are numbered without a gap.
TEST(EngineTargets, UnknownTargetIsDroppedAndIdsStayDense)
{
    qor::SimulationEngine* engine = startEngine();
    engine->registerTarget(new vexal::VOKATargetInfo_t(0, "Ghost", "ghost", "1", "", "", 0, false, 0, "", 0, "", false),
                           nullptr, false);
    engine_test::Subsystem subsystem;
    ASSERT_EQ(4u, engine->targets().size());
    engine_test::elaborate(subsystem);
    std::vector<std::string> names;
    for (std::size_t i = 0; i < engine->targets().size(); ++i) {
        EXPECT_EQ(i, engine->targets()[i]->id);
        names.emplace_back(engine->targets()[i]->instanceName);
    }
    EXPECT_EQ((std::vector<std::string>{"Meridan", "Meridan.cpu", "Meridan.ram"}), names);
}

}  // namespace
