// The controller's packet memory, transmit and receive paths and PHY, driven
// through the registers as a driver drives them.

#include "tests/models/smsc/CoreRig.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using smsc_test::CoreRig;
using smsc_test::Frame;
using smsc_test::frameOf;

TEST(PacketMemory, MemorySizeFromCacheSize)
{
    struct Case
    {
        std::uint32_t cacheSize, bytes, mir;
    };
    Case const cases[] = {
        {8192, 8192, 0x0404},          {5000, 6144, 0x0303},       {0, 2048, 0x0101},
        {2049, 4096, 0x0202},          {0x20000, 0x20000, 0x4040}, {0x30000, 0x20000, 0x4040},
        {0xFFFFFFFF, 0x20000, 0x4040},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.cacheSize);
        CoreRig rig("vep", "", c.cacheSize);
        EXPECT_EQ(c.bytes, rig.core.mmu().memorySize());
        EXPECT_EQ(c.mir, rig.reg(0, 8));
    }
}

TEST(PacketMemory, TransmitAllocationsTakeEightPagesEach)
{
    CoreRig rig;
    std::uint32_t const expected[][2] = {{0, 3}, {1, 2}, {2, 1}, {3, 0}, {0x80, 0}};
    for (auto const& e : expected) {
        SCOPED_TRACE(e[0]);
        rig.mmu(smsc_test::kAllocate);
        EXPECT_EQ(e[0], rig.reg(2, 3, 1));
        EXPECT_EQ(0x08u, rig.read(12, 1) & 0x08) << "ALLOC_INT in both cases";
        EXPECT_EQ(e[1], rig.reg(0, 9, 1));
    }
    // Releasing returns pages last in, first out; a free packet is harmless.
    rig.setReg(2, 2, 1, 1);
    rig.mmu(smsc_test::kReleasePNR);
    rig.mmu(smsc_test::kReleasePNR);
    EXPECT_EQ(1u, rig.reg(0, 9, 1));
    rig.mmu(smsc_test::kAllocate);
    EXPECT_EQ(1u, rig.reg(2, 3, 1));
}

// Received frames as packet memory holds them: status, byte count, frame,
// pad and control byte, read back through the data port.
TEST(PacketMemory, ReceivedFrameLayouts)
{
    struct Case
    {
        std::uint32_t length;
        std::uint16_t status;
        std::uint16_t byteCount;
        std::vector<std::uint8_t> tail;  // the bytes after the frame
    };
    Case const cases[] = {
        {60, 0x0000, 66, {0x00, 0x40}},
        {61, 0x1000, 66, {0x60}},
        {2043, 0x1000, 2048, {0x60}},
        {2042, 0x0000, 2048, {0x00, 0x40}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.length);
        CoreRig rig;
        Frame const frame = frameOf(c.length, 5);
        rig.deliver(frame);
        EXPECT_EQ(0x01u, rig.reg(2, 12, 1) & 0x01) << "RCV_INT";
        EXPECT_EQ(0u, rig.read(4, 2) >> 8) << "packet 0 heads the receive FIFO";
        Frame const stored = rig.readReceived(c.byteCount);
        Frame expected{static_cast<std::uint8_t>(c.status), static_cast<std::uint8_t>(c.status >> 8),
                       static_cast<std::uint8_t>(c.byteCount), static_cast<std::uint8_t>(c.byteCount >> 8)};
        expected.insert(expected.end(), frame.begin(), frame.end());
        expected.insert(expected.end(), c.tail.begin(), c.tail.end());
        EXPECT_EQ(expected, stored);
        EXPECT_EQ(32u - (c.byteCount + 255) / 256, rig.core.mmu().freePages());
    }
}

// A frame needs its pages plus 8 free; one that cannot fit is dropped in
// "vep" mode, and one longer than a packet is dropped in every mode.
TEST(PacketMemory, ReceiveRoomAndOversizedFrames)
{
    CoreRig rig;
    for (int i = 0; i < 3; ++i)
        rig.mmu(smsc_test::kAllocate);
    EXPECT_EQ(8u, rig.core.mmu().freePages());
    rig.deliver(frameOf(60, 1));
    EXPECT_EQ(0x80u, rig.reg(2, 4, 2) >> 8) << "1 + 8 pages needed, 8 free";
    rig.mmu(smsc_test::kResetMMU);
    rig.deliver(frameOf(2044, 1));
    rig.deliver(frameOf(65568, 1));
    EXPECT_EQ(0x80u, rig.reg(2, 4, 2) >> 8);
    EXPECT_EQ(32u, rig.core.mmu().freePages());
    rig.deliver(frameOf(100, 1));
    rig.deliver(frameOf(101, 2));
    EXPECT_EQ(0u, rig.reg(2, 4, 2) >> 8);
    rig.mmu(smsc_test::kReleaseRx);
    EXPECT_EQ(1u, rig.reg(2, 4, 2) >> 8) << "frames keep their order";
    rig.mmu(smsc_test::kRemoveRx);
    EXPECT_EQ(0x80u, rig.reg(2, 4, 2) >> 8);
    EXPECT_EQ(31u, rig.core.mmu().freePages()) << "command 3 keeps the packet allocated";
    rig.mmu(smsc_test::kReleaseRx);
    EXPECT_EQ(31u, rig.core.mmu().freePages()) << "command 4 on an empty FIFO";
}

TEST(PacketMemory, DataPortPointer)
{
    CoreRig rig;
    rig.setReg(2, 6, smsc_test::kPtrRcv | smsc_test::kPtrAutoIncr | 0x10);
    EXPECT_EQ(0u, rig.read(8, 1));
    EXPECT_EQ(smsc_test::kPtrRcv | smsc_test::kPtrAutoIncr | 0x10, rig.read(6)) << "empty FIFO: no increment";

    rig.mmu(smsc_test::kAllocate);
    rig.write(2, 0, 1);
    rig.write(6, smsc_test::kPtrAutoIncr | 0x7FF);
    rig.write(8, 0xAB, 1);
    EXPECT_EQ(smsc_test::kPtrAutoIncr, rig.read(6)) << "wraps at 0x7FF";
    rig.write(6, smsc_test::kPtrAutoIncr | 0x7FE);
    EXPECT_EQ(0xAB00u, rig.read(8, 2) & 0xFF00);
    EXPECT_EQ(0xABu, rig.core.mmu().lastDataByte());
    std::uint32_t debug = 0;
    EXPECT_TRUE(rig.core.debugRead(41, &debug, 1));
    EXPECT_EQ(0xABu, debug) << "the debug view shows the last byte without reading";
    EXPECT_EQ(smsc_test::kPtrAutoIncr | 0x000, rig.read(6));

    rig.messages.clear();
    rig.write(2, 5, 1);  // a free packet
    rig.write(8, 0x11, 1);
    EXPECT_EQ(0u, rig.read(8, 1));
    EXPECT_EQ((std::vector<std::string>{"MMU: DataWrite on unalloc packet x5", "MMU: DataRead on unalloc packet x5"}),
              rig.messages);
}

// Wide DATA writes are byte-lane writes in a row: across a page boundary,
// at the pointer's wrap, and without auto-increment (all four at one byte).
TEST(PacketMemory, WideDataWrites)
{
    struct Case
    {
        std::uint32_t pointer;
        std::uint32_t size;
        std::uint32_t pointerAfter;
        std::uint32_t readFrom;
        Frame bytes;
    };
    Case const cases[] = {
        {0x40FE, 4, 0x4102, 0x40FE, {0x11, 0x22, 0x33, 0x44}},
        {0x47FE, 4, 0x4002, 0x47FE, {0x11, 0x22}},
        {0x4010, 2, 0x4012, 0x4010, {0x11, 0x22}},
        {0x0020, 4, 0x0020, 0x4020, {0x44, 0xCC}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.pointer);
        CoreRig rig;
        rig.mmu(smsc_test::kAllocate);
        rig.write(2, 0, 1);
        rig.write(6, c.pointer);
        rig.write(8, 0x44332211, c.size);
        EXPECT_EQ(c.pointerAfter, rig.read(6));
        rig.write(6, c.readFrom);
        Frame read;
        for (std::size_t i = 0; i < c.bytes.size(); ++i)
            read.push_back(static_cast<std::uint8_t>(rig.read(8, 1)));
        EXPECT_EQ(c.bytes, read);
    }
}

// Transmission: the queue while TXENA is clear, the order it empties in,
// the frame length from the control byte, and automatic release.
TEST(PacketMemory, TransmitPaths)
{
    CoreRig rig;
    Frame const first = frameOf(60, 1);
    Frame const second = frameOf(61, 2);
    rig.load(first);
    rig.mmu(smsc_test::kEnqueue);
    rig.load(second);
    rig.mmu(smsc_test::kEnqueue);
    EXPECT_TRUE(rig.sent.empty()) << "TXENA clear";
    rig.setReg(0, 0, 0x0001);
    EXPECT_EQ((std::vector<Frame>{first, second}), rig.sent);
    EXPECT_EQ(0x02u, rig.reg(2, 12, 1) & 0x06) << "TX_INT set, TX_EMPTY clear";

    // Byte count 66 with the odd bit in the control byte: 61 bytes go out.
    rig.sent.clear();
    Frame const even = frameOf(60, 3);
    rig.load(even, 0x20);
    rig.mmu(smsc_test::kEnqueue);
    ASSERT_EQ(1u, rig.sent.size());
    EXPECT_EQ(61u, rig.sent[0].size());
    EXPECT_EQ(even, Frame(rig.sent[0].begin(), rig.sent[0].begin() + 60));

    rig.mmu(smsc_test::kResetTx);
    EXPECT_EQ(0x04u, rig.read(12, 1) & 0x06);
    rig.setReg(1, 12, 0x0800 | 0x1210);  // AUTO_RELEASE
    std::uint32_t const freeBefore = rig.core.mmu().freePages();
    rig.load(frameOf(64, 4));
    rig.mmu(smsc_test::kEnqueue);
    EXPECT_EQ(freeBefore, rig.core.mmu().freePages()) << "released at once";
    EXPECT_EQ(0x04u, rig.reg(2, 12, 1) & 0x06) << "no TX_INT";
    EXPECT_EQ(0x80u, rig.read(4, 1));

    // An invalid packet is reported and still completes.
    rig.messages.clear();
    rig.write(2, 9, 1);
    rig.mmu(smsc_test::kEnqueue);
    EXPECT_EQ(std::vector<std::string>{"MMU: Invalid Tx Packet #x9"}, rig.messages);
    EXPECT_EQ(9u, rig.read(4, 1));
}

/// Clocks one MII bit through MGMT with the output enable set; returns the
/// data input bit as read before the edge.
std::uint32_t clockBit(CoreRig& rig, std::uint32_t bit)
{
    std::uint32_t const in = (rig.read(8, 1) >> 1) & 1;
    rig.write(8, 0x08 | bit, 1);
    rig.write(8, 0x0C | bit, 1);
    return in;
}

std::uint32_t managementFrame(CoreRig& rig, bool read, std::uint32_t phy, std::uint32_t reg, std::uint32_t data)
{
    rig.bank(3);
    for (int i = 0; i < 32; ++i)
        clockBit(rig, 1);
    clockBit(rig, 0);
    clockBit(rig, 1);
    clockBit(rig, read ? 1 : 0);
    clockBit(rig, read ? 0 : 1);
    for (int i = 4; i >= 0; --i)
        clockBit(rig, (phy >> i) & 1);
    for (int i = 4; i >= 0; --i)
        clockBit(rig, (reg >> i) & 1);
    clockBit(rig, 1);
    clockBit(rig, 0);
    std::uint32_t value = 0;
    for (int i = 15; i >= 0; --i)
        value = value << 1 | clockBit(rig, read ? 0 : (data >> i) & 1);
    return value;
}

TEST(PacketMemory, PhyManagementFrames)
{
    CoreRig rig;
    EXPECT_EQ(0x0016u, managementFrame(rig, true, 0, 2, 0));
    EXPECT_EQ(0xF840u, managementFrame(rig, true, 0, 3, 0));
    EXPECT_EQ(0x0000u, managementFrame(rig, true, 1, 2, 0)) << "another PHY address drives nothing";
    managementFrame(rig, false, 0, 0, 0xB000);
    EXPECT_EQ(0x3000u, rig.core.phy().reg(0)) << "the reset bit is not kept";
    EXPECT_FALSE(rig.hsif.loopback());
    managementFrame(rig, false, 0, 0, 0x4000);
    EXPECT_TRUE(rig.hsif.loopback()) << "PHY loopback turns host-interface loopback on";
    managementFrame(rig, false, 0, 1, 0x1234);
    EXPECT_EQ(0x1234u, managementFrame(rig, true, 0, 1, 0));

    // In loopback a sent frame waits until receptions are next processed
    // (here: the bridge's notification), and the bridge's own frame is not
    // taken.
    rig.setReg(0, 0, 0x0001);
    Frame const frame = frameOf(60, 6);
    std::uint32_t const packet = rig.load(frame);
    rig.mmu(smsc_test::kEnqueue);
    EXPECT_TRUE(rig.sent.empty());
    EXPECT_EQ(0x80u, rig.reg(2, 4, 2) >> 8) << "sending does not notify";
    rig.deliver(frameOf(70, 1));
    EXPECT_EQ(packet + 1, rig.reg(2, 4, 2) >> 8);
    Frame const back = rig.readReceived(66);
    EXPECT_EQ(frame, Frame(back.begin() + 4, back.begin() + 64));
    rig.mmu(smsc_test::kReleaseRx);
    EXPECT_EQ(0x80u, rig.reg(2, 4, 2) >> 8) << "the bridge's frame was dropped";
}

}  // namespace
