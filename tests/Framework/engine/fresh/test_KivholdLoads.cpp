// Application and data loads of an exported subsystem, and its parameters
// beyond the plain ones: unsigned ranges, hidden descriptions, wildcard
// parameters with their generator, values that come too late.

#include "Framework/engine/Kivhold.h"
#include "Framework/engine/SimulationEngine.h"
#include "Framework/zg/parameters/Params.h"

#include "tests/Framework/engine/EngineTestSupport.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using engine_test::controller;
using engine_test::FaultSubsystem;
using engine_test::startEngine;
using engine_test::warnings;

/// Makes "lane<i>.width" for i below the value of "lanes"; more than four
/// lanes is an error.
class LaneGenerator : public zg::DependentParameterGenerator
{
public:
    void generate(std::vector<vexal::VOKAParameterInfo_t>& output, std::ostream& errors, zg::Params const& params,
                  zg::Params const& wildcardParams) override
    {
        seenWildcards = wildcardParams;
        int const lanes = std::stoi(params.at("lanes"));
        if (lanes > 4) {
            errors << "too many lanes: " << lanes << '\n';
            return;
        }
        for (int lane = 0; lane < lanes; ++lane) {
            vexal::VOKAParameterInfo_t info{};
            info.id = static_cast<std::uint32_t>(10 + lane);
            vexal::copyVOKAText(info.name, ("lane" + std::to_string(lane) + ".width").c_str());
            vexal::copyVOKAText(info.description, "a lane's width");
            info.dataType = vexal::VOKA_PARAM_INT;
            info.minValue = 1;
            info.maxValue = 64;
            info.defaultValue = 8;
            output.push_back(info);
        }
    }
    zg::Params seenWildcards;
};

// ---- Applications ----

TEST(KivholdLoads, LoadsWaitForTheFirstResetAndThenRunAtOnce)
{
    startEngine();
    FaultSubsystem platform;
    zg_test::TempDir dir;
    std::string const file = dir.write("early.bin", "early");
    platform.kiv().loadApplication("core1", "early.elf");
    platform.kiv().loadData("mem", file, "0x10");
    EXPECT_TRUE(platform.targets->core(1).bypassCommands.empty());
    EXPECT_TRUE(platform.targets->mem().writes.empty());
    platform.elaborate();
    EXPECT_EQ((std::vector<std::string>{"LoadApp:early.elf"}), platform.targets->core(1).bypassCommands);
    ASSERT_EQ(1u, platform.targets->mem().writes.size());
    EXPECT_EQ(0x10u, platform.targets->mem().writes[0].address);
    EXPECT_TRUE(warnings("load data failed").empty());
    // Once ready a load runs at once, and the queues stay empty.
    platform.kiv().loadApplication("core3", "late.elf");
    EXPECT_EQ((std::vector<std::string>{"LoadApp:late.elf"}), platform.targets->core(3).bypassCommands);
    platform.kiv().loadPendingApplicationsAndData();
    EXPECT_EQ(1u, platform.targets->core(1).bypassCommands.size());
}

// A queued load that cannot be made ends the run before it starts, as failed;
// the others queued still run.
TEST(KivholdLoads, QueuedLoadThatFailsEndsTheRun)
{
    startEngine();
    FaultSubsystem platform;
    platform.kiv().loadData("core2", "/nonexistent/early.bin", "0x10");
    platform.kiv().loadApplication("core1", "early.elf");
    platform.elaborate();
    EXPECT_EQ((std::vector<std::string>{"'/nonexistent/early.bin': cannot open file"}), warnings("load data failed"));
    EXPECT_EQ((std::vector<std::string>{"LoadApp:early.elf"}), platform.targets->core(1).bypassCommands);
    qor::SimulationEngine const* const engine = qor::SimulationEngine::findSimulationEngine();
    ASSERT_NE(nullptr, engine);
    EXPECT_TRUE(engine->stopRequested());
    EXPECT_TRUE(engine->runFailed());
}

// A folder opens but cannot be read: refused as a file that does not open,
// never loaded as an empty file.
TEST(KivholdLoads, AFolderToLoadIsRefusedAsAFileThatDoesNotOpen)
{
    startEngine();
    FaultSubsystem platform;
    zg_test::TempDir dir;
    platform.kiv().loadData("mem", dir.path(), "0x10");
    platform.elaborate();
    EXPECT_EQ((std::vector<std::string>{"'" + dir.path() + "': cannot open file"}), warnings("load data failed"));
    EXPECT_TRUE(platform.targets->mem().writes.empty());
    qor::SimulationEngine const* const engine = qor::SimulationEngine::findSimulationEngine();
    ASSERT_NE(nullptr, engine);
    EXPECT_TRUE(engine->runFailed());
}

TEST(KivholdLoads, TerminatedSubsystemRunsNoQueuedLoad)
{
    startEngine();
    FaultSubsystem platform;
    platform.kiv().loadApplication("core0", "never.elf");
    platform.base->before_end_of_elaboration();
    platform.base->end_of_elaboration();
    platform.kiv().terminate();
    platform.base->start_of_simulation();
    EXPECT_TRUE(platform.targets->core(0).bypassCommands.empty());
}

TEST(KivholdLoads, WildcardOverFourCoresLoadsTheFirstAndCopiesItsPC)
{
    startEngine();
    FaultSubsystem platform;
    platform.elaborate();
    platform.targets->core(0).pc = 0x80001000;
    platform.kiv().loadApplication("core*", "image.elf");
    EXPECT_EQ((std::vector<std::string>{"LoadApp:image.elf"}), platform.targets->core(0).bypassCommands);
    EXPECT_EQ(1, platform.targets->core(0).pcReads);
    EXPECT_EQ(0, platform.targets->core(0).pcWrites);
    for (std::size_t core = 1; core < 4; ++core) {
        SCOPED_TRACE(core);
        EXPECT_TRUE(platform.targets->core(core).bypassCommands.empty());
        EXPECT_EQ(1, platform.targets->core(core).pcWrites);
        EXPECT_EQ(0x80001000u, platform.targets->core(core).pc);
    }
    // "mem" executes no software: a pattern over everything leaves it out.
    platform.kiv().loadApplication("*", "all.elf");
    EXPECT_TRUE(platform.targets->mem().bypassCommands.empty());
    EXPECT_EQ(2u, platform.targets->core(0).bypassCommands.size());
    EXPECT_TRUE(warnings("target instance not found").empty());
}

TEST(KivholdLoads, OneMatchReadsNoProgramCounter)
{
    startEngine();
    FaultSubsystem platform;
    platform.elaborate();
    platform.kiv().loadApplication("core[2]*", "one.elf");
    EXPECT_EQ(1u, platform.targets->core(2).bypassCommands.size());
    EXPECT_EQ(0, platform.targets->core(2).pcReads);
}

struct PatternCase
{
    char const* pattern;
    char const* warning;  ///< nullptr: nothing reported
};

class KivholdApplicationPattern : public ::testing::TestWithParam<PatternCase>
{};

// Without "*" a pattern is one instance path, read literally.
TEST_P(KivholdApplicationPattern, UnmatchedPatternIsReportedUnlessItIsTheBareStar)
{
    startEngine();
    FaultSubsystem platform;
    platform.elaborate();
    platform.kiv().loadApplication(GetParam().pattern, "x.elf");
    std::vector<std::string> const expected =
        GetParam().warning == nullptr ? std::vector<std::string>{} : std::vector<std::string>{GetParam().warning};
    EXPECT_EQ(expected, warnings("target instance not found"));
    for (std::size_t core = 0; core < 4; ++core)
        EXPECT_TRUE(platform.targets->core(core).bypassCommands.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, KivholdApplicationPattern,
                         ::testing::Values(PatternCase{"core?", "'Meridan.core?' (application: 'x.elf')"},
                                           PatternCase{"core[0-3]", "'Meridan.core[0-3]' (application: 'x.elf')"},
                                           PatternCase{"gpu*", "'Meridan.gpu*' (application: 'x.elf')"},
                                           PatternCase{"mem*", "'Meridan.mem*' (application: 'x.elf')"}));

TEST(KivholdLoads, BareStarMatchingNothingIsSilent)
{
    startEngine();
    FaultSubsystem platform(nullptr, false);
    platform.elaborate();
    platform.kiv().loadApplication("*", "x.elf");
    EXPECT_TRUE(warnings("target instance not found").empty());
    // A malformed class matches nothing.
    platform.kiv().loadApplication("*[", "x.elf");
    EXPECT_EQ((std::vector<std::string>{"'Meridan.*[' (application: 'x.elf')"}), warnings("target instance not found"));
    for (std::size_t core = 0; core < 4; ++core)
        EXPECT_TRUE(platform.targets->core(core).bypassCommands.empty());
}

TEST(KivholdLoads, ProgramCounterThatCannotBeFetchedEndsTheLoad)
{
    startEngine();
    FaultSubsystem platform;
    platform.elaborate();
    platform.targets->core(0).failFeatures = true;
    platform.kiv().loadApplication("*", "x.elf");
    EXPECT_EQ((std::vector<std::string>{"'x.elf' (instance 'Meridan.core0'): cannot retrieve PC register"}),
              warnings("load application failed"));
    EXPECT_EQ(0, platform.targets->core(1).pcWrites);
}

TEST(KivholdLoads, FailingBypassReportsTheTargetsErrorText)
{
    startEngine();
    FaultSubsystem platform;
    platform.elaborate();
    platform.targets->core(0).failBypass = true;
    platform.kiv().loadApplication("core*", "bad.elf");
    EXPECT_EQ((std::vector<std::string>{"'bad.elf' (instance 'Meridan.core0'):\nbypass refused"}),
              warnings("load application failed"));
    EXPECT_EQ(0, platform.targets->core(1).pcWrites);
}

// ---- Data ----

struct DataCase
{
    char const* what;
    std::size_t bytes;
    char const* address;
    std::uint32_t space;
    std::uint64_t at;                 ///< address of the first write
    std::vector<std::size_t> blocks;  ///< sizes of the writes, in order
};

void PrintTo(DataCase const& c, std::ostream* out)
{
    *out << c.what;
}

class KivholdDataLoad : public ::testing::TestWithParam<DataCase>
{};

TEST_P(KivholdDataLoad, CopiesTheFileInBlocksOf512)
{
    startEngine();
    FaultSubsystem platform;
    platform.elaborate();
    zg_test::TempDir dir;
    std::string bytes(GetParam().bytes, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7);
    std::string const file = dir.write("data.bin", bytes);
    platform.kiv().loadData("mem", file, GetParam().address);
    std::vector<FaultTarget::Write> const& writes = platform.targets->mem().writes;
    ASSERT_EQ(GetParam().blocks.size(), writes.size());
    std::string copied;
    for (std::size_t i = 0; i < writes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(GetParam().blocks[i], writes[i].bytes.size());
        EXPECT_EQ(GetParam().space, writes[i].space);
        EXPECT_EQ(GetParam().at + 512 * i, writes[i].address);
        copied.append(writes[i].bytes.begin(), writes[i].bytes.end());
    }
    EXPECT_EQ(bytes, copied);
    EXPECT_TRUE(warnings("load data failed").empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, KivholdDataLoad,
                         ::testing::Values(DataCase{"TwoWholeBlocks", 1024, "0x100", 0, 0x100, {512, 512}},
                                           DataCase{"OneByteMore", 1025, "256", 0, 0x100, {512, 512, 1}},
                                           DataCase{"Empty", 0, "0", 0, 0, {}},
                                           DataCase{"SpaceByName", 10, "code:010", 7, 8, {10}},
                                           DataCase{"SpaceByNumber", 10, "0x7:0x20", 7, 0x20, {10}},
                                           DataCase{"EmptySpaceIsIdZero", 10, ":0x20", 0, 0x20, {10}}),
                         [](auto const& info) { return std::string(info.param.what); });

struct DataFault
{
    char const* what;
    void (*inject)(FaultTarget&);
    char const* address;
    char const* expected;  ///< with %F for the file name
};

void PrintTo(DataFault const& c, std::ostream* out)
{
    *out << c.what;
}

class KivholdDataFault : public ::testing::TestWithParam<DataFault>
{};

TEST_P(KivholdDataFault, IsReportedAndEndsTheLoad)
{
    startEngine();
    FaultSubsystem platform;
    platform.elaborate();
    zg_test::TempDir dir;
    std::string const file = dir.write("data.bin", std::string(1500, 'x'));
    GetParam().inject(platform.targets->mem());
    platform.kiv().loadData("mem", file, GetParam().address);
    std::string expected = GetParam().expected;
    expected.replace(expected.find("%F"), 2, file);
    EXPECT_EQ((std::vector<std::string>{expected}), warnings("load data failed"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KivholdDataFault,
    ::testing::Values(DataFault{"Features", [](FaultTarget& t) { t.failFeatures = true; }, "0",
                                "'%F': instance not found: 'Meridan.mem'"},
                      DataFault{"NoMemory", [](FaultTarget& t) { t.spaces.clear(); }, "0",
                                "'%F': instance 'Meridan.mem' has no memory"},
                      DataFault{"SpaceCount", [](FaultTarget& t) { t.dropSpaces = 1; }, "ram:0",
                                "'%F': instance 'Meridan.mem' reported 1 memory spaces while 2 was expected"},
                      DataFault{"UnknownSpace", [](FaultTarget&) {}, "rom:0",
                                "'%F': instance 'Meridan.mem': memory space not found: 'rom'"},
                      DataFault{"SecondBlockRefused", [](FaultTarget& t) { t.failWritesFrom = 1; }, "0x4000",
                                "'%F': instance 'Meridan.mem': error writing to memory at address 0x00004200"},
                      DataFault{"ShortWrite", [](FaultTarget& t) { t.shortWriteUnits = 100; }, "0x10",
                                "'%F': instance 'Meridan.mem': error writing to memory at address 0x00000010"}),
    [](auto const& info) { return std::string(info.param.what); });

TEST(KivholdLoads, DataForAnUnknownInstance)
{
    startEngine();
    FaultSubsystem platform;
    platform.elaborate();
    platform.kiv().loadData("dsp", "d.bin", "0");
    platform.kiv().loadData("*", "d.bin", "0");
    EXPECT_EQ((std::vector<std::string>{"'Meridan.dsp' (data: 'd.bin')"}), warnings("target instance not found"));
}

// ---- Parameters ----

TEST(KivholdParameters, UnsignedRangeAndHiddenDescription)
{
    startEngine();
    FaultSubsystem platform;
    qor::Kivhold& kiv = platform.kiv();
    EXPECT_EQ("18446744073709551615", kiv.params().at("wide"));
    EXPECT_TRUE(kiv.setParameter("wide", "0xFFFFFFFFFFFFFFFF", true));
    EXPECT_TRUE(kiv.setParameter("secret", "shown", true));
    std::vector<vexal::VOKAParameterInfo_t> infos;
    std::ostringstream errors;
    std::map<std::string, std::string> overrides;
    kiv.getStaticParameterInfos(infos, errors, overrides);
    std::vector<std::string> names;
    for (auto const& info : infos)
        names.emplace_back(info.name);
    EXPECT_EQ((std::vector<std::string>{"lanes", "wide"}), names);
    EXPECT_EQ("", errors.str());
}

TEST(KivholdParameters, InitTimeValueAfterConfigureIsRefused)
{
    startEngine();
    FaultSubsystem platform;
    platform.elaborate();
    EXPECT_FALSE(platform.kiv().setParameter("lanes", "3", true));
    EXPECT_EQ((std::vector<std::string>{"'lanes': cannot set init-time parameter"}), warnings("parameter error"));
    EXPECT_EQ("2", platform.kiv().params().at("lanes"));
}

TEST(KivholdParameters, WildcardValuesWaitForTheGenerator)
{
    startEngine();
    LaneGenerator generator;
    FaultSubsystem platform(&generator);
    qor::Kivhold& kiv = platform.kiv();
    EXPECT_TRUE(kiv.setParameter("lanes", "3", true));
    EXPECT_TRUE(kiv.setParameter("lane2.width", "16", true));
    EXPECT_EQ(0u, kiv.params().count("lane2.width"));
    EXPECT_FALSE(kiv.setParameter("lane2.height", "16", true));
    EXPECT_EQ((std::vector<std::string>{"'lane2.height': parameter not found"}), warnings("parameter error"));

    // Listing with overrides tries the generator without changing anything.
    std::vector<vexal::VOKAParameterInfo_t> infos;
    std::ostringstream errors;
    std::map<std::string, std::string> overrides{{"lanes", "1"}, {"lane7.width", "4"}, {"ghost", "1"}};
    kiv.getStaticParameterInfos(infos, errors, overrides);
    EXPECT_EQ("static parameter not found: ghost\n", errors.str());
    EXPECT_EQ("lane0.width", std::string(infos.back().name));
    EXPECT_EQ("4", generator.seenWildcards.at("lane7.width"));
    EXPECT_EQ("3", kiv.params().at("lanes"));

    platform.elaborate();
    EXPECT_EQ("16", kiv.params().at("lane2.width"));
    EXPECT_EQ("8", kiv.params().at("lane0.width"));
    EXPECT_NE(nullptr, kiv.topComponent());
}

struct GeneratorFault
{
    char const* what;
    char const* lanes;
    char const* wildcard;
    char const* value;
    char const* expected;
};

void PrintTo(GeneratorFault const& c, std::ostream* out)
{
    *out << c.what;
}

class KivholdGeneratorFault : public ::testing::TestWithParam<GeneratorFault>
{};

TEST_P(KivholdGeneratorFault, NoTopComponentIsMade)
{
    startEngine();
    LaneGenerator generator;
    FaultSubsystem platform(&generator);
    ASSERT_TRUE(platform.kiv().setParameter("lanes", GetParam().lanes, true));
    ASSERT_TRUE(platform.kiv().setParameter(GetParam().wildcard, GetParam().value, true));
    controller().reports.clear();
    platform.base->before_end_of_elaboration();
    EXPECT_EQ(nullptr, platform.kiv().topComponent());
    EXPECT_EQ((std::vector<std::string>{GetParam().expected}), warnings("parameter error"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KivholdGeneratorFault,
    ::testing::Values(GeneratorFault{"GeneratorError", "5", "lane0.width", "4", "too many lanes: 5\n"},
                      GeneratorFault{"NotProduced", "1", "lane3.width", "4", "'lane3.width': parameter not found"},
                      GeneratorFault{"OutOfRange", "1", "lane0.width", "65",
                                     "'lane0.width': value is out of range: '65'"}),
    [](auto const& info) { return std::string(info.param.what); });

// ---- Instances named as the engine lists them ----

// A load may name its instances with the subsystem's name in front, as the
// engine lists its targets; a glob pattern too.
TEST(KivholdLoads, InstancesAsTheEngineListsThem)
{
    startEngine();
    FaultSubsystem platform;
    platform.elaborate();
    platform.kiv().loadApplication("Meridan.core1", "listed.elf");
    platform.kiv().loadApplication("Meridan.core[3]*", "glob.elf");
    platform.kiv().loadApplication("Meridan.Meridan.core1", "twice.elf");
    EXPECT_EQ((std::vector<std::string>{"LoadApp:listed.elf"}), platform.targets->core(1).bypassCommands);
    EXPECT_EQ((std::vector<std::string>{"LoadApp:glob.elf"}), platform.targets->core(3).bypassCommands);
    EXPECT_EQ((std::vector<std::string>{"'Meridan.Meridan.Meridan.core1' (application: 'twice.elf')"}),
              warnings("target instance not found"));
}

}  // namespace
