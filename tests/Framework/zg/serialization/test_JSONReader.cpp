#include "Framework/zg/serialization/JSONReader.h"
#include "Framework/zg/serialization/JSONStreamWriter.h"

#include <cfloat>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <sstream>
#include <string>

namespace {

using zg::JSONStreamReader;
using zg::JSONValue;

struct Parsed
{
    bool ok;
    JSONValue value;
    std::string errors;
};

Parsed parse(std::string const& text, bool ignoreTrailing = false)
{
    std::istringstream in(text);
    JSONStreamReader reader(in);
    Parsed result;
    result.ok = reader.parse(result.value, ignoreTrailing);
    result.errors = reader.errorText();
    return result;
}

JSONValue array(std::initializer_list<JSONValue> elements)
{
    JSONValue a = JSONValue::makeArray();
    for (auto const& e : elements)
        a.append(e);
    return a;
}

struct AcceptCase
{
    char const* label;
    std::string text;
    JSONValue expected;
};

TEST(JSONReaderTest, AcceptsTheSystemLanguage)
{
    JSONValue lastWins = JSONValue::makeObject();
    lastWins.member("a") = JSONValue(2);
    JSONValue nestedObject = JSONValue::makeObject();
    nestedObject.member("k") = array({JSONValue(true), JSONValue(false), JSONValue(), JSONValue("s")});
    const AcceptCase cases[] = {
        {"empty array with a blank", "[ ]", JSONValue::makeArray()},
        {"empty object", "{}", JSONValue::makeObject()},
        {"empty string", "\"\"", JSONValue("")},
        {"white space around", " \t\r\n 7 \n", JSONValue(7)},
        {"hex", "0x1F", JSONValue(31)},
        {"hex, upper prefix", "0X1f", JSONValue(31)},
        {"seventeen hex digits", "0x11111111111111112", JSONValue(uint64_t(0x1111111111111112ull))},
        {"1.0 is an integer", "1.0", JSONValue(1)},
        {"1e3 is an integer", "1e3", JSONValue(1000)},
        {"-2.0 is negative integer", "-2.0", JSONValue(-2)},
        {"-0 is non-negative", "-0", JSONValue(0)},
        {"-5", "-5", JSONValue(-5)},
        {"2.5e0", "2.5e0", JSONValue(2.5)},
        {"exponent sign", "25E-1", JSONValue(2.5)},
        {"older six-digit double", "0.123457", JSONValue(0.123457)},
        {"largest unsigned", "18446744073709551615", JSONValue(std::numeric_limits<uint64_t>::max())},
        {"smallest negative", "-9223372036854775808", JSONValue(std::numeric_limits<int64_t>::min())},
        {"above 64 bits reads as the nearest double", "18446744073709551616", JSONValue(18446744073709551616.0)},
        {"beyond the double range saturates", "1e400", JSONValue(DBL_MAX)},
        {"below the double range gives zero", "-1e-400", JSONValue(0)},
        {"\\u escape gives one byte", "\"a\\u00e9b\"",
         JSONValue("a\xE9"
                   "b")},
        {"\\u0000 gives NUL", "\"\\u0000\"", JSONValue(std::string(1, '\0'))},
        {"escaped slash", "\"\\/\"", JSONValue("/")},
        {"named escapes", "\"\\b\\f\\n\\r\\t\\\"\\\\\"", JSONValue("\b\f\n\r\t\"\\")},
        {"last duplicate wins", "{\"a\":1,\"a\":2}", lastWins},
        {"nested values", "{ \"k\" : [true,false , null,\"s\"] }", nestedObject},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.label);
        Parsed p = parse(c.text);
        EXPECT_TRUE(p.ok) << p.errors;
        EXPECT_EQ(p.value, c.expected);
    }
}

struct RejectCase
{
    char const* label;
    std::string text;
    char const* errors;
};

TEST(JSONReaderTest, RejectsWithLineAndColumn)
{
    const RejectCase cases[] = {
        {"empty text", "",
         "Error: Number has no integral part\nat line 0 column 0\nError: Invalid string\nat line 0 column 0\n"},
        {"white space only", " \n ",
         "Error: Number has no integral part\nat line 1 column 1\nError: Invalid string\nat line 1 column 1\n"},
        {"negative hex", "-0x1", "Error: Negative hexadecimal number\nat line 0 column 3\n"},
        {"hex prefix without digits", "0xg", "Error: Invalid hex number\nat line 0 column 2\n"},
        {"leading zero", "01", "Error: Invalid non-zero number with leading zero\nat line 0 column 2\n"},
        {"point without digits", "1.",
         "Error: Number has a decimal point but no fractional digits\nat line 0 column 2\n"},
        {"exponent without digits", "1e+", "Error: Number has exponent with no digits\nat line 0 column 3\n"},
        {"lone minus", "-", "Error: Number has no integral part\nat line 0 column 1\n"},
        {"minus before an object", "-{}", "Error: Number has no integral part\nat line 0 column 1\n"},
        {"leading point", ".5",
         "Error: Number has no integral part\nat line 0 column 0\nError: Invalid string\nat line 0 column 0\n"},
        {"leading plus", "+1",
         "Error: Number has no integral part\nat line 0 column 0\nError: Invalid string\nat line 0 column 0\n"},
        {"broken keyword", "nul", "Error: Invalid value\nat line 0 column 3\n"},
        {"keyword with a digit", "tru5", "Error: Invalid value\nat line 0 column 3\n"},
        {"\\u out of range", "\"\\u0100\"",
         "Error: Number has no integral part\nat line 0 column 0\n"
         "Error: \\u must be followed by 4 hex digits in the range 0000-00FF. Value out of range\nat line 0 column 7\n"
         "Error: Invalid string\nat line 0 column 7\n"},
        {"\\u with three digits", "\"\\u00e\"",
         "Error: Number has no integral part\nat line 0 column 0\n"
         "Error: \\u must be followed by 4 hex digits in the range 0000-00FF\nat line 0 column 6\n"
         "Error: Invalid string\nat line 0 column 6\n"},
        {"unknown escape", "\"\\x\"",
         "Error: Number has no integral part\nat line 0 column 0\n"
         "Error: Invalid string\nat line 0 column 2\n"},
        {"raw tab in a string", "\"a\tb\"",
         "Error: Number has no integral part\nat line 0 column 0\n"
         "Error: Invalid string\nat line 0 column 2\n"},
        {"raw newline in a string", "\"a\nb\"",
         "Error: Number has no integral part\nat line 0 column 0\n"
         "Error: Invalid string\nat line 0 column 2\n"},
        {"byte above 0x7E in a string", "\"\xE9\"",
         "Error: Number has no integral part\nat line 0 column 0\n"
         "Error: Invalid string\nat line 0 column 1\n"},
        {"unterminated string", "\"abc",
         "Error: Number has no integral part\nat line 0 column 0\n"
         "Error: Invalid string\nat line 0 column 4\n"},
        {"comma before closing brace", "{\"a\":1,}",
         "Error: Number has no integral part\nat line 0 column 0\nError: Invalid string\nat line 0 column 0\n"
         "Error: Invalid string\nat line 0 column 7\n"
         "Error: Invalid object, expecting another member after ','\nat line 0 column 7\n"},
        {"member without colon", "{\"a\" 1}",
         "Error: Number has no integral part\nat line 0 column 0\nError: Invalid string\nat line 0 column 0\n"},
        {"member value that does not parse", "{\"a\":nul}",
         "Error: Number has no integral part\nat line 0 column 0\nError: Invalid string\nat line 0 column 0\n"
         "Error: Invalid value\nat line 0 column 8\nError: Invalid pair\nat line 0 column 8\n"},
        {"comma before closing bracket", "[1,]",
         "Error: Number has no integral part\nat line 0 column 0\nError: Invalid string\nat line 0 column 0\n"
         "Error: Number has no integral part\nat line 0 column 3\nError: Invalid string\nat line 0 column 3\n"},
        {"two commas", "[1,,2]",
         "Error: Number has no integral part\nat line 0 column 0\nError: Invalid string\nat line 0 column 0\n"
         "Error: Number has no integral part\nat line 0 column 3\nError: Invalid string\nat line 0 column 3\n"},
        {"missing comma", "[1 2]",
         "Error: Number has no integral part\nat line 0 column 0\nError: Invalid string\nat line 0 column 0\n"},
        {"point then array", "1.[2]",
         "Error: Number has a decimal point but no fractional digits\nat line 0 column 2\n"},
        {"first character of the second line", "[1,\nx]",
         "Error: Number has no integral part\nat line 0 column 0\nError: Invalid string\nat line 0 column 0\n"
         "Error: Number has no integral part\nat line 1 column 0\nError: Invalid string\nat line 1 column 0\n"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.label);
        Parsed p = parse(c.text);
        EXPECT_FALSE(p.ok);
        EXPECT_EQ(p.value.type(), JSONValue::TypeNull);
        EXPECT_EQ(p.errors, c.errors);
    }
}

TEST(JSONReaderTest, FailedParseLeavesTheValueNull)
{
    std::istringstream in("[1,");
    JSONStreamReader reader(in);
    JSONValue value("previous");
    EXPECT_FALSE(reader.parse(value, false));
    EXPECT_EQ(value.type(), JSONValue::TypeNull);
}

TEST(JSONReaderTest, TrailingTextIsReportedButTolerated)
{
    Parsed p = parse("00");
    EXPECT_TRUE(p.ok);
    EXPECT_EQ(p.value, JSONValue(0));
    EXPECT_EQ(p.errors, "Error: Non-whitespace characters found after object\nat line 0 column 1\n");

    // Values other than numbers and keywords leave the reports of the
    // alternatives tried before them; only the trailing text adds to them.
    char const* triedAlternatives =
        "Error: Number has no integral part\nat line 0 column 0\nError: Invalid string\nat line 0 column 0\n";
    Parsed ignored = parse("{} x", true);
    EXPECT_TRUE(ignored.ok);
    EXPECT_EQ(ignored.errors, triedAlternatives);

    Parsed blanks = parse("[] \n\t ");
    EXPECT_TRUE(blanks.ok);
    EXPECT_EQ(blanks.errors, triedAlternatives);
}

TEST(JSONReaderTest, NestingDepthIsBounded)
{
    // Hostile input must give a reader error, not a stack overflow.
    const std::string deepest = std::string(256, '[') + std::string(256, ']');
    EXPECT_TRUE(parse(deepest).ok);
    Parsed objects = parse(std::string(255, '[') + "{\"a\":1}" + std::string(255, ']'));
    EXPECT_TRUE(objects.ok);

    Parsed tooDeep = parse(std::string(257, '[') + std::string(257, ']'));
    EXPECT_FALSE(tooDeep.ok);
    EXPECT_NE(tooDeep.errors.find("Error: Nesting deeper than 256 levels\nat line 0 column 257\n"), std::string::npos)
        << tooDeep.errors;

    std::string hostile;
    for (int i = 0; i < 200000; ++i)
        hostile += "{\"a\":";
    Parsed deepObjects = parse(hostile);
    EXPECT_FALSE(deepObjects.ok);
    EXPECT_NE(deepObjects.errors.find("Error: Nesting deeper than 256 levels\nat line 0 column 1281\n"),
              std::string::npos);

    // The limit applies per value: one reader parses two deepest values in turn.
    std::istringstream in(deepest + " " + deepest);
    JSONStreamReader reader(in);
    JSONValue value;
    EXPECT_TRUE(reader.parse(value, true));
    EXPECT_TRUE(reader.parse(value, false));
    EXPECT_EQ(reader.errorText().find("Nesting"), std::string::npos);
}

TEST(JSONReaderTest, ReaderPrimitivesTrackLineAndColumn)
{
    std::istringstream in("ab\ncd");
    JSONStreamReader reader(in);
    EXPECT_TRUE(reader.accept('a'));
    EXPECT_FALSE(reader.accept('x'));
    int c = 0;
    EXPECT_TRUE(reader.acceptOneOf("xyb", c));
    EXPECT_EQ(c, 'b');
    EXPECT_EQ(reader.get(), '\n');
    EXPECT_EQ(reader.line(), 1u);
    EXPECT_EQ(reader.column(), 0u);
    EXPECT_EQ(reader.get(), 'c');
    EXPECT_EQ(reader.column(), 1u);
    EXPECT_FALSE(reader.atEnd());
    reader.advance();
    EXPECT_EQ(reader.peek(), zg::JSONReader::kEnd);
    EXPECT_TRUE(reader.atEnd());
    EXPECT_FALSE(reader.accept('d'));
}

// Every value kind written by both writers, in every form, reads back equal.
JSONValue everyKind()
{
    JSONValue root = JSONValue::makeObject();
    std::string allBytes;
    for (int b = 0; b < 256; ++b)
        allBytes.push_back(static_cast<char>(b));
    root.member("bytes") = JSONValue(allBytes);
    root.member("name \"quoted\" \xE9") = JSONValue("odd member names read back too");
    root.member("component") = JSONValue("Component");
    root.member("version") = array({JSONValue(11), JSONValue(23), JSONValue(25)});
    root.member("uint64 max") = JSONValue(std::numeric_limits<uint64_t>::max());
    root.member("int64 min") = JSONValue(std::numeric_limits<int64_t>::min());
    root.member("zero") = JSONValue(0);
    root.member("flags") = array({JSONValue(true), JSONValue(false), JSONValue()});
    root.member("empty") = array({JSONValue::makeObject(), JSONValue::makeArray(), JSONValue("")});
    JSONValue inner = JSONValue::makeObject();
    inner.member("component") = JSONValue("inner");
    inner.member("deeper") = array({array({JSONValue(1)}), JSONValue::makeObject()});
    root.member("inner") = inner;
    return root;
}

double const kDoubles[] = {
    0.1,
    0.1234567,
    1.0 / 3.0,
    -2.5,
    3.141592653589793,
    123456789.123456789,
    1e-300,
    5e-324,
    2.2250738585072014e-308,
    DBL_MAX,
    -DBL_MAX,
    1e21,
    -1e19,
    18446744073709551616.0,
    9007199254740993.5,
    0.30000000000000004,
    6.02214076e23,
};

TEST(JSONReaderTest, EveryValueKindRoundTrips)
{
    JSONValue doubles = JSONValue::makeArray();
    for (double d : kDoubles)
        doubles.append(JSONValue(d));
    JSONValue root = everyKind();
    root.member("doubles") = doubles;

    const struct
    {
        char const* label;
        bool checkpoint;
        bool hexNumbers;
        bool pretty;
    } forms[] = {
        {"compact", false, false, false},
        {"pretty", false, false, true},
        {"hex", false, true, false},
        {"checkpoint", true, false, true},
    };
    for (auto const& form : forms) {
        SCOPED_TRACE(form.label);
        std::ostringstream out;
        if (form.checkpoint)
            zg::JSONCheckpointWriter(form.hexNumbers, form.pretty).write(out, root);
        else
            zg::JSONStreamWriter(form.hexNumbers, form.pretty).write(out, root);
        Parsed p = parse(out.str());
        ASSERT_TRUE(p.ok) << p.errors;
        EXPECT_EQ(p.value, root) << out.str();
        JSONValue const& back = p.value.getMember("doubles");
        for (size_t i = 0; i < std::size(kDoubles); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(back.at(i).asDouble(), kDoubles[i]);
        }
    }
}

}  // namespace
