#ifndef TESTS_MODELS_FIREWALL_REGISTERSTEPS_H
#define TESTS_MODELS_FIREWALL_REGISTERSTEPS_H

// Register cases of the firewall as sequences of steps on the programming
// interface (and the signal inputs), each with what it must answer.

#include "FirewallRig.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace firewall_test {

constexpr std::uint32_t fcOffset(std::uint32_t fc, std::uint32_t offset)
{
    return fc * 0x10000 + offset;
}

// Window offsets (FC 0 unless fcOffset places them).
constexpr std::uint32_t FW_CTRL = 0x000;
constexpr std::uint32_t FW_ST = 0x004;
constexpr std::uint32_t FC0_INT_ST = 0xD00;
constexpr std::uint32_t FC0_INT_MSK = 0xE00;
constexpr std::uint32_t IIDR = 0xFC8;
constexpr std::uint32_t AIDR = 0xFCC;
constexpr std::uint32_t LD_CTRL = 0x010;
constexpr std::uint32_t RGN_SCTRL0 = 0x020;
constexpr std::uint32_t RGN_SCTRL1 = 0x024;
constexpr std::uint32_t RGN_SST0 = 0x040;
constexpr std::uint32_t RGN_SST1 = 0x044;
constexpr std::uint32_t PE_CTRL = 0x100;
constexpr std::uint32_t PE_ST = 0x104;
constexpr std::uint32_t PE_BPS = 0x108;
constexpr std::uint32_t RWE_CTRL = 0x10C;
constexpr std::uint32_t RGN_CTRL0 = 0x110;
constexpr std::uint32_t RGN_CTRL1 = 0x114;
constexpr std::uint32_t RGN_ST = 0x11C;
constexpr std::uint32_t RGN_CFG0 = 0x120;
constexpr std::uint32_t RGN_SIZE = 0x128;
constexpr std::uint32_t RGN_MPL0 = 0x144;
constexpr std::uint32_t RGN_MPL1 = 0x14C;
constexpr std::uint32_t RGN_LCTRL = 0x118;
constexpr std::uint32_t RGN_CFG1 = 0x124;
constexpr std::uint32_t RGN_TCFG0 = 0x130;
constexpr std::uint32_t RGN_TCFG1 = 0x134;
constexpr std::uint32_t RGN_TCFG2 = 0x138;
constexpr std::uint32_t RGN_MID0 = 0x140;
constexpr std::uint32_t FE_TAL = 0x180;
constexpr std::uint32_t FE_TAU = 0x184;
constexpr std::uint32_t FE_TP = 0x188;
constexpr std::uint32_t FE_MID = 0x18C;
constexpr std::uint32_t FE_CTRL = 0x190;
constexpr std::uint32_t FW_INT_ST = 0xD90;
constexpr std::uint32_t EDR_TAL = 0x260;
constexpr std::uint32_t EDR_TAU = 0x264;
constexpr std::uint32_t EDR_TP = 0x268;
constexpr std::uint32_t ME_CTRL = 0x200;
constexpr std::uint32_t EDR_CTRL = 0x26C;

/// A list parameter with the same element for all 32 components.
inline std::string everyComponent(char const* element)
{
    std::string text = element;
    for (int i = 1; i < 32; ++i)
        text += std::string(",") + element;
    return text;
}

enum Kind
{
    Write,      // expects the status
    Read,       // expects the value (status 1)
    ReadAbort,  // expects the read to be aborted
    Read16,     // a 2-byte read; expects the status
    DebugRead,  // the debugger's read; expects the value
    Lockdown,   // drives `lockdown` with `value` (0 Set, 1 Clear)
    Reset,      // drives `reset_signal` Set
    Irq,        // expects irq_signal asserted (expected 1) or not (0)
    Tamper,     // expects irq_signal_tamper asserted or not
};

constexpr bool S = true;    // secure
constexpr bool NS = false;  // non-secure

struct Step
{
    Kind kind;
    std::uint32_t offset;
    std::uint32_t value;
    std::uint32_t expected;
    bool secure;
};

struct Case
{
    char const* what;
    zg::Params params;
    std::vector<Step> steps;
};

inline void run(Case const& c)
{
    SCOPED_TRACE(c.what);
    FirewallRig rig(c.params);
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
        Step const& step = c.steps[i];
        SCOPED_TRACE("step " + std::to_string(i));
        switch (step.kind) {
        case Write:
            EXPECT_EQ(step.expected, rig.write(step.offset, step.value, step.secure));
            break;
        case Read:
            EXPECT_EQ(step.expected, rig.read(step.offset, step.secure));
            break;
        case ReadAbort:
            EXPECT_EQ(0xDEADDEADu, rig.read(step.offset, step.secure));
            break;
        case Read16: {
            rig.program.attributes(step.secure);
            std::uint32_t value = 0;
            EXPECT_EQ(step.expected, rig.program.read(step.offset, value, 1));
            break;
        }
        case DebugRead: {
            std::uint32_t value = 0xEEEE;
            rig.firewall->debugRead(step.offset, step.secure, value);
            EXPECT_EQ(step.expected, value);
            break;
        }
        case Lockdown:
            rig.drive("lockdown", static_cast<zg::Signal::State>(step.value));
            break;
        case Reset:
            rig.drive("reset_signal", zg::Signal::Set);
            break;
        case Irq:
            EXPECT_EQ(step.expected != 0, rig.irq.asserted());
            break;
        case Tamper:
            EXPECT_EQ(step.expected != 0, rig.tamper.asserted());
            break;
        }
    }
}

}  // namespace firewall_test

#endif
