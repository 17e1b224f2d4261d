// The events a bus slave reports through its debug view's trace sources:
// direct-memory operations, unmonitored exclusives and atomic operations.

#include "Framework/pv/core/AtomicAccess.h"
#include "Framework/pv/core/Status.h"
#include "Framework/pv/memory/BusSlave.h"
#include "Framework/pv/memory/BusSlaveFactory.h"

#include "SlaveRequests.h"
#include "SlaveTraceRecorder.h"
#include "tests/support/TestSimulationContext.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace test_bus_slave_trace_detail {

using slave_test::OpenChannel;
using slave_test::SlaveRequests;
using slave_test::SlaveTraceRecorder;

// Checks that a slave created with a simulation context reports its internal events, by comparing
// what a recorder collected with what the requests returned. The fixture sets all addresses to
// memory mode; its tests then send requests and look through the recorder's lists of
// direct-memory, exclusive and atomic events. Those lists keep growing, so a test clears the one
// it needs before the step it wants to observe. A last test, outside the fixture, repeats the main
// accesses on a slave without a context.
class BusSlaveTrace : public ::testing::Test
{
protected:
    BusSlaveTrace() : slave(pv::createBusSlave("top:ram", &context, 0, 3)), recorder(*slave), requests(*slave)
    {
        slave->setAccess(0, ~0ull, pv::ACCESSTYPE_READ_WRITE, pv::ACCESSMODE_MEMORY);
    }

    // Looks for one event matching in all four fields and accepts others around it, since a single
    // step may report several. Storage is compared as an integer because the event holds the
    // address as a number.
    bool hasDmi(std::uint32_t operation, std::uint64_t address, std::uint32_t size, void const* storage) const
    {
        for (auto const& event : recorder.dmi)
            if (event.operation == operation && event.address == address && event.size == size &&
                event.storage == reinterpret_cast<std::uintptr_t>(storage))
                return true;
        return false;
    }

    // Members are built in this order and destroyed in reverse: the slave needs the context, and
    // the recorder and requests need the slave.
    zg_test::TestSimulationContext context;
    std::unique_ptr<pv::BusSlave> slave;
    SlaveTraceRecorder recorder;
    SlaveRequests requests;
};

TEST_F(BusSlaveTrace, DirectMemoryGrantsRevocationsAndProvidedStorageAreTraced)
{
    // Written first: a page that only reads the fill grants no write pointer.
    std::uint32_t word = 0;
    ASSERT_EQ(pv::TxStatusOK, requests.write(0x1010, &word, 2).status);
    OpenChannel<pv::AccessRead> open(slave->wendra_s, pv::TransactionAttributes());
    ASSERT_EQ(pv::TxStatusOK, open.access(0x1010, reinterpret_cast<std::uint8_t*>(&word), 2, 1, nullptr, true).status);
    pv::Request const& record = open.record;
    ASSERT_NE(nullptr, record.readDirect);
    // The range includes its last address, so 1 is added: 0x1000 to 0x1FFF gives 0x1000 bytes.
    std::uint32_t const length = static_cast<std::uint32_t>(record.directRange.last - record.directRange.first + 1);
    // One grant is reported as two events, operation 0 with the read pointer and operation 1 with
    // the write pointer.
    EXPECT_TRUE(hasDmi(0, record.directRange.first, length, record.readDirect));
    EXPECT_TRUE(hasDmi(1, record.directRange.first, length, record.writeDirect));

    // Drops the events of the grant, so that the match below can only come from the mode change.
    recorder.dmi.clear();
    slave->setAccess(0x1000, 0x2000, pv::ACCESSTYPE_READ, pv::ACCESSMODE_ABORT);
    // A revocation is reported as operation 4 with the size of the range and no storage address.
    EXPECT_TRUE(hasDmi(4, 0x1000, 0x1000, nullptr));

    std::vector<std::uint8_t> owner(0x1000);
    std::uint8_t byte = 0;
    // Creates page 0x3000 before storage is provided for it; the clear that follows removes
    // whatever this read reported.
    requests.read(0x3000, &byte, 0);
    recorder.dmi.clear();
    slave->provideReadWriteStorage(0x3000, 0x4000, owner.data());
    EXPECT_TRUE(hasDmi(5, 0x3000, 0x1000, owner.data()));
}

TEST_F(BusSlaveTrace, UnmonitoredExclusivesAreRefusedAndTraced)
{
    struct Case
    {
        char const* label;
        bool read;
        bool nonSecure;
        std::uint32_t direction;
    } const cases[] = {
        {"secure read", true, false, 1},
        {"non-secure write", false, true, 0},
    };
    // The known value lets the loop show that neither refused access changed memory.
    std::uint32_t const before = 0x12345678;
    ASSERT_EQ(pv::TxStatusOK, requests.write(0x2008, &before, 2).status);
    for (auto const& c : cases) {
        SCOPED_TRACE(c.label);
        recorder.unmonitoredExclusives.clear();
        pv::TransactionAttributes attributes;
        attributes.attributes = pv::TransactionAttributes::kExclusive;
        if (c.nonSecure)
            attributes.attributes |= pv::TransactionAttributes::kNonSecure;
        // Differs from the stored value, so a write that got through in spite of the refusal would
        // be noticed.
        std::uint32_t data = 0xFFFFFFFF;
        std::uint32_t const status = c.read ? requests.read(0x2008, &data, 2, 1, nullptr, attributes).status
                                            : requests.write(0x2008, &data, 2, 1, nullptr, attributes).status;
        EXPECT_EQ(pv::TxStatusExclusiveFailed, status);
        // Exactly one event per refused access. Its direction is 1 for the read and 0 for the
        // write.
        ASSERT_EQ(1u, recorder.unmonitoredExclusives.size());
        EXPECT_EQ(0x2008u, recorder.unmonitoredExclusives[0].address);
        EXPECT_EQ(c.nonSecure, recorder.unmonitoredExclusives[0].nonSecure);
        EXPECT_EQ(c.direction, recorder.unmonitoredExclusives[0].direction);
        std::uint32_t after = 0;
        // An ordinary read, without the exclusive attribute, is still served and shows the
        // untouched value.
        requests.read(0x2008, &after, 2);
        EXPECT_EQ(before, after);
    }
}

TEST_F(BusSlaveTrace, AtomicOperationsReportTheirOperandsAndResults)
{
    pv::slave_config_t config;
    // The defaults are filled in first and atomics switched on afterwards; in the reverse order
    // the defaults could overwrite the setting.
    pv::initDefaultSlaveAccess(&config);
    config.setMemoryAtomics();
    slave->configure(&config);
    std::uint64_t const initial = 0x10;
    ASSERT_EQ(pv::TxStatusOK, requests.write(0x3000, &initial, 3).status);

    // The cases share address 0x3000 and must run in this order: the swap finds 0x10 and stores
    // 0x20, then the add loads 0x20 and stores 0x20 + 0x5 = 0x25.
    struct Case
    {
        char const* label;
        std::uint32_t operation;
        std::vector<std::uint64_t> operands;
        std::size_t compareLength;
        std::uint64_t load;
        std::uint64_t store;
    } const cases[] = {
        {"compare and swap", far_atomic::CompareAndSwap, {0x10, 0x20}, 8, 0x10, 0x20},
        {"add", far_atomic::Add, {0x5}, 0, 0x20, 0x25},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.label);
        recorder.atomics.clear();
        pv::AtomicAccess atomic;
        // The operation is given a pointer into the case's operands, which outlive the request.
        atomic.init(c.operation, false, true, reinterpret_cast<std::uint8_t const*>(c.operands.data()), 8);
        pv::UserPayloadBase payload = pv::UserPayloadBase::forAtomic(atomic);
        pv::TransactionAttributes attributes;
        // Marks the request as carrying an atomic payload; the payload itself is attached to the
        // record below.
        attributes.fourthWord = pv::TransactionAttributes::kPayloadAtomic;
        attributes.masterId = 0x42;
        OpenChannel<pv::AccessRead> open(slave->wendra_s, attributes);
        std::uint64_t data = 0;
        open.record.payload = &payload;
        pv::DownstreamRequest<pv::AccessRead> request(0x3000, &open.record, open.channel);
        open.record.data = reinterpret_cast<std::uint8_t*>(&data);
        open.record.log2Size = 3;
        // The request ends with a no-data status even when the operation succeeds, so success is
        // read from the atomic's own status.
        EXPECT_EQ(pv::TxStatusNoData, open.channel->dispatch(request).status);
        EXPECT_EQ(pv::AtomicAccess::Performed, atomic.status);
        ASSERT_EQ(1u, recorder.atomics.size());
        SlaveTraceRecorder::Atomic const& event = recorder.atomics[0];
        EXPECT_EQ(0x42u, event.master);
        EXPECT_EQ(0x3000u, event.address);
        EXPECT_EQ(c.operation, event.operation);
        EXPECT_EQ(0u, event.result);
        // The operand is 8 bytes in both cases: for compare and swap, the value to compare is
        // reported separately and not counted here.
        EXPECT_EQ(8u, event.operand.size());
        EXPECT_EQ(c.compareLength, event.compare.size());
        std::uint64_t value = 0;
        // The length is asserted before the copy, because memcpy would read past the end of a
        // shorter vector.
        ASSERT_EQ(8u, event.load.size());
        std::memcpy(&value, event.load.data(), 8);
        EXPECT_EQ(c.load, value);
        ASSERT_EQ(8u, event.store.size());
        std::memcpy(&value, event.store.data(), 8);
        EXPECT_EQ(c.store, value);
    }
}

TEST(BusSlaveTraceless, ASlaveWithoutContextBehavesTheSame)
{
    // The null context is the one difference from the fixture's slave, so a refused exclusive and
    // a direct-memory grant must work with no one to report to.
    std::unique_ptr<pv::BusSlave> slave(pv::createBusSlave("top:ram", nullptr, 0, 3));
    slave->setAccess(0, ~0ull, pv::ACCESSTYPE_READ_WRITE, pv::ACCESSMODE_MEMORY);
    SlaveRequests requests(*slave);
    pv::TransactionAttributes exclusive;
    exclusive.attributes = pv::TransactionAttributes::kExclusive;
    std::uint32_t data = 0;
    EXPECT_EQ(pv::TxStatusExclusiveFailed, requests.read(0x10, &data, 2, 1, nullptr, exclusive).status);
    OpenChannel<pv::AccessRead> open(slave->wendra_s, pv::TransactionAttributes());
    EXPECT_EQ(pv::TxStatusOK, open.access(0x10, reinterpret_cast<std::uint8_t*>(&data), 2, 1, nullptr, true).status);
    // The page was never written, yet a read pointer is granted.
    EXPECT_NE(nullptr, open.record.readDirect);
}

}  // namespace test_bus_slave_trace_detail
