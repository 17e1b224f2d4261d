// The CPI plug-in's load-time objects: the static factory with its parameter
// description and the built-in table entry exist before main, the plug-in
// manager loads the plug-in by its built-in name, and unloading undoes both.

#include "Framework/trace/cpi/CPIPerClassPlugin.h"
#include "Framework/trace/cpi/CpiStartup.h"
#include "Framework/trace/plugins/BuiltinPluginTable.h"
#include "Framework/trace/plugins/TracePluginManagerImpl.h"

#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace test_cpi_startup {

// Fetches the factory by the path a loader takes: table lookup, call of the entry function, then a
// request for the interface by name. Each test here that needs the factory goes through it, and a
// null result stands for a missing entry as well as for an unexpected revision.
RUVO::v1::PluginFactory* loadedFactory()
{
    zg::PluginEntry const entry = zg::BuiltinPluginTable::process().find("CPIPerClass");
    if (!entry)
        return nullptr;
    // Starting from 0 means that a call which leaves the revision unset fails the comparison with
    // 1 below, so the cast is not reached.
    uint32_t revision = 0;
    vexal::Plexon* const factory = entry()->ObtainInterface("PluginFactory0", 1, &revision);
    return revision == 1 ? static_cast<RUVO::v1::PluginFactory*>(factory) : nullptr;
}

TEST(CpiStartup, FactoryIsInTheBuiltinTableWithItsParameter)
{
    ASSERT_EQ(2u, CPIPerClass::cpiStartupSteps.count);
    EXPECT_EQ(&CPIPerClass_GetPlexon, zg::BuiltinPluginTable::process().find("CPIPerClass"));
    RUVO::v1::PluginFactory* const factory = loadedFactory();
    ASSERT_NE(nullptr, factory);
    EXPECT_STREQ("CPI", factory->GetType());
    ASSERT_EQ(1u, factory->GetNumberOfParameters());
    vexal::VOKAParameterInfo_t info;
    // The 0x5A fill makes leftovers visible: the zeros checked after each text must have been
    // written by GetParameterInfos, since untouched bytes would still read 0x5A.
    std::memset(static_cast<void*>(&info), 0x5A, sizeof info);
    ASSERT_EQ(vexal::VOKA_STATUS_OK, factory->GetParameterInfos(&info));
    EXPECT_EQ(0u, info.id);
    EXPECT_STREQ("cpi_file", info.name);
    EXPECT_EQ(vexal::VOKA_PARAM_STRING, info.dataType);
    EXPECT_STREQ("A file path to the CPI file to be used for this simulation", info.description);
    EXPECT_EQ(0u, info.isRunTime);
    EXPECT_EQ(0, info.minValue);
    EXPECT_EQ(0, info.maxValue);
    EXPECT_EQ(0, info.defaultValue);
    EXPECT_STREQ("", info.defaultString);
    // Each text field is zero after its text.
    for (char const* field : {info.name, info.description, info.defaultString})
        EXPECT_TRUE(
            std::all_of(field + std::strlen(field), field + vexal::VOKA_TEXT_SIZE, [](char ch) { return ch == 0; }));
    EXPECT_EQ(vexal::VOKA_STATUS_IllegalArgument, factory->GetParameterInfos(nullptr));
}

TEST(CpiStartup, PluginManagerLoadsAndInstantiatesItByName)
{
    zg_test::TempDir const dir("cpi_startup");
    ASSERT_FALSE(dir.path().empty());
    std::string const file = dir.file("core.cpi");
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the child opens the file.
    std::ofstream(file) << "Defaults ISet=A32 Cpi=2\n";

    // Runs in a child so that the environment changes and the loaded plug-in do not reach the
    // other tests. The lambda returns a different number for each step that can fail, and 0 when
    // it gets through.
    ChildSplitResult const result = runInChildSplit([&] {
        setenv("VLM_PLUGINS", ("|cpi_file=" + file + "|CPIPerClass=<<internal><CPIPerClass>>").c_str(), 1);
        // Cleared so that a value inherited from the caller's environment cannot influence what
        // the manager loads.
        unsetenv("VLM_TRACE_PLUGINS");
        TracePluginManagerImpl manager;
        if (!manager.loadPlugins())
            return 2;
        std::vector<vexal::VOKAParameterInfo_t> infos;
        manager.getParameterInfos(infos);
        if (infos.size() != 1)
            return 3;
        std::printf("%s\n", infos[0].name);
        // The engine's values: each parameter's default, by position.
        std::vector<vexal::VOKAParameterValue_t> values{
            vexal::VOKAParameterValue_t(0, infos[0].dataType, infos[0].defaultValue, infos[0].defaultString)};
        std::vector<RUVO::v1::PluginInstance*> instances;
        manager.instantiatePlugins(instances, values);
        if (instances.size() != 1)
            return 4;
        instances[0]->Release();
        return 0;
    });
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(0, result.status) << result.err;
    // The first line is the name the manager publishes: the factory's type CPI, the plug-in's name
    // and the parameter's own name, joined by dots. The other two show that the instance was built
    // from the file and destroyed again.
    EXPECT_EQ("CPI.CPIPerClass.cpi_file\n"
              "CPIPerClassPlugin: constructed - CPI file loaded correctly\n"
              "CPIPerClassPlugin: destructed\n",
              result.out);
}

TEST(CpiStartup, UnloadRemovesTheEntryAndTheParameter)
{
    ChildSplitResult const result = runInChildSplit([] {
        // The pointer has to be taken before the release, because afterwards the table lookup
        // inside loadedFactory finds nothing.
        RUVO::v1::PluginFactory* const factory = loadedFactory();
        if (!factory)
            return 2;
        // This undoes process-wide state that the other tests rely on, hence the child process.
        zg::StartupSequence::releaseAll();
        if (zg::BuiltinPluginTable::process().find("CPIPerClass") != nullptr)
            return 3;
        // The factory itself stays, bare.
        if (factory->GetNumberOfParameters() != 0)
            return 4;
        return 0;
    });
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(0, result.status) << result.err;
}

TEST(CpiStartup, NormalExitReleasesWithoutTouchingDestroyedObjects)
{
    // At exit the runtime destroys function statics before the unload steps
    // run; the factory and the table must outlive them.
    ChildSplitResult const result = runInChildSplit([] {
        if (!loadedFactory())
            return 2;
        // std::exit runs the static destructors and exit handlers, which is the sequence under
        // test.
        std::exit(0);
    });
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(0, result.status) << result.err;
    // A crash would already show in the status; the empty error text also catches a complaint
    // printed during an exit that otherwise succeeds.
    EXPECT_EQ("", result.err);
}

}  // namespace test_cpi_startup
