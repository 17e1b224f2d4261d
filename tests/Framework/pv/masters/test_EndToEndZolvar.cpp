// Runs in a process of its own: Zolvar's settings are read once per process,
// from TOVARO_ZOLVAR, when the first bus master or slave is built.

#include "EndToEnd.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace test_EndToEndZolvar {

using namespace pv_test;

/// Slab 0 (the first 64 MiB) served; masters whose name holds "top.cpu"
/// admitted; trace on.
class ZolvarOn : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        std::string const path = ::testing::TempDir() + "end_to_end_zolvar.cfg";
        std::ofstream file(path);
        file << "# slab 0 only\nT\n+ 0 4000000\nM top.cpu\n";
        file.close();
        ::setenv("TOVARO_ZOLVAR", path.c_str(), 1);
    }
};

std::vector<MemoryRange> const kRanges{{0x0, 0x4000000}, {0x80000000, 0x8000}};

TEST_F(ZolvarOn, AdmittedMasterSeesTheSameBytesThroughTheSlab)
{
    MemoryBus bus(kRanges, "top:cpu");
    ASSERT_NE(bus.master->channelMaster().zolvarCache(), nullptr);
    EXPECT_TRUE(bus.master->channelMaster().zolvarAdmitted());
    writeAndReadEveryKind(bus, kRanges);

    // Once the slab is granted, random-context accesses inside it leave no
    // request on the bus; those outside it still do.
    Generators generators(bus);
    std::vector<std::uint8_t> const bytes = pattern(64, 99);
    ASSERT_TRUE(generators.write(GeneratorKind::RandomContext, 0x2000, bytes));
    int const reads = bus.bridge.reads;
    int const writes = bus.bridge.writes;
    ASSERT_TRUE(generators.write(GeneratorKind::RandomContext, 0x3000, bytes));
    EXPECT_EQ(generators.read(GeneratorKind::RandomContext, 0x3000, 64), bytes);
    EXPECT_EQ(bus.bridge.reads, reads);
    EXPECT_EQ(bus.bridge.writes, writes);
    EXPECT_EQ(stored(*bus.slaves[0], 0x3000, 64), bytes);
    EXPECT_EQ(generators.read(GeneratorKind::Plain, 0x3000, 64), bytes);

    // A page not touched before: its first accesses build channels.
    ASSERT_TRUE(generators.write(GeneratorKind::RandomContext, 0x80006000, bytes));
    EXPECT_EQ(generators.read(GeneratorKind::RandomContext, 0x80006000, 64), bytes);
    EXPECT_EQ(bus.bridge.reads, reads + 1);
    EXPECT_EQ(bus.bridge.writes, writes + 1);
}

TEST_F(ZolvarOn, MasterOutsideThePatternsUsesTheBus)
{
    ::testing::internal::CaptureStdout();
    MemoryBus bus(kRanges, "top:dma");
    std::string const printed = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("Zolvar: Disable master 'top.dma'\n"), std::string::npos) << printed;
    EXPECT_NE(bus.master->channelMaster().zolvarCache(), nullptr);
    EXPECT_FALSE(bus.master->channelMaster().zolvarAdmitted());

    Generators generators(bus);
    std::vector<std::uint8_t> const bytes = pattern(64, 5);
    ASSERT_TRUE(generators.write(GeneratorKind::RandomContext, 0x5000, bytes));
    int const reads = bus.bridge.reads;
    EXPECT_EQ(generators.read(GeneratorKind::RandomContext, 0x5000, 64), bytes);
    EXPECT_GT(bus.bridge.reads, reads);
    writeAndReadEveryKind(bus, kRanges);
}

}  // namespace test_EndToEndZolvar
