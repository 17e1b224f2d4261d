#include "platform/external_system/QD62_Uart.h"

#include "tests/platform/external_system/UartRig.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace test_qd62_uart {

using namespace uart_test;

/// One step. 'W'/'R': a bus write or read of 1 << log2 bytes at `offset`
/// (status 1 OK, 2 abort; a read that gives OK must give `value`). 'V'/'v':
/// a debugger's register write or read at `offset`. 'I': the terminal holds
/// the word `value` for the port; 'M': the terminal's modem byte becomes
/// `value`; 'K': one character time. What the port drives (interrupt,
/// terminal, modem writes, halt and shutdown requests) must appear as `log`
/// says during the step.
struct Step
{
    char op;
    std::uint32_t offset;
    std::uint64_t value;
    Log log = {};
    int log2 = 2;
    std::uint8_t status = 1;
};

Step W(std::uint32_t offset, std::uint64_t value, Log log = {}, int log2 = 2)
{
    return Step{'W', offset, value, std::move(log), log2};
}
Step R(std::uint32_t offset, std::uint64_t value, Log log = {}, int log2 = 2)
{
    return Step{'R', offset, value, std::move(log), log2};
}
Step Abort(std::uint32_t offset, int log2)
{
    return Step{'R', offset, 0, {}, log2, 2};
}
Step In(unsigned short word)
{
    return Step{'I', 0, word};
}
Step Modem(std::uint8_t byte)
{
    return Step{'M', 0, byte};
}
Step Tick(Log log = {})
{
    return Step{'K', 0, 0, std::move(log)};
}
Step ViewRead(std::uint32_t offset, std::uint64_t value)
{
    return Step{'v', offset, value};
}
Step ViewWrite(std::uint32_t offset, std::uint64_t value, Log log = {})
{
    return Step{'V', offset, value, std::move(log)};
}

struct Case
{
    char const* name;
    zg::Params params;
    std::vector<Step> steps;
};

void PrintTo(Case const& c, std::ostream* out)
{
    *out << c.name;
}

zg::Params params(std::initializer_list<std::pair<char const*, char const*>> entries)
{
    zg::Params p;
    for (auto const& entry : entries)
        p[entry.first] = entry.second;
    return p;
}

Log const kEnable = {"sig=22"};

// clang-format off
std::vector<Case> const kCases = {
    {"ResetValuesAndIdentification", {}, {
        R(FR, 0x91), R(CR, 0x300), R(IBRD, 0), R(FBRD, 0), R(LCR_H, 0), R(IFLS, 0x12), R(IMSC, 0), R(RIS, 0),
        R(MIS, 0), R(ICR, 0), R(RSR, 0), R(0x048, 0), R(0xFDC, 0),
        R(0xFE0, 0x11), R(0xFE4, 0x10), R(0xFE8, 0x24), R(0xFEC, 0x00),
        R(0xFF0, 0x0D), R(0xFF4, 0xF0), R(0xFF8, 0x05), R(0xFFC, 0xB1),
        ViewRead(FR, 0x91), ViewRead(CR, 0x300), ViewRead(0xFE8, 0x24),
        // Disabled: nothing moves.
        In('x'), W(DR, 'a'), R(DR, 0), R(FR, 0x39),
    }},
    {"EnabledAtResetLoadsTheDivisors", params({{"uart_enable", "true"}}), {
        R(CR, 0x301), R(IBRD, 24), R(FBRD, 0),
    }},
    {"DivisorsOfAnOddRate", params({{"uart_enable", "true"}, {"clock_rate", "24000000"}, {"baud_rate", "115200"}}), {
        // 24e6 / (16 * 115200) = 13.02..; 0.0208 * 64 = 1.33 rounds to 1.
        R(IBRD, 13), R(FBRD, 1),
    }},
    {"BaudRateZeroGivesZeroDivisors", params({{"uart_enable", "true"}, {"baud_rate", "0"}}), {
        R(CR, 0x301), R(IBRD, 0), R(FBRD, 0),
    }},
    {"SixteenfoldBaudBeyond32BitsGivesIbrdZero", params({{"uart_enable", "true"}, {"baud_rate", "0x20000000"}}), {
        R(IBRD, 0), R(FBRD, 0),
    }},
    {"RevisionR1p5", params({{"revision", "r1p5"}}), {R(0xFE8, 0x34)}},
    {"RevisionR1p3", params({{"revision", "r1p3"}}), {R(0xFE8, 0x24)}},
    {"SbsaFifosFromResetAndIgnoredWrites", params({{"revision", "sbsa"}}), {
        R(CR, 0), R(LCR_H, 0), R(IBRD, 0), R(FBRD, 0), R(IFLS, 0), R(0xFE8, 0x34), R(MIS, 0),
        W(LCR_H, 0), W(CR, 0), W(IFLS, 0x3F), W(IBRD, 5),
        Modem(0x00),
        // 32 entries, then full; the 33rd character is lost.
        W(DR, 'a'), W(DR, 'b'), W(DR, 'c'), W(DR, 'd'), W(DR, 'e'), W(DR, 'f'), W(DR, 'g'), W(DR, 'h'),
        W(DR, 'i'), W(DR, 'j'), W(DR, 'k'), W(DR, 'l'), W(DR, 'm'), W(DR, 'n'), W(DR, 'o'), W(DR, 'p'),
        W(DR, 'q'), W(DR, 'r'), W(DR, 's'), W(DR, 't'), W(DR, 'u'), W(DR, 'v'), W(DR, 'w'), W(DR, 'x'),
        W(DR, 'y'), W(DR, 'z'), W(DR, '0'), W(DR, '1'), W(DR, '2'), W(DR, '3'), W(DR, '4'), R(FR, 0x18),
        W(DR, '5'), R(FR, 0x38), W(DR, '6'), R(FR, 0x38),
        Modem(0x02), Tick({"tx=61"}), Tick({"tx=62"}), R(FR, 0x19),
    }},
    {"AccessWidthsAndTheDataRegister", {}, {
        W(CR, 0x301, kEnable), R(DR, 0), R(RSR, 0),
        In(0x0541), Tick(), R(FR, 0xC1), R(RIS, 0x50),
        // A byte read at 0x001 pops and gives bits 15-8.
        R(0x001, 0x05, {}, 0), R(FR, 0x91), R(RIS, 0), R(RSR, 0x05),
        // An empty data register reads 0 and leaves the status alone.
        R(DR, 0), R(RSR, 0x05), W(RSR, 0), R(RSR, 0),
        // A byte write at 0x001 does nothing.
        W(0x001, 0x41, {}, 0), W(0x002, 0x41, {}, 1),
        Abort(DR, 3), Abort(0x002, 2), Abort(0x001, 1), Abort(0x006, 2), R(0x006, 0x00, {}, 1), R(0x019, 0x00, {}, 0),
        R(0x018, 0x91, {}, 0),
        // Every write is OK; a wide one takes its low 32 bits.
        W(IMSC, 0xFFFFFFFF000000F0ull, {}, 3), R(IMSC, 0xF0), W(IMSC, 0),
        // The debugger reads the last data without popping, and writing
        // the data register transmits.
        In(0x42), Tick(), ViewRead(DR, 0), R(DR, 0x42), ViewRead(DR, 0x42), In(0x43), Tick(), ViewRead(DR, 0x42),
        R(DR, 0x43), ViewWrite(DR, 0x5A, {"tx=5a"}), ViewRead(DR, 0x5A), ViewRead(FR, 0x91),
    }},
    {"DisabledFifosActAsDepthOneAndOverrun", {}, {
        W(CR, 0x301, kEnable), W(IMSC, 0x7F2),
        W(DR, 'a', {"tx=61", "intr=Set"}), R(RIS, 0x20), W(ICR, 0x20, {"intr=Clear"}),
        W(DR, 'b', {"tx=62", "intr=Set"}), R(RIS, 0x20), W(ICR, 0x7FF, {"intr=Clear"}),
        In(0x31), Tick({"intr=Set"}), R(RIS, 0x50), R(FR, 0xC1),
        // A second character before the first is read overruns, once.
        In(0x32), Tick(), R(RIS, 0x450), W(ICR, 0x400), In(0x33), Tick(), R(RIS, 0x50), R(RSR, 0x08),
        R(DR, 0x31, {"intr=Clear"}), R(RSR, 0x08),
        // The next word stored carries OE.
        In(0x34), Tick({"intr=Set"}), R(DR, 0x834, {"intr=Clear"}), R(RSR, 0x08),
        W(RSR, 0), R(RSR, 0), In(0x35), Tick({"intr=Set"}), In(0x36), Tick(), R(RIS, 0x450), R(MIS, 0x450),
    }},
    {"FifoEnableFlushesOnlyOnAChange", {}, {
        W(CR, 0x301, kEnable), W(LCR_H, 0x70, {"sig=22"}), Modem(0x00),
        W(DR, 'a'), W(DR, 'b'), In(0x41), Tick(), R(FR, 0x08),
        W(LCR_H, 0x70), R(FR, 0x08), W(LCR_H, 0x7E), R(FR, 0x08), R(LCR_H, 0x7E),
        W(LCR_H, 0x60, {"sig=20"}), R(FR, 0x90),
        // Clear-to-send comes back only with a character sent.
        Modem(0x02), Tick(), R(FR, 0x90), W(DR, 'c', {"tx=63"}), R(FR, 0x91),
    }},
    {"TriggerLevels", params({{"untimed_fifos", "false"}}), {
        W(CR, 0x301, kEnable), W(LCR_H, 0x70, {"sig=22"}), W(IMSC, 0x30),
        // Receive trigger 1/2 of 16: the eighth character interrupts.
        In('1'), Tick(), In('2'), Tick(), In('3'), Tick(), In('4'), Tick(), In('5'), Tick(), In('6'), Tick(),
        In('7'), Tick(), R(RIS, 0x00), In('8'), Tick({"intr=Set"}), R(RIS, 0x10),
        R(DR, '1', {"intr=Clear"}), R(RIS, 0x00),
        // IFLS 0x08: receive at 1/4 (4), transmit at 1/8 (2).
        W(IFLS, 0x08), R(IFLS, 0x08), Modem(0x00),
        W(DR, 'a'), W(DR, 'b'), W(DR, 'c'), W(DR, 'd'), Modem(0x02),
        // The FIFO holds data and nothing arrives: the receive timeout too.
        Tick({"tx=61"}), R(RIS, 0x40), Tick({"tx=62", "intr=Set"}), R(RIS, 0x60), W(DR, 'e', {"intr=Clear"}),
        R(RIS, 0x40),
    }},
    {"RequestToSendStallsTheReceiver", {}, {
        W(CR, 0x4301, {"sig=02"}), R(CR, 0x4B01), In(0x41), Tick(), R(FR, 0x91),
        // An empty FIFO's read asserts nothing.
        R(DR, 0), R(FR, 0x91),
        // Out: a control write without RTSEn.
        W(CR, 0x301, {"sig=22"}), R(CR, 0x301), Tick(), R(FR, 0xC1),
        // Out: a read that pops below the trigger level.
        W(CR, 0x4301, {"sig=02"}), R(DR, 0x41, {"sig=22"}),
        // A stored character that reaches the level stalls it again.
        In(0x42), Tick({"sig=02"}), R(CR, 0x4B01),
        // Out: a FIFO flush.
        W(LCR_H, 0x10, {"sig=22"}), R(CR, 0x4301), In(0x43), Tick(), R(DR, 0x43, {"sig=22"}),
    }},
    {"FlowControlMaskClearsBits14And15", params({{"flow_ctrl_mask_en", "true"}}), {
        W(CR, 0xC301, {"sig=22"}), R(CR, 0x301), In(0x41), Tick(), R(DR, 0x41),
    }},
    {"ModemLines", {}, {
        W(CR, 0x301, kEnable), Modem(0x0C), Tick(), R(FR, 0x97), Modem(0x04), Tick(), R(FR, 0x93),
        // The modem byte goes back with bit 5 replaced.
        Modem(0xFF), W(CR, 0x4301, {"sig=df"}), W(CR, 0x301, {"sig=ff"}),
        // Clear-to-send low holds the character; its return sends it.
        W(IMSC, 0x002), Modem(0x00), W(DR, 'z', {"intr=Set"}), R(FR, 0x38), R(RIS, 0x002),
        W(ICR, 0x002, {"intr=Clear"}), Modem(0x02), Tick({"tx=7a", "intr=Set"}), R(FR, 0x91),
        // A zero byte goes out as zero.
        W(DR, 0, {"tx=00"}),
    }},
    {"IbrdZeroCancelsAndOtherWritesKeepTheValues", params({{"uart_enable", "true"}}), {
        W(IBRD, 0x12345), R(IBRD, 0x2345), W(FBRD, 0x1FF), R(FBRD, 0xFF), W(IBRD, 0), R(IBRD, 0),
        W(IFLS, 0x1FFFF), R(IFLS, 0xFFFF), W(LCR_H, 0x1FF, {"sig=22"}), R(LCR_H, 0xFF),
    }},
};
// clang-format on

class UartRegisters : public testing::TestWithParam<Case>
{};

TEST_P(UartRegisters, AgainstATerminal)
{
    UartRig uart(GetParam().params);
    uart.take();
    for (std::size_t i = 0; i < GetParam().steps.size(); ++i) {
        Step const& step = GetParam().steps[i];
        SCOPED_TRACE("step " + std::to_string(i) + " op " + step.op);
        std::uint64_t value = 0;
        switch (step.op) {
        case 'W':
            EXPECT_EQ(uart.rig.write(step.offset, step.value, step.log2), step.status);
            break;
        case 'R':
            EXPECT_EQ(uart.rig.read(step.offset, value, step.log2), step.status);
            if (step.status == 1) {
                EXPECT_EQ(value, step.value) << std::hex << "0x" << value << " at 0x" << step.offset;
            }
            break;
        case 'V':
            uart.rig.viewWrite(step.offset, static_cast<std::uint32_t>(step.value));
            break;
        case 'v':
            EXPECT_EQ(uart.rig.viewRead(step.offset), step.value);
            break;
        case 'I':
            uart.peer.input.push_back(static_cast<unsigned short>(step.value));
            break;
        case 'M':
            uart.peer.modem = static_cast<std::uint8_t>(step.value);
            break;
        default:
            uart.uart().characterTick();
            break;
        }
        EXPECT_EQ(uart.take(), step.log);
    }
    EXPECT_TRUE(uart.rig.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, UartRegisters, testing::ValuesIn(kCases),
                         [](testing::TestParamInfo<Case> const& info) { return std::string(info.param.name); });

}  // namespace test_qd62_uart
