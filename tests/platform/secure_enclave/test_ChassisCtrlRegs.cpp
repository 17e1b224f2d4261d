/*
 * Exercises one chassis control register block on its own, with a bus master on its window, a
 * debugger's view of the same registers and recorders on its outputs. The common path is to build
 * the rig, which also starts the block, empty the output log, write a register or drive an input,
 * and then compare the registers and the ordered log with what is expected. Taking the log or the
 * messages empties them, so a comparison covers just what happened since the last one, and the
 * order of the steps within a test matters.
 */
#include "platform/secure_enclave/Halvo_SE_Chassis_CtrlRegs.h"

#include "tests/platform/secure_enclave/EnclaveRig.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace test_chassis_ctrl_regs {

using namespace enclave_test;
using Component = Meridan_NMS::Component__Halvo_SE_Chassis_CtrlRegs;
using Factory = Meridan_NMS::Halvo_SE_Chassis_CtrlRegs_ComponentFactoryClass;

/// A chassis block named "chassis", started with `params`, a master on its
/// window, its outputs recorded (host_reset_req only when `hostResetJoined`;
/// interrupt outputs 5, 32, 64, 100).
class ChassisRig : public EnclaveRig<Component, Factory>
{
public:
    // With `hostResetJoined` false, host_reset_req stays unconnected, and the block shows that in
    // its host reset status: 6 in place of 4 during a request.
    explicit ChassisRig(zg::Params const& params = zg::Params(), bool hostResetJoined = true)
        : EnclaveRig(params, "top:chassis")
    {
        // The master and the recorders are joined before start(), so the log opens with what the
        // simulation reset drives. Joined after it, they would miss the entries the first test
        // compares.
        connectMaster();
        for (char const* name : {"host_cpuwait", "soc_reset_out", "secenc_clken"})
            outputs.signal(block->getPort(name), name);
        if (hostResetJoined)
            outputs.signal(block->getPort("host_reset_req"), "host_reset_req");
        outputs.value(block->getPort("secenc_clksel"), "secenc_clksel");
        outputs.rate(block->getPort("secenc_clkdiv"), "secenc_clkdiv");
        for (int line : {5, 32, 64, 100})
            outputs.signal(block->getPort(indexed("secenc_chs_intisr_out", line)), indexed("out", line));
        start();
    }
    void line(int index, zg::Signal::State state) { input(indexed("secenc_chs_intisr_input", index), state); }
};

TEST(ChassisCtrlRegs, SimulationResetGivesTheResetValuesAndHoldsTheHost)
{
    ChassisRig rig;
    EXPECT_EQ(rig.outputs.take(), (Log{"secenc_clken=Set", "secenc_clksel=0x0", "secenc_clkdiv=set(1,2)",
                                       "soc_reset_out=Clear", "host_cpuwait=Set", "host_reset_req=Clear"}));
    // Register 0x800 holds the clock selection in its low byte and repeats it from bit 8 up, so
    // selection 1 reads 0x101. Register 0x804 repeats its lower half in the upper one; the field
    // is the divider minus one, so 0x10001 belongs to the set(1,2) recorded above.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> const expected = {
        {0x000, 0x1},  {0x004, 0x0},  {0x008, 0x0},  {0x00C, 0x0},   {0x010, 0x0},     {0x01C, 0x0},
        {0x02C, 0x0},  {0x400, 0x0},  {0x404, 0x0},  {0x800, 0x101}, {0x804, 0x10001}, {0xA00, 0x0},
        {0xA04, 0x0},  {0xA10, 0x0},  {0xFD0, 0x04}, {0xFD4, 0x0},   {0xFE0, 0x77},    {0xFE4, 0xB0},
        {0xFE8, 0x0B}, {0xFF0, 0x0D}, {0xFF4, 0xF0}, {0xFF8, 0x05},  {0xFFC, 0xB1},
    };
    // The trace shows the offset in decimal: a failure at 0xA00 is labelled 2560.
    for (auto const& [offset, value] : expected) {
        SCOPED_TRACE(offset);
        EXPECT_EQ(rig.read(offset), value);
        // The debugger's view has to agree with the bus for each of these offsets, without a
        // warning from either path.
        EXPECT_EQ(rig.viewRead(offset), value);
    }
    EXPECT_TRUE(rig.takeMessages().empty());
}

TEST(ChassisCtrlRegs, AccessWidthsAndAlignment)
{
    ChassisRig rig;
    // Gives the bytes of 0x800 different values, so that a read of the wrong lane shows. The
    // selection 2 is repeated at bit 8, and the register reads 0x05000202.
    rig.write(0x800, 0x05000002);
    struct Case
    {
        std::uint64_t offset;
        std::int32_t log2Size;
        std::uint8_t status;
        std::uint64_t value;
    };
    // Sizes are base-2 logarithms, 0 for a byte up to 3 for eight bytes; status 1 is a completed
    // access and 2 an abort. Narrow reads pick their lane: the byte at 0x801 is bits 8 to 15,
    // 0x02, and the halfword at 0x802 is 0x0500. A misaligned halfword (0x001, 0x801) and an
    // eight-byte read abort.
    Case const cases[] = {
        {0xFE0, 0, 1, 0x77}, {0x800, 2, 1, 0x05000202}, {0x801, 0, 1, 0x02}, {0x802, 1, 1, 0x0500},
        {0x002, 1, 1, 0x0},  {0x001, 1, 2, 0x0},        {0x801, 1, 2, 0x0},  {0x800, 3, 2, 0x0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.offset);
        std::uint64_t value = 0;
        EXPECT_EQ(rig.read(c.offset, value, c.log2Size), c.status);
        // The value column of an aborted case is filler and is not compared.
        if (c.status == 1) {
            EXPECT_EQ(value, c.value);
        }
    }
    // Writes other than aligned 32-bit ones abort and change nothing.
    EXPECT_EQ(rig.write(0x800, 0x3, 1), 2);
    EXPECT_EQ(rig.write(0x800, 0x3, 0), 2);
    EXPECT_EQ(rig.write(0x802, 0x3, 2), 2);
    EXPECT_EQ(rig.write(0x800, 0x3, 3), 2);
    EXPECT_EQ(rig.read(0x800), 0x05000202u);
    EXPECT_TRUE(rig.takeMessages().empty());
}

TEST(ChassisCtrlRegs, CpuWaitIsReleasedOnlyWithTheWriteEnable)
{
    for (bool enable : {true, false}) {
        SCOPED_TRACE(enable);
        ChassisRig rig(zg::Params{{"HOST_CPUWAIT_WEN", enable ? "true" : "false"}});
        rig.outputs.take();
        EXPECT_EQ(rig.read(0x000), enable ? 0x1u : 0x0u);
        rig.write(0x000, 0x0);
        EXPECT_EQ(rig.read(0x000), 0x0u);
        // The wait bit can be cleared by a write but not set again, so this write leaves it 0. It
        // still drives host_reset_req, which is why that line is logged once for each of the two
        // writes, with or without the enable.
        rig.write(0x000, 0x1);
        EXPECT_EQ(rig.read(0x000), 0x0u);
        if (enable)
            EXPECT_EQ(rig.outputs.take(), (Log{"host_reset_req=Clear", "host_cpuwait=Clear", "host_reset_req=Clear"}));
        else
            EXPECT_EQ(rig.outputs.take(), (Log{"host_reset_req=Clear", "host_reset_req=Clear"}));
    }
}

TEST(ChassisCtrlRegs, HostResetRequestStatus)
{
    for (bool joined : {true, false}) {
        SCOPED_TRACE(joined);
        ChassisRig rig(zg::Params(), joined);
        rig.outputs.take();
        rig.write(0x000, 0x3);
        // Bit 2 is set in both cases; bit 1 is added when nothing is joined to host_reset_req.
        EXPECT_EQ(rig.read(0x004), joined ? 4u : 6u);
        EXPECT_EQ(rig.read(0x000), 0x3u);
        // Bit 0 is written as 1 in both writes, so the CPU wait does not change and host_cpuwait
        // stays out of the log.
        rig.write(0x000, 0x1);
        EXPECT_EQ(rig.read(0x004), 0u);
        if (joined)
            EXPECT_EQ(rig.outputs.take(), (Log{"host_reset_req=Set", "host_reset_req=Clear"}));
        else
            EXPECT_TRUE(rig.outputs.take().empty());
    }
}

TEST(ChassisCtrlRegs, SocResetRequestThenResetInAndSimulationReset)
{
    ChassisRig rig;
    rig.outputs.take();
    rig.write(0x008, 0x2);
    // Repeating the request drives nothing more: the log holds a single Set.
    rig.write(0x008, 0x2);
    EXPECT_EQ(rig.outputs.take(), (Log{"soc_reset_out=Set"}));
    EXPECT_EQ(rig.read(0x008), 0x2u);
    EXPECT_EQ(rig.read(0x00C), 0x1u);
    // The watchdog asserting during the request is the same state: ignored.
    rig.input("soc_watchdog_reset", zg::Signal::Set);
    EXPECT_EQ(rig.read(0x00C), 0x1u);
    EXPECT_TRUE(rig.outputs.take().empty());

    // Setting a mask bit drives the output Clear even though it was Clear already. The write also
    // leaves a nonzero mask for the reset below to wipe.
    rig.write(0x020, 0x20);
    EXPECT_EQ(rig.outputs.take(), (Log{"out[5]=Clear"}));
    rig.input("reset_in", zg::Signal::Set);
    EXPECT_EQ(rig.read(0x008), 0x0u);
    // The syndrome at 0x00C outlives reset_in, while the request and the mask do not, so the cause
    // can still be read after the reset.
    EXPECT_EQ(rig.read(0x00C), 0x1u);
    EXPECT_EQ(rig.read(0x020), 0x0u);
    EXPECT_EQ(rig.outputs.take(), (Log{"secenc_clken=Set", "secenc_clksel=0x0", "secenc_clkdiv=set(1,2)",
                                       "soc_reset_out=Clear", "host_cpuwait=Set", "host_reset_req=Clear"}));
    // Only a change of reset_in to Set resets.
    rig.input("reset_in", zg::Signal::Set);
    rig.input("reset_in", zg::Signal::Clear);
    EXPECT_TRUE(rig.outputs.take().empty());

    // After a reset the watchdog's Set is a new request.
    rig.input("soc_watchdog_reset", zg::Signal::Set);
    // The syndrome accumulates: 0x1 from the earlier register request and 0x8 from the watchdog
    // give 0x9. The watchdog line was driven Set twice with no Clear between, so what let this one
    // through is the reset, not a change of level.
    EXPECT_EQ(rig.read(0x00C), 0x9u);
    EXPECT_EQ(rig.outputs.take(), (Log{"soc_reset_out=Set"}));

    // Unlike reset_in, a simulation reset also clears the syndrome.
    rig.block->controlPort().reset(0);
    EXPECT_EQ(rig.read(0x00C), 0x0u);
    EXPECT_EQ(rig.read(0x008), 0x0u);
}

TEST(ChassisCtrlRegs, InterruptLinesThroughTheMasks)
{
    ChassisRig rig;
    rig.outputs.take();
    // A mask bit holds its line Clear whatever the line does.
    rig.write(0x020, 0x20);
    EXPECT_EQ(rig.outputs.take(), (Log{"out[5]=Clear"}));
    rig.line(5, zg::Signal::Set);
    // The status register shows the input before the mask: bit 5 is 0x20 although the output is
    // held Clear. The change of input under the mask drives Clear once more.
    EXPECT_EQ(rig.read(0x010), 0x20u);
    EXPECT_EQ(rig.outputs.take(), (Log{"out[5]=Clear"}));
    // The input is still Set, so unmasking brings the output up without a new edge.
    rig.write(0x020, 0x0);
    EXPECT_EQ(rig.outputs.take(), (Log{"out[5]=Set"}));
    rig.write(0x020, 0x20);
    EXPECT_EQ(rig.outputs.take(), (Log{"out[5]=Clear"}));

    // Line 32 is bit 0 of ST1 and MSK1.
    rig.line(32, zg::Signal::Set);
    EXPECT_EQ(rig.read(0x014), 0x1u);
    EXPECT_EQ(rig.outputs.take(), (Log{"out[32]=Set"}));
    rig.write(0x024, 0x1);
    EXPECT_EQ(rig.outputs.take(), (Log{"out[32]=Clear"}));
    rig.line(32, zg::Signal::Clear);
    EXPECT_EQ(rig.read(0x014), 0x0u);
    EXPECT_EQ(rig.outputs.take(), (Log{"out[32]=Clear"}));
    // Unmasking a released line drives nothing.
    rig.write(0x024, 0x0);
    EXPECT_TRUE(rig.outputs.take().empty());

    // Lines 96 to 127 follow their inputs, with no status or mask bit.
    rig.write(0x02C, 0xFFFFFFFF);
    rig.line(100, zg::Signal::Set);
    rig.line(100, zg::Signal::Clear);
    EXPECT_EQ(rig.outputs.take(), (Log{"out[100]=Set", "out[100]=Clear"}));
    EXPECT_EQ(rig.read(0x01C), 0x0u);
    EXPECT_EQ(rig.read(0x02C), 0x0u);
    // Line 64 is unaffected by line 96's traffic.
    rig.line(64, zg::Signal::Set);
    EXPECT_EQ(rig.read(0x018), 0x1u);
    EXPECT_EQ(rig.outputs.take(), (Log{"out[64]=Set"}));
    EXPECT_TRUE(rig.takeMessages().empty());
}

TEST(ChassisCtrlRegs, SilentAndWarnedWrites)
{
    ChassisRig rig;
    // Makes the status at 0x010 nonzero, so the all-ones write below would show if it changed or
    // cleared the register.
    rig.line(5, zg::Signal::Set);
    for (std::uint32_t offset : {0x00Cu, 0x010u, 0x014u, 0x02Cu, 0xA00u})
        rig.write(offset, 0xFFFFFFFF);
    EXPECT_TRUE(rig.takeMessages().empty());
    EXPECT_EQ(rig.read(0x010), 0x20u);
    // Silence does not go by kind of register: 0x010 and 0x014 ignore writes quietly, while 0x018,
    // the status of the next group of lines, warns.
    for (std::uint32_t offset : {0x004u, 0x018u, 0x01Cu, 0x404u, 0xA10u, 0xFE0u, 0x030u})
        rig.write(offset, 0x1);
    EXPECT_EQ(rig.takeMessages(), (Messages{{"chassis: Write access error: Invalid address 0x4\n", 0},
                                            {"chassis: Write access error: Invalid address 0x18\n", 0},
                                            {"chassis: Write access error: Invalid address 0x1c\n", 0},
                                            {"chassis: Write access error: Invalid address 0x404\n", 0},
                                            {"chassis: Write access error: Invalid address 0xa10\n", 0},
                                            {"chassis: Write access error: Invalid address 0xfe0\n", 0},
                                            {"chassis: Write access error: Invalid address 0x30\n", 0}}));
    // An unknown offset reads as zero and warns.
    EXPECT_EQ(rig.read(0x100), 0u);
    EXPECT_EQ(rig.takeMessages(), (Messages{{"chassis: Read access error: Invalid address 0x100\n", 0}}));
}

TEST(ChassisCtrlRegs, PowerClockAndForceRegisters)
{
    ChassisRig rig;
    rig.outputs.take();
    rig.write(0x400, 0x3);
    EXPECT_EQ(rig.read(0x400), 0x3u);
    EXPECT_EQ(rig.read(0x404), 0x0u);
    // Six bits are kept, so 0xFF reads 0x3F. Bits 2 to 5 reach the status at 0x404, giving 0x3C,
    // and they stay there when the control register is cleared again.
    rig.write(0x400, 0xFF);
    EXPECT_EQ(rig.read(0x400), 0x3Fu);
    EXPECT_EQ(rig.read(0x404), 0x3Cu);
    rig.write(0x400, 0x0);
    EXPECT_EQ(rig.read(0x404), 0x3Cu);

    rig.write(0x800, 0x05000002);
    EXPECT_EQ(rig.read(0x800), 0x05000202u);
    rig.write(0x800, 0x0);
    EXPECT_EQ(rig.read(0x800), 0x0u);
    rig.write(0x804, 0xFF);
    EXPECT_EQ(rig.read(0x804), 0x001F001Fu);
    // Selection 2 appears on secenc_clksel as 0x1, one less than the field. Selection 0 gates the
    // clock and leaves secenc_clksel alone. The divider field is cut to 0x1F, which gives 32.
    EXPECT_EQ(rig.outputs.take(),
              (Log{"secenc_clken=Set", "secenc_clksel=0x1", "secenc_clken=Clear", "secenc_clkdiv=set(1,32)"}));

    // A write to 0xA04 sets bits of 0xA00 and one to 0xA08 clears them; 0xA04 itself reads zero.
    rig.write(0xA04, 0x1);
    EXPECT_EQ(rig.read(0xA00), 0x1u);
    EXPECT_EQ(rig.read(0xA04), 0x0u);
    rig.write(0xA08, 0x1);
    EXPECT_EQ(rig.read(0xA00), 0x0u);
}

TEST(ChassisCtrlRegs, DebuggerWritesOfReadOnlyRegistersWarn)
{
    ChassisRig rig;
    // viewWrite returns 0 here too, so the refusal is visible only in the messages, whose text
    // differs from that of a refused bus write.
    EXPECT_EQ(rig.viewWrite(0x004, 0x6), 0);
    EXPECT_EQ(rig.viewWrite(0xFD0, 0x1), 0);
    EXPECT_EQ(rig.takeMessages(), (Messages{{"chassis: Write access error: Read only register - 0x4\n", 0},
                                            {"chassis: Write access error: Read only register - 0xfd0\n", 0}}));
    // A writable one goes through the bus path, side effects included.
    rig.outputs.take();
    rig.viewWrite(0x008, 0x2);
    EXPECT_EQ(rig.read(0x00C), 0x1u);
    EXPECT_EQ(rig.outputs.take(), (Log{"soc_reset_out=Set"}));
}

TEST(ChassisCtrlRegs, ClockMessagesFromDiagnosticsOneTracesAtFour)
{
    {
        ChassisRig rig(zg::Params{{"diagnostics", "1"}});
        rig.takeMessages();
        rig.write(0x800, 0x05000002);
        rig.write(0x800, 0x0);
        rig.write(0x804, 0xFF);
        // The messages carry the value as written, before it is cut to the field, and the divider
        // in hexadecimal: 20 is the 32 of set(1,32).
        EXPECT_EQ(rig.takeMessages(), (Messages{{"chassis: SECENCCLK_CTRL set to 0x5000002 (clksel: 2, delay: 5)\n", 1},
                                                {"chassis: SECENCCLK_CTRL set to 0x0 (Gated, delay: 0)\n", 1},
                                                {"chassis: SECENCCLK_DIV set to 0xff (divider: 20)\n", 1}}));
    }
    ChassisRig rig(zg::Params{{"diagnostics", "4"}});
    // Traces go to standard output, not to the messages. Capturing begins after the rig has
    // started, so the traces of the first reset are left out.
    testing::internal::CaptureStdout();
    rig.write(0x000, 0x1A);
    rig.line(3, zg::Signal::Set);
    rig.input("reset_in", zg::Signal::Set);
    std::string const out = testing::internal::GetCapturedStdout();
    // The nesting shows that a reset restores the host register by running the same handler as a
    // bus write, with the value 0x1.
    EXPECT_EQ(out, "chassis::host_reset_handler() enter\n"
                   "chassisHOST_SYS_RST_CTRL set to 0x1a\n"
                   "chassis::host_reset_handler() leave\n"
                   "chassis::secenc_chs_intisr_input[3](Set) enter\n"
                   "chassis::reset_in(Set) enter\n"
                   "chassis::reset() enter\n"
                   "chassis::reset() about to trigger composition.reset()\n"
                   "chassis::host_reset() enter\n"
                   "chassis::host_reset_handler() enter\n"
                   "chassisHOST_SYS_RST_CTRL set to 0x1\n"
                   "chassis::host_reset_handler() leave\n"
                   "chassis::host_reset() leave\n"
                   "chassis::reset() leave\n");
}

TEST(ChassisCtrlRegs, ParametersTakeRunTimeWrites)
{
    ChassisRig rig;
    rig.outputs.take();
    std::int64_t value = 0;
    // Turns HOST_CPUWAIT_WEN off after the reset. The following write of 0 then logs no
    // host_cpuwait=Clear, which shows that the block consults the parameter when the register is
    // written and keeps no copy from its start.
    EXPECT_EQ(Meridan_NMS::writeGeneratedParameter(rig.block.get(), Component::kType, 0x100000AF, &value), 0);
    rig.write(0x000, 0x0);
    EXPECT_EQ(rig.outputs.take(), (Log{"host_reset_req=Clear"}));
}

}  // namespace test_chassis_ctrl_regs
