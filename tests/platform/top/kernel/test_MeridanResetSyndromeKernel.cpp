// The enclave's reset syndrome as its firmware reads it after the chip reset
// itself: a SoC reset request, the SoC watchdog and the power-on reset button
// reset the platform through the enclave's direct reset, which keeps the
// syndrome and the general-purpose words; the simulation's own reset (the
// engine's, a debugger's) clears them.

#include "tests/platform/top/kernel/PlatformKernelRig.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>

namespace test_meridan_reset_syndrome_kernel {

using meridan_kernel_test::PlatformOnKernel;
using namespace host_blocks_kernel_test;

constexpr char kEnclaveCore[] = "Meridan.se.cpu";

// The enclave's system control registers, chassis registers and SoC
// watchdog, as its core addresses them.
constexpr std::uint64_t kSePwrCtrl = 0x50080008, kSeGp0 = 0x50080014, kSeGp3 = 0x50080020;
constexpr std::uint64_t kSocRstCtrl = 0x5008E008, kSocRstSyn = 0x5008E00C;
constexpr std::uint64_t kWatchdogLoad = 0x5008F000, kWatchdogControl = 0x5008F008, kWatchdogLock = 0x5008FC00;
constexpr std::uint32_t kWatchdogKey = 0x55AA0D70;

class ResetSyndrome : public testing::Test
{
protected:
    void write(std::uint64_t address, std::uint32_t value)
    {
        EXPECT_TRUE(rig.coreWrite(kEnclaveCore, address, value)) << std::hex << address;
    }
    std::uint32_t read(std::uint64_t address) { return rig.coreRead(kEnclaveCore, address); }
    /// The calls the enclave core's power-on reset input has had.
    std::uint64_t coreResets() { return rig.inputs(kEnclaveCore)["poreset.count"]; }
    /// What firmware keeps across a reset, and a bit that a reset clears.
    void prepare()
    {
        write(kSeGp0, 0x600DF00D);
        write(kSeGp3, 0xFEEDC0DE);
        write(kSePwrCtrl, 1);
    }
    /// The chip was reset (the core pulsed, the power bit cleared) and kept
    /// the words and `syndrome`.
    void expectChipReset(std::uint64_t coreResetsBefore, std::uint32_t syndrome)
    {
        EXPECT_GT(coreResets(), coreResetsBefore);
        EXPECT_EQ(0u, read(kSePwrCtrl));
        EXPECT_EQ(0u, read(kSocRstCtrl));
        EXPECT_EQ(syndrome, read(kSocRstSyn));
        EXPECT_EQ(0x600DF00Du, read(kSeGp0));
        EXPECT_EQ(0xFEEDC0DEu, read(kSeGp3));
    }

    PlatformOnKernel rig;
};

TEST_F(ResetSyndrome, SurvivesTheChipsResetsAndNotTheSimulations)
{
    {
        SCOPED_TRACE("SoC reset request");
        prepare();
        std::uint64_t const before = coreResets();
        write(kSocRstCtrl, 0xFFFFFFFF);
        expectChipReset(before, 0x1);
    }
    {
        SCOPED_TRACE("SoC watchdog");
        prepare();
        std::uint64_t const before = coreResets();
        write(kWatchdogLock, kWatchdogKey);
        write(kWatchdogLoad, 1);
        write(kWatchdogControl, 0x3);
        rig.harness.run(picoseconds(kMs));
        expectChipReset(before, 0x9);
    }
    {
        SCOPED_TRACE("power-on reset button");
        prepare();
        std::uint64_t const before = coreResets();
        rig.dashboard().poreset.setValue(zg::Signal::Set);
        rig.dashboard().poreset.setValue(zg::Signal::Clear);
        expectChipReset(before, 0x9);
    }
    {
        SCOPED_TRACE("simulation reset");
        rig.instance.parent().reset(0);
        EXPECT_EQ(0u, read(kSocRstSyn));
        EXPECT_EQ(0u, read(kSeGp0));
        EXPECT_EQ(0u, read(kSeGp3));
    }
}

}  // namespace test_meridan_reset_syndrome_kernel
