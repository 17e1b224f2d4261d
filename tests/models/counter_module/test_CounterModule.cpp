/*
 * Drives a counter module through CounterRig and checks it from four sides: the counter port used
 * by timers, the control and read register frames, the debug view, and checkpoints. Most tests
 * build a rig, set the counter going with startAt, advance the clock with ticks, then compare the
 * count, the calls recorded by the consumers and the UNKNOWN events in the trace. CNTCR bit 0 (EN)
 * decides whether ticks count, and CNTSCR sets the rate once bit 2 (SCEN) is set. Setup order
 * matters, because a running counter refuses writes to its count and scale. Table-driven tests
 * build a fresh rig per case, so no state passes from one case to the next.
 */
#include "tests/models/counter_module/CounterRig.h"
#include "tests/support/MemoryStreamInterface.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <regex>
#include <string>
#include <vector>

namespace counter_test {
namespace {

using Points = std::vector<std::uint64_t>;

// The shell: construction, identification, target information.

TEST(CounterShell, NeverResetIsStoppedAtZeroAndTheFirstResetLoadsTheBaseFrequency)
{
    // The second argument, false, leaves out the reset that the rig otherwise performs, so CNTFID0
    // still reads 0 and 100 ticks leave the count at 0.
    CounterRig rig(counterParams(), false);
    EXPECT_EQ(0u, rig.reg(0x020));
    rig.ticks(100);
    EXPECT_EQ(0u, rig.count());
    EXPECT_FALSE(rig.module->running());
    rig.module->getControlPort().reset(0);
    EXPECT_EQ(100000000u, rig.reg(0x020));
    EXPECT_EQ(0u, rig.reg(0x000));
}

TEST(CounterShell, IdentificationFollowsScalingSupport)
{
    struct Case
    {
        char const* scaling;
        std::uint32_t cntid;
        // CNTCR as read back after 0x5 (EN and SCEN) was written.
        std::uint32_t cntcrAfter5;
    };
    // Without scaling support SCEN does not stick, so 0x5 reads back as 0x1; with it both bits
    // stay and CNTID reads 1.
    Case const cases[] = {{"0", 0, 0x1}, {"1", 1, 0x5}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.scaling);
        CounterRig rig(counterParams({{"has_counter_scaling", c.scaling}}));
        EXPECT_EQ(c.cntid, rig.reg(0x01C));
        rig.write(0x000, 0x5);
        EXPECT_EQ(c.cntcrAfter5, rig.reg(0x000));
    }
}

TEST(CounterShell, FactoryDescribesThirteenParametersInOrder)
{
    zg::TargetInfoEntry const& entry =
        MemoryMappedCounterModuleComponentFactory::TargetInfo::instance().getTargetInfoEntry();
    char const* const names[] = {"non_arch_start_at_default",
                                 "base_frequency",
                                 "use_real_time",
                                 "non_arch_fixed_frequency",
                                 "cntcidr0123_C",
                                 "cntpidr0123_C",
                                 "cntpidr4567_C",
                                 "cntcidr0123_R",
                                 "cntpidr0123_R",
                                 "cntpidr4567_R",
                                 "readonly_is_WI",
                                 "diagnostics",
                                 "has_counter_scaling"};
    // This has to be an ASSERT: the loop below indexes parameterInfos up to 12 and would run past
    // a shorter table.
    ASSERT_EQ(13u, entry.parameterCount);
    for (std::uint32_t i = 0; i < 13; ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_STREQ(names[i], entry.parameterInfos[i].name);
        // The id equals the position in the table, so inserting or reordering a parameter changes
        // ids as well as names.
        EXPECT_EQ(i, entry.parameterInfos[i].id);
    }
    // Index 1 is base_frequency and index 11 is diagnostics in the list above.
    EXPECT_EQ(100000000, entry.parameterInfos[1].defaultValue);
    EXPECT_EQ(4, entry.parameterInfos[11].maxValue);
    EXPECT_STREQ("MemoryMappedCounterModule", entry.targetInfo->targetName);
}

// Counting and the counter port.

TEST(CounterCounting, CountsClockTicksFromTheWrittenValueAndHoldsWhileStopped)
{
    CounterRig rig;
    rig.startAt(1000);
    rig.ticks(50);
    EXPECT_EQ(1050u, rig.count());
    // Clearing EN freezes the count at 1050; the 50 ticks that follow are lost, and counting
    // resumes from 1050 rather than catching up.
    rig.write(0x000, 0);
    rig.ticks(50);
    EXPECT_EQ(1050u, rig.count());
    rig.write(0x000, 1);
    rig.ticks(7);
    EXPECT_EQ(1057u, rig.count());
    // One call per CNTCR write: the reset, startAt's stop and start, then ours.
    EXPECT_EQ((std::vector<bool>{false, false, true, false, true}), rig.consumers[0].enables);
}

TEST(CounterCounting, ScaledCount)
{
    struct Case
    {
        std::uint32_t scale;
        std::uint64_t start;
        // The count expected 10 ticks after starting from start.
        std::uint64_t after10;
    };
    // The scale is a fixed-point number with 24 fraction bits: 0x02000000 is 2.0, 0x00800000 is
    // 0.5 and 0x01800000 is 1.5, so 10 ticks at 1.5 add 15.
    Case const cases[] = {
        {0x02000000, 0, 20},
        {0x00800000, 0, 5},
        {0x01800000, 0, 15},
        // Only the ticks since the start are scaled.
        {0x02000000, 1000, 1020},
        {0x00800000, 1000, 1005},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.scale);
        CounterRig rig(counterParams({{"has_counter_scaling", "1"}}));
        rig.startAt(c.start, c.scale);
        rig.ticks(10);
        EXPECT_EQ(c.after10, rig.count());
        // Stopping and starting again does not scale the count twice.
        rig.write(0x000, 0x4);
        EXPECT_EQ(c.after10, rig.count());
        rig.write(0x000, 0x5);
        EXPECT_EQ(c.after10, rig.count());
    }
}

TEST(CounterCounting, ChangingScalingWhileCountingIsReportedAndTheWriteApplies)
{
    CounterRig rig(counterParams({{"has_counter_scaling", "1"}}));
    // CNTSCR is written while the counter is stopped. It has no effect yet, since startAt without
    // a scale starts the counter with SCEN clear and the 10 ticks below count as 10.
    rig.write(0x010, 0x02000000);
    rig.startAt(0);
    rig.ticks(10);
    // This write sets SCEN and clears EN together. The change is judged by EN as it was before the
    // write, so it is reported although the counter ends up stopped.
    rig.write(0x000, 0x4);
    EXPECT_EQ((std::vector<std::string>{unknownEvent("changing CNTCR.SCEN while CNTCR.EN is set")}), rig.trace->events);
    EXPECT_FALSE(rig.module->running());
    EXPECT_EQ(0x4u, rig.reg(0x000));
    // The 10 ticks were counted at 1.0 and must not be rescaled to 20 once SCEN is set.
    EXPECT_EQ(10u, rig.count());
    // Enabling scaling while running keeps the count continuous.
    rig.write(0x000, 0x1);
    rig.ticks(4);
    // The count stands at 10 + 4 = 14 when scaling comes on, and the 3 ticks after it count
    // double, giving 20.
    rig.write(0x000, 0x5);
    EXPECT_EQ(2u, rig.trace->events.size());
    EXPECT_EQ(14u, rig.count());
    rig.ticks(3);
    EXPECT_EQ(20u, rig.count());
}

TEST(CounterCounting, RequestedPoints)
{
    CounterRig rig;
    Consumer& timer = rig.consumers[0];
    rig.startAt(0);
    rig.ticks(100);
    // A point already passed: at once, nothing kept.
    timer.port.requestSignalUpdate(50);
    // The call comes from within the request. It finds the count at 100, which is what
    // signalCounts holds first, and not the requested 50.
    EXPECT_EQ(1, timer.signalCalls);
    EXPECT_EQ(Points{}, rig.module->signalPoints());
    // The same point twice: both kept, one call when the count reaches it.
    timer.port.requestSignalUpdate(500);
    timer.port.requestSignalUpdate(500);
    EXPECT_EQ((Points{500, 500}), rig.module->signalPoints());
    // 100 + 399 leaves the count at 499, one short of the point, so a call that came a tick early
    // would be caught here.
    rig.ticks(399);
    EXPECT_EQ(1, timer.signalCalls);
    rig.ticks(1);
    EXPECT_EQ(2, timer.signalCalls);
    EXPECT_EQ((Points{100, 500}), timer.signalCounts);
    EXPECT_EQ(Points{}, rig.module->signalPoints());
    // Points wait while the counter is stopped and are served after the start.
    timer.port.requestEventUpdate(600);
    // The count stops at 500 with the point 600 pending. The 200 ticks in between do not count, so
    // the point is due 100 ticks after the restart and not before.
    rig.write(0x000, 0);
    rig.ticks(200);
    EXPECT_EQ(0, timer.eventCalls);
    EXPECT_EQ((Points{600}), rig.module->eventPoints());
    rig.write(0x000, 1);
    rig.ticks(99);
    EXPECT_EQ(0, timer.eventCalls);
    rig.ticks(1);
    EXPECT_EQ(1, timer.eventCalls);
}

TEST(CounterCounting, WallClockTimersTakeTheFixedFrequencyOverCNTFID0)
{
    struct Case
    {
        char const* fixed;
        std::uint64_t hertz;
    };
    // A fixed frequency other than 0 wins over CNTFID0; 0 means none is given, and the timer then
    // runs at the 1000 Hz written below.
    Case const cases[] = {{"32768", 32768}, {"0", 1000}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.fixed);
        CounterRig rig(counterParams({{"use_real_time", "1"}, {"non_arch_fixed_frequency", c.fixed}}));
        rig.write(0x020, 1000);
        // The register still reads back what was written, even where the fixed frequency overrides
        // it for the timer.
        EXPECT_EQ(1000u, rig.reg(0x020));
        EXPECT_EQ(c.hertz, rig.module->realtimeCounterTimer().getFrequency());
    }
}

TEST(CounterCounting, CountWrapsToZeroAndForgetsTheLowWatermark)
{
    CounterRig rig;
    // This start lies 15 below the largest 64-bit value, which is the number of ticks the counter
    // timer reports as left.
    constexpr std::uint64_t kStart = 0xFFFFFFFFFFFFFFF0ull;
    rig.startAt(kStart);
    EXPECT_EQ(15u, rig.module->counterTimerRemaining());
    rig.consumers[0].port.requestSignalUpdate(kStart + 5);
    rig.ticks(5);
    // Serving the point moves the low watermark up to it. Kept past the wrap, that value would lie
    // far above the restarted count, hence the check for 0 below.
    EXPECT_EQ(kStart + 5, rig.module->lowWatermark());
    rig.ticks(10);
    EXPECT_EQ(0u, rig.module->lowWatermark());
    rig.ticks(5);
    EXPECT_EQ(5u, rig.count());
}

TEST(CounterCounting, ScaledPointIsSignalledWhenTheCountReachesIt)
{
    // These scales cover whole and fractional rates and some that truncate awkwardly. 0x00555555
    // is just under one third: 111 ticks give 36 and the 37th count comes at tick 112. 0x00FFFFFF
    // is just under 1.0 and needs 38 ticks.
    std::uint32_t const scales[] = {0x02000000, 0x00800000, 0x01800000, 0x00555555, 0x03000001, 0x00FFFFFF};
    constexpr std::uint64_t kStart = 1000;
    constexpr std::uint64_t kPoint = 1037;
    for (std::uint32_t scale : scales) {
        SCOPED_TRACE(scale);
        // The count after e ticks, worked out here from its definition.
        auto countAt = [scale](std::uint64_t e) { return kStart + (e * scale >> 24); };
        // Searching upwards finds the first tick at or past the point without relying on a
        // division and its rounding, which is the part of the module under test here.
        std::uint64_t expected = 0;
        while (countAt(expected) < kPoint)
            ++expected;
        CounterRig rig(counterParams({{"has_counter_scaling", "1"}}));
        rig.startAt(kStart, scale);
        // The request is made after 3 ticks, so the wait has to be worked out from the start of
        // counting. Even at the fastest scale the count is then about 1009, still short of the
        // point.
        rig.ticks(3);
        rig.consumers[0].port.requestSignalUpdate(kPoint);
        // The slowest scale needs 112 ticks in all, so 3 + 200 is enough for each case.
        rig.ticks(200);
        ASSERT_EQ(1, rig.consumers[0].signalCalls);
        EXPECT_EQ(expected, rig.consumers[0].signalTicks[0]);
        // A scale above 1.0 can step over the point: at 2.0, 18 ticks give 1036 and 19 give 1038,
        // so the count seen may be larger than kPoint.
        EXPECT_EQ(countAt(expected), rig.consumers[0].signalCounts[0]);
    }
}

TEST(CounterCounting, ResetRestartsTheCountFromZero)
{
    struct Case
    {
        char const* how;
        char const* startAtDefault;
        // CNTCR after the reset: 0x101 has EN set, so with non_arch_start_at_default the counter
        // runs again without a further write.
        std::uint32_t cntcr;
        std::uint64_t after5;
    };
    Case const cases[] = {
        {"control", "0", 0x0, 0},
        {"input", "0", 0x0, 0},
        {"control", "1", 0x101, 5},
        {"input", "1", 0x101, 5},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(std::string(c.how) + " " + c.startAtDefault);
        CounterRig rig(counterParams({{"non_arch_start_at_default", c.startAtDefault}, {"base_frequency", "50"}}));
        // CNTFID0 gets a value other than base_frequency, so that reading 50 after the reset
        // proves it was reloaded.
        rig.write(0x020, 7);
        rig.startAt(1000);
        rig.ticks(100);
        // The module can be reset through its control port or by raising its reset input, and both
        // must have the same effect.
        if (std::string(c.how) == "control")
            rig.module->getControlPort().reset(0);
        else
            rig.resetIn.setValue(zg::Signal::Set);
        EXPECT_EQ(0u, rig.count());
        EXPECT_EQ(c.cntcr, rig.reg(0x000));
        EXPECT_EQ(50u, rig.reg(0x020));
        rig.ticks(5);
        EXPECT_EQ(c.after5, rig.count());
    }
}

TEST(CounterCounting, SeveralGenericTimersShareThePort)
{
    CounterRig rig(counterParams(), true, 3);
    rig.startAt(0);
    // Two timers share the compare value 250 and the earliest is not armed first, so the test
    // covers duplicates as well as points arriving out of order.
    std::uint64_t const compares[] = {250, 100, 250};
    for (int i = 0; i < 3; ++i)
        rig.consumers[i].arm(compares[i]);
    rig.ticks(1000);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        Consumer const& timer = rig.consumers[static_cast<std::size_t>(i)];
        EXPECT_EQ(compares[i], timer.fired);
        // The three calls are the reset followed by the stop and the start made by startAt.
        EXPECT_EQ((std::vector<bool>{false, false, true}), timer.enables);
        // Every consumer hears every signal: one at 100 and one at 250.
        EXPECT_EQ((Points{100, 250}), timer.signalTicks);
    }
    EXPECT_EQ(Points{}, rig.module->signalPoints());
    // With no points left, the timer that waits for the next one must not stay armed.
    EXPECT_FALSE(rig.module->signalTimerSet());
}

TEST(CounterCounting, DiagnosticsPrintEachSignalRequest)
{
    CounterRig rig(counterParams({{"diagnostics", "1"}}));
    rig.startAt(0x10);
    // Capturing starts after the setup, so the comparison covers just the output of the request
    // itself.
    testing::internal::CaptureStdout();
    rig.consumers[0].port.requestSignalUpdate(0x1F4);
    // Both numbers are printed in hexadecimal: 500 appears as 0x1f4, and the count is still the
    // starting 0x10 because no tick has passed.
    EXPECT_EQ("top.counter: cntvalueb_requestSignalUpdate(at=0x1f4),PhysicalCount 0x10\n",
              testing::internal::GetCapturedStdout());
}

// The register frames.

TEST(CounterFrames, IdentificationBytesMostSignificantFirst)
{
    // Each parameter packs four one-byte registers that lie 4 bytes apart, the top byte at the
    // lowest offset: 0x0DF005B1 reads as 0x0D at 0xFF0, 0xF0 at 0xFF4, 0x05 at 0xFF8 and 0xB1 at
    // 0xFFC.
    CounterRig rig(counterParams({{"cntcidr0123_C", "0x0DF005B1"},
                                  {"cntpidr4567_C", "0x04000000"},
                                  {"cntpidr0123_C", "0x01020304"},
                                  {"cntcidr0123_R", "0xA1A2A3A4"}}));
    struct Case
    {
        bool readFrame;
        std::uint64_t offset;
        std::uint32_t value;
    };
    // The read frame has its own parameters: 0xFE0 reads 0 there although the control frame's
    // cntpidr0123_C is set. Offset 0x100 holds no register and reads 0.
    Case const cases[] = {
        {false, 0xFF0, 0x0D}, {false, 0xFF4, 0xF0}, {false, 0xFF8, 0x05}, {false, 0xFFC, 0xB1},
        {false, 0xFD0, 0x04}, {false, 0xFDC, 0x00}, {false, 0xFE4, 0x02}, {false, 0xFEC, 0x04},
        {true, 0xFF0, 0xA1},  {true, 0xFFC, 0xA4},  {true, 0xFE0, 0x00},  {false, 0x100, 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.offset);
        EXPECT_EQ(c.value, (c.readFrame ? rig.read : rig.control).read32(c.offset));
    }
}

TEST(CounterFrames, CountReadsOfEveryWidth)
{
    CounterRig rig;
    rig.startAt(0x1122334455667788ull);
    // The 16 ticks turn the low byte 0x88 into 0x98, which shows that the frames return the live
    // count and not the value written.
    rig.ticks(0x10);
    struct Case
    {
        bool readFrame;
        std::uint64_t offset;
        // Access size as a power of two: 0 is one byte, 3 is eight bytes.
        std::int32_t log2Size;
        // 1 is a completed access and 2 an aborted one.
        std::uint8_t status;
        std::uint64_t value;
    };
    // The control frame serves aligned parts of a word: the halfword at 0x00A is the upper half of
    // 0x55667798, so 0x5566. It aborts a halfword at 0x009 and a doubleword at 0x00C, which are
    // not aligned to their size.
    Case const cases[] = {
        {false, 0x008, 3, 1, 0x1122334455667798ull},
        {true, 0x000, 3, 1, 0x1122334455667798ull},
        {false, 0x008, 2, 1, 0x55667798},
        {false, 0x00C, 2, 1, 0x11223344},
        {true, 0x004, 2, 1, 0x11223344},
        {false, 0x00A, 1, 1, 0x5566},
        {false, 0x009, 1, 2, 0},
        {false, 0x00B, 0, 1, 0x55},
        {false, 0x00C, 3, 2, 0},
        // The read frame never aborts for alignment: the word containing it.
        {true, 0x002, 2, 1, 0x55667798},
        {true, 0x004, 3, 1, 0x11223344},
        {true, 0x003, 0, 1, 0x55},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.readFrame << " " << c.offset << " " << c.log2Size);
        std::uint64_t value = 0;
        EXPECT_EQ(c.status, (c.readFrame ? rig.read : rig.control).read(c.offset, value, c.log2Size));
        if (c.status == 1) {
            EXPECT_EQ(c.value, value);
        }
    }
}

TEST(CounterFrames, Writes)
{
    struct Case
    {
        char const* name;
        bool running;
        bool readFrame;
        char const* readonlyIsWI;
        std::uint64_t offset;
        std::int32_t log2Size;
        std::uint64_t data;
        // 1 also stands for a write that was accepted and then ignored, so the count and the
        // events have to be checked as well.
        std::uint8_t status;
        char const* reason;  ///< the UNKNOWN event expected, or null
        std::uint64_t countAfter;
    };
    // The counter starts stopped at 100, or has run 100 ticks from 0.
    Case const cases[] = {
        {"64-bit CNTCR", false, false, "0", 0x000, 3, 5, 2, nullptr, 100},
        {"64-bit CNTCV stopped", false, false, "0", 0x008, 3, 0x123456789ull, 1, nullptr, 0x123456789ull},
        {"64-bit CNTCV running", true, false, "0", 0x008, 3, 7, 1, "a write to CNTCV when counter is enabled", 100},
        {"CNTCV_LO running", true, false, "0", 0x008, 2, 7, 1, "a write to CNTCV_LO when counter is enabled", 100},
        {"CNTCV_HI running", true, false, "0", 0x00C, 2, 7, 1, "a write to CNTCV_HI when counter is enabled", 100},
        {"CNTSCR running", true, false, "0", 0x010, 2, 7, 1, "a write to CNTSCR when counter is enabled", 100},
        {"16-bit CNTCV", false, false, "0", 0x008, 1, 7, 2, nullptr, 100},
        {"CNTSR", false, false, "0", 0x004, 2, 0xFFFFFFFF, 1, nullptr, 100},
        {"CNTID", false, false, "0", 0x01C, 2, 0xFFFFFFFF, 1, nullptr, 100},
        {"read frame", false, true, "0", 0x000, 2, 7, 2, nullptr, 100},
        {"read frame ignored", false, true, "1", 0x000, 2, 7, 1, nullptr, 100},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        CounterRig rig(counterParams({{"readonly_is_WI", c.readonlyIsWI}}));
        if (c.running) {
            rig.startAt(0);
            rig.ticks(100);
        } else {
            // Writing the low half is enough here, as the high half is still 0 after the reset.
            rig.write(0x008, 100);
        }
        // Events from the setup are dropped, so that the comparison below sees just those of the
        // write under test.
        rig.trace->events.clear();
        EXPECT_EQ(c.status, (c.readFrame ? rig.read : rig.control).write(c.offset, c.data, c.log2Size));
        EXPECT_EQ(c.countAfter, rig.count());
        EXPECT_EQ(c.reason != nullptr ? std::vector<std::string>{unknownEvent(c.reason)} : std::vector<std::string>{},
                  rig.trace->events);
        EXPECT_EQ(c.running ? 0x1u : 0x0u, rig.reg(0x000));
        EXPECT_EQ(0u, rig.reg(0x004));
        EXPECT_EQ(0u, rig.reg(0x01C));
        if (c.running) {
            // One more tick must give 101: a write refused while counting may neither stop the
            // counter nor shift its time base.
            rig.ticks(1);
            EXPECT_EQ(101u, rig.count());
        }
    }
}

TEST(CounterFrames, StoppedCountIsWrittenInHalves)
{
    CounterRig rig;
    // The high half goes first, and the low half written next must leave it alone: together they
    // give 0x100000002.
    rig.write(0x00C, 0x1);
    rig.write(0x008, 0x2);
    rig.write(0x000, 0x1);
    EXPECT_EQ(0x100000002ull, rig.count());
    rig.ticks(3);
    EXPECT_EQ(0x100000005ull, rig.count());
    // The read frame has the low half at 0x000 and the high half at 0x004, where the control frame
    // has them at 0x008 and 0x00C.
    EXPECT_EQ(0x5u, rig.read.read32(0x000));
    EXPECT_EQ(0x1u, rig.read.read32(0x004));
}

TEST(CounterFrames, DebugView)
{
    // 0xB1 is the lowest byte of cntcidr0123_R and therefore shows up in the last of the four
    // registers it fills.
    CounterRig rig(counterParams({{"has_counter_scaling", "1"}, {"cntcidr0123_R", "0xB1"}}));
    MemoryMappedCounterModuleVOKA& view = rig.module->view();
    // Registers in declaration order: the control group (6 + 12), then the
    // read group (2 + 12).
    std::uint64_t word = 0;
    EXPECT_EQ(0u, view.RegisterRead(4, &word, false));  // CNTID
    EXPECT_EQ(1u, word);
    word = 7;
    // A result other than 0 means the write was refused; CNTID still reads 1 afterwards.
    EXPECT_NE(0u, view.RegisterWrite(4, &word, false));  // CNTID
    EXPECT_EQ(1u, rig.reg(0x01C));
    word = 0x12345;
    EXPECT_EQ(0u, view.RegisterWrite(1, &word, false));  // CNTCV_LO, stopped
    EXPECT_EQ(0x12345u, rig.count());
    word = 0x1;
    EXPECT_EQ(0u, view.RegisterWrite(0, &word, false));  // CNTCR
    EXPECT_TRUE(rig.module->counterEnabled());
    word = 9;
    EXPECT_NE(0u, view.RegisterWrite(1, &word, false));  // CNTCV_LO, counting
    EXPECT_EQ(0x12345u, rig.count());
    EXPECT_EQ((std::vector<std::string>{unknownEvent("a write to CNTCV_LO when counter is enabled")}),
              rig.trace->events);
    EXPECT_EQ(0u, view.RegisterRead(18, &word, false));  // read group CNTCV_LO
    EXPECT_EQ(0x12345u, word);
    EXPECT_EQ(0u, view.RegisterRead(31, &word, false));  // read group CounterID11
    EXPECT_EQ(0xB1u, word);
    // A read-frame register never reaches a control register.
    word = 0;
    // This register sits at offset 0x000 of its frame, where the control frame has CNTCR. A write
    // of 0 sent to the wrong frame would clear EN, so CNTCR must still read 0x1.
    view.RegisterWrite(18, &word, false);
    EXPECT_EQ(0x1u, rig.reg(0x000));
}

// A debugger's write reaches the module through the view; a write the module
// refuses is answered as refused, by the view's register write and by the
// debug interface's, and changes nothing.
TEST(CounterFrames, DebugWritesAnswerWhatTheModuleDid)
{
    struct Case
    {
        char const* name;
        bool counting;  // from 1000
        // Register index in the view, counted in declaration order from 0.
        std::uint32_t number;
        std::uint32_t value;
        bool refusedByModule;
        // A register that cannot be written answers PermissionDenied; a writable one refused
        // because the counter is running answers GeneralError.
        vexal::VOKAReturn_t status;
        std::uint32_t cntcr;
        std::uint64_t count;
    } const cases[] = {
        {"CNTCR enables", false, 0, 0x1, false, vexal::VOKA_STATUS_OK, 0x1, 0},
        {"CNTCV_LO while stopped", false, 1, 0x55, false, vexal::VOKA_STATUS_OK, 0x0, 0x55},
        {"CNTCV_LO while counting", true, 1, 0x55, true, vexal::VOKA_STATUS_GeneralError, 0x1, 1000},
        {"CNTSCR while counting", true, 3, 0x2000000, true, vexal::VOKA_STATUS_GeneralError, 0x1, 1000},
        {"CNTID", false, 4, 7, true, vexal::VOKA_STATUS_PermissionDenied, 0x0, 0},
        {"read frame CNTCV_LO", true, 18, 0, true, vexal::VOKA_STATUS_PermissionDenied, 0x1, 1000},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        CounterRig rig(counterParams({{"has_counter_scaling", "1"}}));
        if (c.counting)
            rig.startAt(1000);
        // The scale is noted before the writes, so that the refused CNTSCR write can be shown to
        // leave it unchanged.
        std::uint32_t const scale = rig.reg(0x010);
        MemoryMappedCounterModuleVOKA& view = rig.module->view();
        std::uint64_t word = c.value;
        // The same value is written twice, here and through VOKARegWrite below. That is harmless
        // for the accepted cases, since repeating them leaves the same state.
        std::uint32_t const answer = view.RegisterWrite(c.number, &word, false);
        EXPECT_EQ(c.refusedByModule, answer != 0) << answer;
        vexal::VOKAReg_t record{};
        record.regNumber = c.number;
        std::memcpy(record.bytes, &c.value, sizeof c.value);
        // The odd starting value shows that the call sets the number of registers written even
        // when it refuses, where 0 is expected.
        std::uint32_t written = 99;
        EXPECT_EQ(c.status, view.VOKARegWrite(1, &record, &written, false));
        EXPECT_EQ(c.status == vexal::VOKA_STATUS_OK ? 1u : 0u, written);
        EXPECT_EQ(c.cntcr, rig.reg(0x000));
        EXPECT_EQ(c.count, rig.count());
        EXPECT_EQ(scale, rig.reg(0x010));
    }
}

// Checkpoints.

std::string const& rootStream(cp_test::MemoryStreamInterface& streams)
{
    return streams.files["root"];
}

TEST(CounterCheckpoint, PointsAreStoredAscendingAndRestoredAsAHeap)
{
    CounterRig rig;
    rig.startAt(0);
    // The points are requested out of order, so an ascending list in the stream cannot just be the
    // order of arrival.
    for (std::uint64_t point : {300, 100, 200})
        rig.consumers[0].port.requestSignalUpdate(point);
    cp_test::MemoryStreamInterface streams;
    ASSERT_TRUE(rig.module->checkpoint()->saveState(&streams));
    EXPECT_NE(std::string::npos, rootStream(streams).find("\"signalcbpoints\" : [100, 200, 300]"))
        << rootStream(streams);

    // A second rig takes the state. Its counter was never started, so the points and the enabled
    // state seen below can only come from the stream.
    CounterRig restored(counterParams(), true);
    ASSERT_TRUE(restored.module->checkpoint()->restoreState(&streams));
    EXPECT_EQ((Points{100, 200, 300}), restored.module->signalPoints());
    EXPECT_TRUE(restored.module->counterEnabled());
    restored.ticks(100);
    EXPECT_EQ((Points{100}), restored.consumers[0].signalCounts);
    // The restored counter counts as enabled.
    EXPECT_EQ(1u, restored.control.write(0x008, 5));
    EXPECT_EQ((std::vector<std::string>{unknownEvent("a write to CNTCV_LO when counter is enabled")}),
              restored.trace->events);
}

TEST(CounterCheckpoint, ScaledCountRoundTrips)
{
    CounterRig rig(counterParams({{"has_counter_scaling", "1"}}));
    rig.startAt(0, 0x02000000);
    rig.ticks(10);
    rig.consumers[0].port.requestSignalUpdate(60);
    cp_test::MemoryStreamInterface streams;
    ASSERT_TRUE(rig.module->checkpoint()->saveState(&streams));
    // Running on after the save moves the count to 34, so that reading 20 after the restore shows
    // it really went back.
    rig.ticks(7);
    EXPECT_EQ(34u, rig.count());
    ASSERT_TRUE(rig.module->checkpoint()->restoreState(&streams));
    EXPECT_EQ(20u, rig.count());
    // 20 ticks at 2.0 take the count from 20 to 60, so both the pending point and the scale must
    // have survived.
    rig.ticks(20);
    EXPECT_EQ((Points{60}), rig.consumers[0].signalCounts);

    // A stream of a module that kept no scale restores with scale 1.0.
    std::string& text = streams.files["root"];
    // The expression removes each of the two fields together with its line break, indentation and
    // trailing comma, which leaves the rest of the text well formed.
    std::string const old = std::regex_replace(text, std::regex(R"re(\n\s*"(cntscr|activescale)" : \d+,)re"), "");
    // If the field names or layout changed, nothing would match and the restore below would test
    // an ordinary stream; this stops the test instead.
    ASSERT_NE(old, text);
    text = old;
    ASSERT_TRUE(rig.module->checkpoint()->restoreState(&streams));
    EXPECT_EQ(MemoryMappedCounterModule::kScaleOne, rig.module->activeScale());
    // The stream describes 10 ticks since the start. At 2.0 they gave 20, and at the default scale
    // of 1.0 they give 10.
    EXPECT_EQ(10u, rig.count());
}

TEST(CounterCheckpoint, BadStreamFailsAndLeavesTheModuleAsItWas)
{
    struct Case
    {
        // The text to replace must appear exactly as saved, so it depends on the setup in the
        // loop: CNTFID0 at 7, one signal point at 100 and no event points.
        char const* from;
        char const* to;
    };
    // The faults are a wrong element type, a negative point, an object in place of a list, a
    // number one above the 32-bit range and a nested list. Two of them follow a valid element, so
    // a list applied while it is being read would show.
    Case const cases[] = {
        {"\"eventcbpoints\" : []", "\"eventcbpoints\" : [1, \"x\"]"},
        {"\"eventcbpoints\" : []", "\"eventcbpoints\" : [-1]"},
        {"\"eventcbpoints\" : []", "\"eventcbpoints\" : {}"},
        {"\"cntfid0\" : 7", "\"cntfid0\" : 4294967296"},
        {"\"signalcbpoints\" : [100]", "\"signalcbpoints\" : [100, [2]]"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.to);
        CounterRig rig;
        rig.write(0x020, 7);
        rig.startAt(0);
        rig.consumers[0].port.requestSignalUpdate(100);
        cp_test::MemoryStreamInterface streams;
        ASSERT_TRUE(rig.module->checkpoint()->saveState(&streams));
        std::string& text = streams.files["root"];
        std::size_t const at = text.find(c.from);
        ASSERT_NE(std::string::npos, at) << text;
        text.replace(at, std::string(c.from).size(), c.to);

        // The module is moved away from the saved state after the save: stopped, with two more
        // points. A restore that applied even part of the stream before failing would set EN again
        // or drop 900 or 800.
        rig.write(0x000, 0);
        rig.consumers[0].port.requestSignalUpdate(900);
        rig.consumers[0].port.requestEventUpdate(800);
        EXPECT_FALSE(rig.module->checkpoint()->restoreState(&streams));
        EXPECT_EQ(0u, rig.reg(0x000));
        EXPECT_FALSE(rig.module->counterEnabled());
        EXPECT_EQ(7u, rig.reg(0x020));
        EXPECT_EQ((Points{100, 900}), rig.module->signalPoints());
        EXPECT_EQ((Points{800}), rig.module->eventPoints());
    }
}

}  // namespace
}  // namespace counter_test
