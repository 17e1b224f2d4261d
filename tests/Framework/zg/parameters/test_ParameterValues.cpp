/*
 * Pins down how parameter text turns into numbers, flags and records, and back into text. Most
 * rules sit in one table: render() runs the operation a row names and folds value, stop position,
 * refusal or exception into a single string, which is compared with the expected one. The tests
 * after the table cover what such a string can't show, such as outputs left untouched, error flags
 * being cleared and bytes behind a terminator. Two ways of reading numbers stand side by side:
 * parseInteger and the Params getters take a leading number and ignore the rest, while
 * parseWholeUnsigned64, checkParameterValue and parseParameterValue refuse text that is not a
 * number as a whole.
 */
#include "Framework/zg/parameters/ParameterDefaults.h"
#include "Framework/zg/parameters/ParameterValue.h"
#include "Framework/zg/parameters/Params.h"
#include "Framework/zg/support/GlobStyleMatch.h"
#include "Framework/zg/support/ValueParsers.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

// One table for the text rules of parameters: every case runs one operation on
// its input and renders the outcome as text.
enum class Op
{
    Integer,    // parseInteger(input, base) -> "value@stop"
    Whole,      // parseWholeUnsigned64(input) -> unsigned decimal or "refused"
    Bool,       // parseBool(input) -> "true", "false" or "error"
    GetBool,    // Params getBool of a stored input -> "true"/"false"
    GetUint32,  // Params getUint32 of a stored input -> decimal
    GetInt64,   // Params getInt64 of a stored input -> decimal
    Glob,       // GlobStyleMatch(input, second) -> "match", "no" or "throw:<message>"
    Format,     // formatting, selected by input (see render)
};

// For Glob the pattern is in `input` and the text to match in `second`. For Integer a null
// `second` means base 0, where the prefix of the input picks the base.
struct TextCase
{
    Op op;
    char const* input;
    char const* second;  // glob text, or the integer base as text
    char const* expected;
};

// Every outcome becomes text, including failures, so a row can expect a refusal or an exception
// just as it expects a value.
std::string render(TextCase const& c)
{
    switch (c.op) {
    // A size suffix scales by powers of 1024 and counts as read, but only after a decimal number:
    // "-4k" gives -4096 and stops at 3, while "0x10k" gives 16 and stops before the k. A value too
    // large wraps, so 18446744073709551617, which is 2^64 + 1, reads as 1. A stop of 0, as for
    // "k", means that nothing was read.
    case Op::Integer: {
        char const* stop = nullptr;
        int base = c.second ? std::stoi(c.second) : 0;
        int64_t value = zg::parseInteger(c.input, &stop, base);
        return std::to_string(value) + "@" + std::to_string(stop - c.input);
    }
    case Op::Whole: {
        // Marks the output as unwritten. A refusal must leave it alone; otherwise the result says
        // "value changed", which no row expects.
        uint64_t value = 12345;
        if (!zg::parseWholeUnsigned64(c.input, &value))
            return value == 12345 ? "refused" : "refused, value changed";
        // A minus sign negates modulo 2^64, so "-1" gives 18446744073709551615. Only a magnitude
        // beyond 64 bits is refused, with or without the sign. A leading zero means octal however
        // many follow: the long row ending in 42 gives 4 * 8 + 2 = 34, and "08" is refused for its
        // digit.
        return std::to_string(value);
    }
    case Op::Bool: {
        bool error = false;
        bool value = zg::parseBool(c.input, &error);
        // An error that comes with a true result gets its own text, so the rows expecting "error"
        // also prove that the returned value is false.
        return error ? (value ? "error-but-true" : "error") : zg::boolToText(value);
    }
    case Op::GetBool: {
        zg::Params params{{"k", c.input}};
        bool value = false;
        // The getter's result says only that the key exists, not that its text makes sense: "no"
        // is found and reads as true, and an empty text is found and reads as false.
        EXPECT_TRUE(zg::Params::ConstEntry(params, "k").getBool(value));
        return zg::boolToText(value);
    }
    case Op::GetUint32: {
        zg::Params params{{"k", c.input}};
        // Preset to a value no row expects, so that a 0 for "x" or "abc" shows the getter wrote
        // it.
        uint32_t value = 12345;
        // The magnitude is limited to 32 bits before the sign applies. "-3" therefore becomes 2^32
        // - 3 = 4294967293, while "-4294967296" has a magnitude that no longer fits and saturates
        // to 4294967295. Suffixes mean nothing here, so "4k" is 4.
        EXPECT_TRUE(zg::Params::ConstEntry(params, "k").getUint32(value));
        return std::to_string(value);
    }
    case Op::GetInt64: {
        zg::Params params{{"k", c.input}};
        int64_t value = 12345;
        EXPECT_TRUE(zg::Params::ConstEntry(params, "k").getInt64(value));
        return std::to_string(value);
    }
    case Op::Glob:
        try {
            // A broken pattern is reported only when matching gets as far as the broken part:
            // "[abc" throws against "a" but is a plain "no" against an empty text, and "x[abc"
            // fails at the x first. Only '!' negates a set; '^' is an ordinary member. The row
            // with many stars needs a matcher that doesn't try every split of the text, or it
            // would run practically without end.
            return GlobStyleMatch(c.input, c.second) ? "match" : "no";
        } catch (std::runtime_error const& e) {
            return std::string("throw:") + e.what();
        }
    case Op::Format: {
        std::string what = c.input;
        zg::Params params;
        // The entry refers to `params`, which starts empty. The setters store through it and the
        // stored text is read back at the end, while the branches that use no setter return on
        // their own.
        zg::Params::Entry entry(params, "k");
        if (what == "setBool(true)")
            entry.setBool(true);
        else if (what == "setBool(false)")
            entry.setBool(false);
        else if (what == "setInt(-5)")
            entry.setInt(-5);
        else if (what == "setUint(4294967295)")
            entry.setUint(4294967295u);
        else if (what == "setInt64(min)")
            entry.setInt64(INT64_MIN);
        else if (what == "setUint64(max)")
            entry.setUint64(UINT64_MAX);
        else if (what == "setCString")
            entry.setCString("0x10");
        else if (what == "intToText(5,%04d)")
            return zg::intToText(5, "%04d");
        else if (what == "intToText(-7,%*d,4)")
            return zg::intToText(-7, "%*d", 4);
        else if (what == "uint64ToText(255,%llx)")
            return zg::uint64ToText(255, "%llx");
        else if (what == "uint64ToText(255,%0*llX,6)")
            return zg::uint64ToText(255, "%0*llX", 6);
        else if (what == "uint64ToText(long)")
            return zg::uint64ToText(1, "%0100llu").size() == 79 ? "cut at 79" : "not cut";
        else if (what == "format(int,-1)" || what == "format(bool,2)" || what == "format(bool,0)" ||
                 what == "format(string)" || what == "format(invalid)") {
            // One record serves all the format rows. It always carries both a number and a string,
            // so a formatter that reads the wrong field for the type gives a visibly different
            // text.
            vexal::VOKAParameterValue_t record;
            record.dataType = what == "format(int,-1)"    ? vexal::VOKA_PARAM_INT
                              : what == "format(string)"  ? vexal::VOKA_PARAM_STRING
                              : what == "format(invalid)" ? vexal::VOKA_PARAM_INVALID
                                                          : vexal::VOKA_PARAM_BOOL;
            // A boolean record may hold numbers other than 0 and 1: 2 is expected to print as
            // "true".
            record.intValue = what == "format(int,-1)" ? -1 : what == "format(bool,2)" ? 2 : 0;
            std::strcpy(record.stringValue, "text value");
            std::string out = "untouched";
            vexal::VOKAReturn_t status = zg::formatParameterValue(record, out);
            // For a failed status the status name is the result, and `out` is not looked at.
            return status == vexal::VOKA_STATUS_OK ? out : std::string("status ") + vexal::VOKAReturnName(status);
        } else
            return "unknown case";
        // at() throws if the key is missing, so a setter that stored nothing can't pass unnoticed.
        return params.at("k");
    }
    }
    return "unknown op";
}

// Rows are grouped by operation, and each group ends up in the matching case of render(). An
// expected text must be spelled exactly as render() builds it, for example "31@4" for value 31
// with all four characters read. A new Format row also needs its own branch there, or the result
// is "unknown case".
const TextCase kTextCases[] = {
    // parseInteger
    {Op::Integer, "0x1F", nullptr, "31@4"},
    {Op::Integer, "0b101", nullptr, "5@5"},
    {Op::Integer, "017", nullptr, "15@3"},
    {Op::Integer, "-4k", nullptr, "-4096@3"},
    {Op::Integer, "1G", nullptr, "1073741824@2"},
    {Op::Integer, "0x10k", nullptr, "16@4"},
    {Op::Integer, "k", nullptr, "0@0"},
    {Op::Integer, "0x", nullptr, "0@2"},
    {Op::Integer, " +12", nullptr, "12@4"},
    {Op::Integer, "12abc", nullptr, "12@2"},
    {Op::Integer, "017k", nullptr, "15@3"},
    {Op::Integer, "2p", nullptr, "2251799813685248@2"},
    {Op::Integer, "3Mx", nullptr, "3145728@2"},
    {Op::Integer, "\t\n-0", nullptr, "0@4"},
    {Op::Integer, "18446744073709551617", nullptr, "1@20"},
    {Op::Integer, "0x20", "16", "32@4"},
    {Op::Integer, "20", "16", "32@2"},
    {Op::Integer, "0b11", "2", "3@4"},
    {Op::Integer, "0x10", "8", "0@1"},
    {Op::Integer, "4k", "10", "4096@2"},
    {Op::Integer, "ff", "16", "255@2"},
    // parseWholeUnsigned64: all of the text, no wrap, at least one digit
    {Op::Whole, "0", nullptr, "0"},
    {Op::Whole, "42", nullptr, "42"},
    {Op::Whole, "0x1F", nullptr, "31"},
    {Op::Whole, "0XfF", nullptr, "255"},
    {Op::Whole, "0b101", nullptr, "5"},
    {Op::Whole, "0B11", nullptr, "3"},
    {Op::Whole, "017", nullptr, "15"},
    {Op::Whole, "000000000000000000000000000042", nullptr, "34"},
    {Op::Whole, "  +7", nullptr, "7"},
    {Op::Whole, "-1", nullptr, "18446744073709551615"},
    {Op::Whole, "-18446744073709551615", nullptr, "1"},
    {Op::Whole, "18446744073709551615", nullptr, "18446744073709551615"},
    {Op::Whole, "0xFFFFFFFFFFFFFFFF", nullptr, "18446744073709551615"},
    {Op::Whole, "01777777777777777777777", nullptr, "18446744073709551615"},
    {Op::Whole, "18446744073709551616", nullptr, "refused"},
    {Op::Whole, "18446744073709551617", nullptr, "refused"},
    {Op::Whole, "-18446744073709551616", nullptr, "refused"},
    {Op::Whole, "12345678901234567890123", nullptr, "refused"},
    {Op::Whole, "0x10000000000000000", nullptr, "refused"},
    {Op::Whole, "02000000000000000000000", nullptr, "refused"},
    {Op::Whole, "", nullptr, "refused"},
    {Op::Whole, " ", nullptr, "refused"},
    {Op::Whole, "-", nullptr, "refused"},
    {Op::Whole, "+", nullptr, "refused"},
    {Op::Whole, "0x", nullptr, "refused"},
    {Op::Whole, "0b", nullptr, "refused"},
    {Op::Whole, "-0x", nullptr, "refused"},
    {Op::Whole, "0xg", nullptr, "refused"},
    {Op::Whole, "0b2", nullptr, "refused"},
    {Op::Whole, "08", nullptr, "refused"},
    {Op::Whole, "4k", nullptr, "refused"},
    {Op::Whole, "12 ", nullptr, "refused"},
    {Op::Whole, "1-", nullptr, "refused"},
    {Op::Whole, "--1", nullptr, "refused"},
    // parseBool
    {Op::Bool, "YES", nullptr, "true"},
    {Op::Bool, "On", nullptr, "true"},
    {Op::Bool, "T", nullptr, "true"},
    {Op::Bool, "1", nullptr, "true"},
    {Op::Bool, "tRuE", nullptr, "true"},
    {Op::Bool, "y", nullptr, "true"},
    {Op::Bool, "Off", nullptr, "false"},
    {Op::Bool, "N", nullptr, "false"},
    {Op::Bool, "0", nullptr, "false"},
    {Op::Bool, "FALSE", nullptr, "false"},
    {Op::Bool, "no", nullptr, "false"},
    {Op::Bool, "2", nullptr, "error"},
    {Op::Bool, "", nullptr, "error"},
    {Op::Bool, " true", nullptr, "error"},
    {Op::Bool, "true ", nullptr, "error"},
    {Op::Bool, "yess", nullptr, "error"},
    {Op::Bool, "01", nullptr, "error"},
    {Op::Bool, "truetrue", nullptr, "error"},
    // Params getters: only "false", "" and "0" read false; only "true" is a word
    {Op::GetBool, "FALSE", nullptr, "false"},
    {Op::GetBool, "0", nullptr, "false"},
    {Op::GetBool, "", nullptr, "false"},
    {Op::GetBool, "no", nullptr, "true"},
    {Op::GetBool, "off", nullptr, "true"},
    {Op::GetBool, "00", nullptr, "true"},
    {Op::GetBool, "1", nullptr, "true"},
    {Op::GetUint32, "True", nullptr, "1"},
    {Op::GetUint32, "0x20", nullptr, "32"},
    {Op::GetUint32, "010", nullptr, "8"},
    {Op::GetUint32, "x", nullptr, "0"},
    {Op::GetUint32, "abc", nullptr, "0"},
    {Op::GetUint32, "12abc", nullptr, "12"},
    {Op::GetUint32, "4k", nullptr, "4"},
    {Op::GetUint32, "yes", nullptr, "0"},
    {Op::GetUint32, "99999999999", nullptr, "4294967295"},
    {Op::GetUint32, "-1", nullptr, "4294967295"},
    {Op::GetUint32, "-3", nullptr, "4294967293"},
    {Op::GetUint32, "-4294967296", nullptr, "4294967295"},
    {Op::GetUint32, " 0x1_", nullptr, "1"},
    {Op::GetInt64, "-0x10", nullptr, "-16"},
    {Op::GetInt64, "TRUE", nullptr, "1"},
    // GlobStyleMatch
    {Op::Glob, "a*c", "abc", "match"},
    {Op::Glob, "a*c", "ac", "match"},
    {Op::Glob, "a*c", "abd", "no"},
    {Op::Glob, "*", "", "match"},
    {Op::Glob, "", "", "match"},
    {Op::Glob, "", "a", "no"},
    {Op::Glob, "a?c", "abc", "match"},
    {Op::Glob, "a?c", "ac", "no"},
    {Op::Glob, "[!a-c]x", "dx", "match"},
    {Op::Glob, "[!a-c]x", "bx", "no"},
    {Op::Glob, "[]a]", "]", "match"},
    {Op::Glob, "[]a]", "a", "match"},
    {Op::Glob, "[a-]", "-", "match"},
    {Op::Glob, "[-a]", "-", "match"},
    {Op::Glob, "[a!]", "!", "match"},
    {Op::Glob, "[^a]", "^", "match"},
    {Op::Glob, "\\*", "*", "match"},
    {Op::Glob, "\\*", "a", "no"},
    {Op::Glob, "[abc", "a", "throw:In GlobStyleMatch(): Runaway ']' in pattern"},
    {Op::Glob, "[abc", "", "no"},
    {Op::Glob, "x[abc", "y", "no"},
    {Op::Glob, "[z-a]", "z", "match"},
    {Op::Glob, "[z-a]", "a", "no"},
    {Op::Glob, "[z-a]", "m", "no"},
    {Op::Glob, "ab\\", "ab", "throw:In GlobStyleMatch(): '' must not be last char in pattern."},
    {Op::Glob, "A*", "abc", "no"},
    {Op::Glob, "a***c", "abbc", "match"},
    {Op::Glob, "**[", "x", "throw:In GlobStyleMatch(): Runaway ']' in pattern"},
    {Op::Glob, "**[", "", "no"},
    {Op::Glob, "*.core[0-3].*", "cluster.core2.vector", "match"},
    {Op::Glob, "a*a*a*a*a*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", "no"},
    // Parameter formatting
    {Op::Format, "setBool(true)", nullptr, "1"},
    {Op::Format, "setBool(false)", nullptr, "0"},
    {Op::Format, "setInt(-5)", nullptr, "-5"},
    {Op::Format, "setUint(4294967295)", nullptr, "4294967295"},
    {Op::Format, "setInt64(min)", nullptr, "-9223372036854775808"},
    {Op::Format, "setUint64(max)", nullptr, "18446744073709551615"},
    {Op::Format, "setCString", nullptr, "0x10"},
    {Op::Format, "intToText(5,%04d)", nullptr, "0005"},
    {Op::Format, "intToText(-7,%*d,4)", nullptr, "  -7"},
    {Op::Format, "uint64ToText(255,%llx)", nullptr, "ff"},
    {Op::Format, "uint64ToText(255,%0*llX,6)", nullptr, "0000FF"},
    {Op::Format, "uint64ToText(long)", nullptr, "cut at 79"},
    {Op::Format, "format(int,-1)", nullptr, "-1"},
    {Op::Format, "format(bool,2)", nullptr, "true"},
    {Op::Format, "format(bool,0)", nullptr, "false"},
    {Op::Format, "format(string)", nullptr, "text value"},
    {Op::Format, "format(invalid)", nullptr, "status IllegalArgument"},
};

class ParameterText : public testing::TestWithParam<TextCase>
{};

// render() returns a std::string, so the comparison is by content although the expected side is a
// C string. The trace shows the input, and the second text only when there is one, because a null
// pointer can't be turned into a string.
TEST_P(ParameterText, Renders)
{
    TextCase const& c = GetParam();
    SCOPED_TRACE(std::string("input '") + c.input + "'" + (c.second ? std::string(", '") + c.second + "'" : ""));
    EXPECT_EQ(c.expected, render(c));
}

// The prefix makes this suite run as "Table/ParameterText", apart from the plain TESTs of the name
// ParameterText that follow and don't use the fixture. The cases are named by their row index, so
// inserting a row renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Table, ParameterText, testing::ValuesIn(kTextCases));

// The length of the string counts, not a terminating zero, so a zero byte is a character like any
// other that is not part of a number.
TEST(ParameterText, WholeNumbersStopAtNoZeroByte)
{
    uint64_t value = 7;
    EXPECT_FALSE(zg::parseWholeUnsigned64(std::string("1\0", 2), &value));
    // The literal is split in two because "\01" would be read as a single octal escape, one byte
    // instead of a zero followed by the digit.
    EXPECT_FALSE(zg::parseWholeUnsigned64(std::string("\0"
                                                      "1",
                                                      2),
                                          &value));
    // Neither of the two refusals wrote to the output.
    EXPECT_EQ(7u, value);
}

TEST(ParameterText, ParseBoolClearsTheErrorFlagOnSuccess)
{
    // Starts out true, so the check after the first call proves that success resets the flag and
    // that callers needn't clear it beforehand.
    bool error = true;
    EXPECT_TRUE(zg::parseBool("on", &error));
    EXPECT_FALSE(error);
    // Four bytes with a zero in the middle. A comparison that stopped at the zero would see "on"
    // and accept it.
    EXPECT_FALSE(zg::parseBool(std::string("on\0x", 4), &error));
    EXPECT_TRUE(error);
}

// Each output starts with a value that differs from the default of its type, so a getter that
// cleared it would be noticed. The map is not empty either; it just holds another key.
TEST(Params, GettersLeaveOutputUntouchedWhenAbsent)
{
    zg::Params params{{"b", "1"}};
    zg::Params::ConstEntry absent(params, "a");
    std::string text = "keep";
    bool flag = true;
    uint32_t u32 = 7;
    int64_t i64 = -7;
    uint64_t u64 = 9;
    EXPECT_FALSE(absent.getString(text));
    EXPECT_FALSE(absent.getBool(flag));
    EXPECT_FALSE(absent.getUint32(u32));
    EXPECT_FALSE(absent.getInt64(i64));
    EXPECT_FALSE(absent.getUint64(u64));
    EXPECT_FALSE(absent.getUint64Field(u64));
    EXPECT_EQ("keep", text);
    EXPECT_TRUE(flag);
    EXPECT_EQ(7u, u32);
    EXPECT_EQ(-7, i64);
    EXPECT_EQ(9u, u64);
    // This getter has no output to leave alone, so absence shows as 0 and can't be told apart from
    // a stored zero.
    EXPECT_EQ(0u, absent.getUint64OrZero());
    EXPECT_EQ(1u, zg::Params::ConstEntry(params, "b").getUint64OrZero());
}

TEST(Params, ConvenienceOperations)
{
    zg::Params params;
    zg::Params::set(params, "name", "cpu0");
    zg::Params::setInt64(params, "count", -3);
    zg::Params::Entry(params, "flag").setBool(true);
    EXPECT_EQ("cpu0", zg::Params::getStringOrEmpty(params, "name"));
    EXPECT_EQ("", zg::Params::getStringOrEmpty(params, "none"));
    EXPECT_EQ("-3", zg::Params::getStringOr(params, "count", "x"));
    EXPECT_EQ("fallback", zg::Params::getStringOr(params, "none", "fallback"));
    // The stored text is "-3", read as unsigned: 2^32 - 3. The default of 5 plays no part, because
    // the key exists.
    EXPECT_EQ(4294967293u, zg::Params::getUint32Or(params, "count", 5));
    EXPECT_EQ(5u, zg::Params::getUint32Or(params, "none", 5));
    EXPECT_TRUE(zg::Params::getBoolOr(params, "flag", false));
    EXPECT_TRUE(zg::Params::getBoolOr(params, "none", true));
    // Replacing a value keeps one entry.
    zg::Params::set(params, "name", "cpu1");
    // The three keys are name, count and flag.
    EXPECT_EQ(3u, params.size());
    EXPECT_EQ("cpu1", params.at("name"));
}

// The unsigned read of hand-written models keeps the low 32 bits of a 64-bit
// value where the 32-bit read saturates.
TEST(Params, UintParameterOrDefaultKeepsTheLowWord)
{
    zg::Params params;
    zg::Params::set(params, "wide", "0x123456789");
    zg::Params::set(params, "on", "TRUE");
    zg::Params::set(params, "octal", "010");
    // The text needs 33 bits. Keeping the low 32 drops the leading 1 and leaves 0x23456789, while
    // the other read goes to the largest 32-bit value.
    EXPECT_EQ(0x23456789u, zg::getUintParameterOrDefault(params, "wide", 7));
    EXPECT_EQ(0xFFFFFFFFu, zg::getIntParameterOrDefault(params, "wide", 7));
    // Apart from the width, the usual rules of the getters hold: the word "true" in any case
    // counts as 1, and a leading zero means octal, so "010" is 8.
    EXPECT_EQ(1u, zg::getUintParameterOrDefault(params, "on", 7));
    EXPECT_EQ(8u, zg::getUintParameterOrDefault(params, "octal", 7));
    EXPECT_EQ(7u, zg::getUintParameterOrDefault(params, "none", 7));
}

// Where the key is present, the output starts as the opposite of what is expected, so a read that
// wrote nothing fails. The absent key is tried from both starting values to show that neither one
// is changed.
TEST(Params, ReadBoolReportsPresenceAndLeavesAbsentOutputAlone)
{
    struct Case
    {
        char const* key;
        bool before;
        bool present;
        bool after;
    };
    zg::Params const params{{"on", "1"}, {"off", "0"}, {"word", "FALSE"}, {"empty", ""}, {"text", "yes"}};
    Case const cases[] = {
        {"on", false, true, true},     {"off", true, true, false},  {"word", true, true, false},
        {"empty", true, true, false},  {"text", false, true, true}, {"none", true, false, true},
        {"none", false, false, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(std::string(c.key) + (c.before ? " from true" : " from false"));
        bool value = c.before;
        EXPECT_EQ(c.present, zg::Params::readBool(params, c.key, value));
        EXPECT_EQ(c.after, value);
    }
}

// A key is selected when it starts with "a.", and exactly that prefix is cut off: "a.b.y" becomes
// "b.y" and "a." becomes the empty key. "ab.x", "a", ".a.x" and "b.a.z" don't start that way and
// are left out, so the child name counts only at the front.
TEST(Params, ChildParamsSelectsOneChildAndKeepsNesting)
{
    zg::Params params{{"a.x", "1"}, {"a.b.y", "2"}, {"ab.x", "3"}, {".a.x", "4"},
                      {"a", "5"},   {"b.a.z", "6"}, {"a.", "7"},   {"cluster.core0.vector", "8"}};
    zg::Params child = zg::Params::childParams(params, "a");
    zg::Params expected{{"x", "1"}, {"b.y", "2"}, {"", "7"}};
    EXPECT_EQ(expected, child);
    zg::Params cluster = zg::Params::childParams(params, "cluster");
    EXPECT_EQ((zg::Params{{"core0.vector", "8"}}), cluster);
}

// The bounds are passed as unsigned bits, and the rows show when they are meant as signed: with
// -10 and 10 the minimum is the larger one as unsigned, and -5 is inside while -11 and 11 are not.
// With 16 and 0xFFFFFFFF00000000 the order is right as unsigned, so the large value is inside and
// one more is outside.
TEST(ParameterRange, SignedUnsignedAndUnboundedRanges)
{
    struct Case
    {
        uint64_t value, minimum, maximum;
        bool inRange;
    };
    // Bounds in the wrong order under both readings, such as 10 and 5, let nothing in, not even
    // the bounds themselves. The last two rows treat INT64_MAX as no upper limit and INT64_MIN as
    // no limit at all: 5 passes although the maximum is 3.
    const Case cases[] = {
        {12345, 0, UINT64_MAX, true},
        {UINT64_MAX, 0, UINT64_MAX, true},
        {5, 10, 5, false},
        {7, 10, 5, false},
        {UINT64_MAX, 10, 5, false},
        {static_cast<uint64_t>(-5), static_cast<uint64_t>(-10), 10, true},
        {static_cast<uint64_t>(-11), static_cast<uint64_t>(-10), 10, false},
        {11, static_cast<uint64_t>(-10), 10, false},
        {0xFFFFFFFF00000000ull, 16, 0xFFFFFFFF00000000ull, true},
        {0xFFFFFFFF00000001ull, 16, 0xFFFFFFFF00000000ull, false},
        {15, 16, 0xFFFFFFFF00000000ull, false},
        {static_cast<uint64_t>(INT64_MIN), 0, INT64_MAX, true},
        {5, static_cast<uint64_t>(INT64_MIN), 3, true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " in [" << c.minimum << ", " << c.maximum << "]");
        EXPECT_EQ(c.inRange, zg::isValueInRange(c.value, c.minimum, c.maximum));
    }
}

// Text that can't be read is reported before any range is looked at, so the codes differ: "12 "
// gives 9 and "101" gives 8. A negative number passes only if the range allows it: "-1" fits -10
// to 10, but against 1 to 8 it is out of range. A maximum of -1 stands for the largest unsigned
// value, so 18446744073709551615 is accepted. The bounds play no part for strings, where 1023
// characters pass and 1024 don't.
TEST(ParameterCheck, AcceptsOrExplainsByType)
{
    struct Case
    {
        vexal::VOKAParamType_t type;
        int64_t minimum, maximum;
        std::string text;
        uint32_t code;  // 0: accepted
        char const* message;
    };
    const Case cases[] = {
        {vexal::VOKA_PARAM_INT, 0, 100, "12", 0, ""},
        {vexal::VOKA_PARAM_INT, 0, 100, "0x10", 0, ""},
        {vexal::VOKA_PARAM_INT, 0, 100, "12 ", 9, "invalid integer value"},
        {vexal::VOKA_PARAM_INT, 0, 100, "", 9, "invalid integer value"},
        {vexal::VOKA_PARAM_INT, 0, 100, "0x", 9, "invalid integer value"},
        {vexal::VOKA_PARAM_INT, 0, 100, "0b", 9, "invalid integer value"},
        {vexal::VOKA_PARAM_INT, 0, 100, "0b11", 0, ""},
        {vexal::VOKA_PARAM_INT, 0, 0, "18446744073709551617", 9, "invalid integer value"},
        {vexal::VOKA_PARAM_INT, 0, 0, "12345678901234567890123", 9, "invalid integer value"},
        {vexal::VOKA_PARAM_INT, 0, -1, "18446744073709551615", 0, ""},
        {vexal::VOKA_PARAM_INT, 1, 8, "-1", 8, "value is out of range"},
        {vexal::VOKA_PARAM_INT, 0, 100, " ", 9, "invalid integer value"},
        {vexal::VOKA_PARAM_INT, 0, 100, "-", 9, "invalid integer value"},
        {vexal::VOKA_PARAM_INT, 0, 100, "  7", 0, ""},
        {vexal::VOKA_PARAM_INT, 0, 100, "4k", 9, "invalid integer value"},
        {vexal::VOKA_PARAM_INT, 0, 100, "18446744073709551616", 9, "invalid integer value"},
        {vexal::VOKA_PARAM_INT, 0, 100, "101", 8, "value is out of range"},
        {vexal::VOKA_PARAM_INT, -10, 10, "-1", 0, ""},
        {vexal::VOKA_PARAM_BOOL, 0, 1, "yes", 0, ""},
        {vexal::VOKA_PARAM_BOOL, 0, 1, "maybe", 9, "invalid boolean value"},
        {vexal::VOKA_PARAM_STRING, 0, 0, std::string(1023, 's'), 0, ""},
        {vexal::VOKA_PARAM_STRING, 0, 0, std::string(1024, 's'), 9, "string value length exceeds maximum"},
        {vexal::VOKA_PARAM_INVALID, 0, 0, "x", 11, "unknown parameter type"},
    };
    for (Case const& c : cases) {
        // Shortened because two of the texts are over a thousand characters long.
        SCOPED_TRACE(c.text.substr(0, 30));
        vexal::VOKAParameterInfo_t info(42, "p", c.type, "", 0, c.minimum, c.maximum, 0, "");
        auto error = std::make_unique<vexal::VOKAFactoryErrorMessage_t>();
        // Filled with a nonzero byte so that any field or tail byte the check fails to write
        // stands out in the comparisons below.
        std::memset(error.get(), 0xEE, sizeof(*error));
        bool accepted = zg::checkParameterValue(info, c.text, *error);
        EXPECT_EQ(c.code == 0, accepted);
        // The error record is examined only after a refusal; nothing is expected of it for
        // accepted values.
        if (c.code != 0) {
            EXPECT_EQ(c.code, error->errorCode);
            // The id given to `info` above must come back, which ties the message to the
            // parameter.
            EXPECT_EQ(42u, error->erroneousParameterId);
            EXPECT_STREQ(c.message, error->errorMessage);
            EXPECT_EQ(1u, error->severity);
            size_t n = std::strlen(c.message);
            // The whole rest of the array must be zero, not just the byte that ends the message.
            for (size_t i = n; i < sizeof(error->errorMessage); ++i)
                ASSERT_EQ('\0', error->errorMessage[i]) << "byte " << i;
        }
    }
}

// One record goes through all the steps, and its dataType decides how the text is read, so the
// order matters: each block switches the type and works on what the one before left behind.
TEST(ParameterParse, TextToRecord)
{
    vexal::VOKAParameterValue_t record(1, vexal::VOKA_PARAM_INT, 5, "");
    EXPECT_EQ(vexal::VOKA_STATUS_OK, zg::parseParameterValue(record, "-1"));
    EXPECT_EQ(-1, record.intValue);
    EXPECT_EQ(vexal::VOKA_STATUS_IllegalArgument, zg::parseParameterValue(record, "1 "));
    // Twenty nines are more than 2^64 - 1, so the text is refused rather than wrapped or
    // saturated.
    EXPECT_EQ(vexal::VOKA_STATUS_IllegalArgument, zg::parseParameterValue(record, "99999999999999999999"));
    for (char const* text : {"", "0x", "0b", "18446744073709551617"}) {
        SCOPED_TRACE(text);
        // Set again for each text, so that a refusal which still stored something, such as the 1
        // that 2^64 + 1 wraps to, would be seen.
        record.intValue = 5;
        EXPECT_EQ(vexal::VOKA_STATUS_IllegalArgument, zg::parseParameterValue(record, text));
        EXPECT_EQ(5, record.intValue);
    }

    record.dataType = vexal::VOKA_PARAM_BOOL;
    EXPECT_EQ(vexal::VOKA_STATUS_OK, zg::parseParameterValue(record, "On"));
    // A boolean is stored as a number in the same field that integers use.
    EXPECT_EQ(1, record.intValue);
    EXPECT_EQ(vexal::VOKA_STATUS_IllegalArgument, zg::parseParameterValue(record, "maybe"));

    record.dataType = vexal::VOKA_PARAM_STRING;
    // The fill makes a missing terminator visible: the text read back would run on into the z
    // bytes.
    std::memset(record.stringValue, 'z', sizeof(record.stringValue));
    EXPECT_EQ(vexal::VOKA_STATUS_OK, zg::parseParameterValue(record, std::string(1023, 'q')));
    EXPECT_EQ(std::string(1023, 'q'), std::string(record.stringValue));
    // A short text after the longest one: the bytes behind "ab" must all be zero, so nothing of
    // the 1023 q characters may remain.
    EXPECT_EQ(vexal::VOKA_STATUS_OK, zg::parseParameterValue(record, "ab"));
    for (size_t i = 2; i < sizeof(record.stringValue); ++i)
        ASSERT_EQ('\0', record.stringValue[i]) << "byte " << i;
    // One character more than fits beside the terminator, refused rather than cut.
    EXPECT_EQ(vexal::VOKA_STATUS_IllegalArgument, zg::parseParameterValue(record, std::string(1024, 'q')));

    // The text is a valid number, so the refusal comes from the type alone.
    record.dataType = vexal::VOKA_PARAM_INVALID;
    EXPECT_EQ(vexal::VOKA_STATUS_IllegalArgument, zg::parseParameterValue(record, "1"));
}

}  // namespace
