#include "models/ethernet_backend/FrameRing.h"
#include "models/ethernet_backend/VEPBackend.h"

#include "tests/Framework/scheduler/clocks/HostThreadTestSupport.h"
#include "tests/support/AllocationCount.h"
#include "tests/support/TestEthernetBridge.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

namespace {

class QuietBackend : public VEPBackend
{
public:
    using VEPBackend::VEPBackend;
    bool sendFrame(std::uint8_t const*, std::uint32_t, std::uint32_t*) override { return false; }
    void poll() override {}
};

// Once its blocks exist a ring copies frames in and out without allocating,
// however the frames fall on block ends.
TEST(FrameRingAllocation, WarmRingAllocatesNothing)
{
    FrameRing ring;
    std::vector<std::uint8_t> const frame(9000, 0x5A);
    auto cycle = [&] {
        for (int i = 0; i < 500; ++i) {
            ring.push(frame.data(), 60 + static_cast<std::uint32_t>(i * 37) % 8900);
            std::uint8_t* data = nullptr;
            std::uint32_t length = 0;
            if (ring.front(&data, &length))
                ring.pop();
        }
    };
    cycle();
    AllocationCount count;
    cycle();
    EXPECT_EQ(0u, count.stop());
}

// The back end's path to the device: enqueue on the worker side and the
// delivery on the simulation side. Only the request that opens a burst
// reaches the scheduler (whose test queue may allocate); it is left out.
TEST(FrameRingAllocation, WarmEnqueueAndDeliveryAllocateNothing)
{
    zg_test::ManualSchedulerContext sim;
    zg_test::TestEthernetBridge bridge("board:bridge", &sim.context);
    std::size_t delivered = 0;
    bridge.eth.sendToMaster.bind(&delivered, [](void* self, EthernetFrame*) { ++*static_cast<std::size_t*>(self); });
    QuietBackend backend(&sim.context, bridge, bridge.eth, 0);
    std::vector<std::uint8_t> const frame(1514, 0x11);
    std::size_t allocations = 0;
    for (int burst = 0; burst < 300; ++burst) {
        backend.enqueueToGuest(frame.data(), 1514);
        AllocationCount count;
        for (int i = 0; i < 7; ++i)
            backend.enqueueToGuest(frame.data(), 60 + static_cast<std::uint32_t>(burst * 13 + i * 211) % 1454);
        sim.scheduler.drainCallbacks();
        if (burst >= 20)
            allocations += count.stop();
    }
    EXPECT_EQ(0u, allocations);
    EXPECT_EQ(300u * 8u, delivered);
}

}  // namespace
