// The firewall's interrupt state, its set-up with the default regions, and
// what the reset does and keeps.

#include "RegisterSteps.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace test_firewall_interrupts_detail {

using namespace firewall_test;

// Runs tables of register accesses against a firewall and checks when errors set status bits, the
// interrupt and the tamper output, what a reset keeps, and which regions exist from the start. A
// row gives its build parameters, listed per component, and then its steps. A write step expects 1
// when accepted and 2 when refused, a read step expects the value, and an Irq or Tamper step
// expects the output level. Steps build on the state left by earlier ones, so their order is part
// of the test. The per-component words lie 4 bytes apart, which puts component 2 at +8.
constexpr std::uint32_t FC2_INT_ST = FC0_INT_ST + 8;
constexpr std::uint32_t FC2_INT_MSK = FC0_INT_MSK + 8;

TEST(FirewallInterrupts, EventsStatusMasksAndOutputs)
{
    // 0x2 reports a refused region index and 0x8 a refused access, so selecting index 9 where
    // NUM_RGN is 7 gives 0xA. In the third row the secure words are cleared first: the secure
    // summary then reads 0, yet the interrupt stays up because FC 1's non-secure word still holds
    // 0x8, seen as bit 1 of the non-secure summary. A set mask bit keeps the event out of the
    // status word, so it never reaches the interrupt, but the tamper output rises all the same.
    Case const cases[] = {
        {"an access error on FC 2 with a monitor extension",
         {{"ME_LVL", "0,0,1"}},
         {{Read, fcOffset(2, 0x800), 0, 0, S},
          {Read, FC2_INT_ST, 0, 0x8, S},
          {Read, FW_INT_ST, 0, 0x4, S},
          {Irq, 0, 0, 1, S},
          {Write, FC2_INT_ST, 0x8, 1, S},
          {Read, FW_INT_ST, 0, 0, S},
          {Irq, 0, 0, 0, S},
          {Write, FC2_INT_MSK, 0x8, 1, S},
          {Read, fcOffset(2, 0x800), 0, 0, S},
          {Read, FC2_INT_ST, 0, 0, S},
          {Irq, 0, 0, 0, S}}},
        {"the tamper output rises on every access error, masked or not, until a reset",
         {{"LDE_LVL", "1"}, {"ME_LVL", "1,1"}},
         {{Tamper, 0, 0, 0, S},
          {Write, FC0_INT_MSK + 4, 0x8, 1, S},
          {Read, fcOffset(1, 0x800), 0, 0, S},
          {Read, FC0_INT_ST + 4, 0, 0, S},
          {Tamper, 0, 0, 1, S},
          {Irq, 0, 0, 0, S},
          {Reset, 0, 0, 0, S},
          {Tamper, 0, 0, 0, S}}},
        {"a status write clears only its bits; the output falls when every word is 0",
         {{"PE_LVL", "2,2"}, {"ME_LVL", "1,1"}, {"NUM_RGN", "7,7"}, {"SE_LVL", "2"}},
         {{Write, RWE_CTRL, 9, 2, S},
          {Read, FC0_INT_ST, 0, 0xA, S},
          {Write, fcOffset(1, RWE_CTRL), 9, 2, S},
          {Read, fcOffset(1, 0x800), 0, 0, NS},
          {Read, FC0_INT_ST + 4, 0, 0x2, S},
          {Read, FC0_INT_ST + 4, 0, 0x8, NS},
          {Read, FW_INT_ST, 0, 0x3, S},
          {Write, FC0_INT_ST, 0x2, 1, S},
          {Read, FC0_INT_ST, 0, 0x8, S},
          {Write, FC0_INT_ST, 0x8, 1, S},
          {Write, FC0_INT_ST + 4, 0x2, 1, S},
          {Read, FW_INT_ST, 0, 0x0, S},
          {Irq, 0, 0, 1, S},
          {Read, FW_INT_ST, 0, 0x2, NS},
          {Write, FC0_INT_ST + 4, 0x1F, 1, NS},
          {Irq, 0, 0, 0, S}}},
        {"masks keep the bits of the extensions present",
         {{"PE_LVL", "2,0"}, {"ME_LVL", "0,2"}},
         {{Write, FC0_INT_MSK, 0x1F, 1, S},
          {Read, FC0_INT_MSK, 0, 0x7, S},
          {Write, FC0_INT_MSK + 4, 0x1F, 1, S},
          {Read, FC0_INT_MSK + 4, 0, 0x18, S}}},
        {"masks refuse writes under lockdown",
         {{"LDE_LVL", "2"}, {"ME_LVL", "1"}},
         {{Write, LD_CTRL, 2, 1, S}, {Write, FC0_INT_MSK, 0x8, 2, S}, {Read, FC0_INT_MSK, 0, 0, S}}},
    };
    for (Case const& c : cases)
        run(c);
}

TEST(FirewallInterrupts, ResetKeepsStatusAndRegionsButClearsLocksAndOutputs)
{
    // Region 5 is enabled and locked before index 9 is refused, so the reset meets a set status
    // and two raised outputs. Afterwards the status still reads 0xA while both outputs are low, so
    // a kept status does not raise them again. The region stays enabled, but its lock is gone.
    Case const cases[] = {
        {"after a reset",
         {{"PE_LVL", "2"}, {"LDE_LVL", "2"}, {"ME_LVL", "1"}, {"NUM_RGN", "7"}},
         {{Write, RWE_CTRL, 5, 1, S},
          {Write, RGN_CTRL0, 1, 1, S},
          {Write, RGN_LCTRL, 1, 1, S},
          {Write, RWE_CTRL, 9, 2, S},
          {Read, FC0_INT_ST, 0, 0xA, S},
          {Irq, 0, 0, 1, S},
          {Tamper, 0, 0, 1, S},
          {Reset, 0, 0, 0, S},
          {Irq, 0, 0, 0, S},
          {Tamper, 0, 0, 0, S},
          {Read, FC0_INT_ST, 0, 0xA, S},
          {Read, RGN_ST, 0, 0x1, S},
          {Read, RGN_LCTRL, 0, 0, S},
          {Read, 0xE90, 0, 0, S}}},
    };
    for (Case const& c : cases)
        run(c);
}

TEST(FirewallInterrupts, DefaultRegions)
{
    // Each RWE_CTRL write picks the region that the following reads show, so a read moved across
    // one would check another region. The low byte of RGN_SIZE is the size exponent: MXRS 20 gives
    // 0x14, and 0x10 means 64 KiB. Windows are 0x10000 apart, so regions 2 and 3 start at FC 1's
    // window, and their 0x3FF00 lies in the window of FC 3, the last component when NUM_FC is 3.
    // The region after the last default one reads size 0.
    Case const cases[] = {
        {"FC 0 of four components under SE.2: regions 0 to 3",
         {{"PE_LVL", "2"},
          {"RSE_LVL", "1"},
          {"TE_LVL", "2"},
          {"NUM_FC", "3"},
          {"SE_LVL", "2"},
          {"MNRS", "3"},
          {"MXRS", "20"},
          {"PRIV_SPT", "1"}},
         {{Read, RGN_ST, 0, 0x3, S},       {Read, RGN_SIZE, 0, 0x114, S},    {Read, RGN_CFG0, 0, 0x0, S},
          {Read, RGN_TCFG0, 0, 0xFF00, S}, {Read, RGN_MPL0, 0, 0x600, S},    {Read, RGN_TCFG2, 0, 0x4, S},
          {Write, RWE_CTRL, 1, 1, S},      {Read, RGN_ST, 0, 0x0, S},        {Read, RGN_TCFG0, 0, 0xFF00, S},
          {Read, RGN_MPL0, 0, 0x0, S},     {Read, RGN_MPL0 + 8, 0, 0x1, S},  {Write, RWE_CTRL, 2, 1, S},
          {Read, RGN_CFG0, 0, 0x10000, S}, {Read, RGN_TCFG0, 0, 0x3FF00, S}, {Read, RGN_SIZE, 0, 0x114, S},
          {Write, RWE_CTRL, 3, 1, S},      {Read, RGN_CFG0, 0, 0x10000, S},  {Read, RGN_TCFG0, 0, 0x3FF00, S},
          {Write, RWE_CTRL, 4, 1, S},      {Read, RGN_SIZE, 0, 0x0, S}}},
        {"FC 0 under SE.1 has no region 3; permissions without security or privilege",
         {{"PE_LVL", "2"}, {"RSE_LVL", "1"}, {"NUM_FC", "3"}, {"SE_LVL", "1"}, {"PRIV_SPT", "0"}},
         {{Read, RGN_MPL0, 0, 0xC0, S},
          {Write, RWE_CTRL, 3, 1, S},
          {Read, RGN_SIZE, 0, 0x0, S},
          {Read, RGN_CFG0, 0, 0x0, S}}},
        {"another component with one region: region 0 over 2^MXRS from 0",
         {{"PE_LVL", "0,2"}, {"NUM_RGN", "0,0"}, {"MXRS", "0x0C,0x10"}, {"PRIV_SPT", "0,0"}},
         {{Read, fcOffset(1, RGN_ST), 0, 0x3, S},
          {Read, fcOffset(1, RGN_SIZE), 0, 0x10, S},
          {Read, fcOffset(1, RGN_CFG0), 0, 0x0, S},
          {Read, fcOffset(1, RGN_MPL0), 0, 0x3, S}}},
    };
    for (Case const& c : cases)
        run(c);
}

}  // namespace test_firewall_interrupts_detail
