/*
 * Plays scripted register, clock and reset steps against a timer and checks the interrupt line
 * after each of them. Small helper functions build the steps, a table groups them into named
 * cases, and one parameterised test runs each case on a fresh kernel and timer. Registers and
 * simulated time therefore carry over from step to step but not from case to case. A step's
 * expected log holds only the drives made during that step, so an extra drive fails just as a
 * missing one does.
 */
#include "Framework/components/VOKABase.h"
#include "Framework/zg/ports/SimExecutionControlProtocolFennick.h"
#include "platform/external_system/Tobral_Timer.h"

#include "tests/platform/host_blocks/kernel/KernelBlockRig.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace test_tobral_timer_kernel {

using namespace host_blocks_kernel_test;
using host_blocks_test::Log;
using Meridan_NMS::Component__Tobral_Timer;

/// One step: 'W' a bus write and 'R' a bus read of 1 << log2 bytes at
/// `offset` (a read that gives OK must give `value`); 'V' and 'v' a debug
/// view write and read of the register at `offset`; 'A' runs the kernel for
/// `offset` nanoseconds; 'T' resets the timer through its parent. The
/// interrupt line must be driven as `outputs` says during the step.
struct Step
{
    char op;
    std::uint64_t offset;
    std::uint64_t value;
    // Empty means the line must not be driven at all. Drives count even when the level stays the
    // same: clearing the status twice in a row is expected to log irq_out=Clear twice.
    Log outputs = {};
    int log2 = 2;
    // 1 is the bus answer for OK; Abort() expects 2 instead.
    std::uint8_t status = 1;
};

Step W(std::uint64_t offset, std::uint64_t value, Log outputs = {})
{
    return Step{'W', offset, value, std::move(outputs)};
}
Step R(std::uint64_t offset, std::uint64_t value, int log2 = 2)
{
    return Step{'R', offset, value, {}, log2};
}
// The value is left at 0 because the test compares read data only when the expected status is 1.
Step Abort(char op, std::uint64_t offset, int log2)
{
    return Step{op, offset, 0, {}, log2, 2};
}
/// Runs for a number of ticks of the 1 MHz clock.
Step Ticks(double ticks, Log outputs = {})
{
    // Kernel time continues between steps, so half a tick in one run shifts the runs after it:
    // Ticks(99.5) followed by Ticks(1) ends at 100.5, just past the expiry at tick 100. The cast
    // drops anything below a nanosecond.
    return Step{'A', static_cast<std::uint64_t>(ticks * 1000.0), 0, std::move(outputs)};
}

constexpr std::uint64_t CONTROL = 0x000, VALUE = 0x004, RELOAD = 0x008, STATUS = 0x00C;
// Bits of CONTROL; both together give 9, the value that ExpiriesEveryReloadTicks reads back.
constexpr std::uint64_t kEnable = 1, kInterruptEnable = 8;

Log const kClear = {"irq_out=Clear"};
Log const kSet = {"irq_out=Set"};

struct Case
{
    // Also becomes the last part of the GoogleTest name, so it must be unique in the table and
    // hold only letters, digits and underscores.
    char const* name;
    std::vector<Step> steps;
};

// GoogleTest finds this through argument-dependent lookup and prints the name where it would
// otherwise dump the bytes of the case.
void PrintTo(Case const& c, std::ostream* out)
{
    *out << c.name;
}

// The clock ticks every microsecond; runs end half way between ticks.
// clang-format off
std::vector<Case> const kCases = {
    {"ResetLeavesEverythingZero", {
        Step{'v', CONTROL, 0}, Step{'v', VALUE, 0}, Step{'v', RELOAD, 0}, Step{'v', STATUS, 0}, Ticks(1000),
        W(RELOAD, 50), W(CONTROL, kEnable | kInterruptEnable), Ticks(20.5),
        Step{'T', 0, 0, kClear}, R(CONTROL, 0), R(VALUE, 0), R(RELOAD, 0), R(STATUS, 0), Ticks(1000),
    }},
    {"DisabledValueReadsTheReload", {
        W(RELOAD, 100), R(VALUE, 100), Ticks(50.5), R(VALUE, 100), R(STATUS, 0),
        W(CONTROL, kEnable), Ticks(30), R(VALUE, 70), W(CONTROL, 0), R(VALUE, 100), Ticks(1000), R(STATUS, 0),
    }},
    {"ExpiriesEveryReloadTicks", {
        W(RELOAD, 100), W(CONTROL, kEnable | kInterruptEnable), R(CONTROL, 9), Ticks(99.5), R(STATUS, 0),
        Ticks(1, kSet), R(STATUS, 1), R(VALUE, 99), W(STATUS, 0), R(STATUS, 1), W(STATUS, 1, kClear), R(STATUS, 0),
        Ticks(99), Ticks(1, kSet), W(STATUS, 1, kClear), Ticks(100, kSet),
    }},
    {"EveryEnableWriteRestartsAndDisableStops", {
        W(RELOAD, 100), W(CONTROL, kEnable), Ticks(50.5), R(VALUE, 50), W(CONTROL, kEnable), R(VALUE, 100),
        Ticks(50), R(VALUE, 50), R(STATUS, 0), W(CONTROL, 0), Ticks(1000), R(STATUS, 0),
    }},
    {"ValueWritesTheReloadAndRestarts", {
        W(CONTROL, kEnable), W(RELOAD, 100), Ticks(40.5), W(VALUE, 200), R(RELOAD, 200), R(VALUE, 200),
        Ticks(100), R(VALUE, 100),
    }},
    {"OnlyExpiriesClearsAndResetsMoveTheLine", {
        W(RELOAD, 10), W(CONTROL, kEnable), Ticks(10.5), R(STATUS, 1),
        // Enabling the interrupt with the status set leaves the line alone.
        W(CONTROL, kEnable | kInterruptEnable), Ticks(5), Ticks(6, kSet),
        W(CONTROL, kEnable), R(CONTROL, 1), Ticks(10),
        W(STATUS, 1, kClear), W(STATUS, 1, kClear), W(STATUS, 2),
    }},
    {"ReloadZeroExpiresAtOnceThenStops", {
        W(CONTROL, kInterruptEnable), W(CONTROL, kEnable | kInterruptEnable), Ticks(0.5, kSet), R(STATUS, 1),
        W(STATUS, 1, kClear), Ticks(1000), R(STATUS, 0), R(VALUE, 0),
        W(RELOAD, 0, {}), Ticks(0.5, kSet),
    }},
    {"ByteReadsWordWritesAndIdentification", {
        W(RELOAD, 0x12345678), R(0x005, 0x56, 0), R(0x006, 0x1234, 1), R(0x008, 0x78, 0),
        Abort('W', CONTROL, 0), Abort('W', RELOAD, 1), Abort('W', RELOAD, 3), Abort('W', 0x00A, 2),
        Abort('R', RELOAD, 3), Abort('R', 0x006, 2), R(RELOAD, 0x12345678),
        R(0xFD0, 0x04), R(0xFDC, 0), R(0xFE0, 0x22), R(0xFE4, 0xB8), R(0xFE8, 0x1B), R(0xFEC, 0),
        R(0xFF0, 0x0D), R(0xFF4, 0xF0), R(0xFF8, 0x05), R(0xFFC, 0xB1), W(0xFE0, 0), R(0xFE0, 0x22),
        W(0x010, 5), R(0x010, 0), R(0x800, 0),
    }},
    {"DebuggerWritesHaveTheBusEffects", {
        Step{'V', VALUE, 50}, Step{'v', RELOAD, 50}, Step{'V', CONTROL, kEnable | kInterruptEnable},
        Ticks(50.5, kSet), Step{'v', STATUS, 1}, Step{'V', STATUS, 1, kClear}, Step{'v', STATUS, 0},
        Step{'v', VALUE, 50},
    }},
};
// clang-format on

class TimerKernel : public testing::TestWithParam<Case>
{};

TEST_P(TimerKernel, RegistersOnARunningClock)
{
    Case const& c = GetParam();
    kernel_test::KernelHarness harness;
    Instance<Meridan_NMS::Tobral_Timer_ComponentFactoryClass> timer(harness, "top:timer");
    auto& component = static_cast<Component__Tobral_Timer&>(timer.component());
    host_blocks_test::OutputRecorder recorder;
    // Attached before elaborate(), as elaboration itself drives the line and that drive is checked
    // below.
    recorder.signal(timer.port("irq_out"), "irq_out");
    ClockSource clock(1e6);
    clock.drive(timer.port("clock"), true);
    Masters masters;
    timer.elaborate();
    // Takes the drive made by elaboration out of the log, so that step 0 is compared with its own
    // drives only.
    EXPECT_EQ(recorder.take(), kClear);

    using View =
        host_blocks_test::HostBlockRig<Component__Tobral_Timer, Meridan_NMS::Tobral_Timer_ComponentFactoryClass>;
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
        Step const& step = c.steps[i];
        SCOPED_TRACE("step " + std::to_string(i));
        std::uint64_t value = 0;
        // Zeroed anew for each step, so a debug view access never sees bytes left by an earlier
        // one.
        vexal::VOKAReg_t record{};
        std::uint32_t done = 0;
        switch (step.op) {
        case 'W':
            EXPECT_EQ(masters.write(timer.port("wendra"), step.offset, step.value, step.log2), step.status);
            break;
        case 'R':
            EXPECT_EQ(masters.read(timer.port("wendra"), step.offset, value, step.log2), step.status);
            // An aborted read has no defined data to compare; its status has already been checked.
            if (step.status == 1) {
                EXPECT_EQ(value, step.value) << std::hex << "0x" << value << " at 0x" << step.offset;
            }
            break;
        case 'V':
            record.regNumber = View::viewNumber(static_cast<std::uint32_t>(step.offset));
            // The view takes the register as bytes, lowest first: 50 becomes 0x32, 0, 0, 0.
            for (int b = 0; b < 4; ++b)
                record.bytes[b] = static_cast<std::uint8_t>(step.value >> (8 * b));
            component.getDebugView()->VOKARegWrite(1, &record, &done, true);
            break;
        case 'v':
            record.regNumber = View::viewNumber(static_cast<std::uint32_t>(step.offset));
            component.getDebugView()->VOKARegRead(1, &record, &done, true);
            // The bytes promote to int, so without the cast a top byte of 0x80 or more would reach
            // the sign bit and widen to a 64-bit value with its upper half set.
            value = record.bytes[0] | record.bytes[1] << 8 | record.bytes[2] << 16 |
                    static_cast<std::uint32_t>(record.bytes[3]) << 24;
            EXPECT_EQ(value, step.value);
            break;
        case 'A':
            // The step holds nanoseconds and the kernel is given picoseconds: 20.5 ticks are
            // 20,500 ns, or 20,500,000 ps.
            harness.run(picoseconds(step.offset * 1000));
            break;
        // Every letter without a case of its own ends up here; in the table that is only 'T'.
        default:
            timer.parent().reset(0);
            break;
        }
        // Checked after every kind of step, reads included, which is how the table shows that
        // reading a register leaves the line alone.
        EXPECT_EQ(recorder.take(), step.outputs);
    }
    EXPECT_TRUE(timer.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, TimerKernel, testing::ValuesIn(kCases),
                         [](testing::TestParamInfo<Case> const& info) { return std::string(info.param.name); });

}  // namespace test_tobral_timer_kernel
