#include "Framework/scheduler/clocks/ClockTimer.h"
#include "Framework/scheduler/clocks/FrequencySourceWithObservers.h"
#include "Framework/zg/ports/ClockSignal.h"
#include "Framework/zg/ports/TimerCallback.h"
#include "Framework/zg/ports/TimerControl.h"

#include "tests/support/SettableClock.h"
#include "tests/support/kernel/KernelHarness.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <systemc>
#include <utility>
#include <vector>

namespace test_clock_timers_kernel {

using zg_test::TestClock;

sc_core::sc_time picoseconds(std::uint64_t units)
{
    return sc_core::sc_time::from_value(units);
}

constexpr std::uint64_t kUs = 1000000;
constexpr std::uint64_t kMs = 1000 * kUs;
constexpr std::uint64_t kS = 1000 * kMs;

struct Case
{
    char const* name;
    double hertz;
    unsigned long long ticks;
    // When changeAt is not 0 the clock changes to newHertz at that time.
    std::uint64_t changeAt;
    double newHertz;
    std::uint64_t runFor;
    // Simulated times (picoseconds) of the timer's signals.
    std::vector<std::uint64_t> signals;
};

void PrintTo(Case const& c, std::ostream* out)
{
    *out << c.name;
}

class ClockTimersKernel : public testing::TestWithParam<Case>
{};

// On the real scheduler mapping, ticks become simulated time exactly: the
// timer signals once, at the tick it was set for, also when the count is split
// into several pieces of the kernel's time or the clock changes on the way.
TEST_P(ClockTimersKernel, SignalsAtTheExactSimulatedTime)
{
    Case const& c = GetParam();
    kernel_test::KernelHarness harness;
    zg::ClockTimer64 timer("timer", harness.context());
    TestClock clock(c.hertz);
    zg::ClockSignal clockOut;
    zg::TimerControl64 control;
    zg::TimerCallback64Port callback;
    zg::Port::connectToWithResult(&clockOut, timer.getPort("clk_in"));
    zg::Port::connectToWithResult(&control, timer.getPort("timer_control"));
    zg::Port::connectToWithResult(&callback, timer.getPort("timer_callback"));
    std::vector<std::uint64_t> signals;
    callback.signal.bind(&signals, [](void* seen) {
        static_cast<std::vector<std::uint64_t>*>(seen)->push_back(sc_core::sc_time_stamp().value());
        return 0ull;
    });
    clockOut.setClock(&clock);
    control.set(c.ticks);

    if (c.changeAt != 0) {
        harness.run(picoseconds(c.changeAt));
        clock.setFrequency(c.newHertz);
        harness.run(picoseconds(c.runFor - c.changeAt));
    } else {
        harness.run(picoseconds(c.runFor));
    }

    EXPECT_EQ(signals, c.signals);
    EXPECT_FALSE(control.isSet());
    EXPECT_EQ(sc_core::sc_time_stamp().value(), c.runFor);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClockTimersKernel,
    testing::Values(Case{"TenTicksOfOneKilohertz", 1000.0, 10, 0, 0.0, 20 * kMs, {10 * kMs}},
                    // 3,000,000,000 ticks do not fit one piece of the kernel's
                    // time: still one signal, 3,000,000 s later.
                    Case{
                        "ThreeBillionTicksOfOneKilohertz", 1000.0, 3000000000ull, 0, 0.0, 3000001 * kS, {3000000 * kS}},
                    // 400 of 1000 ticks at 1 MHz, the remaining 600 at 2 MHz.
                    Case{"RateChangeKeepsTheTicksToCome", 1e6, 1000, 400 * kUs, 2e6, kMs, {700 * kUs}}),
    [](testing::TestParamInfo<Case> const& info) { return std::string(info.param.name); });

constexpr std::uint64_t kLargestTime = 18446744073709551615u;

struct FarCase
{
    char const* name;
    bool narrow;  // the 32-bit timer
    double hertz;
    unsigned long long ticks;  // set one second after the start
    // Simulated times (picoseconds) at which the timer is still set, with
    // the ticks it has left then.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> left;
    // The timer's signals up to the largest time.
    std::vector<std::uint64_t> signals;
};

void PrintTo(FarCase const& c, std::ostream* out)
{
    *out << c.name;
}

class ClockTimersFarKernel : public testing::TestWithParam<FarCase>
{};

// Slow clocks and long counts near the end of the kernel's time: the timer
// never signals before its ticks have passed, and an interval that ends past
// the largest time never signals at all.
TEST_P(ClockTimersFarKernel, SignalsOnlyWhenItsTicksHavePassed)
{
    FarCase const& c = GetParam();
    kernel_test::KernelHarness harness;
    zg::ClockTimer64 wide("wide", harness.context());
    zg::ClockTimer narrow("narrow", harness.context());
    zg::Component& timer = c.narrow ? static_cast<zg::Component&>(narrow) : wide;
    TestClock clock(c.hertz);
    zg::ClockSignal clockOut;
    zg::TimerControl64 control64;
    zg::TimerControl control32;
    zg::TimerCallback64Port callback64;
    zg::TimerCallbackPort callback32;
    zg::Port::connectToWithResult(&clockOut, timer.getPort("clk_in"));
    std::vector<std::uint64_t> signals;
    if (c.narrow) {
        zg::Port::connectToWithResult(&control32, timer.getPort("timer_control"));
        zg::Port::connectToWithResult(&callback32, timer.getPort("timer_callback"));
        callback32.signal.bind(&signals, [](void* seen) {
            static_cast<std::vector<std::uint64_t>*>(seen)->push_back(sc_core::sc_time_stamp().value());
            return 0u;
        });
    } else {
        zg::Port::connectToWithResult(&control64, timer.getPort("timer_control"));
        zg::Port::connectToWithResult(&callback64, timer.getPort("timer_callback"));
        callback64.signal.bind(&signals, [](void* seen) {
            static_cast<std::vector<std::uint64_t>*>(seen)->push_back(sc_core::sc_time_stamp().value());
            return 0ull;
        });
    }
    clockOut.setClock(&clock);
    harness.run(picoseconds(kS));
    if (c.narrow)
        control32.set(static_cast<unsigned>(c.ticks));
    else
        control64.set(c.ticks);

    for (auto const& [when, ticks] : c.left) {
        if (when > sc_core::sc_time_stamp().value())
            harness.run(picoseconds(when - sc_core::sc_time_stamp().value()));
        SCOPED_TRACE(when);
        EXPECT_EQ(signals, std::vector<std::uint64_t>{});
        EXPECT_TRUE(c.narrow ? control32.isSet() : control64.isSet());
        EXPECT_EQ(c.narrow ? control32.remaining() : control64.remaining(), ticks);
    }
    harness.run(picoseconds(kLargestTime - sc_core::sc_time_stamp().value()));
    // Processes woken at the very end of a run run at the start of the next.
    if (sc_core::sc_pending_activity_at_current_time())
        sc_core::sc_start(sc_core::SC_ZERO_TIME);
    EXPECT_EQ(signals, c.signals);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClockTimersFarKernel,
    testing::Values(
        // 4294967295 s: past the largest time (about 18446744 s). The first
        // piece ends at 18446744 s, the rest waits there.
        FarCase{"OneHertzNarrowAllOnes",
                true,
                1.0,
                0xFFFFFFFFull,
                {{kS, 4294967295}, {10000000 * kS, 4284967296}, {18446744 * kS, 4276520552}},
                {}},
        // 2^30 ticks of 50 Hz: 21474836.48 s, past the largest time.
        FarCase{"FiftyHertzFullPiece",
                false,
                50.0,
                1073741824ull,
                {{kS, 1073741824}, {10000000 * kS, 573741874}, {18446744060 * kMs, 151404671}},
                {}},
        FarCase{
            "OneHertzEndingBeforeTheLargestTime", false, 1.0, 18446743ull, {{10000000 * kS, 8446744}}, {18446744 * kS}},
        // 2^44 ticks in 16384 pieces, 2^44 / 7000000007 s after the start.
        FarCase{"SevenGigahertzFractionalPeriod",
                false,
                7000000007.0,
                17592186044416ull,
                {{kS + 2513169432403401, 0}},
                {kS + 2513169432403402}}),
    [](testing::TestParamInfo<FarCase> const& info) { return std::string(info.param.name); });

}  // namespace test_clock_timers_kernel
