#include "Framework/trace/builtin/RavlenTrace.h"
#include "Framework/trace/sources/RuvoTrace.h"

#include "tests/support/ChildProcess.h"
#include "tests/support/FakeTraceSystem.h"
#include "tests/support/TempDir.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using zg::RavlenTrace;
using zg_test::FieldRow;
using zg_test::TestSource;
using zg_test::TestSystem;

/// Record with the class id in front and one 32-bit field at offset 8.
struct Record
{
    uint64_t header = 0;
    uint32_t key = 0;
    uint32_t value = 0;
};

vexal::VOKAParameterValue_t textValue(uint32_t id, char const* value)
{
    return vexal::VOKAParameterValue_t(id, vexal::VOKA_PARAM_STRING, 0, value);
}

vexal::VOKAParameterValue_t flagValue(uint32_t id, bool value)
{
    return vexal::VOKAParameterValue_t(id, vexal::VOKA_PARAM_BOOL, value ? 1 : 0, "");
}

std::string readFile(std::string const& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

/// An empty file in a directory of its own.
class TraceFile
{
public:
    zg_test::TempDir directory{"ravlen_test"};
    std::string path = directory.write("trace.txt", "");
};

/// The system of the filter tests: two processors and a memory, each with an
/// unpredictable-behaviour warning, an implementation-defined note and an
/// explanation, plus one source that is not a Ravlen source.
void addFilterSources(TestSystem& system)
{
    for (char const* path : {"top.cpu0", "top.cpu1", "top.mem"}) {
        system.add(path, "Ravlen.Warning.UnknownBehaviour", "Unpredictable\nTAGS UNPREDICTABLE");
        system.add(path, "Ravlen.Info.ImpDef", "Implementation defined\nTAGS IMP_DEF");
        system.add(path, "Ravlen.Why.Reason", "Explanation\nTAGS UNPREDICTABLE");
        system.add(path, "Other.Thing", "Not a message");
    }
}

std::set<std::string> registered(RavlenTrace const& trace)
{
    std::set<std::string> names;
    for (auto const& row : trace.sources())
        names.insert(row->componentPath + ":" + row->sourceName);
    return names;
}

struct FilterCase
{
    char const* what;
    std::vector<vexal::VOKAParameterValue_t> values;
    std::set<std::string> expected;
};

TEST(RavlenTraceFilters, SelectsSourcesByPatternCategoryAndTag)
{
    std::set<std::string> const allButWhy = {
        "top.cpu0:Ravlen.Info.ImpDef", "top.cpu0:Ravlen.Warning.UnknownBehaviour",
        "top.cpu1:Ravlen.Info.ImpDef", "top.cpu1:Ravlen.Warning.UnknownBehaviour",
        "top.mem:Ravlen.Info.ImpDef",  "top.mem:Ravlen.Warning.UnknownBehaviour",
    };
    FilterCase const cases[] = {
        {"defaults suppress the category Why", {}, allButWhy},
        {"ALL passes every tag", {textValue(RavlenTrace::kFilterTags, "ALL")}, allButWhy},
        {"lower-case tag keeps only its sources",
         {textValue(RavlenTrace::kFilterTags, "unpredictable")},
         {"top.cpu0:Ravlen.Warning.UnknownBehaviour", "top.cpu1:Ravlen.Warning.UnknownBehaviour",
          "top.mem:Ravlen.Warning.UnknownBehaviour"}},
        {"ALL anywhere in the list empties it",
         {textValue(RavlenTrace::kFilterTags, "unpredictable ALL imp_def")},
         allButWhy},
        {"two tags", {textValue(RavlenTrace::kFilterTags, "imp_def\tunpredictable")}, allButWhy},
        {"wildcard pattern suppresses components ending in .cpu and one character",
         {textValue(RavlenTrace::kSuppressSources, "*.cpu?")},
         {"top.mem:Ravlen.Info.ImpDef", "top.mem:Ravlen.Warning.UnknownBehaviour"}},
        {"component path and event name suppress one event",
         {textValue(RavlenTrace::kSuppressSources, "top.cpu0.UnknownBehaviour")},
         {"top.cpu0:Ravlen.Info.ImpDef", "top.cpu1:Ravlen.Info.ImpDef", "top.cpu1:Ravlen.Warning.UnknownBehaviour",
          "top.mem:Ravlen.Info.ImpDef", "top.mem:Ravlen.Warning.UnknownBehaviour"}},
        {"no suppressed category shows Why",
         {textValue(RavlenTrace::kSuppressCategories, ""), textValue(RavlenTrace::kSuppressSources, "top.cpu*")},
         {"top.mem:Ravlen.Info.ImpDef", "top.mem:Ravlen.Warning.UnknownBehaviour", "top.mem:Ravlen.Why.Reason"}},
        {"category patterns",
         {textValue(RavlenTrace::kSuppressCategories, "W*")},
         {"top.cpu0:Ravlen.Info.ImpDef", "top.cpu1:Ravlen.Info.ImpDef", "top.mem:Ravlen.Info.ImpDef"}},
    };
    for (FilterCase const& c : cases) {
        SCOPED_TRACE(c.what);
        TestSystem system;
        addFilterSources(system);
        auto* const trace = new RavlenTrace("ravlen", static_cast<uint32_t>(c.values.size()), c.values.data(), true);
        ASSERT_EQ(vexal::VOKA_STATUS_OK, trace->RegisterSimulation(&system));
        EXPECT_EQ(c.expected, registered(*trace));
        trace->Release();
    }
}

TEST(RavlenTraceFilters, InactiveInstanceRegistersNothing)
{
    TestSystem system;
    addFilterSources(system);
    auto* const trace = new RavlenTrace("ravlen", 0, nullptr, false);
    EXPECT_EQ(vexal::VOKA_STATUS_OK, trace->RegisterSimulation(&system));
    EXPECT_TRUE(trace->sources().empty());
    trace->Release();
}

TEST(RavlenTraceRegistration, RefusesSimulationWithoutSystemTrace)
{
    struct NoTrace : vexal::Plexon
    {
        vexal::Plexon* ObtainInterface(char const*, uint32_t, uint32_t*) override { return nullptr; }
    } none;
    auto* const trace = new RavlenTrace("ravlen", 0, nullptr, true);
    EXPECT_EQ(vexal::VOKA_STATUS_IllegalArgument, trace->RegisterSimulation(nullptr));
    EXPECT_EQ(vexal::VOKA_STATUS_IllegalArgument, trace->RegisterSimulation(&none));
    EXPECT_EQ(trace, trace->ObtainInterface("PluginInstance0", 1, nullptr));
    EXPECT_STREQ("ravlen", trace->GetName());
    trace->Release();
}

TEST(RavlenTraceRegistration, ReportsSourceAcceptingNeitherCallbackNorDump)
{
    TestSystem system;
    system.add("top.cpu0", "Ravlen.Warning.UnknownBehaviour", "Unpredictable").refuseRegistration = true;
    system.add("top.cpu0", "Ravlen.Info.ImpDef", "Implementation defined");
    auto* const trace = new RavlenTrace("ravlen", 0, nullptr, true);
    testing::internal::CaptureStderr();
    EXPECT_EQ(vexal::VOKA_STATUS_OK, trace->RegisterSimulation(&system));
    EXPECT_EQ("RavlenTrace: Error: Can neither register a callback nor can trigger a state dump on trace source "
              "top.cpu0.Ravlen.Warning.UnknownBehaviour\n",
              testing::internal::GetCapturedStderr());
    EXPECT_EQ(std::set<std::string>{"top.cpu0:Ravlen.Info.ImpDef"}, registered(*trace));
    trace->Release();
}

TEST(RavlenTraceRegistration, ReleaseLeavesNoCallbackRegistered)
{
    TestSystem system;
    addFilterSources(system);
    auto* const trace = new RavlenTrace("ravlen", 0, nullptr, true);
    ASSERT_EQ(vexal::VOKA_STATUS_OK, trace->RegisterSimulation(&system));
    std::size_t before = 0;
    for (auto const& component : system.components)
        for (auto const& source : component->sources)
            before += source->callbackCount();
    EXPECT_EQ(6u, before);
    trace->Release();
    for (auto const& component : system.components)
        for (auto const& source : component->sources) {
            SCOPED_TRACE(source->GetName());
            EXPECT_EQ(0u, source->callbackCount());
        }
}

struct LineCase
{
    char const* what;
    std::vector<std::string> paths;
    char const* description;
    std::vector<uint32_t> keys;
    bool suppressRepeated;
    char const* expected;
};

/// Fires one event per key on the warning source of each path in turn and
/// returns what the trace file holds afterwards.
std::string renderLines(LineCase const& c)
{
    TraceFile file;
    TestSystem system;
    std::vector<FieldRow> const fields = {{"KEY", RUVO::v1::kFieldUnsigned, 4, 8, {}},
                                          {"value", RUVO::v1::kFieldUnsigned, 4, 12, {}}};
    for (std::string const& path : c.paths)
        system.add(path, "Ravlen.Warning.UnknownBehaviour", c.description, fields);
    std::vector<vexal::VOKAParameterValue_t> const values = {
        textValue(RavlenTrace::kTraceFile, file.path.c_str()),
        flagValue(RavlenTrace::kSuppressRepeated, c.suppressRepeated)};
    auto* const trace = new RavlenTrace("ravlen", static_cast<uint32_t>(values.size()), values.data(), true);
    EXPECT_EQ(vexal::VOKA_STATUS_OK, trace->RegisterSimulation(&system));
    for (uint32_t key : c.keys)
        for (auto const& component : system.components) {
            Record const record{0, key, key + 0x100};
            component->sources.front()->fire(&record);
        }
    trace->Release();
    return readFile(file.path);
}

TEST(RavlenTraceLines, ShortNamesRepeatsAndLayout)
{
    LineCase const cases[] = {
        {"two processors get short names",
         {"top.cpu0", "top.cpu1"},
         "Unpredictable access",
         {1},
         true,
         "Warning: cpu0.UnknownBehaviour: Unpredictable access KEY=0x00000001 value=0x00000101\n"
         "Warning: cpu1.UnknownBehaviour: Unpredictable access KEY=0x00000001 value=0x00000101\n"},
        {"one component has no short name",
         {"top.cpu0"},
         "Unpredictable access",
         {7},
         true,
         "Warning: UnknownBehaviour: Unpredictable access KEY=0x00000007 value=0x00000107\n"},
        {"a key already seen prints nothing",
         {"top.cpu0"},
         "U",
         {5, 5, 6, 5},
         true,
         "Warning: UnknownBehaviour: U KEY=0x00000005 value=0x00000105\n"
         "Warning: UnknownBehaviour: U KEY=0x00000006 value=0x00000106\n"},
        {"suppress_repeated off prints every event",
         {"top.cpu0"},
         "U",
         {5, 5},
         false,
         "Warning: UnknownBehaviour: U KEY=0x00000005 value=0x00000105\n"
         "Warning: UnknownBehaviour: U KEY=0x00000005 value=0x00000105\n"},
        {"the primary key replaces KEY",
         {"top.cpu0"},
         "U\nPRIMARY KEY value",
         {5, 5, 6},
         true,
         "Warning: UnknownBehaviour: U KEY=0x00000005 value=0x00000105\n"
         "Warning: UnknownBehaviour: U KEY=0x00000006 value=0x00000106\n"},
        {"an unknown primary key prints every event",
         {"top.cpu0"},
         "U\nPRIMARY KEY missing",
         {5, 5},
         true,
         "Warning: UnknownBehaviour: U KEY=0x00000005 value=0x00000105\n"
         "Warning: UnknownBehaviour: U KEY=0x00000005 value=0x00000105\n"},
    };
    for (LineCase const& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.expected, renderLines(c));
    }
}

TEST(RavlenTraceLines, SupplementalEventFollowsMainVerdict)
{
    TraceFile file;
    TestSystem system;
    std::vector<FieldRow> const fields = {{"KEY", RUVO::v1::kFieldUnsigned, 4, 8, {}},
                                          {"value", RUVO::v1::kFieldUnsigned, 4, 12, {}}};
    TestSource& main = system.add("top.cpu0", "Ravlen.Warning.Access", "Access", fields);
    TestSource& extra = system.add("top.cpu0", "Ravlen.Warning.Access#Detail", "DISPLAY detail %{value}", fields);
    std::vector<vexal::VOKAParameterValue_t> const values = {textValue(RavlenTrace::kTraceFile, file.path.c_str())};
    auto* const trace = new RavlenTrace("ravlen", 1, values.data(), true);
    ASSERT_EQ(vexal::VOKA_STATUS_OK, trace->RegisterSimulation(&system));
    for (uint32_t key : {1u, 1u, 2u}) {
        Record const record{0, key, key + 0x10};
        main.fire(&record);
        extra.fire(&record);
    }
    trace->Release();
    EXPECT_EQ("Warning: Access: Access KEY=0x00000001 value=0x00000011\n"
              "    detail 0x00000011\n"
              "Warning: Access: Access KEY=0x00000002 value=0x00000012\n"
              "    detail 0x00000012\n",
              readFile(file.path));
}

TEST(RavlenTraceLines, SupplementalEventBeforeItsMainEventIsAlwaysPrinted)
{
    TraceFile file;
    TestSystem system;
    std::vector<FieldRow> const fields = {{"KEY", RUVO::v1::kFieldUnsigned, 4, 8, {}},
                                          {"value", RUVO::v1::kFieldUnsigned, 4, 12, {}}};
    TestSource& main = system.add("top.cpu0", "Ravlen.Warning.Access", "Access", fields);
    TestSource& extra = system.add("top.cpu0", "Ravlen.Warning.Access#Detail", "DISPLAY detail %{value}", fields);
    std::vector<vexal::VOKAParameterValue_t> const values = {textValue(RavlenTrace::kTraceFile, file.path.c_str())};
    auto* const trace = new RavlenTrace("ravlen", 1, values.data(), true);
    ASSERT_EQ(vexal::VOKA_STATUS_OK, trace->RegisterSimulation(&system));
    Record const first{0, 1, 0x21};
    extra.fire(&first);
    main.fire(&first);
    main.fire(&first);
    extra.fire(&first);
    trace->Release();
    EXPECT_EQ("    detail 0x00000021\n"
              "Warning: Access: Access KEY=0x00000001 value=0x00000021\n"
              "    detail 0x00000021\n",
              readFile(file.path));
}

/// What an independent reader makes of a trace file: per line the category,
/// the short component name with the event, and the key as a number.
constexpr char const kTraceReader[] = R"PY(
import re, sys
data = open(sys.argv[1], "rb").read()
assert data.endswith(b"\n"), "last line not terminated"
for line in data.decode("ascii").split("\n")[:-1]:
    m = re.fullmatch(r"(\w+): ((?:\w+\.)?\w+): (.*) KEY=0x([0-9a-f]{8}) value=0x([0-9a-f]{8})", line)
    assert m, line
    print(m.group(1), m.group(2), int(m.group(4), 16), int(m.group(5), 16))
)PY";

TEST(RavlenTraceOutput, TraceFileReadByIndependentReader)
{
    TraceFile file;
    TestSystem system;
    std::vector<FieldRow> const fields = {{"KEY", RUVO::v1::kFieldUnsigned, 4, 8, {}},
                                          {"value", RUVO::v1::kFieldUnsigned, 4, 12, {}}};
    for (char const* path : {"top.cpu0", "top.cpu1"})
        system.add(path, "Ravlen.Warning.UnknownBehaviour", "Unpredictable access", fields);
    std::vector<vexal::VOKAParameterValue_t> const values = {textValue(RavlenTrace::kTraceFile, file.path.c_str())};
    auto* const trace = new RavlenTrace("ravlen", 1, values.data(), true);
    ASSERT_EQ(vexal::VOKA_STATUS_OK, trace->RegisterSimulation(&system));
    for (uint32_t key : {9u, 9u, 10u})
        for (auto const& component : system.components) {
            Record const record{0, key, key * 2};
            component->sources.front()->fire(&record);
        }
    trace->Release();

    TraceFile script;
    {
        std::ofstream out(script.path);
        out << kTraceReader;
    }
    std::string output;
    if (std::FILE* pipe = popen(("python3 '" + script.path + "' '" + file.path + "' 2>&1").c_str(), "r")) {
        char buffer[256];
        std::size_t count;
        while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output.append(buffer, count);
        EXPECT_EQ(0, pclose(pipe));
    }
    EXPECT_EQ("Warning cpu0.UnknownBehaviour 9 18\n"
              "Warning cpu1.UnknownBehaviour 9 18\n"
              "Warning cpu0.UnknownBehaviour 10 20\n"
              "Warning cpu1.UnknownBehaviour 10 20\n",
              output);
}

TEST(RavlenTraceOutput, UnopenableTraceFileIsReportedAndStandardOutputUsed)
{
    TestSystem system;
    system.add("top.cpu0", "Ravlen.Warning.UnknownBehaviour", "U");
    std::vector<vexal::VOKAParameterValue_t> const values = {
        textValue(RavlenTrace::kTraceFile, "/nonexistent-ravlen-dir/trace.txt")};
    ChildSplitResult const result = runInChildSplit([&] {
        auto* const trace = new RavlenTrace("ravlen", 1, values.data(), true);
        trace->RegisterSimulation(&system);
        Record const record{0, 3, 0};
        system.components.front()->sources.front()->fire(&record);
        trace->Release();
        return 0;
    });
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(0, result.status);
    EXPECT_EQ("RavlenTrace: Error: Cannot open trace file /nonexistent-ravlen-dir/trace.txt (No such file or "
              "directory); messages go to the standard output\n",
              result.err);
    EXPECT_EQ("Warning: UnknownBehaviour: U KEY=0x00000003\n", result.out);
}

TEST(RavlenTraceOutput, ExitOnFirstOutputEndsWithStatusOneAfterTheLine)
{
    TraceFile file;
    TestSystem system;
    system.add("top.cpu0", "Ravlen.Warning.UnknownBehaviour", "U");
    std::vector<vexal::VOKAParameterValue_t> const values = {textValue(RavlenTrace::kTraceFile, file.path.c_str()),
                                                             flagValue(RavlenTrace::kExitOnFirstOutput, true)};
    ChildResult const result = runInChild([&] {
        auto* const trace = new RavlenTrace("ravlen", 2, values.data(), true);
        trace->RegisterSimulation(&system);
        for (uint32_t key : {1u, 2u}) {
            Record const record{0, key, 0};
            system.components.front()->sources.front()->fire(&record);
        }
        trace->Release();
        return 0;
    });
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(1, result.status);
    EXPECT_EQ("", result.output);
    EXPECT_EQ("Warning: UnknownBehaviour: U KEY=0x00000001\n", readFile(file.path));
}

}  // namespace
