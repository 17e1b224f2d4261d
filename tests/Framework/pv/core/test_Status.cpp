/*
 * Checks the small pure rules behind bus results and operations, mostly with tables of inputs and
 * expected outputs. The first part merges beat statuses into one result, pair by pair and then as
 * a fold over a burst. The next part maps an operation and its shareability to a class, which
 * servesOperation then looks up in a mask of served classes. The last part covers the helpers a
 * device uses on a ReadTransaction: placing a 32-bit register value in the data and reading
 * attributes that may be absent.
 */
#include "Framework/pv/core/BusOperation.h"
#include "Framework/pv/core/Status.h"
#include "Framework/zg/ports/PVTypes.h"

#include <cstdint>
#include <gtest/gtest.h>

namespace {

// Between two errors the first one stays: 2 then 6 gives 2, 6 then 2 gives 6. Otherwise order does
// not matter in these cases: 7 replaces 1, 5 replaces both, and an error replaces all three.
TEST(MergeStatus, CombinesBeatStatuses)
{
    struct
    {
        std::uint32_t first, second, merged;
    } const cases[] = {
        {1, 1, 1},
        {1, 7, 7},
        {7, 1, 7},
        {1, 5, 5},
        {5, 1, 5},
        {7, 5, 5},
        {5, 7, 5},
        {1, 2, 2},
        {2, 1, 2},
        {2, 6, 2},
        {6, 2, 6},
        {7, 2, 2},
        {2, 7, 2},
        {7, 6, 6},
        {6, 7, 6},
        {10, 1, 10},
        {1, 10, 10},
        {0, 1, 0},
        {1, 0, 0},
        // A 5 (outcome in the record) or a 7 never hides an error, whichever
        // beat came first.
        {5, 2, 2},
        {2, 5, 2},
        {5, 6, 6},
        {6, 5, 6},
        {5, 10, 10},
        {7, 10, 10},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << " then " << c.second);
        EXPECT_EQ(pv::mergeStatus(c.first, c.second), c.merged);
    }
}

TEST(MergeStatus, FoldOfBeatsKeepsTheError)
{
    std::uint32_t const beats[] = {1, 5, 7, 2, 5, 1};
    // Starts from 1, which gives way to every other status in the table. The running value goes 1,
    // 5, 5, 2, 2, 2, so the later 5 and 1 do not cover the error.
    std::uint32_t merged = 1;
    for (std::uint32_t status : beats)
        merged = pv::mergeStatus(merged, status);
    EXPECT_EQ(merged, 2u);
}

TEST(TransactionKindClasses, MapOperationsByShareability)
{
    // In the table, 0 and system both reduce cached reads and write-backs to their NoSnoop forms,
    // while inner and outer keep them coherent. CleanShared and DebugWrite map to themselves.
    constexpr std::uint32_t inner = 0x100, outer = 0x200, system = 0x300;
    struct
    {
        pv::BusOperation operation;
        std::uint32_t attributes;
        pv::BusOperation expected;
    } const cases[] = {
        {pv::BusOperation::ReadShared, 0, pv::BusOperation::ReadNoSnoop},
        {pv::BusOperation::ReadUnique, system, pv::BusOperation::ReadNoSnoop},
        {pv::BusOperation::ReadNoSnoop, inner, pv::BusOperation::ReadOnce},
        {pv::BusOperation::ReadShared, outer, pv::BusOperation::ReadShared},
        {pv::BusOperation::CleanUnique, 0, pv::BusOperation::NoOperation},
        {pv::BusOperation::Evict, system, pv::BusOperation::NoOperation},
        {pv::BusOperation::Evict, inner, pv::BusOperation::Evict},
        {pv::BusOperation::WriteBack, 0, pv::BusOperation::WriteNoSnoop},
        {pv::BusOperation::WriteNoSnoop, outer, pv::BusOperation::PseudoWriteOnce},
        {pv::BusOperation::WriteClean, inner, pv::BusOperation::WriteClean},
        {pv::BusOperation::CleanShared, 0, pv::BusOperation::CleanShared},
        {pv::BusOperation::DebugWrite, inner, pv::BusOperation::DebugWrite},
    };
    for (auto const& c : cases) {
        // Names the failing row's operation, as the loop shares one assertion among all cases.
        SCOPED_TRACE(pv::busOperationName(static_cast<std::uint32_t>(c.operation)));
        EXPECT_EQ(pv::transactionKindClass(static_cast<std::uint32_t>(c.operation), c.attributes),
                  static_cast<std::uint32_t>(c.expected));
    }
}

TEST(TransactionKindClasses, DefaultMaskServesDataAndDebugButNotMaintenance)
{
    auto served = [](pv::BusOperation operation, std::uint32_t attributes) {
        return pv::servesOperation(pv::kDefaultServedClasses, static_cast<std::uint32_t>(operation), attributes);
    };
    EXPECT_TRUE(served(pv::BusOperation::ReadShared, 0));
    // With inner shareability this read counts as ReadOnce, so the mask has to hold that class
    // too.
    EXPECT_TRUE(served(pv::BusOperation::ReadNoSnoop, 0x100));
    EXPECT_TRUE(served(pv::BusOperation::WriteBack, 0));
    EXPECT_TRUE(served(pv::BusOperation::Default, 0));
    EXPECT_TRUE(served(pv::BusOperation::DebugRead, 0));
    EXPECT_FALSE(served(pv::BusOperation::Evict, 0));
    EXPECT_FALSE(served(pv::BusOperation::MemoryBarrier, 0));
    EXPECT_FALSE(served(pv::BusOperation::CleanInvalid, 0x200));
    // Even a mask with all bits set refuses operation 40, because a 32-bit mask has no bit for it.
    EXPECT_FALSE(pv::servesOperation(0xFFFFFFFF, 40, 0));
    EXPECT_STREQ(pv::busOperationName(20), "SynchronisationBarrier");
    EXPECT_EQ(pv::busOperationName(24), nullptr);
}

// The value is laid out little-endian and the low two address bits choose the first byte. For
// 0x102 with width 1, the value is shifted right by 16 to 0x1122 and stored as 0x22, 0x11. At
// 0x103 only one byte of the word remains, so a two-byte access gets just 0x11, and an eight-byte
// access gets four bytes.
TEST(ReadTransaction, SetReturnData32PicksTheByteLanes)
{
    struct
    {
        std::uint64_t address;
        std::uint32_t widthLog2;
        std::uint8_t expected[4];
    } const cases[] = {
        {0x100, 2, {0x44, 0x33, 0x22, 0x11}}, {0x101, 0, {0x33, 0xEE, 0xEE, 0xEE}},
        {0x103, 0, {0x11, 0xEE, 0xEE, 0xEE}}, {0x102, 1, {0x22, 0x11, 0xEE, 0xEE}},
        {0x100, 1, {0x44, 0x33, 0xEE, 0xEE}}, {0x103, 1, {0x11, 0xEE, 0xEE, 0xEE}},
        {0x104, 3, {0x44, 0x33, 0x22, 0x11}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(testing::Message() << "address " << c.address << " width " << c.widthLog2);
        // The filler 0xEE shows which bytes were left untouched.
        std::uint8_t data[4] = {0xEE, 0xEE, 0xEE, 0xEE};
        pv::ReadTransaction transaction;
        transaction.address = c.address;
        transaction.widthLog2 = c.widthLog2;
        transaction.data = data;
        EXPECT_EQ(transaction.setReturnData32(0x11223344u), pv::Tx_Result(1));
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(data[i], c.expected[i]) << i;
    }
}

TEST(ReadTransaction, DevicesSeeAttributeWordAndMasterId)
{
    pv::TransactionAttributes attributes;
    attributes.attributes = 0x1C00;
    attributes.masterId = 0x00420000;
    pv::ReadTransaction transaction;
    // Without an attribute block the word reads as 0 and the master id as all ones.
    EXPECT_EQ(transaction.attributeWord(), 0u);
    EXPECT_EQ(transaction.masterId16(), 0xFFFFu);
    transaction.attributes = &attributes;
    EXPECT_EQ(transaction.attributeWord(), 0x1C00u);
    // The 16-bit id is the upper half of masterId: 0x00420000 >> 16 is 0x42.
    EXPECT_EQ(transaction.masterId16(), 0x42u);
}

}  // namespace
