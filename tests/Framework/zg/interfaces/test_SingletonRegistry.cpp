#include "Framework/zg/interfaces/SingletonRegistry.h"

#include "tests/support/TestSimulationContext.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

using Context = zg_test::TestSimulationContext;
using zg_test::NoGlobalContext;

TEST(SingletonRegistry, MadeOnceAndKeptAsAComponent)
{
    Context context;
    Registry* registry = zg::getSingletonRegistry(&context);
    ASSERT_NE(nullptr, registry);
    EXPECT_EQ(registry, zg::getSingletonRegistry(&context));
    vexal::Plexon* component = context.components().findComponent("SingletonRegistry");
    EXPECT_EQ(static_cast<vexal::Plexon*>(registry), component);
    zg::releaseSingletonRegistry(&context);
    EXPECT_EQ(nullptr, context.components().findComponent("SingletonRegistry"));
}

TEST(SingletonRegistry, AnswersThroughItsEmbeddedRegistry)
{
    Context context;
    Registry* registry = zg::getSingletonRegistry(&context);
    ASSERT_NE(nullptr, registry);
    std::uint32_t revision = 9;
    EXPECT_EQ(static_cast<vexal::Plexon*>(registry), registry->ObtainInterface("zg.SingletonRegistry", 0, &revision));
    EXPECT_EQ(0U, revision);
    EXPECT_EQ(nullptr, registry->ObtainInterface("zg.SingletonRegistry", 1, nullptr));
    auto* interfaces =
        static_cast<vexal::PlexonRegistryIF*>(registry->ObtainInterface("vexal.PlexonRegistry", 0, nullptr));
    ASSERT_NE(nullptr, interfaces);
    EXPECT_STREQ("SingletonRegistry", interfaces->GetName());
    EXPECT_EQ(static_cast<vexal::Plexon*>(interfaces), registry->ObtainInterface("vexal.Plexon", 0, nullptr));

    // What one framework copy registers there, another finds through the simulation.
    Context* same = &context;
    interfaces->RegisterInterface("test.Shared", 3, registry);
    EXPECT_EQ(static_cast<vexal::Plexon*>(registry),
              zg::getSingletonRegistry(same)->ObtainInterface("test.Shared", 2, nullptr));
    zg::releaseSingletonRegistry(&context);
}

TEST(SingletonRegistry, ReleaseWithoutRegistryLeavesNone)
{
    Context context;
    zg::releaseSingletonRegistry(&context);
    EXPECT_EQ(nullptr, context.components().findComponent("SingletonRegistry"));
    Registry* fresh = zg::getSingletonRegistry(&context);
    ASSERT_NE(nullptr, fresh);
    zg::releaseSingletonRegistry(&context);
}

TEST(SingletonRegistry, NullWithoutGlobalInterfaceOrComponentRegistry)
{
    NoGlobalContext noGlobal;
    Context noComponents(false);
    EXPECT_EQ(nullptr, zg::getSingletonRegistry(nullptr));
    EXPECT_EQ(nullptr, zg::getSingletonRegistry(&noGlobal));
    EXPECT_EQ(nullptr, zg::getSingletonRegistry(&noComponents));
    zg::releaseSingletonRegistry(&noGlobal);
    zg::releaseSingletonRegistry(&noComponents);
}

}  // namespace
