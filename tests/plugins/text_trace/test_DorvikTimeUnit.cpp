// The unit written after every timestamp, from the scheduler's tick length.
#include "plugins/text_trace/TimeUnit.h"

#include <gtest/gtest.h>
#include <string>

namespace test_dorvik_time_unit {

TEST(DorvikTimeUnit, NamesPowersOfTenAndTicksOtherwise)
{
    struct Case
    {
        double seconds;
        char const* unit;
    };
    Case const cases[] = {
        {1e-15, "fs"},
        {1e-12, "ps"},
        {1e-9, "ns"},
        {1e-6, "us"},
        {1e-3, "ms"},
        {1.0, "s"},
        // A resolution computed from femtoseconds, not the literal.
        {1e9 * 1e-15, "us"},
        {1e3 * 1e-15, "ps"},
        {1e-11, "tic"},
        {10e-12, "tic"},
        {2e-15, "tic"},
        {1.0000001e-12, "tic"},
        {0.0, "tic"},
        {-1e-12, "tic"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(std::string(dorvik::timeUnitOfResolution(c.seconds)), c.unit);
    }
    EXPECT_EQ(std::string(dorvik::timeUnitSuffix(nullptr)), "tic");
}

}  // namespace test_dorvik_time_unit
