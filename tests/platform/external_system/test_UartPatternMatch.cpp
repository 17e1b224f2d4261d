#include "platform/external_system/UartPatternMatch.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace test_uart_pattern_match {

struct Row
{
    std::string pattern;
    std::string text;
    bool wildcard;
    bool command;
};

// clang-format off
std::vector<Row> const kRows = {
    {"", "", true, true},
    {"", "abc", false, true},
    {"abc", "abc", true, true},
    {"ABC", "abc", false, false},
    {"a?c", "abc", true, true},
    {"a?c", "ac", false, false},
    {"?", "", false, false},
    {"*", "", true, true},
    {"a*", "a", true, true},
    {"*c", "abc", true, true},
    {"a*b*c", "aXbYc", true, true},
    {"a*b*c", "aXbY", false, false},
    {"**?", "x", true, true},
    {"\\*", "*", true, true},
    {"\\*", "a", false, false},
    {"\\?", "?", true, true},
    {"\\?", "a", false, false},
    {"\\a", "a", true, true},
    {"\\\\", "\\", true, true},
    // A backslash that ends the pattern stands for itself.
    {"a\\", "a\\", true, true},
    {"a\\", "a", false, false},
    {"\\", "\\", true, true},
    {"*\\", "xy\\", true, true},
    // The plain substring search, then the wildcard match.
    {"bc", "abcd", false, true},
    {"b*", "abcd", false, false},
    {"*b*", "abcd", true, true},
    {"a*", "a*b", true, true},
    {"=bc", "abcd", false, false},
    {"=*bc*", "abcd", false, true},
    {"=", "", false, true},
    {"=", "x", false, false},
    {"==x", "=x", false, true},
    // Long runs of stars do not backtrack without end.
    {std::string(200, '*') + "b", std::string(3000, 'a'), false, false},
    {"*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*b", std::string(3000, 'a'), false, false},
};
// clang-format on

TEST(UartPatternMatch, Table)
{
    for (Row const& row : kRows) {
        SCOPED_TRACE("pattern '" + row.pattern.substr(0, 40) + "' text '" + row.text.substr(0, 40) + "'");
        EXPECT_EQ(Meridan_NMS::uartWildcardMatch(row.pattern, row.text), row.wildcard);
        EXPECT_EQ(Meridan_NMS::uartPatternMatch(row.pattern, row.text), row.command);
    }
}

}  // namespace test_uart_pattern_match
