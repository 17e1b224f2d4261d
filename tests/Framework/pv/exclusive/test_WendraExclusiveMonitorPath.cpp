/*
 * Sends loads and stores from two transaction generators through an exclusive monitor into a
 * memory slave, then checks the status bytes, memory words, cleared-reservation pulses and event
 * log that result. MonitorPath wires the chain in its constructor, and its helpers each issue one
 * access, so a test is a sequence whose order decides the outcome. An exclusive load reserves an
 * address under its master id; a later exclusive store succeeds or fails by whether that
 * reservation still stands. One test compares a disabled monitor with a second master wired
 * straight to its own slave.
 */
#include "Framework/pv/exclusive/ExclusiveMonitorImpl.h"
#include "Framework/pv/exclusive/WendraExclusiveMonitor.h"
#include "Framework/pv/mapper/WendraMapper.h"
#include "Framework/pv/masters/TransactionGenerator.h"
#include "Framework/pv/masters/TransactionGeneratorFactory.h"
#include "Framework/pv/memory/AccessModes.h"
#include "Framework/pv/memory/BusSlave.h"
#include "Framework/pv/memory/BusSlaveFactory.h"
#include "Framework/zg/parameters/Params.h"

#include "tests/Framework/pv/exclusive/ExclusiveMonitorRig.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using excl_test::Strings;

// Two masters' generators -> the monitor -> 64 KiB of memory.
class MonitorPath
{
public:
    explicit MonitorPath(zg::Params const& params = {})
        : master_("top:cpu", nullptr), monitor("top:excl", nullptr, params),
          slave(pv::createBusSlave("top:ram", nullptr, 0x10000, 3))
    {
        slave->setAccess(0, ~std::uint64_t{0}, pv::ACCESSTYPE_READ_WRITE, pv::ACCESSMODE_MEMORY);
        zg::Port::connectToWithResult(&master_.wendra_m, monitor.getPort("wendra_s"));
        zg::Port::connectToWithResult(monitor.getPort("wendra_m"), &slave->wendra_s);
        a = master_.control.createTransactionGenerator();
        b = master_.control.createTransactionGenerator();
        // Both generators come from one master port, so the id is what tells them apart: the log
        // shows 1 for a and 2 for b.
        a->setMasterId(1);
        b->setMasterId(2);
        events_ = std::make_unique<excl_test::EventLog>(monitor.engine(), log);
        // Counts calls whatever the signal state, so one Set followed by one Clear adds 2.
        receiver_.setValue.bind(&pulses, [](void* count, zg::Signal::State) { ++*static_cast<int*>(count); });
        zg::Port::connectToWithResult(monitor.getPort("excl_cleared"), &receiver_);
    }
    // The raw generator pointers are owned here. They are deleted in the body, before the members
    // are destroyed, so master_, which created them, still exists.
    ~MonitorPath()
    {
        delete a;
        delete b;
    }

    /// The status byte of one 4-byte access.
    static std::uint32_t load(pv::TransactionGenerator* g, bool exclusive, std::uint64_t address,
                              std::uint32_t* value = nullptr)
    {
        // Set on each access, because the generator is shared by exclusive and plain accesses and
        // must not carry over the previous choice.
        g->setExclusive(exclusive);
        std::uint32_t data = 0;
        std::uint8_t status = 0;
        g->read(address, 2, &data, false, &status);
        if (value != nullptr)
            *value = data;
        return status;
    }
    static std::uint32_t store(pv::TransactionGenerator* g, bool exclusive, std::uint64_t address, std::uint32_t value)
    {
        g->setExclusive(exclusive);
        std::uint8_t status = 0;
        g->write(address, 2, &value, false, &status);
        return status;
    }
    // Reads through b and leaves it non-exclusive. No status is requested, so a caller sees just
    // the word.
    std::uint32_t memoryWord(std::uint64_t address)
    {
        std::uint32_t value = 0;
        b->setExclusive(false);
        b->read(address, 2, &value, true, nullptr);
        return value;
    }

    // Declared before events_, which writes to it, so it is destroyed after it. The monitor
    // likewise outlives the event log attached to its engine.
    Strings log;
    int pulses = 0;
    pv::BusMasterImpl master_;
    pv::WendraExclusiveMonitor monitor;
    std::unique_ptr<pv::BusSlave> slave;
    pv::TransactionGenerator* a = nullptr;
    pv::TransactionGenerator* b = nullptr;

private:
    std::unique_ptr<excl_test::EventLog> events_;
    zg::Signal receiver_;
};

TEST(WendraExclusiveMonitorPath, AnotherMastersStoreFailsTheExclusiveStore)
{
    MonitorPath path;
    std::uint32_t value = 0;
    EXPECT_EQ(MonitorPath::load(path.a, true, 0x100, &value), 1u);
    EXPECT_EQ(MonitorPath::store(path.b, false, 0x100, 0xB0B0B0B0), 1u);
    // Status 7 is the failed exclusive store, 1 a completed access. The next check shows that the
    // failed store left B's word in memory.
    EXPECT_EQ(MonitorPath::store(path.a, true, 0x100, 0xA0A0A0A0), 7u);
    EXPECT_EQ(path.memoryWord(0x100), 0xB0B0B0B0u);
    EXPECT_EQ(path.pulses, 2);  // Set and Clear of the one cleared reservation

    // A clean pair succeeds, and later plain accesses still work.
    EXPECT_EQ(MonitorPath::load(path.a, true, 0x100), 1u);
    EXPECT_EQ(MonitorPath::store(path.a, true, 0x100, 0xA0A0A0A0), 1u);
    EXPECT_EQ(path.memoryWord(0x100), 0xA0A0A0A0u);
    // A's reservation was used up by the successful pair, and the expected log has no entry for
    // this plain store.
    EXPECT_EQ(MonitorPath::store(path.a, false, 0x104, 0x12345678), 1u);
    EXPECT_EQ(path.memoryWord(0x104), 0x12345678u);
    // Each GM line, a reservation change, comes before the MT line of the access that caused it.
    // Both exclusive stores are logged as STREX: the failed one ends in OK, the successful one in
    // EXOKAY. The second LDREX reads 0xb0b0b0b0, B's value.
    EXPECT_EQ(
        path.log,
        (Strings{"GM 1 Exclusive 0x100 S size=1 width=4 ExclusiveLoad", "MT LDREX 1 S 0x100 width=4 data=0x0 EXOKAY",
                 "GM 1 Open 0x100 S size=1 width=4 StoreOther", "MT STORE 2 S 0x100 width=4 data=0xb0b0b0b0 OK",
                 "MT STREX 1 S 0x100 width=4 data=0xa0a0a0a0 OK", "GM 1 Exclusive 0x100 S size=1 width=4 ExclusiveLoad",
                 "MT LDREX 1 S 0x100 width=4 data=0xb0b0b0b0 EXOKAY",
                 "GM 1 Open 0x100 S size=1 width=4 ExclusiveStoreSuccess",
                 "MT STREX 1 S 0x100 width=4 data=0xa0a0a0a0 EXOKAY"}));
}

TEST(WendraExclusiveMonitorPath, ACachedStorePathIsRevokedByANewReservation)
{
    MonitorPath path;
    // B's store path to the page is established (and may be cached) before
    // A reserves; B's next store must still clear A's reservation.
    EXPECT_EQ(MonitorPath::store(path.b, false, 0x200, 1), 1u);
    EXPECT_EQ(MonitorPath::store(path.b, false, 0x204, 2), 1u);
    EXPECT_EQ(MonitorPath::load(path.a, true, 0x200), 1u);
    // If this store bypassed the monitor, A's reservation would survive and the store of 4 below
    // would return 1 instead of 7.
    EXPECT_EQ(MonitorPath::store(path.b, false, 0x200, 3), 1u);
    EXPECT_EQ(MonitorPath::store(path.a, true, 0x200, 4), 7u);
    EXPECT_EQ(path.memoryWord(0x200), 3u);
}

// With the component disabled the slave sees the accesses as if the monitor
// were not there: the same statuses and memory as a master wired straight to
// an identical slave.
TEST(WendraExclusiveMonitorPath, ADisabledMonitorPassesEverythingUnwatched)
{
    MonitorPath path(zg::Params{{"enable_component", "false"}});
    pv::BusMasterImpl directMaster("top:cpu2", nullptr);
    std::unique_ptr<pv::BusSlave> directSlave(pv::createBusSlave("top:ram2", nullptr, 0x10000, 3));
    directSlave->setAccess(0, ~std::uint64_t{0}, pv::ACCESSTYPE_READ_WRITE, pv::ACCESSMODE_MEMORY);
    zg::Port::connectToWithResult(&directMaster.wendra_m, &directSlave->wendra_s);
    // Declared after directMaster and directSlave, so the generators are destroyed first.
    std::unique_ptr<pv::TransactionGenerator> a(directMaster.control.createTransactionGenerator());
    std::unique_ptr<pv::TransactionGenerator> b(directMaster.control.createTransactionGenerator());
    a->setMasterId(1);
    b->setMasterId(2);

    // A braced list is evaluated left to right, so these four accesses run in the written order;
    // the direct list below repeats the same order.
    std::uint32_t const through[] = {
        MonitorPath::load(path.a, true, 0x100), MonitorPath::store(path.b, false, 0x100, 5),
        MonitorPath::store(path.a, true, 0x100, 6), MonitorPath::store(path.a, false, 0x104, 7)};
    std::uint32_t const direct[] = {
        MonitorPath::load(a.get(), true, 0x100), MonitorPath::store(b.get(), false, 0x100, 5),
        MonitorPath::store(a.get(), true, 0x100, 6), MonitorPath::store(a.get(), false, 0x104, 7)};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(through[i], direct[i]) << i;
    // The word at 0x100 is compared with the direct slave's, not with a constant, since the slave
    // alone decides what the exclusive store of 6 does.
    std::uint32_t expectedWord = 0;
    b->setExclusive(false);
    b->read(0x100, 2, &expectedWord, true, nullptr);
    EXPECT_EQ(path.memoryWord(0x100), expectedWord);
    EXPECT_EQ(path.memoryWord(0x104), 7u);
    EXPECT_EQ(path.log, Strings{});
    EXPECT_EQ(path.monitor.engine().used(), 0u);
    EXPECT_EQ(path.monitor.engine().snooperCount(), 0u);
    // Nothing was reserved, so the reset has nothing to clear. The zero count also covers the
    // accesses above.
    path.monitor.getControlPort().reset(0);
    EXPECT_EQ(path.pulses, 0);
}

TEST(WendraExclusiveMonitorPath, ResetClearsEveryReservation)
{
    MonitorPath path;
    MonitorPath::load(path.a, true, 0x100);
    MonitorPath::load(path.b, true, 0x300);
    path.monitor.getControlPort().reset(0);
    // Two reservations, each giving a Set and a Clear: 2 * 2 = 4.
    EXPECT_EQ(path.pulses, 4);
    EXPECT_EQ(path.monitor.engine().used(), 0u);
    auto* mapper = dynamic_cast<pv::WendraMapperBase*>(path.monitor.innerMapper());
    // The cast gives null for another mapper type; the assertion stops the test before the pointer
    // is used.
    ASSERT_NE(mapper, nullptr);
    EXPECT_EQ(mapper->getHierarchicalName(), "top.excl.bus_mapper");
    EXPECT_EQ(mapper->getOutputCount(), 1u);
}

TEST(WendraExclusiveMonitorPath, UnmonitoredKindsPassAtEveryLevel)
{
    struct Case
    {
        char const* label;
        zg::Params params;
        std::uint32_t attributes;
        bool watched;
    };
    constexpr std::uint32_t kWriteBack = 0x5 | 0x50;
    // The cases come in pairs: under the same setting, the first access passes unwatched and the
    // second is watched.
    Case const cases[] = {
        {"level 1, write-back", {{"monitor_access_level", "1"}}, kWriteBack, false},
        {"level 1, device", {{"monitor_access_level", "1"}}, 0x0, true},
        {"level 2, write-through", {{"monitor_access_level", "2"}}, 0x4, false},
        {"level 2, non-cacheable", {{"monitor_access_level", "2"}}, 0x1, true},
        {"inner domain, outer-shareable", {{"shareability_domain", "1"}}, 0x200, false},
        {"inner domain, inner-shareable", {{"shareability_domain", "1"}}, 0x100, true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.label);
        // A new path for each case, because the monitor takes its parameters at construction and
        // must start without reservations.
        MonitorPath path(c.params);
        pv::TransactionAttributes attributes;
        attributes.attributes = c.attributes;
        // The attributes carry a master id of their own, so the id given in the constructor is
        // repeated here.
        attributes.masterId = 1;
        path.a->setAttributes(attributes);
        MonitorPath::load(path.a, true, 0x100);
        EXPECT_EQ(path.monitor.engine().isExclusive(0), c.watched);
    }
}

}  // namespace
