/*
 * Splits a source's description into its prose and its DISPLAY, PRIMARY KEY and TAGS directives,
 * and checks each part of the result against a table. The parser takes the whole text in one call
 * and reports trouble in an error string next to whatever it could parse, so each case compares
 * all the parts.
 */
#include "Framework/trace/format/SourceDescription.h"

#include <gtest/gtest.h>
#include <set>
#include <string>

namespace {

struct DescriptionCase
{
    char const* description;
    char const* text;
    char const* display;     // null: unset
    char const* primaryKey;  // null: unset
    std::set<std::string> tags;
    char const* error;
};

TEST(ParseSourceDescription, SplitsProseAndDirectives)
{
    // DISPLAY runs over several lines until a blank line or another directive, while PRIMARY KEY
    // and TAGS take one line. Leading white space of a value is dropped and trailing space kept,
    // as in "addr ". A value of nothing but white space leaves the field unset, and a keyword
    // without a space after it stays prose. On duplicates the last one wins and the error gives
    // both counts.
    DescriptionCase const cases[] = {
        {"DISPLAY a\n b\n\nmore", "more", "a\n b", nullptr, {}, ""},
        {"DISPLAY one\nDISPLAY two",
         "",
         "two",
         nullptr,
         {},
         "Found more than one DISPLAY (2) and/or PRIMARY KEY (0) fields."},
        {"PRIMARY KEY a\nPRIMARY KEY b",
         "",
         nullptr,
         "b",
         {},
         "Found more than one DISPLAY (0) and/or PRIMARY KEY (2) fields."},
        {"DISPLAY    \n  \t", "", nullptr, nullptr, {}, ""},
        {"DISPLAY \n\n  x %{f}", "  x %{f}", nullptr, nullptr, {}, ""},
        {"DISPLAY \n   x %{f}\nPRIMARY KEY addr \nafter", "after", "x %{f}", "addr ", {}, ""},
        {"Prose\nTAGS x  y\nend\n", "Prose\nend\n", nullptr, nullptr, {"x", "y"}, ""},
        {"DISPLAY v=%{v}\nTAGS Why\nafter", "after", "v=%{v}", nullptr, {"Why"}, ""},
        {"DISPLAYx\nTAGS\nPRIMARY KEY", "DISPLAYx\nTAGS\nPRIMARY KEY", nullptr, nullptr, {}, ""},
        {"", "", nullptr, nullptr, {}, ""},
    };
    for (DescriptionCase const& c : cases) {
        SCOPED_TRACE(c.description);
        zg::SourceDescription const parsed = zg::parseSourceDescription(c.description);
        EXPECT_EQ(c.text, parsed.text);
        if (c.display == nullptr)
            EXPECT_FALSE(parsed.display.has_value());
        else
            EXPECT_EQ(c.display, parsed.display.value_or("<unset>"));
        if (c.primaryKey == nullptr)
            EXPECT_FALSE(parsed.primaryKey.has_value());
        else
            EXPECT_EQ(c.primaryKey, parsed.primaryKey.value_or("<unset>"));
        // Compared as sets, so the order of the tags and any repetition do not count.
        EXPECT_EQ(c.tags, std::set<std::string>(parsed.tags.begin(), parsed.tags.end()));
        EXPECT_EQ(c.error, parsed.error);
    }
}

}  // namespace
