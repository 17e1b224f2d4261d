/*
 * Checks that an instance which was given a router but did not register says so and keeps the
 * all-ones channel id.
 */
#include "debug/tavi/instance/TaviInstance.h"

#include "support/TaviTestRouter.h"

#include <gtest/gtest.h>

namespace tavi {
namespace q0lyn {
namespace {

TEST(TaviInstance, UnnamedInstanceStaysUnregistered)
{
    TaviTestRouter router;
    TaviInstance instance(&router, "", 0);
    EXPECT_FALSE(instance.isRegistered());
    EXPECT_EQ(~0ull, instance.getChannelId());
}

}  // namespace
}  // namespace q0lyn
}  // namespace tavi
