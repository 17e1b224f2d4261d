// The bus slave seen from its owner: the control port (fill pattern, access
// modes, storage, region iteration), the factory and the debug view.

#include "Framework/pv/memory/BusSlave.h"
#include "Framework/pv/memory/BusSlaveFactory.h"
#include "Framework/pv/memory/BusSlaveVOKA.h"
#include "Framework/pv/memory/MemoryPage.h"
#include "Framework/trace/sources/ComponentTrace.h"
#include "Framework/zg/parameters/Params.h"

#include "tests/support/ChildProcess.h"
#include "tests/support/ManualScheduler.h"
#include "tests/support/TestSimulationContext.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace test_bus_slave_detail {

constexpr std::uint32_t kP1 = 0x11223344;
constexpr std::uint32_t kP2 = 0xAABBCCDD;

std::uint64_t read64(std::uint8_t const* bytes)
{
    std::uint64_t value = 0;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

class BusSlaveControl : public ::testing::Test
{
protected:
    BusSlaveControl() : slave(pv::createBusSlave("top:slave", nullptr, 0, 3))
    {
        slave->setAccess(0, ~0ull, pv::ACCESSTYPE_READ_WRITE, pv::ACCESSMODE_MEMORY);
    }

    std::uint8_t readByte(std::uint64_t address) { return *slave->getReadStorage(address, nullptr); }
    void writeByte(std::uint64_t address, std::uint8_t value) { *slave->getWriteStorage(address, nullptr) = value; }

    std::unique_ptr<pv::BusSlave> slave;
};

TEST_F(BusSlaveControl, FillPatternShowsWhereNothingWasWritten)
{
    slave->setFillPattern(kP1, kP2);
    EXPECT_EQ(0xAABBCCDD11223344ull, read64(slave->getReadStorage(0x2008, nullptr)));
    writeByte(0x3000, 0x5A);
    slave->setFillPattern(0x01010101, 0x02020202);
    // Never-written storage follows the new pattern at once; storage written
    // since keeps its bytes, those it took over from the old pattern too.
    EXPECT_EQ(0x0202020201010101ull, read64(slave->getReadStorage(0x2008, nullptr)));
    EXPECT_EQ(0x5A, readByte(0x3000));
    EXPECT_EQ(0x33, readByte(0x3001));
}

TEST_F(BusSlaveControl, SetAccessSplitsAndJoinsPagesKeepingTheirContents)
{
    struct Step
    {
        char const* label;
        std::uint64_t start;
        std::uint64_t end;
        pv::accessType type;
        pv::accessMode mode;
        std::uint32_t shift;  // granule shift of page 0 afterwards
    } const steps[] = {
        {"a 256-byte abort window divides the page", 0x100, 0x200, pv::ACCESSTYPE_READ_WRITE, pv::ACCESSMODE_ABORT, 8},
        {"reads only, at a 2 KiB boundary", 0x800, 0x1000, pv::ACCESSTYPE_READ, pv::ACCESSMODE_DEVICE, 8},
        {"memory over the whole page joins it", 0, 0x1000, pv::ACCESSTYPE_READ_WRITE, pv::ACCESSMODE_MEMORY, 12},
    };
    writeByte(0x10, 0xA1);
    for (auto const& step : steps) {
        SCOPED_TRACE(step.label);
        // Something written into the blocks of every state.
        writeByte(0x300, 0xB2);
        slave->setAccess(step.start, step.end, step.type, step.mode);
        pv::MemoryPage* const page = slave->findPage(0);
        ASSERT_NE(nullptr, page);
        EXPECT_EQ(step.shift, page->granuleShift());
        EXPECT_EQ(0xA1, readByte(0x10));
        EXPECT_EQ(0xB2, readByte(0x300));
    }
    pv::MemoryPage const& page = *slave->findPage(0);
    EXPECT_EQ(pv::ACCESSMODE_MEMORY, page.readMode(0x800));
    EXPECT_EQ(pv::ACCESSMODE_MEMORY, page.writeMode(0x100));
}

TEST_F(BusSlaveControl, ReadModeChangeLeavesTheWriteModeAlone)
{
    readByte(0);
    slave->setAccess(0x100, 0x200, pv::ACCESSTYPE_READ, pv::ACCESSMODE_ABORT);
    pv::MemoryPage const& page = *slave->findPage(0);
    EXPECT_EQ(pv::ACCESSMODE_ABORT, page.readMode(0x100));
    EXPECT_EQ(pv::ACCESSMODE_MEMORY, page.writeMode(0x100));
    EXPECT_EQ(pv::ACCESSMODE_MEMORY, page.readMode(0x200));
}

TEST_F(BusSlaveControl, RegionIterationHandsOutBlocksHighestFirstThenFalseTwice)
{
    writeByte(0x5000, 1);
    writeByte(0x0, 2);
    writeByte(0x2FFF, 3);
    unsigned const handle = slave->getRegionIterHandle();
    std::vector<std::uint64_t> starts;
    pv::WendraSlaveRegionInfo info{};
    while (slave->getNextRegionInfo(handle, &info)) {
        EXPECT_EQ(info.start + 0x1000, info.end);
        starts.push_back(info.start);
    }
    EXPECT_EQ(std::vector<std::uint64_t>({0x5000, 0x2000, 0x0}), starts);
    EXPECT_FALSE(slave->getNextRegionInfo(handle, &info));
    EXPECT_FALSE(slave->getNextRegionInfo(handle + 1, &info));

    unsigned const closed = slave->getRegionIterHandle();
    EXPECT_NE(handle, closed);
    slave->closeRegionIterHandle(closed);
    EXPECT_FALSE(slave->getNextRegionInfo(closed, &info));
}

TEST_F(BusSlaveControl, StoragePointersAndLimits)
{
    unsigned long long limit = 0;
    std::uint8_t* const write = slave->getWriteStorage(0x7004, &limit);
    ASSERT_NE(nullptr, write);
    EXPECT_EQ(0x8000u, limit);
    EXPECT_EQ(write, slave->getWriteStorage(0x7004, nullptr));
    EXPECT_EQ(write, slave->getReadStorage(0x7004, &limit));
    // Without any storage of its own a block reads the fill page.
    slave->setFillPattern(kP1, kP2);
    EXPECT_EQ(0xAABBCCDD11223344ull, read64(slave->getReadStorage(0x9000, nullptr)));
}

TEST_F(BusSlaveControl, ProvidedStorageIsUsedAndWithdrawnWithoutStalePointers)
{
    std::vector<std::uint8_t> owner(0x2000, 0xEE);
    slave->setFillPattern(kP1, kP2);
    struct Case
    {
        char const* label;
        void (pv::BusSlave::*provide)(unsigned long long, unsigned long long, unsigned char*);
        bool reads;
        bool writes;
    } const cases[] = {
        {"read and write", &pv::BusSlave::provideReadWriteStorage, true, true},
        {"write only", &pv::BusSlave::provideWriteStorage, false, true},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.label);
        // A page that exists before the storage comes and one made afterwards.
        readByte(0x1000);
        (slave.get()->*c.provide)(0x1000, 0x3000, owner.data());
        for (std::uint64_t const a : {std::uint64_t{0x1008}, std::uint64_t{0x2010}}) {
            std::uint8_t const* const read = slave->getReadStorage(a, nullptr);
            // Write-only storage is never read: such blocks read the fill.
            ASSERT_NE(nullptr, read);
            if (c.reads) {
                EXPECT_EQ(owner.data() + (a - 0x1000), read);
            } else {
                EXPECT_EQ(0xAABBCCDD11223344ull, read64(read));
            }
            if (c.writes) {
                EXPECT_EQ(owner.data() + (a - 0x1000), slave->getWriteStorage(a, nullptr));
            }
        }
        slave->provideReadWriteStorage(0x1000, 0x3000, nullptr);
        for (std::uint64_t const a : {std::uint64_t{0x1008}, std::uint64_t{0x2010}}) {
            std::uint8_t const* const read = slave->getReadStorage(a, nullptr);
            ASSERT_NE(nullptr, read);
            EXPECT_TRUE(read < owner.data() || read >= owner.data() + owner.size());
            EXPECT_EQ(0xAABBCCDD11223344ull, read64(read));
            std::uint8_t* const write = slave->getWriteStorage(a, nullptr);
            EXPECT_TRUE(write < owner.data() || write >= owner.data() + owner.size());
        }
    }
}

TEST(BusSlaveFactory, ReadsSizeAndMaximumAccessWidth)
{
    struct Case
    {
        char const* width;  // null: parameter absent
        std::int32_t code;
    } const cases[] = {{nullptr, 3}, {"1", 0}, {"2", 1}, {"4", 2}, {"8", 3}, {"16", 4}, {"3", -1}, {"32", -1}};
    pv::BusSlaveFactory* const factory = pv::BusSlaveFactory::create();
    EXPECT_EQ(0u, factory->getNumberOfTargetInfos());
    for (auto const& c : cases) {
        SCOPED_TRACE(c.width != nullptr ? c.width : "absent");
        zg::Params params;
        params["size"] = "0x10000";
        if (c.width != nullptr)
            params["max_access_width"] = c.width;
        std::unique_ptr<pv::BusSlave> slave(
            static_cast<pv::BusSlave*>(factory->instantiate("top:slave", nullptr, params)));
        EXPECT_EQ(0x10000u, slave->size());
        EXPECT_EQ(c.code, slave->maxAccessWidth());
    }
    factory->dereference();
}

TEST(BusSlaveView, OnlyASlaveWithAContextHasAView)
{
    std::unique_ptr<pv::BusSlave> bare(pv::createBusSlave("top:bare", nullptr, 0x1000, 3));
    EXPECT_EQ(nullptr, bare->view());
    // Without a view the trace hooks do nothing.
    bare->traceDmi(4, 0, 0x1000, nullptr);
    bare->traceUninitialisedRead(0, 32, 0xF);

    zg_test::TestSimulationContext context;
    std::unique_ptr<pv::BusSlave> slave(pv::createBusSlave("top:slave", &context, 0x1000, 3));
    ASSERT_NE(nullptr, slave->view());
    zg::ComponentTrace& trace = slave->view()->getComponentTrace();
    char const* const names[] = {"Ravlen.Warning.uninitialized_data_read",
                                 "Ravlen.Warning.unmonitored_exclusive_access", "ATOMIC_SLAVE_ACCESS", "DMI_BUS_SLAVE"};
    std::uint32_t const fieldCounts[] = {4, 3, 9, 4};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(names[i]);
        RUVO::v1::TraceSource* const source = trace.GetTraceSource(names[i]);
        ASSERT_NE(nullptr, source);
        EXPECT_EQ(fieldCounts[i], source->GetNumFields());
    }
    EXPECT_STREQ("WendraSlave", slave->view()->targetFeatures().targetName);
}

struct Capture
{
    std::vector<std::vector<std::uint8_t>> records;

    static void callback(void* userData, RUVO::v1::EventClass* eventClass, void const* record)
    {
        auto const* bytes = static_cast<std::uint8_t const*>(record);
        static_cast<Capture*>(userData)->records.emplace_back(bytes, bytes + eventClass->GetRecordSize());
    }
};

TEST(BusSlaveView, UninitialisedReadMasksSpreadBytesOverLanes)
{
    struct Case
    {
        char const* label;
        std::uint32_t width;
        std::uint32_t mask;
        std::uint64_t lanes;
        std::uint64_t upperLanes;
    } const cases[] = {
        {"128-bit read, bytes 0 and 15", 128, 0x8001, 0xFF, 0xFF00000000000000ull},
        {"32-bit read, bytes 1 and 3", 32, 0xA, 0xFF00FF00ull, 0},
    };
    zg_test::TestSimulationContext context;
    std::unique_ptr<pv::BusSlave> slave(pv::createBusSlave("top:slave", &context, 0x1000, 4));
    Capture capture;
    ASSERT_EQ(vexal::VOKA_STATUS_OK,
              slave->view()->uninitialisedRead.CreateEventClass(0xF)->RegisterCallback(&Capture::callback, &capture));
    for (auto const& c : cases) {
        SCOPED_TRACE(c.label);
        capture.records.clear();
        slave->traceUninitialisedRead(0x1230, c.width, c.mask);
        ASSERT_EQ(1u, capture.records.size());
        std::vector<std::uint8_t> const& record = capture.records[0];
        ASSERT_EQ(2u + 8 + 1 + 8 + 8, record.size());
        EXPECT_EQ(0x1230u, read64(record.data() + 2));
        EXPECT_EQ(c.width, record[10]);
        EXPECT_EQ(c.lanes, read64(record.data() + 11));
        EXPECT_EQ(c.upperLanes, read64(record.data() + 19));
    }
}

}  // namespace test_bus_slave_detail

namespace test_bus_slave_detail {

TEST(BusSlaveStorageRegions, WithdrawnStorageLeavesOneRunWithoutStorage)
{
    std::unique_ptr<pv::BusSlave> slave(pv::createBusSlave("top:ram", nullptr, 0, 3));
    std::vector<std::uint8_t> owner(0x300);
    slave->provideReadWriteStorage(0x1100, 0x1400, owner.data());
    EXPECT_EQ(3u, slave->storageRegions().runCount());
    slave->provideReadWriteStorage(0x1100, 0x1400, nullptr);
    EXPECT_EQ(1u, slave->storageRegions().runCount());
}

}  // namespace test_bus_slave_detail

namespace test_bus_slave_detail {

// In a child: the framework keeps the first scheduler it finds for the life
// of the process.
TEST(BusSlaveStorageRegions, LatenciesInSecondsBecomeSchedulerTicks)
{
    ChildResult const result = runInChild([] {
        zg_test::TestSimulationContext context;
        zg_test::ManualScheduler scheduler;
        scheduler.setSchedulerTimeUnit(1e-9);
        context.components().registerComponent("scheduler", &scheduler);
        std::unique_ptr<pv::BusSlave> slave(pv::createBusSlave("top:ram", &context, 0, 3));
        std::vector<std::uint8_t> owner(0x2000);
        slave->provideReadWriteStorageEx(0x1000, 0x2000, owner.data(), 2e-9, 3e-9);
        slave->provideReadStorageEx(0x2000, 0x3000, owner.data() + 0x1000, 1e-6);
        pv::StorageRegion const& both = slave->regionAt(0x1800);
        pv::StorageRegion const& reads = slave->regionAt(0x2000);
        if (both.readLatency != 2 || both.writeLatency != 3)
            return 10;
        if (reads.readLatency != 1000 || reads.writeLatency != 0 || reads.kind != pv::StorageRegion::kRead)
            return 11;
        return 0;
    });
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(0, result.status) << result.output;
}

}  // namespace test_bus_slave_detail
