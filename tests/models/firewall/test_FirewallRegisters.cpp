// The firewall's programming interface: the register block of window 0, the
// window registers of the firewall components, lockdown, region selection and
// the region registers, each case as a sequence of accesses with what they
// answer.

#include "RegisterSteps.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace test_firewall_registers_detail {

using namespace firewall_test;

// Checks the register interface through tables of accesses: which writes are accepted, what a
// stored value reads back as, and which refusals leave an error behind. A row sets the build
// parameters and then walks through steps that depend on the earlier ones, such as a region
// selection before the region registers are used. A write expects status 1 when accepted and 2
// when aborted. Many rows then read FC0_INT_ST to see whether the error was recorded, as 0x8 for
// an access or 0x2 for a region index.
TEST(FirewallRegisters, RegisterBlockAndProtectionControl)
{
    // Only bit 1 of PE_BPS moves with PE_CTRL: it drops for 0x20 and returns for 0x1B. In the
    // third row the write to FW_ST answers 1 once FW_CTRL has been written with 1, whereas the
    // next row, which leaves FW_CTRL alone, gets 2 for the same write. In the last row the mask
    // keeps 0x18 of 0x1F, and its 0x8 bit stops only the recording: the write to FW_ST still
    // aborts.
    Case const cases[] = {
        {"bypass state after construction and after PE_CTRL",
         {{"BYPASS_VLD", "1"}, {"BYPASS_IF_ST", "1"}},
         {{Read, PE_BPS, 0, 0x80000003, S},
          {Read, PE_CTRL, 0, 0x00000001, S},
          {Read, PE_ST, 0, 0x00000001, S},
          {Write, PE_CTRL, 0x20, 1, S},
          {Read, PE_BPS, 0, 0x80000001, S},
          {Read, PE_CTRL, 0, 0x00000020, S},
          {Read, PE_ST, 0, 0x0000002C, S},
          {Write, PE_CTRL, 0x1B, 1, S},
          {Read, PE_ST, 0, 0x0000001B, S},
          {Read, PE_BPS, 0, 0x80000003, S}}},
        {"identification reads record no error",
         {{"ME_LVL", "1"}},
         {{Read, IIDR, 0, 0x0015143B, S}, {Read, AIDR, 0, 0, S}, {Read, FC0_INT_ST, 0, 0, S}}},
        {"a narrow read aborts and records an error, also with error responses off",
         {{"ME_LVL", "1"}},
         {{Write, FW_CTRL, 0, 1, S},
          {Read, FW_CTRL, 0, 0, S},
          {Read16, FW_CTRL, 0, 2, S},
          {Read, FC0_INT_ST, 0, 0x8, S},
          {Write, FW_CTRL, 1, 1, S},
          {Write, FW_ST, 1, 1, S}}},
        {"refused writes abort while error responses are on",
         {{"ME_LVL", "1"}},
         {{Write, FW_ST, 1, 2, S}, {Read, FC0_INT_ST, 0, 0x8, S}, {Write, 0xF00, 0, 2, S}, {Read, 0xF00, 0, 0, S}}},
        {"an interrupt mask suppresses its event and is masked by the extensions",
         {{"ME_LVL", "1"}},
         {{Write, FC0_INT_MSK, 0x1F, 1, S},
          {Read, FC0_INT_MSK, 0, 0x18, S},
          {Write, FW_ST, 1, 2, S},
          {Read, FC0_INT_ST, 0, 0, S}}},
    };
    for (Case const& c : cases)
        run(c);
}

TEST(FirewallRegisters, Lockdown)
{
    // At level 3 even LD_CTRL refuses writes, so only the reset gets back to 0. In the second row
    // LD_CTRL reads 6, the stored level 2 plus 4 for the lockdown input. The status word is
    // cleared just before the reset, so the 0x8 found afterwards can only come from the reset
    // itself; components 0 and 31 stand for the whole range. Once the input is cleared, the next
    // reset drops the level to 0.
    Case const cases[] = {
        {"LD_CTRL stores 1 as 0 and 3 locks every FC window write but four",
         {{"LDE_LVL", "2"}, {"PE_LVL", "2"}, {"ME_LVL", "1"}},
         {{Write, LD_CTRL, 1, 1, S},
          {Read, LD_CTRL, 0, 0, S},
          {Write, LD_CTRL, 3, 1, S},
          {Read, LD_CTRL, 0, 3, S},
          {Write, PE_CTRL, 0, 2, S},
          {Write, fcOffset(5, PE_CTRL), 0, 2, S},
          {Write, LD_CTRL, 0, 2, S},
          {Write, RWE_CTRL, 0, 1, S},
          {Write, FE_CTRL, 1, 1, S},
          {Write, ME_CTRL, 0, 1, S},
          {Write, EDR_CTRL, 1, 1, S},
          {Read, LD_CTRL, 0, 3, S},
          {Reset, 0, 0, 0, S},
          {Read, LD_CTRL, 0, 0, S},
          {Write, PE_CTRL, 0, 1, S}}},
        {"a locked lockdown level survives the reset with one error per component",
         {{"LDE_LVL", "2"}, {"ME_LVL", everyComponent("1")}},
         {{Write, LD_CTRL, 2, 1, S},
          {Lockdown, 0, zg::Signal::Set, 0, S},
          {Write, FC0_INT_ST, 0xFF, 1, S},
          {Reset, 0, 0, 0, S},
          {Read, LD_CTRL, 0, 6, S},
          {Read, FC0_INT_ST, 0, 0x8, S},
          {Read, FC0_INT_ST + 4 * 31, 0, 0x8, S},
          {Lockdown, 0, zg::Signal::Clear, 0, S},
          {Reset, 0, 0, 0, S},
          {Read, LD_CTRL, 0, 0, S}}},
        {"the lockdown input shows in FC 0's window only",
         {{"LDE_LVL", "1"}},
         {{Lockdown, 0, zg::Signal::Set, 0, S}, {Read, LD_CTRL, 0, 4, S}, {Read, fcOffset(1, LD_CTRL), 0, 0, S}}},
        {"without a lockdown extension LD_CTRL is an error",
         {{"ME_LVL", "1"}},
         {{Read, LD_CTRL, 0, 0, S}, {Read, FC0_INT_ST, 0, 0x8, S}}},
    };
    for (Case const& c : cases)
        run(c);
}

TEST(FirewallRegisters, RegionSelection)
{
    // A refused selection leaves the old index in place: 3 survives the attempt at 8. With 256
    // regions the index is cut instead of refused, so 256 is accepted and reads 0. 0xFFFFFFDF
    // clears only bit 5, which makes region 5 non-secure: under SE.2 the secure bank then loses
    // access to it and the non-secure bank gains it. Region 40 is bit 8 of the second security
    // word, so writing RGN_SCTRL1 blanks it while RGN_SST0, for regions 0 to 31, stays all ones.
    Case const cases[] = {
        {"an index above NUM_RGN is a region error and selects nothing",
         {{"PE_LVL", "2"}, {"NUM_RGN", "7"}},
         {{Write, RWE_CTRL, 3, 1, S},
          {Write, RWE_CTRL, 8, 2, S},
          {Read, FC0_INT_ST, 0, 0x2, S},
          {Read, RWE_CTRL, 0, 3, S}}},
        {"with 256 regions the index keeps 8 bits",
         {{"PE_LVL", "2"}},
         {{Write, RWE_CTRL, 5, 1, S}, {Write, RWE_CTRL, 256, 1, S}, {Read, RWE_CTRL, 0, 0, S}}},
        {"SE.2: each bank selects regions of its own security",
         {{"SE_LVL", "2"}, {"PE_LVL", "2"}},
         {{Write, RWE_CTRL, 5, 2, NS},
          {Write, RGN_SCTRL0, 0xFFFFFFDF, 1, S},
          {Read, RGN_SST0, 0, 0xFFFFFFDF, S},
          {Write, RWE_CTRL, 5, 2, S},
          {Write, RWE_CTRL, 5, 1, NS},
          {Read, RWE_CTRL, 0, 5, NS},
          {Read, RWE_CTRL, 0, 0, S}}},
        {"SE.1: a secure access selects any region; a non-secure one none",
         {{"SE_LVL", "1"}, {"PE_LVL", "2"}},
         {{Write, RGN_SCTRL0, 0xFFFFFFDF, 1, S},
          {Write, RWE_CTRL, 5, 1, S},
          {Read, RWE_CTRL, 0, 5, S},
          {Write, RWE_CTRL, 6, 2, NS},
          {Read, RWE_CTRL, 0, 0, NS}}},
        {"RGN_SCTRL makes 32 regions blank and sets their security",
         {{"SE_LVL", "1"}, {"PE_LVL", "2"}, {"ME_LVL", "1"}},
         {{Write, RWE_CTRL, 40, 1, S},
          {Write, RGN_CTRL0, 1, 1, S},
          {Write, RGN_CTRL1, 0x2, 1, S},
          {Read, RGN_ST, 0, 0x3, S},
          {Write, RGN_SCTRL1, 0, 1, S},
          {Read, RGN_ST, 0, 0x0, S},
          {Read, RGN_SST1, 0, 0x0, S},
          {Read, RGN_SST0, 0, 0xFFFFFFFF, S},
          {Write, RGN_SCTRL1, 0, 2, NS},
          {Read, FC0_INT_ST, 0, 0x8, S}}},
    };
    for (Case const& c : cases)
        run(c);
}

TEST(FirewallRegisters, RegionRegisters)
{
    // With MNRS 3 and MXRS 12 the exponent range is 8 to 12: 7 is raised to 8 and 40 lowered to
    // 12, while 3 and 70 read back as 0. The size must be written before the base, because it sets
    // the cut: exponent 12 means 4 KiB alignment, so 0x12345 becomes 0x12000. In the last row FC
    // 3's status word is at +12; the debug read agrees with the secure read (0x8) and not with the
    // non-secure one (0).
    Case const cases[] = {
        {"RGN_SIZE keeps exponents between MNRS + 5 and MXRS",
         {{"PE_LVL", "2"}, {"MNRS", "3"}, {"MXRS", "12"}},
         {{Write, RWE_CTRL, 5, 1, S},
          {Write, RGN_SIZE, 3, 1, S},
          {Read, RGN_SIZE, 0, 0, S},
          {Write, RGN_SIZE, 7, 1, S},
          {Read, RGN_SIZE, 0, 8, S},
          {Write, RGN_SIZE, 70, 1, S},
          {Read, RGN_SIZE, 0, 0, S},
          {Write, RGN_SIZE, 40, 1, S},
          {Read, RGN_SIZE, 0, 12, S}}},
        {"RGN_CFG0 is cut to the region's alignment and refused while enabled",
         {{"PE_LVL", "2"}, {"MNRS", "3"}, {"MXRS", "32"}, {"ME_LVL", "1"}},
         {{Write, RWE_CTRL, 5, 1, S},
          {Write, RGN_SIZE, 12, 1, S},
          {Write, RGN_CFG0, 0x12345, 1, S},
          {Read, RGN_CFG0, 0, 0x12000, S},
          {Write, RGN_CTRL0, 1, 1, S},
          {Write, RGN_CFG0, 0x5000, 2, S},
          {Read, FC0_INT_ST, 0, 0x8, S},
          {Read, RGN_CFG0, 0, 0x12000, S}}},
        {"RGN_MPL drops the permissions of missing features",
         {{"PE_LVL", "2"}, {"PRIV_SPT", "1"}, {"INST_SPT", "1"}},
         {{Write, RWE_CTRL, 1, 1, S},
          {Write, RGN_MPL1, 0x1FFF, 1, S},
          {Read, RGN_MPL1, 0, 0x003F, S},
          {Write, RGN_MPL0, 0x1000, 1, S},
          {Read, RGN_MPL0, 0, 0x1000, S}}},
        {"EDR_CTRL on an empty queue changes nothing",
         {{"ME_LVL", "1"}},
         {{Write, EDR_CTRL, 1, 1, S}, {Read, EDR_CTRL, 0, 0, S}, {Read, FC0_INT_ST, 0, 0, S}}},
        {"a debugger reads the secure bank even under SE.2",
         {{"SE_LVL", "2"}, {"ME_LVL", "0,0,0,1"}},
         {{Read, fcOffset(3, 0x800), 0, 0, S},
          {DebugRead, FC0_INT_ST + 12, 0, 0x8, S},
          {Read, FC0_INT_ST + 12, 0, 0x0, NS},
          {Read, FC0_INT_ST + 12, 0, 0x8, S}}},
    };
    for (Case const& c : cases)
        run(c);
}

}  // namespace test_firewall_registers_detail
