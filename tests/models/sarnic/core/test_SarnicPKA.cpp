// The crypto accelerator's public-key accelerator through its registers:
// the command word and status word, operand windows over the SRAM, the
// arithmetic on the bignum library, the logic operations and shifts, the
// SRAM data port, and the refusals (clock off, unsupported opcodes, operands
// outside the SRAM, failed library calls) that must change nothing.

#include "models/sarnic/core/SarnicCore.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace test_sarnic_pka_detail {

using Words = std::vector<std::uint32_t>;

// The map registers of R0 to R31 fill offsets 0x000 to 0x07C, one word each at 4 * r, so these
// offsets start right after them.
constexpr std::uint32_t kOpcode = 0x080;
constexpr std::uint32_t kNumbers = 0x084;
constexpr std::uint32_t kStatus = 0x088;
constexpr std::uint32_t kSwReset = 0x08C;
// Size register 0 holds an operand size in bits. Commands built by Rig::run leave the size field 0
// and so select it.
constexpr std::uint32_t kL0 = 0x090;
constexpr std::uint32_t kPipeReady = 0x0B0;
constexpr std::uint32_t kDone = 0x0B4;
constexpr std::uint32_t kSramAddr = 0x0D4;
constexpr std::uint32_t kSramWdata = 0x0D8;
constexpr std::uint32_t kSramRdata = 0x0DC;
constexpr std::uint32_t kSramRaddr = 0x0E4;
constexpr std::uint32_t kClock = 0x81C;

/// The first SRAM word of virtual register r in the rig's map.
constexpr std::uint32_t W(std::uint32_t r)
{
    // Sixteen words give each register 512 bits, so a 64-bit or 128-bit result plus an extra limb
    // cannot reach the next register. R31 ends at word 511, well inside the 1536 words, and each
    // start is even, as the map registers require.
    return 16 * r;
}

/// A core with the PKA clock on, register r mapped to word W(r) and the run
/// log collected as "<type> <text>".
struct Rig
{
    // A fresh core per Rig matters: many cases load only the low words of an operand and count on
    // the rest of the SRAM reading 0.
    std::unique_ptr<SarnicCore> core = SarnicCore::create();
    std::vector<std::string> log;

    Rig()
    {
        // The callback holds this, so a Rig has to stay at the address where it was built for as
        // long as the core can log.
        core->setRunLog(
            [this](bool type, char const* text) { log.push_back((type ? "1 " : "0 ") + std::string(text)); });
        // With the clock off a command is dropped with a log line, so run() depends on this write.
        core->writeRegister(kClock, 1);
        for (std::uint32_t r = 0; r < 32; ++r)
            core->writeRegister(4 * r, W(r));
    }
    // Stores straight into the SRAM array, which neither logs nor moves the data port's address.
    // The caller keeps word + values.size() within the SRAM; nothing here checks it.
    void put(std::uint32_t word, Words const& values)
    {
        for (std::size_t i = 0; i < values.size(); ++i)
            core->pka().sram()[word + i] = values[i];
    }
    // Copies n words out, so a snapshot stays valid while later commands change the SRAM.
    Words get(std::uint32_t word, std::size_t n) const
    {
        std::uint32_t const* sram = core->pka().sram();
        return Words(sram + word, sram + word + n);
    }
    /// Runs one command with size register 0; the status it leaves.
    std::uint32_t run(std::uint32_t op, std::uint32_t a, std::uint32_t b, std::uint32_t r, std::uint32_t tag = 0)
    {
        // Opcode from bit 27, then the 6-bit fields A, B and R and the tag; bits 24 to 26 stay 0
        // for size register 0. ADD R1, R2 to R3 is 4 << 27 | 1 << 18 | 2 << 12 | 3 << 6 =
        // 0x200420C0. Values from 32 up in a register field set its bit 5: in ADD, B = 33 is the
        // immediate 1, and R = 33 discards the sum.
        core->writeRegister(kOpcode, op << 27 | a << 18 | b << 12 | r << 6 | tag);
        return core->readRegister(kStatus);
    }
};

// Operands in the order run() takes them. The tag names the accumulator register for the
// multiply-accumulate opcodes and extends the count for shifts; elsewhere it is 0.
struct Command
{
    std::uint32_t op, a, b, r, tag;
};

struct Case
{
    char const* name;
    // Written to size register 0 before any command runs. It need not be a multiple of 64: 100
    // bits works on 128.
    std::uint32_t bits;
    // Pairs of a first word and the values stored from there, least significant word first. Words
    // not listed keep their initial 0, which is how a case gets a zero divisor or modulus.
    std::vector<std::pair<std::uint32_t, Words>> before;
    std::vector<Command> commands;
    // The lists may run longer than the result. The extra words then check that the command wrote
    // nothing past its window, as in {0, 0, 0, 0, 7} for the 100-bit sum.
    std::vector<std::pair<std::uint32_t, Words>> after;
    // Status after the last command alone: the opcode from bit 16 up, the flags below it.
    std::uint32_t status;
    // The complete log expected, so an empty list demands that the commands log nothing.
    std::vector<std::string> log;
};

// Shared by the arithmetic and logic tables. Each case gets its own Rig, so flags and SRAM
// contents cannot leak from one row to the next and rows may be reordered freely.
void runCases(std::vector<Case> const& cases)
{
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        // Has to come before the commands, which take their operand size from this register when
        // they run.
        rig.core->writeRegister(kL0, c.bits);
        for (auto const& [word, values] : c.before)
            rig.put(word, values);
        // Overwritten by each command, so a two-command case shows what the second one keeps or
        // clears. ALU_OUT_ZERO outlasts a nonzero sum, while a good division clears DIV_BY_ZERO.
        std::uint32_t status = 0;
        for (Command const& k : c.commands)
            status = rig.run(k.op, k.a, k.b, k.r, k.tag);
        EXPECT_EQ(c.status, status) << std::hex << status;
        for (auto const& [word, values] : c.after) {
            SCOPED_TRACE(word);
            // Reads back as many words as the case lists, so the length of the list sets how far
            // the check reaches.
            EXPECT_EQ(values, rig.get(word, values.size()));
        }
        EXPECT_EQ(c.log, rig.log);
    }
}

// These numbers return in the status word: ADD gives 4 << 16 = 0x00040000 and REDUCTION 27 << 16 =
// 0x001B0000, with flags added below. A failed library call still reports its opcode.
constexpr std::uint32_t kAdd = 4, kSub = 5, kModAdd = 6, kModSub = 7, kMulLow = 16, kModMul = 17, kModMulN = 18,
                        kModExp = 19, kDiv = 20, kModInv = 21, kMulHigh = 23, kModMlac = 24, kModMlacNr = 25,
                        kReduction = 27;
// Two of these words make 2^64 - 1, the largest 64-bit operand. Adding 1 leaves both words 0 and
// sets 0x200, but not ALU_OUT_ZERO, since the carry counts as part of the sum.
constexpr std::uint32_t kOnes = 0xFFFFFFFF;

// Plain results fill the size rounded up to 64-bit limbs; the modular products, MODEXP and
// REDUCTION clear one limb more. MODMULN and MODMLACNR put the residue in T0 and the residue plus
// N in R: 4 x 4 = 16 mod 5 leaves 1 in T0 and 6 in R. DIV writes the quotient to R and the
// remainder over A, so 17 / 5 gives 3 and 2. MODINV turns B into 1, as 3 x 5 = 15 is 1 mod 7. A
// failed call leaves its operands and R as they were.
TEST(SarnicPkaArithmetic, ResultsFlagsAndStatusWords)
{
    // N is R0 and T0 is R30 (the numbers after construction).
    runCases({
        {"ADD carry: the sum 2^64 is not zero",
         64,
         {{W(1), {kOnes, kOnes}}, {W(2), {1, 0}}},
         {{kAdd, 1, 2, 3, 0}},
         {{W(3), {0, 0}}},
         0x00040200,
         {}},
        {"ADD of 0 and immediate 0 sets ALU_OUT_ZERO, later sums keep it",
         64,
         {{W(2), {1, 0}}},
         {{kAdd, 1, 32, 3, 0}, {kAdd, 2, 33, 3, 0}},
         {{W(3), {2, 0}}},
         0x00041000,
         {}},
        {"ADD over 100 bits works on two limbs",
         100,
         {{W(1), {kOnes, kOnes, kOnes, kOnes}}, {W(2), {1, 0, 0, 0}}, {W(3), {9, 9, 9, 9, 7}}},
         {{kAdd, 1, 2, 3, 0}},
         {{W(3), {0, 0, 0, 0, 7}}},
         0x00040200,
         {}},
        {"ADD with REG_R bit 5 stores nothing but sets the flags",
         64,
         {{W(1), {0xAAAA, 0xAAAA}}},
         {{kAdd, 2, 32, 32 + 1, 0}},
         {{W(1), {0xAAAA, 0xAAAA}}},
         0x00041000,
         {}},
        {"SUB 5 - 7",
         64,
         {{W(1), {5, 0}}, {W(2), {7, 0}}},
         {{kSub, 1, 2, 3, 0}},
         {{W(3), {0xFFFFFFFE, kOnes}}},
         0x00050900,
         {}},
        {"SUB 7 - 7",
         64,
         {{W(1), {7, 0}}, {W(2), {7, 0}}, {W(3), {5, 5}}},
         {{kSub, 1, 2, 3, 0}},
         {{W(3), {0, 0}}},
         0x00051200,
         {}},
        {"SUB 0 - B reads B at the full size",
         128,
         {{W(2), {0, 0, 1, 0}}},
         {{kSub, 32, 2, 3, 0}},
         {{W(3), {0, 0, kOnes, kOnes}}},
         0x00050900,
         {}},
        {"MODSUB 3 - 5 mod 7",
         64,
         {{W(0), {7, 0}}, {W(1), {3, 0}}, {W(2), {5, 0}}},
         {{kModSub, 1, 2, 3, 0}},
         {{W(3), {5, 0}}},
         0x00070000,
         {}},
        {"MODADD by a zero modulus stores nothing",
         64,
         {{W(1), {3, 0}}, {W(2), {5, 0}}, {W(3), {0x33, 0x33}}},
         {{kModAdd, 1, 2, 3, 0}},
         {{W(3), {0x33, 0x33}}},
         0x00060000,
         {"1 pka_add_op: mbedtls_mpi_mod_mpi failed. Error code -12."}},
        {"MULLOW of (2^64-1)^2 keeps the word after R's window",
         64,
         {{W(1), {kOnes, kOnes}}, {W(3), {9, 9, 0x77}}},
         {{kMulLow, 1, 1, 3, 0}},
         {{W(3), {1, 0, 0x77}}},
         0x00100000,
         {}},
        {"MULHIGH of (2^64-1)^2",
         64,
         {{W(1), {kOnes, kOnes}}},
         {{kMulHigh, 1, 1, 3, 0}},
         {{W(3), {0xFFFFFFFE, kOnes}}},
         0x00170000,
         {}},
        {"MULHIGH of 1 by 1 over 256 bits",
         256,
         {{W(1), {1}}, {W(3), {5, 5, 5, 5, 5, 5, 5, 5}}},
         {{kMulHigh, 1, 1, 3, 0}},
         {{W(3), {0, 0, 0, 0, 0, 0, 0, 0}}},
         0x00170000,
         {}},
        {"MODMUL 3 x 4 mod 7",
         64,
         {{W(0), {7, 0}}, {W(1), {3}}, {W(2), {4}}},
         {{kModMul, 1, 2, 3, 0}},
         {{W(3), {5, 0, 0, 0}}},
         0x00110000,
         {}},
        {"MODMULN 4 x 4 mod 5: above 3N, T0 takes the residue",
         64,
         {{W(0), {5, 0}}, {W(1), {4}}, {W(30), {9, 9, 9, 9}}},
         {{kModMulN, 1, 1, 3, 0}},
         {{W(3), {6, 0, 0, 0}}, {W(30), {1, 0, 9, 9}}},
         0x00120000,
         {}},
        {"MODMULN 3 x 4 mod 5: between 2N and 3N, lifted by N too",
         64,
         {{W(0), {5, 0}}, {W(1), {3}}, {W(2), {4}}},
         {{kModMulN, 1, 2, 3, 0}},
         {{W(3), {7, 0, 0, 0}}, {W(30), {2, 0}}},
         0x00120000,
         {}},
        {"MODMLAC 3 x 4 + 5 mod 7",
         64,
         {{W(0), {7, 0}}, {W(1), {3}}, {W(2), {4}}, {W(4), {5}}},
         {{kModMlac, 1, 2, 3, 4}},
         {{W(3), {3, 0, 0, 0}}},
         0x00180000,
         {}},
        {"MODMLACNR 3 x 4 + 5 mod 7 stays below 2N",
         64,
         {{W(0), {7, 0}}, {W(1), {3}}, {W(2), {4}}, {W(4), {5}}},
         {{kModMlacNr, 1, 2, 3, 4}},
         {{W(3), {10, 0, 0, 0}}, {W(30), {3, 0}}},
         0x00190000,
         {}},
        {"DIV 17 / 5",
         64,
         {{W(1), {17, 0}}, {W(2), {5, 0}}},
         {{kDiv, 1, 2, 3, 0}},
         {{W(3), {3, 0}}, {W(1), {2, 0}}},
         0x00140000,
         {}},
        {"DIV by 0 keeps R and A and says so",
         64,
         {{W(1), {17, 0}}, {W(3), {0x33, 0x33}}},
         {{kDiv, 1, 2, 3, 0}},
         {{W(3), {0x33, 0x33}}, {W(1), {17, 0}}},
         0x00144000,
         {"1 pka_division_op: mbedtls_mpi_div_mpi failed. Error code -12."}},
        {"DIV by 0 then by 5 clears DIV_BY_ZERO",
         64,
         {{W(1), {17, 0}}, {W(4), {5, 0}}},
         {{kDiv, 1, 2, 3, 0}, {kDiv, 1, 4, 32 + 3, 0}},
         {{W(3), {0, 0}}, {W(1), {2, 0}}},
         0x00140000,
         {"1 pka_division_op: mbedtls_mpi_div_mpi failed. Error code -12."}},
        {"MODINV 3 mod 7",
         64,
         {{W(0), {7, 0}}, {W(2), {3, 0}}},
         {{kModInv, 33, 2, 3, 0}},
         {{W(3), {5, 0, 0}}, {W(2), {1, 0}}},
         0x00150000,
         {}},
        {"MODINV without an inverse keeps R and B",
         64,
         {{W(0), {4, 0}}, {W(2), {2, 0}}, {W(3), {0x33, 0x33}}},
         {{kModInv, 33, 2, 3, 0}},
         {{W(3), {0x33, 0x33}}, {W(2), {2, 0}}},
         0x00158000,
         {"1 pka_modinv_op: mbedtls_mpi_inv_mod failed. Error code -14."}},
        {"MODINV with REG_A other than 33",
         64,
         {{W(0), {7, 0}}, {W(2), {3, 0}}},
         {{kModInv, 1, 2, 3, 0}},
         {{W(3), {0, 0}}, {W(2), {3, 0}}},
         0x00150000,
         {"1 Invaid Operation for MODINV instr"}},
        {"MODEXP 4^13 mod 497",
         64,
         {{W(0), {497, 0}}, {W(1), {4}}, {W(2), {13}}},
         {{kModExp, 1, 2, 3, 0}},
         {{W(3), {445, 0, 0, 0}}},
         0x00130000,
         {}},
        {"MODEXP by an even modulus stores nothing",
         64,
         {{W(0), {496, 0}}, {W(1), {4}}, {W(2), {13}}, {W(3), {0x33}}},
         {{kModExp, 1, 2, 3, 0}},
         {{W(3), {0x33, 0}}},
         0x00130000,
         {"1 pka_modexp_op: mbedtls_mpi_exp_mod failed. Error code -4."}},
        {"REDUCTION of 2^64 + 3 mod 7 clears R's top limb",
         64,
         {{W(0), {7}}, {W(1), {3, 0, 1}}, {W(3), {9, 9, 9, 9, 9}}},
         {{kReduction, 1, 0, 3, 0}},
         {{W(3), {5, 0, 0, 0, 9}}},
         0x001B0000,
         {}},
    });
}

// A refused command still puts its opcode in the status word, but the flags, the SRAM and the
// result window stay as the command before left them.
TEST(SarnicPkaArithmetic, OperandsOutsideTheSramChangeNothing)
{
    // The flags set by a first command must survive the refused one.
    struct Refused
    {
        char const* name;
        // Start word given to R3 in place of W(3). At 1534 a two-word sum would just fit, but a
        // 64-bit modular product takes four words and would end at 1537. The last row uses the
        // same register as a source, which shows that reads are bounded too.
        std::uint32_t mapR3;
        Command command;
    };
    // The register rows depend on the opcode. ADD takes 32 and up as immediates, but MULLOW
    // refuses 40 as an operand, and XOR refuses 33 as a result although 32 selects its compare
    // form.
    Refused const cases[] = {
        {"result window past word 1535", 1536, {kAdd, 1, 2, 3, 0}},
        {"modular window one limb longer", 1534, {kModMul, 1, 2, 3, 0}},
        {"operand register 40", W(3), {kMulLow, 40, 2, 3, 0}},
        {"accumulator register 33", W(3), {kModMlac, 1, 2, 3, 33}},
        {"logic result with bit 5", W(3), {10, 1, 2, 33, 0}},
        {"shift of a window past the end", 1536, {12, 3, 0, 1, 0}},
    };
    for (Refused const& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.core->writeRegister(kL0, 64);
        // Replaces the mapping the Rig constructor made, so it has to follow construction.
        rig.core->writeRegister(4 * 3, c.mapR3);
        rig.put(W(0), {7, 0});
        rig.put(W(1), {5, 0});
        rig.put(W(2), {7, 0});
        // Nonzero marks in the last six words, so a result cut off at the end of the SRAM would
        // show up as a change.
        rig.put(1530, {1, 2, 3, 4, 5, 6});
        // 5 - 7 borrows and sets 0x900, the flags the refused command must keep. The result goes
        // to R4, away from the remapped R3. A failure stops the test here, because the status
        // check below would mean nothing without these flags.
        ASSERT_EQ(0x00050900u, rig.run(kSub, 1, 2, 4));
        // Taken after the subtraction, which itself writes R4, and covering all 1536 words so that
        // a stray write anywhere is caught.
        Words const sram = rig.get(0, 1536);
        std::uint32_t const status = rig.run(c.command.op, c.command.a, c.command.b, c.command.r, c.command.tag);
        // Opcode from the refused command, flags from the subtraction: for MODMUL 17 << 16 | 0x900
        // = 0x00110900.
        EXPECT_EQ((c.command.op << 16) | 0x900, status) << std::hex << status;
        EXPECT_EQ(sram, rig.get(0, 1536));
        EXPECT_EQ(std::vector<std::string>{"1 PKA operand outside PKA SRAM"}, rig.log);
    }
}

// A shift moves by 32 * tag + B + 1 bits: B = 3 with tag 1 is 36, B = 31 with tag 3 is 128. In the
// logic operations B from 32 up is the immediate B - 32. AND with 30 clears bit 0 and keeps the
// other bits, and XOR with 31 inverts the whole window. OR 1 and XOR 3 change the low word and
// keep the higher one, while AND with 6 zeroes it. Result 63 for AND and 32 for XOR store nothing
// and set ALU_OUT_ZERO on a zero outcome.
TEST(SarnicPkaLogic, WordOperationsAndShifts)
{
    // The digit in a shift's name is the bit shifted in: SHL0 by 4 turns 0x12345678 into
    // 0x23456780, SHL1 into 0x2345678F.
    constexpr std::uint32_t kAnd = 8, kOr = 9, kXor = 10, kShr0 = 12, kShr1 = 13, kShl0 = 14, kShl1 = 15;
    // Status words: the opcode, and ALU_OUT_ZERO where a test or compare set it.
    runCases({
        {"SHR0 by 1", 64, {{W(1), {3, 0x80000000}}}, {{kShr0, 1, 0, 2, 0}}, {{W(2), {1, 0x40000000}}}, 0x000C0000, {}},
        {"SHR1 by 1", 64, {{W(1), {3, 0x80000000}}}, {{kShr1, 1, 0, 2, 0}}, {{W(2), {1, 0xC0000000}}}, 0x000D0000, {}},
        {"SHL0 by 4",
         64,
         {{W(1), {0x12345678, 0x9ABCDEF0}}},
         {{kShl0, 1, 3, 2, 0}},
         {{W(2), {0x23456780, 0xABCDEF01}}},
         0x000E0000,
         {}},
        {"SHL1 by 4",
         64,
         {{W(1), {0x12345678, 0x9ABCDEF0}}},
         {{kShl1, 1, 3, 2, 0}},
         {{W(2), {0x2345678F, 0xABCDEF01}}},
         0x000F0000,
         {}},
        {"SHR0 by 32 in place",
         128,
         {{W(1), {1, 2, 3, 4}}},
         {{kShr0, 1, 31, 1, 0}},
         {{W(1), {2, 3, 4, 0}}},
         0x000C0000,
         {}},
        {"SHL0 by 36 in place",
         128,
         {{W(1), {1, 2, 3, 4}}},
         {{kShl0, 1, 3, 1, 1}},
         {{W(1), {0, 0x10, 0x20, 0x30}}},
         0x000E0000,
         {}},
        {"SHR1 by 128 leaves fill words",
         64,
         {{W(1), {1, 2}}},
         {{kShr1, 1, 31, 2, 3}},
         {{W(2), {kOnes, kOnes}}},
         0x000D0000,
         {}},
        {"AND clear bit 0", 64, {{W(1), {0xF, 1}}}, {{kAnd, 1, 62, 2, 0}}, {{W(2), {0xE, 1}}}, 0x00080000, {}},
        {"AND bit test, bit clear", 64, {{W(1), {0xB, 0}}}, {{kAnd, 1, 36, 63, 0}}, {{W(1), {0xB, 0}}}, 0x00081000, {}},
        {"AND bit test, bit set", 64, {{W(1), {0xC, 0}}}, {{kAnd, 1, 36, 63, 0}}, {{W(1), {0xC, 0}}}, 0x00080000, {}},
        {"AND clears R5", 64, {{W(5), {7, 7, 7}}}, {{kAnd, 5, 32, 5, 0}}, {{W(5), {0, 0, 7}}}, 0x00080000, {}},
        {"AND with another immediate keeps A[0] AND imm",
         64,
         {{W(1), {0xFF, 0xFF}}},
         {{kAnd, 1, 32 + 6, 2, 0}},
         {{W(2), {6, 0}}},
         0x00080000,
         {}},
        {"AND of two windows",
         64,
         {{W(1), {0xF0F0, 0xFF}}, {W(2), {0xFF00, 0x0F}}},
         {{kAnd, 1, 2, 3, 0}},
         {{W(3), {0xF000, 0x0F}}},
         0x00080000,
         {}},
        {"OR immediate 1", 64, {{W(1), {0x10, 2}}}, {{kOr, 1, 33, 2, 0}}, {{W(2), {0x11, 2}}}, 0x00090000, {}},
        {"XOR compare equal windows", 64, {{W(1), {1, 2}}, {W(2), {1, 2}}}, {{kXor, 1, 2, 32, 0}}, {}, 0x000A1000, {}},
        {"XOR compare, last word differs",
         64,
         {{W(1), {1, 2}}, {W(2), {1, 3}}},
         {{kXor, 1, 2, 32, 0}},
         {},
         0x000A0000,
         {}},
        {"XOR compare with immediate 5, equal", 64, {{W(1), {5, 0}}}, {{kXor, 1, 37, 32, 0}}, {}, 0x000A1000, {}},
        {"XOR compare with immediate 5, high word set",
         64,
         {{W(1), {5, 1}}},
         {{kXor, 1, 37, 32, 0}},
         {},
         0x000A0000,
         {}},
        {"XOR NOT",
         64,
         {{W(1), {0, 0xFFFF0000}}},
         {{kXor, 1, 63, 2, 0}},
         {{W(2), {kOnes, 0x0000FFFF}}},
         0x000A0000,
         {}},
        {"XOR immediate in place", 64, {{W(1), {6, 9}}}, {{kXor, 1, 35, 1, 0}}, {{W(1), {5, 9}}}, 0x000A0000, {}},
    });
}

// One Rig runs through the whole test, so every step starts from the flags, registers and SRAM the
// steps before it left; their order matters.
TEST(SarnicPkaRegisters, CommandStatusAndClock)
{
    Rig rig;
    // A new core's status register reads with the ALU_OUT_ZERO bit set, yet the first command
    // below reports no flag. The register's initial value and the flags that commands carry
    // forward are separate state.
    EXPECT_EQ(0x00001000u, rig.core->readRegister(kStatus));
    EXPECT_EQ(1u, rig.core->readRegister(kDone));
    EXPECT_EQ(1u, rig.core->readRegister(kPipeReady));

    EXPECT_EQ(0x00160000u, rig.run(22, 0, 0, 0));
    EXPECT_EQ(std::vector<std::string>{"1 PKA command not supported"}, rig.log);
    // Emptied so that the log comparison further down sees the clock message alone.
    rig.log.clear();

    // A zero sum sets ALU_OUT_ZERO; opcode 0 keeps it until the flags are
    // reset, which leaves the status register as it was.
    rig.core->writeRegister(kL0, 64);
    // R1 is still 0 here, and B = 32 is the immediate 0.
    EXPECT_EQ(0x00041000u, rig.run(kAdd, 1, 32, 2));
    EXPECT_EQ(0x00001000u, rig.run(0, 0, 0, 0));
    rig.core->writeRegister(kSwReset, 1);
    EXPECT_EQ(0x00001000u, rig.core->readRegister(kStatus));
    // Only the next command copies the cleared flags into the status register; with opcode 0 the
    // whole word becomes 0.
    EXPECT_EQ(0u, rig.run(0, 0, 0, 0));
    EXPECT_EQ(1u, rig.core->readRegister(kDone));

    // Clock off: the command word, the status and the SRAM stay.
    rig.put(W(1), {5, 0});
    // Read while the clock is on, to prove that the write below never reaches the register.
    std::uint32_t const word = rig.core->readRegister(kOpcode);
    rig.core->writeRegister(kClock, 0);
    // R1 plus the immediate 1 into R2. Had it run, R2 would hold 6 instead of the 0 left by the
    // earlier sum.
    rig.core->writeRegister(kOpcode, kAdd << 27 | 1 << 18 | 33 << 12 | 2 << 6);
    EXPECT_EQ(word, rig.core->readRegister(kOpcode));
    EXPECT_EQ(0u, rig.core->readRegister(kStatus));
    EXPECT_EQ((Words{0, 0}), rig.get(W(2), 2));
    EXPECT_EQ(std::vector<std::string>{"1 PKA operation ignored as PKA Clock is Disabled"}, rig.log);
    rig.core->writeRegister(kClock, 1);
    // The same command with the clock back on: 5 + 1 = 6, with no carry and no zero flag, so the
    // status is the bare opcode.
    EXPECT_EQ(0x00040000u, rig.run(kAdd, 1, 33, 2));
    EXPECT_EQ((Words{6, 0}), rig.get(W(2), 2));

    // N comes from N_NP_T0_T1_ADDR; a map register keeps bits 10:1, so an
    // odd start is rounded down.
    rig.core->writeRegister(kNumbers, 0xFFFF8005);
    EXPECT_EQ(0x000F8005u, rig.core->readRegister(kNumbers));
    // 0x123 is odd and maps R5 to 0x122, where the modulus 7 is stored next. 3 - 5 = -2 then comes
    // out as 5.
    rig.core->writeRegister(4 * 5, 0x123);
    rig.put(0x122, {7, 0});
    rig.put(W(1), {3, 0});
    rig.put(W(2), {5, 0});
    EXPECT_EQ(0x00070000u, rig.run(kModSub, 1, 2, 3));
    EXPECT_EQ((Words{5, 0}), rig.get(W(3), 2));
}

// The port has one address for writes and another for reads. Each access inside the SRAM moves its
// address on by one word and logs a line.
TEST(SarnicPkaSramPort, WordsLogsAndTheEndOfTheSram)
{
    Rig rig;
    rig.core->writeRegister(kSramAddr, 0);
    for (std::uint32_t v : {1u, 2u, 3u})
        rig.core->writeRegister(kSramWdata, v);
    EXPECT_EQ((Words{1, 2, 3}), rig.get(0, 3));
    // Looks at the register object itself, since a bus read of the address returns 0, as checked
    // below.
    EXPECT_EQ(3u, rig.core->PKA_PKA_SRAM_ADDR.getValue());
    EXPECT_EQ((std::vector<std::string>{"0  Write : Address = 0 data = 1", "0  Write : Address = 1 data = 2",
                                        "0  Write : Address = 2 data = 3"}),
              rig.log);
    for (std::uint32_t offset : {kSramAddr, kSramWdata, kSramRaddr})
        EXPECT_EQ(0u, rig.core->readRegister(offset));

    rig.log.clear();
    rig.core->writeRegister(kSramAddr, 1535);
    rig.core->writeRegister(kSramWdata, 0xDEADBEEF);
    // The address is now 1536, one past the end. This write is dropped without a log line, and the
    // address neither advances nor wraps to 0.
    rig.core->writeRegister(kSramWdata, 0x12345678);
    EXPECT_EQ(1536u, rig.core->PKA_PKA_SRAM_ADDR.getValue());
    EXPECT_EQ(0xDEADBEEFu, rig.get(1535, 1)[0]);
    rig.core->writeRegister(kSramRaddr, 1535);
    EXPECT_EQ(0xDEADBEEFu, rig.core->readRegister(kSramRdata));
    // The first read moved the address to 1536, so this one returns 0, logs nothing and leaves the
    // address there.
    EXPECT_EQ(0u, rig.core->readRegister(kSramRdata));
    EXPECT_EQ(1536u, rig.core->PKA_PKA_SRAM_RADDR.getValue());
    // Addresses and data are logged in hex without padding: 1535 appears as 5ff.
    EXPECT_EQ((std::vector<std::string>{"0  Write : Address = 5ff data = deadbeef",
                                        "0  Read : Address = 5ff data = deadbeef"}),
              rig.log);

    // A 256-bit number loaded through the port is operand R0 (the port
    // works with the PKA clock off).
    rig.core->writeRegister(kClock, 0);
    // A word index, not a byte offset. R0 is mapped to the same word 64 below, so the eight words
    // written here become its value.
    rig.core->writeRegister(kSramAddr, 64);
    for (std::uint32_t v : {kOnes, kOnes, kOnes, kOnes, kOnes, kOnes, kOnes, 0x7FFFFFFFu})
        rig.core->writeRegister(kSramWdata, v);
    rig.core->writeRegister(kClock, 1);
    rig.core->writeRegister(0, 64);
    rig.core->writeRegister(kL0, 256);
    // R0 holds 2^255 - 1. Adding the immediate 1 carries through seven full words and gives 2^255,
    // which still fits in 256 bits, so no carry flag appears.
    EXPECT_EQ(0x00040000u, rig.run(kAdd, 0, 33, 1));
    EXPECT_EQ((Words{0, 0, 0, 0, 0, 0, 0, 0x80000000u}), rig.get(W(1), 8));
}

}  // namespace test_sarnic_pka_detail
