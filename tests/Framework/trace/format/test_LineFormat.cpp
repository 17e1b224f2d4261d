/*
 * Compiles display templates against a fake event class and renders them over a raw 64-byte
 * record, comparing the resulting text. A template is compiled into a LineFormat once, the format
 * is finished, and after that it can render one record after another. The class from makeClass and
 * the bytes in Record describe the same layout, so an offset changed in one must be changed in the
 * other. Separate tests cover the template syntax, reuse of one format for a second record, and
 * text far larger than the initial buffer.
 */
#include "Framework/trace/format/LineFormat.h"
#include "Framework/trace/format/TextBuffer.h"
#include "Framework/trace/sources/RuvoTrace.h"

#include "tests/support/FakeEventClass.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace {

using zg_test::FakeEventClass;
using zg_test::FieldRow;

// These lengths straddle the longest placeholder name that is resolved: 127 characters still find
// their field, while 128 and 300 render as nothing although the class has fields of those names.
std::string const kName127(127, 'n');
std::string const kName128(128, 'n');
std::string const kName300(300, 'n');

FakeEventClass makeClass()
{
    // Each row gives name, kind, size in bytes, offset in the record and the enumerators. Size 0
    // marks a field of variable length, whose length is stored two bytes before its data: str at
    // 26 has it at 24, raw at 40 has it at 38. Kind 9 in "odd" stands for a kind the formatter
    // does not support.
    return FakeEventClass({
        {"b1", RUVO::v1::kFieldUnsigned, 1, 2, {}},
        {"b2", RUVO::v1::kFieldUnsigned, 1, 3, {}},
        {"u16", RUVO::v1::kFieldUnsigned, 2, 4, {}},
        {"flag", RUVO::v1::kFieldBool, 1, 6, {}},
        {"mode", RUVO::v1::kFieldEnum, 1, 7, {{1, "ONE"}, {2, "TWO"}}},
        {"u32", RUVO::v1::kFieldUnsigned, 4, 8, {}},
        {"u64", RUVO::v1::kFieldSigned, 8, 12, {}},
        {"s3", RUVO::v1::kFieldUnsigned, 3, 20, {}},
        {"str", RUVO::v1::kFieldString, 0, 26, {}},
        {"raw", RUVO::v1::kFieldUnsigned, 0, 40, {}},
        {"f", RUVO::v1::kFieldFloat, 4, 48, {}},
        {"odd", 9, 4, 48, {}},
        {"fixstr", RUVO::v1::kFieldString, 3, 52, {}},
        {"bad", RUVO::v1::kFieldEnum, 1, 55, {{1, "ONE"}}},
        {kName127, RUVO::v1::kFieldUnsigned, 1, 2, {}},
        {kName128, RUVO::v1::kFieldUnsigned, 1, 2, {}},
        {kName300, RUVO::v1::kFieldUnsigned, 1, 2, {}},
    });
}

// The sample record that makeClass describes. Bytes that are not set stay zero, and multi-byte
// numbers are stored low byte first, so 0x12, 0x00 is the u16 value 18.
struct Record
{
    unsigned char bytes[64] = {};

    Record()
    {
        unsigned char const fields[] = {
            0x31,                                            // b1
            0x01,                                            // b2
            0x12, 0x00,                                      // u16
            0x02,                                            // flag
            0x02,                                            // mode
            0xef, 0xbe, 0xad, 0xde,                          // u32
            0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01,  // u64
            0x01, 0x02, 0x03,                                // s3
        };
        // The array starts at offset 2, where b1 lies; its 21 bytes end at offset 22, the last
        // byte of s3.
        std::memcpy(bytes + 2, fields, sizeof fields);
        bytes[24] = 3;  // length of str, with its terminating zero
        std::memcpy(bytes + 26, "hi", 3);
        bytes[38] = 2;  // length of raw
        bytes[40] = 0xab;
        bytes[41] = 0xcd;
        std::memcpy(bytes + 52, "abc", 3);
        bytes[55] = 7;  // bad: a value the enumeration does not name
    }
};

std::string renderTemplate(std::string const& text, char const* indentation, Record const& record)
{
    // The order matters: compile, finish, then render. The 8-byte buffer makes longer results grow
    // it on the way.
    FakeEventClass eventClass = makeClass();
    zg::LineFormat format;
    zg::compileDisplayTemplate(format, text, eventClass, indentation);
    format.finish();
    zg::TextBuffer buffer(8);
    format.render(buffer, record.bytes);
    return std::string(buffer.view());
}

struct TemplateCase
{
    std::string text;
    char const* indentation;
    std::string expected;
};

TEST(CompileDisplayTemplate, RendersPlaceholdersAndLiterals)
{
    // Bit selections are joined from left to right, high part first: [5.4] of 0x31 takes 1 and 1,
    // giving index 3 and the text "d". When the index lies beyond the texts, an empty last text
    // renders nothing, otherwise the number appears in hex at the field's width, as with 18 in
    // (A|B) giving "0012". An unknown field renders as nothing, a blank line ends the template,
    // and a placeholder without its closing brace is still rendered.
    TemplateCase const cases[] = {
        // Bits 7..4 (3) form the high part, bit 0 (1) the low bit: index 7,
        // beyond the texts, and the last text is empty.
        {"<%{b1[7:4.0](A|B|)}>", "", "<>"},
        {"<%{b2[7:4.0](A|B|)}>", "", "<B>"},
        {"%{u32[3:0]}", "", "0000000f"},
        {"%{u16(A|B)}", "", "0012"},
        {"%{b1[5.4]:(a|b|c|d)}", "", "d"},
        {"%{b1[0](zero|one)}", "", "one"},
        {"%{flag}", "", "?2"},
        {"%{u16}", "", "0x0012"},
        {"%{u16:d}", "", "18"},
        {"%{b1:d} %{b1}", "", "49 0x31"},
        {"%{mode}", "", "TWO"},
        {"%{mode:x}", "", "0x02"},
        {"%{bad}", "", "?7"},
        {"%{u32}", "", "0xdeadbeef"},
        {"%{u64:d}", "", "72623859790382856"},
        {"%{u64}", "", "0x0102030405060708"},
        {"%{s3}", "", "0x030201:3"},
        {"%{s3:d} %{raw:d}", "", "0x030201:3 0xcdab:2"},
        {"%{str}", "", "\"hi\""},
        {"%{fixstr}", "", "\"abc\""},
        {"%{raw}", "", "0xcdab:2"},
        {"%{f}|%{odd}", "", "Yet unsupported type.|Yet unsupported type."},
        {"<%{nosuch}>", "", "<>"},
        {"x\n\ny", "", "x"},
        {"a\nb\n%{b1}", "    ", "a\n    b\n    0x31"},
        {"v=%{u16", "", "v=0x0012"},
        {"%{" + kName127 + "}", "", "0x31"},
        {"[%{" + kName128 + "}]", "", "[]"},
        {"[%{" + kName300 + ":d}]", "", "[]"},
    };
    Record const record;
    for (TemplateCase const& c : cases) {
        // Cut to 40 characters so that the cases with very long names keep the failure message
        // readable.
        SCOPED_TRACE(c.text.substr(0, 40));
        EXPECT_EQ(c.expected, renderTemplate(c.text, c.indentation, record));
    }
}

TEST(LineFormat, RendersEachRecordAfterTheLast)
{
    FakeEventClass eventClass = makeClass();
    zg::LineFormat format;
    format.appendLiteral("PC ");
    zg::compileDisplayTemplate(format, "%{u32} %{mode} %{u16:d} %{b1} end", eventClass, "");
    format.finish();

    zg::TextBuffer buffer(800);
    Record first;
    format.render(buffer, first.bytes);
    EXPECT_EQ("PC 0xdeadbeef TWO 18 0x31 end", buffer.view());

    // Changes the low byte of u32, then mode, both bytes of u16 and b1, so text kept from the
    // first record would show. 0xffff in u16 also makes the decimal longer, from "18" to "65535".
    Record second;
    second.bytes[8] = 0x00;
    second.bytes[7] = 1;
    second.bytes[4] = 0xff;
    second.bytes[5] = 0xff;
    second.bytes[2] = 0x0a;
    // Without the reset the second line would be appended after the first.
    buffer.reset();
    format.render(buffer, second.bytes);
    EXPECT_EQ("PC 0xdeadbe00 ONE 65535 0x0a end", buffer.view());
}

TEST(LineFormat, LongLiteralsGrowAcrossSegments)
{
    FakeEventClass eventClass = makeClass();
    std::string const longText(100, 'q');
    zg::LineFormat format;
    // Each round adds 100 literal characters and two fields, which render as "?2" and "0x31". The
    // 25 rounds give 2650 characters, starting from a buffer of capacity 1.
    for (int i = 0; i < 25; ++i)
        zg::compileDisplayTemplate(format, longText + "%{flag}%{b1}", eventClass, "");
    format.finish();
    zg::TextBuffer buffer(1);
    Record record;
    format.render(buffer, record.bytes);
    std::string expected;
    for (int i = 0; i < 25; ++i)
        expected += longText + "?20x31";
    EXPECT_EQ(expected, buffer.view());
}

}  // namespace
