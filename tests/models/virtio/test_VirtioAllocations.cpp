// Frames through the network device, both ways, allocate nothing once the
// device and its chains are warm: register accesses, ring walks, guest
// memory copies and used-ring batches.

#include "tests/models/virtio/FrameBatches.h"
#include "tests/support/AllocationCount.h"

#include <gtest/gtest.h>

namespace {

TEST(VirtioAllocations, FrameBatchesBothWaysAllocateNothing)
{
    virtio_test::FrameBatches batches;
    batches.transmitBatch();  // the ports resolve their bindings on first use
    batches.receiveBatch();
    AllocationCount count;
    for (int i = 0; i < 4; ++i) {
        batches.transmitBatch();
        batches.receiveBatch();
    }
    std::size_t const allocations = count.stop();
    EXPECT_EQ(0u, allocations);
    EXPECT_EQ(5u * virtio_test::kBatch, batches.sent);
    EXPECT_EQ(static_cast<std::uint16_t>(5 * virtio_test::kBatch), batches.usedIndex(0));
}

}  // namespace
