// The engine's parameter routing (subsystems, external targets, the debug
// protocol's form) and its start-up actions: breakpoints and program
// counters before the run, memory dumps at its end.

#include "Framework/engine/Kivhold.h"
#include "Framework/engine/SimulationEngine.h"
#include "Framework/engine/StartupOptions.h"
#include "Framework/tavi/TaviErrorCode.h"
#include "Framework/tavi/TaviValue.h"

#include "tests/Framework/engine/EngineTestSupport.h"
#include "tests/support/FaultTarget.h"
#include "tests/support/TempDir.h"

#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using engine_test::contentOf;
using engine_test::controller;
using engine_test::FaultSubsystem;
using engine_test::startEngine;
using engine_test::Subsystem;
using engine_test::warnings;
namespace tq = tavi::q0lyn;

// ---- Parameters ----

TEST(EngineParameters, StarWithoutSubsystemsIsTakenAndFirstRefusalEndsTheFanOut)
{
    qor::SimulationEngine* engine = startEngine();
    EXPECT_TRUE(engine->setParameter("*.foo", "1"));
    Subsystem first("A");
    Subsystem second("B");
    EXPECT_FALSE(engine->setParameter("*.scale", "101"));
    EXPECT_EQ((std::vector<std::string>{"'scale': value is out of range: '101'"}), warnings("parameter error"));
    EXPECT_TRUE(engine->setParameter("*.scale", "42"));
    EXPECT_EQ("42", first.kiv().params().at("scale"));
    EXPECT_EQ("42", second.kiv().params().at("scale"));
}

TEST(EngineParameters, SingleSubsystemNames)
{
    qor::SimulationEngine* engine = startEngine();
    engine->setSingleKiv();
    Subsystem subsystem("Meridan");
    EXPECT_TRUE(engine->setParameter("cpu.clock", "7"));
    EXPECT_EQ("7", subsystem.kiv().params().at("cpu.clock"));
    EXPECT_TRUE(engine->setParameter("Meridan.cpu.clock", "8"));
    EXPECT_EQ("8", subsystem.kiv().params().at("cpu.clock"));
    EXPECT_FALSE(engine->setParameter("Meridan", "1"));
    EXPECT_FALSE(engine->setParameter("MeridanX.y", "1"));
    EXPECT_EQ((std::vector<std::string>{"'': parameter not found", "'MeridanX.y': parameter not found"}),
              warnings("parameter error"));
}

/// An external target "a.b" with one integer parameter "c" (0 to 100).
class ParameterTarget : public FakeVOKA
{
public:
    explicit ParameterTarget(bool runTime)
        : info_(7, "c", vexal::VOKA_PARAM_INT, "a number", runTime ? 1 : 0, 0, 100, 3, "")
    {
    }
    vexal::Plexon* ObtainInterface(char const* name, uint32_t, uint32_t*) override
    {
        return std::strcmp(name, vexal::VOKA::IFNAME()) == 0 ? this : nullptr;
    }
    R VOKAGetTargetInfo(vexal::VOKATargetInfo_t* info) override
    {
        *info = vexal::VOKATargetInfo_t(0, "Outside", "a.b", "1", "", "", 1, false, 0, "", 0, "", false);
        return vexal::VOKA_STATUS_OK;
    }
    R VOKAGetParameters(uint32_t start, uint32_t count, uint32_t* delivered, vexal::VOKAParameterInfo_t* out) override
    {
        *delivered = 0;
        if (start == 0 && count > 0) {
            out[0] = info_;
            *delivered = 1;
        }
        return vexal::VOKA_STATUS_OK;
    }
    R VOKAGetParameterInfo(char const* name, vexal::VOKAParameterInfo_t* out) override
    {
        asked.emplace_back(name);
        if (std::strcmp(name, "c") != 0)
            return vexal::VOKA_STATUS_IllegalArgument;
        *out = info_;
        return vexal::VOKA_STATUS_OK;
    }
    R VOKASetParameters(uint32_t count, vexal::VOKAParameterValue_t* values, vexal::VOKAFactoryErrorMessage_t*) override
    {
        for (uint32_t i = 0; i < count; ++i)
            set.push_back(values[i].intValue);
        return vexal::VOKA_STATUS_OK;
    }

    std::vector<std::string> asked;
    std::vector<std::int64_t> set;

private:
    vexal::VOKAParameterInfo_t info_;
};

TEST(EngineParameters, ExternalTargetSplitsAtTheLastPoint)
{
    qor::SimulationEngine* engine = startEngine();
    // The engine keeps both until the process ends.
    static ParameterTarget target(false);
    static vexal::VOKATargetInfo_t record(0, "Outside", "a.b", "1", "", "", 1, false, 0, "", 0, "", false);
    engine->registerTarget(&record, &target, true);
    EXPECT_TRUE(engine->setParameter("a.b.c", "0x10"));
    EXPECT_EQ((std::vector<std::string>{"c"}), target.asked);
    EXPECT_EQ((std::vector<std::int64_t>{16}), target.set);
    EXPECT_FALSE(engine->setParameter("a.b.c", "101"));
    EXPECT_EQ((std::vector<std::string>{"'a.b.c': value is out of range: '101'"}), warnings("parameter error"));
    // The target's parameters are listed under its own instance name.
    bool listed = false;
    for (vexal::VOKAParameterInfo_t const& info : engine->getParameterInfos())
        listed = listed || std::string(info.name) == "a.b.c";
    EXPECT_TRUE(listed);
    EXPECT_FALSE(engine->setExternalParameter("a.b", "1"));
    EXPECT_FALSE(engine->setExternalParameter("x.c", "1"));
    EXPECT_EQ((std::vector<std::string>{"'a.b'", "'x.c'"}), warnings("target instance not found"));
}

TEST(EngineParameters, InitTimeTargetParameterIsRefusedOnceResetHasBegun)
{
    qor::SimulationEngine* engine = startEngine();
    // The engine keeps both until the process ends.
    static ParameterTarget target(false);
    static vexal::VOKATargetInfo_t record(0, "Outside", "a.b", "1", "", "", 1, false, 0, "", 0, "", false);
    engine->registerTarget(&record, &target, true);
    Subsystem subsystem;
    EXPECT_TRUE(engine->setParameter("a.b.c", "5"));
    engine_test::elaborate(subsystem);
    EXPECT_FALSE(engine->setParameter("a.b.c", "6"));
    EXPECT_EQ((std::vector<std::string>{"'a.b.c': cannot set init-time parameter"}), warnings("parameter error"));
    EXPECT_EQ((std::vector<std::int64_t>{5}), target.set);
}

TEST(EngineParameters, DebugProtocolValues)
{
    qor::SimulationEngine* engine = startEngine();
    Subsystem subsystem;
    std::uint64_t const two[] = {1, 2};
    EXPECT_EQ(tq::E_data_size_error,
              engine->setInstantiationParameterValue("Meridan.scale", tq::TaviValue::makeU64Array(two, 2)));
    EXPECT_EQ(tq::E_data_size_error,
              engine->setInstantiationParameterValue("Meridan.scale", tq::TaviValue::makeU64Array(two, 0)));
    // Numbers travel as word arrays; a plain number does not convert.
    EXPECT_EQ(tq::E_type_mismatch, engine->setInstantiationParameterValue("Meridan.scale", tq::TaviValue::makeU64(1)));
    EXPECT_EQ("10", subsystem.kiv().params().at("scale"));
    std::uint64_t const word = 0x21;
    EXPECT_EQ(tq::E_ok, engine->setInstantiationParameterValue("Meridan.scale", tq::TaviValue::makeU64Array(&word, 1)));
    EXPECT_EQ("33", subsystem.kiv().params().at("scale"));
    EXPECT_EQ(tq::E_ok, engine->setInstantiationParameterValue("Meridan.label", tq::TaviValue::makeString("x y")));
    EXPECT_EQ("x y", subsystem.kiv().params().at("label"));
    // A refused value is the caller's to know.
    EXPECT_EQ(tq::E_unsupported_argument_value,
              engine->setInstantiationParameterValue("Meridan.scale", tq::TaviValue::makeString("many")));
    EXPECT_EQ(tq::E_unsupported_argument_value,
              engine->setInstantiationParameterValue("Meridan.none", tq::TaviValue::makeU64Array(&word, 1)));
    EXPECT_EQ("33", subsystem.kiv().params().at("scale"));
}

// ---- Breakpoints and start addresses ----

TEST(EngineStartupActions, BreakpointsAndStartAddresses)
{
    qor::SimulationEngine* engine = startEngine();
    FaultSubsystem platform;
    platform.targets->core(1).spaces = {{"ram", "", 0, 8, 0xFFFF, 1, 0, 0, 0, 0, 0, 0, -1},
                                        {"data", "", 1, 8, 0xFFFF, 1, 1, 0, 0, 0, 0, 0, -1}};
    platform.targets->core(3).failBreakpoints = true;
    engine->addBreakpointRequest({"", 0x100, false, 0, ""});
    engine->addBreakpointRequest({"nope", 0x100, false, 0, ""});
    engine->addBreakpointRequest({"Meridan.core1", 0x400, true, 3, "0x1"});
    engine->addBreakpointRequest({"Meridan.core2", 0x800, false, 0, ""});
    engine->addBreakpointRequest({"Meridan.core2", 0x900, false, 0, "rom"});
    engine->addBreakpointRequest({"Meridan.core3", 0xA00, false, 0, ""});
    engine->addStartPCRequest({"", 0x10});
    engine->addStartPCRequest({"Meridan.gpu", 0x20});
    engine->addStartPCRequest({"Meridan.core2", 0x1234});
    platform.elaborate();

    std::vector<std::string> const breakpointErrors = warnings("breakpoint error");
    ASSERT_EQ(3u, breakpointErrors.size());
    EXPECT_EQ("platform has multiple cores, to set a breakpoint into a specific core instance use option "
              "'-b INST=ADDRESS'",
              breakpointErrors[0]);
    EXPECT_EQ("target instance \"nope\" not found, did you mean Meridan.core0?", breakpointErrors[1]);
    EXPECT_EQ(0u, breakpointErrors[2].find("failed to set breakpoint at 0xa00 on target instance \"Meridan.core3\": "))
        << breakpointErrors[2];
    EXPECT_EQ((std::vector<std::string>{"Failed for instance 'Meridan.core2': memory space 'rom' is not found\n"}),
              warnings("parameter error"));

    ASSERT_EQ(1u, platform.targets->core(1).breakpoints.size());
    vexal::VOKABptRequest_t const& spaceOne = platform.targets->core(1).breakpoints[0];
    EXPECT_EQ(1u, spaceOne.address.location.spaceId);
    EXPECT_EQ(0x400u, spaceOne.address.location.addr);
    EXPECT_EQ(3u, spaceOne.formalCondition.threadID);
    // Without a space the target's program memory is taken.
    ASSERT_EQ(1u, platform.targets->core(2).breakpoints.size());
    EXPECT_EQ(7u, platform.targets->core(2).breakpoints[0].address.location.spaceId);

    EXPECT_EQ((std::vector<std::string>{"platform has multiple cores, to set PC for a specific core instance, use "
                                        "option '--start INST=ADDRESS'",
                                        "target instance \"Meridan.gpu\" not found"}),
              warnings("set start PC error"));
    EXPECT_EQ(0x1234u, platform.targets->core(2).pc);
}

TEST(EngineStartupActions, OnlyProcessorIsChosenWhenNoneIsNamed)
{
    qor::SimulationEngine* engine = startEngine();
    Subsystem subsystem;
    engine->addStartPCRequest({"", 0x2468});
    engine_test::elaborate(subsystem);
    EXPECT_TRUE(warnings("set start PC error").empty());
    EXPECT_EQ(0x2468u, subsystem.record->platform->cpu.pc);
}

TEST(EngineStartupActions, NoProcessorToChoose)
{
    qor::SimulationEngine* engine = startEngine();
    FaultSubsystem platform(nullptr, false);
    engine->addBreakpointRequest({"", 0x100, false, 0, ""});
    engine->addStartPCRequest({"", 0x10});
    engine->addMemoryDumpRequest({"", "never.bin", "", 0, 16});
    platform.elaborate();
    platform.base.reset();
    EXPECT_EQ((std::vector<std::string>{"platform has no core to set breakpoint"}), warnings("breakpoint error"));
    EXPECT_EQ((std::vector<std::string>{"platform has no core to set PC"}), warnings("set start PC error"));
    EXPECT_EQ((std::vector<std::string>{"--dump: model has no core",
                                        "file 'never.bin' is not written; an older file of that name is left as it "
                                        "was"}),
              warnings("memory dump error"));
    EXPECT_TRUE(engine->runFailed());
}

// ---- Memory dumps ----

struct DumpCase
{
    char const* what;
    std::uint64_t size;
    std::uint32_t shortReadUnits;
    std::size_t emptyReadsFrom;
    std::vector<std::uint64_t> readOffsets;  ///< from the dump's address
    std::vector<std::size_t> readSizes;
    std::size_t fileSize;
    bool failed;
};

void PrintTo(DumpCase const& c, std::ostream* out)
{
    *out << c.what;
}

class EngineMemoryDump : public ::testing::TestWithParam<DumpCase>
{};

TEST_P(EngineMemoryDump, ReadsInChunksThatFollowWhatWasDelivered)
{
    qor::SimulationEngine* engine = startEngine();
    FaultSubsystem platform;
    zg_test::TempDir dir;
    std::string const file = dir.file("dump.bin");
    FaultTarget& memory = platform.targets->mem();
    memory.shortReadUnits = GetParam().shortReadUnits;
    memory.emptyReadsFrom = GetParam().emptyReadsFrom;
    engine->addMemoryDumpRequest({"Meridan.mem", file, "code", 0x10000, GetParam().size});
    platform.elaborate();
    platform.base.reset();

    ASSERT_EQ(GetParam().readOffsets.size(), memory.reads.size());
    for (std::size_t i = 0; i < memory.reads.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(7u, memory.reads[i].space);
        EXPECT_EQ(0x10000 + GetParam().readOffsets[i], memory.reads[i].address);
        EXPECT_EQ(GetParam().readSizes[i], memory.reads[i].bytes.size());
    }
    std::string const dumped = contentOf(file);
    ASSERT_EQ(GetParam().fileSize, dumped.size());
    // The target gives the low byte of each byte's address: the file holds
    // the range without gaps.
    for (std::size_t i = 0; i < dumped.size(); ++i)
        ASSERT_EQ(static_cast<char>(i), dumped[i]) << i;
    // A failed dump keeps what was read and says how much that is.
    std::vector<std::string> const expected =
        GetParam().failed ? std::vector<std::string>{"Failed to dump memory from instance 'Meridan.mem': file '" +
                                                     file + "' holds the first 4096 of 10000 bytes"}
                          : std::vector<std::string>{};
    EXPECT_EQ(expected, warnings("memory dump error"));
    EXPECT_EQ(GetParam().failed, engine->runFailed());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EngineMemoryDump,
    ::testing::Values(
        DumpCase{"WholeChunks",
                 10000,
                 FaultTarget::kNever,
                 FaultTarget::kNever,
                 {0, 4096, 8192},
                 {4096, 4096, 1808},
                 10000,
                 false},
        DumpCase{"Empty", 0, FaultTarget::kNever, FaultTarget::kNever, {}, {}, 0, false},
        DumpCase{"ShortReads", 2500, 1000, FaultTarget::kNever, {0, 1000, 2000}, {1000, 1000, 500}, 2500, false},
        DumpCase{"EmptyRead", 10000, FaultTarget::kNever, 1, {0, 4096}, {4096, 0}, 4096, true}),
    [](auto const& info) { return std::string(info.param.what); });

// A dump request that names no instance or memory space of the platform is
// refused at the end of elaboration, before the run, which it fails; the
// others run at the end, where each failed dump is reported. A request
// refused before its file is made leaves an older file as it was.
TEST(EngineStartupActions, DumpFailures)
{
    qor::SimulationEngine* engine = startEngine();
    FaultSubsystem platform;
    zg_test::TempDir dir;
    for (char const* name : {"a.bin", "b.bin", "d.bin"})
        dir.write(name, "older");
    engine->addMemoryDumpRequest({"", dir.file("a.bin"), "", 0, 16});
    engine->addMemoryDumpRequest({"Meridan.dsp", dir.file("b.bin"), "", 0, 16});
    engine->addMemoryDumpRequest({"Meridan.mem", dir.file("missing/c.bin"), "", 0, 16});
    engine->addMemoryDumpRequest({"Meridan.mem", dir.file("d.bin"), "rom", 0, 16});
    engine->addMemoryDumpRequest({"Meridan.mem", dir.file("e.bin"), "", 0, 16});
    auto const kept = [&dir](char const* name) {
        return "file '" + dir.file(name) + "' is not written; an older file of that name is left as it was";
    };
    std::vector<std::string> refused{
        "--dump: model has multiple cores. Specify exact instance INST=SPEC to dump memory\n", kept("a.bin"),
        "target instance 'Meridan.dsp' not found", kept("b.bin"), kept("d.bin")};

    platform.elaborate();
    EXPECT_EQ(refused, warnings("memory dump error"));
    EXPECT_EQ((std::vector<std::string>{"Failed for instance 'Meridan.mem': memory space 'rom' is not found\n"}),
              warnings("parameter error"));
    EXPECT_EQ((std::vector<std::string>{"A memory dump request was refused."}),
              controller().reports.texts("error", "Simulation is stopping. Reason"));
    EXPECT_TRUE(engine->runFailed());

    platform.base.reset();
    std::string const missing = dir.file("missing/c.bin");
    EXPECT_EQ((std::vector<std::string>{"file '" + missing + "' cannot be opened for writing\n"}),
              controller().reports.texts("error", "memory dump error"));
    // Each refused request is reported once.
    refused.push_back("Cannot open file '" + missing + "' to dump memory from instance 'Meridan.mem'\n");
    EXPECT_EQ(refused, warnings("memory dump error"));
    EXPECT_EQ(1u, warnings("parameter error").size());
    for (char const* name : {"a.bin", "b.bin", "d.bin"})
        EXPECT_EQ("older", contentOf(dir.file(name))) << name;
    // The last request, after the failed ones, is written.
    EXPECT_EQ(16u, contentOf(dir.file("e.bin")).size());
    EXPECT_TRUE(engine->runFailed());
}

// A file that takes no bytes fails its dump with the system's reason; the
// dumps after it still run.
TEST(EngineStartupActions, ADumpTheDiskRefusesFailsTheRun)
{
    qor::SimulationEngine* engine = startEngine();
    FaultSubsystem platform;
    zg_test::TempDir dir;
    engine->addMemoryDumpRequest({"Meridan.mem", "/dev/full", "", 0, 16});
    engine->addMemoryDumpRequest({"Meridan.mem", "/dev/full", "", 0, 100000});
    engine->addMemoryDumpRequest({"Meridan.mem", dir.file("after.bin"), "", 0, 16});
    platform.elaborate();
    platform.base.reset();
    EXPECT_EQ((std::vector<std::string>{"Failed to write memory dump to file '/dev/full': No space left on device\n",
                                        "Failed to write memory dump to file '/dev/full': No space left on device\n"}),
              warnings("memory dump error"));
    EXPECT_EQ(16u, contentOf(dir.file("after.bin")).size());
    EXPECT_TRUE(engine->runFailed());
}

// ---- Instance names and interruption ----

// Every start-up action takes its instance as the engine lists it
// ("Meridan.core2") or without the subsystem's name ("core2").
TEST(EngineStartupActions, InstancesAsListedOrWithoutTheSubsystemsName)
{
    qor::SimulationEngine* engine = startEngine();
    FaultSubsystem platform;
    zg_test::TempDir dir;
    engine->addBreakpointRequest({"core2", 0x800, false, 0, ""});
    engine->addBreakpointRequest({"Meridan.core2", 0x900, false, 0, ""});
    engine->addStartPCRequest({"core1", 0x11});
    engine->addStartPCRequest({"Meridan.core2", 0x22});
    engine->addMemoryDumpRequest({"mem", dir.file("short.bin"), "", 0, 16});
    engine->addMemoryDumpRequest({"Meridan.mem", dir.file("listed.bin"), "", 0, 16});
    engine->addMemoryDumpRequest({"Meridan.Meridan.mem", dir.file("twice.bin"), "", 0, 16});
    platform.elaborate();
    platform.base.reset();

    EXPECT_TRUE(warnings("breakpoint error").empty());
    EXPECT_TRUE(warnings("set start PC error").empty());
    EXPECT_EQ((std::vector<std::string>{"target instance 'Meridan.Meridan.mem' not found",
                                        "file '" + dir.file("twice.bin") +
                                            "' is not written; an older file of that name is left as it was"}),
              warnings("memory dump error"));
    ASSERT_EQ(2u, platform.targets->core(2).breakpoints.size());
    EXPECT_EQ(0x800u, platform.targets->core(2).breakpoints[0].address.location.addr);
    EXPECT_EQ(0x900u, platform.targets->core(2).breakpoints[1].address.location.addr);
    EXPECT_EQ(0x11u, platform.targets->core(1).pc);
    EXPECT_EQ(0x22u, platform.targets->core(2).pc);
    EXPECT_EQ(16u, contentOf(dir.file("short.bin")).size());
    EXPECT_EQ(16u, contentOf(dir.file("listed.bin")).size());
}

// An interrupted end reads nothing more: each dump stops before its next
// chunk and says how far it came.
TEST(EngineStartupActions, InterruptStopsTheDumps)
{
    qor::SimulationEngine* engine = startEngine();
    FaultSubsystem platform;
    zg_test::TempDir dir;
    engine->addMemoryDumpRequest({"Meridan.mem", dir.file("a.bin"), "", 0, 1ull << 40});
    engine->addMemoryDumpRequest({"Meridan.mem", dir.file("b.bin"), "", 0, 16});
    platform.elaborate();
    qor_interrupt();
    platform.base.reset();
    EXPECT_TRUE(platform.targets->mem().reads.empty());
    EXPECT_EQ((std::vector<std::string>{"Memory dump to file '" + dir.file("a.bin") + "' interrupted after 0 bytes",
                                        "Memory dump to file '" + dir.file("b.bin") + "' interrupted after 0 bytes"}),
              warnings("memory dump error"));
    EXPECT_EQ("", contentOf(dir.file("a.bin")));
}

}  // namespace
