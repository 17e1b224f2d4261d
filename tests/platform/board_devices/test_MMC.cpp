/*
 * Drives a memory-card component through a controller double and checks what it answers, which
 * state it ends in, which messages it gives and which data blocks it hands over. Typically a test
 * creates an image file, builds a CardRig on it, discards or checks the start-up messages and then
 * sends numbered commands. A data command hands over its first block during the call; the test
 * then calls Rx_rdy or Tx_done itself to move the transfer on, so the state between blocks can be
 * inspected. Error bits pile up in the card's status until an answer reports them, which makes the
 * order of commands within a test significant.
 */
#include "Framework/components/generated/GeneratedViews.h"
#include "platform/board_devices/MMC.h"
#include "platform/board_devices/MMCBackingStore.h"

#include "tests/platform/board_devices/CardTestSupport.h"
#include "tests/support/TempDir.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace test_mmc {

using Card = Meridan_NMS::Component__MMC;
using Factory = Meridan_NMS::MMC_ComponentFactoryClass;
using namespace card_test;

// These bits are ORed with inState() and kReadyForData to form a whole expected status word, so a
// comparison also fails on an error bit that should not be there.
constexpr std::uint32_t kOutOfRange = 1u << 31;
constexpr std::uint32_t kAddressError = 1u << 30;
constexpr std::uint32_t kBlockLenError = 1u << 29;
constexpr std::uint32_t kWpViolation = 1u << 26;
constexpr std::uint32_t kIllegal = 1u << 22;
constexpr std::uint32_t kWpEraseSkip = 1u << 15;
constexpr std::uint32_t kReadyForData = 1u << 8;
// Filled into the answer words before a command, so that a word the card wrote, even with zero,
// can be told from one it left alone.
constexpr std::uint32_t kUntouched = 0xAAAAAAAAu;

// Debug register ids.
constexpr std::uint32_t kCSD0 = 8;
// Holds the address without the shift used in command arguments: CMD3 with 0xBEEF0000 makes this
// register read 0xBEEF.
constexpr std::uint32_t kRCA = 12;
constexpr std::uint32_t kStatus = 15;
// Holds the blocks still to come after the first one, not the number given to CMD23: a count of 2
// reads back as 1, and counts of 0 and 1 both read back as 0.
constexpr std::uint32_t kBlockCount = 16;

/// A status response's state bits.
constexpr std::uint32_t inState(std::uint32_t state)
{
    // The state starts right above the ready bit (bit 8), so the two never overlap: state 3 gives
    // 0x600, and 0x700 with kReadyForData.
    return state << 9;
}

/// A card "top:card" built, initialised and reset with `params` on manual
/// time, its clk_in at 1 MHz, driven by a controller double on its "mmc"
/// port that records every block the card hands over ("Rx <length>" or
/// "Tx <length>").
class CardRig
{
public:
    // The bound callbacks get `this` back as `self`, so a rig has to stay at the address where it
    // was built.
    explicit CardRig(zg::Params const& params) : card(world, "top:card", params), block(card.block)
    {
        host.Rx.bind(this, [](void* self, unsigned char const* data, unsigned length) {
            auto* rig = static_cast<CardRig*>(self);
            rig->blocks.push_back("Rx " + std::to_string(length));
            // Keeps the pointer, not a copy, so a test has to look at the bytes while the card
            // still holds them.
            rig->rxData = data;
            rig->rxLength = length;
            return true;
        });
        // Neither block callback reports completion. The transfer therefore waits until the test
        // calls Rx_rdy or Tx_done.
        host.Tx.bind(this, [](void* self, unsigned char* data, unsigned length) {
            auto* rig = static_cast<CardRig*>(self);
            rig->blocks.push_back("Tx " + std::to_string(length));
            rig->txData = data;
            return true;
        });
        zg::Port::connectToWithResult(&host, block->getPort("mmc"));
        presence.setValue.bind(this, [](void* self, zg::Signal::State state) {
            static_cast<CardRig*>(self)->presenceLog.push_back(state == zg::Signal::Set ? "Set" : "Clear");
        });
        zg::Port::connectToWithResult(&presence, block->getPort("card_present"));
        zg::Port::connectToWithResult(&world.clockPort, block->getPort("clk_in"));
        // Comes after the ports are connected, so that the presence signal and anything else the
        // card sends while starting reaches the doubles.
        card.start();
    }

    // In these tests code 32 means one valid word, 128 means four, 0 means that the card gave no
    // response and 255 that it refused the command.
    struct Answer
    {
        std::uint32_t code;
        std::uint32_t words[4];
    };

    Answer cmd(std::uint32_t index, std::uint32_t argument = 0)
    {
        Answer answer{0, {kUntouched, kUntouched, kUntouched, kUntouched}};
        // The cast lets tests send plain numbers, including ones the card is expected to refuse,
        // such as 64 or 70.
        answer.code = host.cmd(static_cast<mmc_cmd_t>(index), argument, answer.words);
        return answer;
    }
    /// Word 0 of a command that must answer 32.
    std::uint32_t shortAnswer(std::uint32_t index, std::uint32_t argument = 0)
    {
        Answer const answer = cmd(index, argument);
        // An EXPECT, so a wrong code is recorded and the word still returned. Callers that ignore
        // the result still get the code checked.
        EXPECT_EQ(32u, answer.code) << "CMD" << index;
        return answer.words[0];
    }
    /// CMD3 with RCA 1 and CMD7 selecting it: the card in TRANSFER.
    void select()
    {
        // The address travels in the upper 16 bits, so 0x10000 means 1. CMD3 has to come first:
        // CMD7 selects the card only if its argument matches the address set there. Later plain
        // CMD13 requests need the same 0x10000 to be answered.
        shortAnswer(3, 0x10000);
        shortAnswer(7, 0x10000);
    }
    // Takes the debug id directly, unlike viewRead(), which goes through the debug view and its
    // own numbering.
    std::uint32_t reg(std::uint32_t id) { return block->debugReadRegister(id); }
    Messages takeMessages() { return card.takeMessages(); }
    std::vector<std::string> texts()
    {
        // Drops the number paired with each message, for tests that compare the text alone. Like
        // takeMessages(), it consumes the messages.
        std::vector<std::string> result;
        for (auto const& message : takeMessages())
            result.push_back(message.first);
        return result;
    }

    /// A debugger's access of the register with debug id `id`.
    std::uint32_t viewRead(std::uint32_t id)
    {
        vexal::VOKAReg_t record{};
        record.regNumber = registerNumber(id);
        std::uint32_t read = 0;
        block->getDebugView()->VOKARegRead(1, &record, &read, true);
        // Byte 0 is the lowest. The top byte is widened to unsigned before its shift, because a
        // byte promotes to int and a value of 0x80 or more shifted by 24 would not fit a signed
        // one.
        return static_cast<std::uint32_t>(record.bytes[0] | record.bytes[1] << 8 | record.bytes[2] << 16 |
                                          static_cast<std::uint32_t>(record.bytes[3]) << 24);
    }
    void viewWrite(std::uint32_t id, std::uint32_t value)
    {
        vexal::VOKAReg_t record{};
        record.regNumber = registerNumber(id);
        // Splits the value lowest byte first, matching viewRead(): 0x0A401000 becomes 00, 10, 40,
        // 0A.
        for (int i = 0; i < 4; ++i)
            record.bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
        std::uint32_t written = 0;
        block->getDebugView()->VOKARegWrite(1, &record, &written, true);
    }
    static std::uint32_t registerNumber(std::uint32_t id)
    {
        // The debug view addresses a register by its position in the table, not by its id. The id
        // must be one the table contains, because the result of find() is dereferenced at once.
        return static_cast<std::uint32_t>(Card::kRegisterTable.indexOf(*Card::kRegisterTable.find(id)));
    }

    // Declared before `card`, which is constructed from it, just as `card` has to precede the
    // reference `block`. Members are initialised in this order whatever the constructor's list
    // says.
    TimedWorld world;
    Made<Card, Factory> card;
    // A reference to the pointer inside `card`, so resetting it destroys the component itself.
    std::unique_ptr<Card>& block;
    Meridan_NMS::MMC_Protocol_63 host;
    Meridan_NMS::StateSignal_63 presence;
    std::vector<std::string> presenceLog;
    std::vector<std::string> blocks;
    unsigned char const* rxData = nullptr;
    unsigned rxLength = 0;
    // Tests may set this back to null to find out whether another block is handed over.
    unsigned char* txData = nullptr;
};

/// An image of `size` bytes of the pattern, made by Python.
std::string patternedImage(zg_test::TempDir const& dir, char const* name, std::uint64_t size)
{
    // The name is pasted into Python source between quotes, so it must not contain a quote or a
    // backslash. The resulting bytes are the ones patternByte() gives for the same offsets.
    python(dir.path(), "open(d + '/" + std::string(name) + "', 'wb').write(pattern(" + std::to_string(size) + "))\n");
    return dir.file(name);
}

// One command of a script: index, argument, the answer code and, for code
// 32, word 0 (kUntouched: the word must stay as the caller left it).
struct Step
{
    std::uint32_t index;
    std::uint32_t argument;
    std::uint32_t code;
    // Leaving this out of a code-32 step means that word 0 must be 0, not that it goes unchecked.
    // For other codes it is ignored.
    std::uint32_t word = 0;
};

struct ScriptCase
{
    // Names the image file as well as the trace, so it has to be a valid and distinct file name.
    char const* name;
    char const* cardType;
    std::uint64_t imageSize;
    std::vector<Step> steps;
    /// The state after the script.
    std::uint32_t state;
};

// Each script starts on a new card, so a step depends only on the steps before it. Two rules show
// up repeatedly. A status answer carries the state from before the command: CMD7 answers STANDBY
// although the script ends in TRANSFER. An error bit is reported once: CMD8 refused on SD gives
// 255, the next CMD13 shows kIllegal, and the one after it is plain. The last CMD3 among the
// unsupported commands shows that the card still works after the refusals.
std::vector<ScriptCase> const kScripts = {
    {"SDHCOperatingConditions",
     "SDHC",
     kMiB,
     {{1, 0, 32, 0xC0FFFF80}, {55, 0, 32, 0x20}, {41, 0, 32, 0xC0FFFF80}},
     Card::READY},
    {"SDOperatingConditions",
     "SD",
     64 * kMiB,
     {{1, 0, 32, 0x80FFFF80}, {55, 0, 32, 0x20}, {41, 0, 32, 0x80000000}},
     Card::READY},
    {"RelativeAddressAndSelection",
     "SDHC",
     kMiB,
     {{3, 0x12340000, 32, 0x12340000}, {7, 0x12340000, 32, inState(Card::STANDBY) | kReadyForData}},
     Card::TRANSFER},
    {"DeselectionAnswersNothing", "SDHC", kMiB, {{3, 0x12340000, 32, 0x12340000}, {7, 0x43210000, 0}}, Card::STANDBY},
    {"StatusReportsAnErrorOnce",
     "SDHC",
     kMiB,
     {{16, 0x400, 32, kBlockLenError | kReadyForData}, {13, 0, 32, kReadyForData}, {16, 0x200, 32, kReadyForData}},
     Card::IDLE},
    {"StatusOfAnotherCardAnswersNothing", "SDHC", kMiB, {{13, 0x10000, 0}}, Card::IDLE},
    {"InterfaceConditionEchoesOnSDHC", "SDHC", kMiB, {{8, 0x1AA, 32, 0x1AA}}, Card::IDLE},
    {"InterfaceConditionIsIllegalOnSD",
     "SD",
     64 * kMiB,
     {{8, 0x1AA, 255}, {13, 0, 32, kIllegal | kReadyForData}, {13, 0, 32, kReadyForData}},
     Card::IDLE},
    {"EraseAddressesLeaveWordZero", "SDHC", kMiB, {{32, 0, 32, kUntouched}, {33, 0, 32, kUntouched}}, Card::IDLE},
    {"CardIdentificationAndSpecificData", "SDHC", kMiB, {{2, 0, 128}, {9, 0, 128}}, Card::STANDBY},
    {"StopOutsideATransferIsIllegal", "SDHC", kMiB, {{12, 0, 255}, {13, 0, 32, kIllegal | kReadyForData}}, Card::IDLE},
    {"DisableAndReset", "SDHC", kMiB, {{15, 0, 0}, {0, 0, 0}}, Card::IDLE},
    {"UnsupportedCommandsAreIllegal",
     "SDHC",
     kMiB,
     {{5, 0, 255},
      {11, 0, 255},
      {14, 0, 255},
      {26, 0, 255},
      {34, 0, 255},
      {39, 0, 255},
      {56, 0, 255},
      {60, 0, 255},
      {21, 0, 255},
      {64, 0, 255},
      {3, 0, 32, 0}},
     Card::STANDBY},
};

// Command scripts: each answer code and word 0, and the state they leave.
TEST(MMCTest, CommandScripts)
{
    zg_test::TempDir dir("mmc");
    for (ScriptCase const& c : kScripts) {
        SCOPED_TRACE(c.name);
        std::string const image = sparseImage(dir.file(c.name), c.imageSize);
        CardRig rig({{"p_mmc_file", image}, {"card_type", c.cardType}});
        for (Step const& step : c.steps) {
            SCOPED_TRACE("CMD" + std::to_string(step.index));
            CardRig::Answer const answer = rig.cmd(step.index, step.argument);
            EXPECT_EQ(step.code, answer.code);
            if (step.code == 32) {
                EXPECT_EQ(step.word, answer.words[0]);
            }
            // A 128 answer fills all four words. Any other answer may touch word 0 at most, so
            // word 1 must still hold the fill pattern.
            if (step.code != 128) {
                EXPECT_EQ(kUntouched, answer.words[1]);
            }
        }
        EXPECT_EQ(c.state, rig.block->state());
    }
}

// The warnings of refused commands, each with its exact text, and the
// level-1 ones only from diagnostics 1.
TEST(MMCTest, RefusedCommandsSayWhy)
{
    zg_test::TempDir dir("mmc");
    std::string const image = sparseImage(dir.file("image"), kMiB);
    struct Case
    {
        std::uint32_t index;
        std::uint32_t argument;
        char const* text;
        // True for a message that appears only with diagnostics at 1 or more; at 0 the command
        // must stay silent.
        bool levelOne;
    };
    // The cases share one card per diagnostics level and run while it is still in IDLE with
    // address 0. That is why the last case mismatches: 0x20000 carries address 2 in its upper
    // half. The texts differ in how they print the argument (0xABCD as 0000abcd, 0x1F as 0x1f),
    // and the BLOCKLEN one has no newline.
    Case const cases[] = {
        {5, 0, "card: sleep/wake not enabled for SD cards\n", true},
        {20, 0, "card: streaming commands not supported\n", false},
        {19, 0, "card: BUSTEST commands unimplemented\n", false},
        {28, 0xABCD, "card: WRITE_PROT command 28 sent with argument0000abcd.  These are not supported\n", false},
        {37, 0x1F, "card: MMC class 5 command 37 (0x1f) reserved for compatibility\n", false},
        {39, 1, "card: MMC_FAST_IO command not supported; was called with argument 00000001\n", false},
        {56, 2, "card: MMC_GEN_CMD app-specific command called with argument 00000002.  This is not supported\n",
         false},
        {62, 0x10, "card: MMC command 62 is reserved for manufacturer (0x10)\n", false},
        {45, 3, "card: reserved command 45 called with argument 00000003.  This is not supported\n", true},
        {70, 0xFF, "card: unhandled MMC command 70 (0xff)\n", false},
        {16, 0x400, "card: attempt to change BLOCKLEN from 0x0200 to 0x0400 on SD-card which doesn't support it",
         false},
        {13, 0x20000, "card: SEND_STATUS(0002)didn't match RCA(0000\n", false},
    };
    for (std::uint32_t diagnostics : {0u, 1u}) {
        CardRig rig({{"p_mmc_file", image}, {"diagnostics", std::to_string(diagnostics)}});
        // Discards the start-up messages. At diagnostics 1 the card reports its presence, which
        // would otherwise be counted with the first command's message.
        rig.takeMessages();
        for (Case const& c : cases) {
            SCOPED_TRACE("CMD" + std::to_string(c.index) + " at diagnostics " + std::to_string(diagnostics));
            rig.cmd(c.index, c.argument);
            Messages const messages = rig.takeMessages();
            if (c.levelOne && diagnostics == 0) {
                EXPECT_TRUE(messages.empty());
                continue;
            }
            // An ASSERT, because messages[0] is read next and must exist.
            ASSERT_EQ(1u, messages.size());
            EXPECT_EQ(c.text, messages[0].first);
            EXPECT_EQ(0, messages[0].second);
        }
    }
}

// The application-command flag lasts until a command that consumes it: a
// CMD13 after CMD55 and CMD6 sends the 64-byte SD status, a CMD51 after CMD55
// the SCR; a CMD51 without it hands over eight zero bytes and stays in its
// state.
TEST(MMCTest, ApplicationCommands)
{
    zg_test::TempDir dir("mmc");
    CardRig rig({{"p_mmc_file", sparseImage(dir.file("image"), kMiB)}});
    rig.select();
    // CMD6 does not consume the flag set here, so the CMD13 after it is still taken as an
    // application command. That CMD13 is sent with argument 0 although the card's address is 1; as
    // a plain status request it would get no answer.
    EXPECT_EQ(0x20u, rig.shortAnswer(55));
    EXPECT_EQ(0u, rig.shortAnswer(6));
    EXPECT_EQ(inState(Card::TRANSFER) | kReadyForData, rig.shortAnswer(13));
    EXPECT_EQ(std::vector<std::string>{"Rx 64"}, rig.blocks);
    EXPECT_EQ(std::string(64, '\0'), std::string(reinterpret_cast<char const*>(rig.rxData), rig.rxLength));
    EXPECT_EQ(Card::DATA, rig.block->state());
    // Tells the card that the controller has taken the block, which ends the one-block transfer
    // and returns the card from DATA to TRANSFER.
    rig.host.Rx_rdy();
    EXPECT_EQ(Card::TRANSFER, rig.block->state());

    rig.shortAnswer(55);
    EXPECT_EQ(0u, rig.shortAnswer(51));
    // The length is given explicitly because the literal starts with a zero byte and would
    // otherwise make an empty string.
    EXPECT_EQ(std::string("\x00\x05\x00\x00\x00\x00\x00\x00", 8),
              std::string(reinterpret_cast<char const*>(rig.rxData), rig.rxLength));
    rig.host.Rx_rdy();
    // The previous CMD51 used up the flag, so this one takes the path without it. No Rx_rdy
    // follows, since the card never left TRANSFER.
    EXPECT_EQ(0u, rig.shortAnswer(51));
    EXPECT_EQ(std::string(8, '\0'), std::string(reinterpret_cast<char const*>(rig.rxData), rig.rxLength));
    EXPECT_EQ(Card::TRANSFER, rig.block->state());
    // Without the flag CMD13 is a plain status request again.
    EXPECT_EQ(inState(Card::TRANSFER) | kReadyForData, rig.shortAnswer(13, 0x10000));
    // The 64-byte block and two 8-byte ones; the plain CMD13 handed over nothing.
    EXPECT_EQ(3u, rig.blocks.size());
}

struct CapacityCase
{
    char const* name;
    char const* cardType;
    std::uint64_t imageSize;
    // Expected field value, one less than the count it stands for. For SD the capacity is (cSize +
    // 1) * 2^(multiplier + 2) * 2048: 4095 and 1 give 64 MiB, 383 and 0 give 3 MiB. For SDHC it is
    // (cSize + 1) * 512 KiB, so 2047 gives 1 GiB.
    std::uint32_t cSize;
    std::uint32_t multiplier;
    std::vector<std::string> warnings;
};

// The capacity fields of the card-specific data for SD and SDHC images, and
// the warning when the reported capacity differs from the image, given at
// init and again at reset, which both rebuild the register.
TEST(MMCTest, CapacityFromTheImageSize)
{
    // The SD image of 4192256 bytes is 2048 short of a multiple of 8192 and is rounded up, with a
    // warning. SDHC counts whole 512 KiB units and rounds down without one: 0x100001 bytes are 2
    // units, stored as 1. An image of 256 KiB holds no whole unit, and 0 minus 1 leaves all 22
    // bits of the field set.
    CapacityCase const cases[] = {
        {"SD64MiB", "SD", 64 * kMiB, 4095, 1, {}},
        {"SD3MiB", "SD", 3 * kMiB, 383, 0, {}},
        {"SDSmallest", "SD", 8192, 0, 0, {}},
        {"SDRoundedUp",
         "SD",
         0x3FF800,
         511,
         0,
         {"card: Backing store size (4192256) adjusted to 4194304!\n",
          "card: Backing store size (4192256) adjusted to 4194304!\n"}},
        {"SDHCOneMiBAndAByte", "SDHC", 0x100001, 1, 0, {}},
        {"SDHCBelowTheUnit", "SDHC", 0x40000, 0x3FFFFF, 0, {}},
        {"SDHC1GiB", "SDHC", 1024 * kMiB, 2047, 0, {}},
    };
    zg_test::TempDir dir("mmc");
    for (CapacityCase const& c : cases) {
        SCOPED_TRACE(c.name);
        CardRig rig({{"p_mmc_file", sparseImage(dir.file(c.name), c.imageSize)}, {"card_type", c.cardType}});
        // Taken before the first command, so the list contains start-up messages only.
        EXPECT_EQ(c.warnings, rig.texts());
        CardRig::Answer const csd = rig.cmd(9);
        ASSERT_EQ(128u, csd.code);
        bool const sd = std::string(c.cardType) == "SD";
        if (sd) {
            EXPECT_EQ(0x4C780109u, csd.words[0]);
            // The 12-bit size is split over two words: the upper 10 bits end word 1 and the lower
            // 2 begin word 2. For 4095 with multiplier 1 that adds 0x3FF to word 1 and makes word
            // 2 0xC0008000.
            EXPECT_EQ(0x135B0000u | c.cSize >> 2, csd.words[1]);
            EXPECT_EQ((c.cSize & 3u) << 30 | c.multiplier << 15, csd.words[2]);
            EXPECT_EQ(0x0AC00000u, csd.words[3]);
        } else {
            EXPECT_EQ(0x4C78013Au, csd.words[0]);
            // Here the size has 22 bits, 6 in word 1 and 16 in the upper half of word 2. 2047 adds
            // nothing to word 1 and makes word 2 0x07FF0000.
            EXPECT_EQ(0x13590000u | c.cSize >> 16, csd.words[1]);
            EXPECT_EQ((c.cSize & 0xFFFFu) << 16, csd.words[2]);
            EXPECT_EQ(0x0A400000u, csd.words[3]);
        }
        EXPECT_EQ(sd ? 0x80FFFF80u : 0xC0FFFF80u, rig.shortAnswer(1));
    }
}

// The identification register from the parameters; a short product name is
// padded with zero bytes.
TEST(MMCTest, IdentificationFromTheParameters)
{
    zg_test::TempDir dir("mmc");
    std::string const image = sparseImage(dir.file("image"), kMiB);
    CardRig defaults({{"p_mmc_file", image}});
    CardRig::Answer const cid = defaults.cmd(2);
    EXPECT_EQ((std::vector<std::uint32_t>{0x0200004Fu, 0x7276616Eu, 0x6D01CA4Du, 0x00011B00u}),
              std::vector<std::uint32_t>(cid.words, cid.words + 4));
    // Values too wide for their field lose their upper bits: 0x1FE is stored as FE and 0x12345 as
    // 2345. The name fills six bytes, here 41 62 and four zeros, and the serial number straddles
    // the last two words as 1122 and 3344.
    CardRig custom({{"p_mmc_file", image},
                    {"p_prodName", "Ab"},
                    {"p_manid", "0x1FE"},
                    {"p_OEMid", "0x12345"},
                    {"p_prodRev", "7"},
                    {"p_sernum", "0x11223344"}});
    CardRig::Answer const other = custom.cmd(10);
    EXPECT_EQ((std::vector<std::uint32_t>{0xFE234541u, 0x62000000u, 0x00071122u, 0x33441B00u}),
              std::vector<std::uint32_t>(other.words, other.words + 4));
    // CMD10 was the only command sent, so it alone takes the card from IDLE to STANDBY.
    EXPECT_EQ(Card::STANDBY, custom.block->state());
}

struct AttachCase
{
    char const* name;
    zg::Params params;
    std::uint64_t imageSize;
    // The complete start-up output, in order; an empty list means that the card must say nothing.
    Messages messages;
    // Also decides the expected presence signal, Set or Clear.
    bool attached;
};

// What init says about the image and the card type.
TEST(MMCTest, AttachingTheImage)
{
    // A complaint about size or type does not keep the image from being attached; of these cases
    // only the empty image does. The SD limit of 2 GiB is inclusive, so 0x80000000 bytes pass and
    // one more byte is reported. The 4096-byte SD image also gets the capacity warning twice, as
    // its size is rounded up to 8192.
    AttachCase const cases[] = {
        {"TooBigForSD",
         {{"card_type", "SD"}},
         0x80000001ull,
         {{"card: Backing store is too big (2 gigabytes) for an SD card;\n", -2}},
         true},
        {"TwoGiBIsAcceptedForSD", {{"card_type", "SD"}}, 0x80000000ull, {}, true},
        {"TooSmallForSD",
         {{"card_type", "SD"}},
         4096,
         {{"card: Backing store is 4096 bytes long; we need it to be at least 8192 bytes\n", -2},
          {"card: Backing store size (4096) adjusted to 8192!\n", 0},
          {"card: Backing store size (4096) adjusted to 8192!\n", 0}},
         true},
        {"TooSmallForSDHC",
         {},
         1024,
         {{"card: Backing store is 1024 bytes long; we need it to be at least 2048 bytes\n", -2}},
         true},
        {"UnknownCardType", {{"card_type", "MMC"}}, kMiB, {{"card : card type MMC not recognised", -2}}, true},
        {"EmptyImage", {}, 0, {}, false},
        {"PresenceAtDiagnosticsOne", {{"diagnostics", "1"}}, kMiB, {{"card: reporting card as present\n", 1}}, true},
    };
    zg_test::TempDir dir("mmc");
    for (AttachCase const& c : cases) {
        SCOPED_TRACE(c.name);
        zg::Params params = c.params;
        params["p_mmc_file"] = sparseImage(dir.file(c.name), c.imageSize);
        CardRig rig(params);
        EXPECT_EQ(c.messages, rig.takeMessages());
        EXPECT_EQ(c.attached, rig.block->imageAttached());
        // Exactly one presence change is allowed during start-up, so a brief wrong value before
        // the right one would fail here.
        EXPECT_EQ(std::vector<std::string>{c.attached ? "Set" : "Clear"}, rig.presenceLog);
        EXPECT_EQ(c.attached ? zg::Signal::Set : zg::Signal::Clear, rig.presence.getValue());
    }
}

// Without an image the card refuses every command and reports itself
// absent; with diagnostics the missing default image is named at init.
TEST(MMCTest, WithoutAnImageEveryCommandIsRefused)
{
    // Without p_mmc_file the card looks for mmc.dat in the working directory. A file of that name
    // there would be attached and defeat the test, so it stops at once.
    ASSERT_FALSE(std::filesystem::exists("mmc.dat"));
    CardRig rig(zg::Params{{"diagnostics", "1"}});
    EXPECT_EQ((Messages{{"card backing store (mmc.dat): no image file connected\n", 1},
                        {"card: reporting card as absent\n", 1}}),
              rig.takeMessages());
    EXPECT_EQ(std::vector<std::string>{"Clear"}, rig.presenceLog);
    EXPECT_EQ(zg::Signal::Clear, rig.presence.getValue());
    CardRig::Answer const answer = rig.cmd(1);
    EXPECT_EQ(255u, answer.code);
    EXPECT_EQ(kUntouched, answer.words[0]);
    EXPECT_EQ((Messages{{"card: attempting to call command when no MMC connected\n", 0}}), rig.takeMessages());
    // Unlike a command refused by a card with an image, this refusal leaves no error bit behind.
    EXPECT_EQ(0u, rig.reg(kStatus));

    // An empty image is no image either; its failure is a warning.
    zg_test::TempDir dir("mmc");
    std::string const empty = dir.write("empty", "");
    // Needs diagnostics 1: at the default level the same empty image produces no message, as the
    // EmptyImage case expects.
    CardRig emptyRig(zg::Params{{"diagnostics", "1"}, {"p_mmc_file", empty}});
    EXPECT_EQ((Messages{{"card backing store (" + empty + "): CreateFileMapping failed (22)\n", 0},
                        {"card: reporting card as absent\n", 1}}),
              emptyRig.takeMessages());
    EXPECT_EQ(255u, emptyRig.cmd(0).code);
}

// An SDHC image that is not a multiple of 512 KiB is padded with zero bytes
// when asked to, and used as it is otherwise.
TEST(MMCTest, UnpaddedSDHCImages)
{
    zg_test::TempDir dir("mmc");
    for (bool pad : {false, true}) {
        SCOPED_TRACE(pad);
        // Written anew in each pass, so that padding in one pass cannot affect the size the next
        // one starts from.
        std::string const image = patternedImage(dir, "image", 0x100001);
        CardRig rig({{"p_mmc_file", image}, {"support_unpadded_images", pad ? "true" : "false"}});
        // 0x100001 lies just above two units of 0x80000, so padding extends it to three, 0x180000.
        // The size field checked below stores units minus one: 2 when padded, 1 when not.
        EXPECT_EQ(pad ? 0x180000u : 0x100001u, std::filesystem::file_size(image));
        EXPECT_EQ(pad ? 0x180000u : 0x100001u, rig.block->imageSize());
        EXPECT_EQ((pad ? 2u : 1u) << 16, rig.reg(kCSD0 + 2));
        // The component is shut down and destroyed before the file is read back. From here on
        // rig.block is null and must not be used.
        rig.block->controlPort().terminate();
        rig.block.reset();
        std::string const bytes = fileBytes(image);
        // The first byte, the last one below 1 MiB, and the last one of the original image, right
        // before any padding.
        for (std::uint64_t i : {0ull, 0xFFFFFull, 0x100000ull}) {
            EXPECT_EQ(static_cast<char>(patternByte(i)), bytes[i]);
        }
        if (pad) {
            // The padding runs from 0x100001 to 0x180000, which is 0x7FFFF bytes.
            EXPECT_EQ(std::string(0x7FFFF, '\0'), bytes.substr(0x100001));
        }
    }
}

// A read-only image makes a write-protected card: writes answer nothing
// with WP_VIOLATION and leave the file alone, an erase is skipped.
TEST(MMCTest, AReadOnlyImageIsWriteProtected)
{
    zg_test::TempDir dir("mmc");
    std::string const image = patternedImage(dir, "image", kMiB);
    ::chmod(image.c_str(), 0444);
    // Root can open a 0444 file for writing, which would make this card writable. The object lives
    // until the end of the test and so covers the second image as well.
    ObeyFilePermissions obey;
    CardRig rig({{"p_mmc_file", image}});
    EXPECT_EQ((Messages{{"card: write protected card.\n", 1}}), rig.takeMessages());
    // A writable SDHC card has 0x0A400000 here; the extra 0x2000 marks the protection.
    EXPECT_EQ(0x0A402000u, rig.reg(kCSD0 + 3));
    rig.select();
    EXPECT_EQ(0u, rig.cmd(24, 0).code);
    EXPECT_EQ(0u, rig.cmd(25, 1).code);
    EXPECT_TRUE(rig.blocks.empty());
    EXPECT_EQ(Card::TRANSFER, rig.block->state());
    // The two writes answered nothing, so their kWpViolation is still pending and appears here
    // together with the bit the skipped erase sets.
    EXPECT_EQ(kWpViolation | kWpEraseSkip | kReadyForData | inState(Card::TRANSFER), rig.shortAnswer(38));
    EXPECT_EQ((Messages{{"card: attempt to write to write-protected card\n", 0},
                        {"card: attempt to write to write-protected card\n", 0},
                        {"card: attempt to call MMC_ERASE on write-protected card\n", 0}}),
              rig.takeMessages());
    // A padded read-only image cannot grow: it is used as it is.
    std::string const odd = patternedImage(dir, "odd", 0x80200);
    ::chmod(odd.c_str(), 0444);
    // 0x80200 is 512 bytes over one 512 KiB unit, so padding would be due if the file could be
    // written.
    CardRig unpadded({{"p_mmc_file", odd}, {"support_unpadded_images", "true"}});
    EXPECT_EQ((Messages{{"card : unable to pad a read-only file", -2}, {"card: write protected card.\n", 1}}),
              unpadded.takeMessages());
    EXPECT_EQ(0x80200u, std::filesystem::file_size(odd));
}

// Block commands are refused in IDLE; from any other state they first move
// the card to TRANSFER.
TEST(MMCTest, BlockCommandsNeedATransferState)
{
    zg_test::TempDir dir("mmc");
    CardRig rig({{"p_mmc_file", sparseImage(dir.file("image"), kMiB)}});
    rig.takeMessages();
    // In IDLE the refusals differ: reads answer 0 and writes answer 255, though all four give a
    // warning and hand over no block.
    EXPECT_EQ(0u, rig.cmd(17, 0).code);
    EXPECT_EQ(255u, rig.cmd(24, 0).code);
    EXPECT_EQ(0u, rig.cmd(18, 0).code);
    EXPECT_EQ(255u, rig.cmd(25, 0).code);
    EXPECT_TRUE(rig.blocks.empty());
    EXPECT_EQ(Card::IDLE, rig.block->state());
    // The register itself holds just the error bit; the ready bit seen in answers is not stored in
    // it at this point.
    EXPECT_EQ(kIllegal, rig.reg(kStatus));
    std::vector<std::string> const texts = rig.texts();
    ASSERT_EQ(4u, texts.size());
    EXPECT_EQ("card: Command MMC_READ_SINGLE_BLOCK attempted to transition from IDLE to DATA when it was expecting "
              "to be in TRANSFER this has been blocked\n",
              texts[0]);
    EXPECT_EQ("card: Command MMC_WRITE_BLOCK attempted to transition from IDLE to RECEIVE when it was expecting to "
              "be in TRANSFER this has been blocked\n",
              texts[1]);

    rig.shortAnswer(3, 0x10000);
    // No CMD7 is needed: the card goes from STANDBY through TRANSFER to DATA within the command.
    // The answer shows the state before that, and kIllegal is no longer in it after the CMD3
    // answer.
    EXPECT_EQ(inState(Card::STANDBY) | kReadyForData, rig.shortAnswer(17, 0));
    EXPECT_EQ(std::vector<std::string>{"Rx 512"}, rig.blocks);
    EXPECT_EQ(Card::DATA, rig.block->state());
}

struct ReadCase
{
    char const* name;
    zg::Params params;
    // A sector number on SDHC or with force_sector_addressing, otherwise a byte address. 0x200 on
    // SD therefore means offset 512, while 2 with forced sectors means 1024.
    std::uint32_t argument;
    /// Status bits of the answer besides READY_FOR_DATA and the state.
    std::uint32_t status;
    /// The image offset of the block handed over; -1: none.
    std::int64_t offset;
    // Compared only when no block is expected, so it is null in the other cases.
    char const* warning;
};

// Single-block reads: the block handed over during the command is the image's
// own bytes, in place; address errors answer a status response and hand over
// nothing.
TEST(MMCTest, SingleBlockReads)
{
    zg_test::TempDir dir("mmc");
    std::string const image = patternedImage(dir, "image", 4 * kMiB);
    // The 4 MiB image has 8192 sectors, so 8191 is the last valid one and 8192 starts exactly at
    // the end. Sector 5000 begins at byte 2560000, above the 2 MiB mark.
    ReadCase const cases[] = {
        {"SectorOne", {}, 1, 0, 512, nullptr},
        {"LastSector", {}, 8191, 0, 4 * kMiB - 512, nullptr},
        {"PastTheLastSector",
         {},
         8192,
         kOutOfRange,
         -1,
         "card: 0x200 (512)-byte block read starting at 0x          400000 will end beyond the end of the card at "
         "0x400000\n"},
        {"SecondWindow", {}, 5000, 0, 5000 * 512, nullptr},
        {"ByteAddress", {{"card_type", "SD"}}, 0x200, 0, 0x200, nullptr},
        {"UnalignedByteAddress",
         {{"card_type", "SD"}},
         0x100,
         kAddressError,
         -1,
         "card: requested device address              100 is not aligned to a 512-byte boundary\n"},
        {"ForcedSectors", {{"card_type", "SD"}, {"force_sector_addressing", "true"}}, 2, 0, 1024, nullptr},
    };
    for (ReadCase const& c : cases) {
        SCOPED_TRACE(c.name);
        zg::Params params = c.params;
        params["p_mmc_file"] = image;
        CardRig rig(params);
        rig.select();
        rig.takeMessages();
        // The state in the answer is still TRANSFER, even when the read has already put the card
        // into DATA.
        EXPECT_EQ(inState(Card::TRANSFER) | kReadyForData | c.status, rig.shortAnswer(17, c.argument));
        if (c.offset < 0) {
            EXPECT_TRUE(rig.blocks.empty());
            EXPECT_EQ((std::vector<std::string>{c.warning}), rig.texts());
            EXPECT_EQ(Card::TRANSFER, rig.block->state());
            continue;
        }
        // Stops the test if no block came, because rxData would be null in the loop below.
        ASSERT_EQ(std::vector<std::string>{"Rx 512"}, rig.blocks);
        for (std::uint32_t i : {0u, 1u, 511u})
            EXPECT_EQ(patternByte(static_cast<std::uint64_t>(c.offset) + i), rig.rxData[i]);
        EXPECT_EQ(Card::DATA, rig.block->state());
        rig.host.Rx_rdy();
        EXPECT_EQ(Card::TRANSFER, rig.block->state());
        EXPECT_EQ(Card::Idle, rig.block->transferMode());
    }
}

// Multiple-block reads: CMD23 sets the count; an open-ended read stops at
// the end of the image with OUT_OF_RANGE.
TEST(MMCTest, MultipleBlockReads)
{
    zg_test::TempDir dir("mmc");
    std::string const image = patternedImage(dir, "image", kMiB);
    CardRig rig({{"p_mmc_file", image}, {"diagnostics", "1"}});
    rig.select();
    // The count in force when no CMD23 has been sent.
    EXPECT_EQ(0x80u, rig.reg(kBlockCount));
    rig.shortAnswer(23, 0);
    EXPECT_EQ(0u, rig.reg(kBlockCount));
    rig.shortAnswer(23, 1);
    EXPECT_EQ(0u, rig.reg(kBlockCount));
    rig.shortAnswer(23, 2);
    EXPECT_EQ(1u, rig.reg(kBlockCount));
    // Hands over block 10 during the command. The first Rx_rdy brings block 11, and the second
    // finds the count used up and ends the read.
    rig.shortAnswer(18, 10);
    EXPECT_EQ(patternByte(10 * 512), rig.rxData[0]);
    rig.host.Rx_rdy();
    EXPECT_EQ(2u, rig.blocks.size());
    EXPECT_EQ(patternByte(11 * 512 + 7), rig.rxData[7]);
    EXPECT_EQ(Card::DATA, rig.block->state());
    rig.host.Rx_rdy();
    EXPECT_EQ(Card::TRANSFER, rig.block->state());
    EXPECT_EQ(2u, rig.blocks.size());

    rig.takeMessages();
    rig.blocks.clear();
    // Asks for 256 blocks, but a 1 MiB image has 2048 sectors, so from 2046 only two remain. The
    // second Rx_rdy reaches offset 0x100000, the end, and brings the card back to TRANSFER.
    rig.shortAnswer(23, 0x100);
    rig.shortAnswer(18, 2046);
    rig.host.Rx_rdy();
    EXPECT_EQ(2u, rig.blocks.size());
    rig.host.Rx_rdy();
    EXPECT_EQ(2u, rig.blocks.size());
    EXPECT_EQ(Card::TRANSFER, rig.block->state());
    EXPECT_EQ((std::vector<std::string>{"card: 0x200 (512)-byte block read starting at 0x          100000 will end "
                                        "beyond the end of the card at 0x100000\n",
                                        "card: block_offset 0x100000 has hit end of buffer; forcing state back from "
                                        "DATA -> TRANSFER"}),
              rig.texts());
    // The end was reached after CMD18 had been answered, so the error bit first shows in this
    // later status.
    EXPECT_EQ(inState(Card::TRANSFER) | kOutOfRange | kReadyForData, rig.shortAnswer(13, 0x10000));
    // Rx_rdy outside a read does nothing.
    rig.host.Rx_rdy();
    EXPECT_EQ(Card::TRANSFER, rig.block->state());
}

// Writes: the controller fills the image in place; Python finds the bytes
// in the file. A multiple-block write hands over the next block after each
// Tx_done.
TEST(MMCTest, WritesLandInTheImageFile)
{
    zg_test::TempDir dir("mmc");
    std::string const image = patternedImage(dir, "image", 4 * kMiB);
    {
        // The scope destroys the card before Python reads the file.
        CardRig rig({{"p_mmc_file", image}});
        rig.select();
        EXPECT_EQ(inState(Card::TRANSFER) | kReadyForData, rig.shortAnswer(24, 3));
        ASSERT_EQ(std::vector<std::string>{"Tx 512"}, rig.blocks);
        EXPECT_EQ(Card::RECEIVE, rig.block->state());
        // The block must be filled before Tx_done, which moves the write on from it.
        std::memset(rig.txData, 0x11, 512);
        rig.host.Tx_done();
        EXPECT_EQ(Card::TRANSFER, rig.block->state());

        rig.shortAnswer(23, 3);
        // Block 4095 ends exactly at 2 MiB, so the three blocks run across that boundary.
        rig.shortAnswer(25, 4095);
        for (std::uint8_t fill : {0x22, 0x33, 0x44}) {
            ASSERT_NE(nullptr, rig.txData);
            std::memset(rig.txData, fill, 512);
            // Cleared before Tx_done, so a non-null pointer proves that a new block was handed
            // over. After the last one it has to stay null.
            rig.txData = nullptr;
            rig.host.Tx_done();
        }
        EXPECT_EQ(4u, rig.blocks.size());
        EXPECT_EQ(Card::TRANSFER, rig.block->state());
        EXPECT_EQ(nullptr, rig.txData);
    }
    // Compares the whole file, so a stray write outside sectors 3 and 4095 to 4097 fails too.
    python(dir.path(), "data = open(d + '/image', 'rb').read()\n"
                       "p = pattern(4 * 1024 * 1024)\n"
                       "expected = bytearray(p)\n"
                       "expected[3 * 512:4 * 512] = b'\\x11' * 512\n"
                       "expected[4095 * 512:4096 * 512] = b'\\x22' * 512\n"
                       "expected[4096 * 512:4097 * 512] = b'\\x33' * 512\n"
                       "expected[4097 * 512:4098 * 512] = b'\\x44' * 512\n"
                       "sys.exit(0 if data == bytes(expected) else 1)\n");
}

// A timer step of a write with no block left ends the write in TRANSFER
// instead of handing over a block past the command's.
TEST(MMCTest, AWriteStepWithNoBlockLeftEndsTheWrite)
{
    zg_test::TempDir dir("mmc");
    CardRig rig({{"p_mmc_file", sparseImage(dir.file("image"), kMiB)}});
    rig.select();
    rig.shortAnswer(24, 0);
    rig.takeMessages();
    // Calls the timer step directly, without a Tx_done. CMD24 has already handed over its only
    // block, so nothing is left for this step.
    EXPECT_EQ(0u, rig.block->onTimer());
    EXPECT_EQ((Messages{{"card: advance_writeToCard called with multiple_blocks=0\n", -2}}), rig.takeMessages());
    EXPECT_EQ(Card::TRANSFER, rig.block->state());
    EXPECT_EQ(Card::Idle, rig.block->transferMode());
    EXPECT_EQ(std::vector<std::string>{"Tx 512"}, rig.blocks);
}

// A block no window can hold (the image shrank under the card) is reported,
// sets OUT_OF_RANGE and ends the transfer without handing anything over.
TEST(MMCTest, ABlockTheStoreCannotMapEndsTheTransfer)
{
    zg_test::TempDir dir("mmc");
    std::string const image = sparseImage(dir.file("image"), 4 * kMiB);
    CardRig rig({{"p_mmc_file", image}});
    rig.select();
    // The card took the size at start-up and still believes in 4 MiB. Sector 6000, at byte
    // 3072000, therefore passes its range check, and it is the mapping that fails.
    std::filesystem::resize_file(image, kMiB);
    rig.takeMessages();
    for (std::uint32_t index : {17u, 24u}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(inState(Card::TRANSFER) | kOutOfRange | kReadyForData, rig.shortAnswer(index, 6000));
        EXPECT_TRUE(rig.blocks.empty());
        EXPECT_EQ(Card::TRANSFER, rig.block->state());
        EXPECT_EQ(Card::Idle, rig.block->transferMode());
        EXPECT_EQ((Messages{{"card backing store (" + image + "): map (off=0x200000) failed (6).\n", 0}}),
                  rig.takeMessages());
        // The error was reported in the command's own answer, so the next status is plain again
        // and the second pass starts without it.
        EXPECT_EQ(inState(Card::TRANSFER) | kReadyForData, rig.shortAnswer(13, 0x10000));
    }
}

// CMD12 ends a read or write at once; in other states it is illegal.
TEST(MMCTest, StopTransmission)
{
    zg_test::TempDir dir("mmc");
    CardRig rig({{"p_mmc_file", sparseImage(dir.file("image"), kMiB)}, {"diagnostics", "1"}});
    rig.select();
    rig.shortAnswer(18, 0);
    // The answer names the state that was interrupted; the card is in TRANSFER by the time the
    // call returns.
    EXPECT_EQ(inState(Card::DATA) | kReadyForData, rig.shortAnswer(12));
    EXPECT_EQ(Card::TRANSFER, rig.block->state());
    rig.shortAnswer(25, 0);
    EXPECT_EQ(inState(Card::RECEIVE) | kReadyForData, rig.shortAnswer(12));
    EXPECT_EQ(Card::TRANSFER, rig.block->state());
    // A read has to be open here. Otherwise CMD12 would be refused for the state alone and would
    // not show the effect of argument 1.
    rig.shortAnswer(18, 0);
    rig.takeMessages();
    EXPECT_EQ(255u, rig.cmd(12, 1).code);
    EXPECT_EQ(
        (Messages{{"card: MMC_STOP_TRANSMISSION called in forbidden state DATA with HPI=1 treating as illegal\n", 1}}),
        rig.takeMessages());
}

// The debug view shows the card registers by id and writes them directly.
TEST(MMCTest, DebugViewRegisters)
{
    zg_test::TempDir dir("mmc");
    CardRig rig({{"p_mmc_file", sparseImage(dir.file("image"), kMiB)}});
    // Besides setting the address, this takes the card out of IDLE, where the CMD24 below would
    // answer 255 instead of 0.
    rig.shortAnswer(3, 0xBEEF0000);
    EXPECT_EQ(0xBEEFu, rig.viewRead(kRCA));
    EXPECT_EQ(0x40FFFF80u, rig.viewRead(0));
    EXPECT_EQ(512u, rig.viewRead(14));
    // Adds 0x1000 to the register's usual 0x0A400000. The card then treats the write as it does on
    // a read-only image and answers nothing, which shows that it consults the register at each
    // write.
    rig.viewWrite(kCSD0 + 3, 0x0A401000);
    EXPECT_EQ(0u, rig.cmd(24, 0).code);
    EXPECT_EQ("UNKNOWN (13)", Card::stateName(13));
    EXPECT_STREQ("MMC_APP_CMD", rig.host.cmd_name(static_cast<mmc_cmd_t>(55)));
    // A number without a name of its own gets one built from the number.
    EXPECT_STREQ("MMC_CMD63", rig.host.cmd_name(static_cast<mmc_cmd_t>(63)));
}

}  // namespace test_mmc
