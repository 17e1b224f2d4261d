// The bus slave seen from the bus: requests routed to its pages, access
// modes, fill patterns, and direct memory that masters are granted and lose
// whenever the slave's modes or storage change.

#include "Framework/pv/core/Status.h"
#include "Framework/pv/memory/BusSlave.h"
#include "Framework/pv/memory/BusSlaveFactory.h"
#include "Framework/pv/memory/MemoryPage.h"
#include "Framework/zg/objects/Port.h"

#include "SlaveRequests.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace test_bus_slave_requests_detail {

using slave_test::OpenChannel;
using slave_test::SlaveRequests;

// Exercises a bus slave through its bus port, checking both the status each request returns and
// the bytes that end up in storage. Each test builds its own slave, usually one with all addresses
// in memory mode, and then mixes ordinary requests with changes of modes, fill pattern or provided
// storage. Ordinary requests go through a helper that opens channels, while tests of direct memory
// keep one channel open, because its record holds the granted pointers and its log the
// revocations. The order inside a test matters: a page must usually be written or read first, so
// that it exists before the change under test is applied to it.
constexpr std::uint32_t kP1 = 0x11223344;
// In a 64-bit read the first pattern word is the low half and the second the high half, so this
// pair reads as 0xAABBCCDD11223344.
constexpr std::uint32_t kP2 = 0xAABBCCDD;

// A size of 0 gives a slave that does not fold addresses: tests use it up to 0xFFFFFFFFFFFFF000.
// The caller owns the result.
std::unique_ptr<pv::BusSlave> memorySlave(std::uint64_t size)
{
    std::unique_ptr<pv::BusSlave> slave(pv::createBusSlave("top:ram", nullptr, size, 3));
    // Without this call requests would go to the slave's device port, which has nothing connected
    // here, instead of reaching storage.
    slave->setAccess(0, ~0ull, pv::ACCESSTYPE_READ_WRITE, pv::ACCESSMODE_MEMORY);
    return slave;
}

// The owner's side of the slave's "device" port: counts and answers reads.
class RecordingDevice
{
public:
    // The port's callbacks hold this object's address, so it must stay in place, neither moved nor
    // copied, for as long as the slave may send it accesses.
    explicit RecordingDevice(pv::BusSlave& slave)
    {
        port.read.bindMember<&RecordingDevice::read>(this);
        port.write.bindMember<&RecordingDevice::write>(this);
        zg::Port::connectToWithResult(&slave.device, &port);
    }

    // The address is recorded before the data pointer is looked at, so a read without a buffer is
    // counted too.
    pv::Tx_Result read(pv::ReadTransaction transaction)
    {
        reads.push_back(transaction.address);
        // The width is a power of two: widthLog2 of 2 fills 1 << 2 = 4 bytes, which a 32-bit read
        // sees as 0x5D5D5D5D.
        if (transaction.data != nullptr)
            std::memset(transaction.data, 0x5D, std::size_t{1} << transaction.widthLog2);
        return pv::Tx_Result(pv::TxStatusOK);
    }
    // Just the address is kept; the written data is dropped, so a later read still returns 0x5D
    // bytes.
    pv::Tx_Result write(pv::WriteTransaction transaction)
    {
        writes.push_back(transaction.address);
        return pv::Tx_Result(pv::TxStatusOK);
    }

    pv::Device port;
    std::vector<std::uint64_t> reads;
    std::vector<std::uint64_t> writes;
};

TEST(BusSlaveRequests, AddressesAreReducedModuloTheSize)
{
    // With a size of 0x1000, address 0x3004 becomes 0x3004 mod 0x1000 = 0x4, the byte set directly
    // in storage below.
    std::unique_ptr<pv::BusSlave> slave = memorySlave(0x1000);
    *slave->getWriteStorage(0x4, nullptr) = 0x77;
    OpenChannel<pv::AccessRead> open(slave->wendra_s, pv::TransactionAttributes());
    std::uint8_t byte = 0;
    EXPECT_EQ(pv::TxStatusOK, open.access(0x3004, &byte, 0).status);
    EXPECT_EQ(0x77, byte);
    // The channel maps the master's page at 0x3000 onto the slave's page 0.
    EXPECT_EQ(0x3000u, open.channel->validRange().first);
    // Channel ranges include their last address, so one page ends at 0x3FFF and not at 0x4000.
    EXPECT_EQ(0x3FFFu, open.channel->validRange().last);
    EXPECT_EQ(0x0u, open.channel->currentRange().first);
    EXPECT_EQ(0xFFFu, open.channel->currentRange().last);
    // Pages are filed under the reduced address. The access at 0x3004 used page 0, so looking up
    // the unreduced 0x3000 finds nothing.
    EXPECT_EQ(nullptr, slave->findPage(0x3000));
}

TEST(BusSlaveRequests, AFreshSlaveHandsEveryAccessToItsDevice)
{
    // Built without memorySlave() on purpose: no mode is set, so the slave's initial routing is
    // what gets tested.
    std::unique_ptr<pv::BusSlave> slave(pv::createBusSlave("top:regs", nullptr, 0x10000, 3));
    RecordingDevice device(*slave);
    SlaveRequests requests(*slave);
    std::uint32_t word = 0;
    EXPECT_EQ(pv::TxStatusOK, requests.read(0x1234, &word, 2).status);
    EXPECT_EQ(0x5D5D5D5Du, word);
    EXPECT_EQ(pv::TxStatusOK, requests.write(0x2000, &word, 2).status);
    // One entry each shows that a request reaches the device exactly once, with its address
    // intact.
    EXPECT_EQ(std::vector<std::uint64_t>({0x1234}), device.reads);
    EXPECT_EQ(std::vector<std::uint64_t>({0x2000}), device.writes);
}

TEST(BusSlaveRequests, FillPatternsShowInA64BitRead)
{
    std::unique_ptr<pv::BusSlave> slave = memorySlave(0);
    SlaveRequests requests(*slave);
    // No page has been written yet, so the pattern applies to whatever is read next.
    slave->setFillPattern(kP1, kP2);
    EXPECT_EQ(0xAABBCCDD11223344ull, requests.read64(0x5008));
    std::uint64_t const written = 0x0123456789ABCDEFull;
    // This first write gives page 0x6000 bytes of its own; the rest of that page is filled with
    // the pattern in force now.
    EXPECT_EQ(pv::TxStatusOK, requests.write(0x6000, &written, 3).status);
    // Page 0x5000 was read but never written, so it follows the new pattern. Page 0x6000 keeps its
    // written bytes and the old fill around them.
    slave->setFillPattern(0, 0xFFFFFFFF);
    EXPECT_EQ(0xFFFFFFFF00000000ull, requests.read64(0x5008));
    EXPECT_EQ(written, requests.read64(0x6000));
    // The written page took over the old pattern with its first write.
    EXPECT_EQ(0xAABBCCDD11223344ull, requests.read64(0x6008));
}

TEST(BusSlaveRequests, ModesOfOneDirectionLeaveTheOtherAlone)
{
    std::unique_ptr<pv::BusSlave> slave = memorySlave(0);
    SlaveRequests requests(*slave);
    // The end address is exclusive: a read at 0x100 aborts, while one at 0x200 is still served
    // from memory.
    slave->setAccess(0x100, 0x200, pv::ACCESSTYPE_READ, pv::ACCESSMODE_ABORT);
    std::uint32_t const value = 0xCAFEF00D;
    std::uint32_t read = 0;
    EXPECT_EQ(pv::TxStatusAbort, requests.read(0x100, &read, 2).status);
    // The write must reach storage although reads of the same address abort; the final read, after
    // the mode is restored, proves that it did.
    EXPECT_EQ(pv::TxStatusOK, requests.write(0x100, &value, 2).status);
    EXPECT_EQ(pv::TxStatusOK, requests.read(0x200, &read, 2).status);
    slave->setAccess(0x100, 0x200, pv::ACCESSTYPE_READ, pv::ACCESSMODE_MEMORY);
    EXPECT_EQ(pv::TxStatusOK, requests.read(0x100, &read, 2).status);
    EXPECT_EQ(value, read);
}

TEST(BusSlaveRequests, JoiningAPageAgainKeepsWhatWasWritten)
{
    std::unique_ptr<pv::BusSlave> slave = memorySlave(0);
    SlaveRequests requests(*slave);
    std::uint64_t const low = 0x1111111111111111ull;
    std::uint64_t const high = 0x2222222222222222ull;
    EXPECT_EQ(pv::TxStatusOK, requests.write(0x8, &low, 3).status);
    // A range smaller than a page splits page 0 into finer granules, each with its own mode. The
    // bytes at 0x8 were written before the split and must survive it.
    slave->setAccess(0x400, 0x500, pv::ACCESSTYPE_READ_WRITE, pv::ACCESSMODE_IGNORE);
    // This address lies outside the ignored range, so the write is stored while the page is split.
    EXPECT_EQ(pv::TxStatusOK, requests.write(0xF00, &high, 3).status);
    // Giving the whole page one mode lets it be joined again. A granule as large as the page,
    // checked next, shows that the join took place; without it the reads below would prove nothing
    // about joining.
    slave->setAccess(0, 0x1000, pv::ACCESSTYPE_READ_WRITE, pv::ACCESSMODE_MEMORY);
    ASSERT_EQ(pv::MemoryPage::kPageShift, slave->findPage(0)->granuleShift());
    EXPECT_EQ(low, requests.read64(0x8));
    EXPECT_EQ(high, requests.read64(0xF00));
    // Never written, and no fill pattern was set, so it reads as zero. The ignored range left no
    // bytes behind.
    EXPECT_EQ(0u, requests.read64(0x400));
}

// Storage withdrawn from a page gives it back the bytes it had written
// before the storage was provided, however the page was split and joined
// meanwhile; bytes it never wrote read the fill.
TEST(BusSlaveRequests, WithdrawnStorageGivesBackWrittenBytesAfterSplitsAndJoins)
{
    // The two flags choose when the split page is joined relative to the provided storage; with
    // both false it stays split to the end.
    struct
    {
        char const* label;
        bool joinWhileProvided;
        bool joinBeforeProviding;
    } const cases[] = {
        {"split, write, provide, withdraw", false, false},
        {"split, write, provide, join, withdraw", true, false},
        {"split, write, join, provide, withdraw", false, true},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.label);
        std::unique_ptr<pv::BusSlave> slave = memorySlave(0);
        slave->setFillPattern(kP1, kP2);
        SlaveRequests requests(*slave);
        // Aborting 0x1000 to 0x10FF alone splits the page, so the writes at 0x1800 are made into a
        // split page.
        slave->setAccess(0x1000, 0x1100, pv::ACCESSTYPE_READ_WRITE, pv::ACCESSMODE_ABORT);
        std::uint64_t const written[2] = {0x0102030405060708ull, 0x1112131415161718ull};
        // Two beats of 1 << 3 = 8 bytes cover 0x1800 to 0x180F, which makes 0x1810 the first
        // address after them that was never written.
        ASSERT_EQ(pv::TxStatusOK, requests.write(0x1800, written, 3, 2).status);
        // Undoes the split by returning the aborted range to memory mode, so that the page has one
        // mode throughout.
        auto join = [&] { slave->setAccess(0x1000, 0x1100, pv::ACCESSTYPE_READ_WRITE, pv::ACCESSMODE_MEMORY); };
        if (c.joinBeforeProviding)
            join();
        // Filled with a value found in neither the written words nor the pattern, so bytes taken
        // from this buffer would stand out.
        std::vector<std::uint8_t> owner(0x1000, 0x5A);
        slave->provideReadWriteStorage(0x1000, 0x2000, owner.data());
        if (c.joinWhileProvided)
            join();
        // A null pointer withdraws the storage for the range.
        slave->provideReadWriteStorage(0x1000, 0x2000, nullptr);
        // Changing the buffer after the withdrawal tells two errors apart: 0xA5 bytes would mean
        // the slave still reads it, 0x5A bytes that it copied it.
        owner.assign(owner.size(), 0xA5);
        EXPECT_EQ(written[0], requests.read64(0x1800));
        EXPECT_EQ(written[1], requests.read64(0x1808));
        EXPECT_EQ(0xAABBCCDD11223344ull, requests.read64(0x1810));
        // Without a join, 0x1000 is still in abort mode and returns no data to compare.
        if (c.joinBeforeProviding || c.joinWhileProvided) {
            EXPECT_EQ(0xAABBCCDD11223344ull, requests.read64(0x1000));
        }
    }
}

TEST(BusSlaveRequests, ReadsOfWriteOnlyStorageReadTheFill)
{
    std::unique_ptr<pv::BusSlave> slave = memorySlave(0);
    SlaveRequests requests(*slave);
    std::vector<std::uint8_t> owner(0x1000, 0);
    slave->setFillPattern(kP1, kP2);
    // Only the write side gets storage. The write lands at offset 0x2010 - 0x2000 = 0x10 of the
    // buffer, and reads of that address do not see it.
    slave->provideWriteStorage(0x2000, 0x3000, owner.data());
    std::uint64_t const value = 0x5555555555555555ull;
    EXPECT_EQ(pv::TxStatusOK, requests.write(0x2010, &value, 3).status);
    std::uint64_t stored = 0;
    std::memcpy(&stored, owner.data() + 0x10, 8);
    EXPECT_EQ(value, stored);
    EXPECT_EQ(0xAABBCCDD11223344ull, requests.read64(0x2010));
}

// A read channel granted direct memory on page 0x1000 of a memory slave.
struct Grant
{
    // The last argument asks for direct memory along with the read. The channel stays open as a
    // member, since its record holds the pointers and its log receives later revocations.
    explicit Grant(pv::BusSlave& slave) : open(slave.wendra_s, pv::TransactionAttributes())
    {
        std::uint32_t word = 0;
        status = open.access(0x1010, reinterpret_cast<std::uint8_t*>(&word), 2, 1, nullptr, true).status;
    }

    // The pointer belongs to the first address of the granted range: with a range from 0x1000,
    // address 0x1020 is at readDirect + 0x20. The address must lie inside the range, as nothing
    // checks it here, and the grant must not have been revoked.
    std::uint8_t const* pointerTo(std::uint64_t address) const
    {
        return open.record.readDirect + (address - open.record.directRange.first);
    }

    OpenChannel<pv::AccessRead> open;
    std::uint32_t status = 0;
};

TEST(BusSlaveDirectMemory, AGrantedPointerHoldsTheBytesOfOrdinaryAccesses)
{
    std::unique_ptr<pv::BusSlave> slave = memorySlave(0);
    SlaveRequests requests(*slave);
    std::uint32_t const before = 0x0BADCAFE;
    // The write comes before the grant so that the page has storage of its own and a write pointer
    // can be granted as well.
    ASSERT_EQ(pv::TxStatusOK, requests.write(0x1020, &before, 2).status);
    Grant grant(*slave);
    ASSERT_EQ(pv::TxStatusOK, grant.status);
    pv::Request const& record = grant.open.record;
    ASSERT_NE(nullptr, record.readDirect);
    // The grant has to cover the page but may be wider, so offsets are computed from the range and
    // not from 0x1000.
    EXPECT_LE(record.directRange.first, 0x1000u);
    EXPECT_GE(record.directRange.last, 0x1FFFu);
    std::uint32_t seen = 0;
    std::memcpy(&seen, grant.pointerTo(0x1020), 4);
    EXPECT_EQ(before, seen);

    std::uint32_t const after = 0xFEEDFACE;
    // Written through the bus after the grant; the pointer already held must show it without being
    // requested again.
    ASSERT_EQ(pv::TxStatusOK, requests.write(0x1024, &after, 2).status);
    std::memcpy(&seen, grant.pointerTo(0x1024), 4);
    EXPECT_EQ(after, seen);

    // A read channel receives the write pointer too, and both pointers start at the same first
    // address.
    ASSERT_NE(nullptr, record.writeDirect);
    std::uint32_t const direct = 0x600DF00D;
    std::memcpy(record.writeDirect + (0x1030 - record.directRange.first), &direct, 4);
    std::uint32_t read = 0;
    ASSERT_EQ(pv::TxStatusOK, requests.read(0x1030, &read, 2).status);
    EXPECT_EQ(direct, read);
}

// One change applied to a slave with a live grant, together with what the master must hear and
// what an ordinary read must then return.
struct ChangeCase
{
    char const* label;
    std::function<void(pv::BusSlave&, Grant&, std::vector<std::uint8_t>&)> change;
    bool revoked;
    /// An address whose revocation the master must hear.
    std::uint64_t revokedAddress;
    /// What an ordinary read at 0x1010 returns afterwards (8 bytes).
    std::uint64_t expected;
};

TEST(BusSlaveDirectMemory, EveryChangeOfModesOrStorageRevokesTheGrant)
{
    constexpr std::uint64_t kWritten = 0x8877665544332211ull;
    std::vector<ChangeCase> const cases = {
        {"read mode to ignore",
         [](pv::BusSlave& s, Grant&, std::vector<std::uint8_t>&) {
             // Ignored reads return 0 and not the fill pattern, hence an expected value of 0
             // although a pattern is set.
             s.setAccess(0x1000, 0x2000, pv::ACCESSTYPE_READ, pv::ACCESSMODE_IGNORE);
         },
         true, 0x1010, 0},
        {"write mode of part of the page to abort",
         [](pv::BusSlave& s, Grant&, std::vector<std::uint8_t>&) {
             // Only writes to 0x1800 through 0x18FF change, yet the read grant is revoked, as the
             // record may hold a write pointer as well. Reads at 0x1010 are unaffected.
             s.setAccess(0x1800, 0x1900, pv::ACCESSTYPE_WRITE, pv::ACCESSMODE_ABORT);
         },
         true, 0x1800, kWritten},
        {"storage provided",
         [](pv::BusSlave& s, Grant&, std::vector<std::uint8_t>& owner) {
             s.provideReadWriteStorage(0x1000, 0x2000, owner.data());
         },
         true, 0x1010, 0xEEEEEEEEEEEEEEEEull},
        {"provided storage withdrawn",
         [](pv::BusSlave& s, Grant&, std::vector<std::uint8_t>& owner) {
             s.provideReadWriteStorage(0x1000, 0x2000, owner.data());
             // The written bytes return once the storage is withdrawn, so the expected value is
             // not the 0xEE of the buffer.
             s.provideReadWriteStorage(0x1000, 0x2000, nullptr);
         },
         true, 0x1010, kWritten},
        {"device revokes everything",
         [](pv::BusSlave& s, Grant&, std::vector<std::uint8_t>&) {
             zg::range_t<unsigned long long> const all{0, ~0ull};
             // A null page stands for no page in particular, so the revocation covers the range on
             // all pages.
             s.revokePrefetch(nullptr, all);
         },
         true, 0x1010, kWritten},
        {"device revokes through the granting page",
         [](pv::BusSlave& s, Grant& g, std::vector<std::uint8_t>&) {
             // This range includes its last address, unlike the exclusive end passed to
             // setAccess().
             zg::range_t<unsigned long long> const range{0x1000, 0x1FFF};
             s.revokePrefetch(g.open.record.grantingPage, range);
         },
         true, 0x1010, kWritten},
        {"mode change on another page",
         [](pv::BusSlave& s, Grant&, std::vector<std::uint8_t>&) {
             // The control case: page 0x3000 is outside the grant, so the master must hear nothing
             // about 0x1010.
             s.setAccess(0x3000, 0x4000, pv::ACCESSTYPE_READ_WRITE, pv::ACCESSMODE_ABORT);
         },
         false, 0x1010, kWritten},
    };
    for (ChangeCase const& c : cases) {
        SCOPED_TRACE(c.label);
        // A new slave for each case keeps the modes and storage of one change from leaking into
        // the next.
        std::unique_ptr<pv::BusSlave> slave = memorySlave(0);
        slave->setFillPattern(kP1, kP2);
        SlaveRequests requests(*slave);
        ASSERT_EQ(pv::TxStatusOK, requests.write(0x1010, &kWritten, 3).status);
        std::vector<std::uint8_t> owner(0x1000, 0xEE);
        Grant grant(*slave);
        ASSERT_NE(nullptr, grant.open.record.readDirect);
        c.change(*slave, grant, owner);
        // The log is checked before any further access, so a revocation must have arrived during
        // the change itself.
        EXPECT_EQ(c.revoked, grant.open.log.revoked(c.revokedAddress));
        std::uint64_t value = 0;
        requests.read(0x1010, &value, 3);
        EXPECT_EQ(c.expected, value);
        if (!c.revoked) {
            // A grant that stays still shows the bytes of ordinary accesses.
            std::uint64_t seen = 0;
            std::memcpy(&seen, grant.pointerTo(0x1010), 8);
            EXPECT_EQ(value, seen);
        }
        // A fresh grant after the change points at the bytes reads see.
        if (c.expected != 0) {
            // Skipped where 0 is expected, because ignored reads have no memory to compare with. A
            // grant may also be refused after a change, so the pointer is tested first.
            Grant fresh(*slave);
            if (fresh.open.record.readDirect != nullptr) {
                std::uint64_t seen = 0;
                std::memcpy(&seen, fresh.pointerTo(0x1010), 8);
                EXPECT_EQ(value, seen);
            }
        }
    }
}

}  // namespace test_bus_slave_requests_detail

namespace test_bus_slave_requests_detail {

TEST(BusSlaveRequests, ResetsReachEveryChannelOfThePages)
{
    std::unique_ptr<pv::BusSlave> slave = memorySlave(0);
    OpenChannel<pv::AccessRead> reads(slave->wendra_s, pv::TransactionAttributes());
    OpenChannel<pv::AccessWrite> writes(slave->wendra_s, pv::TransactionAttributes());
    std::uint32_t word = 0;
    // The two accesses connect the channels to different pages, 0x0 and 0x5000, so a reset has to
    // reach both. The generations are taken afterwards as the baseline.
    ASSERT_EQ(pv::TxStatusOK, reads.access(0x10, reinterpret_cast<std::uint8_t*>(&word), 2).status);
    ASSERT_EQ(pv::TxStatusOK, writes.access(0x5010, reinterpret_cast<std::uint8_t*>(&word), 2).status);
    std::uint64_t const readGeneration = reads.channel->resetGeneration();
    std::uint64_t const writeGeneration = writes.channel->resetGeneration();
    // The counts are totals since the baseline, as the same slave runs through all steps: the
    // control reset makes 1, clearing the signal adds none, setting it makes 2. The steps depend
    // on this order.
    struct Step
    {
        char const* label;
        void (*apply)(pv::BusSlave&);
        std::uint64_t resets;
    } const steps[] = {
        {"control reset", [](pv::BusSlave& s) { s.control.reset(); }, 1},
        {"reset signal cleared", [](pv::BusSlave& s) { s.setResetValue(zg::Signal::Clear); }, 1},
        {"reset signal set", [](pv::BusSlave& s) { s.setResetValue(zg::Signal::Set); }, 2},
    };
    for (auto const& step : steps) {
        SCOPED_TRACE(step.label);
        step.apply(*slave);
        EXPECT_EQ(readGeneration + step.resets * pv::Channel<pv::AccessRead>::kSlaveResetOne,
                  reads.channel->resetGeneration());
        EXPECT_EQ(writeGeneration + step.resets * pv::Channel<pv::AccessWrite>::kSlaveResetOne,
                  writes.channel->resetGeneration());
    }
    // Storage and modes stay.
    std::uint32_t const value = 0x01020304;
    // Reuses the channel opened before the resets, which shows that it still reaches its page.
    ASSERT_EQ(
        pv::TxStatusOK,
        writes.access(0x5010, const_cast<std::uint8_t*>(reinterpret_cast<std::uint8_t const*>(&value)), 2).status);
    EXPECT_EQ(value, *reinterpret_cast<std::uint32_t const*>(slave->getReadStorage(0x5010, nullptr)));
}

TEST(BusSlaveRequests, LegacyAccessesOnTheBusPortAreRoutedLikeRequests)
{
    std::unique_ptr<pv::BusSlave> slave = memorySlave(0x10000);
    std::uint32_t const value = 0xA1B2C3D4;
    pv::WriteTransaction write;
    // The size is 0x10000, so 0x10040 is reduced to 0x40, the address the debug read uses to find
    // the value.
    write.address = 0x10040;
    write.widthLog2 = 2;
    write.data = reinterpret_cast<std::uint8_t const*>(&value);
    EXPECT_EQ(pv::TxStatusOK, slave->wendra_s.write(write).status);
    std::uint32_t read = 0;
    pv::ReadTransaction transaction;
    transaction.address = 0x40;
    transaction.widthLog2 = 2;
    transaction.data = reinterpret_cast<std::uint8_t*>(&read);
    EXPECT_EQ(pv::TxStatusOK, slave->wendra_s.debugRead(transaction).status);
    EXPECT_EQ(value, read);
}

}  // namespace test_bus_slave_requests_detail

namespace test_bus_slave_requests_detail {

TEST(BusSlaveRequests, AnEndOfZeroReachesTheLastAddressOnExistingPages)
{
    std::unique_ptr<pv::BusSlave> slave = memorySlave(0);
    SlaveRequests requests(*slave);
    std::uint32_t word = 0;
    // Reading first creates page 0x5000, so the mode change has to update an existing page and not
    // just the default for later ones.
    ASSERT_EQ(pv::TxStatusOK, requests.read(0x5000, &word, 2).status);
    // An exclusive end cannot name the address after the last one, since that wraps to 0; an end
    // of 0 therefore means up to the top. Page 0x1000 lies below the start and stays readable.
    slave->setAccess(0x2000, 0, pv::ACCESSTYPE_READ, pv::ACCESSMODE_ABORT);
    EXPECT_EQ(pv::TxStatusAbort, requests.read(0x5000, &word, 2).status);
    EXPECT_EQ(pv::TxStatusAbort, requests.read(0xFFFFFFFFFFFFF000ull, &word, 2).status);
    EXPECT_EQ(pv::TxStatusOK, requests.read(0x1000, &word, 2).status);
}

}  // namespace test_bus_slave_requests_detail

namespace test_bus_slave_requests_detail {

TEST(BusSlaveRequests, ADiscoveryProbeNamesTheNodeAndLeavesMemoryAlone)
{
    std::unique_ptr<pv::BusSlave> slave = memorySlave(0x20000);
    pv::Bus masterPort;
    // The ports must be connected before discovery, which travels from the master's port to the
    // slave.
    zg::Port::connectToWithResult(&masterPort, &slave->wendra_s);
    pv::MasterBusNode master;
    master.discover(&masterPort, "top.cpu");
    EXPECT_EQ(0x20000u, slave->node().getSize());
    EXPECT_EQ("top", slave->node().getName());
    // The probe must not be treated as an access to memory, which would have created a page.
    EXPECT_EQ(0u, slave->pageCount());
}

}  // namespace test_bus_slave_requests_detail
