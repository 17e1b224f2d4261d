// The factory chain as the plug-in manager sees it, in the static library and
// in libDorvik.so loaded from its file.
#include "plugins/text_trace/Dorvik.h"
#include "plugins/text_trace/DorvikPluginFactory.h"
#include "plugins/text_trace/DorvikV8.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace test_dorvik_factory {

using vexal::VOKAParameterInfo_t;

// The largest signed 64-bit value, 2^63 - 1, is the upper bound of the two instruction count
// parameters.
constexpr int64_t kMax63 = INT64_MAX;

// The descriptions as a caller of the factory receives them, typed from the
// parameter table: id, name, type (1 string, 2 bool, 3 int), default, range,
// run time.
struct Row
{
    // The id is not the row's index: ids run 0 to 24, then 101 to 111, then 201 to 205, so index
    // 25 holds id 101 and index 36 holds id 201.
    uint32_t id;
    char const* name;
    uint32_t type;
    // String parameters carry numbers here too: trace-file reports 1 and trace-inst-stem 0. Their
    // text default is compared separately, as defaultString.
    int64_t defaultValue;
    int64_t minValue;
    int64_t maxValue;
    uint32_t runTime;
};

// The order is part of the check, because records are compared by index and a lower level must
// report a prefix of this table: 25 rows, then 25 + 11 = 36, then 36 + 5 = 41. A new row belongs
// at the end of its id group, and the counts in the tests below move with it.
Row const kRows[] = {
    {0, "trace-file", 1, 1, 0, 1, 1},
    {1, "trace-file-per-comp", 2, 0, 0, 1, 0},
    {2, "trace-inst-stem", 1, 0, 0, 1, 0},
    {3, "trace_instructions", 2, 1, 0, 1, 0},
    {4, "trace_core_registers", 2, 1, 0, 1, 0},
    {5, "trace_vfp", 2, 1, 0, 1, 0},
    {6, "trace_mask_s_regs", 2, 0, 0, 1, 0},
    {7, "trace_cp15", 2, 1, 0, 1, 0},
    {8, "trace_loads_stores", 2, 1, 0, 1, 0},
    {9, "trace_tag_loads_stores", 2, 1, 0, 1, 0},
    {10, "trace_bus_accesses", 2, 0, 0, 1, 0},
    {11, "trace_events", 2, 1, 0, 1, 0},
    {12, "trace_branches", 2, 0, 0, 1, 0},
    {13, "trace_generic_events", 2, 0, 0, 1, 0},
    {14, "start-instruction-count", 3, 0, 0, kMax63, 0},
    {15, "end-instruction-count", 3, 0, 0, kMax63, 0},
    {16, "quantum-size", 3, 10000, 1, 2147483647, 0},
    {17, "loadstore-display-width", 3, 8, 0, 64, 0},
    {18, "updated-registers", 2, 0, 0, 1, 0},
    {19, "quiet", 2, 0, 0, 1, 0},
    {20, "unbuffered", 2, 0, 0, 1, 0},
    {21, "trace_aarch64_vfp_full_width", 2, 0, 0, 1, 0},
    {22, "instruction-count-is-per-target", 2, 1, 0, 1, 0},
    {23, "use_instr_cnt_as_timestamp", 2, 0, 0, 1, 0},
    {24, "use_inst_end_for_inst_counter", 2, 0, 0, 1, 0},
    {101, "trace_mmu", 2, 1, 0, 1, 0},
    {102, "trace_cache", 2, 1, 0, 1, 0},
    {103, "trace_dap", 2, 1, 0, 1, 0},
    {104, "trace_loads_store_memtype", 2, 0, 0, 1, 0},
    {105, "trace_memory", 2, 0, 0, 1, 0},
    {106, "trace_spe", 2, 1, 0, 1, 0},
    {107, "trace_atomic", 2, 1, 0, 1, 0},
    {108, "trace_bte", 2, 1, 0, 1, 0},
    {109, "trace_ete", 2, 1, 0, 1, 0},
    {110, "trace_gpt", 2, 1, 0, 1, 0},
    {111, "trace_hdbss", 2, 1, 0, 1, 0},
    {201, "trace_gicv3", 2, 1, 0, 1, 0},
    {202, "trace_gicv3_reads", 2, 0, 0, 1, 0},
    {203, "trace_gicv3_comms", 3, 0, 0, 7, 0},
    {204, "trace_gicv3_its", 2, 0, 0, 1, 0},
    {205, "trace_exception_reasons", 2, 1, 0, 1, 0},
};

// Compares the first count records with the first count rows, so count must not exceed the table's
// 41 rows. The display width default is passed in because it is the one value that differs between
// factory levels.
void expectRecords(VOKAParameterInfo_t const* infos, std::size_t count, int64_t displayWidthDefault)
{
    for (std::size_t i = 0; i < count; ++i) {
        Row const& row = kRows[i];
        VOKAParameterInfo_t const& info = infos[i];
        // Adds the parameter's name to a failure message, which would otherwise show two numbers
        // without telling which record they came from.
        SCOPED_TRACE(row.name);
        EXPECT_EQ(info.id, row.id);
        EXPECT_STREQ(info.name, row.name);
        EXPECT_EQ(static_cast<uint32_t>(info.dataType), row.type);
        EXPECT_EQ(info.defaultValue, row.id == 17 ? displayWidthDefault : row.defaultValue);
        EXPECT_EQ(info.minValue, row.minValue);
        EXPECT_EQ(info.maxValue, row.maxValue);
        EXPECT_EQ(info.isRunTime, row.runTime);
        EXPECT_STREQ(info.defaultString, "");
        // The four bytes between isRunTime and minValue travel as zeros.
        unsigned char const* const bytes = reinterpret_cast<unsigned char const*>(&info);
        // Offset 2060 follows from the record's layout, whose total size the first test pins to
        // 3112 bytes. A record filled in without clearing its padding fails here.
        EXPECT_EQ(std::memcmp(bytes + 2060, "\0\0\0\0", 4), 0);
    }
}

// Checks the top level factory's full set of records, two descriptions to the letter, and its
// answer to a null array.
TEST(DorvikFactory, ReportsTheFortyOneParametersInLevelOrder)
{
    static_assert(sizeof(VOKAParameterInfo_t) == 3112, "the description record crosses the plug-in boundary");
    DorvikV8PluginFactory& factory = dorvikPluginFactory();
    ASSERT_EQ(factory.GetNumberOfParameters(), 41u);
    // GetParameterInfos receives no length, so the array must have room for as many records as
    // GetNumberOfParameters reports.
    std::vector<VOKAParameterInfo_t> infos(41);
    ASSERT_EQ(factory.GetParameterInfos(infos.data()), vexal::VOKA_STATUS_OK);
    expectRecords(infos.data(), 41, 8);
    EXPECT_STREQ(infos[0].description,
                 "Trace output file. The default is an empty string, which means stdout unless RUVO_PELLAM_LOG is "
                 "set. STDOUT means stdout. STDERR means stderr. Setting this parameter at runtime causes the current "
                 "trace file to be flushed and closed and a new one to be opened. Writing at runtime, STDOUT, "
                 "STDERR, and RUVO_PELLAM_LOG are not supported when trace-file-per-comp=1.");
    // Index 38 is id 203, two after the first id of the 200 group at index 36. Its maximum of 7 is
    // the sum of the three bits named in the text, 1 + 2 + 4.
    EXPECT_STREQ(infos[38].description, "Trace GICv3 communications between cores and distributor. Bitfield; 1 = "
                                        "trace CPU; 2 = trace RD0; 4 = trace internal");
    EXPECT_EQ(factory.GetParameterInfos(nullptr), vexal::VOKA_STATUS_IllegalArgument);
    EXPECT_STREQ(factory.GetType(), "TRACE");
}

// Each lower factory is built directly and must report its own shorter prefix of the table, with a
// display width default of 4.
TEST(DorvikFactory, LowerLevelsReportTheirOwnRecords)
{
    DorvikPluginFactory base;
    ASSERT_EQ(base.GetNumberOfParameters(), 25u);
    std::vector<VOKAParameterInfo_t> infos(25);
    ASSERT_EQ(base.GetParameterInfos(infos.data()), vexal::VOKA_STATUS_OK);
    // Only the top level reports the display width's default as 8.
    expectRecords(infos.data(), 25, 4);

    DorvikPirnPluginFactory pirn;
    ASSERT_EQ(pirn.GetNumberOfParameters(), 36u);
    // assign replaces the 25 records left from the base factory with fresh ones, so an earlier
    // result cannot satisfy the comparison.
    infos.assign(36, VOKAParameterInfo_t());
    ASSERT_EQ(pirn.GetParameterInfos(infos.data()), vexal::VOKA_STATUS_OK);
    expectRecords(infos.data(), 36, 4);
    EXPECT_EQ(pirn.GetParameterInfos(nullptr), vexal::VOKA_STATUS_IllegalArgument);
}

// A request for revision 0 or 1 is answered, revision 2 gives null. The revision argument may be
// null; when it is given, it receives the revision offered, here 1 in place of the 7 set
// beforehand.
TEST(DorvikFactory, AnswersPluginFactory0UpToRevisionOne)
{
    DorvikV8PluginFactory& factory = dorvikPluginFactory();
    uint32_t revision = 7;
    // The interface comes back as a Plexon pointer, so the factory is converted to the same base
    // before the addresses are compared.
    EXPECT_EQ(factory.ObtainInterface("PluginFactory0", 0, &revision), static_cast<vexal::Plexon*>(&factory));
    EXPECT_EQ(revision, 1u);
    EXPECT_EQ(factory.ObtainInterface("PluginFactory0", 1, nullptr), static_cast<vexal::Plexon*>(&factory));
    EXPECT_EQ(factory.ObtainInterface("PluginFactory0", 2, nullptr), nullptr);
    auto* registry =
        dynamic_cast<vexal::PlexonRegistryIF*>(factory.ObtainInterface("vexal.PlexonRegistry", 0, nullptr));
    ASSERT_NE(registry, nullptr);
    EXPECT_STREQ(registry->GetName(), "DorvikPluginFactory");
    EXPECT_EQ(factory.ObtainInterface("vexal.Plexon", 0, nullptr), static_cast<vexal::Plexon*>(registry));
}

TEST(DorvikFactory, InstantiatesAnInstanceAnsweringItsThreeFaces)
{
    vexal::Plexon* plexon = dorvikPluginFactory().Instantiate("TRACE.pellam", 0, nullptr);
    ASSERT_NE(plexon, nullptr);
    uint32_t revision = 0;
    // The static_cast relies on the interface name: the returned Plexon must be the base of the
    // interface asked for. That is why the name and the cast type have to change together.
    auto* instance = static_cast<RUVO::v1::PluginInstance*>(plexon->ObtainInterface("PluginInstance0", 1, &revision));
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(revision, 1u);
    EXPECT_STREQ(instance->GetName(), "TRACE.pellam");
    // The deepest level, whatever level's factory the manager holds.
    EXPECT_NE(dynamic_cast<DorvikV8*>(instance), nullptr);
    EXPECT_NE(plexon->ObtainInterface("ParameterInterface0", 0, nullptr), nullptr);
    EXPECT_NE(plexon->ObtainInterface("ToggleRUVOInterface", 0, nullptr), nullptr);
    auto* registry =
        dynamic_cast<vexal::PlexonRegistryIF*>(plexon->ObtainInterface("vexal.PlexonRegistry", 0, nullptr));
    ASSERT_NE(registry, nullptr);
    EXPECT_STREQ(registry->GetName(), "Dorvik");
    EXPECT_TRUE(instance->SupportsRegistrationPhase(0));
    EXPECT_FALSE(instance->SupportsRegistrationPhase(8));
    // Phase 8 is not supported, as the line before shows, yet a list that contains it is still
    // accepted.
    EXPECT_EQ(instance->SetRegistrationPhases({0, 1, 8}), vexal::VOKA_STATUS_OK);
    // The instance is held by a raw pointer, so it is given back by hand and not used afterwards.
    instance->Release();
}

// libDorvik.so as the plug-in manager loads it: both entries give the one
// factory, on every call.
TEST(DorvikLibrary, BothEntriesGiveTheSameFactory)
{
    // RTLD_NOW resolves the library's symbols at load, so an unresolved one fails here and not at
    // a later call. RTLD_LOCAL keeps its symbols out of the global scope, which helps to keep its
    // factory apart from the one linked into this program.
    void* library = dlopen(DORVIK_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    using Entry = vexal::Plexon* (*)();
    // dlsym looks the entries up by their plain names, so both have to be exported unmangled.
    auto getPlexon = reinterpret_cast<Entry>(dlsym(library, "GetPlexon"));
    auto dorvikGetPlexon = reinterpret_cast<Entry>(dlsym(library, "Dorvik_GetPlexon"));
    ASSERT_NE(getPlexon, nullptr);
    ASSERT_NE(dorvikGetPlexon, nullptr);
    vexal::Plexon* const first = getPlexon();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(getPlexon(), first);
    EXPECT_EQ(dorvikGetPlexon(), first);
    // The library's own factory, not the one this program links.
    EXPECT_NE(first, static_cast<vexal::Plexon*>(&dorvikPluginFactory()));
    auto* factory = static_cast<RUVO::v1::PluginFactory*>(first->ObtainInterface("PluginFactory0", 1, nullptr));
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(factory->GetNumberOfParameters(), 41u);
    std::vector<VOKAParameterInfo_t> infos(41);
    ASSERT_EQ(factory->GetParameterInfos(infos.data()), vexal::VOKA_STATUS_OK);
    // At index 17 the library must give a default of 8, which shows that it exports the top level
    // factory and not a lower one.
    EXPECT_STREQ(infos[17].name, "loadstore-display-width");
    EXPECT_EQ(infos[17].defaultValue, 8);
    EXPECT_EQ(infos[17].maxValue, 64);
    factory->Release();
    // After a Release the entry still hands out the same pointer, so releasing the factory does
    // not end it.
    EXPECT_EQ(getPlexon(), first);
    // The library is closed last because first and factory point to an object that lives in it.
    dlclose(library);
}

}  // namespace test_dorvik_factory
