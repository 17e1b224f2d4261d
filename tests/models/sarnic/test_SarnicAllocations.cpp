// A program of its own: it counts heap allocations (see AllocationCount.h).
// Register accesses on the register port, refused ones included, and the
// core's transfers allocate nothing while no trace source has a consumer:
// neither the hash steps nor the PKA data port build their run-log texts.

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
    // SHA-256 over SRAM-to-DIN transfers: HASH_CLK_ENABLE, CRYPTO_CTL,
    // HASH_CONTROL.
    rig.bus.attributes(true, true);
    rig.bus.write(0x818, 1);
    rig.bus.write(0x900, 7);
    rig.bus.write(0x7C0, 2);
    auto const round = [&](std::uint32_t n) {
        rig.bus.attributes(n % 2 == 0, true);
        rig.bus.write(reg::contextId, n);
        rig.bus.read(reg::contextId, value);
        rig.bus.read(reg::aesControl, value);
        rig.bus.read(0x13C, value);
        rig.core->dmaAccess(n % 2 == 0, 0x1000, data, 13);
        rig.bus.write(0xC34, 64);  // DIN_SRAM_BYTES_LEN: one hash step
        rig.bus.write(0x0D8, n);   // PKA_SRAM_WDATA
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
    EXPECT_EQ(64u * 11, rig.core->HASH_HASH_CUR_LEN_0.getValue());
}

}  // namespace test_sarnic_allocations_detail
