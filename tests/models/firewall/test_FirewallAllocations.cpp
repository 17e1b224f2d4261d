// A program of its own: it counts heap allocations (see AllocationCount.h).
// With tracing off, register accesses of the programming interface and the
// firewall components' remap decisions allocate nothing.

#include "Framework/pv/core/BusPortHandler.h"
#include "Framework/pv/core/Channel.h"
#include "Framework/pv/core/DownstreamRequest.h"
#include "Framework/pv/core/Request.h"
#include "Framework/pv/mapper/RemapRequest.h"

#include "RegisterSteps.h"
#include "tests/support/AllocationCount.h"

#include <cstdint>
#include <gtest/gtest.h>

namespace test_firewall_allocations_detail {

using namespace firewall_test;

TEST(FirewallAllocations, RegisterAccessesAllocateNothing)
{
    // The lists give values for components 0 and 1, and the register writes below go to component
    // 1.
    FirewallRig rig(zg::Params{{"PE_LVL", "2,2"}, {"ME_LVL", "1,1"}, {"SE_LVL", "1"}, {"TE_LVL", "2,2"}});
    std::uint32_t const offsets[] = {RWE_CTRL, RGN_MPL0, RGN_CTRL1, PE_CTRL, RGN_SIZE, ME_CTRL, FE_CTRL};
    // The first accesses build the programming master's cached channels and
    // the bus slave's pages.
    for (std::uint32_t offset : offsets) {
        rig.write(fcOffset(1, offset), 0);
        rig.read(fcOffset(1, offset));
    }
    // Offset 0xD04 lies in component 0's window, which the loop above does not touch, so it is
    // warmed separately.
    rig.read(FC0_INT_ST + 4);
    AllocationCount count;
    for (std::uint32_t round = 0; round < 20; ++round) {
        rig.write(fcOffset(1, RWE_CTRL), round % 8);
        rig.write(fcOffset(1, RGN_MPL0), 0x0200);
        rig.write(fcOffset(1, RGN_CTRL1), 0x2);
        // Alternates the value so that both directions of the change are counted, not just a
        // repeated write of the same value.
        rig.write(fcOffset(1, PE_CTRL), round % 2 == 0 ? 0x80000000 : 0);
        rig.read(fcOffset(1, RGN_SIZE));
        rig.read(FC0_INT_ST + 4);
        rig.read(0x10FB4);
    }
    EXPECT_EQ(0u, count.stop());
}

TEST(FirewallAllocations, RemapDecisionsAllocateNothing)
{
    FirewallRig rig(zg::Params{{"PE_LVL", "2,2"}, {"ME_LVL", "1,1"}, {"SE_LVL", "1"}, {"MXRS", "12,32"}});
    // Region 1 over the page of 0x20000000, two regions over 0x30000000.
    struct Region
    {
        std::uint32_t index;
        std::uint32_t base;
    };
    // RWE_CTRL comes first in each round because it selects the region that the following writes
    // set up.
    for (Region const& region : {Region{1, 0x20000000}, Region{2, 0x30000000}, Region{3, 0x30000000}}) {
        rig.write(fcOffset(1, RWE_CTRL), region.index);
        rig.write(fcOffset(1, RGN_SIZE), 12);
        rig.write(fcOffset(1, RGN_CFG0), region.base);
        rig.write(fcOffset(1, RGN_MPL0), 0x1200);
        rig.write(fcOffset(1, RGN_CTRL1), 0x2);
        rig.write(fcOffset(1, RGN_CTRL0), 1);
    }
    rig.write(fcOffset(1, PE_CTRL), 0x80000000);
    FirewallComponent& component = rig.fc(1);

    pv::Bus master;
    pv::BusPortHandler<pv::AccessRead> handler(&master);
    pv::TransactionAttributes attributes;
    attributes.attributes = pv::TransactionAttributes::kPrivileged;
    attributes.masterId = 0;
    pv::Channel<pv::AccessRead>* channel = pv::Channel<pv::AccessRead>::open(handler, attributes);
    pv::Request record;
    std::uint32_t data = 0;
    record.data = reinterpret_cast<std::uint8_t*>(&data);
    // The size is a power of two: 1 << 2 is 4 bytes, matching the 32-bit variable the record
    // points to.
    record.log2Size = 2;
    bool forwarded = false;
    std::uint64_t const addresses[] = {0x20000010, 0x30000010, 0x40000000};
    // One answer per address: 0 where region 1 matches, 0 where regions 2 and 3 overlap, and
    // 0xFFFFFFFF where no region was set up. Thirty rounds ask for each address ten times.
    unsigned const answers[] = {0, 0, 0xFFFFFFFF};

    // Starts only after the channel and the record exist, so the cost of setting them up is left
    // out.
    AllocationCount count;
    for (int round = 0; round < 30; ++round) {
        pv::DownstreamRequest<pv::AccessRead> request(addresses[round % 3], &record, channel);
        // The request and its remap wrapper are built inside the counted part, so their
        // construction must not allocate either.
        pv::SoleTransactionTrackerAndRemapRequest<pv::DownstreamRequest<pv::AccessRead>> remap(request, 0, forwarded);
        EXPECT_EQ(answers[round % 3], component.remap(remap));
    }
    EXPECT_EQ(0u, count.stop());
    // Balances the open above, after the count has been taken.
    channel->release();
}

}  // namespace test_firewall_allocations_detail
