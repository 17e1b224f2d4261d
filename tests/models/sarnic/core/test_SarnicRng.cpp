// The crypto accelerator's random number generator: sampling on demand, its
// interrupt through the core's irq, its reset, its DMA into the SRAM, and
// the reproducible seeding.

#include "tests/models/sarnic/core/CoreRig.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace test_sarnic_rng_detail {

using sarnic_core_test::CoreRig;
namespace reg = sarnic_core_test::reg;

// Reading ehrData5, the last word, is what draws the next sample, so the order of the reads below
// matters. With the source off, the words and the valid flag read 0 even though a seed is set.
TEST(SarnicRng, SamplesRefillAfterTheLastWordWhileTheSourceIsOn)
{
    CoreRig<> rig;
    rig.core->configure_RNG_SEED(7);
    EXPECT_EQ(0u, rig.read(reg::ehrData5));
    EXPECT_EQ(0u, rig.read(reg::trngValid));
    EXPECT_EQ(0u, rig.read(reg::ehrData0));

    rig.write(reg::rndSourceEnable, 1);
    EXPECT_EQ(1u, rig.read(reg::trngValid));
    EXPECT_EQ(1u, rig.read(reg::rngIsr));
    std::uint32_t const first = rig.read(reg::ehrData5);
    // The peek shows the refilled word without drawing another, which is why the bus read after it
    // still returns the same value.
    std::uint32_t const refill = rig.core->peekRegister(reg::ehrData5);
    EXPECT_EQ(refill, rig.read(reg::ehrData5));
    EXPECT_NE(first, refill);

    // Off again: the words stay as they are.
    rig.write(reg::rndSourceEnable, 0);
    // With the source on, this read would have replaced the word, and the second read would then
    // differ from it.
    std::uint32_t const held = rig.read(reg::ehrData5);
    EXPECT_EQ(held, rig.read(reg::ehrData5));
}

TEST(SarnicRng, InterruptMaskClearAndReset)
{
    CoreRig<> rig;
    // A set bit masks. 0xBFF leaves only bit 10 open, the 0x400 that irr shows below, and 0x3E
    // leaves only bit 0 of the generator's own sources open.
    rig.write(reg::imr, 0xBFF);
    rig.write(reg::rngImr, 0x3E);
    EXPECT_TRUE(rig.irq.empty());
    rig.write(reg::rndSourceEnable, 1);
    EXPECT_EQ(std::vector<bool>{true}, rig.irq);
    EXPECT_EQ(0x400u, rig.read(reg::irr));

    rig.write(reg::rngIcr, 1);
    EXPECT_EQ((std::vector<bool>{true, false}), rig.irq);
    // The clear also zeroes the generator's mask, while the sample itself stays valid.
    EXPECT_EQ(0u, rig.read(reg::rngImr));
    EXPECT_EQ(0u, rig.read(reg::rngIsr));
    EXPECT_EQ(1u, rig.read(reg::trngValid));

    // With every RNG source unmasked, the DMA's done bit raises it again;
    // the generator's reset drops it and leaves the mask 0.
    rig.write(reg::rngDmaEnable, 1);
    EXPECT_EQ((std::vector<bool>{true, false, true}), rig.irq);
    rig.write(reg::rngSwReset, 1);
    EXPECT_EQ((std::vector<bool>{true, false, true, false}), rig.irq);
    EXPECT_EQ(0u, rig.read(reg::rngImr));
    EXPECT_EQ(0u, rig.read(reg::trngValid));
    EXPECT_EQ(0u, rig.read(reg::rngIsr));
}

TEST(SarnicRng, DmaWritesTheWordsThatFitInTheSram)
{
    struct Case
    {
        std::uint32_t address;
        std::uint32_t samples;
        std::uint32_t written;
    };
    // Four words from 0x7F0 end at 0x800, so the other four of the eight are dropped. A word at
    // 0x7FE would cross that end and is not written at all.
    Case const cases[] = {{0x100, 0, 0}, {0x100, 3, 3}, {0x7F0, 8, 4}, {0x7FE, 1, 0}};
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.address << " " << c.samples);
        CoreRig<> rig;
        std::memset(rig.core->sram(), 0xEE, SarnicCore::kSramBytes);
        rig.write(reg::rngDmaSramAddr, c.address);
        rig.write(reg::rngDmaSamplesNum, c.samples);
        rig.write(reg::rngDmaEnable, 1);
        std::uint32_t changed = 0;
        for (std::uint32_t at = 0; at < SarnicCore::kSramBytes; at += 4) {
            std::uint32_t word = 0;
            std::memcpy(&word, rig.core->sram() + at, sizeof word);
            // rand never gives 0xEEEEEEEE: it is above RAND_MAX's 31 bits.
            if (word != 0xEEEEEEEE)
                ++changed;
        }
        EXPECT_EQ(c.written, changed);
        // The status holds the count asked for, not the count written: 8 samples give 0x40
        // although 4 fit. The done bit 0x20 rises even for 0 samples.
        EXPECT_EQ(c.samples << 3, rig.read(reg::rngDmaStatus));
        EXPECT_EQ(0x20u, rig.read(reg::rngIsr));
    }
}

TEST(SarnicRng, TheSameSeedGivesTheSameSamples)
{
    std::uint32_t samples[2] = {};
    for (std::uint32_t& sample : samples) {
        CoreRig<> rig;
        rig.core->configure_RNG_SEED(1234);
        rig.write(reg::rngDmaSamplesNum, 2);
        rig.write(reg::rngDmaEnable, 1);
        rig.write(reg::rndSourceEnable, 1);
        // Reading the last word forces a refill, so the word compared comes from a later sample
        // than the one the enable made.
        rig.read(reg::ehrData5);
        sample = rig.read(reg::ehrData0);
    }
    EXPECT_EQ(samples[0], samples[1]);
}

}  // namespace test_sarnic_rng_detail
