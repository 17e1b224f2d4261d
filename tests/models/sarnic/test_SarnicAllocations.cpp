// A program of its own: it counts heap allocations (see AllocationCount.h).
// Register accesses on the register port, refused ones included, and the
// core's transfers allocate nothing while no trace source has a consumer.

#include "SarnicRig.h"
#include "tests/support/AllocationCount.h"

#include <cstdint>
#include <gtest/gtest.h>

namespace test_sarnic_allocations_detail {

using namespace sarnic_test;

TEST(SarnicAllocations, AccessesWithIdleSourcesAllocateNothing)
{
    SarnicRig rig;
    rig.trace.reset();
    rig.core->CC_CTL_CONTEXT_ID.setSecureOnly(true);
    // The first round builds the masters' cached channels, one per
    // attribute set and direction.
    std::uint32_t value = 0;
    std::uint8_t data[16] = {};
    auto const round = [&](std::uint32_t n) {
        rig.bus.attributes(n % 2 == 0, true);
        rig.bus.write(reg::contextId, n);
        rig.bus.read(reg::contextId, value);
        rig.bus.read(reg::aesControl, value);
        rig.bus.read(0x13C, value);
        rig.core->dmaAccess(n % 2 == 0, 0x1000, data, 13);
    };
    round(0);
    round(1);
    // The rig's own records must not grow while counting.
    rig.core->busReads.reserve(100);
    rig.core->busWrites.reserve(100);
    rig.dma.accesses.reserve(100);

    AllocationCount count;
    for (std::uint32_t n = 0; n < 20; ++n)
        round(n);
    EXPECT_EQ(0u, count.stop());
    EXPECT_EQ(18u, rig.core->CC_CTL_CONTEXT_ID.getValue());
}

}  // namespace test_sarnic_allocations_detail
