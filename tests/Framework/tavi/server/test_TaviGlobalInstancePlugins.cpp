// Debug-protocol plug-ins: loading, their C functions and their channels.
#include "Framework/tavi/TaviErrorCode.h"
#include "Framework/tavi/TaviOutgoingRequest.h"
#include "Framework/tavi/TaviU64Json.h"
#include "Framework/tavi/instance/TaviInstance.h"
#include "Framework/tavi/server/TaviCFunctions.h"
#include "Framework/tavi/server/TaviGlobalInstance.h"
#include "Framework/zg/support/OSLibrary.h"

#include "support/GlobalTestSupport.h"
#include "tests/support/ChildProcess.h"

#include <cstdio>
#include <cstdlib>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace tavi {
namespace q0lyn {
namespace tavi_global_instance_plugins_test {

using ::testing::StartsWith;

std::string pluginPath(char const* mode)
{
    return std::string(TEST_PLUGIN_DIR) + "/libtavi_test_plugin_" + mode + ".so";
}

struct PluginTest : ::testing::Test
{
    TaviGlobalInstance global;
    TaviInstance caller{&global, "client.caller", TaviInstance::THROW_ON_ERROR};

    TaviTestReply load(std::string const& path)
    {
        return callJson(caller, 0, "plugin_load", R"({"path":")" + path + "\"}");
    }
    /// The table the plug-in's entry point received, read through the
    /// plug-in's own export.
    TaviCFunctions const& functionsOf(std::string const& path)
    {
        os_library_t library = os_load_library_by_name(path);
        EXPECT_NE(nullptr, library);
        auto get = reinterpret_cast<TaviCFunctions const* (*)()>(os_get_proc_address(library, "testPluginFunctions"));
        TaviCFunctions const& functions = *get();
        os_free_library(library);  // still loaded by the global instance
        return functions;
    }
};

TEST_F(PluginTest, ListsTheInstancesTheEntryPointRegisteredAndServesThemThroughItsChannel)
{
    const TaviTestReply loaded = load(pluginPath("one"));
    ASSERT_EQ(0, loaded.code) << loaded.message;
    EXPECT_EQ(R"([{"instId":3,"instName":"client.testPlugin"}])", loaded.result);
    const TaviTestReply ping = callJson(caller, 3, "instance_ping", R"({"payload":"through C"})");
    EXPECT_EQ(R"("through C")", ping.result);
}

// A plug-in's entry point runs with nothing of the global instance locked:
// it may load plug-ins itself. Another one loads; itself, still being
// loaded, is refused as loaded. In a child, so that a hang ends in its alarm.
TEST(PluginLoading, AnEntryPointMayLoadPlugInsItself)
{
    const std::string nesting = pluginPath("nesting");
    const std::string other = pluginPath("one");
    const ChildResult result = runInChild([&] {
        alarm(20);
        setenv("TEST_NESTING_PLUGIN_PATH", nesting.c_str(), 1);
        setenv("TEST_NESTED_PLUGIN_PATH", other.c_str(), 1);
        TaviGlobalInstance global;
        TaviInstance caller(&global, "client.caller", TaviInstance::THROW_ON_ERROR);
        const TaviTestReply loaded = callJson(caller, 0, "plugin_load", R"({"path":")" + nesting + "\"}");
        os_library_t library = os_load_library_by_name(nesting);
        auto codes = reinterpret_cast<int const* (*)()>(os_get_proc_address(library, "testPluginNestedCodes"))();
        std::printf("loaded 0x%X; itself 0x%X, the other 0x%X; the other again 0x%X\n",
                    static_cast<unsigned>(loaded.code), static_cast<unsigned>(codes[0]),
                    static_cast<unsigned>(codes[1]),
                    static_cast<unsigned>(callJson(caller, 0, "plugin_load", R"({"path":")" + other + "\"}").code));
        os_free_library(library);
        return 0;
    });
    EXPECT_TRUE(result.exited) << "signal " << result.status << "\n" << result.output;
    EXPECT_EQ(0, result.status) << result.output;
    char expected[128];
    std::snprintf(expected, sizeof expected, "loaded 0x0; itself 0x%X, the other 0x0; the other again 0x%X\n",
                  static_cast<unsigned>(E_plugin_already_loaded), static_cast<unsigned>(E_plugin_already_loaded));
    EXPECT_NE(std::string::npos, result.output.find(expected)) << result.output;
}

TEST_F(PluginTest, LoadsAPathOnceAndAnotherSpellingAgain)
{
    const std::string path = pluginPath("one");
    ASSERT_EQ(0, load(path).code);
    const TaviTestReply again = load(path);
    EXPECT_EQ(0xE14A, again.code);
    EXPECT_EQ("Plugin \"" + path + "\" has already been loaded", again.message);
    EXPECT_EQ("", global.getInstanceName(4));  // the entry point did not run again

    const std::string otherSpelling = std::string(TEST_PLUGIN_DIR) + "/./libtavi_test_plugin_one.so";
    EXPECT_EQ(R"([{"instId":4,"instName":"client.testPlugin_1"}])", load(otherSpelling).result);
}

TEST_F(PluginTest, LoadsTheWindowsNameOfALibrary)
{
    EXPECT_EQ(R"([{"instId":3,"instName":"client.testPlugin"}])",
              load(std::string(TEST_PLUGIN_DIR) + "/tavi_test_plugin_one.dll").result);
}

TEST_F(PluginTest, ListsTheFirstInstanceOfEachChannel)
{
    EXPECT_EQ(R"([{"instId":3,"instName":"client.twoA"},{"instId":4,"instName":"client.twoB"}])",
              load(pluginPath("two")).result);
    EXPECT_EQ(R"([{"instId":5,"instName":"client.sharedA"}])", load(pluginPath("shared")).result);
    EXPECT_EQ("client.sharedB", global.getInstanceName(6));
}

TEST_F(PluginTest, ReportsLibrariesThatCannotBeLoaded)
{
    const TaviTestReply missing = load("/nonexistent/libnothing.so");
    EXPECT_EQ(0xE148, missing.code);
    EXPECT_EQ(R"(Failed to open DSO "/nonexistent/libnothing.so")", missing.message);

    const std::string noEntry = pluginPath("none");
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);  // a failed load leaves nothing behind
        const TaviTestReply reply = load(noEntry);
        EXPECT_EQ(0xEF00, reply.code);
        EXPECT_THAT(reply.message, StartsWith(R"(Failed to find symbol "taviInitPlugin": )"));
    }
}

TEST_F(PluginTest, CFunctionsCheckTheirArgumentsAndReturnCodes)
{
    const std::string path = pluginPath("one");
    ASSERT_EQ(0, load(path).code);
    TaviCFunctions const& c = functionsOf(path);
    void* const context = c.context;
    uint64_t channelId = 0;
    const TaviCChannelInfo noHandler{0, nullptr, nullptr};
    EXPECT_EQ(0xE112, c.registerChannel(nullptr, nullptr, &channelId));
    EXPECT_EQ(0xE112, c.registerChannel(context, &noHandler, &channelId));
    EXPECT_EQ(0xE10C, c.unregisterChannel(nullptr, 1));
    EXPECT_EQ(0xE10C, c.handleMessage(nullptr, nullptr));
    EXPECT_EQ(0xE10C, c.processAsyncMessages(nullptr, 1));
    EXPECT_EQ(0xE12A, c.unregisterChannel(context, 99));
    EXPECT_EQ(0xE145, c.processAsyncMessages(context, 0x100));

    const uint64_t notAMessage[] = {0x1000000000000003ull, 0, 0};
    EXPECT_EQ(-177, c.handleMessage(context, notAMessage));

    // A request the plug-in's handler refuses: its code comes back to the sender.
    TaviOutgoingRequest refused;
    refused.beginRequest("test_refuse", 3);
    refused.getRequestWriter().setNotification(true);
    refused.getRequestWriter().finish();
    TaviU64JsonWriter& words = refused.getRequestWords();
    words[0] = (words[0] & ~(uint64_t(0xFF) << 56)) | u64json::kNotification;
    words[1] = 0;
    EXPECT_EQ(0xE116, c.handleMessage(context, words.data()));

    // Removing the plug-in's channel removes its instance.
    EXPECT_EQ(0, c.unregisterChannel(context, 2));
    EXPECT_EQ("", global.getInstanceName(3));
}

}  // namespace tavi_global_instance_plugins_test
}  // namespace q0lyn
}  // namespace tavi
