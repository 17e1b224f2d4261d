// A program of its own: it counts heap allocations (see AllocationCount.h).
// Register accesses and whole policy transitions over the power channel
// allocate nothing while tracing is off.

#include "tests/models/ppu/PpuRig.h"
#include "tests/support/AllocationCount.h"

#include <cstdint>
#include <gtest/gtest.h>

namespace test_ppu_allocations_detail {

using namespace ppu_test;

TEST(PPUAllocations, AccessesAndTransitionsAllocateNothing)
{
    PpuRig rig;
    rig.trace.reset();
    // The first accesses build the master's cached channel.
    for (int round = 0; round < 2; ++round) {
        rig.write(PWPR, 0x8);
        rig.read(PWSR);
        rig.device.port.pactive(0x101);
        rig.device.port.pactive(0x1);
        rig.write(PWPR, 0x0);
        rig.write(ISR, 0xFFFFFFFF);
        rig.read(0xC);
        rig.scheduler.drainCallbacks();
    }
    // One hardware-status report stays pending through the measurement, so
    // the test scheduler's own queue is not part of it.
    rig.write(PWPR, 0x0);

    // The test device records each request; its list must not grow here.
    rig.device.words.reserve(rig.device.words.size() + 64);
    AllocationCount count;
    for (std::uint32_t round = 0; round < 20; ++round) {
        rig.write(PWPR, 0x8);
        rig.read(PWSR);
        rig.device.port.pactive(0x101);
        rig.device.port.pactive(0x1);
        rig.write(PWPR, 0x0);
        rig.write(ISR, 0xFFFFFFFF);
        rig.read(0xC);
    }
    EXPECT_EQ(0u, count.stop());
    EXPECT_EQ(1u, rig.scheduler.pendingCallbacks());
    EXPECT_EQ(0u, rig.read(PWSR));
}

}  // namespace test_ppu_allocations_detail
