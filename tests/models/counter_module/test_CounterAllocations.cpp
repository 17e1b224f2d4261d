// A program of its own: it counts heap allocations (see AllocationCount.h).
// Reading the count through the port, both frames and the debug view, and
// requesting a point already passed, allocate nothing while tracing is off.
// (Arming a timer is left out: the test scheduler allocates for each arm.)

#include "tests/models/counter_module/CounterRig.h"
#include "tests/support/AllocationCount.h"

#include <cstdint>
#include <gtest/gtest.h>

namespace test_counter_allocations_detail {

using namespace counter_test;

void round(CounterRig& rig)
{
    std::uint64_t value = 0;
    rig.consumers[0].port.getCounterValue();
    rig.read.read(0x000, value, 3);
    rig.control.read(0x00A, value, 1);
    rig.reg(0x000);
    rig.module->view().RegisterRead(1, &value, false);
    rig.consumers[0].port.requestSignalUpdate(1);
}

TEST(CounterAllocations, ReadsAndPassedPointsAllocateNothing)
{
    CounterRig rig(counterParams({{"has_counter_scaling", "1"}}));
    rig.trace.reset();
    rig.write(0x010, 0x01800000);
    rig.write(0x000, 0x5);
    rig.ticks(100);
    // The first round builds the masters' cached paths.
    round(rig);
    Consumer& timer = rig.consumers[0];
    timer.signalTicks.reserve(100);
    timer.signalCounts.reserve(100);
    AllocationCount count;
    for (int i = 0; i < 20; ++i)
        round(rig);
    EXPECT_EQ(0u, count.stop());
    EXPECT_EQ(21, timer.signalCalls);
    EXPECT_EQ(150u, timer.signalCounts.back());
}

}  // namespace test_counter_allocations_detail
