// The crypto accelerator's register file: the offset index and its groups,
// the storage rules of the accessors on the registers whose maps say more
// than their access, replaceable accessors with the base still callable, the
// value reset, and the core's construction.

#include "models/sarnic/core/SarnicCore.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace test_sarnic_register_file_detail {

// The walk treats the index as one flat array and takes it group by group, so it checks order,
// names, gaps and lookup in one pass.
TEST(SarnicRegisterFile, IndexHoldsTheSixteenGroupsInOffsetOrder)
{
    std::unique_ptr<SarnicCore> core = SarnicCore::create();
    auto const& index = core->offsetIndex();
    // The group counts in the table below add up to 271 as well, so the loop ends exactly on the
    // last entry. The assertion also has to stop the test before front() and back() touch an empty
    // index.
    ASSERT_EQ(271u, index.size());
    EXPECT_EQ(0x0000u, index.front().offset);
    EXPECT_EQ("PKA_MEMORY_MAP0", index.front().reg->getName());
    EXPECT_EQ(0x1F2Cu, index.back().offset);
    EXPECT_EQ("NVM_OTP_ADDR_WIDTH_DEF", index.back().reg->getName());

    struct Group
    {
        char const* prefix;
        std::uint32_t first;
        std::uint32_t last;
        std::size_t count;
    };
    // A count may be smaller than the offset range suggests. PKA_ spans 0x000 to 0x0F8, which is
    // 63 words, but holds 56 registers, so seven words are holes. AO_ spans 0x1E00 to 0x1E40, 17
    // words for 17 registers, without a hole.
    Group const groups[] = {
        {"PKA_", 0x000, 0x0F8, 56},      {"RNG_", 0x100, 0x1DC, 27},          {"CHACHA_", 0x380, 0x3E8, 27},
        {"AES_", 0x400, 0x524, 39},      {"HASH_", 0x640, 0x7E8, 22},         {"MISC_", 0x810, 0x858, 6},
        {"CC_CTL_", 0x900, 0x930, 4},    {"GHASH_", 0x960, 0x984, 10},        {"HOST_RGF_", 0xA00, 0xA88, 12},
        {"AHB_", 0xB00, 0xB0C, 4},       {"DIN_", 0xC00, 0xC58, 11},          {"DOUT_", 0xD00, 0xD50, 10},
        {"HOST_SRAM_", 0xF00, 0xF08, 3}, {"ID_REGISTERS_", 0xFD0, 0xFFC, 12}, {"AO_", 0x1E00, 0x1E40, 17},
        {"NVM_", 0x1F04, 0x1F2C, 11},
    };
    // Position in the index of the current group's first entry, advanced by each group's count.
    std::size_t next = 0;
    for (Group const& group : groups) {
        SCOPED_TRACE(group.prefix);
        // Guards the subscripts below. No count is 0, so the subtraction cannot wrap.
        ASSERT_LT(next + group.count - 1, index.size());
        EXPECT_EQ(group.first, index[next].offset);
        EXPECT_EQ(group.last, index[next + group.count - 1].offset);
        for (std::size_t k = next; k < next + group.count; ++k) {
            // rfind with position 0 can match only at the start of the name, so 0 means that the
            // name begins with the prefix.
            EXPECT_EQ(0u, index[k].reg->getName().rfind(group.prefix, 0)) << index[k].reg->getName();
            EXPECT_EQ(0u, index[k].offset % 4);
            // k runs over the whole index, so this also compares the first entry of a group with
            // the last of the group before. The strict comparison rules out two entries at one
            // offset.
            if (k > 0) {
                EXPECT_LT(index[k - 1].offset, index[k].offset);
            }
            EXPECT_EQ(index[k].reg, core->findRegister(index[k].offset));
        }
        next += group.count;
    }
    // A hole inside the PKA range, then the word just after the last register.
    EXPECT_EQ(nullptr, core->findRegister(0x0C0));
    EXPECT_EQ(nullptr, core->findRegister(0x1F30));
    EXPECT_EQ(nullptr, core->findRegister(0x2000));
    // The low 32 bits are 0, so a lookup that cut the offset to 32 bits would wrongly return
    // PKA_MEMORY_MAP0.
    EXPECT_EQ(nullptr, core->findRegister(0x100000000ull));
}

// Writes whose stored and read results the register maps give outright.
TEST(SarnicRegisterFile, AccessorsStoreAndShowWhatTheMapSays)
{
    struct Case
    {
        char const* name;
        std::uint32_t offset;
        std::uint32_t before;  // stored before the write
        std::uint32_t written;
        std::uint32_t stored;
        std::uint32_t read;
    };
    // Example for PKA_MEMORY_MAP5: the write replaces bits 10:0 and keeps the rest, so 0x80000001
    // becomes 0x800007FF. The read then shows bits 10:1 only, which gives 0x7FE.
    Case const cases[] = {
        {"AES_AES_CONTROL all ones", 0x4C0, 0, 0xFFFFFFFF, 0xB7C0FDFF, 0xB7C0FDFF},
        {"CC_CTL_CONTEXT_ID keeps bits 31:8", 0x930, 0xAABBCC00, 0x12345678, 0xAABBCC78, 0x78},
        {"CC_CTL_CONTEXT_ID from 0", 0x930, 0, 0x12345678, 0x78, 0x78},
        {"DIN_DIN_CPU_DATA_SIZE write only", 0xC48, 0, 0xFFFFFFFF, 0xFFFF, 0},
        {"CC_CTL_CRYPTO_CTL write only", 0x900, 0, 0xFF, 0x1F, 0},
        {"HOST_RGF_HOST_BOOT ignores writes", 0xA28, 0xFFFFFFFF, 0, 0xFFFFFFFF, 0x7FFFFFEF},
        {"HASH_HASH_VERSION shows bits 15:0", 0x7B0, 0x12345678, 0, 0x12345678, 0x5678},
        {"RNG_RNG_ICR reads 0", 0x108, 0, 0xFFFFFFFF, 0x7FF003F, 0},
        {"PKA_PKA_SRAM_ADDR reads 0", 0x0D4, 0, 0xFFFFFFFF, 0xFFFFFFFF, 0},
        {"PKA_PKA_STATUS ignores writes", 0x088, 0x1000, 0xFFFFFFFF, 0x1000, 0x1000},
        {"PKA_MEMORY_MAP5 bits 10:1", 0x014, 0x80000001, 0xFFFFFFFF, 0x800007FF, 0x7FE},
        {"AES_AES_KEY_0_0 write only", 0x400, 0, 0xDEADBEEF, 0xDEADBEEF, 0},
        {"HOST_RGF_HOST_RGF_ICR bits 11:4", 0xA08, 0, 0xFFFFFFFF, 0xFF0, 0},
    };
    // The register file's own accessors: the model's core replaces some of
    // these (CRYPTO_CTL, RNG_ICR).
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh core for each row, so that no write of an earlier row can influence a later one.
        auto core = std::make_unique<Sarnic_core>();
        ns_Sarnic::IRegister* const reg = core->findRegister(c.offset);
        ASSERT_NE(nullptr, reg);
        // setValue stores the word as given, past the write accessor. That is how registers that
        // ignore writes, such as HOST_RGF_HOST_BOOT, get their starting value.
        reg->setValue(c.before);
        core->writeRegister(c.offset, c.written);
        // getValue shows the raw stored word, while the read by offset below passes through the
        // read accessor and its mask.
        EXPECT_EQ(c.stored, reg->getValue());
        EXPECT_EQ(c.read, core->readRegister(c.offset));
    }
}

TEST(SarnicRegisterFile, ConstantsAfterConstruction)
{
    std::unique_ptr<SarnicCore> core = SarnicCore::create();
    std::uint32_t const identification[] = {0x04, 0, 0, 0, 0xC0, 0xB0, 0x2B, 0, 0x0D, 0xF0, 0x05, 0xB1};
    for (std::uint32_t i = 0; i < 12; ++i) {
        // Runs from 0xFD0 to 0xFFC, one word for each table entry; i = 4 gives 0xFE0, which must
        // read 0xC0.
        std::uint32_t const offset = 0xFD0 + 4 * i;
        SCOPED_TRACE(offset);
        EXPECT_EQ(identification[i], core->readRegister(offset));
        // All ones would show up in the second read if any bit of these registers took a write.
        core->writeRegister(offset, 0xFFFFFFFF);
        EXPECT_EQ(identification[i], core->readRegister(offset));
    }
    EXPECT_EQ(0x00001D0Bu, core->readRegister(0x4C8));
    EXPECT_EQ(0x00012001u, core->readRegister(0x7DC));
    EXPECT_EQ(0x00000FFFu, core->readRegister(0xA04));
    EXPECT_EQ(0xFu, core->readRegister(0x1C0));

    SarnicPKA<ns_Sarnic::IRegister>& pka = core->pka();
    // These four agree with the fields of the reset value of PKA_N_NP_T0_T1_ADDR, 0x000FF820.
    EXPECT_EQ(0u, pka.numbers().N);
    EXPECT_EQ(1u, pka.numbers().NP);
    EXPECT_EQ(30u, pka.numbers().T0);
    EXPECT_EQ(31u, pka.numbers().T1);
    // The sizes are asserted because the checks below index up to the last element.
    ASSERT_EQ(32u, pka.memoryMap().size());
    ASSERT_EQ(8u, pka.lengths().size());
    // Comparing addresses shows that the PKA part refers to the core's own register objects and
    // not to copies.
    EXPECT_EQ(&core->PKA_MEMORY_MAP0, pka.memoryMap()[0]);
    EXPECT_EQ(&core->PKA_MEMORY_MAP31, pka.memoryMap()[31]);
    EXPECT_EQ(&core->PKA_PKA_L7, pka.lengths()[7]);
    EXPECT_EQ(0u, reinterpret_cast<std::uintptr_t>(pka.sram()) % 32);
    for (std::size_t i = 0; i < SarnicPKA<ns_Sarnic::IRegister>::kSramWords; ++i)
        ASSERT_EQ(0u, pka.sram()[i]) << i;
}

/// A core that replaces the read and write of CC_CTL_CONTEXT_ID, as later
/// behaviour does for registers that act on the engines.
class ReplacingCore : public SarnicCore
{
public:
    std::uint32_t get_CONTEXT_ID() override { return 0xC0DE0000 | SarnicCore::get_CONTEXT_ID(); }
    void set_CONTEXT_ID(std::uint32_t value) override
    {
        // The added 1 makes the override visible in storage: 0x41 written is stored as 0x42.
        SarnicCore::set_CONTEXT_ID(value + 1);
        ++writes;
    }
    int writes = 0;
};

TEST(SarnicRegisterFile, AccessByOffsetReachesAReplacedAccessorWhichCanStillStoreThroughTheBase)
{
    ReplacingCore core;
    core.writeRegister(0x930, 0x41);
    EXPECT_EQ(1, core.writes);
    // Read from storage, so the 0xC0DE marker that the replaced read adds does not appear here.
    EXPECT_EQ(0x42u, core.CC_CTL_CONTEXT_ID.getValue());
    EXPECT_EQ(0xC0DE0042u, core.readRegister(0x930));
    // The base read, as a read without side effects sees it.
    EXPECT_EQ(0x42u, core.peekRegister(0x930));
    // Neighbours keep their base behaviour.
    core.writeRegister(0x91C, 1);
    EXPECT_EQ(0u, core.CC_CTL_HASH_BUSY.getValue());
}

TEST(SarnicRegisterFile, OffsetsWithoutRegisterReadZeroAndTakeNoWrite)
{
    std::unique_ptr<SarnicCore> core = SarnicCore::create();
    // The first three lie in holes inside the PKA, RNG and AES ranges. 0x1F00 and 0x1F30 sit
    // directly below and above the NVM group, and the last is the highest aligned 32-bit offset.
    for (std::uint32_t offset : {0x0C0u, 0x13Cu, 0x474u, 0x1F00u, 0x1F30u, 0x1FFCu, 0x2000u, 0xFFFFFFFCu}) {
        SCOPED_TRACE(offset);
        core->writeRegister(offset, 0xFFFFFFFF);
        EXPECT_EQ(0u, core->readRegister(offset));
        EXPECT_EQ(0u, core->peekRegister(offset));
    }
}

TEST(SarnicRegisterFile, ValueResetRestoresEveryResetValueAndKeepsTheFilterFlags)
{
    std::unique_ptr<SarnicCore> core = SarnicCore::create();
    // A value reset copies the configured width into its register, so this sets the same 6 that
    // the register has after construction.
    core->configure_OTP_ADDR_WIDTH_DEF(6);
    for (auto const& entry : core->offsetIndex()) {
        // Inverting changes all 32 bits, so a register that the reset skipped cannot hold its
        // reset value by chance.
        entry.reg->setValue(~entry.reg->getValue());
        // Only one of the two flags is set, so the last loop can tell a reset that clears flags
        // from one that sets them.
        entry.reg->setSecureOnly(true);
    }
    core->resetRegisters();
    EXPECT_EQ(0x000FF820u, core->PKA_N_NP_T0_T1_ADDR.getValue());
    EXPECT_EQ(0x55u, core->AO_AO_APB_FILTERING.getValue());
    EXPECT_EQ(0x5u, core->NVM_LCS_REG.getValue());
    EXPECT_EQ(0xFFFFFFFFu, core->AO_AO_ICV_DCU_RESTRICTION_MASK1.getValue());
    // A reset value of 0 is worth its own check, because the inversion had left this register at
    // all ones.
    EXPECT_EQ(0u, core->AO_AO_ICV_DCU_RESTRICTION_MASK2.getValue());
    for (auto const& entry : core->offsetIndex()) {
        EXPECT_TRUE(entry.reg->isSecureOnly()) << entry.reg->getName();
        EXPECT_FALSE(entry.reg->isPrivilegedOnly()) << entry.reg->getName();
    }
}

TEST(SarnicRegisterFile, OtpAddressWidthReachesItsRegisterAtTheNextValueReset)
{
    std::unique_ptr<SarnicCore> core = SarnicCore::create();
    // Construction runs the base pass only: the register keeps its reset
    // value although nothing is configured yet.
    EXPECT_EQ(6u, core->readRegister(0x1F2C));
    core->configure_OTP_ADDR_WIDTH_DEF(8);
    // Configuring alone changes nothing that software can read; the new width waits for a reset.
    EXPECT_EQ(6u, core->readRegister(0x1F2C));
    // resetCore and resetRegisters both apply the waiting width, so each gets its own value, 8
    // here and 11 below.
    core->resetCore(1);
    EXPECT_EQ(8u, core->readRegister(0x1F2C));
    core->configure_OTP_ADDR_WIDTH_DEF(11);
    core->resetRegisters();
    EXPECT_EQ(11u, core->readRegister(0x1F2C));
}

}  // namespace test_sarnic_register_file_detail
