// Tavi plug-ins in the plug-in manager, through a real global instance and the
// test's own debug-protocol plug-in libraries (tavi_plugin/TestTaviPlugin.cpp).
#include "Framework/tavi/TaviOutgoingRequest.h"
#include "Framework/tavi/instance/TaviCallStub.h"
#include "Framework/tavi/instance/TaviInstance.h"
#include "Framework/tavi/server/TaviGlobalInstance.h"
#include "Framework/trace/plugins/TracePluginManagerImpl.h"

#include "TracePluginTestSupport.h"

#include <algorithm>
#include <cstdlib>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace test_trace_plugin_manager_tavi {

using namespace trace_plugin_test;
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

std::string const kInvalidTypes = "Internal Error: invalid parameter value for param |offset|\n"
                                  "Internal Error: invalid parameter value for param |scale|\n"
                                  "Internal Error: invalid parameter value for param |mode|\n";

class TaviPlugins : public testing::Test
{
protected:
    void SetUp() override
    {
        settleProcessObjects();
        unsetenv("VLM_TRACE_PLUGINS");
        unsetenv("VLM_PLUGINS");
    }
    void TearDown() override { unsetenv("VLM_PLUGINS"); }

    static std::string path(char const* name) { return pluginPath(name, name); }

    /// Loads VLM_PLUGINS with a new manager on the engine's instance and
    /// returns what it wrote.
    std::string load(std::string const& plugins)
    {
        setenv("VLM_PLUGINS", plugins.c_str(), 1);
        manager = std::make_unique<TracePluginManagerImpl>();
        manager->setTaviInstance(&engine);
        CaptureStderr();
        manager->loadPlugins();
        return GetCapturedStderr();
    }
    std::vector<vexal::VOKAParameterInfo_t> infos()
    {
        std::vector<vexal::VOKAParameterInfo_t> result;
        manager->getParameterInfos(result);
        return result;
    }
    /// Instantiates with the values given and returns what the manager wrote.
    std::string instantiate(std::vector<vexal::VOKAParameterValue_t> const& values)
    {
        std::vector<RUVO::v1::PluginInstance*> instances;
        CaptureStderr();
        manager->instantiatePlugins(instances, values);
        std::string const written = GetCapturedStderr();
        EXPECT_TRUE(instances.empty());  // Tavi instances live in the protocol
        return written;
    }
    /// What a loaded test plug-in was asked, one line per request.
    static std::string pluginLog(char const* name)
    {
        std::string const file = std::string(TRACE_TEST_PLUGIN_DIR) + "/" + name + "/lib" + name + ".so";
        void* const library = dlopen(file.c_str(), RTLD_LAZY | RTLD_NOLOAD);
        if (library == nullptr)
            return std::string();
        auto const log = reinterpret_cast<char const* (*)()>(dlsym(library, "testTaviPluginLog"));
        std::string const text = log != nullptr ? log() : "";
        dlclose(library);
        return text;
    }

    // The manager goes first: the global instance keeps the plug-ins loaded.
    tavi::q0lyn::TaviGlobalInstance global;
    tavi::q0lyn::TaviInstance engine{&global, "framework.SimulationEngine", tavi::q0lyn::TaviInstance::THROW_ON_ERROR};
    std::unique_ptr<TracePluginManagerImpl> manager;
};

TEST_F(TaviPlugins, FactoriesDescribeTheirParameters)
{
    EXPECT_EQ("", load(path("tavi_factory")));
    // Only the instance that supports plugin_instantiate is asked for its
    // parameters.
    EXPECT_EQ("traceFactory instance_checkFunctionSupport [{\"name\":\"plugin_instantiate\"}]\n"
              "traceFactory plugin_getInstantiationParameterInfo \n"
              "notFactory instance_checkFunctionSupport [{\"name\":\"plugin_instantiate\"}]\n",
              pluginLog("tavi_factory"));

    struct Expected
    {
        char const* name;
        vexal::VOKAParamType_t type;
        char const* description;
        uint32_t isRunTime;
        int64_t minValue, maxValue, defaultValue;
        char const* defaultString;
    };
    Expected const expected[] = {
        {"tavi_factory.trace-file", vexal::VOKA_PARAM_STRING, "tavi_factory.the trace-file", 0, 0, 0, 0, "out.log"},
        {"tavi_factory.verbose", vexal::VOKA_PARAM_BOOL, "tavi_factory.the verbose", 1, 0, 0, 0, ""},
        {"tavi_factory.limit", vexal::VOKA_PARAM_INT, "tavi_factory.the limit", 1, 1, 100, 5, ""},
        // Types the engine cannot show: signed, floating point, unknown.
        {"tavi_factory.offset", vexal::VOKA_PARAM_INVALID, "tavi_factory.the offset", 1, 0, 0, 0, ""},
        {"tavi_factory.scale", vexal::VOKA_PARAM_INVALID, "tavi_factory.the scale", 1, 0, 0, 0, ""},
        {"tavi_factory.mode", vexal::VOKA_PARAM_INVALID, "tavi_factory.the mode", 1, 0, 0, 0, ""},
    };
    std::vector<vexal::VOKAParameterInfo_t> const got = infos();
    ASSERT_EQ(std::size(expected), got.size());
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(i, got[i].id);
        EXPECT_STREQ(expected[i].name, got[i].name);
        EXPECT_EQ(expected[i].type, got[i].dataType);
        EXPECT_STREQ(expected[i].description, got[i].description);
        EXPECT_EQ(expected[i].isRunTime, got[i].isRunTime);
        EXPECT_EQ(expected[i].minValue, got[i].minValue);
        EXPECT_EQ(expected[i].maxValue, got[i].maxValue);
        EXPECT_EQ(expected[i].defaultValue, got[i].defaultValue);
        EXPECT_STREQ(expected[i].defaultString, got[i].defaultString);
    }
}

TEST_F(TaviPlugins, EachInstanceIsMadeWithItsOwnConvertedValues)
{
    // Two instances of one plug-in: loaded once, each with its own records
    // and user texts.
    EXPECT_EQ("", load("|limit=0x10||verbose|" + path("tavi_factory") +
                       ";|trace-file=b.log||mode=x|second=" + path("tavi_factory")));
    EXPECT_EQ(12u, infos().size());
    EXPECT_STREQ("second.trace-file", infos()[6].name);

    std::string const log = pluginLog("tavi_factory");
    // The second instance's text for a parameter without a type is refused
    // twice: as a user text, and as a value the protocol cannot take.
    EXPECT_EQ(kInvalidTypes + "Internal Error: invalid parameter value for param |offset|\n"
                              "Internal Error: invalid parameter value for param |scale|\n"
                              "Internal Error: unknown voka param type 0x0\n"
                              "Internal Error: invalid parameter value for param |mode|\n",
              instantiate(defaultValues(infos())));
    EXPECT_EQ(log + "traceFactory plugin_instantiate tavi_factory "
                    "[{\"name\":\"trace-file\",\"value\":\"out.log\"},{\"name\":\"verbose\",\"value\":[1]},"
                    "{\"name\":\"limit\",\"value\":[16]}]\n"
                    "traceFactory plugin_instantiate second "
                    "[{\"name\":\"trace-file\",\"value\":\"b.log\"},{\"name\":\"verbose\",\"value\":[0]},"
                    "{\"name\":\"limit\",\"value\":[5]}]\n",
              pluginLog("tavi_factory"));
}

TEST_F(TaviPlugins, APluginWithoutParametersIsLoadedOnceForAllItsInstances)
{
    std::string const bare = path("tavi_bare");
    EXPECT_EQ("", load("a=" + bare + ";b=" + bare));
    EXPECT_TRUE(infos().empty());
    EXPECT_EQ("", instantiate({}));
    std::string const log = pluginLog("tavi_bare");
    EXPECT_NE(std::string::npos, log.find("traceFactory plugin_instantiate a []\n"
                                          "traceFactory plugin_instantiate b []\n"));
}

TEST_F(TaviPlugins, FailedInstantiationsAreReported)
{
    std::string const factory = path("tavi_factory");
    EXPECT_EQ("", load("refuse=" + factory + ";fail=" + factory + ";made=" + factory));
    EXPECT_EQ("Failed to instantiate plugin \"" + factory + "\" instance \"refuse\".\n" +
                  "Failed to instantiate plugin \"" + factory + "\" instance \"fail\".\n",
              instantiate({}));
    EXPECT_NE(std::string::npos, pluginLog("tavi_factory").find("traceFactory plugin_instantiate made []\n"));
}

TEST_F(TaviPlugins, ALibraryTheGlobalInstanceHoldsAlreadyFailsToLoad)
{
    std::string const factory = path("tavi_factory");
    tavi::q0lyn::TaviCallStub stub(engine, false);
    std::vector<tavi::q0lyn::TaviInstanceInfo> made;
    ASSERT_EQ(tavi::q0lyn::E_ok, stub.plugin_load(made, factory));

    EXPECT_EQ("When loading plugin \"" + factory + "\":\nplugin load failed!\n", load(factory));
    EXPECT_TRUE(infos().empty());
    EXPECT_EQ("Failed to instantiate plugin \"" + factory + "\" instance \"tavi_factory\".\n", instantiate({}));
}

TEST_F(TaviPlugins, TheGlobalInstanceLoadsThePathWithoutListMarkers)
{
    EXPECT_EQ("", load("<<quiet>>" + path("tavi_factory")));
    EXPECT_EQ(6u, infos().size());
    EXPECT_EQ("", instantiate({}));
}

TEST_F(TaviPlugins, DescriptionsReadOverTheProtocolAreBounded)
{
    std::string const big = path("tavi_big");
    EXPECT_EQ("Warning: Tavi plugin \"" + big +
                  "\" describes 1025 instantiation parameters; only the first 1024 are used.\n",
              load(big));
    std::vector<vexal::VOKAParameterInfo_t> const got = infos();
    ASSERT_EQ(1024u, got.size());
    // A name longer than a record's text is cut and no longer names its
    // description.
    std::string const cut = std::string(got[0].name);
    EXPECT_EQ(1023u, cut.size());
    EXPECT_EQ("Internal Error: Plugin parameter '" + cut.substr(sizeof "tavi_big." - 1) +
                  "' not found in set of supported instantiation parameters of Tavi plugin. Ignoring it.\n",
              instantiate(defaultValues(got)));
    std::string const log = pluginLog("tavi_big");
    size_t const values = log.find("plugin_instantiate tavi_big [");
    ASSERT_NE(std::string::npos, values);
    EXPECT_EQ(1023u, std::count(log.begin() + values, log.end(), '{'));
}

}  // namespace test_trace_plugin_manager_tavi
