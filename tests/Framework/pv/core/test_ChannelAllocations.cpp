// A program of its own: it counts heap allocations (see AllocationCount.h).
#include "Framework/pv/core/BusPortHandler.h"
#include "Framework/pv/core/ChannelAddressMap.h"
#include "Framework/pv/core/DownstreamRequest.h"
#include "Framework/pv/core/RoutingSupport.h"

#include "tests/support/AllocationCount.h"

#include <cstdint>
#include <gtest/gtest.h>

namespace test_ChannelAllocations {

using pv::AccessWrite;

// Keeps plain counters and a flag instead of recording requests, because a growing vector would
// itself show up in the allocation count.
class Endpoint : public pv::Channel<AccessWrite>::Handler
{
public:
    pv::Tx_Result handle(pv::DownstreamRequest<AccessWrite>& request) override
    {
        ++calls;
        // The reset is reported while the request is still running, which is what turns it into a
        // potential deadlock for the observer.
        if (resetSlave)
            request.channel->countSlaveReset();
        return pv::Tx_Result(1);
    }
    int calls = 0;
    bool resetSlave = false;
};

class Observer : public pv::BusMasterObserver
{
public:
    void onRangeChanged(std::uint64_t, std::uint64_t) override {}
    void onPotentialDeadlock(bool, bool, bool) override { ++deadlocks; }
    int deadlocks = 0;
};

TEST(ChannelAllocations, CachedAccessesAllocateNothing)
{
    pv::Bus port(0);
    Endpoint endpoint;
    port.doWriteAccess.bind(&endpoint, [](void* self, pv::DownstreamRequest<AccessWrite>* request) {
        std::uint64_t const page = request->address & ~std::uint64_t(0xFFF);
        request->channel->narrowValidRange({page, page | 0xFFF}, 0);
        return request->completeAtEndpoint(*static_cast<Endpoint*>(self));
    });
    pv::BusPortHandler<AccessWrite> portHandler(&port);
    pv::ChannelAddressMapSet<AccessWrite> set;
    Observer observer;
    set.setObserver(&observer);
    pv::Request record;
    std::uint8_t data[8] = {};
    record.data = data;
    record.directWanted = 1;
    pv::TransactionAttributes attributes;
    attributes.masterId = 4;
    // The channel is built here, before counting starts, because only accesses on an existing
    // channel are required to be free of allocations.
    pv::Channel<AccessWrite>* channel = set.findOrBuildChannel(portHandler, 0x7000, record, attributes).channel;
    ASSERT_NE(channel, nullptr);

    AllocationCount count;
    // Each of the 512 steps makes two accesses, one through the set's lookup and one directly on
    // the channel.
    for (std::uint64_t offset = 0; offset < 0x1000; offset += 8) {
        set.findOrBuildChannel(portHandler, 0x7000 + offset, record, attributes);
        channel->dispatchAt(0x7000 + offset, record);
    }
    // The reset falls inside the counted stretch, so reporting a deadlock must not allocate
    // either.
    endpoint.resetSlave = true;
    channel->dispatchAt(0x7008, record);
    EXPECT_EQ(count.stop(), 0u);
    // 1024 calls from the loop, one from building the channel and one from the reset access make
    // 1026.
    EXPECT_EQ(endpoint.calls, 2 * 512 + 2);
    EXPECT_EQ(observer.deadlocks, 1);
}

TEST(ChannelAllocations, LegacyAccessesAllocateNothingOnceAttached)
{
    pv::Bus port(0);
    Endpoint endpoint;
    port.doWriteAccess.bind(&endpoint, [](void* self, pv::DownstreamRequest<AccessWrite>* request) {
        return request->completeAtEndpoint(*static_cast<Endpoint*>(self));
    });
    pv::LegacyAccessAdapter adapter;
    adapter.attach(port, "slave", nullptr);
    std::uint8_t const data[4] = {1, 2, 3, 4};
    pv::WriteTransaction write;
    // A width of 2 means 1 << 2 = 4 bytes, matching both the data array and the loop's step.
    write.widthLog2 = 2;
    write.data = data;
    // The first call resolves the connectors' bindings.
    EXPECT_EQ(port.write(write), pv::Tx_Result(1));

    AllocationCount count;
    for (std::uint64_t address = 0; address < 64; address += 4) {
        write.address = address;
        // The check sits inside the counted stretch, so it too must not allocate when it passes.
        EXPECT_EQ(port.write(write), pv::Tx_Result(1));
    }
    EXPECT_EQ(count.stop(), 0u);
    // Addresses 0 to 60 in steps of 4 give 16 writes, and the one before counting makes 17.
    EXPECT_EQ(endpoint.calls, 17);
}

}  // namespace test_ChannelAllocations
