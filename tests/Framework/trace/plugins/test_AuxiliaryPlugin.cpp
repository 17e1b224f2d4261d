// The auxiliary plug-in "tivvet": a copy of the test plug-in named
// libtivvet.so sits in a folder on this program's library search path, so
// that any attempt to load "tivvet.dll" by name would find it. Each case runs
// in a child: the request flag is process-wide.
#include "Framework/trace/plugins/TracePluginManagerImpl.h"
#include "Framework/zg/support/GlobalData.h"

#include "TracePluginTestSupport.h"
#include "tests/support/ChildProcess.h"

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <gtest/gtest.h>

namespace test_auxiliary_plugin {

using namespace trace_plugin_test;

bool tivvetLoaded()
{
    void* const library = dlopen("libtivvet.so", RTLD_LAZY | RTLD_NOLOAD);
    if (library != nullptr)
        dlclose(library);
    return library != nullptr;
}

std::string joined(std::vector<std::string> const& texts)
{
    std::string result;
    for (auto const& text : texts)
        result += text + ";";
    return result;
}

/// Loads with a manager of the process's table; 0 when `expect` holds.
template <class Expect>
int loadAndCheck(Expect const& expect)
{
    TracePluginManagerImpl manager;
    manager.loadPlugins();
    std::vector<vexal::VOKAParameterInfo_t> infos;
    manager.getParameterInfos(infos);
    std::printf("handled=%d flag=%d loaded=%d params=%s\n", manager.isAuxiliaryPluginHandled() ? 1 : 0,
                zg::GlobalData::instance()->vizeRequested, tivvetLoaded() ? 1 : 0, joined(names(infos)).c_str());
    return expect() ? 0 : 1;
}

TEST(AuxiliaryPlugin, NothingIsTriedWithoutAnEntry)
{
    settleProcessObjects();
    ChildResult const result = runInChild([] {
        unsetenv("VLM_TRACE_PLUGINS");
        setenv("VLM_PLUGINS", "", 1);
        return loadAndCheck([] { return true; });
    });
    EXPECT_TRUE(result.exited);
    EXPECT_EQ("handled=1 flag=0 loaded=0 params=\n", result.output);
}

TEST(AuxiliaryPlugin, AnEntryNamedTivvetLoadsItOnce)
{
    // Its parameters carry no instance name; a second entry of that name is
    // skipped, and nothing is tried by name afterwards.
    settleProcessObjects();
    ChildResult const result = runInChild([] {
        std::string const list =
            "tivvet=" + pluginPath("auxiliary", "tivvet") + ";tivvet=" + pluginPath("copy1", "trace_test_plugin");
        setenv("VLM_PLUGINS", list.c_str(), 1);
        return loadAndCheck([] { return madeBy("copy1", "trace_test_plugin").empty(); });
    });
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(0, result.status);
    EXPECT_EQ("handled=1 flag=1 loaded=1 params=TRACE.trace-file;TRACE.verbose;TRACE.limit;\n", result.output);
}

TEST(AuxiliaryPlugin, AnEntryThatFailsIsReported)
{
    settleProcessObjects();
    ChildResult const result = runInChild([] {
        setenv("VLM_TRACE_PLUGINS", "tivvet=<<internal><tivvet>>", 1);
        return loadAndCheck([] { return true; });
    });
    EXPECT_EQ("When loading plugin \"<<internal><tivvet>>\":\nPlugin does not contain GetPlexon or Tavi entry "
              "points.Is this really a valid plugin ?\nhandled=1 flag=1 loaded=0 params=\n",
              result.output);
}

TEST(AuxiliaryPlugin, ARequestElsewhereInTheProcessLoadsItByName)
{
    // Another manager of the process (another framework copy) saw an entry:
    // this one looks for "tivvet.dll" by name too.
    settleProcessObjects();
    ChildResult const result = runInChild([] {
        unsetenv("VLM_TRACE_PLUGINS");
        unsetenv("VLM_PLUGINS");
        zg::GlobalData::instance()->vizeRequested = 1;
        return loadAndCheck([] { return true; });
    });
    EXPECT_EQ("handled=1 flag=1 loaded=1 params=TRACE.trace-file;TRACE.verbose;TRACE.limit;\n", result.output);
}

}  // namespace test_auxiliary_plugin
