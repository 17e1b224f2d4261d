/*
 * Checks a NOR flash model through bus accesses: command sequences, block locks, status bits,
 * resets, direct memory access and debugger access. A write is normally a command or the data of a
 * command already begun, and the mode it leaves a block in decides what later reads return. The
 * script table covers the command logic, with a new flash for each script because array, locks and
 * modes persist between accesses. The remaining tests use the same rig for what a script cannot
 * express, such as messages, aborts and whether a read was served from storage.
 */
#include "platform/board_devices/IntelStrataFlashJ3.h"

#include "tests/platform/host_blocks/HostBlockRig.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace test_strata_flash {

using Component = Meridan_NMS::Component__IntelStrataFlashJ3;
using Factory = Meridan_NMS::IntelStrataFlashJ3_ComponentFactoryClass;
using host_blocks_test::Messages;

// Bytes in one erase block. Locks and read modes are tested at multiples of it, so a script that
// touches block n needs a "size" of at least (n + 1) * kBlock.
constexpr std::uint64_t kBlock = 0x40000;

class FlashRig : public host_blocks_test::HostBlockRig<Component, Factory>
{
public:
    // The flash is running when the constructor returns, so messages from start-up are already
    // queued. Tests that compare messages take those first.
    explicit FlashRig(zg::Params const& params = zg::Params()) : HostBlockRig(params, "top:flash")
    {
        // The bus master is connected before start().
        connectMaster("wendra");
        start();
    }
};

// One bus access of a script: a write of `value`, or a read that must give
// `value`; width as log2 of the bytes.
struct Step
{
    // 'w' writes; any other letter is played as a read.
    char op;
    std::uint64_t address;
    // 64 bits wide for the doubleword write: 0x0000009011223344 programs 0x11223344 at 0x20, and
    // its high word 0x90 is then taken as a command.
    std::uint64_t value;
    std::int32_t log2Size = 2;
};

struct ScriptCase
{
    char const* name;
    // An empty list leaves the defaults, with which the scripts stay inside block 0.
    zg::Params params;
    std::vector<Step> steps;
};

// Identifier, query and status words repeat one 16-bit value in both halves, so status 0x80 reads
// as 0x00800080 and a two-byte read gives one copy. Error bits add up until 0x50 clears them: in
// LockSequence a program of a locked block gives 0x82, and a failed unlock of a locked-down block
// then gives 0x92. A buffered write is given its word count less one: 3 means four words, here
// 0x100 to 0x10C, and the command completes with the fourth.
std::vector<ScriptCase> const kScripts = {
    {"UnwrittenArrayReadsTheFillWords", {}, {{'r', 0, 0xE7FF0010}, {'r', 4, 0xE800E800}, {'r', 0x3FFF8, 0xE7FF0010}}},
    {"IdentifierModeOfALockedBlock",
     {{"size", "0x100000"}, {"model_blocklock", "true"}},
     {{'w', 3 * kBlock, 0x90},
      {'r', 3 * kBlock, 0x00890089},
      {'r', 3 * kBlock + 4, 0x00180018},
      {'r', 3 * kBlock + 8, 0x00010001},
      {'r', 2 * kBlock, 0xE7FF0010}}},
    {"IdentifierModeAnswersEveryBlockWithStatusRouting",
     {{"size", "0x100000"}, {"model_blocklock", "true"}, {"enable_read_status_logic", "true"}},
     {{'w', 3 * kBlock, 0x60},
      {'w', 3 * kBlock, 0xD0},
      {'w', 3 * kBlock, 0x90},
      {'r', 3 * kBlock + 8, 0},
      {'r', 2 * kBlock + 8, 0x00010001},
      {'r', 2 * kBlock, 0x00890089},
      {'w', 3 * kBlock, 0xFF},
      {'r', 2 * kBlock, 0xE7FF0010}}},
    {"QueryTableOf64MiB",
     {{"size", "0x4000000"}},
     {{'w', 0, 0x98},
      {'r', 0x40, 0x00510051},
      {'r', 0x44, 0x00520052},
      {'r', 0x48, 0x00590059},
      {'r', 0x27 * 4, 0x00190019},
      {'r', 0x2D * 4, 0x00FF00FF},
      {'r', 0x2E * 4, 0},
      {'r', 0x30 * 4, 0x00020002},
      {'r', 0x100, 0},
      {'r', 0x40, 0x0051, 1},
      {'r', 0x42, 0x0051, 1}}},
    {"SingleProgramThenStatusThenArray",
     {},
     {{'w', 0x10, 0x40},
      {'w', 0x10, 0x12345678},
      {'r', 0x10, 0x00800080},
      {'w', 0x10, 0xFF},
      {'r', 0x10, 0x12345678},
      {'r', 0x14, 0xE800E800}}},
    {"ProgramAndsWithoutUnphysicalWrites",
     {{"unphysical_writes", "false"}},
     {{'w', 0x10, 0x40}, {'w', 0x10, 0x12345678}, {'w', 0, 0xFF}, {'r', 0x10, 0xE7FF0010 & 0x12345678}}},
    {"ProgramToAnotherBlockIsACommand",
     {{"size", "0xC0000"}},
     {{'w', kBlock, 0x40}, {'w', 2 * kBlock, 0x70}, {'r', 2 * kBlock, 0x00800080}, {'r', kBlock, 0xE7FF0010}}},
    {"WideWriteProgramsTheLowWordAndTakesTheHighAsCommand",
     {},
     {{'w', 0x20, 0x40},
      {'w', 0x20, 0x0000009011223344ull, 3},
      {'r', 0, 0x00890089},
      {'w', 0, 0xFF},
      {'r', 0x20, 0x11223344}}},
    {"EraseAtOffsetZeroOnlyAndLocksDoNotStopIt",
     {{"size", "0x80000"}, {"model_blocklock", "true"}},
     {{'w', 0x8, 0x20},
      {'w', 0, 0xFF},
      {'r', 0x8, 0xE7FF0010},
      {'w', kBlock, 0x20},
      {'w', kBlock, 0xFF},
      {'r', kBlock, 0xFFFFFFFF},
      {'r', 2 * kBlock - 4, 0xFFFFFFFF},
      {'r', 0x10, 0xE7FF0010}}},
    {"BufferedWriteCompletes",
     {},
     {{'w', 0, 0xE8},
      {'w', 0, 3},
      {'w', 0x100, 0xA0},
      {'w', 0x104, 0xA1},
      {'w', 0x108, 0xA2},
      {'r', 0, 0x00800080},
      {'w', 0x10C, 0xA3},
      {'w', 0x10C, 0xFF},
      {'r', 0x100, 0xA0},
      {'r', 0x10C, 0xA3}}},
    {"BufferedWriteOverrunStoresNothing",
     {},
     {{'w', 0, 0xE8},
      {'w', 0, 3},
      {'w', 0x100, 0xA0},
      {'w', 0x180, 0xB0},
      {'w', 0, 0xFF},
      {'r', 0x180, 0xE7FF0010},
      {'r', 0x100, 0xA0}}},
    {"BufferedWriteIntoALockedBlockSetsNoStatusBit",
     {{"model_blocklock", "true"}},
     {{'w', 0, 0xE8}, {'w', 0, 0}, {'w', 0x100, 0xA0}, {'r', 0, 0x00800080}, {'w', 0, 0xFF}, {'r', 0x100, 0xE7FF0010}}},
    {"CountByteToAnotherBlockIsACommand",
     {{"size", "0x80000"}},
     {{'w', 0, 0xE8}, {'w', kBlock, 0x90}, {'r', kBlock, 0x00890089}}},
    {"SingleProgramOfALockedBlockSetsBit1",
     {{"model_blocklock", "true"}},
     {{'w', 0, 0x40}, {'w', 0, 0x1}, {'r', 0, 0x00820082}, {'w', 0, 0x50}, {'w', 0, 0x70}, {'r', 0, 0x00800080}}},
    {"LockSequence",
     {{"size", "0x80000"}, {"model_blocklock", "true"}},
     {{'w', 0, 0x60},       {'w', 0, 0xD0},        {'r', 0, 0x00800080},          {'w', 0, 0x40}, {'w', 0, 0x1234},
      {'w', kBlock, 0x40},  {'w', kBlock, 0x1234}, {'r', kBlock, 0x00820082},     {'w', 0, 0x60}, {'w', 0, 0x2F},
      {'w', 0, 0x60},       {'w', 0, 0xD0},        {'r', 0, 0x00920092},          {'w', 0, 0x50}, {'w', 0, 0x90},
      {'r', 8, 0x00020002}, {'w', kBlock, 0x90},   {'r', kBlock + 8, 0x00010001}, {'w', 0, 0xFF}, {'r', 0, 0x1234}}},
    {"LockCommandsChangeNothingWithoutBlockLocking",
     {},
     {{'w', 0, 0x60}, {'w', 0, 0x01}, {'r', 0, 0x00800080}, {'w', 0, 0x90}, {'r', 8, 0}}},
    {"ClearStatusHasNoReadMode", {}, {{'w', 0, 0x50}, {'r', 0, 0xDEADDEAD}, {'w', 0, 0x70}, {'r', 0, 0x00800080}}},
    {"UnknownCommandReadsDeadDead", {}, {{'w', 0, 0xB0}, {'r', 0, 0xDEADDEAD}}},
};

TEST(IntelStrataFlashJ3Test, CommandScripts)
{
    for (ScriptCase const& c : kScripts) {
        SCOPED_TRACE(c.name);
        // Built per script, so that programmed words, locks and status bits of one script cannot
        // reach the next.
        FlashRig rig(c.params);
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            Step const& step = c.steps[i];
            SCOPED_TRACE("step " + std::to_string(i));
            if (step.op == 'w') {
                // Refused programs and unknown commands also return 1 on the bus; the failure
                // shows only in what later reads give.
                EXPECT_EQ(rig.write(step.address, step.value, step.log2Size), 1);
            } else {
                std::uint64_t value = 0;
                EXPECT_EQ(rig.read(step.address, value, step.log2Size), 1);
                // The 64-bit value is compared whole, so a narrow read must leave the upper bits
                // zero: the two-byte query reads expect exactly 0x0051.
                EXPECT_EQ(value, step.value) << std::hex << "0x" << value;
            }
        }
    }
}

// Each piece of state is first moved away from its reset value: block 0 is locked down and in
// identifier mode, block 1 is unlocked and programmed.
TEST(IntelStrataFlashJ3Test, ResetRestoresLocksAndModesButKeepsTheArray)
{
    FlashRig rig(zg::Params{{"model_blocklock", "true"}, {"size", "0x80000"}});
    EXPECT_EQ(rig.write(0, 0x60), 1);
    EXPECT_EQ(rig.write(0, 0x2F), 1);
    // Block 1 must be unlocked before the program below, or 0x55 would not be stored.
    EXPECT_EQ(rig.write(kBlock, 0x60), 1);
    EXPECT_EQ(rig.write(kBlock, 0xD0), 1);
    EXPECT_EQ(rig.write(kBlock, 0x40), 1);
    EXPECT_EQ(rig.write(kBlock, 0x55), 1);
    EXPECT_EQ(rig.write(0, 0x90), 1);
    // Resets the model in place, on the same object, so the array contents can be checked
    // afterwards.
    rig.block->controlPort().reset(0);
    // Two checks in one: the block answers with array data without a 0xFF command, and the
    // programmed word has survived.
    EXPECT_EQ(rig.read(kBlock), 0x55u) << "read-array mode after reset";
    EXPECT_EQ(rig.write(0, 0x90), 1);
    // A locked-down block reads 0x00020002 here in LockSequence; 0x00010001 is the plain lock.
    EXPECT_EQ(rig.read(8), 0x00010001u) << "lock-down cleared, locked again";
    EXPECT_EQ(rig.write(kBlock, 0x90), 1);
    // This block was unlocked before the reset, so the lock bit shows that the lock was restored.
    EXPECT_EQ(rig.read(kBlock + 8), 0x00010001u);
}

TEST(IntelStrataFlashJ3Test, AccessesOfTheWrongShapeAbortOrAreIgnored)
{
    FlashRig rig(zg::Params{{"diagnostics", "2"}});
    // Taking the start-up message here leaves only the two abort messages for the later
    // comparison.
    EXPECT_EQ(rig.takeMessages(), (Messages{{"flash: reset\n", 1}}));
    std::uint64_t value = 0;
    // Status mode gives reads a known value that differs from the array and from identifier mode,
    // so a change of mode would show.
    EXPECT_EQ(rig.write(0, 0x70), 1);
    // Four bytes at address 2 are misaligned and abort. Two bytes at the same address are aligned
    // and return the upper status half, 0x0080.
    EXPECT_EQ(rig.read(2, value, 2), 2);
    EXPECT_EQ(rig.read(2, value, 1), 1);
    EXPECT_EQ(value, 0x80u);
    EXPECT_EQ(rig.write(2, 0x90, 2), 2);
    EXPECT_EQ(rig.read(0), 0x00800080u) << "the misaligned write changed nothing";
    Messages const expected = {{"flash: unaligned read - aborting\n", 0}, {"flash: unaligned write - aborting\n", 0}};
    EXPECT_EQ(rig.takeMessages(), expected);

    FlashRig trapped(zg::Params{{"trapwrite", "true"}});
    // With "trapwrite" the write aborts before it counts as a command: the next read still gives
    // the array word and not 0x00890089.
    EXPECT_EQ(trapped.write(0, 0x90), 2);
    EXPECT_EQ(trapped.read(0), 0xE7FF0010u);
    EXPECT_EQ(trapped.takeMessages(), (Messages{{"flash: write to flash-memory-used-as-ROM trapped\n", 0}}));
}

TEST(IntelStrataFlashJ3Test, DiagnosticMessagesNameTheStates)
{
    // Blocks start locked under "model_blocklock", which is what makes the program below fail.
    FlashRig rig(zg::Params{{"diagnostics", "3"}, {"model_blocklock", "true"}});
    rig.takeMessages();
    EXPECT_EQ(rig.write(0, 0x40), 1);
    // Data for the 0x40 command, although the address differs: it only has to lie in the same
    // block.
    EXPECT_EQ(rig.write(0x10, 0x1), 1);
    EXPECT_EQ(rig.write(0, 0x60), 1);
    // 0x7 is no valid second cycle after 0x60. It is reported twice, once as an unknown
    // instruction and once as an unknown state.
    EXPECT_EQ(rig.write(0, 0x7), 1);
    // The whole 32-bit word is kept as the state, not just its low byte, and the read below
    // reports it as 305419952, which is 0x123456B0.
    EXPECT_EQ(rig.write(0, 0x123456B0), 1);
    EXPECT_EQ(rig.read(0), 0xDEADDEADu);
    // Text, order and severity must all match. The refused program still logs its "done" line
    // after the locked-block message.
    Messages const expected = {
        {"flash: generic write: setting edit_state to 0x40 (NOR_FLASH_BYTE_WORD_PROGRAM)\n", 1},
        {"flash: attempt to write to locked block at 10\n", 0},
        {"flash: single width-4 write of 1 to 10done; setting edit_state to NOR_FLASH_PROGRAM_VERIFY\n", 1},
        {"flash: generic write: setting edit_state to 0x60 (NOR_FLASH_BLOCK_LOCK)\n", 1},
        {"flash: second cycle of lock command; instruction is unknown (0x7)\n", 1},
        {"flash: attempt to set unknown state 0x7\n", 0},
        {"flash: generic write: setting edit_state to 0x123456b0 (Unknown command 0x123456b0)\n", 1},
        {"flash: write has set state machine to an unknown state 123456b0\n", 0},
        {"flash: in unknown read mode 305419952(0x123456b0): returning 0xdeaddead\n", 0},
    };
    EXPECT_EQ(rig.takeMessages(), expected);
}

TEST(IntelStrataFlashJ3Test, SizeOfAPartialBlockIsFatalAndItsLastBlockStaysUsable)
{
    // 0x60000 is one and a half blocks.
    FlashRig rig(zg::Params{{"size", "0x60000"}, {"model_blocklock", "true"}});
    Messages const messages = rig.takeMessages();
    // Guards the access to messages[0] below.
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages[0],
              (std::pair<std::string, int>{
                  "flash: size of flash device (0x60000 bytes) must be a whole number of 0x40000-byte blocks\n", -2}));
    // The half block past the whole one still has its lock entry.
    EXPECT_EQ(rig.write(kBlock, 0x90), 1);
    EXPECT_EQ(rig.read(kBlock + 8), 0x00010001u);
    // The pair 0x20, 0xFF at the start of the block erases it, and the lock does not prevent that.
    EXPECT_EQ(rig.write(kBlock, 0x20), 1);
    EXPECT_EQ(rig.write(kBlock, 0xFF), 1);
    // 0x5FFFC is the last word of the storage, so the erase has covered the half block to its end.
    EXPECT_EQ(rig.read(0x5FFFC), 0xFFFFFFFFu);

    // A size below one block is raised to a full block, 0x20000 to 0x40000, without the message
    // that 0x60000 causes.
    FlashRig raised(zg::Params{{"size", "0x20000"}});
    EXPECT_EQ(raised.block->size, 0x40000u);
    EXPECT_TRUE(raised.takeMessages().empty());
}

// The flag on the generator tells whether the latest read was served straight from storage. In
// identifier mode the model itself must answer, so direct access has to be withdrawn for that
// block alone.
TEST(IntelStrataFlashJ3Test, DirectMemoryGoesWhileABlockLeavesReadArrayModeAndReturnsAfterIt)
{
    FlashRig rig(zg::Params{{"size", "0x80000"}});
    std::uint64_t value = 0;
    ASSERT_EQ(rig.read(kBlock, value), 1);
    EXPECT_TRUE(rig.generator->wasAccessFlagged()) << "array reads are served from storage";
    EXPECT_EQ(rig.write(kBlock, 0x90), 1);
    ASSERT_EQ(rig.read(kBlock, value), 1);
    EXPECT_FALSE(rig.generator->wasAccessFlagged());
    ASSERT_EQ(rig.read(0, value), 1);
    EXPECT_TRUE(rig.generator->wasAccessFlagged()) << "other blocks stay in storage";
    EXPECT_EQ(rig.write(kBlock, 0xFF), 1);
    ASSERT_EQ(rig.read(kBlock, value), 1);
    EXPECT_EQ(value, 0xE7FF0010u);
    // The read before this one checks the data; the flag is checked on this second read after the
    // return to array mode.
    ASSERT_EQ(rig.read(kBlock, value), 1);
    EXPECT_TRUE(rig.generator->wasAccessFlagged()) << "the block is back in storage";
}

TEST(IntelStrataFlashJ3Test, DebuggerWritesBypassTheCommandLogic)
{
    FlashRig rig;
    // The last argument marks a debugger access. The word goes straight into the array, and the
    // next read returns it with no program command and no 0xFF.
    EXPECT_EQ(rig.write(0x40, 0xAABBCCDD, 2, true), 1);
    EXPECT_EQ(rig.read(0x40), 0xAABBCCDDu);
    std::uint8_t unit[8] = {};
    // Eight bytes from the last word of a 0x40000-byte flash: 00 E8 00 E8 from 0x3FFFC, then 10 00
    // FF E7 from offset 0, lowest byte first.
    ASSERT_EQ(rig.block->debugReadMemory(0, 0x3FFFC, 0, unit, 8, false), 0u);
    EXPECT_EQ(unit[0], 0x00) << "0xE800E800 at 0x3FFFC";
    EXPECT_EQ(unit[3], 0xE8);
    EXPECT_EQ(unit[4], 0x10) << "wrapped to offset 0";
}

}  // namespace test_strata_flash
