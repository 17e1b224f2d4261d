#include "Framework/components/generated/GeneratedViews.h"
#include "Framework/pv/masters/TransactionGenerator.h"
#include "Framework/pv/masters/TransactionGeneratorFactory.h"
#include "platform/board_devices/MMC.h"
#include "platform/board_devices/QD68_MCI.h"

#include "tests/platform/board_devices/CardTestSupport.h"
#include "tests/platform/host_blocks/HostBlockRig.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace test_qd68_mci {

using Card = Meridan_NMS::Component__MMC;
using CardFactory = Meridan_NMS::MMC_ComponentFactoryClass;
using Mci = Meridan_NMS::Component__QD68_MCI;
using MciFactory = Meridan_NMS::QD68_MCI_ComponentFactoryClass;
using namespace card_test;

// Register offsets.
constexpr std::uint32_t kPower = 0x000;
constexpr std::uint32_t kArgument = 0x008;
constexpr std::uint32_t kCommand = 0x00C;
constexpr std::uint32_t kRespCmd = 0x010;
constexpr std::uint32_t kResponse0 = 0x014;
constexpr std::uint32_t kResponse3 = 0x020;
constexpr std::uint32_t kDataLength = 0x028;
constexpr std::uint32_t kDataCtrl = 0x02C;
constexpr std::uint32_t kDataCnt = 0x030;
constexpr std::uint32_t kStatus = 0x034;
constexpr std::uint32_t kClear = 0x038;
constexpr std::uint32_t kMask0 = 0x03C;
constexpr std::uint32_t kMask1 = 0x040;
constexpr std::uint32_t kFifoCnt = 0x048;
constexpr std::uint32_t kFifo = 0x080;

/// MCICommand values: enable, and a short or long response expected.
constexpr std::uint32_t shortCommand(std::uint32_t index)
{
    return 0x440 | index;
}
constexpr std::uint32_t longCommand(std::uint32_t index)
{
    return 0x4C0 | index;
}

constexpr std::uint32_t bit(unsigned n)
{
    return 1u << n;
}

/// The patterned image's little-endian word at byte offset `at`.
std::uint32_t patternWord(std::uint64_t at)
{
    return static_cast<std::uint32_t>(patternByte(at) | patternByte(at + 1) << 8 | patternByte(at + 2) << 16 |
                                      static_cast<std::uint32_t>(patternByte(at + 3)) << 24);
}

/// The interface "top:mci" on manual time with a bus master on its window
/// and recorders on MCIINTR[0] and MCIINTR[1]; with `cardParams` also the
/// card "top:card" on its card port. Both are initialised and reset.
class MciRig
{
public:
    explicit MciRig(zg::Params const& cardParams, zg::Params const& mciParams = zg::Params(), bool withCard = true)
        : mci(world, "top:mci", mciParams)
    {
        if (withCard) {
            card = std::make_unique<Made<Card, CardFactory>>(world, "top:card", cardParams);
            zg::Port::connectToWithResult(mci.block->getPort("mmc_m"), card->block->getPort("mmc"));
            zg::Port::connectToWithResult(&world.clockPort, card->block->getPort("clk_in"));
        }
        outputs.signal(mci.block->getPort("MCIINTR[0]"), "MCIINTR[0]");
        outputs.signal(mci.block->getPort("MCIINTR[1]"), "MCIINTR[1]");
        master = std::make_unique<pv::BusMasterImpl>("top:master", nullptr);
        zg::Port::connectToWithResult(&master->wendra_m, mci.block->getPort("wendra"));
        generator = master->control.createTransactionGenerator();
        if (card != nullptr)
            card->start();
        mci.start();
    }
    ~MciRig() { master.reset(); }

    /// One access of 1 << log2Size bytes; the status byte (1 OK, 2 abort).
    std::uint8_t read(std::uint64_t offset, std::uint64_t& value, std::int32_t log2Size = 2)
    {
        std::uint8_t status = 0;
        value = 0;
        generator->read(offset, log2Size, &value, false, &status);
        return status;
    }
    std::uint8_t write(std::uint64_t offset, std::uint64_t value, std::int32_t log2Size = 2)
    {
        std::uint8_t status = 0;
        generator->write(offset, log2Size, &value, false, &status);
        return status;
    }
    std::uint32_t r(std::uint32_t offset)
    {
        std::uint64_t value = 0;
        EXPECT_EQ(1, read(offset, value)) << std::hex << offset;
        return static_cast<std::uint32_t>(value);
    }
    void w(std::uint32_t offset, std::uint32_t value) { EXPECT_EQ(1, write(offset, value)) << std::hex << offset; }
    /// A command through the registers.
    void command(std::uint32_t value, std::uint32_t argument = 0)
    {
        w(kArgument, argument);
        w(kCommand, value);
    }
    /// RCA 1 and the card selected (in TRANSFER).
    void selectCard()
    {
        command(shortCommand(3), 0x10000);
        command(shortCommand(7), 0x10000);
    }
    /// Reception of one 512-byte block armed and CMD17 for it issued.
    void readBlock(std::uint32_t argument)
    {
        w(kDataLength, 512);
        w(kDataCtrl, 0x3);
        command(0x451, argument);
    }
    /// A debugger's read of the register at `offset` through the view.
    std::uint32_t viewRead(std::uint32_t offset)
    {
        auto const& table = Mci::kRegisterTable;
        vexal::VOKAReg_t record{};
        record.regNumber = static_cast<std::uint32_t>(table.indexOf(*table.find(offset)));
        std::uint32_t read = 0;
        mci.block->getDebugView()->VOKARegRead(1, &record, &read, true);
        return static_cast<std::uint32_t>(record.bytes[0] | record.bytes[1] << 8 | record.bytes[2] << 16 |
                                          static_cast<std::uint32_t>(record.bytes[3]) << 24);
    }

    TimedWorld world;
    Made<Mci, MciFactory> mci;
    std::unique_ptr<Made<Card, CardFactory>> card;
    host_blocks_test::OutputRecorder outputs;
    std::unique_ptr<pv::BusMasterImpl> master;
    pv::TransactionGenerator* generator = nullptr;
};

// One access of a register script: 'W' a write, 'R' a read that must give
// the value, 'A' (read) and 'B' (write) an access that must abort; width as
// log2 of the bytes; the interrupt outputs driven by the access.
struct Step
{
    char op;
    std::uint32_t offset;
    std::uint32_t value = 0;
    std::int32_t log2Size = 2;
    std::vector<std::string> outputs = {};
};

struct ScriptCase
{
    char const* name;
    std::vector<Step> steps;
};

// clang-format off
std::vector<ScriptCase> const kScripts = {
    {"IdentificationBytes", {
        {'R', 0xFE0, 0x80}, {'R', 0xFE4, 0x11}, {'R', 0xFE8, 0x04}, {'R', 0xFEC, 0x00},
        {'R', 0xFF0, 0x0D}, {'R', 0xFF4, 0xF0}, {'R', 0xFF8, 0x05}, {'R', 0xFFC, 0xB1},
        {'R', 0xFE1, 0, 0}, {'R', 0xFE0, 0x80, 0}, {'R', 0xFF6, 0, 1}, {'W', 0xFE0, 0}, {'R', 0xFE0, 0x80},
        {'R', 0x084, 0}, {'R', 0xFDC, 0}, {'R', 0x044, 0}, {'W', 0x044, 5}, {'R', 0x044, 0}}},
    {"PowerClockAndPlainRegisters", {
        {'W', kPower, 0x2}, {'R', kPower, 0x3}, {'W', kPower, 0x1}, {'R', kPower, 0x1},
        {'W', kPower, 0x1FF}, {'R', kPower, 0xFF}, {'W', 0x004, 0xFFFFF}, {'R', 0x004, 0xFFF},
        {'W', kDataLength, 0x12345}, {'R', kDataLength, 0x2345}, {'W', 0x024, 0xFFFFFFFF}, {'R', 0x024, 0xFFFFFFFF},
        {'W', kDataCtrl, 0x1FC}, {'R', kDataCtrl, 0xFC}, {'R', kStatus, 0},
        {'W', kStatus, 0xFFFF}, {'R', kStatus, 0}, {'W', kRespCmd, 5}, {'R', kRespCmd, 0}}},
    {"AccessWidths", {
        {'B', kPower, 2, 1}, {'B', kPower, 2, 0}, {'B', kPower + 1, 2, 2}, {'B', kPower, 2, 3},
        {'A', kPower, 0, 3}, {'A', kPower + 2, 0, 2}, {'A', kPower + 1, 0, 1}, {'R', kPower, 0}}},
    {"CommandWithoutEnableIsStoredOnly", {
        {'W', kCommand, 0xFBC1}, {'R', kCommand, 0x3C1}, {'R', kStatus, 0}, {'R', kRespCmd, 0}}},
    {"CommandWithoutResponse", {
        {'W', kCommand, 0x400}, {'R', kStatus, bit(7)}, {'W', kCommand, 0x480}, {'R', kStatus, bit(7)}}},
    {"ShortResponse", {
        {'W', kArgument, 0}, {'W', kCommand, shortCommand(55)}, {'R', kStatus, bit(6)}, {'R', kRespCmd, 55},
        {'R', kResponse0, 0x20}, {'W', kCommand, shortCommand(5)}, {'R', kStatus, bit(2)}, {'R', kRespCmd, 55},
        {'R', kResponse0, 0x20}, {'W', kCommand, shortCommand(0)}, {'R', kStatus, bit(2)}}},
    {"LongResponse", {
        {'W', kResponse0, 7}, {'W', kCommand, longCommand(2)}, {'R', kStatus, bit(6)}, {'R', kRespCmd, 2},
        {'R', kResponse0, 0x0200004F}, {'R', kResponse0 + 4, 0x7276616E}, {'R', kResponse0 + 8, 0x6D01CA4D},
        {'R', kResponse3, 0x00011B00}, {'W', kCommand, longCommand(1)}, {'R', kStatus, bit(2)},
        {'R', kRespCmd, 2}, {'R', kResponse0, 0x0200004F}}},
    {"FifoCounterReads", {
        {'R', kFifoCnt, 0xFFFF}, {'R', kFifoCnt, 0xFFFF}, {'W', kDataLength, 512}, {'W', kDataCtrl, 1},
        {'R', kFifoCnt, 127}, {'R', kFifoCnt, 127}, {'R', kDataCnt, 512}}},
    {"ArmedReceptionWithoutABlock", {
        {'W', kDataLength, 512}, {'W', kDataCtrl, 3}, {'R', kStatus, bit(13) | bit(19)}, {'R', kFifo, 0xDEADDEAD},
        {'R', kStatus, bit(13) | bit(19)}, {'R', kDataCnt, 512}, {'W', kDataCtrl, 2}, {'R', kStatus, 0},
        {'W', kFifo, 1}, {'R', kStatus, 0}}},
    {"ClearTakesItsFiveBits", {
        {'W', kCommand, 0x400}, {'W', kClear, 0x544}, {'R', kStatus, bit(7)}, {'W', kClear, 0xFFFFFB7F},
        {'R', kStatus, bit(7)}, {'W', kClear, 0x80}, {'R', kStatus, 0}}},
    {"InterruptMasks", {
        {'W', kCommand, shortCommand(55)},
        {'W', kMask0, bit(6), 2, {"MCIINTR[0]=Set"}}, {'W', kMask0, bit(6)},
        {'W', kMask1, 0xFFFFFFFF, 2, {"MCIINTR[1]=Set"}}, {'R', kMask1, 0x3FFFFF},
        {'W', kClear, bit(6), 2, {"MCIINTR[0]=Clear", "MCIINTR[1]=Clear"}},
        {'W', kCommand, 0x400, 2, {"MCIINTR[1]=Set"}}, {'W', kMask1, 0, 2, {"MCIINTR[1]=Clear"}}}},
};
// clang-format on

// Register scripts on an interface with a card on a 1 MiB image.
TEST(QD68MCITest, RegisterScripts)
{
    zg_test::TempDir dir("mci");
    std::string const image = sparseImage(dir.file("image"), kMiB);
    for (ScriptCase const& c : kScripts) {
        SCOPED_TRACE(c.name);
        MciRig rig({{"p_mmc_file", image}});
        EXPECT_TRUE(rig.outputs.take().empty());
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            Step const& step = c.steps[i];
            SCOPED_TRACE("step " + std::to_string(i));
            std::uint64_t value = 0;
            switch (step.op) {
            case 'W':
                EXPECT_EQ(1, rig.write(step.offset, step.value, step.log2Size));
                break;
            case 'R':
                EXPECT_EQ(1, rig.read(step.offset, value, step.log2Size));
                EXPECT_EQ(step.value, value) << std::hex << "0x" << value;
                break;
            case 'A':
                EXPECT_EQ(2, rig.read(step.offset, value, step.log2Size));
                break;
            default:
                EXPECT_EQ(2, rig.write(step.offset, step.value, step.log2Size));
                break;
            }
            EXPECT_EQ(step.outputs, rig.outputs.take());
        }
    }
}

// A single-block read as software does it: the card's block comes with the
// command; 128 FIFO reads give the image's words while the threshold bits
// fall; the last one ends the block and frees the card.
TEST(QD68MCITest, SingleBlockRead)
{
    zg_test::TempDir dir("mci");
    python(dir.path(), "open(d + '/image', 'wb').write(pattern(1024 * 1024))\n");
    MciRig rig({{"p_mmc_file", dir.file("image")}});
    rig.selectCard();
    rig.w(kDataLength, 512);
    rig.w(kDataCtrl, 0x3);
    EXPECT_EQ(512u, rig.r(kDataCnt));
    EXPECT_EQ(bit(6) | bit(13) | bit(19), rig.r(kStatus));
    rig.command(0x451, 1);
    EXPECT_EQ(17u, rig.r(kRespCmd));
    EXPECT_EQ(0x900u, rig.r(kResponse0));
    EXPECT_EQ(bit(6) | bit(13) | bit(15) | bit(17) | bit(21), rig.r(kStatus));
    for (std::uint32_t word = 0; word < 128; ++word) {
        SCOPED_TRACE(word);
        EXPECT_EQ(patternWord(512 + 4 * word), rig.r(kFifo));
        std::uint32_t const remaining = 127 - word;
        if (remaining == 0)
            break;
        std::uint32_t const expected =
            bit(6) | bit(13) | bit(21) | (remaining >= 8 ? bit(15) : 0) | (remaining >= 16 ? bit(17) : 0);
        EXPECT_EQ(expected, rig.r(kStatus));
    }
    EXPECT_EQ(bit(6) | bit(8) | bit(10), rig.r(kStatus));
    EXPECT_EQ(0u, rig.r(kDataCnt));
    EXPECT_EQ(Card::TRANSFER, rig.card->block->state());
    EXPECT_EQ(0xDEADDEADu, rig.r(kFifo));
    EXPECT_EQ(bit(6) | bit(8) | bit(10), rig.r(kStatus));
}

// With a data length of 510 the counter passes 0 without the data-end bit;
// the block still ends at its 128th word.
TEST(QD68MCITest, ADataLengthShortOfTheBlockNeverEndsTheData)
{
    zg_test::TempDir dir("mci");
    MciRig rig({{"p_mmc_file", sparseImage(dir.file("image"), kMiB)}});
    rig.selectCard();
    rig.w(kDataLength, 510);
    rig.w(kDataCtrl, 0x3);
    rig.command(0x451, 0);
    for (std::uint32_t word = 0; word < 128; ++word) {
        rig.r(kFifo);
        EXPECT_EQ(word < 127 ? 506u - 4 * word : 0xFFFEu, rig.r(kDataCnt)) << word;
    }
    EXPECT_EQ(bit(6) | bit(10), rig.r(kStatus));
}

// Command 12 during a receive block ends it without Rx_rdy before the card
// sees the command; the FIFO is empty afterwards.
TEST(QD68MCITest, StopDuringAReceiveBlock)
{
    zg_test::TempDir dir("mci");
    MciRig rig({{"p_mmc_file", sparseImage(dir.file("image"), kMiB)}});
    rig.selectCard();
    rig.w(kDataLength, 512);
    rig.w(kDataCtrl, 0x3);
    rig.command(0x452, 4);
    rig.r(kFifo);
    rig.r(kFifo);
    rig.command(shortCommand(12));
    EXPECT_EQ(12u, rig.r(kRespCmd));
    EXPECT_EQ(Card::DATA << 9 | 0x100u, rig.r(kResponse0));
    EXPECT_EQ(Card::TRANSFER, rig.card->block->state());
    EXPECT_EQ(0xDEADDEADu, rig.r(kFifo));
    EXPECT_EQ(bit(6), rig.r(kStatus) & ~bit(19));
}

// A multiple-block write through the FIFO: the card hands over each block
// after the previous one is full; Python finds the written words in the
// image file, and nothing outside the blocks changed.
TEST(QD68MCITest, MultipleBlockWriteReachesTheImageFile)
{
    zg_test::TempDir dir("mci");
    python(dir.path(), "open(d + '/image', 'wb').write(pattern(1024 * 1024))\n");
    {
        MciRig rig({{"p_mmc_file", dir.file("image")}});
        rig.selectCard();
        rig.command(shortCommand(23), 3);
        rig.w(kDataLength, 3 * 512);
        rig.w(kDataCtrl, 0x1);
        rig.command(shortCommand(25), 100);
        EXPECT_EQ(Card::TRANSFER << 9 | 0x100u, rig.r(kResponse0));
        for (std::uint32_t word = 0; word < 3 * 128; ++word) {
            EXPECT_NE(0u, rig.r(kStatus) & bit(12)) << word;
            rig.w(kFifo, 0xC0DE0000u | word);
        }
        EXPECT_EQ(bit(6) | bit(8) | bit(10), rig.r(kStatus));
        EXPECT_EQ(Card::TRANSFER, rig.card->block->state());
        rig.w(kFifo, 0xFFFFFFFF);
    }
    python(dir.path(), "import struct\n"
                       "data = open(d + '/image', 'rb').read()\n"
                       "expected = bytearray(pattern(1024 * 1024))\n"
                       "expected[100 * 512:103 * 512] = b''.join(struct.pack('<I', 0xC0DE0000 | w) "
                       "for w in range(384))\n"
                       "sys.exit(0 if data == bytes(expected) else 1)\n");
}

// Errors the card reports through the interface: a block one past the end
// (OUT_OF_RANGE in the response), a write to a read-only image (no
// response: a timeout, the file unchanged).
TEST(QD68MCITest, CardErrorsThroughTheInterface)
{
    zg_test::TempDir dir("mci");
    python(dir.path(), "open(d + '/image', 'wb').write(pattern(1024 * 1024))\n");
    std::string const image = dir.file("image");
    {
        MciRig rig({{"p_mmc_file", image}});
        rig.selectCard();
        rig.readBlock(2047);
        for (std::uint32_t word = 0; word < 128; ++word)
            EXPECT_EQ(patternWord(2047 * 512 + 4 * word), rig.r(kFifo));
        rig.w(kDataCtrl, 0x3);
        rig.command(0x451, 2048);
        EXPECT_EQ(0x80000900u, rig.r(kResponse0));
        EXPECT_EQ(bit(6) | bit(13), rig.r(kStatus) & (bit(6) | bit(13) | bit(21)));
    }
    ::chmod(image.c_str(), 0444);
    ObeyFilePermissions obey;
    MciRig rig({{"p_mmc_file", image}});
    rig.selectCard();
    rig.w(kDataCtrl, 0x1);
    rig.command(shortCommand(24), 0);
    EXPECT_EQ(bit(2), rig.r(kStatus));
    rig.w(kFifo, 0);
    rig.command(shortCommand(13), 0x10000);
    EXPECT_EQ(0x04000900u, rig.r(kResponse0));
    EXPECT_EQ(fileBytes(image).substr(0, 4), std::string("\x03\x0a\x11\x18", 4));
}

// One guest step of a card sequence: a command (value, argument), a register
// write, FIFO reads or writes, or a CMD17 in each of `count` further 2 MiB
// windows of the image (the store maps each and evicts older ones). A read
// step gives the words of `block` from word `from`, or 0xDEADDEAD each when
// `block` is kNone (or the listed `values`); a write step's words land in
// `block` from word `from`, or nowhere when it is kNone.
struct CardStep
{
    enum Kind
    {
        Command,
        Register,
        Reads,
        Writes,
        Windows
    };
    Kind kind;
    std::uint32_t a = 0;
    std::uint32_t b = 0;
    std::int64_t block = -1;
    std::uint32_t from = 0;
    std::vector<std::uint32_t> values = {};
};

constexpr std::int64_t kNone = -1;
constexpr std::uint64_t kWindow = 2 * kMiB;

CardStep cmd(std::uint32_t value, std::uint32_t argument = 0)
{
    return {CardStep::Command, value, argument};
}
CardStep reg(std::uint32_t offset, std::uint32_t value)
{
    return {CardStep::Register, offset, value};
}
CardStep reads(std::uint32_t count, std::int64_t block, std::uint32_t from = 0)
{
    return {CardStep::Reads, count, 0, block, from};
}
CardStep readValues(std::vector<std::uint32_t> values)
{
    return {CardStep::Reads, 0, 0, kNone, 0, std::move(values)};
}
CardStep writes(std::uint32_t count, std::int64_t block, std::uint32_t from = 0)
{
    return {CardStep::Writes, count, 0, block, from};
}
CardStep windows(std::uint32_t count)
{
    return {CardStep::Windows, count};
}

struct CardSequence
{
    char const* name;
    /// The image's size; it is patterned in its first block and in the first
    /// block of every 2 MiB window, zero elsewhere (sparse).
    std::uint64_t imageBytes;
    std::vector<CardStep> steps;
};

/// The byte at `offset` of a sequence image before the sequence runs.
std::uint8_t sequenceByte(std::uint64_t offset)
{
    return offset % kWindow < 512 ? patternByte(offset) : 0;
}

constexpr std::uint32_t kScr0 = 0x00000500;

// clang-format off
std::vector<CardSequence> const kCardSequences = {
    {"TheScrReadInFull", kMiB, {
        reg(kDataLength, 8), reg(kDataCtrl, 3), cmd(shortCommand(55)), cmd(shortCommand(51)),
        readValues({kScr0, 0, 0xDEADDEAD})}},
    // The transmit block of CMD24 never lends its length to the SCR left
    // pending: the FIFO has nothing to read, and the writes fill block 0.
    {"AnScrLeftPendingThenAWrite", kMiB, {
        reg(kDataLength, 8), reg(kDataCtrl, 3), cmd(shortCommand(55)), cmd(shortCommand(51)),
        reg(kDataLength, 512), reg(kDataCtrl, 1), cmd(shortCommand(24), 0),
        reads(128, kNone), writes(128, 0), reads(1, kNone)}},
    {"HalfAnScrThenAWrite", kMiB, {
        reg(kDataLength, 8), reg(kDataCtrl, 3), cmd(shortCommand(55)), cmd(shortCommand(51)),
        readValues({kScr0}), reg(kDataCtrl, 1), cmd(shortCommand(24), 5),
        reads(4, kNone), writes(128, 5)}},
    {"AnSdStatusLeftPendingThenAWrite", kMiB, {
        reg(kDataLength, 64), reg(kDataCtrl, 3), cmd(shortCommand(55)), cmd(shortCommand(13), 0x10000),
        readValues({0, 0}), reg(kDataCtrl, 1), cmd(shortCommand(24), 3),
        reads(16, kNone), writes(128, 3)}},
    {"AReadBlockLeftPendingThenAWrite", kMiB, {
        reg(kDataLength, 512), reg(kDataCtrl, 3), cmd(0x451, 1), reads(2, 1),
        reg(kDataCtrl, 1), cmd(shortCommand(24), 2), reads(2, kNone), writes(128, 2)}},
    {"AWriteBlockLeftPendingThenARead", kMiB, {
        reg(kDataCtrl, 1), cmd(shortCommand(24), 0), writes(5, 0),
        reg(kDataCtrl, 3), cmd(0x451, 1), writes(1, kNone), reads(128, 1), writes(1, kNone)}},
    // CMD24 at block 0, then a CMD17 in each of 120 further windows: the
    // abandoned transmit block takes no word, wherever its window went; the
    // last read block still reads its own bytes.
    {"AWriteAbandonedAcross120Windows", 121 * kWindow, {
        reg(kDataCtrl, 1), cmd(shortCommand(24), 0), reg(kDataCtrl, 3), windows(120),
        writes(1, kNone), reads(128, 120 * kWindow / 512)}},
    {"AWriteStoppedMidBlock", kMiB, {
        cmd(shortCommand(23), 2), reg(kDataCtrl, 1), cmd(shortCommand(25), 7), writes(3, 7),
        cmd(shortCommand(12)), writes(2, kNone), reads(1, kNone)}},
    {"AReadStoppedMidBlockThenAWrite", kMiB, {
        reg(kDataCtrl, 3), cmd(0x452, 9), reads(3, 9), cmd(shortCommand(12)), reads(1, kNone),
        reg(kDataCtrl, 1), cmd(shortCommand(24), 10), writes(128, 10)}},
};
// clang-format on

// Guest sequences that leave a block behind, as table rows: every FIFO read
// gives the bytes of the block the card hands over now (or 0xDEADDEAD), every
// write lands in that block only, and every other byte of the image stays.
TEST(QD68MCITest, FifoAccessesStayInsideTheBlockTheCardHandsOver)
{
    for (CardSequence const& c : kCardSequences) {
        SCOPED_TRACE(c.name);
        zg_test::TempDir dir("mci");
        std::string const image = sparseImage(dir.file("image"), c.imageBytes);
        {
            std::fstream file(image, std::ios::binary | std::ios::in | std::ios::out);
            for (std::uint64_t at = 0; at < c.imageBytes; at += kWindow) {
                char bytes[512];
                for (std::uint64_t i = 0; i < 512; ++i)
                    bytes[i] = static_cast<char>(sequenceByte(at + i));
                file.seekp(static_cast<std::streamoff>(at));
                file.write(bytes, sizeof bytes);
            }
        }
        std::map<std::uint64_t, std::uint8_t> written;
        std::uint32_t next = 0;
        {
            MciRig rig({{"p_mmc_file", image}});
            rig.selectCard();
            for (std::size_t i = 0; i < c.steps.size(); ++i) {
                SCOPED_TRACE("step " + std::to_string(i));
                CardStep const& step = c.steps[i];
                switch (step.kind) {
                case CardStep::Command:
                    rig.command(step.a, step.b);
                    break;
                case CardStep::Register:
                    rig.w(step.a, step.b);
                    break;
                case CardStep::Windows:
                    for (std::uint32_t window = 1; window <= step.a; ++window)
                        rig.command(0x451, static_cast<std::uint32_t>(window * kWindow / 512));
                    break;
                case CardStep::Reads:
                    for (std::uint32_t value : step.values)
                        EXPECT_EQ(value, rig.r(kFifo));
                    for (std::uint32_t word = 0; word < step.a; ++word) {
                        std::uint64_t const at = static_cast<std::uint64_t>(step.block) * 512 + 4 * (step.from + word);
                        std::uint32_t const expected =
                            step.block == kNone
                                ? 0xDEADDEADu
                                : static_cast<std::uint32_t>(sequenceByte(at) | sequenceByte(at + 1) << 8 |
                                                             sequenceByte(at + 2) << 16 |
                                                             static_cast<std::uint32_t>(sequenceByte(at + 3)) << 24);
                        EXPECT_EQ(expected, rig.r(kFifo)) << "word " << word;
                    }
                    break;
                case CardStep::Writes:
                    for (std::uint32_t word = 0; word < step.a; ++word) {
                        std::uint32_t const value = 0xC0DE0000u | next++;
                        rig.w(kFifo, value);
                        if (step.block == kNone)
                            continue;
                        std::uint64_t const at = static_cast<std::uint64_t>(step.block) * 512 + 4 * (step.from + word);
                        for (unsigned byte = 0; byte < 4; ++byte)
                            written[at + byte] = static_cast<std::uint8_t>(value >> (8 * byte));
                    }
                    break;
                }
            }
        }
        // The whole image, read back in pieces: the written words where they
        // belong, every other byte as it was.
        std::ifstream in(image, std::ios::binary);
        std::vector<char> piece(kMiB);
        std::vector<char> expected(kMiB);
        std::size_t differences = 0;
        for (std::uint64_t at = 0; at < c.imageBytes; at += piece.size()) {
            in.read(piece.data(), static_cast<std::streamsize>(piece.size()));
            ASSERT_EQ(static_cast<std::streamsize>(piece.size()), in.gcount());
            std::fill(expected.begin(), expected.end(), 0);
            for (std::uint64_t i = 0; i < 512 && at % kWindow == 0; ++i)
                expected[i] = static_cast<char>(sequenceByte(at + i));
            for (auto change = written.lower_bound(at); change != written.end() && change->first < at + kMiB; ++change)
                expected[change->first - at] = static_cast<char>(change->second);
            if (piece == expected)
                continue;
            for (std::uint64_t i = 0; i < piece.size(); ++i) {
                if (piece[i] != expected[i] && ++differences <= 4)
                    ADD_FAILURE() << "image byte 0x" << std::hex << at + i << " is 0x"
                                  << static_cast<unsigned>(static_cast<std::uint8_t>(piece[i])) << ", not 0x"
                                  << static_cast<unsigned>(static_cast<std::uint8_t>(expected[i]));
            }
        }
        EXPECT_EQ(0u, differences);
    }
}

// A debugger read of MCIFIFO takes a word as the bus read does.
TEST(QD68MCITest, ADebuggerReadOfTheFifoConsumesAWord)
{
    zg_test::TempDir dir("mci");
    python(dir.path(), "open(d + '/image', 'wb').write(pattern(64 * 1024))\n");
    MciRig rig({{"p_mmc_file", dir.file("image")}});
    rig.selectCard();
    rig.readBlock(0);
    EXPECT_EQ(patternWord(0), rig.viewRead(kFifo));
    EXPECT_EQ(patternWord(4), rig.r(kFifo));
    EXPECT_EQ(127u, rig.viewRead(kFifoCnt) + 1);
}

// The FIFO depth sets the thresholds; out-of-range depths are clamped.
TEST(QD68MCITest, FifoDepth)
{
    struct Case
    {
        char const* depth;
        std::uint32_t kept;
        /// Status threshold bits with 128 and then 20 words remaining.
        std::uint32_t full;
        std::uint32_t twenty;
    };
    Case const cases[] = {
        {"32", 32, bit(15) | bit(17), bit(15)},
        {"600", 512, 0, 0},
        {"8", 16, bit(15) | bit(17), bit(15) | bit(17)},
    };
    zg_test::TempDir dir("mci");
    std::string const image = sparseImage(dir.file("image"), kMiB);
    for (Case const& c : cases) {
        SCOPED_TRACE(c.depth);
        MciRig rig({{"p_mmc_file", image}}, {{"qd68_fifo_depth", c.depth}});
        EXPECT_EQ(c.kept, rig.mci.block->qd68_fifo_depth);
        rig.selectCard();
        rig.readBlock(0);
        EXPECT_EQ(c.full, rig.r(kStatus) & (bit(15) | bit(17)));
        for (int i = 0; i < 108; ++i)
            rig.r(kFifo);
        EXPECT_EQ(c.twenty, rig.r(kStatus) & (bit(15) | bit(17)));
    }
}

// Without a card a command is not answered: a timeout, or the sent bit for
// a command without response.
TEST(QD68MCITest, WithoutACardCommandsTimeOut)
{
    MciRig rig({}, {}, false);
    rig.command(shortCommand(1));
    EXPECT_EQ(bit(2), rig.r(kStatus));
    rig.command(0x400);
    EXPECT_EQ(bit(7), rig.r(kStatus));
    EXPECT_TRUE(rig.mci.takeMessages().empty());
}

// A block whose length is not a multiple of four: its last word reads the
// block's bytes and zeros beyond, and a write of it stores only the block's
// bytes.
TEST(QD68MCITest, APartialLastWordStaysInsideTheBlock)
{
    MciRig rig({}, {}, false);
    rig.w(kDataCtrl, 0x3);
    unsigned char const data[8] = {1, 2, 3, 4, 5, 6, 0xEE, 0xEE};
    rig.mci.block->onRx(data, 6);
    EXPECT_EQ(0x04030201u, rig.r(kFifo));
    EXPECT_EQ(0x00000605u, rig.r(kFifo));
    EXPECT_EQ(0xDEADDEADu, rig.r(kFifo));

    rig.w(kDataCtrl, 0x1);
    unsigned char buffer[8] = {0, 0, 0, 0, 0, 0, 0xEE, 0xEE};
    rig.mci.block->onTx(buffer, 6);
    rig.w(kFifo, 0x44332211);
    rig.w(kFifo, 0x88776655);
    EXPECT_EQ((std::vector<unsigned>{0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0xEE, 0xEE}),
              std::vector<unsigned>(buffer, buffer + 8));
    EXPECT_EQ(bit(10), rig.r(kStatus) & bit(10));
}

}  // namespace test_qd68_mci
