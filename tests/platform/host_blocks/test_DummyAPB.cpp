#include "platform/host_blocks/DummyAPB.h"

#include "tests/platform/host_blocks/HostBlockRig.h"
#include "tests/support/PortInspection.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace test_dummy_apb {

using namespace host_blocks_test;
using Component = Meridan_NMS::Component__DummyAPB;
using Factory = Meridan_NMS::DummyAPB_ComponentFactoryClass;
using Meridan_NMS::DummyAPBWord;

class ApbRig : public HostBlockRig<Component, Factory>
{
public:
    // Messages from the start are not taken here, so a test that expects an exact log also proves
    // that the start was quiet, and the configuration tests can read their errors.
    explicit ApbRig(zg::Params const& params = zg::Params()) : HostBlockRig(params, "top:apb")
    {
        connectMaster();
        start();
    }
};

// Twelve bytes of two digits, 01 to 0C, each different so that a read shows which byte it got.
constexpr char const kId24[] = "0102030405060708090A0B0C";

// Reads and the values they give: {offset, log2 size, status, value}.
struct Access
{
    std::uint32_t offset;
    std::int32_t log2Size;
    std::uint8_t status;
    // Compared for status 1 alone; aborting reads carry 0.
    std::uint32_t value;
};

struct ReadCase
{
    char const* name;
    zg::Params params;
    std::vector<Access> reads;
};

// The number of characters before the colon sets how many address bits count. "10" compares the
// low 8 bits, so 0x110 hits it too; "0x10" has four characters and compares 16 bits, so 0x1010
// misses and reads 0. Identification bytes lie one per word from 0xFD0: 0xFFC is (0xFFC - 0xFD0) /
// 4 = 11 words on and gives the twelfth byte, 0x0C. With frames of 64K they start at 0xFFD0. A
// byte read at 0xFD1 gets bits 15 to 8 of the word, hence 0.
std::vector<ReadCase> const kReadCases = {
    {"IdFrameOf4K",
     {{"periphid_24", kId24}, {"periph_framesize", "4"}},
     {{0xFD0, 2, 1, 0x01}, {0xFFC, 2, 1, 0x0C}, {0x1FD0, 2, 1, 0x01}, {0xFD1, 0, 1, 0}, {0xFD0, 0, 1, 0x01}}},
    {"IdFrameOf64K",
     {{"periphid_24", kId24}, {"periph_framesize", "64"}},
     {{0xFFD0, 2, 1, 0x01}, {0xFFF8, 2, 1, 0x0B}}},
    {"GenericIdAnswersInEveryFrame",
     {{"periphid_generic", "fe0:0d fe4:f0"}},
     {{0x1FE0, 2, 1, 0x0D}, {0xFE4, 2, 1, 0xF0}, {0xFE5, 0, 1, 0xF0 >> 8}}},
    {"RamWords", {{"ram_generic", "10:5"}}, {{0x10, 2, 1, 5}, {0x110, 2, 1, 5}}},
    {"PrefixCountsAndEightDigitsMaskAll",
     {{"periphid_generic", "0x10:7 00000020:9 ABCDEF012:3"}},
     {{0x10, 2, 1, 7}, {0x1010, 2, 1, 0}, {0x20, 2, 1, 9}, {0x10020, 2, 1, 0}}},
    {"ValuesKeep32Bits", {{"ram_generic", "8:1234567890"}}, {{0x8, 2, 1, 0x34567890}}},
    {"WideAndMisalignedReadsAbortSilently",
     {{"ram_generic", "10:5"}},
     {{0x10, 3, 2, 0}, {0x12, 2, 2, 0}, {0x11, 1, 2, 0}}},
};

TEST(DummyAPBTest, ReadsAnswerFromTheConfiguration)
{
    for (ReadCase const& c : kReadCases) {
        SCOPED_TRACE(c.name);
        ApbRig rig(c.params);
        for (Access const& a : c.reads) {
            SCOPED_TRACE(a.offset);
            std::uint64_t value = 0;
            EXPECT_EQ(rig.read(a.offset, value, a.log2Size), a.status);
            if (a.status == 1) {
                EXPECT_EQ(value, a.value);
            }
        }
        // Reads that hit no configured word may leave warnings, which are accepted here. A
        // severity other than 0, such as the -2 of a configuration error, fails the case.
        Messages messages = rig.takeMessages();
        for (auto const& m : messages)
            EXPECT_EQ(m.second, 0) << m.first;
    }
}

TEST(DummyAPBTest, RamWordsKeepWritesAcrossResetsUntilTheNextInit)
{
    ApbRig rig(zg::Params{{"ram_generic", "10:5"}});
    // 0x210, 0x110 and 0x10 share the low byte 0x10 and therefore one stored word.
    EXPECT_EQ(rig.write(0x210, 7), 1);
    EXPECT_EQ(rig.read(0x10), 7u);
    EXPECT_EQ(rig.read(0x110), 7u);
    // A half word write aborts and must leave the 7 untouched.
    EXPECT_EQ(rig.write(0x10, 9, 1), 2);
    EXPECT_EQ(rig.read(0x10), 7u);
    // Reset keeps what software wrote; the init below builds the words from the parameters again
    // and brings back 5.
    rig.block->controlPort().reset(0);
    EXPECT_EQ(rig.read(0x10), 7u);
    rig.block->controlPort().init();
    EXPECT_EQ(rig.read(0x10), 5u);
    EXPECT_EQ(rig.takeMessages(), Messages{});
}

TEST(DummyAPBTest, UndefinedAccessesWarnOncePerDirectionWithWarnOnce)
{
    // warn_once is not given, so this relies on its default, "true".
    ApbRig rig(zg::Params{{"periphid_generic", "fe0:0d"}});
    EXPECT_EQ(rig.read(0x40), 0u);
    // The second read is silent although its address differs: the limit is per direction, not per
    // address.
    EXPECT_EQ(rig.read(0x44), 0u);
    // An identification word accepts the write with status 1 but drops it with a warning, and
    // still reads 0x0D. This uses up the warning for writes, so the one to 0x48 is silent.
    EXPECT_EQ(rig.write(0xFE0, 0x1234), 1);
    EXPECT_EQ(rig.write(0x48, 1), 1);
    EXPECT_EQ(rig.read(0xFE0), 0x0Du);
    Messages const once = {
        {"apb: read access to defined APB interface at 0x0000000040 not implemented in model. The 'warn_once' "
         "parameter is set, so subsequent warnings will be suppressed.\n",
         0},
        {"apb: write of 0x00001234 to defined APB interface at 0x0000000fe0 not implemented in model. The "
         "'warn_once' parameter is set, so subsequent warnings will be suppressed.\n",
         0}};
    EXPECT_EQ(rig.takeMessages(), once);
    // Init re-arms both warnings, so the same two messages appear once more.
    rig.block->controlPort().init();
    rig.read(0x40);
    rig.write(0xFE0, 0x1234);
    EXPECT_EQ(rig.takeMessages(), once);
}

TEST(DummyAPBTest, WithoutWarnOnceEveryUndefinedAccessWarns)
{
    // Two identical reads give two identical messages, so repeats are not merged either.
    ApbRig rig(zg::Params{{"warn_once", "false"}});
    rig.read(0x40);
    rig.read(0x40);
    rig.write(0x44, 0xAB);
    EXPECT_EQ(rig.takeMessages(),
              (Messages{{"apb: read access to defined APB interface at 0x0000000040 not implemented in model.\n", 0},
                        {"apb: read access to defined APB interface at 0x0000000040 not implemented in model.\n", 0},
                        {"apb: write of 0x000000ab to defined APB interface at 0x0000000044 not implemented in "
                         "model.\n",
                         0}}));
}

TEST(DummyAPBTest, FailModeAbortsEveryAccessNamingTheDevice)
{
    ApbRig rig(zg::Params{{"fail", "true"}, {"failmsg", "Access to reserved region of emulated-GICv3 memory map"}});
    std::uint64_t value = 0;
    EXPECT_EQ(rig.read(0x100, value), 2);
    EXPECT_EQ(rig.write(0x104, 0xAB), 2);
    // This misaligned read and the double word below abort on their shape alone and log nothing,
    // which is why four accesses leave two messages.
    EXPECT_EQ(rig.read(0x101, value, 2), 2);
    EXPECT_EQ(rig.read(0x100, value, 3), 2);
    EXPECT_EQ(rig.takeMessages(),
              (Messages{{"apb: read access to defined APB interface at 0x0000000100 Access to reserved region of "
                         "emulated-GICv3 memory map\n",
                         0},
                        {"apb: write of 0x000000ab to defined APB interface at 0x0000000104 Access to reserved region "
                         "of emulated-GICv3 memory map\n",
                         0}}));
    // Without failmsg the block's default text ends the message.
    ApbRig plain(zg::Params{{"fail", "true"}});
    EXPECT_EQ(plain.read(0x8, value), 2);
    EXPECT_EQ(plain.takeMessages(), (Messages{{"apb: read access to defined APB interface at 0x0000000008 instance "
                                               "not present in this model configuration, aborting\n",
                                               0}}));
}

struct ConfigurationCase
{
    char const* name;
    zg::Params params;
    // The whole log after the start, in order.
    Messages messages;
};

// "FD0" compares 12 bits and "0FD0" 16 bits, so both would answer address 0x0FD0, and the two
// lists together count as overlapping. A missing frame size is reported as its default of -1. The
// two spaces in "10:1  20" enclose an empty field, which is reported separately from "20".
std::vector<ConfigurationCase> const kConfigurationErrors = {
    {"Overlap",
     {{"periphid_generic", "FD0:4 FE0:11"}, {"ram_generic", "0FD0:0"}},
     {{"Overlap between fd0/fff and fd0/ffff\n", -2}}},
    {"IdLength",
     {{"periphid_24", "0102"}, {"periph_framesize", "4"}},
     {{"apb: periph_id string 0102 is not 24 characters long\n", -2}}},
    {"FrameSize", {{"periphid_24", kId24}}, {{"apb: periph_framesize value -1 should be 4 or 64\n", -2}}},
    {"BothIdForms",
     {{"periphid_24", kId24}, {"periph_framesize", "4"}, {"periphid_generic", "10:1"}},
     {{"apb: can't use both periphid_24 and periphid_generic\n", -2}}},
    {"FieldsWithoutColon",
     {{"ram_generic", "10:1  20"}},
     {{"apb: field '' in a generic-addresses definition has no colon\n", -2},
      {"apb: field '20' in a generic-addresses definition has no colon\n", -2}}},
};

TEST(DummyAPBTest, ConfigurationErrorsAreFatalMessagesAtInit)
{
    for (ConfigurationCase const& c : kConfigurationErrors) {
        SCOPED_TRACE(c.name);
        // Building the rig runs the init, so the errors are already logged when the constructor
        // returns.
        ApbRig rig(c.params);
        EXPECT_EQ(rig.takeMessages(), c.messages);
    }
}

TEST(DummyAPBTest, ParsingKeepsToEachField)
{
    std::vector<DummyAPBWord> words;
    std::vector<std::string> refused;
    // Five fields that parse although they are odd. An empty offset gives mask 0, "0x" counts as
    // two characters and gives mask 0xFF with offset 0, "1g" stops at the g and keeps offset 1,
    // and a value of ten digits ends up as 0xFFFFFFFF.
    Meridan_NMS::parseGenericAddresses("fd0:1 :2 0x:3 1g:4 12345678:ffffffffff", words, refused);
    ASSERT_EQ(words.size(), 5u);
    EXPECT_EQ(words[0].mask, 0xFFFu);
    EXPECT_EQ(words[0].offset, 0xFD0u);
    EXPECT_EQ(words[1].mask, 0u);
    EXPECT_EQ(words[1].value, 2u);
    EXPECT_EQ(words[2].mask, 0xFFu);
    EXPECT_EQ(words[2].offset, 0u);
    EXPECT_EQ(words[3].offset, 1u);
    EXPECT_EQ(words[4].mask, 0xFFFFFFFFu);
    EXPECT_EQ(words[4].value, 0xFFFFFFFFu);
    EXPECT_EQ(refused, std::vector<std::string>{});
    words.clear();
    // The spaces at both ends each produce an empty field, so two empty strings are refused while
    // "10:1" is still stored.
    Meridan_NMS::parseGenericAddresses(" 10:1 ", words, refused);
    EXPECT_EQ(words.size(), 1u);
    EXPECT_EQ(refused, (std::vector<std::string>{"", ""}));
}

TEST(DummyAPBTest, TypeAndTextParameters)
{
    // -7 is no usable frame size, yet the parameter keeps it unchanged; the bus tests show the
    // size being judged together with periphid_24.
    ApbRig rig(zg::Params{{"periph_framesize", "-7"}, {"failmsg", "gone"}});
    EXPECT_EQ(rig.block->periph_framesize, -7);
    zg::ComponentFactory* const factory = Factory::create();
    zg::TargetInfoEntry const* entry = factory->getTargetInfo(0);
    EXPECT_STREQ(entry->targetInfo->targetName, "DummyAPB");
    EXPECT_STREQ(entry->targetInfo->version, "11.23.25");
    ASSERT_EQ(entry->parameterCount, 7u);
    EXPECT_EQ(entry->parameterInfos[1].dataType, vexal::VOKA_PARAM_STRING);
    EXPECT_EQ(entry->parameterInfos[0].dataType, vexal::VOKA_PARAM_BOOL);
    EXPECT_STREQ(entry->parameterInfos[6].defaultString, "true");
    factory->dereference();

    std::int64_t value = 0;
    // Parameters are reached by id, with separate functions for numbers and for text.
    EXPECT_EQ(Meridan_NMS::readGeneratedParameter(rig.block.get(), Component::kType, 0x100000A7u, &value),
              vexal::VOKA_STATUS_OK);
    EXPECT_EQ(value, -7);
    std::string text;
    EXPECT_EQ(Meridan_NMS::readGeneratedStringParameter(rig.block.get(), Component::kType, 0x100000A5u, &text),
              vexal::VOKA_STATUS_OK);
    EXPECT_EQ(text, "gone");
    EXPECT_EQ(Meridan_NMS::writeGeneratedStringParameter(rig.block.get(), Component::kType, 0x100000A6u, "ab"),
              vexal::VOKA_STATUS_OK);
    EXPECT_EQ(rig.block->periphid_24, "ab");
    zg_test::Output const out = zg_test::captured([&] {
        EXPECT_EQ(Meridan_NMS::readGeneratedParameter(rig.block.get(), Component::kType, 0x10000001u, &value),
                  vexal::VOKA_STATUS_GeneralError);
        // The id of failmsg, which the text reader served above, is undefined to the numeric
        // reader. The text writer likewise refuses 0x100000A4.
        EXPECT_EQ(Meridan_NMS::readGeneratedParameter(rig.block.get(), Component::kType, 0x100000A5u, &value),
                  vexal::VOKA_STATUS_GeneralError);
        EXPECT_EQ(Meridan_NMS::writeGeneratedStringParameter(rig.block.get(), Component::kType, 0x100000A4u, "x"),
                  vexal::VOKA_STATUS_GeneralError);
    });
    EXPECT_EQ(out.out, "error: Component__DummyAPB::parameter_read_func: undefined parameter id '0x10000001'\n"
                       "error: Component__DummyAPB::parameter_read_func: undefined parameter id '0x100000a5'\n"
                       "error: Component__DummyAPB::parameter_write_string_func: undefined parameter id "
                       "'0x100000a4'\n");
}

}  // namespace test_dummy_apb
