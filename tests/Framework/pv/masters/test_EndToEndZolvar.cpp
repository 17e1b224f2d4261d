// Runs in a process of its own: Zolvar's settings are read once per process,
// from TOVARO_ZOLVAR, when the first bus master or slave is built.

#include "Framework/pv/zolvar/CacheHandle.h"

#include "EndToEnd.h"
#include "tests/support/TempDir.h"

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
        // Read when the cache is first made: the directory lives as long as the process.
        static zg_test::TempDir const directory("end_to_end_zolvar");
        std::string const path = directory.write("zolvar.cfg", "# slab 0 only\nT\n+ 0 4000000\nM top.cpu\n");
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

// A host that tears the platform down and builds it again in the same
// process: the slab made for the first slave's memory must not serve the
// second's accesses (it would point into freed memory).
TEST_F(ZolvarOn, RebuiltSlaveIsServedFromItsOwnMemory)
{
    // Another holder keeps the cache alive across the two platforms.
    Zolvar::CacheHandle cache;
    ASSERT_NE(cache.get(), nullptr);
    for (GeneratorKind const kind : {GeneratorKind::RandomContext, GeneratorKind::Streaming}) {
        SCOPED_TRACE(kindName(kind));
        std::vector<std::uint8_t> const before = pattern(256, 11);
        std::vector<std::uint8_t> const after = pattern(256, 12);
        {
            MemoryBus bus(kRanges, "top:cpu");
            Generators generators(bus);
            ASSERT_TRUE(generators.write(GeneratorKind::RandomContext, 0x4000, before));
            int const reads = bus.bridge.reads;
            EXPECT_EQ(generators.read(kind, 0x4000, before.size()), before);
            EXPECT_EQ(bus.bridge.reads, reads) << "the first read did not use the slab";
            ASSERT_NE(cache.get()->findSlab(0x4000), nullptr);
        }
        MemoryBus bus(kRanges, "top:cpu");
        Generators generators(bus);
        ASSERT_TRUE(generators.write(GeneratorKind::Plain, 0x4000, after));
        EXPECT_EQ(generators.read(kind, 0x4000, after.size()), after);
        EXPECT_EQ(generators.read(GeneratorKind::RandomContext, 0x4000, after.size()), after);
        // Direct writes land in the new slave too.
        ASSERT_TRUE(generators.write(GeneratorKind::RandomContext, 0x5000, before));
        EXPECT_EQ(stored(*bus.slaves[0], 0x5000, before.size()), before);
        EXPECT_EQ(generators.read(kind, 0x5000, before.size()), before);
    }
}

}  // namespace test_EndToEndZolvar
