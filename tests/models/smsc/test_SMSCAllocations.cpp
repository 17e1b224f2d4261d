// Frames through the controller's packet memory and the "vep" back end, both
// ways, allocate nothing once the controller is built.

#include "tests/models/smsc/CoreRig.h"
#include "tests/support/AllocationCount.h"

#include <gtest/gtest.h>

namespace {

TEST(SMSCAllocations, SendAndReceiveThroughPacketMemoryAndVepAllocateNothing)
{
    smsc_test::CoreRig rig;
    rig.setReg(0, 0, 0x0001);   // TXENA
    rig.setReg(1, 12, 0x1A10);  // AUTO_RELEASE
    smsc_test::Frame const out = smsc_test::frameOf(1514, 1);
    smsc_test::Frame const in = smsc_test::frameOf(1500, 2);
    rig.keepSent = false;
    rig.commands.reserve(256);
    auto const round = [&] {
        rig.load(out);
        rig.mmu(smsc_test::kEnqueue);
        rig.deliver(in);
        rig.mmu(smsc_test::kReleaseRx);
    };
    round();  // the ports resolve their bindings on first use
    AllocationCount count;
    for (int i = 0; i < 16; ++i)
        round();
    std::size_t const allocations = count.stop();
    EXPECT_EQ(0u, allocations);
    EXPECT_EQ(17, rig.sentCount);
    EXPECT_EQ(32u, rig.core.mmu().freePages()) << "every packet was released";
}

}  // namespace
