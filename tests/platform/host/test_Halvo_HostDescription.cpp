// What the host's factory publishes before any instance exists: its own six
// parameters first, then each child's entries under its name, the filtered
// children without what the host sets itself.

#include "Framework/components/runtime/ComponentFactory.h"
#include "platform/host/Halvo_Host.h"

#include <gtest/gtest.h>

namespace test_halvo_host_description {

TEST(HalvoHostDescription, OwnEntryFirst)
{
    zg::ComponentFactory* factory = Meridan_NMS::Halvo_Host_ComponentFactoryClass::create();
    ASSERT_GT(factory->getNumberOfTargetInfos(), 1u);
    EXPECT_EQ(factory->getTargetInfo(0)->instancePath, "");
    factory->dereference();
}

}  // namespace test_halvo_host_description
