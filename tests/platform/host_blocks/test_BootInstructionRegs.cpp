/*
 * Exercises the boot instruction registers over a bus master and through a debugger view, checking
 * the status, the stored value and the logged messages. BootRig joins a labelled master to the
 * block, starts it and drops the start-up messages, so a test sees what its own accesses caused.
 * The tests build on one rule: a register takes one write, from the accepted master, until a reset
 * gives it another. Statuses are 1 for an access that was served and 2 for an abort. Tables of
 * cases cover refused writes and the read widths, with a fresh rig for each case.
 */
#include "platform/host_blocks/Halvo_Boot_InstructionRegs.h"

#include "tests/platform/host_blocks/HostBlockRig.h"
#include "tests/support/PortInspection.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace test_boot_instruction_regs {

using namespace host_blocks_test;
using Component = Meridan_NMS::Component__Halvo_Boot_InstructionRegs;
using Factory = Meridan_NMS::Halvo_Boot_InstructionRegs_ComponentFactoryClass;

/// Boot registers started with `params`; the master labels its accesses
/// with the 16-bit master id `master`.
class BootRig : public HostBlockRig<Component, Factory>
{
public:
    // The master is connected and labelled before the start, so a test's first access already
    // carries the right id. Taking the messages last leaves the log empty for exact comparisons.
    explicit BootRig(zg::Params const& params = zg::Params(), std::uint32_t master = 0)
        : HostBlockRig(params, "top:bir")
    {
        connectMaster();
        label(master);
        start();
        takeMessages();
    }
    // The id sits in the upper half of the label and the lower half is all ones, so master 6
    // becomes 0x0006FFFF. Calling this again in mid-test changes who the next access comes from.
    void label(std::uint32_t master) { generator->setMasterId(master << 16 | 0xFFFF); }
    // Drives the reset input from a signal that lives for this call alone. It is disconnected
    // before it goes out of scope, so the block's port keeps no link to a dead signal.
    void poreset(zg::Signal::State state)
    {
        zg::Signal driver;
        zg::Port::connectToWithResult(&driver, block->getPort("poreset"));
        driver.setValue(state);
        driver.disconnectFrom(block->getPort("poreset"));
    }
};

TEST(BootRegistersTest, EachRegisterTakesOneWriteAndItsAliasesFollow)
{
    BootRig rig;
    EXPECT_EQ(rig.write(0x000, 0x12345678), 1);
    EXPECT_EQ(rig.write(0x00C, 0xCAFE), 1);
    // The four offsets are 0x10 apart and show the same register; 0x03C likewise shows 0x00C, as
    // 0x03C - 0x030 = 0x00C.
    for (std::uint32_t offset : {0x000u, 0x010u, 0x020u, 0x030u})
        EXPECT_EQ(rig.read(offset), 0x12345678u) << std::hex << offset;
    EXPECT_EQ(rig.read(0x03C), 0xCAFEu);
    // The second write aborts, and the first value must survive it.
    EXPECT_EQ(rig.write(0x000, 0x1), 2);
    EXPECT_EQ(rig.read(0x000), 0x12345678u);
    EXPECT_EQ(rig.takeMessages(),
              (Messages{{"bir: Write access error : Attempt to write register more than once at 0x0\n", 0}}));
    // The debugger view follows the same aliases: 0x014 shows 0x004, which was not written and
    // reads 0, and 0x02C shows 0x00C.
    EXPECT_EQ(rig.viewRead(0x014), 0u);
    EXPECT_EQ(rig.viewRead(0x02C), 0xCAFEu);
}

struct RefusedWriteCase
{
    char const* name;
    std::uint32_t offset;
    // Access width as a power of two in bytes: 1 is a half word, 2 a word.
    std::int32_t log2Size;
    // Null means that the write aborts without a message.
    char const* message;
};

std::vector<RefusedWriteCase> const kRefusedWrites = {
    {"ReadOnlyAlias", 0x010, 2, "bir: Write access error : Read Only register at 0x10\n"},
    {"Identification", 0xFE0, 2, "bir: Write access error : Read Only register at 0xfe0\n"},
    {"Reserved", 0x100, 2, "bir: Write access error : Reserved space at 0x100\n"},
    {"ReservedIdentificationGap", 0xFD4, 2, "bir: Write access error : Reserved space at 0xfd4\n"},
    {"HalfWord", 0x004, 1, nullptr},
    {"Misaligned", 0x006, 2, nullptr},
};

TEST(BootRegistersTest, RefusedWritesAbortAndChangeNothing)
{
    for (RefusedWriteCase const& c : kRefusedWrites) {
        SCOPED_TRACE(c.name);
        // A new rig for each case, because the write to 0x004 below spends that register's one
        // write.
        BootRig rig;
        EXPECT_EQ(rig.write(c.offset, 0x55, c.log2Size), 2);
        EXPECT_EQ(rig.takeMessages(), (c.message != nullptr ? Messages{{c.message, 0}} : Messages{}));
        // The refusal used up nothing: the register still takes its write.
        EXPECT_EQ(rig.write(0x004, 0x77), 1);
        EXPECT_EQ(rig.read(0x004), 0x77u);
    }
}

TEST(BootRegistersTest, OnlyTheWritingMasterIsAccepted)
{
    // RW_ACCESS names the accepted writer. Master 6 is turned away without using up the write, so
    // master 5 can still store 0x2 afterwards.
    BootRig rig(zg::Params{{"RW_ACCESS", "5"}}, 6);
    EXPECT_EQ(rig.write(0x004, 0x1), 2);
    EXPECT_EQ(rig.takeMessages(),
              (Messages{{"bir: Write access error : Attempt to write by master id=6at addr=0x4\n", 0}}));
    rig.label(5);
    EXPECT_EQ(rig.write(0x004, 0x2), 1);
    EXPECT_EQ(rig.read(0x004), 0x2u);
    // Reads are served for every master, whatever RO_ACCESS says.
    rig.label(9);
    EXPECT_EQ(rig.read(0x004), 0x2u);
    EXPECT_EQ(rig.read(0xFFC), 0xB1u);
}

TEST(BootRegistersTest, AMasterIdOfZeroIsTheDefaultWriter)
{
    // No RW_ACCESS is given here. Master 5 is refused, while the tests that keep the rig's default
    // label of 0 can write.
    BootRig rig(zg::Params(), 5);
    EXPECT_EQ(rig.write(0x004, 0x1), 2);
    EXPECT_EQ(rig.takeMessages(),
              (Messages{{"bir: Write access error : Attempt to write by master id=5at addr=0x4\n", 0}}));
}

struct ReadCase
{
    char const* name;
    std::uint32_t offset;
    std::int32_t log2Size;
    // Passed on as the block's diagnostics level; at 1 the misaligned double word logs a message,
    // at 0 the same read aborts silently.
    std::uint32_t diagnostics;
    std::uint8_t status;
    // Compared for status 1 alone; the aborting cases carry 0 as a filler.
    std::uint64_t value;
    Messages messages;
};

// Narrow reads give the low end of the register: 0x12345678 reads as 0x78 for a byte and 0x5678
// for a half word. A byte at 0x001 is aligned for its size, yet it aborts as reserved space
// because it does not start on a register.
std::vector<ReadCase> const kReads = {
    {"Byte", 0x000, 0, 0, 1, 0x78, {}},
    {"HalfWord", 0x004, 1, 0, 1, 0x5678, {}},
    {"DoubleWordZeroExtended", 0x000, 3, 0, 1, 0x12345678, {}},
    {"MisalignedByte", 0x001, 0, 0, 2, 0, {{"bir: Read access error : Reserved space at 0x1\n", 0}}},
    {"MisalignedDoubleWord", 0x004, 3, 1, 2, 0, {{"bir: unaligned read - aborting\n", 0}}},
    {"MisalignedQuiet", 0x004, 3, 0, 2, 0, {}},
    {"Reserved", 0x100, 2, 0, 2, 0, {{"bir: Read access error : Reserved space at 0x100\n", 0}}},
    {"ReservedIdentificationGap", 0xFD4, 2, 0, 2, 0, {{"bir: Read access error : Reserved space at 0xfd4\n", 0}}},
    {"Identification", 0xFE0, 0, 0, 1, 0x72, {}},
};

TEST(BootRegistersTest, ReadsOfEveryWidth)
{
    for (ReadCase const& c : kReads) {
        SCOPED_TRACE(c.name);
        BootRig rig(zg::Params{{"diagnostics", std::to_string(c.diagnostics)}});
        rig.write(0x000, 0x12345678);
        // The neighbour is filled as well, so the double word read at 0x000 proves zero extension:
        // were 0x004 joined in, the upper half would be 0x12345678 and not 0.
        rig.write(0x004, 0x12345678);
        std::uint64_t words[2] = {};
        std::uint8_t status = 0;
        rig.generator->read(c.offset, c.log2Size, words, false, &status);
        EXPECT_EQ(status, c.status);
        if (c.status == 1) {
            EXPECT_EQ(words[0], c.value);
        }
        EXPECT_EQ(rig.takeMessages(), c.messages);
    }
}

TEST(BootRegistersTest, DebuggersMayReadReservedSpaceOnce)
{
    BootRig rig;
    // Starts at 7 so that the 0 expected below must have come from the read.
    std::uint64_t value = 7;
    // The last argument marks a debug access: it succeeds with 0 and logs a notice, where the
    // plain read after it aborts.
    EXPECT_EQ(rig.read(0x100, value, 2, true), 1);
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(rig.read(0x100, value), 2);
    EXPECT_EQ(rig.takeMessages(), (Messages{{"bir: Debugging allows accesing reserved space at 0x100\n", 0},
                                            {"bir: Read access error : Reserved space at 0x100\n", 0}}));
}

TEST(BootRegistersTest, DebuggerWritesUseTheWriteOnceAndLeaveNothingPending)
{
    BootRig rig;
    EXPECT_EQ(rig.viewWrite(0x000, 0xAB), vexal::VOKA_STATUS_OK);
    EXPECT_EQ(rig.read(0x000), 0xABu);
    // These two are refused, the first because the write is spent and the second because 0x010 is
    // an alias. Their statuses are left unchecked; the messages below show the refusals.
    rig.viewWrite(0x000, 0xCD);
    rig.viewWrite(0x010, 0xCD);
    EXPECT_EQ(rig.takeMessages(),
              (Messages{{"bir: Write access error : Attempt to write register more than once at 0x0\n", 0},
                        {"bir: Write access error : Read Only register at 0x10\n", 0}}));
    // A refusal on the debugger's side must not spill over into the next bus access, which has to
    // succeed with the first value.
    std::uint64_t value = 0;
    EXPECT_EQ(rig.read(0x000, value), 1);
    EXPECT_EQ(value, 0xABu);
    // A bus debug write is checked as a bus write.
    EXPECT_EQ(rig.write(0x008, 0x1, 2, true), 1);
    EXPECT_EQ(rig.write(0x008, 0x2, 2, true), 2);
    EXPECT_EQ(rig.read(0x008), 0x1u);
}

TEST(BootRegistersTest, PowerOnResetReArmsAndTheSimulationResetClears)
{
    // Diagnostics 1 makes the block print a line on standard output for each change of the reset
    // input, which the captured text checks.
    BootRig rig(zg::Params{{"diagnostics", "1"}});
    rig.write(0x004, 0x11);
    zg_test::Output const out = zg_test::captured([&] {
        rig.poreset(zg::Signal::Set);
        rig.poreset(zg::Signal::Clear);
    });
    EXPECT_EQ(out.out, "bir::bir_reset(Set) enter\nbir::bir_reset(Clear) enter\n");
    // The power-on reset keeps the value 0x11 but allows one more write: 0x22 is taken and 0x33
    // refused.
    EXPECT_EQ(rig.read(0x004), 0x11u);
    EXPECT_EQ(rig.write(0x004, 0x22), 1);
    EXPECT_EQ(rig.write(0x004, 0x33), 2);
    EXPECT_EQ(rig.read(0x004), 0x22u);
    // The simulation reset goes further: it sets the register to 0 and also allows a new write.
    rig.block->controlPort().reset(0);
    EXPECT_EQ(rig.read(0x004), 0u);
    EXPECT_EQ(rig.write(0x004, 0x44), 1);
}

TEST(BootRegistersTest, TypeParametersAndUnknownIds)
{
    BootRig rig(zg::Params{{"RW_ACCESS", "40"}, {"RO_ACCESS", "3"}});
    // 40 is brought down to the upper limit of 32, while 3 is within range and stays.
    EXPECT_EQ(rig.block->RW_ACCESS, 32u);
    EXPECT_EQ(rig.block->RO_ACCESS, 3u);
    zg::ComponentFactory* const factory = Factory::create();
    zg::TargetInfoEntry const* entry = factory->getTargetInfo(0);
    EXPECT_STREQ(entry->targetInfo->targetName, "Halvo_Boot_InstructionRegs");
    EXPECT_STREQ(entry->targetInfo->description, "Halvo Boot Instruction Registers");
    ASSERT_EQ(entry->parameterCount, 3u);
    EXPECT_STREQ(entry->parameterInfos[1].name, "RO_ACCESS");
    EXPECT_STREQ(entry->parameterInfos[2].description, "Stream ID of master for BIR write access");
    // Gives back the reference from create(), after the last use of the entry obtained through the
    // factory.
    factory->dereference();
    std::int64_t value = 0;
    zg_test::Output const out = zg_test::captured([&] {
        // An unknown id is reported both by the returned status and by a line on standard output.
        EXPECT_EQ(Meridan_NMS::readGeneratedParameter(rig.block.get(), Component::kType, 0x10000001u, &value),
                  vexal::VOKA_STATUS_GeneralError);
    });
    EXPECT_EQ(out.out, "error: Component__Halvo_Boot_InstructionRegs::parameter_read_func: undefined parameter id "
                       "'0x10000001'\n");
}

}  // namespace test_boot_instruction_regs
