// The bus library against a plain model of memory, for a fixed set of seeds
// (the fuzz target fuzz_BusDifferential runs longer).

#include "BusDifferential.h"

#include <gtest/gtest.h>

namespace test_BusDifferential {

TEST(BusDifferential, EveryReadGivesTheModelsBytes)
{
    for (std::uint64_t seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE(seed);
        pv_test::BusDifferential bus("top:cpu");
        pv_test::Choices choices(seed);
        EXPECT_EQ("", bus.run(choices, 2500));
    }
}

}  // namespace test_BusDifferential
