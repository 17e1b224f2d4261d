#include "Framework/tavi/TextUtils.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sstream>
#include <stdlib.h>
#include <string>
#include <thread>
#include <vector>

namespace tavi {
namespace q0lyn {
namespace {

TEST(TextUtilsTest, CaseInsensitiveAndPrefixComparisons)
{
    EXPECT_TRUE(equalsIgnoreCase("Abc", "aBC"));
    EXPECT_FALSE(equalsIgnoreCase("abc", "abcd"));
    EXPECT_TRUE(startsWithIgnoreCase("Component.Cpu", "compo"));
    EXPECT_TRUE(startsWithIgnoreCase("x", ""));
    EXPECT_FALSE(startsWithIgnoreCase("ab", "abc"));
    EXPECT_TRUE(startsWith("abc", ""));
    EXPECT_FALSE(startsWith("Abc", "abc"));
}

TEST(TextUtilsTest, HierarchicalNamePrefix)
{
    struct Case
    {
        char const* name;
        char const* prefix;
        bool match;
    };
    const Case cases[] = {
        {"anything", "", true},
        {"", "", true},
        {"component.cpu0", "component", true},
        {"component.cpu0", "comp", false},
        {"a.b", "a.b", true},
        {"a.b.c", "a.b", true},
        {"a.bc", "a.b", false},
        {"a", "a.b", false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " / " + c.prefix);
        EXPECT_EQ(matchesNamePrefix(c.name, c.prefix), c.match);
    }
}

TEST(TextUtilsTest, WildcardMatch)
{
    struct Case
    {
        char const* pattern;
        char const* text;
        bool match;
    };
    const Case cases[] = {
        {"cpu[0-3]", "cpu2", true},
        {"cpu[0-3]", "cpu4", false},
        {"[!a]", "", false},
        {"[!a]", "b", true},
        {"[!a]", "a", false},
        {"*", "", true},
        {"*", "abc", true},
        {"a*c", "abbbc", true},
        {"a*c", "abbb", false},
        {"a?c", "abc", true},
        {"a?c", "ac", false},
        {"[a-]", "-", true},
        {"[-a]", "-", true},
        {"[]]", "]", true},
        {"[!]]", "x", true},
        {"[abc", "a", false},
        {"*[abc", "xa", false},
        {"a\\*", "a*", true},
        {"a\\*", "ab", false},
        {"a\\", "a", false},
        {"Abc", "abc", false},
        {"*.cpu*", "component.cpu0", true},
        {"*a*b", "aaaaaaaaaac", false},
        {"*?", "", false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " / " + c.text);
        EXPECT_EQ(wildcardMatch(c.pattern, c.text), c.match);
    }
}

// A pattern of many stars against a long near-miss text: a naive recursive
// matcher needs exponential time here.
TEST(TextUtilsTest, WildcardMatchManyStarsStaysFast)
{
    const std::string pattern = std::string(40, '*') + "*a*a*a*a*a*a*a*a*a*a*a*a*b";
    const std::string text(5000, 'a');
    EXPECT_FALSE(wildcardMatch(pattern, text));
    EXPECT_TRUE(wildcardMatch(pattern, text + "b"));
}

TEST(TextUtilsTest, EnvironmentNumbers)
{
    const std::string name = "TAVI_TEXTUTILS_TEST_" + std::to_string(::getpid());
    unsetenv(name.c_str());
    EXPECT_EQ(getEnvU64(name.c_str(), 77), 77u);
    setenv(name.c_str(), "letters", 1);
    EXPECT_EQ(getEnvU64(name.c_str(), 77), 0u);
    setenv(name.c_str(), "0x20", 1);
    EXPECT_EQ(getEnvU64(name.c_str(), 77), 32u);
    setenv(name.c_str(), "010", 1);
    EXPECT_EQ(getEnvU64(name.c_str(), 77), 8u);
    setenv(name.c_str(), "12abc", 1);
    EXPECT_EQ(getEnvU64(name.c_str(), 77), 12u);
    unsetenv(name.c_str());
}

TEST(TextUtilsTest, SizeWithSuffix)
{
    struct Case
    {
        char const* text;
        uint64_t value;
        bool error;
    };
    const Case cases[] = {
        {"4k", 4096, false},
        {"2M", 2097152, false},
        {"1G", 1ull << 30, false},
        {"3T", 3ull << 40, false},
        {"1P", 1ull << 50, false},
        {"15E", 15ull << 60, false},
        {"0x10", 16, false},
        {"010", 8, false},
        {"4K", 0, true},
        {"k", 0, false},
        {"4k ", 0, true},
        {"4 ", 0, true},
        {"", 0, true},
        {"kk", 0, true},
        {"4kB", 0, true},
        // Values that do not fit in 64 bits are refused instead of wrapping.
        {"16E", 0, true},
        {"0x4000000000000P", 0, true},
        {"18446744073709551615", 18446744073709551615ull, false},
        {"18446744073709551616", 0, true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.text);
        bool error = !c.error;
        EXPECT_EQ(parseU64WithSuffix(c.text, error), c.value);
        EXPECT_EQ(error, c.error);
    }
}

TEST(TextUtilsTest, TruthValues)
{
    struct Case
    {
        char const* text;
        bool value;
        bool error;
    };
    const Case cases[] = {
        {" Yes ", true, false},    {"ENABLED", true, false}, {"t", true, false},    {"No", false, false},
        {"disable", false, false}, {"\tf\n", false, false},  {"0x10", true, false}, {"0", false, false},
        {"0.0", false, false},     {"2.5", true, false},     {"nan", false, false}, {"-1", true, false},
        {"maybe", false, true},    {"", false, true},        {"1 2", false, true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.text);
        bool error = !c.error;
        EXPECT_EQ(parseBool(c.text, error), c.value);
        EXPECT_EQ(error, c.error);
    }
}

TEST(TextUtilsTest, NumberFormatting)
{
    EXPECT_EQ(formatU64(255, "%#llx"), "0xff");
    EXPECT_EQ(formatU64(0xABC, "0x%llX)"), "0xABC)");
    EXPECT_EQ(formatU64(1, "%079llu").size(), 79u);
    EXPECT_EQ(formatU64(1, "%0100llu").size(), 79u);
    EXPECT_EQ(formatHex(0xAB, 6, true, true), "0x    ab");
    EXPECT_EQ(formatHex(0xAB, 0, false, false), "AB");
    const std::vector<uint8_t> bytes = {0x0A, 0xFF, 0x00};
    EXPECT_EQ(byteArrayToString(bytes, " ", true), "0A FF 00");
    EXPECT_EQ(byteArrayToString(bytes, ",", false), "A,FF,0");
    EXPECT_EQ(byteArrayToString(std::vector<uint8_t>(), " ", true), "");
    const std::vector<uint64_t> words = {0x1, 0xDEADBEEF00000000ull};
    EXPECT_EQ(u64ArrayToString(words, " ", true), "0000000000000001 DEADBEEF00000000");
    EXPECT_EQ(u64ArrayToString(words, ", ", false), "1, DEADBEEF00000000");
}

TEST(TextUtilsTest, TrimAndIdentifiers)
{
    EXPECT_EQ(trim(" \t\r\n\va b\v\n"), "a b");
    EXPECT_EQ(trim("\fx\f"), "\fx\f");
    EXPECT_EQ(trim(" \t "), "");
    EXPECT_EQ(makeIdentifier("1st core.reg"), "_1st_core_reg");
    EXPECT_EQ(makeIdentifier(""), "");
    EXPECT_EQ(makeIdentifier("r\xC3\xA9g"), "r__g");
}

TEST(TextUtilsTest, SplitString)
{
    using V = std::vector<std::string>;
    EXPECT_EQ(splitString("a:b:c", ':', 1, false, false), (V{"a", "b:c"}));
    EXPECT_EQ(splitString("a:b:c", ':', 0, false, false), (V{"a", "b", "c"}));
    EXPECT_EQ(splitString("a:b:c", ':', -1, false, false), (V{"a", "b", "c"}));
    EXPECT_EQ(splitString("a,,b", ',', 0, false, true), (V{"a", "b"}));
    EXPECT_EQ(splitString("a,,b", ',', 0, false, false), (V{"a", "", "b"}));
    EXPECT_EQ(splitString("", ',', 0, false, false), V{});
    EXPECT_EQ(splitString("a,", ',', 0, false, false), (V{"a", ""}));
    EXPECT_EQ(splitString(" a , b ", ',', 0, true, false), (V{"a", "b"}));
    // Dropped empty pieces still count towards the limit.
    EXPECT_EQ(splitString(",a,b,c", ',', 2, false, true), (V{"a", "b,c"}));
}

// The three escapers share one scan: byte-wise escapes for appendJsonString
// and writeJsonString; appendJsonStringUtf8 keeps well-formed UTF-8 only.
TEST(TextUtilsTest, JsonStringEscapersAgree)
{
    struct Case
    {
        char const* label;
        std::string text;
        char const* bytewise;
        char const* utf8;
    };
    const Case cases[] = {
        {"plain", "a b!#[]~", "a b!#[]~", "a b!#[]~"},
        {"controls", "\"\\\b\f\n\r\t\x01\x7F", R"(\"\\\b\f\n\r\t\u0001\u007f)", R"(\"\\\b\f\n\r\t\u0001\u007f)"},
        {"two bytes", "x\xC3\xA9y", R"(x\u00c3\u00a9y)", "x\xC3\xA9y"},
        {"three bytes", "\xE2\x82\xAC", R"(\u00e2\u0082\u00ac)", "\xE2\x82\xAC"},
        {"four bytes", "\xF0\x9F\x98\x80", R"(\u00f0\u009f\u0098\u0080)", "\xF0\x9F\x98\x80"},
        {"cut at the end", "a\xE2\x82", R"(a\u00e2\u0082)", R"(a\u00e2\u0082)"},
        {"overlong", "\xC0\x80\xE0\x80\x80", R"(\u00c0\u0080\u00e0\u0080\u0080)", R"(\u00c0\u0080\u00e0\u0080\u0080)"},
        {"surrogate", "\xED\xA0\x80", R"(\u00ed\u00a0\u0080)", R"(\u00ed\u00a0\u0080)"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", R"(\u00f4\u0090\u0080\u0080)", R"(\u00f4\u0090\u0080\u0080)"},
        {"lone continuation then valid", "\x80\xC3\xA9\n", R"(\u0080\u00c3\u00a9\n)", "\\u0080\xC3\xA9\\n"},
        {"nul", std::string("a\0b", 3), R"(a\u0000b)", R"(a\u0000b)"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.label);
        std::string appended = "<";
        appendJsonString(appended, c.text.data(), c.text.size(), false);
        EXPECT_EQ(appended, std::string("<") + c.bytewise);
        std::ostringstream stream;
        writeJsonString(stream, c.text.data(), c.text.size(), true);
        EXPECT_EQ(stream.str(), std::string("\"") + c.bytewise + "\"");
        std::string utf8;
        appendJsonStringUtf8(utf8, c.text.data(), c.text.size(), true);
        EXPECT_EQ(utf8, std::string("\"") + c.utf8 + "\"");
    }
}

TEST(TextUtilsTest, JsonStringEscapes)
{
    EXPECT_EQ(jsonEscapeString("a\tb\"c\x01", false), "a\\tb\\\"c\\u0001");
    EXPECT_EQ(jsonEscapeString("\b\f\n\r\\/", true), "\"\\b\\f\\n\\r\\\\/\"");
    EXPECT_EQ(jsonEscapeString("\xC3\xA9\x7F", true), "\"\\u00c3\\u00a9\\u007f\"");
    EXPECT_EQ(jsonEscapeString(std::string("a\0b", 3), false), "a\\u0000b");
    std::ostringstream stream;
    const std::string text = "x\"y";
    writeJsonString(stream, text.data(), text.size(), true);
    stream << 255;
    EXPECT_EQ(stream.str(), "\"x\\\"y\"255");
}

// Numbers written after a JSON string are decimal, whatever base the stream
// was set to before it.
TEST(TextUtilsTest, JsonStringWriterLeavesTheStreamDecimal)
{
    struct Case
    {
        char const* label;
        std::ios_base& (*base)(std::ios_base&);
        bool quote;
        char const* expected;
    };
    const Case cases[] = {
        {"hex quoted", std::hex, true, "ff\"a\\u00e9\"255"},
        {"hex bare", std::hex, false, "ffa\\u00e9255"},
        {"octal quoted", std::oct, true, "377\"a\\u00e9\"255"},
        {"decimal bare", std::dec, false, "255a\\u00e9255"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.label);
        std::ostringstream stream;
        stream << c.base << 255;
        writeJsonString(stream, "a\xE9", 2, c.quote);
        stream << 255;
        EXPECT_EQ(stream.str(), c.expected);
    }
}

TEST(TextUtilsTest, ThreadNameIsCutToFifteenCharacters)
{
    std::string seen;
    std::thread worker([&seen] {
        setThreadName("abcdefghijklmnopqrst");
        char buffer[32] = {};
        pthread_getname_np(pthread_self(), buffer, sizeof buffer);
        seen = buffer;
    });
    worker.join();
    EXPECT_EQ(seen, "abcdefghijklmno");
}

}  // namespace
}  // namespace q0lyn
}  // namespace tavi
