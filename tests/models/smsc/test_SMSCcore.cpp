// The controller's register banks as a driver sees them through the bus:
// the bank select, computed and fixed registers, write rules, interrupt
// acknowledge and line, and what reaches the host interface.

#include "tests/models/smsc/CoreRig.h"
#include "tests/models/smsc/PipeServer.h"

#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using smsc_test::CoreRig;

// Each row acts on a freshly reset core and checks one register read after.
TEST(SMSCcore, RegisterRules)
{
    // act runs first, then the register at bank and offset is read and compared. Sizes here are in
    // bytes, not the log2 widths of the bus master.
    struct Case
    {
        char const* name;
        std::function<void(CoreRig&)> act;
        std::uint32_t bank, offset, size, expected;
    };
    // Wide values are little-endian across registers: 0x33913330 at offset 8 is MGMT 0x3330 with
    // REVISION 0x3391 above it, so the 0x1234 written to the upper half had no effect.
    Case const cases[] = {
        {"REVISION", [](CoreRig&) {}, 3, 10, 2, 0x3391},
        {"bank high byte in bank 1", [](CoreRig&) {}, 1, 15, 1, 0x33},
        {"bank select reads the bank", [](CoreRig&) {}, 2, 14, 2, 0x3302},
        {"MIR at the default size", [](CoreRig&) {}, 0, 8, 2, 0x0404},
        {"reset values of bank 1", [](CoreRig&) {}, 1, 0, 4, 0x1800A0B1},
        {"CONTROL and GP", [](CoreRig&) {}, 1, 10, 4, 0x12100000},
        {"ERCV", [](CoreRig&) {}, 3, 12, 2, 0x001F},
        {"FIFO_PORTS empty, ALLOCATED", [](CoreRig&) {}, 2, 2, 4, 0x80808000},
        {"INTERRUPT after reset", [](CoreRig&) {}, 2, 12, 1, 0x04},
        {"offset-12 write selects the bank only",
         [](CoreRig& r) {
             // The mask byte is set first so that a change to it would show. The 32-bit write
             // carries 0 for bytes 12 and 13 and 2 for the bank; reading 0x5A04 afterwards shows
             // that the mask kept its 0x5A.
             r.setReg(2, 13, 0x5A, 1);
             r.write(12, 0x00020000, 4);
         },
         2, 12, 2, 0x5A04},
        {"offset-12 write from bank 0 leaves bytes 12 and 13", [](CoreRig& r) { r.setReg(0, 12, 0xFF03FFFF, 4); }, 0,
         12, 2, 0},
        {"16-bit REVISION write skipped", [](CoreRig& r) { r.setReg(3, 10, 0x1234); }, 3, 10, 2, 0x3391},
        {"32-bit write at MGMT skips REVISION", [](CoreRig& r) { r.setReg(3, 8, 0x12343330, 4); }, 3, 8, 4, 0x33913330},
        {"INTERRUPT 0xFF keeps RCV and ALLOC",
         [](CoreRig& r) {
             // Allocation sets ALLOC (0x08) and the delivered frame sets RCV (0x01). With TX_EMPTY
             // (0x04) that makes 0x0D, which writing ones to every bit must leave standing.
             r.mmu(smsc_test::kAllocate);
             r.deliver(smsc_test::frameOf(60, 1));
             r.write(12, 0xFF, 1);
         },
         2, 12, 1, 0x0D},
        {"CONTROL store and reload together", [](CoreRig& r) { r.setReg(1, 12, 0x03, 1); }, 1, 12, 2, 0x1200},
        {"MMU busy bit never reads", [](CoreRig& r) { r.setReg(2, 0, 0x01, 1); }, 2, 0, 1, 0x00},
        {"POINTER not-empty bit never reads", [](CoreRig& r) { r.setReg(2, 6, 0xFFFF); }, 2, 6, 2, 0xF7FF},
        {"IA writes only change registers", [](CoreRig& r) { r.setReg(1, 4, 0x0200); }, 1, 4, 2, 0x0200},
        {"bank above 3 reads 0", [](CoreRig& r) { r.bank(7); }, 7, 0, 4, 0},
        {"bank above 3 ignores writes",
         [](CoreRig& r) {
             r.setReg(7, 4, 0xFFFF);
             r.setReg(7, 12, 0x00010000, 4);
         },
         1, 4, 2, 0},
        {"bank above 3 keeps the bank select", [](CoreRig& r) { r.setReg(9, 14, 0x0006); }, 6, 14, 2, 0x3306},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        CoreRig rig;
        c.act(rig);
        EXPECT_EQ(c.expected, rig.reg(c.bank, c.offset, c.size));
    }
}

TEST(SMSCcore, AccessesOutsideTheWindowOrWidth)
{
    struct Case
    {
        bool write;
        std::uint32_t offset, size;
        bool ok;
    };
    // An access must end within byte 15: four bytes at 12 fit, while four at 13 or 14 and two at
    // 15 run over. Widths of 3 and 8 are refused even at offset 0. Offset 0x50 lies outside the
    // window yet can be read, as 0, but not written.
    Case const cases[] = {
        {false, 0x50, 4, true}, {true, 0x50, 4, false}, {false, 16, 1, false},   {false, 14, 4, false},
        {false, 15, 2, false},  {true, 13, 4, false},   {false, 12, 4, true},    {false, 0, 8, false},
        {true, 0, 3, false},    {true, 14, 2, true},    {false, 0x64, 4, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(std::to_string(c.write) + " " + std::to_string(c.offset) + "/" + std::to_string(c.size));
        CoreRig rig;
        std::uint32_t value = 0;
        EXPECT_EQ(c.ok, c.write ? rig.core.busWrite(c.offset, 0, c.size) : rig.core.busRead(c.offset, &value, c.size));
        if (c.offset == 0x50) {
            EXPECT_EQ(0u, value);
        }
    }
}

// A transmit-done entry is acknowledged only by writing TX_INT while it is set.
TEST(SMSCcore, InterruptAcknowledgeAndLine)
{
    CoreRig rig;
    rig.setReg(0, 0, 0x0001);  // TXENA
    std::uint32_t const packet = rig.load(smsc_test::frameOf(60, 2));
    // AUTO_RELEASE is not set here, so the sent packet stays at the head of the transmit-done
    // queue until it is acknowledged.
    rig.mmu(smsc_test::kEnqueue);
    EXPECT_EQ(packet, rig.reg(2, 4, 1)) << "transmit-done head";
    EXPECT_TRUE(rig.lines.empty()) << "mask 0: the line stays low";
    // Writing TX_INT pops the queue's head; 0x80 at offset 4 then means that the queue is empty.
    rig.write(12, 0x02, 1);
    EXPECT_EQ(0x80u, rig.read(4, 1)) << "acknowledged";
    EXPECT_EQ(0x0Cu, rig.read(12, 1)) << "TX_EMPTY set again, ALLOC kept";

    rig.load(smsc_test::frameOf(60, 3));
    // An acknowledge made too early is not remembered: the packet enqueued next still leaves its
    // entry.
    rig.write(12, 0x02, 1);  // TX_INT clear: no pop
    rig.mmu(smsc_test::kEnqueue);
    rig.write(12, 0x0000, 2);
    EXPECT_NE(0x80u, rig.read(4, 1));
    // The entry is already pending, so unmasking it raises the line without a new event.
    // Acknowledging the only entry then clears TX_INT and drops the line, which gives the recorded
    // true, false.
    rig.write(13, 0x02, 1);  // mask TX_INT
    EXPECT_EQ(std::vector<bool>{true}, rig.lines);
    rig.write(12, 0x02, 1);
    EXPECT_EQ((std::vector<bool>{true, false}), rig.lines);
}

// Soft reset runs once per rising edge of its bit; the store/reload pair and
// the EEPROM operation; unsupported features are reported once per process.
TEST(SMSCcore, SoftResetEepromAndUnsupportedFeatures)
{
    CoreRig rig;
    rig.mmu(smsc_test::kAllocate);
    // The rising edge of bit 0x8000 gives the allocated memory back, so the free count returns to
    // 4. The same write further down finds the bit still set, so the second allocation survives
    // and the count reads 3.
    rig.setReg(0, 4, 0x8000);
    EXPECT_EQ(0x0404u, rig.reg(0, 8));
    rig.mmu(smsc_test::kAllocate);
    rig.setReg(0, 4, 0x8000);
    EXPECT_EQ(0x0304u, rig.reg(0, 8)) << "still set: no second reset";
    EXPECT_EQ((std::vector<int>{2, 1, 2}), rig.commands);

    rig.setReg(1, 12, 0x02, 1);
    rig.setReg(1, 12, 0x01, 1);
    EXPECT_EQ(2, rig.eepromOps);
    EXPECT_EQ((std::vector<std::string>{"EEPROM op x2", "EEPROM op x1"}), rig.messages);

    rig.messages.clear();
    // 0x0086 sets three unsupported bits: 0x80 (PAD_EN), 0x04 (FORCOL) and 0x02 (LOOP). As reports
    // are made once per process, the full list appears only if nothing earlier in the process set
    // these bits or MGMT's 0x4000; a new test that sets them would shorten it.
    rig.setReg(0, 0, 0x0086);
    rig.setReg(0, 0, 0x0086);
    rig.setReg(3, 8, 0x4000);
    CoreRig other;
    other.setReg(0, 0, 0x0080);
    EXPECT_EQ((std::vector<std::string>{"LAN91C111 simulation does not support TCR_LO_PAD_EN",
                                        "LAN91C111 simulation does not support TCR_LO_FORCOL",
                                        "LAN91C111 simulation does not support TCR_LO_LOOP",
                                        "LAN91C111 simulation does not support MGMT_HI_MSK_CRS100"}),
              rig.messages);
    EXPECT_TRUE(other.messages.empty());
}

// What reaches the host interface, seen by a packet server: the receive
// configuration from RCR (once per change), the multicast table per byte,
// and nothing for writes that change nothing.
TEST(SMSCcore, ReceiveConfigurationReachesTheHostInterface)
{
    smsc_test::PipeServer server;
    ASSERT_NE(0, server.port);
    CoreRig rig("pipe", std::to_string(server.port));
    ASSERT_TRUE(server.accept());
    EXPECT_EQ(32u, server.receiveMessage().size()) << "the reset's receive enable";
    // Each call consumes one message, so the calls must follow the order of the writes. The setup
    // bytes start after a 4-byte header, and 0xEE, which no check expects, stands for a message of
    // the wrong length.
    auto setupByte = [&](std::size_t at) {
        smsc_test::Bytes const m = server.receiveMessage();
        return m.size() == 32 ? m[4 + at] : 0xEEu;
    };
    rig.setReg(0, 4, 0x0002);  // PRMS
    EXPECT_EQ(1u, setupByte(8));
    rig.setReg(0, 4, 0x0002);
    // Had the repeated PRMS write sent a message, the next setupByte would read that one instead
    // of the message for RXEN.
    rig.setReg(0, 4, 0x0102);  // RXEN
    EXPECT_EQ(1u, setupByte(9)) << "the same PRMS again sent nothing";
    rig.setReg(0, 4, 0x0106);  // ALMUL
    EXPECT_EQ(1u, setupByte(10));
    // The multicast table starts at setup byte 11, so the byte at offset 2 of bank 3 arrives as
    // byte 13.
    rig.setReg(3, 2, 0xA5, 1);
    EXPECT_EQ(0xA5u, setupByte(11 + 2));
    // Clears PRMS and RXEN in one write while ALMUL stays set. Two messages follow, PRMS first,
    // and the two checks below read one each.
    rig.setReg(0, 4, 0x0004);
    EXPECT_EQ(0u, setupByte(8));
    EXPECT_EQ(0u, setupByte(9));
}

}  // namespace
