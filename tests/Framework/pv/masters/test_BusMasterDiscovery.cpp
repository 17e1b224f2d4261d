// A program of its own: the bus discovery runs once per process, at the first
// component reset of any bus master.
#include "Framework/pv/routing/BusNode.h"

#include "MemoryBus.h"

#include <gtest/gtest.h>

namespace test_BusMasterDiscovery {

using pv_test::MemoryBus;

TEST(BusMasterDiscovery, FirstComponentResetWalksFromEveryMaster)
{
    MemoryBus bus({{0x0, 0x10000}, {0x20000, 0x1000}});
    pv::BusMasterImpl second("top:dma", nullptr);
    zg::Port::connectToWithResult(&second.wendra_m, &bus.decoder->getInput());

    bus.master->getControlPort().reset(0);

    // The master's node is named after the master's parent.
    EXPECT_EQ(bus.master->node().getName(), "top");
    ASSERT_EQ(bus.master->node().getRecord().outgoing.size(), 1u);
    pv::BusNode* const decoder = bus.master->node().getRecord().outgoing[0]->target;
    EXPECT_EQ(decoder, &bus.decoder->getNode());
    EXPECT_EQ(decoder->getRecord().outgoing.size(), 2u);
    // The other master was walked too and reaches the same decoder.
    ASSERT_EQ(second.node().getRecord().outgoing.size(), 1u);
    EXPECT_EQ(second.node().getRecord().outgoing[0]->target, decoder);

    // Later resets do not walk again.
    pv::BusMasterImpl late("top:late", nullptr);
    zg::Port::connectToWithResult(&late.wendra_m, &bus.decoder->getInput());
    late.getControlPort().reset(0);
    EXPECT_TRUE(late.node().getRecord().outgoing.empty());
    EXPECT_FALSE(late.node().isNamed());
}

}  // namespace test_BusMasterDiscovery
