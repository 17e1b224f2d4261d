/*
 * Runs the scanners over tables of short texts, where a row holds the input, the range and the
 * expected result fields. Results are offsets into the whole text rather than into the scanned
 * range, and kNpos stands both for an open end and for having nothing left to scan. The scanners
 * cover words, numbers, names and key/value items; parameter substitution and the domain term
 * parser additionally collect errors or write a report, which the tests compare in full.
 */
#include "Framework/zg/parameters/MTDomains.h"
#include "Framework/zg/parameters/ParameterSubstitution.h"
#include "Framework/zg/support/TextScanners.h"

#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace {

using zg::kNpos;

TEST(NextWord, Ranges)
{
    struct Case
    {
        char const* text;
        size_t start, end;
        // With no further word, next is the end that was passed in: kNpos for an open range, and
        // 99 for "   " scanned 1..99, although the text has three characters.
        size_t begin, length, next;
        // Tells whether a blank inside the range ends the word, not whether another word exists:
        // "ab  " gives true with next at kNpos, while "ab cd" cut at 2 gives false.
        bool followed;
    };
    // In "  ab  cd" the first word begins at 2, has length 2 and the next begins at 6. A carriage
    // return is no blank, so the word in "a\r b" has length 2. A start behind the end, as in 7..5,
    // yields an empty word at 5.
    const Case cases[] = {
        {"  ab  cd", 0, kNpos, 2, 2, 6, true},    {"  ab  cd", 6, kNpos, 6, 2, kNpos, false},
        {"ab  ", 0, kNpos, 0, 2, kNpos, true},    {"ab cd", 0, 4, 0, 2, 3, true},
        {"ab cd", 0, 2, 0, 2, 2, false},          {"   ", 1, 99, 1, 0, 99, false},
        {"ab", 2, kNpos, kNpos, 0, kNpos, false}, {"ab", 7, 5, 5, 0, 5, false},
        {"a\r b", 0, kNpos, 0, 2, 3, true},
    };
    for (Case const& c : cases) {
        // A failed EXPECT does not leave the loop, so the trace is what ties a failure to its row.
        SCOPED_TRACE(testing::Message() << "'" << c.text << "' " << c.start << ".." << c.end);
        zg::WordScan w = zg::nextWord(c.text, c.start, c.end);
        EXPECT_EQ(c.begin, w.begin);
        EXPECT_EQ(c.length, w.length);
        EXPECT_EQ(c.next, w.next);
        EXPECT_EQ(c.followed, w.followed);
    }
}

TEST(ParseNumberToken, ValidTrailingAndOverflow)
{
    struct Case
    {
        char const* text;
        bool allowTrailing;
        bool valid, overflow;
        uint64_t value;
        // After a number this is the next word or, with trailing text allowed, the first unread
        // character. After a failure it is the start of the rejected word, or kNpos if the text
        // was blank.
        size_t next;
    };
    // The prefix selects the base, so "010" is 8 and "0x10" is 16. UINT64_MAX still fits; one more
    // sets overflow and leaves the value 0. At most 63 characters of a word are converted: the
    // long row of zeros stops before its 7, which gives 0 with next at 63, or a failure when
    // trailing text is forbidden.
    const Case cases[] = {
        {"0x10", false, true, false, 16, kNpos},
        {"0x10 rest", false, true, false, 16, 5},
        {"  010", false, true, false, 8, kNpos},
        {"12kb", false, false, false, 0, 0},
        {"12kb", true, true, false, 12, 2},
        {" x12", true, false, false, 0, 1},
        {"18446744073709551615", false, true, false, UINT64_MAX, kNpos},
        {"18446744073709551616", false, false, true, 0, 0},
        {"99999999999999999999", true, false, true, 0, 0},
        {"", false, false, false, 0, kNpos},
        {"   ", false, false, false, 0, kNpos},
        {"0000000000000000000000000000000000000000000000000000000000000000007", false, false, false, 0, 0},
        {"0000000000000000000000000000000000000000000000000000000000000000007", true, true, false, 0, 63},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << "'" << c.text << "' trailing " << c.allowTrailing);
        zg::NumberScan n = zg::parseNumberToken(c.text, 0, kNpos, c.allowTrailing);
        EXPECT_EQ(c.valid, n.valid);
        EXPECT_EQ(c.overflow, n.overflow);
        EXPECT_EQ(c.value, n.value);
        EXPECT_EQ(c.next, n.next);
    }
}

TEST(NameChecks, QualifiedAndProtocolNames)
{
    struct Case
    {
        bool protocol;
        char const* text;
        bool ok;
        // On failure this is the offending character, or kNpos if the text ended before the name
        // was complete. It does not signal success by itself, because good names give kNpos here
        // as well.
        size_t position;
    };
    // A protocol name needs exactly one dot, after an optional "::" prefix, so "a.b.c" fails at
    // its second dot, 3. A qualified name allows no dot. A lone colon is reported at its own
    // position, even at the end of the text: "a:" gives 1, but "a::" gives kNpos.
    const Case cases[] = {
        {true, "ORVAN::zg.Signal", true, kNpos},
        {true, "zg.Signal", true, kNpos},
        {true, "a.b", true, kNpos},
        {true, "Signal", false, kNpos},
        {true, "a::b", false, kNpos},
        {true, ".a", false, 0},
        {true, "a::.b", false, 3},
        {true, "a.b.c", false, 3},
        {true, "a.", false, kNpos},
        {true, "a:b.c", false, 1},
        {true, "a.1", false, 2},
        {true, "", false, kNpos},
        {false, "ORVAN::zg", true, kNpos},
        {false, "_a1::b_2::c", true, kNpos},
        {false, "a::", false, kNpos},
        {false, "a::1", false, 3},
        {false, "1a", false, 0},
        {false, "a.b", false, 1},
        {false, "a:", false, 1},
        {false, "", false, kNpos},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.protocol ? "protocol '" : "qualified '") << c.text << "'");
        zg::NameCheck r =
            c.protocol ? zg::parseProtocolName(c.text, 0, kNpos) : zg::parseQualifiedName(c.text, 0, kNpos);
        EXPECT_EQ(c.ok, r.ok);
        EXPECT_EQ(c.position, r.position);
    }
    // Only the range is checked; its end may lie inside the text.
    EXPECT_TRUE(zg::parseProtocolName("zg.Signal rest", 0, 9).ok);
    // A successful check returns the end it was given, here 9 instead of kNpos.
    EXPECT_EQ(9u, zg::parseProtocolName("zg.Signal rest", 0, 9).position);
}

TEST(NextKeyValue, Items)
{
    struct Case
    {
        char const* text;
        char const* separators;
        size_t start;
        // Zero if the item was ended by a blank or by the end of the text instead of one of the
        // listed separators.
        char separator;
        bool hasKey, hasValue;
        char const *key, *value;
        size_t next;
    };
    // Blanks split items even when separators are listed, so "a b, c" yields a alone and continues
    // at 2. After a separator, next is the character right behind it: 6 in the first row, which is
    // still a blank. An equals sign with nothing after it counts as an empty value, not as a
    // missing one.
    const Case cases[] = {
        {"x = 5, y=7", ",", 0, ',', true, true, "x", "5", 6},
        {"x = 5, y=7", ",", 6, 0, true, true, "y", "7", kNpos},
        {"a b, c", ",", 0, 0, true, false, "a", "", 2},
        {"k=v;", ";", 0, ';', true, true, "k", "v", kNpos},
        {"k=;z", ";", 0, ';', true, true, "k", "", 3},
        {"  ", nullptr, 0, 0, false, false, "", "", kNpos},
        {"key", "", 0, 0, true, false, "key", "", kNpos},
        {"key value", nullptr, 0, 0, true, false, "key", "", 4},
        {"key= value tail", nullptr, 0, 0, true, true, "key", "value", 11},
        {"key=", nullptr, 0, 0, true, true, "key", "", kNpos},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << "'" << c.text << "' from " << c.start);
        std::string text = c.text;
        zg::KeyValueScan item = zg::nextKeyValue(text, c.separators, c.start, kNpos);
        EXPECT_EQ(c.separator, item.separator);
        EXPECT_EQ(c.hasKey, item.hasKey);
        EXPECT_EQ(c.hasValue, item.hasValue);
        EXPECT_EQ(c.key, item.hasKey ? text.substr(item.keyBegin, item.keyLength) : std::string());
        // An empty value may have its begin at kNpos, where substr would throw, so the length is
        // tested first.
        EXPECT_EQ(c.value,
                  item.hasValue && item.valueLength ? text.substr(item.valueBegin, item.valueLength) : std::string());
        EXPECT_EQ(c.next, item.next);
    }
    zg::KeyValueScan empty = zg::nextKeyValue("k= ", nullptr, 0, kNpos);
    EXPECT_EQ(2u, empty.valueBegin);
    EXPECT_EQ(0u, empty.valueLength);
    // With no character behind the equals sign there is no offset to give; in "k= " above, the
    // blank at 2 supplies one.
    EXPECT_EQ(kNpos, zg::nextKeyValue("k=", nullptr, 0, kNpos).valueBegin);
}

TEST(SubstituteParameters, ReferencesAndErrors)
{
    // The value of d looks like a reference itself and shows that inserted text is not scanned
    // again: "$d" becomes "$n", not "4".
    const zg::Params params{{"n", "4"}, {"long", "LONGVALUE"}, {"e", ""}, {"d", "$n"}};
    struct Case
    {
        char const* text;
        size_t start, end;
        char const* expected;
        // Pairs of the name and the offset in the input where that name starts or was expected,
        // unaffected by the length of earlier replacements.
        std::vector<std::pair<std::string, size_t>> errors;
    };
    // A reference that fails stays in the output as written and scanning goes on behind it. In
    // "$long$m$n" the m is at 6 in the input, although the output has grown by then. "$$" gives
    // one dollar sign, and the longest name wins, so "$n1" does not use n. Text outside the range
    // is copied unchanged.
    const Case cases[] = {
        {"a$n b${n}c$$d", 0, kNpos, "a4 b4c$d", {}},
        {"$m", 0, kNpos, "$m", {{"m", 1}}},
        {"x$", 0, kNpos, "x$", {{"", 2}}},
        {"x${n", 0, kNpos, "x${n", {{"n", 3}}},
        {"x${", 0, kNpos, "x${", {{"", 3}}},
        {"${}$n", 0, kNpos, "${}4", {{"", 2}}},
        {"$-$n", 0, kNpos, "$-4", {{"", 1}}},
        {"$long$m$n", 0, kNpos, "LONGVALUE$m4", {{"m", 6}}},
        {"$$$$m", 0, kNpos, "$$m", {}},
        {"$$$m", 0, kNpos, "$$m", {{"m", 3}}},
        {"$e$n$m", 0, kNpos, "4$m", {{"m", 5}}},
        {"$d", 0, kNpos, "$n", {}},
        {"$n1 $n_x", 0, kNpos, "$n1 $n_x", {{"n1", 1}, {"n_x", 5}}},
        {"$n $n", 3, kNpos, "$n 4", {}},
        {"$n $n", 0, 2, "4 $n", {}},
        {"$n$", 0, 3, "4$", {{"", 3}}},
        {"$n", 5, kNpos, "$n", {}},
        {"$n", kNpos, kNpos, "$n", {}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << "'" << c.text << "' " << c.start << ".." << c.end);
        std::vector<zg::SubstitutionError> errors;
        EXPECT_EQ(c.expected, zg::substituteParameters(params, c.text, errors, c.start, c.end));
        std::vector<std::pair<std::string, size_t>> got;
        for (zg::SubstitutionError const& e : errors)
            got.emplace_back(e.name, e.position);
        EXPECT_EQ(c.errors, got);
    }
}

// Reduces a parsed term to its texts so that whole lists can be compared with ==; token positions
// have their own test below.
struct TermView
{
    std::string name;
    std::vector<std::string> arguments;
    bool operator==(TermView const& o) const { return name == o.name && arguments == o.arguments; }
};

// Lets a failed comparison print readable terms. The brackets separate one empty argument,
// "d2([])", from no arguments, "d2()".
std::ostream& operator<<(std::ostream& out, TermView const& t)
{
    out << t.name << "(";
    for (std::string const& a : t.arguments)
        out << "[" << a << "]";
    return out << ")";
}

TEST(MTDomainParser, TermsAndErrorReports)
{
    struct Case
    {
        char const* text;
        bool ok;
        size_t position;
        std::vector<TermView> terms;
        char const* report;
    };
    // Commas inside nested parentheses do not split, and "d2()" has one empty argument. Terms
    // completed before an error are kept, an unfinished one is not. The caret column is the
    // message length plus the offset: 14 + 6 = 20 for "d1(a) d2(b)"; at kNpos the caret stands
    // just behind the text.
    const Case cases[] = {
        {"d1(a, (b,c)), d2()", true, kNpos, {{"d1", {"a", "(b,c)"}}, {"d2", {""}}}, ""},
        {" ", true, kNpos, {}, ""},
        {"", true, kNpos, {}, ""},
        {"  dom (x y , z )", true, kNpos, {{"dom", {"x y", "z"}}}, ""},
        {"d1(a", false, kNpos, {}, "Expected ')': d1(a\n                  ^--- HERE\n"},
        {"d1(a) d2(b)", false, 6, {{"d1", {"a"}}}, "Expected ',': d1(a) d2(b)\n                    ^--- HERE\n"},
        {"d1(a),",
         false,
         kNpos,
         {{"d1", {"a"}}},
         "Expected more after ',': d1(a),\n                               ^--- HERE\n"},
        {"d1", false, kNpos, {}, "Expected to find '(' : d1\n                         ^--- HERE\n"},
        {" (a)", false, 1, {}, "Expected to find name :  (a)\n                         ^--- HERE\n"},
        {"d1(a), (b)",
         false,
         7,
         {{"d1", {"a"}}},
         "Expected to find name : d1(a), (b)\n                               ^--- HERE\n"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << "'" << c.text << "'");
        std::vector<zg::MTDomainTerm> terms;
        std::ostringstream report;
        zg::NameCheck r = zg::parseMTDomainsTerm(c.text, terms, &report, 0, kNpos);
        EXPECT_EQ(c.ok, r.ok);
        EXPECT_EQ(c.position, r.position);
        std::vector<TermView> got;
        for (zg::MTDomainTerm const& t : terms) {
            got.push_back({t.name.text, {}});
            for (zg::TextToken const& a : t.arguments)
                got.back().arguments.push_back(a.text);
        }
        EXPECT_EQ(c.terms, got);
        EXPECT_EQ(c.report, report.str());
    }
}

TEST(MTDomainParser, TokenPositionsAndRangeStart)
{
    std::string text = "xx d1( a ,b)";
    std::vector<zg::MTDomainTerm> terms;
    // Scanning starts at 3, yet the offsets below count from the start of the string, with end one
    // past the last character. A null report means that no message is wanted.
    ASSERT_TRUE(zg::parseMTDomainsTerm(text, terms, nullptr, 3, kNpos).ok);
    ASSERT_EQ(1u, terms.size());
    EXPECT_EQ(3u, terms[0].name.begin);
    EXPECT_EQ(5u, terms[0].name.end);
    ASSERT_EQ(2u, terms[0].arguments.size());
    EXPECT_EQ(7u, terms[0].arguments[0].begin);
    EXPECT_EQ(8u, terms[0].arguments[0].end);
    EXPECT_EQ(10u, terms[0].arguments[1].begin);

    // The echo starts at the range's start, so the caret still stands under
    // the offending character.
    std::ostringstream report;
    terms.clear();
    EXPECT_FALSE(zg::parseMTDomainsTerm("ignored;a(b) c", terms, &report, 8, kNpos).ok);
    // The c is at 13 in the text and 5 in the echo, which begins at 8; with the 14 characters of
    // the message the caret lands in column 19.
    EXPECT_EQ("Expected ',': a(b) c\n                   ^--- HERE\n", report.str());
}

}  // namespace
