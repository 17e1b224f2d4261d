/*
 * Checks conversions between seconds, clock cycles and scheduler ticks, and the lookup that finds
 * a scheduler from a simulation context. The first test passes fake schedulers and clocks straight
 * to the conversions, one table row per call. The second goes through contexts, whose component
 * registry may hold a scheduler, and depends on the order of its steps: a scheduler once found
 * stays cached for the process, so every failing lookup has to come before the first success.
 */
#include "Framework/zg/interfaces/SimulationContext.h"
#include "Framework/zg/scheduler/FrequencySource.h"
#include "Framework/zg/scheduler/SchedulerInterfaceForComponents.h"
#include "Framework/zg/scheduler/SchedulerTime.h"

#include "tests/support/TestSimulationContext.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

namespace {

using zg::v1_scheduler::FrequencyObserver;
using zg::v1_scheduler::FrequencySource;
using zg::v1_scheduler::SchedulerInterfaceForComponents;

// Upper limit of a tick count, where results too large for 64 bits end up. It also serves as the
// largest possible cycle count on input.
constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
// A power of two, so a double holds it exactly. Twice this value is 2^64, the first result that no
// longer fits a 64-bit count.
constexpr double kTwoTo63 = 9223372036854775808.0;

// A scheduler that only knows its tick length and the interface revision it
// answers; everything else answers a default.
class FakeScheduler : public SchedulerInterfaceForComponents
{
public:
    // Revision 1 is enough for the lookup; the cache test passes 0 to get a scheduler that is
    // refused.
    explicit FakeScheduler(double tick, std::uint32_t revision = 1) : tick_(tick), revision_(revision) {}

    // Counts refused requests too, because it is raised before the name is looked at. The cache
    // test compares it to see whether a scheduler was asked again.
    int lookups = 0;

    // Picks the revision on offer by name, then refuses if the caller wants a newer one. With
    // revision_ 0, a request for at least revision 1 gets null because 0 < 1, while the plain
    // "vexal.Plexon" is offered at revision 0 whatever revision_ says.
    vexal::Plexon* ObtainInterface(char const* name, std::uint32_t minRevision, std::uint32_t* actual) override
    {
        ++lookups;
        std::uint32_t offered = 0;
        if (std::strcmp(name, "zg.SchedulerInterfaceForComponents") == 0)
            offered = revision_;
        else if (std::strcmp(name, "vexal.Plexon") != 0)
            return nullptr;
        if (offered < minRevision)
            return nullptr;
        // Written on success only, so a refused caller's variable keeps its old value.
        if (actual != nullptr)
            *actual = offered;
        return this;
    }
    double getSchedulerTimeUnit() override { return tick_; }

    zg::v1_scheduler::Timer* createTimer(char const*, zg::v1_scheduler::TimerCallback*) override { return nullptr; }
    zg::v1_scheduler::ThreadSignal* createThreadSignal(char const*) override { return nullptr; }
    void wait(zg::v1_scheduler::ThreadSignal*) override {}
    void wait(std::uint64_t, FrequencySource*) override {}
    void wait(std::uint64_t) override {}
    void setGlobalQuantum(std::uint64_t, FrequencySource*) override {}
    void setGlobalQuantum(std::uint64_t) override {}
    double getGlobalQuantumSeconds() override { return 0.0; }
    std::uint64_t getGlobalQuantum(std::uint64_t) override { return 0; }
    void setMinSyncLatency(std::uint64_t, FrequencySource*) override {}
    void setMinSyncLatency(std::uint64_t) override {}
    double getMinSyncLatencySeconds() override { return 0.0; }
    std::uint64_t getMinSyncLatency(std::uint64_t) override { return 0; }
    void setNextSyncPoint(std::uint64_t, FrequencySource*) override {}
    void setNextSyncPoint(std::uint64_t) override {}
    double getNextSyncPointSeconds() override { return 0.0; }
    std::uint64_t getNextSyncPoint(std::uint64_t) override { return 0; }
    void getMinSyncLatencyAndNextSyncPoint(std::uint64_t&, std::uint64_t&) override {}
    void getMinSyncLatencyAndNextSyncPointSeconds(double&, double&) override {}
    void addCallback(zg::v1_scheduler::SchedulerCallback*) override {}
    void removeCallback(zg::v1_scheduler::SchedulerCallback*) override {}
    double getCurrentSimulationTimeSeconds() override { return 0.0; }
    std::uint64_t getCurrentSimulationTime(std::uint64_t) override { return 0; }
    // Ignored on purpose of the fake: the tick length stays what the constructor was given.
    void setSchedulerTimeUnit(double) override {}
    zg::v1_scheduler::SchedulerThread* getCurrentThread() override { return nullptr; }
    zg::v1_scheduler::SchedulerThread* createThread(char const*, zg::v1_scheduler::SchedulerRunnable*) override
    {
        return nullptr;
    }
    void stopRequest() override {}
    void stopAcknowledge(zg::v1_scheduler::SchedulerRunnable*) override {}

private:
    double tick_;
    std::uint32_t revision_;
};

// A clock with a fixed frequency. Both frequency getters give the same number, so a result does
// not depend on which of them a conversion reads. Zero and negative values are passed on
// unchecked, which lets the tests see how the conversions treat them.
class FakeClock : public FrequencySource
{
public:
    explicit FakeClock(double hertz) : hertz_(hertz) {}
    char const* getName() override { return "clk"; }
    void addObserver(FrequencyObserver*) override {}
    void removeObserver(FrequencyObserver*) override {}
    double getFrequency() override { return hertz_; }
    double getValidFrequency() override { return hertz_; }
    char const* getClockPath() override { return "clk"; }
    void notifyObservers() override {}

private:
    double hertz_;
};

// A component that offers no scheduler interface at all.
class NotAScheduler : public vexal::Plexon
{
public:
    // Answers to its base interface at revision 0 and to nothing else, so a lookup finds the
    // component but cannot get a scheduler out of it.
    vexal::Plexon* ObtainInterface(char const* name, std::uint32_t minRevision, std::uint32_t*) override
    {
        return std::strcmp(name, "vexal.Plexon") == 0 && minRevision == 0 ? this : nullptr;
    }
};

// A simulation's context whose component registry may hold a "scheduler".
class Context : public zg_test::TestSimulationContext
{
public:
    using TestSimulationContext::TestSimulationContext;
    // May be called again on the same context; the cache test does so and expects the scheduler
    // registered last to be found.
    void setScheduler(vexal::Plexon* scheduler) { components().registerComponent("scheduler", scheduler); }
};

using zg_test::NoGlobalContext;

// One row of the table. The call is wrapped in a function so that it runs inside the loop, under
// the trace that names the row, and not while the table is being built.
struct Conversion
{
    char const* what;
    std::function<std::uint64_t()> convert;
    std::uint64_t expected;
};

// Three rules run through the rows: results round to the nearest tick with halves going up,
// unusable input (null, zero, negative or not a number) gives 0, and results too large for 64 bits
// stop at kMax.
TEST(SchedulerTime, Conversions)
{
    // The rows capture these fakes by reference, so they have to be declared before the table and
    // outlive it.
    FakeScheduler picoseconds(1e-12);
    FakeScheduler seconds(1.0);
    FakeScheduler zeroTick(0.0);
    FakeScheduler negativeTick(-1e-12);
    FakeScheduler nanTick(std::nan(""));
    // One cycle lasts 333.33 ps and gives 333 ticks, two last 666.67 ps and give 667. Rounding
    // each cycle first would give 666, so this clock shows that only the total is rounded.
    FakeClock clock3GHz(3e9);
    FakeClock clock100MHz(1e8);
    // One cycle is 10^12 ticks of a picosecond, so kMax cycles go far beyond 64 bits and must
    // saturate.
    FakeClock clock1Hz(1.0);
    FakeClock stopped(0.0);
    FakeClock negative(-1e6);
    double const inf = std::numeric_limits<double>::infinity();

    // Some rows separate rules that look alike. 2.5 s must give 3, where rounding halves to even
    // would give 2; 3.5 s gives 4 either way. A negative tick length with a negative frequency
    // multiplies to a plausible +1.5 cycles, yet must give 0, so each sign has to be checked by
    // itself.
    Conversion const cases[] = {
        // seconds to scheduler ticks
        {"1 us in ps ticks", [&] { return zg::secondsToTicks(1e-6, &picoseconds); }, 1000000},
        {"zero seconds", [&] { return zg::secondsToTicks(0.0, &picoseconds); }, 0},
        {"2.49 s rounds down", [&] { return zg::secondsToTicks(2.49, &seconds); }, 2},
        {"2.5 s rounds half up", [&] { return zg::secondsToTicks(2.5, &seconds); }, 3},
        {"3.5 s rounds half up", [&] { return zg::secondsToTicks(3.5, &seconds); }, 4},
        {"0.49 s gives 0", [&] { return zg::secondsToTicks(0.49, &seconds); }, 0},
        {"tick length 0", [&] { return zg::secondsToTicks(1.0, &zeroTick); }, 0},
        {"negative tick length", [&] { return zg::secondsToTicks(1.0, &negativeTick); }, 0},
        {"tick length not a number", [&] { return zg::secondsToTicks(1.0, &nanTick); }, 0},
        {"no scheduler", [&] { return zg::secondsToTicks(1.0, nullptr); }, 0},
        {"negative seconds", [&] { return zg::secondsToTicks(-3.0, &seconds); }, 0},
        {"seconds not a number", [&] { return zg::secondsToTicks(std::nan(""), &seconds); }, 0},
        {"2^63 keeps its top bit", [&] { return zg::secondsToTicks(kTwoTo63, &seconds); }, 0x8000000000000000ull},
        {"1.5 x 2^63", [&] { return zg::secondsToTicks(1.5 * kTwoTo63, &seconds); }, 0xC000000000000000ull},
        {"2^64 saturates", [&] { return zg::secondsToTicks(2.0 * kTwoTo63, &seconds); }, kMax},
        {"infinite seconds saturate", [&] { return zg::secondsToTicks(inf, &seconds); }, kMax},

        // clock cycles to scheduler ticks
        {"1 cycle of 100 MHz", [&] { return zg::clockTicksToSchedulerTicks(1, &clock100MHz, &picoseconds); }, 10000},
        {"1 cycle of 3 GHz", [&] { return zg::clockTicksToSchedulerTicks(1, &clock3GHz, &picoseconds); }, 333},
        {"2 cycles of 3 GHz", [&] { return zg::clockTicksToSchedulerTicks(2, &clock3GHz, &picoseconds); }, 667},
        {"zero cycles", [&] { return zg::clockTicksToSchedulerTicks(0, &clock3GHz, &picoseconds); }, 0},
        {"stopped clock", [&] { return zg::clockTicksToSchedulerTicks(5, &stopped, &picoseconds); }, 0},
        {"negative frequency", [&] { return zg::clockTicksToSchedulerTicks(5, &negative, &picoseconds); }, 0},
        {"no clock", [&] { return zg::clockTicksToSchedulerTicks(5, nullptr, &picoseconds); }, 0},
        {"cycles with tick length 0", [&] { return zg::clockTicksToSchedulerTicks(5, &clock1Hz, &zeroTick); }, 0},
        {"cycles without scheduler", [&] { return zg::clockTicksToSchedulerTicks(5, &clock1Hz, nullptr); }, 0},
        {"all cycles of 1 Hz saturate", [&] { return zg::clockTicksToSchedulerTicks(kMax, &clock1Hz, &picoseconds); },
         kMax},
        {"clock library name", [&] { return zg::clockTicksToSchedulerTime(2, &clock3GHz, &picoseconds); }, 667},

        // scheduler ticks to clock cycles
        {"1 s of ps ticks at 1 Hz", [&] { return zg::schedulerTicksToClockTicks(1000000000000ull, 1.0, &picoseconds); },
         1},
        {"1.5 cycles round up", [&] { return zg::schedulerTicksToClockTicks(1500, 1e9, &picoseconds); }, 2},
        {"1.499 cycles round down", [&] { return zg::schedulerTicksToClockTicks(1499, 1e9, &picoseconds); }, 1},
        {"zero ticks", [&] { return zg::schedulerTicksToClockTicks(0, 1e9, &picoseconds); }, 0},
        {"zero hertz", [&] { return zg::schedulerTicksToClockTicks(1500, 0.0, &picoseconds); }, 0},
        {"negative hertz", [&] { return zg::schedulerTicksToClockTicks(1500, -1e9, &picoseconds); }, 0},
        {"ticks with tick length 0", [&] { return zg::schedulerTicksToClockTicks(1500, 1e9, &zeroTick); }, 0},
        {"negative tick length and hertz", [&] { return zg::schedulerTicksToClockTicks(1500, -1e9, &negativeTick); },
         0},
        {"ticks without scheduler", [&] { return zg::schedulerTicksToClockTicks(1500, 1e9, nullptr); }, 0},
        {"clock library name for ticks", [&] { return zg::schedulerTimeToClockTicks(1500, 1e9, &picoseconds); }, 2},
    };
    for (Conversion const& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.expected, c.convert());
    }
}

// The scheduler cache lives for the whole process, so the lookup is followed
// through one sequence: failures first, then the success that fills the cache.
TEST(SchedulerTime, LookupCachesOnlyASchedulerFound)
{
    // Static, since the cache outlives this test and would otherwise be left pointing at a
    // destroyed scheduler.
    static FakeScheduler oldRevision(1e-9, 0);
    static NotAScheduler notAScheduler;
    static FakeScheduler found(1e-12);
    static FakeScheduler later(1e-6);

    NoGlobalContext noGlobal;
    Context noComponentRegistry(false);
    Context noScheduler;
    Context wrongInterface;
    wrongInterface.setScheduler(&notAScheduler);
    Context revisionTooOld;
    revisionTooOld.setScheduler(&oldRevision);

    // The rows get one step further each time: from no context at all, through missing registries
    // and a missing component, to a scheduler whose revision is too low.
    struct Failure
    {
        char const* what;
        zg::SimulationContext* context;
    } const failures[] = {
        {"no context", nullptr},
        {"no global interface registry", &noGlobal},
        {"no component registry", &noComponentRegistry},
        {"no scheduler component", &noScheduler},
        {"component without the scheduler interface", &wrongInterface},
        {"scheduler of revision 0", &revisionTooOld},
    };
    // With nothing found the time unit is 0.0, and a conversion then gives 0 ticks.
    for (Failure const& f : failures) {
        SCOPED_TRACE(f.what);
        EXPECT_EQ(0.0, zg::schedulerTimeUnit(f.context));
        EXPECT_EQ(0u, zg::secondsToSchedulerTicks(1e-6, f.context));
    }
    // Shows that the last row really reached the scheduler and was refused by it, and did not stop
    // at an earlier step.
    EXPECT_GT(oldRevision.lookups, 0);

    // A failed lookup kept nothing: asking again finds the scheduler now
    // registered, not the refused one.
    revisionTooOld.setScheduler(&found);
    // First success of the sequence; it fills the cache. 1e-6 s divided by 1e-12 s per tick gives
    // the 1000000 ticks expected next.
    EXPECT_EQ(1e-12, zg::schedulerTimeUnit(&revisionTooOld));
    EXPECT_EQ(1000000u, zg::secondsToSchedulerTicks(1e-6, &revisionTooOld));

    // From now on that scheduler answers, whatever the context, without a new
    // lookup.
    int const lookupsSoFar = found.lookups;
    // This context holds a scheduler with a different tick, so using it would show up as 1e-6 in
    // place of 1e-12.
    Context another;
    another.setScheduler(&later);
    EXPECT_EQ(1e-12, zg::schedulerTimeUnit(&another));
    EXPECT_EQ(1e-12, zg::schedulerTimeUnit(nullptr));
    // The same context gave 0 among the failures above; now the cached tick gives 2.5e-6 / 1e-12 =
    // 2500000.
    EXPECT_EQ(2500000u, zg::secondsToSchedulerTicks(2.5e-6, &noGlobal));
    EXPECT_EQ(lookupsSoFar, found.lookups);
    EXPECT_EQ(0, later.lookups);
}

}  // namespace
