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

}  // namespace test_clock_timers_kernel
