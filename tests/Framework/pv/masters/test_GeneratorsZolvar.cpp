// The generators' Zolvar direct paths. The process's Zolvar settings are
// read once, from TOVARO_ZOLVAR, when the first bus master is built: this
// program sets it before main to a file that enables slabs 0 and 1 and admits
// the masters whose name contains "zolvar".

#include "Framework/pv/core/Request.h"
#include "Framework/pv/masters/ChannelBusMaster.h"
#include "Framework/pv/masters/RandomContextTransactionGenerator.h"
#include "Framework/pv/masters/StreamingTransactionGenerator.h"
#include "Framework/pv/masters/TransactionGenerator.h"
#include "Framework/pv/memory/AccessModes.h"
#include "Framework/pv/memory/BusSlave.h"
#include "Framework/pv/memory/BusSlaveFactory.h"
#include "Framework/pv/routing/AddressMapControl.h"
#include "Framework/pv/routing/BusDecoder.h"
#include "Framework/pv/zolvar/BusMaster.h"

#include "GeneratorTestMemory.h"
#include "tests/support/TempDir.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <unistd.h>

namespace generators_zolvar_test {

using pv_test::Grant;
using pv_test::MasterWithMemory;
using pv_test::TestMemory;

constexpr std::uint64_t kSlab1 = 0x4000000;

// The configuration is read when the cache is first made, at any time of the
// run: its directory lives as long as the process.
zg_test::TempDir const configDir("generators_zolvar");
bool const configured = [] {
    ::setenv("TOVARO_ZOLVAR", configDir.write("zolvar.cfg", "+ 0 4000000\n+ 4000000 4000000\nM zolvar\n").c_str(), 1);
    return true;
}();

struct Access
{
    std::uint64_t address;
    std::int32_t log2Size;
    std::uint32_t beats;
};

void PrintTo(Access const& a, std::ostream* out)
{
    *out << std::hex << "0x" << a.address << std::dec << ", " << a.beats << " x " << (1u << a.log2Size) << " bytes";
}

pv::Tx_Result readInto(pv::RandomContextTransactionGenerator& generator, Access const& a, std::uint8_t* data,
                       std::uint64_t extra = 0)
{
    pv::TransactionAttributes attributes;
    pv::RequestHead head;
    pv::RandomContextAccess access;
    access.log2Size = a.log2Size;
    access.beats = a.beats;
    access.data = data;
    access.extra = extra;
    return generator.read(attributes, head, a.address, access);
}

pv::Tx_Result writeFrom(pv::RandomContextTransactionGenerator& generator, Access const& a, std::uint8_t* data)
{
    pv::TransactionAttributes attributes;
    pv::RequestHead head;
    pv::RandomContextAccess access;
    access.log2Size = a.log2Size;
    access.beats = a.beats;
    access.data = data;
    return generator.write(attributes, head, a.address, access);
}

// The 1 MiB of RAM at the start of slab 0. A slab keeps its host block for
// the cache's life, which may be the process's: the memory is never freed.
// Tests use disjoint addresses, so no test sees another's writes.
TestMemory& slab0Memory()
{
    static TestMemory* const memory = new TestMemory(0, 0x100000, Grant::Page);
    return *memory;
}

// Two masters on one memory: one that Zolvar admits and one that it does not.
struct TwoMasters
{
    explicit TwoMasters(TestMemory& memory = slab0Memory())
        : memory(memory), zolvar("top.zolvar_master", memory), plain("top.plain_master", memory)
    {
        direct.reset(zolvar.randomContext());
        requests.reset(plain.randomContext());
    }

    TestMemory& memory;
    MasterWithMemory zolvar;
    MasterWithMemory plain;
    std::unique_ptr<pv::RandomContextTransactionGenerator> direct;
    std::unique_ptr<pv::RandomContextTransactionGenerator> requests;
};

TEST(ZolvarSettingsTest, OnlyTheNamedMasterIsAdmitted)
{
    ASSERT_TRUE(configured);
    TwoMasters m;
    ASSERT_NE(m.zolvar.master.channelMaster().zolvarCache(), nullptr);
    EXPECT_TRUE(m.zolvar.master.channelMaster().zolvarAdmitted());
    EXPECT_FALSE(m.plain.master.channelMaster().zolvarAdmitted());
}

// Reads and writes of the direct path and of requests meet in the same bytes.
class RandomContextZolvarTest : public testing::TestWithParam<Access>
{};

TEST_P(RandomContextZolvarTest, BothPathsSeeTheSameBytes)
{
    Access const a = GetParam();
    TwoMasters m;
    std::uint32_t const bytes = (1u << a.log2Size) * a.beats;
    bool const crosses = (a.address & 0xFFF) + bytes > 0x1000;

    std::array<std::uint8_t, 64> viaDirect{};
    std::array<std::uint8_t, 64> viaRequests{};
    ASSERT_TRUE(readInto(*m.direct, {0x800, 2, 1}, viaDirect.data()).isOK());  // grants the slab
    int before = m.memory.dataRequests;
    ASSERT_TRUE(readInto(*m.direct, a, viaDirect.data()).isOK());
    EXPECT_EQ(m.memory.dataRequests - before, crosses ? 2 : 0);
    ASSERT_TRUE(readInto(*m.requests, a, viaRequests.data()).isOK());
    for (std::uint32_t i = 0; i < bytes; ++i) {
        ASSERT_EQ(viaDirect[i], TestMemory::pattern(a.address + i)) << "byte " << i;
        ASSERT_EQ(viaRequests[i], viaDirect[i]) << "byte " << i;
    }

    std::array<std::uint8_t, 64> written{};
    for (std::uint32_t i = 0; i < bytes; ++i)
        written[i] = static_cast<std::uint8_t>(0xC0 ^ i);
    before = m.memory.dataRequests;
    ASSERT_TRUE(writeFrom(*m.direct, a, written.data()).isOK());
    EXPECT_EQ(m.memory.dataRequests - before, crosses ? 2 : 0);
    ASSERT_TRUE(readInto(*m.requests, a, viaRequests.data()).isOK());
    for (std::uint32_t i = 0; i < bytes; ++i)
        ASSERT_EQ(viaRequests[i], written[i]) << "byte " << i;
}

INSTANTIATE_TEST_SUITE_P(Accesses, RandomContextZolvarTest,
                         testing::Values(Access{0x1000, 0, 1}, Access{0x2004, 2, 1}, Access{0x3FF8, 3, 1},
                                         Access{0x4000, 3, 8}, Access{0x5FF8, 2, 4}, Access{0xFFFC0, 4, 4}),
                         [](testing::TestParamInfo<Access> const& info) {
                             char name[48];
                             std::snprintf(name, sizeof name, "At%llxBeats%ux%u",
                                           static_cast<unsigned long long>(info.param.address), info.param.beats,
                                           1u << info.param.log2Size);
                             return std::string(name);
                         });

TEST(RandomContextZolvarEdgeTest, AccessesWithExtraAreAlwaysRequests)
{
    TwoMasters m;
    std::uint32_t word = 0;
    ASSERT_TRUE(readInto(*m.direct, {0x800, 2, 1}, reinterpret_cast<std::uint8_t*>(&word)).isOK());
    int const before = m.memory.dataRequests;
    ASSERT_TRUE(readInto(*m.direct, {0x900, 2, 1}, reinterpret_cast<std::uint8_t*>(&word), 5).isOK());
    EXPECT_EQ(m.memory.dataRequests - before, 1);
}

// An enabled slab whose memory the platform does not grant: the direct paths
// fall back to requests instead of copying through a missing slab.
TEST(RandomContextZolvarEdgeTest, AnUngrantedSlabIsServedByRequests)
{
    TestMemory ungranted(kSlab1, 0x10000, Grant::None);
    TwoMasters m(ungranted);
    std::array<std::uint8_t, 8> data{};
    testing::internal::CaptureStderr();
    ASSERT_TRUE(readInto(*m.direct, {kSlab1 + 0x10, 3, 1}, data.data()).isOK());
    std::string const errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("Zolvar: ERROR in Storage - failed to gain DMI\n"), std::string::npos);
    EXPECT_EQ(m.memory.dataRequests, 1);
    EXPECT_EQ(m.zolvar.master.channelMaster().zolvarCache()->findSlab(kSlab1), nullptr);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(data[i], TestMemory::pattern(kSlab1 + 0x10 + i));

    std::array<std::uint8_t, 8> written = {1, 2, 3, 4, 5, 6, 7, 8};
    testing::internal::CaptureStderr();
    ASSERT_TRUE(writeFrom(*m.direct, {kSlab1 + 0x20, 3, 1}, written.data()).isOK());
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(m.memory.dataRequests, 2);
    EXPECT_EQ(m.memory.at(kSlab1 + 0x27), 8);

    std::unique_ptr<pv::StreamingTransactionGenerator> stream(m.zolvar.streaming());
    stream->setRange(kSlab1, 0x1000);
    stream->seek(kSlab1 + 0x20);
    std::uint8_t const* bytes = nullptr;
    std::uint32_t count = 8;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(stream->next(bytes, count));
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(count, 8u);
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[7], 8);
}

// The slab serves only the RAM behind it: 1 MiB of the 64 MiB slab here. The
// last bytes of that RAM are copied directly, the first byte past it is a
// request, which the memory aborts.
TEST(RandomContextZolvarEdgeTest, BeyondTheSlavesStorageAccessesAreRequests)
{
    TwoMasters m;
    std::uint32_t word = 0;
    ASSERT_TRUE(readInto(*m.direct, {0x800, 2, 1}, reinterpret_cast<std::uint8_t*>(&word)).isOK());
    Zolvar::DefaultSlab* const slab = m.zolvar.master.channelMaster().zolvarCache()->findSlab(0);
    ASSERT_NE(slab, nullptr);
    ASSERT_TRUE(slab->served(0x800, 4));
    EXPECT_EQ(slab->pointer(0x800), m.memory.host + 0x800);
    int before = m.memory.dataRequests;
    ASSERT_TRUE(readInto(*m.direct, {0xFFF00, 2, 1}, reinterpret_cast<std::uint8_t*>(&word)).isOK());
    EXPECT_EQ(m.memory.dataRequests - before, 0);
    EXPECT_EQ(reinterpret_cast<std::uint8_t const*>(&word)[3], TestMemory::pattern(0xFFF03));

    before = m.memory.dataRequests;
    testing::internal::CaptureStderr();
    EXPECT_EQ(readInto(*m.direct, {0x100000, 2, 1}, reinterpret_cast<std::uint8_t*>(&word)).status, pv::TxStatusAbort);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(m.memory.dataRequests - before, 1);
    EXPECT_FALSE(slab->served(0x100000, 4));
}

// A grant asks page after page up to the end of the RAM, and a later first
// touch below that run asks only for the pages in between. The memory stays
// for the cache's life, as slab0Memory does.
TEST(RandomContextZolvarEdgeTest, AGrantStopsAtPagesAlreadyServed)
{
    constexpr std::uint64_t kBase = kSlab1 + 0x200000;
    static TestMemory* const memory = new TestMemory(kBase, 0x10000, Grant::Page);
    TwoMasters m(*memory);
    std::uint32_t word = 0;
    int before = memory->directRequests;
    ASSERT_TRUE(readInto(*m.direct, {kBase + 0x8000, 2, 1}, reinterpret_cast<std::uint8_t*>(&word)).isOK());
    EXPECT_EQ(memory->directRequests - before, 9);  // pages 8 to 15, and the first page past the RAM
    before = memory->directRequests;
    ASSERT_TRUE(readInto(*m.direct, {kBase + 0x2000, 2, 1}, reinterpret_cast<std::uint8_t*>(&word)).isOK());
    EXPECT_EQ(memory->directRequests - before, 6);  // pages 2 to 7
    EXPECT_EQ(memory->dataRequests, 0);
}

class CountingTarget : public Zolvar::DMI::ExclusiveTarget
{
public:
    void exclusiveCleared() override { ++cleared; }
    int cleared = 0;
};

TEST(RandomContextZolvarEdgeTest, ADirectWriteClearsMonitorsAndExclusiveMarks)
{
    TwoMasters m;
    std::uint32_t word = 0;
    ASSERT_TRUE(readInto(*m.direct, {0x800, 2, 1}, reinterpret_cast<std::uint8_t*>(&word)).isOK());
    Zolvar::BusMaster& cache = *m.zolvar.master.channelMaster().zolvarCache();
    Zolvar::DefaultSlab& slab = *cache.findSlab(0);

    CountingTarget target;
    Zolvar::DMI::Master watcher(true);
    watcher.exclusiveTarget = &target;
    Zolvar::DMI::PageRequest page{&watcher, 0, 0, nullptr};
    slab.access(0x2100, page, Zolvar::kAccessExclusiveClaim);
    ASSERT_TRUE(watcher.exclusiveMark);
    cache.globalMonitor().mark(42, false, 0x2100, 4);
    ASSERT_EQ(cache.globalMonitor().activeEntries(), 1u);

    word = 0x12345678;
    ASSERT_TRUE(writeFrom(*m.direct, {0x2100, 2, 1}, reinterpret_cast<std::uint8_t*>(&word)).isOK());
    EXPECT_EQ(cache.globalMonitor().activeEntries(), 0u);
    EXPECT_FALSE(watcher.exclusiveMark);
    EXPECT_EQ(target.cleared, 1);
    EXPECT_EQ(m.memory.at(0x2100), 0x78);
}

TEST(StreamingZolvarTest, AWriteByAnotherMasterDropsTheClaimedPage)
{
    TwoMasters m;
    std::unique_ptr<pv::StreamingTransactionGenerator> stream(m.zolvar.streaming());
    stream->setRange(0, 0x2000);
    stream->seek(0x1000);
    std::uint8_t const* data = nullptr;
    std::uint32_t count = 0x10;
    ASSERT_TRUE(stream->next(data, count));
    ASSERT_EQ(count, 0x10u);
    EXPECT_EQ(data, m.memory.host + 0x1000);
    Zolvar::DefaultSlab& slab = *m.zolvar.master.channelMaster().zolvarCache()->findSlab(0);
    EXPECT_TRUE(slab.pageClaimed(1));
    int const requests = m.memory.dataRequests + m.memory.directRequests;

    std::uint32_t word = 0xA1A2A3A4;
    ASSERT_TRUE(writeFrom(*m.direct, {0x1010, 2, 1}, reinterpret_cast<std::uint8_t*>(&word)).isOK());
    EXPECT_FALSE(slab.pageClaimed(1));

    count = 0x10;
    ASSERT_TRUE(stream->next(data, count));
    EXPECT_TRUE(slab.pageClaimed(1));
    EXPECT_EQ(data, m.memory.host + 0x1010);
    EXPECT_EQ(data[0], 0xA4);
    EXPECT_EQ(m.memory.dataRequests + m.memory.directRequests, requests);
}

TEST(StreamingZolvarTest, UntrackedStreamsClaimNoPage)
{
    TwoMasters m;
    std::unique_ptr<pv::StreamingTransactionGenerator> stream(m.zolvar.streaming());
    stream->setUntracked(true);
    stream->setRange(0x3000, 0x1000);
    stream->seek(0x3000);
    std::uint8_t const* data = nullptr;
    std::uint32_t count = 0x1000;
    ASSERT_TRUE(stream->next(data, count));
    EXPECT_EQ(data, m.memory.host + 0x3000);
    EXPECT_FALSE(m.zolvar.master.channelMaster().zolvarCache()->findSlab(0)->pageClaimed(3));
}

// Page-written notices come from the writing master's thread while the
// stream's own thread reads: they only drop the region's pointer, and the
// stream obtains it again.
TEST(StreamingZolvarTest, WritesFromAnotherThreadOnlyDropThePointer)
{
    TwoMasters m;
    MasterWithMemory writerMaster("top.zolvar_writer", m.memory);
    std::unique_ptr<pv::RandomContextTransactionGenerator> writer(writerMaster.randomContext());
    std::unique_ptr<pv::StreamingTransactionGenerator> stream(m.zolvar.streaming());
    std::uint32_t word = 0;
    ASSERT_TRUE(readInto(*writer, {0x8000, 2, 1}, reinterpret_cast<std::uint8_t*>(&word)).isOK());
    int const requests = m.memory.dataRequests + m.memory.directRequests;

    std::thread writes([&writer] {
        for (std::uint32_t i = 0; i < 2000; ++i) {
            std::uint32_t value = i;
            writeFrom(*writer, {0x8000 + (i % 16) * 4, 2, 1}, reinterpret_cast<std::uint8_t*>(&value));
        }
    });
    stream->setRange(0x8000, 0x1000);
    int wrong = 0;
    for (int pass = 0; pass < 2000; ++pass) {
        stream->seek(0x8000);
        std::uint8_t const* data = nullptr;
        std::uint32_t count = 0x1000;
        if (!stream->next(data, count) || count != 0x1000 || data != m.memory.host + 0x8000)
            ++wrong;
    }
    writes.join();
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(m.memory.dataRequests + m.memory.directRequests, requests);
}

// The whole bus: an admitted master reaches 1 MiB of RAM of a memory slave
// behind a decoder. Its plain generator writes through requests; the random-
// context generator (Zolvar direct path) and the streaming generator read the
// same bytes, and what the direct path writes, requests read back.
TEST(GeneratorsEndToEndTest, DirectPathsAndRequestsSeeTheSameMemory)
{
    constexpr std::uint64_t kBase = kSlab1 + 0x100000;
    constexpr std::uint64_t kSize = 0x100000;
    std::unique_ptr<pv::BusSlave> ram(pv::createBusSlave("top:ram", nullptr, kSize, 3));
    ram->setAccess(0, kSize, pv::ACCESSTYPE_READ_WRITE, pv::ACCESSMODE_MEMORY);
    pv::BusDecoder decoder("top:decoder", nullptr);
    pv::AddressMapControl control;
    zg::Port::connectToWithResult(&control, decoder.getPort("wendra_m_range"));
    zg::Port::connectToWithResult(control.mapRange(kBase, kBase + kSize - 1, 0, kSize - 1), &ram->wendra_s);
    pv::BusMasterImpl master("top.zolvar_cpu", nullptr);
    zg::Port::connectToWithResult(&master.wendra_m, decoder.getPort("wendra_s"));
    ASSERT_TRUE(master.channelMaster().zolvarAdmitted());

    std::unique_ptr<pv::TransactionGenerator> plain(
        static_cast<pv::LegacyTransactionGeneratorFactory&>(master).create());
    std::unique_ptr<pv::RandomContextTransactionGenerator> direct(
        static_cast<pv::RandomContextTransactionGeneratorFactory&>(master).create());
    std::unique_ptr<pv::StreamingTransactionGenerator> stream(
        static_cast<pv::StreamingTransactionGeneratorFactory&>(master).create());

    constexpr std::uint64_t kSpan = 0x3000;
    for (std::uint64_t offset = 0; offset < kSpan; offset += 8) {
        std::uint64_t value = (offset * 0x0101010101010101ull) ^ 0x5AA55AA5C33CC33Cull;
        ASSERT_TRUE(plain->write(kBase + offset, 3, &value, false, nullptr)) << offset;
    }
    auto expected = [](std::uint64_t offset) {
        std::uint64_t const word = offset & ~std::uint64_t(7);
        std::uint64_t const value = (word * 0x0101010101010101ull) ^ 0x5AA55AA5C33CC33Cull;
        return static_cast<std::uint8_t>(value >> (8 * (offset & 7)));
    };

    for (Access const a : {Access{kBase + 0x10, 2, 1}, Access{kBase + 0xFF8, 3, 1}, Access{kBase + 0x1000, 4, 4},
                           Access{kBase + 0x1FFC, 2, 2}}) {
        std::array<std::uint8_t, 64> bytes{};
        ASSERT_TRUE(readInto(*direct, a, bytes.data()).isOK()) << std::hex << a.address;
        for (std::uint32_t i = 0; i < (1u << a.log2Size) * a.beats; ++i)
            ASSERT_EQ(bytes[i], expected(a.address - kBase + i)) << std::hex << a.address << " + " << i;
    }
    // The reads inside one page took the direct path: the slab serves all of
    // the slave's RAM.
    Zolvar::DefaultSlab* const slab = master.channelMaster().zolvarCache()->findSlab(kBase);
    ASSERT_NE(slab, nullptr);
    EXPECT_TRUE(slab->served(kBase, kSize));
    EXPECT_EQ(slab->pointer(kBase + 0x10), ram->getReadStorage(0x10, nullptr));

    stream->setRange(kBase, kSpan);
    stream->seek(kBase + 0x800);
    std::uint64_t position = 0x800;
    std::uint8_t const* data = nullptr;
    std::uint32_t count = 0x1000;
    while (stream->next(data, count) && count != 0) {
        EXPECT_EQ(data, ram->getReadStorage(position, nullptr)) << std::hex << position;
        for (std::uint32_t i = 0; i < count; ++i)
            ASSERT_EQ(data[i], expected(position + i)) << std::hex << position + i;
        position += count;
        count = 0x1000;
    }
    EXPECT_EQ(position, kSpan);

    std::uint32_t word = 0xCAFEF00D;
    ASSERT_TRUE(writeFrom(*direct, {kBase + 0x2100, 2, 1}, reinterpret_cast<std::uint8_t*>(&word)).isOK());
    std::uint32_t back = 0;
    ASSERT_TRUE(plain->read(kBase + 0x2100, 2, &back, false, nullptr));
    EXPECT_EQ(back, 0xCAFEF00Du);
}

}  // namespace generators_zolvar_test
