/*
 * Checks two pattern matchers against known answers and, for one of them, a second implementation.
 * GlobStyleMatch first gets long patterns with many stars, then is compared with reference, a
 * short recursive matcher, over exhaustive short inputs and random longer ones. outcome and
 * referenceOutcome turn a match, a mismatch or a thrown error into a string, so that one
 * comparison covers both the result and the error text. WildcardMatch, which treats brackets and
 * backslashes as ordinary characters, is checked from a table.
 */
#include "Framework/zg/support/GlobStyleMatch.h"

#include <gtest/gtest.h>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

std::string outcome(std::string const& pattern, std::string const& text)
{
    try {
        return GlobStyleMatch(pattern, text) ? "match" : "no";
    } catch (std::runtime_error const& e) {
        return std::string("throw:") + e.what();
    }
}

// Patterns whose stars give a backtracking matcher more paths than it can walk
// in a lifetime; the matcher must still answer. A regression hangs until the
// test's time-out.
TEST(GlobStyleMatch, ManyStarsOverLongPatternsAndTexts)
{
    std::string const stars = "*a*a*a*a*a*";
    std::string const longPattern = stars + std::string(17002, 'b');  // 17,013 characters, six stars
    std::string const as(1000, 'a');
    // A malformed element counts only when matching gets to it. With the "[" behind 17,001 b's, a
    // text of a's fails before it and the answer is "no"; with the "[" right after the last star,
    // a character is left for it and the error is thrown.
    struct Case
    {
        char const* label;
        std::string pattern;
        std::string text;
        char const* expected;
    } const cases[] = {
        {"no match", longPattern, as, "no"},
        {"match at the very end", longPattern, as + std::string(17002, 'b'), "match"},
        {"one character short", longPattern, as + std::string(17001, 'b'), "no"},
        {"runaway class never reached", stars + std::string(17001, 'b') + "[", as, "no"},
        {"runaway class reached", stars + "[" + std::string(17001, 'b'), as,
         "throw:In GlobStyleMatch(): Runaway ']' in pattern"},
        {"trailing backslash reached", stars + std::string(16001, '?') + "\\", as + std::string(16000, 'c'),
         "throw:In GlobStyleMatch(): '' must not be last char in pattern."},
        {"classes and escapes between the stars", "*[ab]*\\a*?*[!b]*" + std::string(17000, '?'),
         as + std::string(17000, 'a'), "match"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.expected, outcome(c.pattern, c.text));
    }
}

// A plain recursive matcher, exponential but obviously faithful to the rules:
// "*" tries every run, every other element takes one character, and a malformed
// element is an error when matching reaches it (a class only while a text
// character is left for it).
bool referenceClass(char const*& p, unsigned char ch)
{
    // p stands on the "[" and is moved behind the closing "]", whether or not the character
    // matched.
    char const* q = p + 1;
    bool const negate = *q == '!';
    if (negate)
        ++q;
    bool member = false;
    int previous = -1;
    for (char const* first = q;;) {
        unsigned char const c = static_cast<unsigned char>(*q);
        // The scan goes on after a hit, so an unclosed class is an error even when ch has already
        // matched.
        if (c == '\0')
            throw std::runtime_error("In GlobStyleMatch(): Runaway ']' in pattern");
        // A "]" in first place is a member: "[]a]" takes "]" or "a".
        if (c == ']' && q != first) {
            p = q + 1;
            return member != negate;
        }
        // A "-" makes a range only between two members: "[a-c]" takes a, b and c, while "[a-]" and
        // "[-a]" take the "-" itself. The check for the terminator keeps q from stepping past the
        // end of the pattern.
        bool const range = c == '-' && q != first && q[1] != ']' && q[1] != '\0';
        unsigned char const low = range ? static_cast<unsigned char>(previous) : c;
        unsigned char const high = range ? static_cast<unsigned char>(q[1]) : c;
        member = member || (ch >= low && ch <= high);
        // The end of one range can start the next: "[a-c-e]" reads as a to c and c to e.
        previous = high;
        q += range ? 2 : 1;
    }
}

bool reference(char const* p, char const* t)
{
    switch (*p) {
    case '\0':
        return *t == '\0';
    case '*':
        // Tries the empty run first, then one character more each time. The end of the text is
        // tried as well before giving up, so "*" matches an empty text.
        for (;; ++t) {
            if (reference(p + 1, t))
                return true;
            if (*t == '\0')
                return false;
        }
    case '?':
        return *t != '\0' && reference(p + 1, t + 1);
    case '[':
        // The order matters: with no character left the class is not read, so "[" against an empty
        // text is a mismatch, not an error. referenceClass also has to move p before the last call
        // uses it.
        return *t != '\0' && referenceClass(p, static_cast<unsigned char>(*t)) && reference(p, t + 1);
    case '\\':
        // Unlike a class, this is checked before the text is looked at: a lone backslash is an
        // error against an empty text too.
        if (p[1] == '\0')
            throw std::runtime_error("In GlobStyleMatch(): '' must not be last char in pattern.");
        return p[1] == *t && reference(p + 2, t + 1);
    default:
        return *p == *t && reference(p + 1, t + 1);
    }
}

std::string referenceOutcome(std::string const& pattern, std::string const& text)
{
    try {
        return reference(pattern.c_str(), text.c_str()) ? "match" : "no";
    } catch (std::runtime_error const& e) {
        return std::string("throw:") + e.what();
    }
}

// Every pattern of up to four characters from the special characters and a few
// letters, against every short text, then random longer pairs whose texts are
// mostly built from their patterns so that matches are common.
TEST(GlobStyleMatch, AgreesWithAPlainRecursiveMatcher)
{
    std::string const patternChars = "ab-*?[]!\\";
    std::string const textChars = "ab-]!";
    auto allStrings = [](std::string const& alphabet, std::size_t maxLength) {
        std::vector<std::string> all{""};
        // The list grows while it is read: each string is extended by every letter, shortest
        // first, until one of full length comes up. It is indexed because push_back may move the
        // elements.
        for (std::size_t begin = 0; all[begin].size() < maxLength; ++begin)
            for (char c : alphabet)
                all.push_back(all[begin] + c);
        return all;
    };
    // Nine characters give 1 + 9 + 81 + 729 + 6561 = 7381 patterns and five give 156 texts, about
    // 1.15 million pairs.
    std::vector<std::string> const patterns = allStrings(patternChars, 4);
    std::vector<std::string> const texts = allStrings(textChars, 3);
    int mismatches = 0;
    for (std::string const& pattern : patterns) {
        for (std::string const& text : texts) {
            std::string const expected = referenceOutcome(pattern, text);
            // Every mismatch is counted, but only the first ten are printed.
            if (outcome(pattern, text) != expected && ++mismatches <= 10)
                ADD_FAILURE() << "pattern \"" << pattern << "\" text \"" << text << "\": expected " << expected;
        }
    }

    // The fixed seed makes a failing round come back on the next run.
    std::mt19937 random(20240611);
    auto pick = [&](std::string const& alphabet) { return alphabet[random() % alphabet.size()]; };
    for (int round = 0; round < 100000; ++round) {
        std::string pattern;
        for (std::size_t length = random() % 12; pattern.size() < length;)
            pattern += pick(patternChars + "c");
        std::string text;
        // Builds a text the pattern is likely to match: "a*?b" may give "a", "b-" for the star,
        // "!" for the question mark and "b", so "ab-!b".
        for (char c : pattern) {
            if (c == '*') {
                for (unsigned run = random() % 4; run > 0; --run)
                    text += pick(textChars);
            } else if (std::string("?[]").find(c) != std::string::npos || random() % 5 == 0) {
                text += pick(textChars);
            } else if (c != '\\') {
                text += c;
            }
        }
        // About half of the non-empty texts lose one character, which gives near misses.
        if (!text.empty() && random() % 2)
            text.erase(random() % text.size(), 1);
        std::string const expected = referenceOutcome(pattern, text);
        if (outcome(pattern, text) != expected && ++mismatches <= 10)
            ADD_FAILURE() << "pattern \"" << pattern << "\" text \"" << text << "\": expected " << expected;
    }
    EXPECT_EQ(0, mismatches);
}

// The plain matcher of parameter names and trace filters: only "*" and "?"
// are special.
TEST(WildcardMatch, StarsAndQuestionMarksOnly)
{
    // "a\*" needs a literal backslash, so it takes "a\xyz" but not "a*". Stars also cross dots,
    // and in "*a*b" the second star has to pass the first "b" to reach the one that ends the text.
    struct Case
    {
        char const* pattern;
        char const* text;
        bool matches;
    } const cases[] = {
        {"", "", true},
        {"", "a", false},
        {"*", "", true},
        {"*", "anything", true},
        {"a*", "", false},
        {"?", "", false},
        {"core?", "core1", true},
        {"core?", "core", false},
        {"*.cpu?", "top.cpu0", true},
        {"*.cpu?", "top.cpu10", false},
        {"*.cpu?", "top.cluster.cpu1", true},
        {"lane*.width", "lane.width", true},
        {"lane*.width", "lane0.widths", false},
        {"a*b*c", "aXbYbZc", true},
        {"a*b*c", "aXbYbZ", false},
        {"*a*b", "xxaxxbxb", true},
        {"A*", "a", false},
        {"[ab]", "a", false},
        {"[ab]", "[ab]", true},
        {"a\\*", "a\\xyz", true},
        {"a\\*", "a*", false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " ~ " + c.text);
        EXPECT_EQ(c.matches, WildcardMatch(c.pattern, c.text));
    }
}

}  // namespace
