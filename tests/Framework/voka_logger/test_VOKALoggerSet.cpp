// The loggers of a simulation: one per target whoever asks, each writing its
// own file once.

#include "Framework/voka_logger/VOKALoggerSet.h"

#include "tests/Framework/voka_logger/support/LogText.h"
#include "tests/Framework/voka_logger/support/RecordingVOKA.h"
#include "tests/support/TempDir.h"

#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

using namespace VOKA2Logger;
using namespace voka_logger_test;

namespace {

/// Counts the elements `tag` opens in a log.
std::size_t countCalls(std::string const& log, std::string const& tag)
{
    std::size_t count = 0;
    for (std::size_t at = log.find("<" + tag + " "); at != std::string::npos; at = log.find("<" + tag + " ", at + 1))
        ++count;
    return count;
}

TEST(VOKALoggerSet, EveryLookupOfATargetGetsItsOneLogger)
{
    zg_test::TempDir dir("voka_logger_set");
    std::string const previous = std::filesystem::current_path().string();
    std::filesystem::current_path(dir.path());
    RecordingVOKA core;
    RecordingVOKA mem;
    {
        VOKALoggerSet set;
        EXPECT_EQ(nullptr, set.logged(nullptr, "none"));
        vexal::VOKA* const first = set.logged(&core, "top.core");
        ASSERT_NE(nullptr, first);
        EXPECT_NE(static_cast<vexal::VOKA*>(&core), first);
        uint64_t count = 0;
        first->VOKAGetInstructionCount(&count);
        // A second path, under the target's name or another: the same logger,
        // and the file is not opened again.
        EXPECT_EQ(first, set.logged(&core, "top.core"));
        EXPECT_EQ(first, set.logged(&core, "other.name"));
        set.logged(&core, "top.core")->VOKAGetInstructionCount(&count);
        // The logger itself handed back under a short name (a plug-in that
        // got the target through the engine): still the one logger.
        EXPECT_EQ(first, set.logged(first, "core"));
        set.logged(first, "core")->VOKAGetInstructionCount(&count);
        // A name another target's logger writes: that target goes unlogged
        // rather than cut the file.
        EXPECT_EQ(static_cast<vexal::VOKA*>(&mem), set.logged(&mem, "top.core"));
        vexal::VOKA* const memLogger = set.logged(&mem, "top.mem");
        EXPECT_NE(static_cast<vexal::VOKA*>(&mem), memLogger);
        EXPECT_EQ(2u, set.size());
    }
    std::string const pid = std::to_string(getpid());
    EXPECT_EQ(3u, countCalls(readFile(dir.file("VOKAlog-top.core-" + pid + ".xml")), "VOKAGetInstructionCount"));
    EXPECT_TRUE(std::filesystem::exists(dir.file("VOKAlog-top.mem-" + pid + ".xml")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("VOKAlog-other.name-" + pid + ".xml")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("VOKAlog-core-" + pid + ".xml")));
    std::filesystem::current_path(previous);
}

// The engine names its targets before any lookup; the remote server's
// plug-in may then reach a target before or after the engine's own lookup,
// by its short name, directly or through what the engine handed it. In each
// order the target has one log, under the engine's name, holding every call.
TEST(VOKALoggerSet, ANamedTargetHasOneLogWhicheverPathComesFirst)
{
    struct Order
    {
        char const* what;
        bool engineFirst;
        bool pluginThroughEngine;
    };
    Order const orders[] = {
        {"the engine first, the plug-in through the engine's logger", true, true},
        {"the engine first, the plug-in on the target itself", true, false},
        {"the plug-in first", false, false},
    };
    for (Order const& order : orders) {
        SCOPED_TRACE(order.what);
        zg_test::TempDir dir("voka_logger_set_order");
        std::string const previous = std::filesystem::current_path().string();
        std::filesystem::current_path(dir.path());
        RecordingVOKA core;
        {
            VOKALoggerSet set;
            set.name(&core, "Top.cluster.cpu0");
            vexal::VOKA* engine = nullptr;
            if (order.engineFirst)
                engine = set.logged(&core, "Top.cluster.cpu0");
            vexal::VOKA* const handed = order.pluginThroughEngine ? engine : &core;
            vexal::VOKA* const plugin = set.logged(handed, "cluster.cpu0");
            if (!order.engineFirst)
                engine = set.logged(&core, "Top.cluster.cpu0");
            EXPECT_EQ(engine, plugin);
            EXPECT_NE(static_cast<vexal::VOKA*>(&core), plugin);
            EXPECT_EQ(1u, set.size());
            uint64_t count = 0;
            plugin->VOKAGetInstructionCount(&count);
            engine->VOKAGetInstructionCount(&count);
        }
        std::string const pid = std::to_string(getpid());
        EXPECT_EQ(
            2u, countCalls(readFile(dir.file("VOKAlog-Top.cluster.cpu0-" + pid + ".xml")), "VOKAGetInstructionCount"));
        EXPECT_FALSE(std::filesystem::exists(dir.file("VOKAlog-cluster.cpu0-" + pid + ".xml")));
        std::filesystem::current_path(previous);
    }
}

}  // namespace
