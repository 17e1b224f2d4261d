// The bus side of a frame: widths and byte lanes, entry states, access types,
// warnings, trace events and the debugger's access.

#include "MhuRig.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace test_register_frame_detail {

using namespace mhu_test;

// Sender channel 0 holds 0x12345678 in ch_st once access is granted.
struct LaneCase
{
    char const* what;
    bool write;
    std::uint64_t offset;
    std::int32_t log2Size;
    std::uint64_t data;
    std::uint8_t status;
    std::uint32_t expected;  // read data, or the receiver's ch_st[0] after a write to ch_set[0]
    char const* output;
};

TEST(MHUv2RegisterFrame, WidthAlignmentAndByteLanes)
{
    LaneCase const cases[] = {
        {"16-bit read of the upper half", false, 0x02, 1, 0, 1, 0x1234, ""},
        {"byte read of lane 1", false, 0x01, 0, 0, 1, 0x56, ""},
        {"byte read of lane 3", false, 0x03, 0, 0, 1, 0x12, ""},
        {"32-bit read", false, 0x00, 2, 0, 1, 0x12345678, ""},
        {"32-bit read at 0x2", false, 0x02, 2, 0, 2, 0, ""},
        {"16-bit read at 0x1", false, 0x01, 1, 0, 2, 0, ""},
        {"64-bit read", false, 0x00, 3, 0, 2, 0, ""},
        {"byte write in lane 1 of ch_set: the other lanes are 0", true, 0x0D, 0, 0xAB, 1, 0x0000AB00, ""},
        {"16-bit write of the upper half of ch_set", true, 0x0E, 1, 0xBEEF, 1, 0xBEEF0000, ""},
        {"32-bit write at 0xE", true, 0x0E, 2, 0xFFFFFFFF, 2, 0, ""},
        {"64-bit write", true, 0x08, 3, 0xFFFFFFFF, 2, 0, ""},
    };
    for (LaneCase const& c : cases) {
        SCOPED_TRACE(c.what);
        MhuRig rig(revision(1));
        rig.grant();
        rig.write(Sender, reg::chSet(0), 0x12345678);
        testing::internal::CaptureStdout();
        if (c.write) {
            rig.write(Receiver, reg::chClr(0), 0xFFFFFFFF);
            EXPECT_EQ(c.status, rig.write(Sender, c.offset, c.data, c.log2Size));
            EXPECT_EQ(c.expected, rig.peek(Receiver, reg::chSt(0)));
        } else {
            std::uint32_t value = 0;
            EXPECT_EQ(c.status, rig.read(Sender, c.offset, value, c.log2Size));
            EXPECT_EQ(c.expected, value);
        }
        EXPECT_EQ(c.output, testing::internal::GetCapturedStdout());
    }
}

TEST(MHUv2RegisterFrame, ANarrowWriteHandsTheRegisterTheWholeWordWithZeroLanes)
{
    MhuRig rig(revision(1));
    ASSERT_TRUE(rig.trace->attach("SEND_MemoryMapped_Write"));
    EXPECT_EQ(1, rig.write(Sender, 0xF89, 0xAB, 0));
    EXPECT_EQ((std::vector<std::string>{"SEND_MemoryMapped_Write OFFSET=0xf89 VALUE=0xab00 UPDATED_VALUE=0x0 "
                                        "REG_NAME=access_request"}),
              rig.trace->events);
    // An 8-bit access at 0xF82 is accepted (lane 2 of mhu_cfg), a 32-bit one is not.
    std::uint32_t value = 0xFF;
    EXPECT_EQ(1, rig.read(Sender, 0xF82, value, 0));
    EXPECT_EQ(0u, value);
    EXPECT_EQ(2, rig.read(Sender, 0xF82, value, 2));
}

// How each entry state and access type answers, with its trace event and
// warning; the outcome is observed on the register afterwards.
struct StateCase
{
    char const* what;
    Frame frame;
    bool write;
    std::uint64_t offset;
    std::uint8_t status;
    std::uint32_t readValue;
    char const* event;
    char const* output;
};

TEST(MHUv2RegisterFrame, StatesAndAccessTypes)
{
    StateCase const cases[] = {
        {"read between registers", Sender, false, 0xF9C, 1, 0,
         "SEND_Ravlen.Warning.MemoryMapped_ReadReserved OFFSET=0xf9c",
         "WARNING: MHUv2 RegisterInterface : register is Reserved\n"},
        {"write between registers", Receiver, true, 0xF9C, 1, 0,
         "RECV_Ravlen.Warning.MemoryMapped_WriteReserved OFFSET=0xf9c VALUE=0x5",
         "WARNING: MHUv2 RegisterInterface : register is Reserved\n"},
        {"read of a reserved entry (ch_st before access)", Sender, false, 0x00, 1, 0,
         "SEND_Ravlen.Warning.MemoryMapped_ReadReserved OFFSET=0x0",
         "WARNING: MHUv2 RegisterInterface : register is Reserved\n"},
        {"read of a write-only register", Receiver, false, 0x08, 1, 0,
         "RECV_Ravlen.Warning.MemoryMapped_ReadWriteOnlyReg OFFSET=0x8 REG_NAME=ch_clr", ""},
        {"write of a read-only register", Receiver, true, 0x00, 1, 0,
         "RECV_Ravlen.Warning.MemoryMapped_WriteReadOnlyReg OFFSET=0x0 VALUE=0x5 REG_NAME=ch_st", ""},
        {"read of a read-write register", Sender, false, 0xF98, 1, 0x4,
         "SEND_MemoryMapped_Read OFFSET=0xf98 VALUE=0x4 REG_NAME=int_access_en", ""},
    };
    for (StateCase const& c : cases) {
        SCOPED_TRACE(c.what);
        MhuRig rig(revision(1));
        rig.trace->attachAll();
        testing::internal::CaptureStdout();
        std::uint32_t value = 0xEE;
        if (c.write)
            EXPECT_EQ(c.status, rig.write(c.frame, c.offset, 5));
        else
            EXPECT_EQ(c.status, rig.read(c.frame, c.offset, value));
        EXPECT_EQ(c.output, testing::internal::GetCapturedStdout());
        EXPECT_EQ(std::vector<std::string>{c.event}, rig.trace->events);
        if (!c.write) {
            EXPECT_EQ(c.readValue, value);
        } else if (c.frame == Receiver && c.offset == 0x00) {
            EXPECT_EQ(0u, rig.peek(Receiver, reg::chSt(0)));
        }
    }
}

TEST(MHUv2RegisterFrame, BlockedEntriesAbortWithTheirWarning)
{
    MhuRig rig(revision(1));
    rig.trace->attachAll();
    rig.write(Sender, reg::respCfg, 1);
    rig.trace->events.clear();
    testing::internal::CaptureStdout();
    std::uint32_t value = 0;
    EXPECT_EQ(2, rig.read(Sender, reg::chSt(0), value));
    EXPECT_EQ(2, rig.write(Sender, reg::chSet(0), 1));
    EXPECT_EQ("WARNING: MHUv2 RegisterInterface : access to register is Aborted\n"
              "WARNING: MHUv2 RegisterInterface : access to register is Aborted\n",
              testing::internal::GetCapturedStdout());
    EXPECT_EQ((std::vector<std::string>{"SEND_Ravlen.Warning.MemoryMapped_AccessAborted OFFSET=0x0",
                                        "SEND_Ravlen.Warning.MemoryMapped_AccessAborted OFFSET=0xc"}),
              rig.trace->events);
    EXPECT_EQ(0u, rig.peek(Receiver, reg::chSt(0)));
}

TEST(MHUv2RegisterFrame, ANegativeWidthIsAbortedWithAWarning)
{
    MhuRig rig;
    pv::ReadTransaction read;
    read.address = 0xF80;
    read.widthLog2 = 0xFFFFFFFF;
    pv::WriteTransaction write;
    write.address = 0xF80;
    write.widthLog2 = 0xFFFFFFFF;
    testing::internal::CaptureStdout();
    EXPECT_EQ(pv::Tx_Result(2), rig.unit->senderInterface().busRead(read));
    EXPECT_EQ(pv::Tx_Result(2), rig.unit->receiverInterface().busWrite(write));
    EXPECT_EQ("WARNING: Unsupported accesswidth\nWARNING: Unsupported accesswidth\n",
              testing::internal::GetCapturedStdout());
}

// The debug view's own accesses go to the register map without the bus
// rules: entry states do not matter, access types do, and writes do not mark
// the entry (so a ch_set written by a debugger only stores).
TEST(MHUv2RegisterFrame, DebuggerAccessThroughTheView)
{
    MhuRig rig(revision(1));
    rig.write(Sender, reg::respCfg, 1);
    std::uint32_t value = 0;
    MHUv2NS::mhuv2_snd_register_handler& sender = rig.unit->sender();
    EXPECT_EQ(1u, sender.debugRead(reg::chSet(0), value));
    EXPECT_EQ(1u, sender.debugRead(0xF9C, value));
    EXPECT_EQ(ZimpaNS::Blocked, sender.findEntry(reg::chSt(0))->state);
    EXPECT_EQ(0u, sender.debugRead(reg::chSt(0), value));
    EXPECT_EQ(0u, value);
    EXPECT_EQ(0u, sender.debugWrite(reg::chSet(0), 0x3));
    EXPECT_EQ(0x3u, rig.peek(Sender, reg::chSet(0)));
    EXPECT_EQ(0u, rig.peek(Sender, reg::chSt(0)));
    EXPECT_EQ(0u, rig.peek(Receiver, reg::chSt(0)));
    EXPECT_EQ(1u, sender.debugWrite(reg::chSt(0), 0x3));

    // The view lists both frames in group "Default" and reaches them by offset.
    vexal::VOKARegInfo_t infos[2];
    std::uint32_t count = 0;
    ASSERT_EQ(vexal::VOKA_STATUS_OK, rig.unit->view().VOKARegGetMap(0xFFFFFFFFu, 0, 2, &count, infos));
    EXPECT_STREQ("ch_st", infos[0].name);
    EXPECT_EQ(vexal::VOKA_REG_READ_ONLY, infos[0].attribute);
    EXPECT_STREQ("ch_set", infos[1].name);
    EXPECT_EQ(vexal::VOKA_REG_WRITE_ONLY, infos[1].attribute);
    EXPECT_EQ(32u, infos[1].bitsWide);
}

}  // namespace test_register_frame_detail
