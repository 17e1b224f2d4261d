/*
 * Checks the atomic operations, the 64-byte accesses and the payload wrapper directly on local
 * byte arrays, with no channel involved. A table of cases drives init followed by perform and
 * compares memory, status and old value. Separate tests look at what init stores, at complete as
 * the alternative to perform, and at the byte-order helpers. Throughout, status 1 is expected for
 * success and 2 for refusal, and the refused cases in the table expect memory to stay as it was.
 */
#include "Framework/pv/core/AtomicAccess.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <ostream>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

struct AtomicCase
{
    char const* name;
    std::uint32_t operation;
    bool bigEndian;
    bool returnOld;
    Bytes memory;
    // As long as memory for most operations, but twice as long for compare-and-swap: the value to
    // compare comes first and the new value follows it.
    Bytes operands;
    Bytes expectedMemory;
    std::uint32_t expectedStatus;
    // Kept apart from returnOld because some cases expect the old value without asking for it, and
    // a failing operation can report it too.
    bool expectOldValue;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name in place of
// a dump of the struct.
void PrintTo(AtomicCase const& c, std::ostream* os)
{
    *os << c.name;
}

class AtomicAccessTest : public testing::TestWithParam<AtomicCase>
{};

TEST_P(AtomicAccessTest, PerformsOnMemory)
{
    AtomicCase const& c = GetParam();
    // The operation changes this copy. The case itself is const, and its memory is needed again
    // below as the expected old value.
    Bytes memory = c.memory;
    std::uint32_t const length = static_cast<std::uint32_t>(c.memory.size());
    pv::AtomicAccess atomic;
    atomic.init(c.operation, c.bigEndian, c.returnOld, c.operands.data(), length);
    atomic.perform(memory.data());

    EXPECT_EQ(memory, c.expectedMemory);
    EXPECT_EQ(atomic.status, c.expectedStatus);
    EXPECT_EQ(atomic.oldValueValid != 0, c.expectOldValue);
    if (c.expectOldValue) {
        EXPECT_EQ(Bytes(atomic.oldValue, atomic.oldValue + length), c.memory);
    }
}

Bytes repeat(std::uint8_t value, std::size_t count)
{
    return Bytes(count, value);
}

// Operands are chosen so that a wrong signedness or byte order changes the result. Byte 0x80
// against 0x01 is -128 against 1 when signed, so the maximum is 0x01, but 128 against 1 when
// unsigned, so it stays 0x80. Little-endian 0xFFFF plus 2 is 0x10001, which wraps to bytes 01 00.
// At 16 bytes Set and Clear succeed while Add and ExclusiveOr fail. Swap and compare-and-swap
// report the old value although returnOld is false. The case names become test names, so they must
// be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    AtomicAccess, AtomicAccessTest,
    testing::Values(
        AtomicCase{"AddBigEndianCarries",
                   far_atomic::Add,
                   true,
                   false,
                   {0x00, 0x00, 0x00, 0xFF},
                   {0x00, 0x00, 0x00, 0x01},
                   {0x00, 0x00, 0x01, 0x00},
                   1,
                   false},
        AtomicCase{"AddLittleEndianCarries",
                   far_atomic::Add,
                   false,
                   false,
                   {0xFF, 0x00, 0x00, 0x00},
                   {0x01, 0x00, 0x00, 0x00},
                   {0x00, 0x01, 0x00, 0x00},
                   1,
                   false},
        AtomicCase{
            "AddWrapsModuloWidth", far_atomic::Add, false, false, {0xFF, 0xFF}, {0x02, 0x00}, {0x01, 0x00}, 1, false},
        AtomicCase{"SignedMaxByte", far_atomic::SignedMax, false, false, {0x80}, {0x01}, {0x01}, 1, false},
        AtomicCase{"UnsignedMaxByte", far_atomic::UnsignedMax, false, false, {0x80}, {0x01}, {0x80}, 1, false},
        AtomicCase{"SignedMinBigEndianHalf",
                   far_atomic::SignedMin,
                   true,
                   false,
                   {0x00, 0x05},
                   {0xFF, 0xFE},
                   {0xFF, 0xFE},
                   1,
                   false},
        AtomicCase{"UnsignedMinWord",
                   far_atomic::UnsignedMin,
                   false,
                   false,
                   {0x00, 0x00, 0x00, 0x80},
                   {0x10, 0x00, 0x00, 0x00},
                   {0x10, 0x00, 0x00, 0x00},
                   1,
                   false},
        AtomicCase{"ClearBits", far_atomic::Clear, false, false, {0xFF, 0x0F}, {0x0F, 0x01}, {0xF0, 0x0E}, 1, false},
        AtomicCase{"ExclusiveOrDouble", far_atomic::ExclusiveOr, false, false, repeat(0xAA, 8), repeat(0xFF, 8),
                   repeat(0x55, 8), 1, false},
        AtomicCase{"SetWide", far_atomic::Set, false, false, repeat(0x01, 16), repeat(0x80, 16), repeat(0x81, 16), 1,
                   false},
        AtomicCase{"ClearWide", far_atomic::Clear, false, false, repeat(0xFF, 16), repeat(0x0F, 16), repeat(0xF0, 16),
                   1, false},
        AtomicCase{"SwapReturnsOld", far_atomic::Swap, false, false, {1, 2, 3, 4}, {9, 8, 7, 6}, {9, 8, 7, 6}, 1, true},
        AtomicCase{
            "CompareAndSwapMatch", far_atomic::CompareAndSwap, false, false, {1, 2}, {1, 2, 7, 7}, {7, 7}, 1, true},
        AtomicCase{"CompareAndSwapMismatchKeepsMemory",
                   far_atomic::CompareAndSwap,
                   false,
                   false,
                   {1, 2, 3, 4, 5, 6, 7, 8},
                   {1, 2, 3, 4, 5, 6, 7, 9, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE},
                   {1, 2, 3, 4, 5, 6, 7, 8},
                   1,
                   true},
        AtomicCase{"AddWidth16Fails", far_atomic::Add, false, true, repeat(0x11, 16), repeat(0x01, 16),
                   repeat(0x11, 16), 2, true},
        AtomicCase{"ExclusiveOrWidth16Fails", far_atomic::ExclusiveOr, false, false, repeat(0x11, 16), repeat(0x01, 16),
                   repeat(0x11, 16), 2, false},
        AtomicCase{"Width3Fails", far_atomic::Add, false, false, {1, 2, 3}, {1, 1, 1}, {1, 2, 3}, 2, false},
        AtomicCase{"NoOperationSucceeds", far_atomic::NoOperation, false, false, {0x5A}, {0xFF}, {0x5A}, 1, false},
        AtomicCase{"Code12FailsReturningOld", 12, false, false, {1, 2, 3, 4}, {9, 9, 9, 9}, {1, 2, 3, 4}, 2, true},
        AtomicCase{"Code17Fails", 17, false, false, {1, 2}, {9, 9}, {1, 2}, 2, false}),
    [](testing::TestParamInfo<AtomicCase> const& info) { return info.param.name; });

// Each init call asks for big endian, yet the flag is expected to survive only for add, minimum
// and maximum. Clear, set, exclusive-or and the swaps work byte by byte and give the same memory
// in either order.
TEST(AtomicAccess, InitKeepsBigEndianOnlyForArithmetic)
{
    std::uint8_t const operand[2] = {1, 2};
    struct
    {
        std::uint32_t operation;
        std::uint8_t bigEndian;
    } const cases[] = {{far_atomic::Add, 1},           {far_atomic::Clear, 0},       {far_atomic::ExclusiveOr, 0},
                       {far_atomic::Set, 0},           {far_atomic::SignedMax, 1},   {far_atomic::SignedMin, 1},
                       {far_atomic::UnsignedMax, 1},   {far_atomic::UnsignedMin, 1}, {far_atomic::Swap, 0},
                       {far_atomic::CompareAndSwap, 0}};
    for (auto const& c : cases) {
        SCOPED_TRACE(c.operation);
        pv::AtomicAccess atomic;
        atomic.init(c.operation, true, false, operand, 1);
        EXPECT_EQ(atomic.bigEndian, c.bigEndian);
    }
}

// Source byte i holds i + 1, so a copied byte reveals its origin. Compare-and-swap with length 16
// takes two values, 32 bytes in all, which makes operands[31] equal to 32.
TEST(AtomicAccess, InitCopiesOperandsOnlyUpToSixteenBytes)
{
    std::uint8_t source[40];
    for (std::uint8_t i = 0; i < 40; ++i)
        source[i] = static_cast<std::uint8_t>(i + 1);
    pv::AtomicAccess compareAndSwap;
    compareAndSwap.init(far_atomic::CompareAndSwap, false, false, source, 16);
    EXPECT_EQ(compareAndSwap.operands[31], 32);

    // One byte over the limit: init copies nothing, so operands[0] stays 0 where a copy would have
    // put 1, and the later perform reports failure.
    pv::AtomicAccess tooLong;
    tooLong.init(far_atomic::Swap, false, false, source, 17);
    EXPECT_EQ(tooLong.operands[0], 0);
    std::uint8_t memory[17] = {};
    tooLong.perform(memory);
    EXPECT_EQ(tooLong.status, 2u);
}

// Here complete takes the place of perform: it is given memory as const, records it as the old
// value and sets the success status. Swap yields a valid old value even though returnOld is false.
TEST(AtomicAccess, CompleteReportsOldValueWithoutChangingMemory)
{
    std::uint8_t const memory[8] = {8, 7, 6, 5, 4, 3, 2, 1};
    pv::AtomicAccess atomic;
    atomic.init(far_atomic::Swap, false, false, memory, 8);
    atomic.complete(memory);
    EXPECT_EQ(atomic.status, 1u);
    EXPECT_EQ(atomic.oldValueValid, 1);
    EXPECT_EQ(Bytes(atomic.oldValue, atomic.oldValue + 8), Bytes(memory, memory + 8));
}

TEST(AtomicAccess, ByteOrderLoadsAndStores)
{
    // The first byte has its top bit set, so big-endian signed loads come out negative: 0x8001 is
    // 32769, and 32769 - 65536 is -32767. Little-endian loads put that byte lowest instead.
    std::uint8_t const bytes[8] = {0x80, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07};
    EXPECT_EQ(pv::AtomicAccess::load16(bytes, true), 0x8001u);
    EXPECT_EQ(pv::AtomicAccess::load16(bytes, false), 0x0180u);
    EXPECT_EQ(pv::AtomicAccess::loadSigned16(bytes, true), -32767);
    EXPECT_EQ(pv::AtomicAccess::load32(bytes, false), 0x03020180u);
    EXPECT_EQ(pv::AtomicAccess::loadSigned32(bytes, true), std::int32_t(0x80010203u));
    EXPECT_EQ(pv::AtomicAccess::load64(bytes, true), 0x8001020304050607ull);
    EXPECT_LT(pv::AtomicAccess::loadSigned64(bytes, true), 0);

    std::uint8_t out[8] = {};
    pv::AtomicAccess::store32(out, 0x11223344u, true);
    EXPECT_EQ(Bytes(out, out + 4), (Bytes{0x11, 0x22, 0x33, 0x44}));
    pv::AtomicAccess::store64(out, 0x0102030405060708ull, false);
    EXPECT_EQ(Bytes(out, out + 8), (Bytes{8, 7, 6, 5, 4, 3, 2, 1}));
    pv::AtomicAccess::store16(out, 0xABCD, true);
    EXPECT_EQ(Bytes(out, out + 2), (Bytes{0xAB, 0xCD}));
}

TEST(Access64, WritesReadsAndRefuses)
{
    std::uint8_t memory[64] = {};
    pv::Access64 write;
    write.operation = 1;
    // The pattern gives each of the 64 positions a different value, so a shifted or shortened copy
    // would show.
    for (std::uint8_t i = 0; i < 64; ++i)
        write.data[i] = static_cast<std::uint8_t>(i ^ 0x5A);
    write.perform(memory);
    EXPECT_EQ(write.status, 1u);
    EXPECT_EQ(Bytes(memory, memory + 64), Bytes(write.data, write.data + 64));

    pv::Access64 read;
    read.operation = 2;
    read.perform(memory);
    EXPECT_EQ(read.status, 1u);
    EXPECT_EQ(Bytes(read.data, read.data + 64), Bytes(memory, memory + 64));

    // Operation 3 is neither the write nor the read used above. Memory must keep 0 ^ 0x5A = 0x5A
    // in its first byte and not take the 0xEE offered here.
    pv::Access64 refused;
    refused.operation = 3;
    refused.data[0] = 0xEE;
    refused.perform(memory);
    EXPECT_EQ(refused.status, 2u);
    EXPECT_EQ(memory[0], 0x5A);
}

// The payload hands back the very record it was built from, not a copy, so the record has to
// outlive it. Asking for the other kind gives null, which lets a receiver tell the two kinds
// apart.
TEST(UserPayloadBase, NamesItsRecordByKind)
{
    pv::AtomicAccess atomic;
    pv::UserPayloadBase const payload = pv::UserPayloadBase::forAtomic(atomic);
    EXPECT_EQ(payload.value1, 64u);
    EXPECT_EQ(payload.atomic(), &atomic);
    EXPECT_EQ(payload.access64(), nullptr);

    pv::Access64 block;
    pv::UserPayloadBase const other = pv::UserPayloadBase::forAccess64(block);
    EXPECT_EQ(other.atomic(), nullptr);
    EXPECT_EQ(other.access64(), &block);
}

}  // namespace
