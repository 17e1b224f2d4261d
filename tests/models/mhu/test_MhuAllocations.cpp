// A program of its own: it counts heap allocations (see AllocationCount.h).
// Accepted register accesses of both frames, doorbells between them included,
// allocate nothing while tracing is off.

#include "MhuRig.h"
#include "tests/support/AllocationCount.h"

#include <cstdint>
#include <gtest/gtest.h>

namespace test_mhu_allocations_detail {

using namespace mhu_test;

TEST(MHUv2Allocations, RegisterAccessesAllocateNothing)
{
    MhuRig rig(revision(1));
    rig.grant();
    rig.write(Sender, reg::chIntEn(1), 1);
    // The first accesses build the masters' cached channels.
    rig.write(Sender, reg::chSet(1), 0x1);
    rig.write(Receiver, reg::chClr(1), 0x1);
    rig.read(Receiver, reg::chSt(1));
    rig.read(Sender, reg::chSt(1));
    rig.write(Sender, reg::chIntClr(1), 0x1);

    AllocationCount count;
    for (std::uint32_t round = 0; round < 20; ++round) {
        rig.write(Sender, reg::chSet(1), 1u << (round % 32));
        rig.read(Receiver, reg::chSt(1));
        rig.read(Receiver, reg::chStMsk(1));
        rig.write(Receiver, reg::chClr(1), 0xFFFFFFFF);
        rig.read(Sender, reg::chSt(1));
        rig.write(Sender, reg::chIntClr(1), 0x1);
    }
    EXPECT_EQ(0u, count.stop());
    EXPECT_EQ(0u, rig.read(Sender, reg::chSt(1)));
}

}  // namespace test_mhu_allocations_detail
