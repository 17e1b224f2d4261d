// The value texts of the registers (what every register trace carries) and
// the register objects' own operations.

#include "models/sarnic/core/SarnicCore.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <string>

namespace test_sarnic_register_texts_detail {

TEST(SarnicRegisterTexts, StoredValuesFieldByField)
{
    struct Case
    {
        std::uint32_t offset;
        std::uint32_t value;
        char const* text;
    };
    // Fields print in decimal, and bits without a field are left out. For OPCODE, 0x12345678
    // splits from bit 0 upwards into 6, 6, 6, 6, 3 and 5 bits: 56, 25, 5, 13, 2 and 2. For
    // MEMORY_MAP0 the field starts at bit 1, so 0x401 shows 512 and 0x1 shows 0.
    Case const cases[] = {
        {0x100, 0x3F,
         "RNG_IMR:[ EHR_VALID_INT_MASK:1 AUTOCORR_ERR_INT_MASK:1 CRNGT_ERR_INT_MASK:1 VN_ERR_INT_MASK:1 "
         "WATCHDOG_INT_MASK:1 RNG_DMA_DONE_INT:1 ]"},
        {0x080, 0x12345678, "OPCODE:[ TAG:56 REG_R:25 REG_B:5 REG_A:13 LEN:2 OPCODE:2 ]"},
        {0x080, 0xFFFFFFFF, "OPCODE:[ TAG:63 REG_R:63 REG_B:63 REG_A:63 LEN:7 OPCODE:31 ]"},
        {0xC2C, 0xC0000010, "SRC_LLI_WORD1:[ BYTES_NUM:16 FIRST:1 LAST:1 ]"},
        {0x000, 0x401, "MEMORY_MAP0:[ MEMORY_MAP0:512 ]"},
        {0x000, 0x1, "MEMORY_MAP0:[ MEMORY_MAP0:0 ]"},
        {0x7CC, 0xFFFFFFFF, "HASH_CUR_LEN_0:[ Length:4294967295 ]"},
        {0xFD4, 0xFFFFFFFF, "PIDRESERVED0:[ ]"},
        {0xFDC, 0, "PIDRESERVED2:[ ]"},
        {0x1F14, 5,
         "LCS_REG:[ LCS_REG:5 ERROR_KDR_ZERO_CNT:0 ERROR_PROV_ZERO_CNT:0 ERROR_KCE_ZERO_CNT:0 "
         "ERROR_KPICV_ZERO_CNT:0 ERROR_KCEICV_ZERO_CNT:0 ]"},
        {0x380, 0x235,
         "CHACHA_CONTROL_REG:[ CHACHA_OR_SALSA:1 INIT_FROM_HOST:0 CALC_KEY_FOR_POLY1305:1 KEY_LEN:0 "
         "NUM_OF_ROUNDS:3 RESET_BLOCK_CNT:1 USE_IV_96BIT:0 ]"},
        // Bit 4 has no field in the status register.
        {0x104, 0x10,
         "RNG_ISR:[ EHR_VALID:0 AUTOCORR_ERR:0 CRNGT_ERR:0 VN_ERR:0 RNG_DMA_DONE:0 RESEEDING_DONE:0 "
         "INSTANTIATION_DONE:0 FINAL_UPDATE_DONE:0 OUTPUT_READY:0 RESEED_CNTR_FULL:0 RESEED_CNTR_TOP_40:0 "
         "PRNG_CRNGT_ERR:0 REQ_SIZE:0 KAT_ERR:0 WHICH_KAT_ERR:0 ]"},
        {0x4C8, 0x1D0B,
         "AES_HW_FLAGS:[ SUPPORT_256_192_KEY:1 AES_LARGE_RKEK:1 DPA_CNTRMSR_EXIST:0 CTR_EXIST:1 ONLY_ENCRYPT:0 "
         "USE_SBOX_TABLE:0 USE_5_SBOXES:1 AES_SUPPORT_PREV_IV:0 aes_tunnel_exists:1 SECOND_REGS_SET_EXIST:1 "
         "DFA_CNTRMSR_EXIST:1 ]"},
        {0xA7C, 0x3,
         "HOST_CC_IS_IDLE:[ HOST_CC_IS_IDLE:1 HOST_CC_IS_IDLE_EVENT:1 SYM_IS_BUSY:0 AHB_IS_IDLE:0 NVM_ARB_IS_IDLE:0 "
         "NVM_IS_IDLE:0 FATAL_WR:0 RNG_IS_IDLE:0 PKA_IS_IDLE:0 CRYPTO_IS_IDLE:0 ]"},
        {0x7C0, 0xF, "HASH_CONTROL:[ MODE_0_1:3 MODE_3:1 ]"},
        {0x138, 0xF, "TRNG_DEBUG_CONTROL:[ VNC_BYPASS:1 TRNG_CRNGT_BYPASS:1 AUTO_CORRELATE_BYPASS:1 ]"},
        {0x1F08, 0xE, "NVM_DEBUG_STATUS:[ NVM_SM:7 ]"},
        {0x3C0, 1, "CHACHA_SW_RESET:[ CHACH_SW_RESET:1 ]"},
        {0x900, 0xFFFFFFFF, "CRYPTO_CTL:[ MODE:31 ]"},
        {0x1E3C, 0xAB, "AO_CC_GPPC:[ AO_CC_GPPC:171 ]"},
    };
    // One core serves all rows, since setValue replaces the whole word and nothing of an earlier
    // row remains.
    std::unique_ptr<SarnicCore> core = SarnicCore::create();
    for (Case const& c : cases) {
        ns_Sarnic::IRegister* const reg = core->findRegister(c.offset);
        // The offset goes into the message because the register's name is not available when the
        // lookup fails.
        ASSERT_NE(nullptr, reg) << c.offset;
        SCOPED_TRACE(reg->getName());
        // Stores past the write accessor, so that registers which ignore writes, such as
        // PIDRESERVED0, also hold the value of their row.
        reg->setValue(c.value);
        EXPECT_EQ(c.text, reg->toString());
    }
}

TEST(SarnicRegisterTexts, TheBootFlagsNeverShowBitsFourAndThirtyOne)
{
    std::unique_ptr<SarnicCore> core = SarnicCore::create();
    // Exactly bits 31 and 4 are set. If either belonged to a printed field, that field would show
    // a value other than 0.
    core->HOST_RGF_HOST_BOOT.setValue(0x80000010);
    std::string const text = core->HOST_RGF_HOST_BOOT.toString();
    EXPECT_EQ(0u, text.rfind("HOST_BOOT:[ SYNTHESIS_CONFIG:0 LARGE_RKEK_LOCAL:0 HASH_IN_FUSES_LOCAL:0 "
                             "EXT_MEM_SECURED_LOCAL:0 RKEK_ECC_EXISTS_LOCAL_N:0 SRAM_SIZE_LOCAL:0 ",
                             0))
        << text;
    // Covers the fields between the checked beginning and end: no field may print a value that
    // starts with 1.
    EXPECT_EQ(std::string::npos, text.find(":1"));
    // The expected ending is 21 characters long, including the leading space, which makes sure the
    // field name is matched from its start.
    EXPECT_EQ(" AES_EXISTS_LOCAL:0 ]", text.substr(text.size() - 21));
}

TEST(SarnicRegisterTexts, AKeyReadsZeroWhileItsTextShowsTheStoredWord)
{
    std::unique_ptr<SarnicCore> core = SarnicCore::create();
    // Written by offset, through the accessor, to show that a normal write does reach storage.
    core->writeRegister(0x400, 0xDEADBEEF);
    EXPECT_EQ(0u, core->readRegister(0x400));
    // 3735928559 is 0xDEADBEEF in decimal. The text is built from the stored word, so the mask of
    // the read accessor does not hide it.
    EXPECT_EQ("AES_KEY_0_0:[ AES_KEY_0_0:3735928559 ]", core->AES_AES_KEY_0_0.toString());
}

TEST(SarnicRegisterTexts, ATypeWritesTheTextOfAValueOfItsOwn)
{
    // The form the hash engine's log uses: a value that no register holds.
    ns_Sarnic::HASH::HASH_XOR_DIN_t_tmpl_namespace::HASH_XOR_DIN_t_with_accessors value;
    // Gives the value a defined content before it is printed.
    value.setRaw(0);
    ns_Sarnic::HASH::HASH_CUR_LEN_1_t_tmpl_namespace::HASH_CUR_LEN_1_t_with_accessors length;
    length.set_Length(64);
    std::ostringstream text;
    // The stream operator writes the same form as a register's toString, so both can be mixed with
    // plain text in one line.
    text << " XOR DATA IN = " << value << " len = " << length;
    EXPECT_EQ(" XOR DATA IN = HASH_XOR_DIN:[ HASH_XOR_DATA:0 ] len = HASH_CUR_LEN_1:[ Length:64 ]", text.str());
}

TEST(SarnicRegisterObject, KeepsEveryBitSetAndResetsToItsConstructionValue)
{
    std::unique_ptr<SarnicCore> core = SarnicCore::create();
    ns_Sarnic::IRegister& busy = core->AES_AES_BUSY;
    // The register's name carries the group prefix, AES_AES_BUSY, while its value text below
    // starts with AES_BUSY alone.
    EXPECT_EQ("AES_AES_BUSY", busy.getName());
    EXPECT_EQ("AES engine active.", busy.getDescription());
    // The register has one field of one bit, yet the object keeps all 32 bits. Masking is left to
    // the accessors, and the text picks out bit 0.
    busy.setValue(0xFFFFFFFF);
    EXPECT_EQ(0xFFFFFFFFu, busy.getValue());
    EXPECT_EQ("AES_BUSY:[ AES_BUSY:1 ]", busy.toString());
    // The flags are independent of the value and of each other.
    busy.setSecureOnly(true);
    EXPECT_TRUE(busy.isSecureOnly());
    EXPECT_FALSE(busy.isPrivilegedOnly());
    EXPECT_EQ(0xFFFFFFFFu, busy.getValue());
    // reset returns the value it has just restored, which the next line confirms from storage.
    EXPECT_EQ(0u, busy.reset());
    EXPECT_EQ(0u, busy.getValue());
    // reset touches the value only; the flag set above survives it.
    EXPECT_TRUE(busy.isSecureOnly());

    // A register with a reset value other than 0 shows that reset goes back to the construction
    // value and does not simply clear the word.
    ns_Sarnic::IRegister& numbers = core->PKA_N_NP_T0_T1_ADDR;
    numbers.setValue(0);
    // The four fields are 5 bits wide and start at bit 0: 1 << 5 is 0x20, 30 << 10 is 0x7800 and
    // 31 << 15 is 0xF8000, together 0xFF820.
    EXPECT_EQ(0x000FF820u, numbers.reset());
    EXPECT_EQ("N_NP_T0_T1_ADDR:[ N_VIRTUAL_ADDR:0 NP_VIRTUAL_ADDR:1 T0_VIRTUAL_ADDR:30 T1_VIRTUAL_ADDR:31 ]",
              numbers.toString());
}

}  // namespace test_sarnic_register_texts_detail
