// The run map behind a bus slave's access modes and storage regions.

#include "Framework/pv/memory/RangeMap.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace test_range_map_detail {

using Runs = std::vector<std::pair<std::uint64_t, int>>;
constexpr std::uint64_t kLast = ~std::uint64_t{0};

struct Assignment
{
    std::uint64_t first;
    std::uint64_t last;
    int value;
};

struct RangeMapCase
{
    char const* name;
    std::vector<Assignment> assignments;
    Runs expected;
};

Runs runsOf(pv::RangeMap<int> const& map)
{
    Runs runs;
    for (auto const& run : map)
        runs.emplace_back(run.first, run.second);
    return runs;
}

TEST(RangeMap, AssignmentsKeepOneKeyPerRunOfEqualValues)
{
    RangeMapCase const cases[] = {
        {"a range inside the space splits it in three", {{0x100, 0x1FF, 2}}, {{0, 1}, {0x100, 2}, {0x200, 1}}},
        {"a range from 0 replaces the first run", {{0, 0xFFF, 0}}, {{0, 0}, {0x1000, 1}}},
        {"a range to the last address leaves no run after it", {{0x1000, kLast, 3}}, {{0, 1}, {0x1000, 3}}},
        {"the whole space gives one run", {{0x100, 0x1FF, 2}, {0, kLast, 4}}, {{0, 4}}},
        {"a value equal to its neighbours joins them", {{0x100, 0x1FF, 2}, {0x100, 0x1FF, 1}}, {{0, 1}}},
        {"an adjacent equal range extends the run",
         {{0x100, 0x1FF, 2}, {0x200, 0x2FF, 2}},
         {{0, 1}, {0x100, 2}, {0x300, 1}}},
        {"an overlapping range cuts both runs",
         {{0x100, 0x2FF, 2}, {0x200, 0x3FF, 3}},
         {{0, 1}, {0x100, 2}, {0x200, 3}, {0x400, 1}}},
        {"an empty range changes nothing", {{0x200, 0x1FF, 2}}, {{0, 1}}},
        {"the last address alone", {{kLast, kLast, 5}}, {{0, 1}, {kLast, 5}}},
    };
    for (RangeMapCase const& c : cases) {
        SCOPED_TRACE(c.name);
        pv::RangeMap<int> map(1);
        for (Assignment const& a : c.assignments)
            map.assign(a.first, a.last, a.value);
        EXPECT_EQ(c.expected, runsOf(map));
    }
}

TEST(RangeMap, UniformityAndLookupFollowTheRuns)
{
    pv::RangeMap<int> map(1);
    map.assign(0x1100, 0x11FF, 2);
    EXPECT_EQ(1, map.at(0x10FF));
    EXPECT_EQ(2, map.at(0x1100));
    EXPECT_EQ(2, map.at(0x11FF));
    EXPECT_EQ(1, map.at(kLast));
    EXPECT_TRUE(map.isUniform(0x0, 0xFFF));
    EXPECT_FALSE(map.isUniform(0x1000, 0x1FFF));
    EXPECT_TRUE(map.isUniform(0x1100, 0x11FF));
    EXPECT_TRUE(map.isUniform(0x2000, kLast));
    EXPECT_EQ(0x11FFu, map.runLast(map.runAt(0x1150)));
    EXPECT_EQ(kLast, map.runLast(map.runAt(0x1200)));
}

}  // namespace test_range_map_detail
