/*
 * Plays register scenarios against an RTC block on the kernel scheduler and checks what bus reads,
 * debug view reads and the interrupt output show. Each table row gives the parameters for a new
 * component and a list of steps. The test body wires up a recorder, a clock and a bus master
 * around that component, elaborates it, then runs the steps in order. Register contents and
 * simulated time carry over from one step to the next within a case, so moving a step changes what
 * the later ones must expect. The recorder is emptied after each step, which ties every interrupt
 * drive to the step that caused it.
 */
#include "platform/host_blocks/QD64_RTC.h"

#include "tests/platform/host_blocks/kernel/KernelBlockRig.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace test_real_time_clock_kernel {

using namespace host_blocks_kernel_test;
using host_blocks_test::Log;
using Meridan_NMS::Component__QD64_RTC;

/// One step: 'W' a bus write and 'R' a bus read of 1 << log2 bytes at
/// `offset` (a read that gives OK must give `value`); 'V' and 'v' a debug
/// view write and read of the register at `offset`; 'A' runs the kernel for
/// `offset` microseconds; 'T' resets the clock. "intr" must change as
/// `outputs` says during the step.
struct Step
{
    char op;
    std::uint64_t offset;
    std::uint64_t value;
    int log2 = 2;
    // 1 for OK and 2 for abort, compared on bus steps only; view accesses, runs and resets ignore
    // it.
    std::uint8_t status = 1;
    // Left empty, it demands that "intr" is not driven at all during the step.
    Log outputs = {};
};

Step W(std::uint64_t offset, std::uint64_t value, Log outputs = {})
{
    return Step{'W', offset, value, 2, 1, std::move(outputs)};
}
// Narrow reads pick bytes out of the word: with 0x12345678 loaded, two bytes at 0x002 give 0x1234
// and one byte at 0x001 gives 0x56.
Step R(std::uint64_t offset, std::uint64_t value, int log2 = 2)
{
    return Step{'R', offset, value, log2};
}
// An aborted read has its value ignored, so 0 merely fills the field; an aborted write sends that
// 0.
Step Abort(char op, std::uint64_t offset, int log2)
{
    return Step{op, offset, 0, log2, 2};
}
// The duration travels in the offset field and counts from where the previous run stopped.
Step Run(std::uint64_t microseconds, Log outputs = {})
{
    return Step{'A', microseconds, 0, 2, 1, std::move(outputs)};
}
Step Reset(Log outputs)
{
    return Step{'T', 0, 0, 2, 1, std::move(outputs)};
}

constexpr std::uint64_t RTCDR = 0x000, RTCMR = 0x004, RTCLR = 0x008, RTCCR = 0x00C, RTCIMSC = 0x010, RTCRIS = 0x014,
                        RTCMIS = 0x018, RTCICR = 0x01C;

struct Case
{
    char const* name;
    zg::Params params;
    std::vector<Step> steps;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Case.
void PrintTo(Case const& c, std::ostream* out)
{
    *out << c.name;
}

// Has to be defined above kCases, which copies it during dynamic initialization in order of
// definition.
zg::Params const kFixedZero{{"RTCDR_use_current_time", "false"}};

/// 1 January 2024 00:00:00 UTC plus 0.999999 s, in microseconds since 1601.
std::uint64_t injectedTime()
{
    // The first sum moves a 1970-based time to the 1601 epoch. The fraction is just short of a
    // full second, so a block that rounded instead of truncating would show 1704067201 and not the
    // expected 1704067200.
    return (11644473600ull + 1704067200ull) * 1000000ull + 999999ull;
}

// The clock ticks every millisecond from 0; the steps start at 0 after
// elaboration, so a start at 0 gives its first tick at 1 ms. Runs end half
// way between ticks.
// clang-format off
std::vector<Case> const kCases = {
    {"MatchRaisesTheInterruptAndTheClearLowersIt", kFixedZero, {
        W(RTCLR, 100), W(RTCMR, 102), W(RTCIMSC, 1, {"intr=Clear"}), W(RTCCR, 1),
        Run(1500), R(RTCDR, 101), R(RTCRIS, 0), Run(1000, {"intr=Set"}), R(RTCDR, 102), R(RTCRIS, 1), R(RTCMIS, 1),
        W(RTCICR, 2), R(RTCRIS, 1), W(RTCICR, 1, {"intr=Clear"}), R(RTCRIS, 0), R(RTCMIS, 0),
        Run(2000), R(RTCDR, 104),
    }},
    {"MaskedMatchIsHeldUntilUnmasked", kFixedZero, {
        W(RTCLR, 10), W(RTCMR, 11), W(RTCCR, 1), Run(1500, {"intr=Clear"}), R(RTCRIS, 1), R(RTCMIS, 0),
        W(RTCIMSC, 1, {"intr=Set"}), R(RTCMIS, 1), W(RTCIMSC, 0, {"intr=Clear"}), R(RTCRIS, 1), R(RTCMIS, 0),
    }},
    {"WrapsAndMatchesAtZero", kFixedZero, {
        W(RTCLR, 0xFFFFFFFE), W(RTCIMSC, 1, {"intr=Clear"}), W(RTCCR, 1), Run(1500), R(RTCDR, 0xFFFFFFFF),
        Run(1000, {"intr=Set"}), R(RTCDR, 0),
    }},
    {"MatchIsTestedOnlyAfterAnIncrement", kFixedZero, {
        W(RTCLR, 7), W(RTCMR, 7), W(RTCIMSC, 1, {"intr=Clear"}), W(RTCCR, 1), Run(1500), R(RTCRIS, 0),
        W(RTCMR, 8), W(RTCLR, 8), Run(1000), R(RTCRIS, 0), R(RTCDR, 9),
    }},
    {"FirstTickOneClockTickAfterTheStartAndNoRestart", kFixedZero, {
        W(RTCLR, 5), Run(500), R(RTCDR, 5), R(RTCCR, 0), Run(500), W(RTCCR, 1), Run(500), R(RTCDR, 5), Run(1000),
        R(RTCDR, 6), W(RTCCR, 0), W(RTCCR, 1), R(RTCCR, 1), Run(1000), R(RTCDR, 7),
    }},
    {"ResetValueAndResetStopsTheCounter",
     zg::Params{{"RTCDR_use_current_time", "false"}, {"RTCDR_reset_value", "0x12345678"}}, {
        R(RTCDR, 0x12345678), W(RTCIMSC, 1, {"intr=Clear"}), W(RTCMR, 0x12345679), W(RTCCR, 1),
        Run(1500, {"intr=Set"}), R(RTCDR, 0x12345679),
        Reset({"intr=Clear"}), R(RTCDR, 0x12345678), R(RTCCR, 0), R(RTCRIS, 0), R(RTCIMSC, 0), R(RTCMR, 0),
        Run(3000), R(RTCDR, 0x12345678),
    }},
    {"ResetValueKeepsItsLowWord", zg::Params{{"RTCDR_use_current_time", "false"}, {"RTCDR_reset_value", "4294967301"}}, {
        R(RTCDR, 5),
    }},
    {"HostTimeOfDayInWholeSeconds", zg::Params{{"RTCDR_reset_value", "77"}}, {
        R(RTCDR, 1704067200), Run(3000), R(RTCDR, 1704067200),
    }},
    {"AccessWidths", kFixedZero, {
        W(RTCLR, 0x12345678), R(0x002, 0x1234, 1), R(0x001, 0x56, 0), R(RTCDR, 0x12345678),
        Abort('R', RTCDR, 3), Abort('R', RTCMR, 3), Abort('R', 0x002, 2), Abort('W', RTCMR, 1), Abort('W', RTCMR, 3),
        R(RTCMR, 0), R(RTCICR, 0), R(0x020, 0),
        R(0xFE0, 0x31), R(0xFE4, 0x10), R(0xFE8, 0x04), R(0xFEC, 0x00), R(0xFF0, 0x0D), R(0xFF4, 0xF0),
        R(0xFF8, 0x05), R(0xFFC, 0xB1), W(0xFE0, 0), R(0xFE0, 0x31), W(RTCDR, 1), W(RTCRIS, 1), R(RTCDR, 0x12345678),
    }},
    {"DebugViewLoadsButDoesNotWriteTheData", kFixedZero, {
        Step{'V', RTCDR, 99}, Step{'v', RTCDR, 0}, Step{'V', RTCLR, 40}, Step{'v', RTCDR, 40}, R(RTCLR, 40),
        Step{'V', RTCCR, 1}, Run(1500), Step{'v', RTCDR, 41},
    }},
};
// clang-format on

class RealTimeClockKernel : public testing::TestWithParam<Case>
{};

// The offset must belong to a register in the table, because the result of find is dereferenced
// directly.
std::uint32_t viewNumber(std::uint64_t offset)
{
    auto const& table = Component__QD64_RTC::kRegisterTable;
    return static_cast<std::uint32_t>(table.indexOf(*table.find(offset)));
}

TEST_P(RealTimeClockKernel, RegistersOnARunningClock)
{
    Case const& c = GetParam();
    // Declared before the component and so destroyed after it.
    kernel_test::KernelHarness harness;
    Instance<Meridan_NMS::QD64_RTC_ComponentFactoryClass> rtc(harness, "top:rtc", c.params);
    auto& component = static_cast<Component__QD64_RTC&>(rtc.component());
    // Replaced before elaboration, so that a host time taken from then on is the fixed instant and
    // the expected seconds do not depend on the day of the run.
    component.hostTime = &injectedTime;
    host_blocks_test::OutputRecorder recorder;
    recorder.signal(rtc.port("intr"), "intr");
    // 1000 Hz gives the 1 ms tick the cases count on: with 100 loaded and the clock started at 0,
    // a run of 1500 us covers one tick and reads 101, and 1000 us more reaches 2.5 ms and reads
    // 102.
    ClockSource clock(1000.0);
    clock.drive(rtc.port("clock"), true);
    Masters masters;
    rtc.elaborate();
    // Drops whatever elaboration drove on "intr", so the first step starts with an empty log.
    recorder.take();

    for (std::size_t i = 0; i < c.steps.size(); ++i) {
        Step const& step = c.steps[i];
        SCOPED_TRACE("step " + std::to_string(i));
        std::uint64_t value = 0;
        vexal::VOKAReg_t record{};
        std::uint32_t done = 0;
        switch (step.op) {
        case 'W':
            EXPECT_EQ(masters.write(rtc.port("wendra"), step.offset, step.value, step.log2), step.status);
            break;
        case 'R':
            EXPECT_EQ(masters.read(rtc.port("wendra"), step.offset, value, step.log2), step.status);
            // Decided by the expected status, so a read that should have aborted is not also
            // judged by its value.
            if (step.status == 1) {
                EXPECT_EQ(value, step.value) << std::hex << "0x" << value << " at 0x" << step.offset;
            }
            break;
        case 'V':
            record.regNumber = viewNumber(step.offset);
            // Lowest byte first, so 99 becomes 0x63, 0, 0, 0.
            for (int b = 0; b < 4; ++b)
                record.bytes[b] = static_cast<std::uint8_t>(step.value >> (8 * b));
            component.getDebugView()->VOKARegWrite(1, &record, &done, true);
            break;
        case 'v':
            record.regNumber = viewNumber(step.offset);
            component.getDebugView()->VOKARegRead(1, &record, &done, true);
            // The top byte is widened to unsigned before the shift, since a byte of 0x80 or more
            // promoted to int would reach the sign bit.
            value = record.bytes[0] | record.bytes[1] << 8 | record.bytes[2] << 16 |
                    static_cast<std::uint32_t>(record.bytes[3]) << 24;
            EXPECT_EQ(value, step.value);
            break;
        case 'A':
            harness.run(picoseconds(step.offset * kUs));
            break;
        default:
            rtc.parent().reset(0);
            break;
        }
        // The log holds drives, not changes of level: unmasking before any match still has to log
        // "intr=Clear".
        EXPECT_EQ(recorder.take(), step.outputs);
    }
    EXPECT_TRUE(rtc.messages.empty());
}

// The case name becomes part of the test name, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, RealTimeClockKernel, testing::ValuesIn(kCases),
                         [](testing::TestParamInfo<Case> const& info) { return std::string(info.param.name); });

}  // namespace test_real_time_clock_kernel
