// The built-in plug-ins' factories as the plug-in manager meets them after
// load: reached through the process's table of built-in plug-ins or the
// exported entry, their parameter tables, interfaces and the instances they
// make; and what the unload steps leave. Every test process also ends through
// the real unload, after the runtime's static destructors, where a step that
// touched a destroyed factory would fail under the sanitizers.

#include "Framework/trace/builtin/BuiltinStartup.h"
#include "Framework/trace/builtin/RavlenFactories.h"
#include "Framework/trace/builtin/RavlenTrace.h"
#include "Framework/trace/plugins/BuiltinPluginTable.h"
#include "Framework/trace/plugins/TracePluginManagerImpl.h"
#include "Framework/zg/interfaces/PlexonRegistry.h"

#include "tests/support/ChildProcess.h"
#include "tests/support/FakeTraceSystem.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace test_RavlenFactories_cpp {

using zg_test::TestSystem;

std::vector<vexal::VOKAParameterInfo_t> infosOf(RUVO::v0::PluginFactory& factory)
{
    std::vector<vexal::VOKAParameterInfo_t> infos(factory.GetNumberOfParameters());
    if (!infos.empty()) {
        EXPECT_EQ(vexal::VOKA_STATUS_OK, factory.GetParameterInfos(infos.data()));
    }
    return infos;
}

using ExpectedInfo = RavlenParameterRow;

// Compares a record with the expected row; every byte of a text field after
// its text must be zero, whatever the caller's array held before.
void expectInfo(vexal::VOKAParameterInfo_t const& info, ExpectedInfo const& expected)
{
    SCOPED_TRACE(expected.name);
    EXPECT_EQ(expected.id, info.id);
    EXPECT_STREQ(expected.name, info.name);
    EXPECT_EQ(expected.dataType, info.dataType);
    EXPECT_EQ(0u, info.isRunTime);
    EXPECT_EQ(expected.minValue, info.minValue);
    EXPECT_EQ(expected.maxValue, info.maxValue);
    EXPECT_EQ(expected.defaultValue, info.defaultValue);
    EXPECT_STREQ(expected.defaultString, info.defaultString);
    EXPECT_STREQ(expected.description, info.description);
    for (char const* field : {info.name, info.description, info.defaultString}) {
        std::size_t const length = std::strlen(field);
        ASSERT_LT(length, vexal::VOKA_TEXT_SIZE);
        for (std::size_t i = length; i < vexal::VOKA_TEXT_SIZE; ++i)
            ASSERT_EQ('\0', field[i]) << "byte " << i << " after \"" << field << "\"";
    }
}

// Loads a plug-in text through the manager's loader and the process's table.
TracePluginManagerImpl::LoadedPlugin load(char const* pluginText)
{
    return TracePluginManagerImpl::LoadedPlugin(pluginText, zg::BuiltinPluginTable::process());
}

TEST(BuiltinPluginsAfterLoad, TableEntriesReachTheFactories)
{
    ASSERT_EQ(4u, zg::traceBuiltinStartupSteps.count);
    struct Case
    {
        char const* pluginText;
        char const* type;
        vexal::Plexon* factory;
    };
    Case const cases[] = {
        {"<<internal><InstPrefetch>>", "InstPrefetch", InstPrefetch_GetPlexon()},
        {"<<internal><DataPrefetch>>", "DataPrefetch", DataPrefetch_GetPlexon()},
        {"<<internal><UnpredRavlen>>", "TRACE", &UnpredRavlenPluginFactory::instance()},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.pluginText);
        TracePluginManagerImpl::LoadedPlugin const plugin = load(c.pluginText);
        EXPECT_EQ(c.factory, plugin.plexon);
        ASSERT_NE(nullptr, plugin.factory1);
        EXPECT_EQ(c.type, plugin.type());
    }
    EXPECT_EQ(nullptr, zg::BuiltinPluginTable::process().find("RavlenTrace"));
    EXPECT_EQ(&RavlenTracePluginFactory::instance(), RavlenTrace_GetPlexon());
}

TEST(BuiltinPluginsAfterLoad, PrefetchParameterTables)
{
    EXPECT_EQ(0u, load("<<internal><InstPrefetch>>").factory0->GetNumberOfParameters());

    // The binding parameters of the data prefetcher, among its tuning ones.
    ExpectedInfo const binding[] = {
        {0, "cluster", vexal::VOKA_PARAM_INT, 0, 7, 0, "", "Cluster number to bind to"},
        {1, "subcluster", vexal::VOKA_PARAM_INT, 0, 7, 0, "", "Subcluster number to bind to"},
        {2, "cores", vexal::VOKA_PARAM_INT, 0, 65535, 65535, "", "Bitmap of cores to bind to"},
    };
    std::vector<vexal::VOKAParameterInfo_t> const infos = infosOf(*load("<<internal><DataPrefetch>>").factory0);
    for (ExpectedInfo const& expected : binding) {
        auto const found = std::find_if(infos.begin(), infos.end(), [&](vexal::VOKAParameterInfo_t const& info) {
            return std::strcmp(info.name, expected.name) == 0;
        });
        ASSERT_NE(infos.end(), found) << expected.name;
        expectInfo(*found, expected);
    }
}

TEST(RavlenFactories, ParameterTablesAsAManagerReadsThem)
{
    struct Case
    {
        char const* what;
        RUVO::v1::PluginFactory* factory;
        std::vector<ExpectedInfo> rows;
    };
    Case const cases[] = {
        {"RavlenTrace",
         &RavlenTracePluginFactory::instance(),
         {
             {0, "trace-file", vexal::VOKA_PARAM_STRING, 0, 1, 1, "", "RavlenTrace output file"},
             {1, "suppress_repeated", vexal::VOKA_PARAM_BOOL, 0, 1, 1, "",
              "Suppress repeated messages from similar call sites"},
             {2, "suppress_sources", vexal::VOKA_PARAM_STRING, 0, 1, 1, "",
              "Space-separated list of components or events that should not be printed"},
             {3, "suppress_categories", vexal::VOKA_PARAM_STRING, 0, 1, 1, "Why",
              "Space-separated list of categories which should not be printed"},
             {5, "filter_tags", vexal::VOKA_PARAM_STRING, 0, 1, 1, "ALL",
              "Space-separated list of tags that are matched against the tag(s) of the trace events. The trace event "
              "message is printed if any of the tags matches. If the value is empty or ALL, all the messages are "
              "printed.\nAvailable tags:\n    - ALL\n    - UNPREDICTABLE\n    - IMP_DEF"},
             {4, "exit_on_first_output", vexal::VOKA_PARAM_BOOL, 0, 1, 0, "",
              "Exit the simulation process after the first message has been written"},
         }},
        {"UnpredRavlen",
         &UnpredRavlenPluginFactory::instance(),
         {
             {0, "enable", vexal::VOKA_PARAM_BOOL, 0, 1, 0, "",
              "Enable automatic printing of unpredictable behaviour warnings"},
         }},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_STREQ("TRACE", c.factory->GetType());
        EXPECT_EQ(vexal::VOKA_STATUS_IllegalArgument, c.factory->GetParameterInfos(nullptr));
        ASSERT_EQ(c.rows.size(), c.factory->GetNumberOfParameters());
        // A caller's array full of garbage: the copies leave no byte of it.
        std::vector<vexal::VOKAParameterInfo_t> infos(c.rows.size());
        std::memset(static_cast<void*>(infos.data()), 0x5a, infos.size() * sizeof infos[0]);
        ASSERT_EQ(vexal::VOKA_STATUS_OK, c.factory->GetParameterInfos(infos.data()));
        for (std::size_t i = 0; i < c.rows.size(); ++i)
            expectInfo(infos[i], c.rows[i]);
    }
}

TEST(RavlenFactories, InterfacesByNameAndRevision)
{
    struct Factory
    {
        char const* registryName;
        vexal::Plexon* factory;
    };
    struct Query
    {
        char const* name;
        uint32_t minRevision;
        char const* answer;  // "factory", "registry" or "none"
        uint32_t revision;   // reported, when answered
    };
    Factory const factories[] = {
        {"RavlenTracePluginFactory", RavlenTrace_GetPlexon()},
        {"UnpredRavlenPluginFactory", UnpredRavlen_GetPlexon()},
    };
    Query const queries[] = {
        {"PluginFactory0", 0, "factory", 1},
        {"PluginFactory0", 1, "factory", 1},
        {"PluginFactory0", 2, "none", 0},
        {"vexal.Plexon", 0, "registry", 0},
        {"vexal.PlexonRegistry", 0, "registry", 0},
        {"PluginInstance0", 0, "none", 0},
        {"vexal.Plexon", 1, "none", 0},
    };
    for (Factory const& f : factories) {
        auto* const registry =
            static_cast<vexal::PlexonRegistryIF*>(f.factory->ObtainInterface("vexal.PlexonRegistry", 0, nullptr));
        ASSERT_NE(nullptr, registry) << f.registryName;
        EXPECT_STREQ(f.registryName, registry->GetName());
        for (Query const& q : queries) {
            SCOPED_TRACE(std::string(f.registryName) + " " + q.name + " " + std::to_string(q.minRevision));
            uint32_t revision = 77;
            vexal::Plexon* const answer = f.factory->ObtainInterface(q.name, q.minRevision, &revision);
            std::string const expected = q.answer;
            if (expected == "none") {
                EXPECT_EQ(nullptr, answer);
                EXPECT_EQ(77u, revision);
                continue;
            }
            EXPECT_EQ(expected == "factory" ? f.factory : registry, answer);
            EXPECT_EQ(q.revision, revision);
        }
    }
}

/// One processor with an unpredictable-behaviour warning, an
/// implementation-defined note and an explanation tagged unpredictable.
void addSources(TestSystem& system)
{
    system.add("top.cpu0", "Ravlen.Warning.UnknownBehaviour", "Unpredictable\nTAGS UNPREDICTABLE");
    system.add("top.cpu0", "Ravlen.Info.ImpDef", "Implementation defined\nTAGS IMP_DEF");
    system.add("top.cpu0", "Ravlen.Why.Reason", "Explanation\nTAGS UNPREDICTABLE");
}

struct Record
{
    uint64_t header = 0;
    uint32_t key = 0;
    uint32_t value = 0;
};

vexal::VOKAParameterValue_t flag(uint32_t id, bool on)
{
    return vexal::VOKAParameterValue_t(id, vexal::VOKA_PARAM_BOOL, on ? 1 : 0, "");
}

vexal::VOKAParameterValue_t text(uint32_t id, char const* value)
{
    return vexal::VOKAParameterValue_t(id, vexal::VOKA_PARAM_STRING, 0, value);
}

// A path in a fresh directory of its own, where nothing may appear.
class ScratchPath
{
public:
    zg_test::TempDir directory{"ravlen_factories"};
    std::string path = directory.file("trace.txt");
};

struct InstanceCase
{
    char const* what;
    bool unpred;  // else the Ravlen trace's own factory
    std::vector<vexal::VOKAParameterValue_t> values;
    std::string expected;  // standard output after two events with the same key on each source
};

void PrintTo(InstanceCase const& c, std::ostream* os)
{
    *os << c.what;
}

class RavlenFactoryInstances : public testing::TestWithParam<InstanceCase>
{};

// The instance registers with the system, every source fires twice with the
// same key, and the child's standard output is what the instance printed. A
// trace-file value names a file in a fresh directory; it must not appear for
// UnpredRavlen.
TEST_P(RavlenFactoryInstances, PrintWhatTheirPresetsSelect)
{
    InstanceCase const& param = GetParam();
    ScratchPath file;
    std::vector<vexal::VOKAParameterValue_t> values = param.values;
    for (vexal::VOKAParameterValue_t& value : values)
        if (value.dataType == vexal::VOKA_PARAM_STRING && std::strcmp(value.stringValue, "<file>") == 0)
            value = text(value.parameterID, file.path.c_str());
    RUVO::v1::PluginFactory& factory =
        param.unpred ? static_cast<RUVO::v1::PluginFactory&>(UnpredRavlenPluginFactory::instance())
                     : RavlenTracePluginFactory::instance();
    ChildSplitResult const result = runInChildSplit([&] {
        TestSystem system;
        addSources(system);
        vexal::Plexon* const made =
            factory.Instantiate("TRACE.name", static_cast<uint32_t>(values.size()), values.data());
        auto* const instance =
            made ? static_cast<RUVO::v1::PluginInstance*>(made->ObtainInterface("PluginInstance0", 1, nullptr))
                 : nullptr;
        if (instance == nullptr)
            return 2;
        if (std::string(instance->GetName()) != "TRACE.name")
            return 3;
        if (instance->RegisterSimulation(&system) != vexal::VOKA_STATUS_OK)
            return 4;
        for (int round = 0; round < 2; ++round)
            for (auto& source : system.components.front()->sources) {
                Record const record{0, 7, 0};
                source->fire(&record);
            }
        instance->Release();
        return 0;
    });
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(0, result.status);
    EXPECT_EQ("", result.err);
    EXPECT_EQ(param.expected, result.out);
    if (param.unpred) {
        EXPECT_NE(0, access(file.path.c_str(), F_OK)) << "UnpredRavlen opened the trace file";
    }
}

using Ids = zg::RavlenTrace::ParameterId;
constexpr uint32_t kEnable = UnpredRavlenPluginFactory::kEnable;
char const* const kUnpredictableLine = "Warning: UnknownBehaviour: Unpredictable KEY=0x00000007\n";

INSTANTIATE_TEST_SUITE_P(
    Presets, RavlenFactoryInstances,
    testing::Values(
        InstanceCase{"UnpredWithoutValuesIsInert", true, {}, ""},
        InstanceCase{"UnpredSwitchedOff", true, {flag(kEnable, false)}, ""},
        InstanceCase{"UnpredOnPrintsOnlyUnpredictableOnce", true, {flag(kEnable, true)}, kUnpredictableLine},
        InstanceCase{
            "UnpredFirstSwitchValueCounts", true, {flag(kEnable, true), flag(kEnable, false)}, kUnpredictableLine},
        InstanceCase{"UnpredFirstSwitchValueCountsWhenOff", true, {flag(kEnable, false), flag(kEnable, true)}, ""},
        InstanceCase{
            "UnpredIgnoresTraceFile", true, {flag(kEnable, true), text(Ids::kTraceFile, "<file>")}, kUnpredictableLine},
        // The trace file's id is the switch's: a text value read first is a switch at 0.
        InstanceCase{"UnpredReadsAnyFirstIdZeroValueAsTheSwitch",
                     true,
                     {text(Ids::kTraceFile, "<file>"), flag(kEnable, true)},
                     ""},
        InstanceCase{"UnpredIgnoresOtherIdsHoldingTheSwitchValue", true, {flag(Ids::kExitOnFirstOutput, true)}, ""},
        InstanceCase{"RavlenTraceDefaultsPrintEveryTagButWhy",
                     false,
                     {},
                     "Warning: UnknownBehaviour: Unpredictable KEY=0x00000007\n"
                     "Info: ImpDef: Implementation defined KEY=0x00000007\n"},
        InstanceCase{"RavlenTraceTakesItsValues",
                     false,
                     {flag(Ids::kSuppressRepeated, false), text(Ids::kFilterTags, "imp_def")},
                     "Info: ImpDef: Implementation defined KEY=0x00000007\n"
                     "Info: ImpDef: Implementation defined KEY=0x00000007\n"}),
    [](testing::TestParamInfo<InstanceCase> const& info) { return std::string(info.param.what); });

TEST(BuiltinPluginsAtUnload, FactoriesAreEmptiedAndTableEntriesCleared)
{
    ChildResult const result = runInChild([] {
        zg::StartupSequence::releaseAll();
        RUVO::v1::PluginFactory* const factories[] = {
            &RavlenTracePluginFactory::instance(),
            &UnpredRavlenPluginFactory::instance(),
            static_cast<RUVO::v1::PluginFactory*>(DataPrefetch_GetPlexon()),
            static_cast<RUVO::v1::PluginFactory*>(InstPrefetch_GetPlexon()),
        };
        int code = 10;
        for (RUVO::v1::PluginFactory* factory : factories) {
            if (factory->GetNumberOfParameters() != 0)
                return code;
            ++code;
        }
        for (vexal::Plexon* ravlen : {RavlenTrace_GetPlexon(), UnpredRavlen_GetPlexon()})
            if (ravlen->ObtainInterface("PluginFactory0", 0, nullptr) != nullptr ||
                ravlen->ObtainInterface("vexal.Plexon", 0, nullptr) != nullptr)
                return 20;
        for (char const* name : {"InstPrefetch", "DataPrefetch", "UnpredRavlen"})
            if (zg::BuiltinPluginTable::process().find(name) != nullptr)
                return 30;
        return 0;
    });
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(0, result.status) << result.output;
    EXPECT_EQ("", result.output);
}

}  // namespace test_RavlenFactories_cpp
