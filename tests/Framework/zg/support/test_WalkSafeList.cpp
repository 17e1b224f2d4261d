#include "Framework/zg/support/WalkSafeList.h"

#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace walk_safe_list_test {

// Two inline slots, so that most cases reach into the overflow.
using List = zg::WalkSafeList<char const, 2>;

// Entries are the letters of one text, named by themselves.
char const kNames[] = "ABCDEFGH";

char const* entry(char name)
{
    return &kNames[name - 'A'];
}

std::string contents(List const& list)
{
    std::string names;
    for (std::size_t i = 0; i < list.size(); ++i)
        names += list.at(i) != nullptr ? *list.at(i) : '_';
    return names;
}

void fill(List& list, std::string const& names)
{
    for (char name : names)
        list.add(entry(name));
}

struct WalkCase
{
    char const* title;
    std::string entries;
    // Runs on every visit of the walk.
    std::function<void(List&, char visited)> onVisit;
    std::string visited;
    std::string after;  // slot order once the walk has ended
};

void PrintTo(WalkCase const& c, std::ostream* os)
{
    *os << c.title;
}

class WalkSafeListWalk : public ::testing::TestWithParam<WalkCase>
{};

TEST_P(WalkSafeListWalk, WalkAndChange)
{
    List list;
    fill(list, GetParam().entries);
    std::string visited;
    list.walk([&](char const* e) {
        visited += *e;
        GetParam().onVisit(list, *e);
    });
    EXPECT_EQ(GetParam().visited, visited);
    EXPECT_EQ(GetParam().after, contents(list));
    EXPECT_FALSE(list.isWalked());
}

WalkCase const kWalkCases[] = {
    // The taken slot stays a hole: D lands after the walk's position.
    {"TakeLastLeavesAHoleAndAnAddIsVisited", "ABC",
     [](List& list, char visited) {
         if (visited != 'C')
             return;
         EXPECT_EQ(entry('C'), list.takeLast());
         list.add(entry('D'));
     },
     "ABCD", "ABD"},
    {"TakeLastSkipsHoles", "ABCD",
     [](List& list, char visited) {
         if (visited != 'B')
             return;
         EXPECT_TRUE(list.remove(entry('D')));
         EXPECT_EQ(entry('C'), list.takeLast());
         EXPECT_EQ("AB__", contents(list));
     },
     "AB", "AB"},
    {"RemoveAllLeavesHolesClosedFromTheEnd", "ABACA",
     [](List& list, char visited) {
         if (visited == 'B')
             list.removeAll(entry('A'));
     },
     "ABC", "CB"},
    {"NullMatchesNoHole", "ABC",
     [](List& list, char visited) {
         if (visited != 'A')
             return;
         EXPECT_TRUE(list.remove(entry('B')));
         EXPECT_FALSE(list.remove(nullptr));
         EXPECT_FALSE(list.contains(nullptr));
         EXPECT_FALSE(list.contains(entry('B')));
         EXPECT_EQ("A_C", contents(list));
     },
     "AC", "AC"},
    {"ClearEndsTheWalk", "ABCD",
     [](List& list, char visited) {
         if (visited == 'B')
             list.clear();
     },
     "AB", ""},
};

INSTANTIATE_TEST_SUITE_P(Cases, WalkSafeListWalk, ::testing::ValuesIn(kWalkCases),
                         [](::testing::TestParamInfo<WalkCase> const& info) { return std::string(info.param.title); });

TEST(WalkSafeList, OutsideAWalkTheLastEntryFillsTheGap)
{
    List list;
    fill(list, "ABCDEB");
    EXPECT_TRUE(list.remove(entry('A')));  // B from the overflow fills slot 0
    EXPECT_EQ("BBCDE", contents(list));
    EXPECT_EQ(entry('E'), list.takeLast());
    EXPECT_FALSE(list.remove(entry('E')));
    list.removeAll(entry('B'));
    EXPECT_EQ("CD", contents(list));
    EXPECT_TRUE(list.contains(entry('C')));
    list.add(entry('F'));
    EXPECT_EQ("CDF", contents(list));
    while (list.takeLast() != nullptr) {
    }
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(nullptr, list.takeLast());
}

}  // namespace walk_safe_list_test
