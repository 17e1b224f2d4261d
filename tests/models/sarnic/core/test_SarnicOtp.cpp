// The crypto accelerator's lifecycle state and OTP: the state read at
// power-on, the OTP window's rights by state and its write emulation, the
// code port, the key shadow registers and the register-port filter.

#include "tests/models/sarnic/core/CoreRig.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

namespace test_sarnic_otp_detail {

using sarnic_core_test::CoreRig;
namespace reg = sarnic_core_test::reg;

// OTP flag words that select each lifecycle state.
struct StateWords
{
    // Stored at OTP byte offset 0x40, and w84 at 0x84. Both must be in the OTP before the power-on
    // reset, which reads the state from them.
    std::uint32_t w40;
    std::uint32_t w84;
};
constexpr StateWords kCm = {0, 0};
constexpr StateWords kDm = {0xFFFFFFFF, 0x00FFFF00};
// Differs from kDm only in the lowest bit of w84. The lifecycle table below shows the same step:
// with w40 at 0x100, a w84 of 0 gives state 1 and a w84 of 1 gives state 5.
constexpr StateWords kSecure = {0xFFFFFFFF, 0x00FFFF01};

TEST(SarnicOtp, LifecycleStateComesFromTheFlagWords)
{
    struct Case
    {
        std::uint32_t w40;
        std::uint32_t w84;
        std::uint32_t lcs;
    };
    // Both top bits of w84 together give 7 whatever w40 holds, while 0x80000000 alone does not.
    // Otherwise a zero w40 gives 0 even when w84 is 5, and a non-zero w40 leaves the choice
    // between 1 and 5 to w84.
    Case const cases[] = {
        {0, 0, 0},          {0x12345678, 0xC0000000, 7}, {0, 0xC0000000, 7}, {0, 0x00000005, 0},
        {0x00000100, 0, 1}, {0x00000100, 0x80000000, 1}, {0x00000100, 1, 5},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.w40 << " " << c.w84);
        CoreRig<> rig;
        rig.otp.setWord(0x00, 0xDEADBEEF);
        rig.otp.setWord(0x74, 0xFEEDF00D);
        rig.otp.setWord(0x9C, 0x12345678);
        rig.otp.setWord(0x40, c.w40);
        rig.otp.setWord(0x84, c.w84);
        rig.core->onPowerOnReset(true);
        // Comparing the whole vector also proves that one power-on reports the state exactly once.
        EXPECT_EQ(std::vector<std::uint32_t>{c.lcs}, rig.lcs);
        EXPECT_EQ(c.lcs, rig.read(reg::lcsReg) & 7);
        EXPECT_EQ(1u, rig.read(reg::lcsIsValid));
        EXPECT_EQ(1u, rig.read(reg::nvmIsIdle));
        // The low byte of the word at 0x9C, 0x12345678, so it is loaded in every state, unlike the
        // keys below.
        EXPECT_EQ(0x78u, rig.read(reg::gppc));
        // Only the device-manufacture and secure states load the keys.
        bool const keys = c.lcs == 1 || c.lcs == 5;
        EXPECT_EQ(keys ? 0xDEADBEEF : 0u, rig.core->otpKeys().kdr[0]);
        EXPECT_EQ(keys ? 0xFEEDF00D : 0u, rig.core->otpKeys().kce[0]);
    }
}

TEST(SarnicOtp, WindowReadsFollowTheLifecycleState)
{
    struct Case
    {
        char const* name;
        StateWords state;
        std::uint32_t widthDef;
        std::uint32_t offset;
        std::uint32_t expected;
        // Whether the read must reach the OTP model. A refused read is answered by the core itself
        // and leaves the access log empty.
        bool nvmRead;
        bool debug = false;
    };
    // Window offsets are 0x2000 plus the OTP byte offset, so 0x2064 is the word at 0x64. The width
    // counts address bits of 32-bit words: 6 gives 64 words or 256 bytes, 11 gives 2048 words or 8
    // KiB. In Secure the flag words come back masked: 0x00FFFF01 at 0x84 reads as 0x00808001,
    // while DM returns its word whole.
    Case const cases[] = {
        {"key word in Secure", kSecure, 6, 0x2000, 0xFFFFFFFF, false},
        // A debugger reads past the rights, but never the Secure state's keys.
        {"key word in Secure, debug", kSecure, 6, 0x2000, 0xFFFFFFFF, false, true},
        {"Kcp in Secure, debug", kSecure, 6, 0x2064, 0xFFFFFFFF, false, true},
        {"key word in DM, debug", kDm, 6, 0x2000, 0xC0FFEE00, true, true},
        {"user area in Secure, debug", kSecure, 6, 0x20B0, 0xB0B0B0B0, true, true},
        {"key word in CM", kCm, 6, 0x2000, 0xC0FFEE00, true},
        {"manufacturer flags in Secure", kSecure, 6, 0x2040, 0xFF808000, true},
        {"manufacturer flags in CM", kCm, 6, 0x2040, 0, true},
        {"OEM flags in Secure", kSecure, 6, 0x2084, 0x00808001, true},
        {"OEM flags in DM", kDm, 6, 0x2084, 0x00FFFF00, true},
        {"Kcp in DM", kDm, 6, 0x2064, 0x64646464, true},
        {"Kcp in Secure", kSecure, 6, 0x2064, 0xFFFFFFFF, false},
        {"user area in Secure", kSecure, 6, 0x20B0, 0xB0B0B0B0, true},
        {"past a 256-byte window", kSecure, 6, 0x2100, 0x5A5A5A5A, false},
        {"inside an 8 KiB window", kSecure, 11, 0x2100, 0x01000100, true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        CoreRig<> rig;
        rig.core->configure_OTP_ADDR_WIDTH_DEF(c.widthDef);
        rig.otp.setWord(0x00, 0xC0FFEE00);
        rig.otp.setWord(0x64, 0x64646464);
        rig.otp.setWord(0xB0, 0xB0B0B0B0);
        rig.otp.setWord(0x100, 0x01000100);
        rig.powerOn(c.state.w40, c.state.w84);
        // A marker that tells an untouched buffer from a refused key read. Past the window the bus
        // read still succeeds but leaves the marker in place, whereas a closed key word is
        // overwritten with all ones.
        std::uint32_t value = 0x5A5A5A5A;
        EXPECT_TRUE(rig.read(c.offset, value, true, true, c.debug));
        EXPECT_EQ(c.expected, value);
        // Holds only because powerOn leaves the access log empty; otherwise the reads made at
        // reset would count here.
        EXPECT_EQ(c.nvmRead, !rig.otp.accesses.empty());
    }

    // Before the first power-on reset the core takes the OTP for Secure.
    CoreRig<> fresh;
    // Starts at zero so that the all-ones answer must come from the core.
    std::uint32_t value = 0;
    EXPECT_TRUE(fresh.read(reg::otpWindow, value));
    EXPECT_EQ(0xFFFFFFFFu, value);
    EXPECT_TRUE(fresh.otp.accesses.empty());
}

TEST(SarnicOtp, WindowWritesFollowStateAndWriteMode)
{
    struct Step
    {
        std::uint32_t offset;
        std::uint32_t value;
    };
    struct Case
    {
        char const* name;
        StateWords state;
        // 0 stores the new value, 1 XORs it into the old one and 2 ORs it in.
        std::uint32_t writeMode;
        std::vector<Step> writes;
        std::uint32_t otpOffset;
        std::uint32_t expected;
    };
    // Each row names the OTP word to check after its writes, and a refused write leaves that word
    // as it was. Word numbers are byte offsets divided by four, so word 39 is 0x9C. Word 38 runs
    // in XOR mode, where writing 0x0F twice would give 0; the expected 0x0F shows that it ORs. In
    // Secure the OEM flags keep their low byte, so all ones stores 0xFFFFFF01.
    Case const cases[] = {
        {"key word in DM", kDm, 0, {{0x2000, 0x12345678}}, 0x00, 0},
        {"word 17 in DM", kDm, 0, {{0x2044, 0x12345678}}, 0x44, 0x12345678},
        {"key word in CM", kCm, 0, {{0x2000, 0x12345678}}, 0x00, 0x12345678},
        {"user area in Secure", kSecure, 0, {{0x20B0, 0x12345678}}, 0xB0, 0},
        {"XOR twice", kCm, 1, {{0x20B0, 0x0000FFFF}, {0x20B0, 0x0000FFFF}}, 0xB0, 0},
        {"OR twice", kCm, 2, {{0x20B0, 0x0000FFFF}, {0x20B0, 0x0000FFFF}}, 0xB0, 0x0000FFFF},
        {"plain twice", kCm, 0, {{0x20B0, 0x0000FFFF}, {0x20B0, 0x00FF0000}}, 0xB0, 0x00FF0000},
        {"word 34 ORs whatever the mode", kSecure, 0, {{0x2088, 0x0F}, {0x2088, 0xF0}}, 0x88, 0xFF},
        {"word 38 ORs whatever the mode", kSecure, 1, {{0x2098, 0x0F}, {0x2098, 0x0F}}, 0x98, 0x0F},
        {"word 39 in CM, 0xAA", kCm, 0, {{0x209C, 0xAA}}, 0x9C, 0xFF},
        {"word 39 in Secure", kSecure, 0, {{0x209C, 0x12}}, 0x9C, 0},
        {"manufacturer flags in CM", kCm, 0, {{0x2040, 0x00000100}}, 0x40, 0x00000100},
        {"manufacturer flags in DM", kDm, 0, {{0x2040, 0x00000100}}, 0x40, kDm.w40},
        {"OEM flags in Secure", kSecure, 0, {{0x2084, 0xFFFFFFFF}}, 0x84, 0xFFFFFF01},
        {"OEM flags in DM", kDm, 0, {{0x2084, 0xFFFFFFFF}}, 0x84, 0xFFFFFFFF},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        CoreRig<> rig;
        rig.core->configure_OTP_READ_MODIFY_WRITE(c.writeMode);
        rig.powerOn(c.state.w40, c.state.w84);
        for (Step const& step : c.writes)
            EXPECT_TRUE(rig.write(step.offset, step.value));
        // Looks at the OTP model directly, since a read through the window could be masked or
        // refused. The bus write above reports success even when the state forbids the change.
        EXPECT_EQ(c.expected, rig.otp.word(c.otpOffset));
    }

    CoreRig<> rig;
    rig.powerOn();
    rig.write(0x209C, 0xAA);
    EXPECT_EQ(0xFFu, rig.read(reg::gppc));
    // A soft reset takes the general-purpose byte from the last write.
    rig.write(reg::swReset, 1);
    EXPECT_EQ(0xFFu, rig.read(reg::gppc));

    // A write reaching past the window's end writes nothing.
    std::uint8_t const bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Clears the accesses logged by the writes above, so the empty check sees only the next write.
    // That one covers 0x20FC to 0x2103: its first word lies inside the window, yet it must not be
    // stored either.
    rig.forget();
    EXPECT_TRUE(rig.core->onBusWrite(0x20FC, bytes, 8, true, true, false));
    EXPECT_TRUE(rig.otp.accesses.empty());
}

TEST(SarnicOtp, CodePortShowsTheUserAreaToPermittedReads)
{
    struct Case
    {
        char const* name;
        std::uint64_t address;
        bool secure;
        bool privileged;
        std::uint32_t filtering;
        bool ok;
    };
    // Address 0 is OTP offset 0xB0, and the last readable word starts at 0x1F58. With the filter
    // at 0x55 an access must be both secure and privileged; at 0 neither is needed.
    Case const cases[] = {
        {"first byte", 0, true, true, 0x55, true},         {"last word", 0x1F58, true, true, 0x55, true},
        {"past the end", 0x1F5C, true, true, 0x55, false}, {"not secure", 0, false, true, 0x55, false},
        {"not privileged", 0, true, false, 0x55, false},   {"not secure, unfiltered", 0, false, false, 0x00, true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        CoreRig<> rig;
        rig.otp.setWord(0xB0, 0x44332211);
        rig.powerOn();
        rig.write(reg::apbFiltering, c.filtering);
        std::uint8_t data[4] = {};
        EXPECT_EQ(c.ok, rig.core->onCodeRead(c.address, data, 4, c.secure, c.privileged, false));
        if (c.ok && c.address == 0) {
            // Bytes come out lowest first, so 0x44332211 starts with 0x11.
            EXPECT_EQ(0x11, data[0]);
        }
    }
}

TEST(SarnicOtp, KeyShadowsWriteTheirKeyWordsCyclicallyInPermittedStates)
{
    CoreRig<> rig;
    rig.powerOn();
    // Nine writes to an eight-word key: the first eight fill words 0 to 7 with 0x1001 to 0x1008,
    // and the ninth wraps round and replaces word 0 with 0x1009.
    for (std::uint32_t i = 1; i <= 9; ++i)
        rig.write(reg::shadowKdr, 0x1000 + i);
    EXPECT_EQ(0x1009u, rig.otp.word(0x00));
    for (std::uint32_t i = 1; i < 8; ++i)
        EXPECT_EQ(0x1001 + i, rig.otp.word(4 * i));
    // The core's own copy of the key follows the shadow write without another reset, while reading
    // the shadow register gives 0 and not the key.
    EXPECT_EQ(0x1009u, rig.core->otpKeys().kdr[0]);
    EXPECT_EQ(0u, rig.read(reg::shadowKdr));
    rig.write(reg::shadowKcp, 0xABCD);
    EXPECT_EQ(0xABCDu, rig.otp.word(0x64));

    // In Secure the shadows are closed.
    CoreRig<> secure;
    secure.powerOn(kSecure.w40, kSecure.w84);
    secure.write(reg::shadowKdr, 0x1234);
    secure.write(reg::shadowKcp, 0x1234);
    EXPECT_TRUE(secure.otp.accesses.empty());
}

TEST(SarnicOtp, RegisterPortFilterAndFixedReads)
{
    CoreRig<> rig;
    rig.powerOn();
    std::uint32_t value = 0;
    // Either missing right is enough to refuse the access, for reads and writes alike. The debug
    // read below passes with neither.
    EXPECT_FALSE(rig.read(0x930, value, false, true));
    EXPECT_FALSE(rig.read(0x930, value, true, false));
    EXPECT_FALSE(rig.write(0x930, 1, false, true));
    EXPECT_TRUE(rig.read(0x930, value, false, false, true));
    EXPECT_TRUE(rig.read(0x930, value, true, true));

    // The peek has to come first, because it is the bus read that sets the flag: it returns 1 and
    // leaves 1 behind for the second peek.
    EXPECT_EQ(0u, rig.core->peekRegister(reg::aibFuseProgCompleted));
    EXPECT_EQ(1u, rig.read(reg::aibFuseProgCompleted));
    EXPECT_EQ(1u, rig.core->peekRegister(reg::aibFuseProgCompleted));
    EXPECT_EQ(14u, rig.read(reg::nvmDebugStatus));
}

}  // namespace test_sarnic_otp_detail
