/*
 * Checks the register block of the secure enclave's system control by bus, by debugger view and
 * through its reset inputs. The rig records the reset output from before the start, so a test on
 * that output must first drain what starting produced. Register values, recorded output levels and
 * messages are compared after each group of steps, and the steps within a test build on the state
 * left by earlier ones.
 */
#include "platform/secure_enclave/Halvo_SE_System_CtrlRegs.h"

#include "tests/platform/secure_enclave/EnclaveRig.h"

#include <gtest/gtest.h>
#include <string>

namespace test_system_ctrl_regs {

using namespace enclave_test;
using Component = Meridan_NMS::Component__Halvo_SE_System_CtrlRegs;
using Factory = Meridan_NMS::Halvo_SE_System_CtrlRegs_ComponentFactoryClass;

/// A system block named "sys", started, a master on its window and its
/// reset output recorded.
class SystemRig : public EnclaveRig<Component, Factory>
{
public:
    explicit SystemRig(zg::Params const& params = zg::Params()) : EnclaveRig(params, "top:sys")
    {
        connectMaster();
        // The recorder is attached before `start`, or the output levels set during start-up would
        // be missing from the log.
        outputs.signal(block->getPort("secenc_reset_out"), "out");
        start();
    }
};

TEST(SystemCtrlRegs, BuildConfigurationFromTheParameters)
{
    struct Case
    {
        char const* rom;
        char const* sram;
        std::uint32_t expected;
    };
    // The expected words fit 8 << SRAM setting in the upper half and 0x10 << ROM setting in the
    // lower. Settings 4 and 7 give 0x0400 and 0x0100; an SRAM setting of 9 is read as 7 and gives
    // 0x0400 too.
    Case const cases[] = {
        {nullptr, nullptr, 0x00800020}, {"4", "7", 0x04000100}, {"0", "0", 0x00080010}, {"1", "9", 0x04000020}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.expected);
        zg::Params params;
        // A null row passes no parameters and so tests the defaults; the two strings are either
        // both set or both null.
        if (c.rom != nullptr)
            params = zg::Params{{"BootROM_config", c.rom}, {"trustedSRAM_config", c.sram}};
        SystemRig rig(params);
        EXPECT_EQ(rig.read(0x0F8), c.expected);
        EXPECT_EQ(rig.viewRead(0x0F8), c.expected);
    }
    // Run-time writes store any value; the register reads them clamped.
    SystemRig rig;
    std::int64_t value = 9;
    EXPECT_EQ(Meridan_NMS::writeGeneratedParameter(rig.block.get(), Component::kType, 0x1000003E, &value), 0);
    EXPECT_EQ(rig.block->trustedSRAM_config, 9u);
    EXPECT_EQ(rig.read(0x0F8), 0x04000020u);
}

TEST(SystemCtrlRegs, RegistersAndTheirWarnings)
{
    SystemRig rig;
    EXPECT_EQ(rig.read(0x030), 0x1u);
    EXPECT_EQ(rig.read(0xFE0), 0x79u);
    std::uint64_t byte = 0;
    EXPECT_EQ(rig.read(0xFE0, byte, 0), 1);
    EXPECT_EQ(byte, 0x79u);
    // Writing all ones shows which bits can be stored: 0x004 keeps only bit 2 and 0x008 only bit
    // 0. The bus write to 0x0F8 is dropped without a message, unlike the debugger's write further
    // down.
    for (std::uint32_t offset : {0x000u, 0x004u, 0x008u, 0x014u, 0x018u, 0x01Cu, 0x020u, 0x030u, 0x0F8u})
        rig.write(offset, 0xFFFFFFFF);
    EXPECT_TRUE(rig.takeMessages().empty());
    std::pair<std::uint32_t, std::uint32_t> const expected[] = {
        {0x000, 0x0}, {0x004, 0x4}, {0x008, 0x1}, {0x014, 0xFFFFFFFF}, {0x020, 0xFFFFFFFF}, {0x030, 0x001F001F}};
    for (auto const& [offset, value] : expected) {
        SCOPED_TRACE(offset);
        EXPECT_EQ(rig.read(offset), value);
    }
    // The low five bits are kept and copied to the upper half: 0x25 & 0x1F is 5, read as
    // 0x00050005. After a reset the upper half is zero until the next write.
    rig.write(0x030, 0x25);
    EXPECT_EQ(rig.read(0x030), 0x00050005u);
    rig.block->controlPort().reset(0);
    EXPECT_EQ(rig.read(0x030), 0x1u);
    rig.write(0x030, 0x1);
    EXPECT_EQ(rig.read(0x030), 0x00010001u);

    rig.write(0xFD0, 0x1);
    rig.write(0xFD4, 0x1);
    EXPECT_EQ(rig.read(0xFD4), 0u);
    EXPECT_EQ(rig.takeMessages(), (Messages{{"sys: Write access error: Invalid address 0xfd0\n", 0},
                                            {"sys: Write access error: Invalid address 0xfd4\n", 0},
                                            {"sys: Read access error: Invalid address 0xfd4\n", 0}}));
    // The debugger's writes return 0 even when refused, so the message is the only sign. At 0xFD0
    // it speaks of a read-only register where the bus reports an invalid address.
    EXPECT_EQ(rig.viewWrite(0xFD0, 0x1), 0);
    EXPECT_EQ(rig.viewWrite(0x0F8, 0x1), 0);
    EXPECT_EQ(rig.takeMessages(), (Messages{{"sysWrite access error: Read only register - 0xfd0\n", 0},
                                            {"sysWrite access error: Read only register - 0xf8\n", 0}}));
}

TEST(SystemCtrlRegs, ResetInputsShareOneState)
{
    SystemRig rig;
    // Start-up alone drives the output Clear twice; taking these entries keeps them out of the
    // later comparisons.
    EXPECT_EQ(rig.outputs.take(), (Log{"out=Clear", "out=Clear"}));
    rig.write(0x008, 0x1);
    rig.write(0x014, 0x1234);
    rig.write(0x004, 0x4);
    // This input sets bit 1 of register 0x000 and clears 0x008, but 0x014 and 0x004 keep what was
    // written.
    rig.input("secenc_watchdog_reset", zg::Signal::Set);
    EXPECT_EQ(rig.read(0x000), 0x2u);
    EXPECT_EQ(rig.read(0x008), 0x0u);
    EXPECT_EQ(rig.read(0x030), 0x1u);
    EXPECT_EQ(rig.read(0x014), 0x1234u);
    EXPECT_EQ(rig.read(0x004), 0x4u);
    EXPECT_EQ(rig.outputs.take(), (Log{"out=Clear", "out=Set"}));
    // The other input going Set while the state is Set: no reset, no bit.
    rig.write(0x008, 0x1);
    rig.input("secenc_reset", zg::Signal::Set);
    EXPECT_EQ(rig.read(0x000), 0x2u);
    EXPECT_EQ(rig.read(0x008), 0x1u);
    EXPECT_TRUE(rig.outputs.take().empty());
    // Clear is only remembered; the next Set resets again.
    rig.input("secenc_watchdog_reset", zg::Signal::Clear);
    EXPECT_TRUE(rig.outputs.take().empty());
    rig.input("secenc_reset", zg::Signal::Set);
    // The cause bits add up: bit 0 from this input joins bit 1 from the watchdog. Only the control
    // port's reset below clears them, along with 0x014.
    EXPECT_EQ(rig.read(0x000), 0x3u);
    EXPECT_EQ(rig.outputs.take(), (Log{"out=Clear", "out=Set"}));
    rig.block->controlPort().reset(0);
    EXPECT_EQ(rig.read(0x000), 0x0u);
    EXPECT_EQ(rig.read(0x014), 0x0u);
}

TEST(SystemCtrlRegs, ResetTracesAtDiagnosticsFour)
{
    SystemRig rig(zg::Params{{"diagnostics", "4"}});
    // Capturing starts after the rig is built, so traces from start-up are not part of the
    // compared text.
    testing::internal::CaptureStdout();
    rig.input("secenc_reset", zg::Signal::Set);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "sys::reset() enter\n"
                                                      "sys::reset() about to trigger composition.reset()\n"
                                                      "sys::reset() leave\n");
}

}  // namespace test_system_ctrl_regs
