// The single-value slave: its pattern page, the response codes for normal,
// atomic and block accesses, zero-beat and dataless accesses, the direct
// pointer it offers, and a channel that ends at it.

#include "Framework/pv/core/AtomicAccess.h"
#include "Framework/pv/core/BusOperation.h"
#include "Framework/pv/core/BusPortHandler.h"
#include "Framework/pv/core/Status.h"
#include "Framework/pv/mapper/SingleValueSlave.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

namespace {

using pv::AccessRead;
using pv::AccessWrite;
using pv::TransactionAttributes;

SingleValueSlave::Config config(std::vector<std::uint8_t> pattern, std::uint32_t response,
                                std::uint8_t directAccess = 0)
{
    SingleValueSlave::Config c;
    c.pattern = std::move(pattern);
    c.readResponse = response;
    c.writeResponse = response;
    c.directAccess = directAccess;
    return c;
}

/// A request record of `beats` beats of 4 bytes over a buffer filled with
/// 0xEE and a status array filled with 0xEE.
struct Record
{
    explicit Record(std::uint32_t beats, std::int32_t log2Size = 2)
        : buffer(beats * (log2Size < 0 ? 0u : 1u << log2Size) + 8, 0xEE), statuses(beats + 1, 0xEE)
    {
        record.data = buffer.data();
        record.beats = beats;
        record.log2Size = log2Size;
        record.statusArray = statuses.data();
        record.readCost = 77;
        record.writeCost = 77;
    }
    pv::Request record;
    std::vector<std::uint8_t> buffer;
    std::vector<std::uint8_t> statuses;
};

TEST(SingleValueSlaveTest, PatternRepeatsOverThePageAndItsLastCopyIsCut)
{
    SingleValueSlave slave(config({1, 2, 3}, 0));
    std::uint8_t const* page = slave.page();
    EXPECT_EQ(1, page[0]);
    EXPECT_EQ(2, page[1]);
    EXPECT_EQ(3, page[2]);
    EXPECT_EQ(1, page[3]);
    // 4,096 = 3 x 1,365 + 1: the last copy holds only the pattern's first byte.
    EXPECT_EQ(2, page[4093]);
    EXPECT_EQ(3, page[4094]);
    EXPECT_EQ(1, page[4095]);

    SingleValueSlave zeros(config({}, 0));
    for (std::size_t i = 0; i < 4096; ++i)
        ASSERT_EQ(0, zeros.page()[i]) << i;
}

TEST(SingleValueSlaveDeathTest, PageIsReadOnly)
{
    SingleValueSlave slave(config({1, 2, 3}, 0));
    auto* page = const_cast<std::uint8_t*>(slave.page());
    EXPECT_DEATH(page[10] = 9, "");
}

TEST(SingleValueSlaveTest, ResponseCodesGiveTheirStatusForEveryKindOfAccess)
{
    struct
    {
        std::uint32_t response;
        std::uint32_t normal;
        std::uint32_t inRecord;
    } const cases[] = {
        {0, 1, 1},
        {1, 2, 2},
        {2, 6, 6},
        {7, 0, 2},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.response);
        SingleValueSlave slave(config({1, 2, 3}, c.response));
        TransactionAttributes attributes;

        // A read of two beats at offset 0x10: page bytes whatever the status.
        Record read(2);
        EXPECT_EQ(c.normal, slave.readAccess(read.record, attributes, 0x5010).status);
        EXPECT_EQ((std::vector<std::uint8_t>{2, 3, 1, 2, 3, 1, 2, 3, 0xEE}),
                  std::vector<std::uint8_t>(read.buffer.begin(), read.buffer.begin() + 9));
        EXPECT_EQ(2u, read.record.completedBeats);
        EXPECT_EQ(c.normal, read.statuses[0]);
        EXPECT_EQ(c.normal, read.statuses[1]);
        EXPECT_EQ(0xEE, read.statuses[2]);
        EXPECT_EQ(0u, read.record.readCost);
        EXPECT_EQ(0u, read.record.writeCost);

        // A write changes nothing and moves no data.
        Record write(1);
        EXPECT_EQ(c.normal, slave.writeAccess(write.record, attributes, 0x5010).status);
        EXPECT_EQ(0xEE, write.buffer[0]);
        EXPECT_EQ(1, slave.page()[0x10 - 1]);

        // A far atomic: the access moves no data, the record holds the outcome.
        pv::AtomicAccess atomic;
        std::uint8_t const operand[4] = {9, 9, 9, 9};
        atomic.init(far_atomic::Swap, false, true, operand, 4);
        pv::UserPayloadBase atomicPayload = pv::UserPayloadBase::forAtomic(atomic);
        Record atomicRecord(1);
        atomicRecord.record.payload = &atomicPayload;
        TransactionAttributes atomicAttributes;
        atomicAttributes.fourthWord = TransactionAttributes::kPayloadAtomic;
        EXPECT_EQ(5u, slave.writeAccess(atomicRecord.record, atomicAttributes, 0x5001).status);
        EXPECT_EQ(1, atomic.handled);
        EXPECT_EQ(c.inRecord, atomic.status);
        EXPECT_EQ(5, atomicRecord.statuses[0]);

        // A block read.
        pv::Access64 block;
        block.operation = 2;
        pv::UserPayloadBase blockPayload = pv::UserPayloadBase::forAccess64(block);
        Record blockRecord(1);
        blockRecord.record.payload = &blockPayload;
        TransactionAttributes blockAttributes;
        blockAttributes.fourthWord = TransactionAttributes::kPayloadAccess64;
        EXPECT_EQ(5u, slave.readAccess(blockRecord.record, blockAttributes, 0x40).status);
        EXPECT_EQ(1, block.unused);
        EXPECT_EQ(c.inRecord, block.status);
    }
}

TEST(SingleValueSlaveTest, AtomicWithBothCodesZeroReportsThePageAsOldValueOnlyWhenAsked)
{
    SingleValueSlave slave(config({1, 2, 3}, 0));
    TransactionAttributes attributes;
    attributes.fourthWord = TransactionAttributes::kPayloadAtomic;
    std::uint8_t const operand[4] = {9, 9, 9, 9};

    pv::AtomicAccess swap;
    swap.init(far_atomic::Swap, false, true, operand, 4);
    pv::UserPayloadBase swapPayload = pv::UserPayloadBase::forAtomic(swap);
    Record first(1);
    first.record.payload = &swapPayload;
    EXPECT_EQ(5u, slave.writeAccess(first.record, attributes, 0x1FFE).status);
    EXPECT_EQ(1u, swap.status);
    EXPECT_EQ(1, swap.oldValueValid);
    // Offset 0xFFE runs over the page's end: the next page reads the same.
    EXPECT_EQ((std::vector<std::uint8_t>{3, 1, 1, 2}), std::vector<std::uint8_t>(swap.oldValue, swap.oldValue + 4));

    pv::AtomicAccess add;
    add.init(far_atomic::Add, false, false, operand, 4);
    pv::UserPayloadBase addPayload = pv::UserPayloadBase::forAtomic(add);
    Record second(1);
    second.record.payload = &addPayload;
    EXPECT_EQ(5u, slave.writeAccess(second.record, attributes, 0x10).status);
    EXPECT_EQ(1, add.handled);
    EXPECT_EQ(0u, add.status);
    EXPECT_EQ(0, add.oldValueValid);

    // A read code that is not 0 wins over the write code.
    SingleValueSlave mixed([] {
        auto c = config({}, 0);
        c.readResponse = 2;
        c.writeResponse = 1;
        return c;
    }());
    pv::AtomicAccess refused;
    refused.init(far_atomic::Swap, false, true, operand, 4);
    pv::UserPayloadBase refusedPayload = pv::UserPayloadBase::forAtomic(refused);
    Record third(1);
    third.record.payload = &refusedPayload;
    EXPECT_EQ(5u, mixed.writeAccess(third.record, attributes, 0x10).status);
    EXPECT_EQ(6u, refused.status);
}

TEST(SingleValueSlaveTest, BlockAccessesNeverWriteAndReadThePage)
{
    SingleValueSlave slave(config({1, 2, 3}, 0));
    TransactionAttributes attributes;
    attributes.fourthWord = TransactionAttributes::kPayloadAccess64;

    pv::Access64 read;
    read.operation = 2;
    pv::UserPayloadBase readPayload = pv::UserPayloadBase::forAccess64(read);
    Record readRecord(1);
    readRecord.record.payload = &readPayload;
    EXPECT_EQ(5u, slave.readAccess(readRecord.record, attributes, 0xFC1).status);
    EXPECT_EQ(1u, read.status);
    // 0xFC1 mod 3 = 0: the bytes start with the pattern's second byte and
    // carry on at the page's start after 63 bytes.
    EXPECT_EQ(2, read.data[0]);
    EXPECT_EQ(3, read.data[1]);
    EXPECT_EQ(1, read.data[62]);
    EXPECT_EQ(1, read.data[63]);

    pv::Access64 masked;
    masked.operation = 1;
    for (auto& byte : masked.data)
        byte = 0x55;
    pv::UserPayloadBase maskedPayload = pv::UserPayloadBase::forAccess64(masked);
    Record maskedRecord(1);
    maskedRecord.record.payload = &maskedPayload;
    EXPECT_EQ(5u, slave.writeAccess(maskedRecord.record, attributes, 0).status);
    EXPECT_EQ(0u, masked.status);
    EXPECT_EQ(std::vector<std::uint8_t>(8, 0), std::vector<std::uint8_t>(masked.data, masked.data + 8));
    EXPECT_EQ(0x55, masked.data[8]);

    pv::Access64 plain;
    plain.operation = 0;
    plain.data[0] = 0x55;
    pv::UserPayloadBase plainPayload = pv::UserPayloadBase::forAccess64(plain);
    Record plainRecord(1);
    plainRecord.record.payload = &plainPayload;
    EXPECT_EQ(5u, slave.writeAccess(plainRecord.record, attributes, 0).status);
    EXPECT_EQ(0u, plain.status);
    EXPECT_EQ(0x55, plain.data[0]);
    EXPECT_EQ(1, slave.page()[0]);

    // A block write to an aborting slave takes the write code's status.
    SingleValueSlave abort(config({}, 1));
    pv::Access64 refused;
    refused.operation = 0;
    pv::UserPayloadBase refusedPayload = pv::UserPayloadBase::forAccess64(refused);
    Record refusedRecord(1);
    refusedRecord.record.payload = &refusedPayload;
    EXPECT_EQ(5u, abort.writeAccess(refusedRecord.record, attributes, 0).status);
    EXPECT_EQ(2u, refused.status);
}

TEST(SingleValueSlaveTest, AccessesThatMoveNoData)
{
    SingleValueSlave slave(config({1, 2, 3}, 0));
    TransactionAttributes plain;

    Record zeroBeats(0);
    zeroBeats.buffer.assign(8, 0xEE);
    zeroBeats.record.data = zeroBeats.buffer.data();
    EXPECT_EQ(5u, slave.readAccess(zeroBeats.record, plain, 0).status);
    EXPECT_EQ(0xEE, zeroBeats.buffer[0]);
    EXPECT_EQ(0u, zeroBeats.record.completedBeats);

    // Dataless operations and replayed legacy accesses answer without data.
    Record clean(1);
    clean.record.operation = static_cast<std::uint32_t>(pv::BusOperation::CleanShared);
    EXPECT_EQ(1u, slave.readAccess(clean.record, plain, 0).status);
    EXPECT_EQ(0xEE, clean.buffer[0]);

    Record replayed(1);
    TransactionAttributes legacy;
    legacy.attributes = TransactionAttributes::kLegacyReplay;
    EXPECT_EQ(1u, slave.readAccess(replayed.record, legacy, 0).status);
    EXPECT_EQ(0xEE, replayed.buffer[0]);

    // Other payload kinds move nothing and count every beat.
    Record otherKind(2);
    TransactionAttributes kindOne;
    kindOne.fourthWord = 1;
    EXPECT_EQ(5u, slave.readAccess(otherKind.record, kindOne, 0).status);
    EXPECT_EQ(0xEE, otherKind.buffer[0]);
    EXPECT_EQ(2u, otherKind.record.completedBeats);
    EXPECT_EQ(5, otherKind.statuses[1]);
}

TEST(SingleValueSlaveTest, ReadsLongerThanThePageWrapToItsStart)
{
    SingleValueSlave slave(config({1, 2, 3}, 0));
    TransactionAttributes attributes;
    Record record(2, 12);
    EXPECT_EQ(1u, slave.readAccess(record.record, attributes, 0x800).status);
    std::uint8_t const* page = slave.page();
    for (std::size_t i = 0; i < 0x2000; ++i)
        ASSERT_EQ(page[(0x800 + i) % 0x1000], record.buffer[i]) << i;
    EXPECT_EQ(0xEE, record.buffer[0x2000]);
}

TEST(SingleValueSlaveTest, DirectPointerIsThePageForPlainReadsOfAnAnsweringSlave)
{
    struct
    {
        char const* name;
        std::uint32_t response;
        std::uint32_t attributeWord;
        bool isRead;
        bool offered;
        std::uint8_t secondFlag;
    } const cases[] = {
        {"read", 0, 0, true, true, 1},
        {"write", 0, 0, false, true, 0},
        {"exclusive read", 0, TransactionAttributes::kExclusive, true, false, 1},
        {"replayed read", 0, TransactionAttributes::kLegacyReplay, true, false, 1},
        {"aborting read", 1, 0, true, false, 1},
        {"aborting write", 1, 0, false, false, 1},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        SingleValueSlave slave(config({1, 2, 3}, c.response, 1));
        TransactionAttributes attributes;
        attributes.attributes = c.attributeWord;

        Record wanted(1);
        wanted.record.directWanted = 1;
        wanted.record.writeDirect = wanted.buffer.data();
        wanted.record.writeFlagged = 1;
        if (c.isRead)
            slave.readAccess(wanted.record, attributes, 0x12345);
        else
            slave.writeAccess(wanted.record, attributes, 0x12345);
        EXPECT_EQ(c.offered ? slave.page() : nullptr, wanted.record.readDirect);
        EXPECT_EQ(0x12000u, wanted.record.directRange.first);
        EXPECT_EQ(0x12FFFu, wanted.record.directRange.last);
        EXPECT_EQ(c.offered ? 1 : 0, wanted.record.readFlagged);
        EXPECT_EQ(nullptr, wanted.record.writeDirect);
        EXPECT_EQ(0, wanted.record.writeFlagged);
        EXPECT_EQ(c.secondFlag, wanted.record.secondDirectFlag);

        Record unwanted(1);
        if (c.isRead)
            slave.readAccess(unwanted.record, attributes, 0x12345);
        else
            slave.writeAccess(unwanted.record, attributes, 0x12345);
        EXPECT_EQ(nullptr, unwanted.record.readDirect);
        EXPECT_EQ(c.offered ? 1 : 0, unwanted.record.readFlagged);
        EXPECT_EQ(c.secondFlag, unwanted.record.secondDirectFlag);
    }

    // Without direct access a zero-beat request is answered before any of it.
    SingleValueSlave closed(config({}, 0, 0));
    Record zero(0);
    zero.record.directWanted = 1;
    TransactionAttributes attributes;
    EXPECT_EQ(5u, closed.readAccess(zero.record, attributes, 0).status);
    EXPECT_EQ(nullptr, zero.record.readDirect);
    EXPECT_EQ(0, zero.record.secondDirectFlag);
    // With it, the direct part still runs.
    SingleValueSlave open(config({}, 0, 1));
    EXPECT_EQ(1u, open.readAccess(zero.record, attributes, 0).status);
    EXPECT_EQ(open.page(), zero.record.readDirect);
}

/// A master port connected to a slave, sending requests on channels it
/// opens; the translation table is set on the channel before it is used.
class SingleValueSlaveChannelTest : public ::testing::Test
{
protected:
    SingleValueSlaveChannelTest() { zg::Port::connectToWithResult(&port, &slave); }

    SingleValueSlave slave{config({1, 2, 3}, 0)};
    pv::Bus port;
};

TEST_F(SingleValueSlaveChannelTest, ChannelEndsAtTheSlaveAndIsServedDirectlyAfterwards)
{
    pv::BusPortHandler<AccessRead> first(&port);
    TransactionAttributes attributes;
    auto* channel = pv::Channel<AccessRead>::open(first, attributes);
    Record record(1);
    pv::DownstreamRequest<AccessRead> request(0x7004, &record.record, channel);
    EXPECT_EQ(1u, first.handle(request).status);
    EXPECT_EQ(1u, request.dispatched);
    EXPECT_EQ(2, record.buffer[0]);
    EXPECT_EQ(0x7000u, channel->validRange().first);
    EXPECT_EQ(0x7FFFu, channel->validRange().last);
    EXPECT_EQ(0x7000u, channel->currentRange().first);
    ASSERT_TRUE(channel->isValid());
    EXPECT_EQ(static_cast<pv::Channel<AccessRead>::Handler*>(&slave),
              channel->handlerAt(channel->handlerCount() - 1).handler);

    // The cached path: the port is no longer asked.
    port.doReadAccess.disconnectAll();
    Record again(1);
    EXPECT_EQ(1u, channel->dispatchAt(0x7005, again.record).status);
    EXPECT_EQ(3, again.buffer[0]);
    channel->release();
}

TEST_F(SingleValueSlaveChannelTest, TranslationTableAppliesWhileTheSlaveAnswersAndIsUndoneAfterwards)
{
    // ReadNoSnoop becomes CleanShared (no data) with permission value 1.
    std::uint8_t table[pv::kBusOperationCount];
    for (std::uint32_t i = 0; i < pv::kBusOperationCount; ++i)
        table[i] = static_cast<std::uint8_t>(i | 0xC0);
    table[0] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(pv::BusOperation::CleanShared) | 0x40);

    pv::BusPortHandler<AccessRead> first(&port);
    auto* channel = pv::Channel<AccessRead>::open(first, TransactionAttributes());
    channel->setTranslationTable(table);
    Record record(1);
    record.record.operation = 0;
    record.record.permissions = 0x0C;
    pv::DownstreamRequest<AccessRead> request(0x10, &record.record, channel);
    EXPECT_EQ(1u, first.handle(request).status);
    EXPECT_EQ(0xEE, record.buffer[0]);
    EXPECT_EQ(0u, record.record.operation);
    EXPECT_EQ(0x04, record.record.permissions);
    channel->release();
}

TEST_F(SingleValueSlaveChannelTest, WritesOnAChannelChangeNothing)
{
    pv::BusPortHandler<AccessWrite> first(&port);
    auto* channel = pv::Channel<AccessWrite>::open(first, TransactionAttributes());
    Record record(4);
    pv::DownstreamRequest<AccessWrite> request(0x2000, &record.record, channel);
    EXPECT_EQ(1u, first.handle(request).status);
    EXPECT_EQ(4u, record.record.completedBeats);
    EXPECT_EQ(1, slave.page()[0]);
    EXPECT_EQ(0x2000u, channel->validRange().first);
    EXPECT_EQ(0x2FFFu, channel->validRange().last);
    channel->release();
}

TEST_F(SingleValueSlaveChannelTest, LegacyAccessesGetTheSameAnswers)
{
    std::uint8_t data[8] = {};
    std::uint8_t statuses[2] = {};
    pv::ReadTransaction read;
    read.address = 0x1001;
    read.widthLog2 = 2;
    read.data = data;
    read.beats = 2;
    read.beatStatus = statuses;
    EXPECT_EQ(1u, port.read(read).status);
    EXPECT_EQ((std::vector<std::uint8_t>{2, 3, 1, 2, 3, 1, 2, 3}), std::vector<std::uint8_t>(data, data + 8));
    EXPECT_EQ(1, statuses[1]);
    EXPECT_EQ(1u, port.debugRead(read).status);

    pv::WriteTransaction write;
    write.address = 0;
    write.widthLog2 = 2;
    write.data = data;
    EXPECT_EQ(1u, port.write(write).status);
    EXPECT_EQ(1u, port.debugWrite(write).status);
    EXPECT_EQ(1, slave.page()[0]);
}

}  // namespace
