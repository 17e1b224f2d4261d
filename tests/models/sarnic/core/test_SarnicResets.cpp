// The crypto accelerator core's resets: the 128-bit parameter texts, the
// power-on reset's lifecycle defaults for debug control, the soft reset and
// what survives it, the debug control unit's locks, the sticky lock bits
// with the fatal-error state, and the access filter's lock pairs.

#include "tests/models/sarnic/core/CoreRig.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace test_sarnic_resets_detail {

using sarnic_core_test::CoreRig;
namespace reg = sarnic_core_test::reg;

// One-time memory words for 0x40 and 0x84 that make the power-on reset report lifecycle state 5,
// Secure. Both are needed together; with neither set the state is 0.
constexpr std::uint32_t kSecureW40 = 0xFFFFFFFF;
constexpr std::uint32_t kSecureW84 = 0x00000001;

// Covers the four 32-bit enable words in ascending output order. Comparing against it checks the
// order of the calls as well as their levels.
std::vector<std::pair<std::uint32_t, bool>> allOutputs(bool level)
{
    std::vector<std::pair<std::uint32_t, bool>> outputs;
    for (std::uint32_t i = 0; i < 128; ++i)
        outputs.emplace_back(i, level);
    return outputs;
}

// Digits fill the value from its right end, least significant word first: 0x123456789 becomes
// {0x23456789, 0x1, 0, 0}. With 33 digits the leftmost one is dropped, and text without a hex
// digit gives 0.
TEST(SarnicResets, ParseHex128TakesTheLast32DigitsAndSkipsTheRest)
{
    struct Case
    {
        std::string text;
        SarnicCore::Word128 value;
    };
    Case const cases[] = {
        {"0x1_0", {16, 0, 0, 0}},
        {"0x" + std::string(33, '1'), {0x11111111, 0x11111111, 0x11111111, 0x11111111}},
        {"", {0, 0, 0, 0}},
        {"0xaBcD ef", {0x00ABCDEF, 0, 0, 0}},
        {"0x0000000000000000ffffffffffffffff", {0xFFFFFFFF, 0xFFFFFFFF, 0, 0}},
        {"0x123456789", {0x23456789, 0x1, 0, 0}},
        {"0xg", {0, 0, 0, 0}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.value, SarnicCore::parseHex128(c.text));
    }
}

// The same core goes through two power-on resets, so the second has to undo the enables set by the
// first and not merely start from zeros.
TEST(SarnicResets, PowerOnAppliesTheStateDefaultsAndClearsWhatAnEarlierStateSet)
{
    CoreRig<> rig;
    rig.core->onPowerOnReset(true);
    EXPECT_EQ(std::vector<std::uint32_t>{0}, rig.lcs);
    EXPECT_EQ(allOutputs(true), rig.dcu);
    struct Case
    {
        std::uint32_t offset;
        std::uint32_t value;
    };
    // The restriction mask defaults to ones in its two low words and zeros in its two high words,
    // while debug enable starts with all four words set.
    Case const cases[] = {
        {reg::dcuEn0, 0xFFFFFFFF},      {reg::dcuEn0 + 4, 0xFFFFFFFF}, {reg::dcuEn0 + 8, 0xFFFFFFFF},
        {reg::dcuEn0 + 12, 0xFFFFFFFF}, {reg::icvMask0, 0xFFFFFFFF},   {reg::icvMask0 + 4, 0xFFFFFFFF},
        {reg::icvMask0 + 8, 0},         {reg::icvMask0 + 12, 0},       {reg::lcsReg, 0},
        {reg::aoLockBits, 0},           {reg::apbFiltering, 0x55},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.offset);
        EXPECT_EQ(c.value, rig.read(c.offset));
    }

    // Now in Secure, whose default is 0: every output goes Clear in order.
    rig.forget();
    rig.otp.setWord(0x40, kSecureW40);
    rig.otp.setWord(0x84, kSecureW84);
    rig.core->onPowerOnReset(true);
    EXPECT_EQ(std::vector<std::uint32_t>{5}, rig.lcs);
    EXPECT_EQ(allOutputs(false), rig.dcu);
    EXPECT_EQ(0u, rig.read(reg::dcuEn0));

    // A mask of 0 drives nothing.
    CoreRig<> masked;
    // Has to be set before the power-on reset, which applies it to the defaults: with no bit let
    // through, the enables read 0 and no output is driven.
    masked.core->configure_DCU_PERMANENT_DISABLE_MASK_VAL_LCS_CM("0x0");
    masked.core->onPowerOnReset(true);
    EXPECT_TRUE(masked.dcu.empty());
    EXPECT_EQ(0u, masked.read(reg::dcuEn0));
}

TEST(SarnicResets, EnablingDebugInSecureRunsASoftResetThatKeepsIt)
{
    CoreRig<> rig;
    rig.powerOn(kSecureW40, kSecureW84);
    // Set after power-on on purpose. The mask register still holds its default, so a soft reset
    // that loaded this value would turn it into 5.
    rig.core->configure_ICV_DCU_RESTRICTION_MASK("0x5");
    // Serves as a witness: a soft reset puts this register back to 0xFFF, so reading that below
    // proves one ran.
    rig.write(reg::imr, 0x7FF);
    rig.write(reg::dcuEn0, 1);
    EXPECT_EQ((std::vector<std::pair<std::uint32_t, bool>>{{0, true}}), rig.dcu);
    EXPECT_EQ(0xFFFu, rig.read(reg::imr));
    EXPECT_EQ(1u, rig.read(reg::dcuEn0));
    EXPECT_EQ(5u, rig.read(reg::lcsReg) & 7);
    // The soft reset does not load the restriction mask.
    EXPECT_EQ(0xFFFFFFFFu, rig.read(reg::icvMask0));
    rig.write(reg::swReset, 1);
    EXPECT_EQ(1u, rig.read(reg::dcuEn0));
    // The explicit soft reset drives output 0 no second time, as its enable did not change.
    EXPECT_EQ(1u, rig.dcu.size());

    // A Secure default that enables a bit runs that soft reset inside the
    // power-on reset, which still loads the restriction mask.
    CoreRig<> enabled;
    // Both values have to be in place before powerOn, which reads them during the reset.
    enabled.core->configure_DEFAULT_DCU_VAL_LCS_SECURE("0x1");
    enabled.core->configure_ICV_DCU_RESTRICTION_MASK("0x5");
    enabled.powerOn(kSecureW40, kSecureW84);
    EXPECT_EQ(1u, enabled.read(reg::dcuEn0));
    EXPECT_EQ(5u, enabled.read(reg::icvMask0));
    EXPECT_EQ(0u, enabled.read(reg::icvMask0 + 4));
}

// A lock bit freezes the enable bit at the same position. Locks add up over writes, so 1 and then
// 2 leave 3.
TEST(SarnicResets, DebugControlLocksKeepTheirBits)
{
    CoreRig<> rig;
    rig.powerOn();
    rig.write(reg::dcuLock0, 1);
    rig.write(reg::dcuLock0, 2);
    EXPECT_EQ(3u, rig.read(reg::dcuLock0));
    // Tries to clear all 32 enables of the word. Bits 0 and 1 are locked and hold, which leaves 3
    // and 30 output calls.
    rig.write(reg::dcuEn0, 0);
    EXPECT_EQ(3u, rig.read(reg::dcuEn0));
    // Outputs 2 to 31 go Clear, 0 and 1 stay Set.
    ASSERT_EQ(30u, rig.dcu.size());
    EXPECT_EQ(std::make_pair(2u, false), rig.dcu.front());
    // Locks and enables survive a soft reset, locks end at power-on.
    rig.write(reg::swReset, 1);
    EXPECT_EQ(3u, rig.read(reg::dcuLock0));
    EXPECT_EQ(3u, rig.read(reg::dcuEn0));
    rig.powerOn();
    EXPECT_EQ(0u, rig.read(reg::dcuLock0));
    EXPECT_EQ(0xFFFFFFFFu, rig.read(reg::dcuEn0));
}

TEST(SarnicResets, LockBitsAreStickyAndTheFatalBitResets)
{
    CoreRig<> rig;
    rig.powerOn();
    // Sets bits 1 to 5 and leaves out bit 0, which would raise the fatal error at once.
    rig.write(reg::aoLockBits, 0x3E);
    rig.write(reg::aoLockBits, 0);
    EXPECT_EQ(0x3Eu, rig.read(reg::aoLockBits));
    EXPECT_FALSE(rig.core->fatalError());

    rig.write(reg::imr, 0x7FF);
    // A second witness next to the interrupt mask: the reset caused by bit 0 clears it.
    rig.write(reg::trngDebugControl, 0x2);
    rig.write(reg::aoLockBits, 1);
    EXPECT_TRUE(rig.core->fatalError());
    EXPECT_EQ(0xFFFu, rig.read(reg::imr));
    // The new bit joins the old ones, 0x3E | 1 = 0x3F, and all of them outlive the reset it
    // triggers.
    EXPECT_EQ(0x3Fu, rig.read(reg::aoLockBits));
    EXPECT_EQ(0u, rig.read(reg::trngDebugControl));
    // The write has no effect while the fatal error lasts; after the power-on below the same write
    // sticks.
    rig.write(reg::trngDebugControl, 0x2);
    EXPECT_EQ(0u, rig.read(reg::trngDebugControl));

    rig.powerOn();
    EXPECT_FALSE(rig.core->fatalError());
    EXPECT_EQ(0u, rig.read(reg::aoLockBits));
    rig.write(reg::trngDebugControl, 0x2);
    EXPECT_EQ(0x2u, rig.read(reg::trngDebugControl));
}

// Bits work in pairs, and a set upper bit locks both. 0x0C locks bits 2 and 3, so writing 0x3F3
// adds the rest and reads 0x3FF. 0x2AA sets the upper bit of all five pairs and blocks the second
// write. Bits above 9 are not kept.
TEST(SarnicResets, FilterPairsLockTogether)
{
    struct Case
    {
        std::uint32_t first;
        std::uint32_t second;
        std::uint32_t reads;
    };
    Case const cases[] = {
        {0x03, 0x00, 0x03},
        {0x0C, 0x3F3, 0x3FF},
        {0x00, 0xFFFFFC00, 0x00},
        {0x2AA, 0x000, 0x2AA},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.first << " " << c.second);
        // A new core per row, because a locked pair would spoil the rows after it.
        CoreRig<> rig;
        rig.powerOn();
        rig.write(reg::apbFiltering, c.first);
        rig.write(reg::apbFiltering, c.second);
        EXPECT_EQ(c.reads, rig.read(reg::apbFiltering));
    }
}

TEST(SarnicResets, SoftResetRestartsShadowsAndDropsIrq)
{
    CoreRig<> rig;
    rig.powerOn();
    rig.write(reg::shadowKdr, 0x11);
    // Consecutive writes to this one register fill consecutive words: 0x11 goes to 0x00 and 0x22
    // to 0x04.
    rig.write(reg::shadowKdr, 0x22);
    rig.write(reg::imr, 0x7FF);
    rig.write(reg::cryptoCtl, 5);
    rig.write(reg::dinSramBytesLen, 4);
    EXPECT_EQ(std::vector<bool>{true}, rig.irq);
    // Only the true level resets; with false the interrupt line sees no change.
    rig.core->onSystemReset(false);
    EXPECT_EQ(std::vector<bool>{true}, rig.irq);
    rig.core->onSystemReset(true);
    EXPECT_EQ((std::vector<bool>{true, false}), rig.irq);
    // The reset moved the shadow position back to the first word, so this replaces 0x11 and leaves
    // 0x22 alone.
    rig.write(reg::shadowKdr, 0x33);
    EXPECT_EQ(0x33u, rig.otp.word(0x00));
    EXPECT_EQ(0x22u, rig.otp.word(0x04));
}

}  // namespace test_sarnic_resets_detail
