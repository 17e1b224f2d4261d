// Runs in a process of its own: Zolvar's settings are read once per process,
// from TOVARO_ZOLVAR, when the first bus master or slave is built.

#include "Framework/pv/core/AtomicAccess.h"
#include "Framework/pv/core/Status.h"
#include "Framework/pv/zolvar/CacheHandle.h"

#include "EndToEnd.h"
#include "tests/support/TempDir.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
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

/// One random-context access of an admitted master on the slab's page 0x2000.
pv::Tx_Result randomContextAccess(pv::RandomContextTransactionGenerator& generator, bool read, std::uint64_t address,
                                  std::int32_t log2Size, std::uint8_t* data, std::uint8_t* status,
                                  pv::TransactionAttributes const& attributes = pv::TransactionAttributes(),
                                  pv::UserPayloadBase* payload = nullptr)
{
    pv::RandomContextAccess access;
    access.log2Size = log2Size;
    access.data = data;
    access.statusArray = status;
    access.payload = payload;
    pv::RequestHead head;
    return read ? generator.read(attributes, head, address, access)
                : generator.write(attributes, head, address, access);
}

// The slab serves only what it gives byte for byte as the bus would: a single
// beat that the page takes from its address rounded down, and an atomic the
// page carries out, take the bus.
TEST_F(ZolvarOn, TheSlabGivesTheBytesAndStatusesOfTheBus)
{
    MemoryBus bus(kRanges, "top:cpu");
    Generators generators(bus);
    std::vector<std::uint8_t> const initial = pattern(16, 3);
    ASSERT_TRUE(generators.write(GeneratorKind::RandomContext, 0x2000, initial));
    ASSERT_EQ(generators.read(GeneratorKind::RandomContext, 0x2000, 16), initial);
    int const slabbed = bus.bridge.reads;
    ASSERT_EQ(generators.read(GeneratorKind::RandomContext, 0x2000, 16), initial);
    ASSERT_EQ(bus.bridge.reads, slabbed) << "the page is not served by the slab";

    struct
    {
        char const* label;
        bool read;
        std::uint64_t address;
        std::int32_t log2Size;
    } const cases[] = {
        {"4-byte read at offset 2", true, 0x2002, 2},   {"8-byte read at offset 4", true, 0x2004, 3},
        {"2-byte read at offset 1", true, 0x2001, 1},   {"4-byte read at offset 4", true, 0x2004, 2},
        {"4-byte write at offset 6", false, 0x2006, 2}, {"8-byte write at offset 4", false, 0x2004, 3},
        {"2-byte write at offset 1", false, 0x2001, 1},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_TRUE(generators.write(GeneratorKind::Plain, 0x2000, initial));
        std::uint8_t viaBus[8] = {0, 1, 2, 3, 4, 5, 6, 7};
        std::uint8_t viaSlab[8] = {0, 1, 2, 3, 4, 5, 6, 7};
        std::uint8_t status = 0xEE;
        if (c.read) {
            ASSERT_TRUE(generators.plain->read(c.address, c.log2Size, viaBus, false, nullptr));
            EXPECT_TRUE(
                randomContextAccess(*generators.randomContext, true, c.address, c.log2Size, viaSlab, &status).isOK());
            EXPECT_EQ(std::vector<std::uint8_t>(viaSlab, viaSlab + 8), std::vector<std::uint8_t>(viaBus, viaBus + 8));
        } else {
            ASSERT_TRUE(generators.plain->write(c.address, c.log2Size, viaBus, false, nullptr));
            std::vector<std::uint8_t> const busWrote = stored(*bus.slaves[0], 0x2000, 16);
            ASSERT_TRUE(generators.write(GeneratorKind::Plain, 0x2000, initial));
            EXPECT_TRUE(
                randomContextAccess(*generators.randomContext, false, c.address, c.log2Size, viaSlab, &status).isOK());
            EXPECT_EQ(stored(*bus.slaves[0], 0x2000, 16), busWrote);
        }
        EXPECT_EQ(status, 1);
    }

    // An atomic is carried out on the memory, with the old value and the
    // status of the bus.
    pv::slave_config_t config = bus.slaves[0]->config();
    config.setMemoryAtomics();
    bus.slaves[0]->configure(&config);
    std::uint64_t const five = 5;
    ASSERT_TRUE(generators.plain->write(0x2008, 3, &five, false, nullptr));
    pv::AtomicAccess atomic;
    std::uint8_t const operand[8] = {3};
    atomic.init(far_atomic::Add, false, true, operand, 8);
    pv::UserPayloadBase payload = pv::UserPayloadBase::forAtomic(atomic);
    pv::TransactionAttributes attributes;
    attributes.fourthWord = pv::UserPayloadBase::kAtomic;
    std::uint8_t data[8] = {};
    EXPECT_EQ(
        randomContextAccess(*generators.randomContext, true, 0x2008, 3, data, nullptr, attributes, &payload).status,
        pv::TxStatusNoData);
    EXPECT_EQ(atomic.handled, 1);
    EXPECT_EQ(atomic.status, pv::AtomicAccess::Performed);
    std::uint64_t old = 0;
    std::memcpy(&old, atomic.oldValue, sizeof old);
    EXPECT_EQ(old, 5u);
    std::uint64_t now = 0;
    ASSERT_TRUE(generators.plain->read(0x2008, 3, &now, false, nullptr));
    EXPECT_EQ(now, 8u);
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

// Storage an owner provides over pages of the slab and withdraws again (its
// buffer freed at once), and modes that change under pages the slab serves:
// the random-context and streaming generators read what the bus reads, write
// where the bus writes, and never touch the freed buffer. Pages 0x0, 0x1000
// and 0x8000: the slab's first access may be the provided storage itself.
TEST_F(ZolvarOn, TheSlabFollowsChangesOfItsPages)
{
    enum Change
    {
        kProvideThenWithdraw,  // the slab first meets the page on the provided buffer
        kProvideLater,         // the slab served the page before storage was provided
        kReadAbort,
        kReadIgnore,
        kWriteAbort,
    };
    struct
    {
        char const* label;
        Change change;
    } const cases[] = {
        {"provided, read through the slab, withdrawn and freed", kProvideThenWithdraw},
        {"provided over a page the slab serves", kProvideLater},
        {"read mode abort", kReadAbort},
        {"read mode ignore", kReadIgnore},
        {"write mode abort", kWriteAbort},
    };
    // Another holder keeps the cache (and its slab) across the buses.
    Zolvar::CacheHandle cache;
    ASSERT_NE(cache.get(), nullptr);
    for (auto const& c : cases) {
        for (GeneratorKind const kind : {GeneratorKind::RandomContext, GeneratorKind::Streaming}) {
            for (std::uint64_t const page : {0x0, 0x1000, 0x8000}) {
                SCOPED_TRACE(std::string(c.label) + ", " + kindName(kind) + ", page " + std::to_string(page));
                MemoryBus bus(kRanges, "top:cpu");
                Generators generators(bus);
                pv::BusSlave& slave = *bus.slaves[0];
                std::vector<std::uint8_t> const own = pattern(256, 21);
                std::vector<std::uint8_t> const owners = pattern(256, 22);
                ASSERT_TRUE(generators.write(GeneratorKind::Plain, page, own));
                auto buffer = std::make_unique<std::uint8_t[]>(0x1000);
                std::memcpy(buffer.get(), owners.data(), owners.size());
                if (c.change == kProvideThenWithdraw) {
                    slave.provideReadWriteStorage(page, page + 0x1000, buffer.get());
                    ASSERT_EQ(generators.read(kind, page, 256), owners);
                    slave.provideReadWriteStorage(page, page + 0x1000, nullptr);
                    buffer.reset();
                    EXPECT_EQ(generators.read(kind, page, 256), own);
                    EXPECT_EQ(generators.read(GeneratorKind::RandomContext, page, 256), own);
                    ASSERT_TRUE(generators.write(GeneratorKind::RandomContext, page, owners));
                    EXPECT_EQ(stored(slave, page, 256), owners);
                    continue;
                }
                // The slab serves the page first.
                ASSERT_EQ(generators.read(kind, page, 256), own);
                int const reads = bus.bridge.reads;
                ASSERT_EQ(generators.read(GeneratorKind::RandomContext, page, 256), own);
                ASSERT_EQ(bus.bridge.reads, reads) << "the page is not served by the slab";
                std::vector<std::uint8_t> const zeros(256, 0);
                switch (c.change) {
                case kProvideLater:
                    slave.provideReadWriteStorage(page, page + 0x1000, buffer.get());
                    EXPECT_EQ(generators.read(kind, page, 256), owners);
                    EXPECT_EQ(generators.read(GeneratorKind::RandomContext, page, 256), owners);
                    ASSERT_TRUE(generators.write(GeneratorKind::RandomContext, page, zeros));
                    EXPECT_EQ(std::vector<std::uint8_t>(buffer.get(), buffer.get() + 256), zeros);
                    slave.provideReadWriteStorage(page, page + 0x1000, nullptr);
                    buffer.reset();
                    EXPECT_EQ(generators.read(kind, page, 256), own);
                    break;
                case kReadAbort:
                case kReadIgnore: {
                    pv::accessMode const mode = c.change == kReadAbort ? pv::ACCESSMODE_ABORT : pv::ACCESSMODE_IGNORE;
                    slave.setAccess(page, page + 0x1000, pv::ACCESSTYPE_READ, mode);
                    std::uint8_t data[4] = {1, 2, 3, 4};
                    std::uint8_t status = 0xEE;
                    pv::Tx_Result const result =
                        randomContextAccess(*generators.randomContext, true, page + 8, 2, data, &status);
                    if (c.change == kReadAbort) {
                        EXPECT_EQ(result.status, pv::TxStatusAbort);
                    } else {
                        EXPECT_EQ(result.status, pv::TxStatusOK);
                        EXPECT_EQ(std::vector<std::uint8_t>(data, data + 4), std::vector<std::uint8_t>(4, 0));
                    }
                    if (kind == GeneratorKind::Streaming && c.change == kReadIgnore) {
                        EXPECT_EQ(generators.read(kind, page, 256), zeros);
                    }
                    break;
                }
                case kWriteAbort: {
                    slave.setAccess(page, page + 0x1000, pv::ACCESSTYPE_WRITE, pv::ACCESSMODE_ABORT);
                    std::uint8_t data[4] = {0xAA, 0xBB, 0xCC, 0xDD};
                    std::uint8_t status = 0xEE;
                    EXPECT_EQ(randomContextAccess(*generators.randomContext, false, page + 8, 2, data, &status).status,
                              pv::TxStatusAbort);
                    EXPECT_EQ(stored(slave, page, 256), own);
                    EXPECT_EQ(generators.read(kind, page, 256), own);
                    break;
                }
                default:
                    break;
                }
            }
        }
    }
}

}  // namespace test_EndToEndZolvar
