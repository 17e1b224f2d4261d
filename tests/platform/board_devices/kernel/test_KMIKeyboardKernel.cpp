/*
 * Drives a QD66_KMI controller and a PS2Keyboard, joined over their PS/2 ports, through scripted
 * cases in a simulation kernel. Each case is a list of steps that a single loop plays in order:
 * bus accesses act on the controller, key events on the keyboard, and time moves on by explicit
 * runs. After every step the recorded changes of "intr" must equal the step's log. State carries
 * over from step to step, so a step's expected values depend on those before it.
 */
#include "platform/board_devices/PS2Keyboard.h"
#include "platform/board_devices/PS2Types.h"
#include "platform/board_devices/QD66_KMI.h"

#include "tests/platform/host_blocks/kernel/KernelBlockRig.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace test_kmi_keyboard_kernel {

using namespace host_blocks_kernel_test;
using host_blocks_test::Log;

/// One step: 'W'/'R' a 32-bit bus write or read of the controller at
/// `offset` (a read must give `value`); 'D'/'U' key `value` pressed or
/// released; 'A' runs `value` quarter ticks of the 1 MHz clock. "intr" must
/// change as `log` says during the step.
struct Step
{
    char op;
    std::uint32_t offset;
    std::uint32_t value;
    // Empty means that "intr" must not change during the step, not that it goes unchecked.
    Log log = {};
};

Step W(std::uint32_t offset, std::uint32_t value, Log log = {})
{
    return Step{'W', offset, value, std::move(log)};
}
Step R(std::uint32_t offset, std::uint32_t value, Log log = {})
{
    return Step{'R', offset, value, std::move(log)};
}
// Takes no log, so the press itself must leave "intr" alone; the byte shows up in a later Ticks
// step.
Step Down(std::uint32_t key)
{
    return Step{'D', 0, key};
}
Step Up(std::uint32_t key)
{
    return Step{'U', 0, key};
}
// Quarter units keep half ticks exact in an integer: Ticks(0.5) stores 2 and Ticks(8) stores 32.
// Finer fractions are cut off.
Step Ticks(double ticks, Log log = {})
{
    return Step{'A', 0, static_cast<std::uint32_t>(ticks * 4), std::move(log)};
}

// KMIDATA works both ways: a write hands a command byte to the keyboard, a read takes the byte
// received. In the second case KMIIR goes from 0x3 to 0x2 when 0xFA is read, and "intr" stays set.
constexpr std::uint32_t KMICR = 0x000, KMISTAT = 0x004, KMIDATA = 0x008, KMIIR = 0x010;

struct Case
{
    char const* name;
    std::vector<Step> steps;
};

// GoogleTest finds this by its name and prints the case's name instead of the raw bytes of the
// struct.
void PrintTo(Case const& c, std::ostream* out)
{
    *out << c.name;
}

// Steps start half way between two ticks; a count armed there runs from the
// next tick.
// clang-format off
std::vector<Case> const kCases = {
    {"KeyBytesReachSoftwareEightTicksAfterTheEventAndEachRead", {
        W(KMICR, 0x14), Ticks(0.5), Down(35), Ticks(8), R(KMISTAT, 0x47), Ticks(1, {"intr=Set"}),
        R(KMISTAT, 0x53), R(KMIIR, 0x1),
        // The controller holds the line until software reads.
        Up(35), Ticks(20), R(KMIDATA, 0x15, {"intr=Clear"}), Ticks(8), Ticks(1, {"intr=Set"}),
        R(KMIDATA, 0xF0, {"intr=Clear"}), Ticks(8), Ticks(1, {"intr=Set"}),
        R(KMIDATA, 0x15, {"intr=Clear"}), Ticks(100), R(KMISTAT, 0x43),
    }},
    {"CommandFetchedSixtyFourTicksAfterTheWriteWithTheFirstReply", {
        W(KMICR, 0x1C, {"intr=Set"}), Ticks(0.5), W(KMIDATA, 0xFF, {"intr=Clear"}), Ticks(64), R(KMISTAT, 0x27),
        Ticks(1, {"intr=Set"}), R(KMISTAT, 0x57), R(KMIIR, 0x3), R(KMIDATA, 0xFA), Ticks(8), R(KMIIR, 0x2),
        Ticks(1), R(KMIIR, 0x3), R(KMIDATA, 0xAA), W(KMICR, 0x14, {"intr=Clear"}), Ticks(100), R(KMISTAT, 0x47),
    }},
    {"ScanCodeSetQueryThroughTheController", {
        W(KMICR, 0x04), W(KMIDATA, 0xF0), Ticks(65), R(KMIDATA, 0xFA), W(KMIDATA, 0x00), Ticks(65),
        R(KMIDATA, 0xFA), Ticks(9), R(KMIDATA, 0x02), Ticks(100), R(KMISTAT, 0x43),
    }},
};
// clang-format on

class KMIKeyboardKernel : public testing::TestWithParam<Case>
{};

TEST_P(KMIKeyboardKernel, SoftwareTalksToTheKeyboard)
{
    kernel_test::KernelHarness harness;
    Instance<Meridan_NMS::QD66_KMI_ComponentFactoryClass> kmi(harness, "top:kmi");
    Instance<Meridan_NMS::PS2Keyboard_ComponentFactoryClass> keyboard(harness, "top:kbd");
    zg::Port::connectToWithResult(kmi.port("ps2device"), keyboard.port("ps2"));
    host_blocks_test::OutputRecorder recorder;
    recorder.signal(kmi.port("intr"), "intr");
    ClockSource clock(1e6);
    // One source clocks both components, so their tick counts share the same edges.
    clock.drive(keyboard.port("clk_in"), true);
    clock.drive(kmi.port("clock"), true);
    Meridan_NMS::KeyboardStatus_63 keys;
    zg::Port::connectToWithResult(&keys, keyboard.port("keyboard"));
    Masters masters;
    keyboard.elaborate();
    kmi.elaborate();
    // Drops what was recorded during set-up, so the first step is compared with its own changes
    // only.
    recorder.take();

    for (std::size_t i = 0; i < GetParam().steps.size(); ++i) {
        Step const& step = GetParam().steps[i];
        SCOPED_TRACE("step " + std::to_string(i));
        std::uint64_t value = 0;
        switch (step.op) {
        case 'W':
            EXPECT_EQ(masters.write(kmi.port("wendra"), step.offset, step.value), 1);
            break;
        case 'R':
            EXPECT_EQ(masters.read(kmi.port("wendra"), step.offset, value), 1);
            EXPECT_EQ(value, step.value) << std::hex << "0x" << value << " at 0x" << step.offset;
            break;
        case 'D':
            keys.keyDown(static_cast<ATKeyCode>(step.value));
            break;
        case 'U':
            keys.keyUp(static_cast<ATKeyCode>(step.value));
            break;
        default:
            // Multiplying before dividing keeps the quarters: a value of 2 gives half a
            // microsecond, where 2 / 4 first would give 0.
            harness.run(picoseconds(static_cast<std::uint64_t>(step.value) * kUs / 4));
            break;
        }
        EXPECT_EQ(recorder.take(), step.log);
    }
    EXPECT_TRUE(kmi.messages.empty());
    EXPECT_TRUE(keyboard.messages.empty());
}

// The names become part of the test names, so they must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, KMIKeyboardKernel, testing::ValuesIn(kCases),
                         [](testing::TestParamInfo<Case> const& info) { return std::string(info.param.name); });

}  // namespace test_kmi_keyboard_kernel
