#include "Framework/zg/support/TextUtils.h"
#include "Framework/zg/support/TqPrintfHelper.h"
#include "Framework/zg/support/tqstreambuf.h"

#include <gtest/gtest.h>
#include <iomanip>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Records every text the stream hands over.
class RecordingStream : public zg::tqostream
{
public:
    explicit RecordingStream(size_t capacity) : zg::tqostream(capacity) {}
    std::vector<std::string> texts;
    bool throwNext = false;

protected:
    void emit(char const* text) override
    {
        if (throwNext) {
            throwNext = false;
            throw std::runtime_error("receiver failed");
        }
        texts.emplace_back(text);
    }
};

TEST(TqStreamBuf, EveryFlushDeliversExactlyTheTextSinceThePrevious)
{
    for (size_t length : {0u, 1u, 15u, 16u, 17u, 40u, 1000u}) {
        SCOPED_TRACE(length);
        RecordingStream out(16);
        std::string message(length, 'm');
        out << message << std::flush;
        out << "second" << std::endl;
        out.flush();
        ASSERT_EQ(3u, out.texts.size());
        EXPECT_EQ(message, out.texts[0]);
        EXPECT_EQ("second\n", out.texts[1]);
        EXPECT_EQ("", out.texts[2]);
    }
}

TEST(TqStreamBuf, ThrowingReceiverLeavesNoStaleText)
{
    RecordingStream out(8);
    out.exceptions(std::ios::goodbit);
    out.throwNext = true;
    out << "a long first message" << std::flush;
    out.clear();
    out << "next" << std::flush;
    ASSERT_EQ(1u, out.texts.size());
    EXPECT_EQ("next", out.texts[0]);
}

TEST(TqPrintfHelper, AppendsAndGrows)
{
    tq::TqPrintfHelper helper;
    EXPECT_STREQ("a=1", helper.format("a=%d", 1));
    EXPECT_STREQ("a=1, b=two", helper.format(", b=%s", "two"));
    std::string big(5000, 'x');
    std::string expected = "a=1, b=two" + big + "!";
    EXPECT_EQ(expected, helper.format("%s!", big.c_str()));
    helper.clear();
    EXPECT_STREQ("fresh", helper.format("fresh"));
}

TEST(TqPrintfHelper, CutsOverlongOutput)
{
    std::string huge(0x500000, 'h');
    tq::TqPrintfHelper helper;
    std::string text = helper.format("%s", huge.c_str());
    EXPECT_LT(text.size(), huge.size());
    EXPECT_GE(text.size(), 0x43FFFFu);
    EXPECT_EQ(std::string(text.size(), 'h'), text);
    EXPECT_EQ("0x00ff|  7", tq::formatString("0x%04x|%3d", 255, 7));
}

TEST(TextUtils, JoinQuoteReplace)
{
    EXPECT_EQ("a, \"b c\", d1", zg::joinNames({"a", "b c", "d1"}, ", ", true));
    EXPECT_EQ("a, b c, d1", zg::joinNames({"a", "b c", "d1"}, ", ", false));
    EXPECT_EQ("_x.\"\".\"1a\"", zg::joinNames({"_x", "", "1a"}, ".", true));
    EXPECT_EQ("", zg::joinNames({}, ",", true));
    EXPECT_EQ("\"a\\\\b\\\"c\"", zg::quoteText("a\\b\"c"));

    struct Case
    {
        char const *text, *search, *replacement, *expected;
        size_t count;
    };
    const Case cases[] = {
        {"aaa", "aa", "b", "ba", 1}, {"abab", "ab", "abab", "abababab", 2}, {"abc", "", "x", "abc", 0},
        {"abc", "d", "x", "abc", 0}, {"a.b.c", ".", "::", "a::b::c", 2},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.text);
        std::string text = c.text;
        EXPECT_EQ(c.count, zg::replaceAll(text, c.search, c.replacement));
        EXPECT_EQ(c.expected, text);
    }
    EXPECT_EQ("abc-1", zg::toLower("AbC-1"));
    EXPECT_EQ("ABC-1", zg::toUpper("AbC-1"));
}

TEST(TextUtils, PrintHex64KeepsStreamFormat)
{
    std::ostringstream out;
    out << std::setfill('*') << std::uppercase;
    zg::printHex64(out, 255);
    out << std::setw(4) << 10;
    EXPECT_EQ("0x00000000000000ff**10", out.str());
    EXPECT_EQ('*', out.fill());
    EXPECT_TRUE(out.flags() & std::ios::uppercase);
    EXPECT_TRUE(out.flags() & std::ios::dec);
}

TEST(TextUtils, QuoteCString)
{
    struct Case
    {
        std::string input;
        bool split;
        char const* expected;
    };
    const Case cases[] = {
        {std::string("a\0b", 3), false, "\"a\\000b\""},
        {"\a\b\t\v\f\r", false, "\"\\a\\b\\t\\v\\f\\r\""},
        {"x\ny", false, "\"x\\ny\""},
        {"x\ny", true, "\"x\\n\"\n\"y\""},
        {"q\"\\", false, "\"q\\\"\\\\\""},
        {"\x01\x7f", false, "\"\\001\\177\""},
        {"\xc8", false, "\"\\310\""},
        {"plain text ~", false, "\"plain text ~\""},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(c.expected, zg::quoteCString(c.input, c.split));
    }
}

}  // namespace
