// A program of its own: it counts heap allocations (see AllocationCount.h).
// The mapper's routing step builds its remap request on the stack and files
// its routes in decision groups whose decisions are reused: routing allocates
// nothing, with or without a controller, and also when every route is filed in
// the mapper's decision group (after a reset) and dropped again by the master.

#include "Framework/pv/core/BusPortHandler.h"
#include "Framework/pv/core/Channel.h"
#include "Framework/pv/core/DownstreamRequest.h"
#include "Framework/pv/core/Request.h"
#include "Framework/pv/mapper/RemapRequest.h"
#include "Framework/pv/mapper/WendraMapper.h"
#include "Framework/zg/parameters/Params.h"

#include "tests/support/AllocationCount.h"

#include <cstdint>
#include <gtest/gtest.h>

namespace mapper_allocations_test {

TEST(WendraMapperAllocations, TheRoutingStepAllocatesNothing)
{
    struct Case
    {
        char const* name;
        bool controlled;
        /// A reset before the traffic: the mapper files every route in its
        /// decision group.
        bool reset;
    };
    for (Case const& c : {Case{"no controller", false, false}, Case{"controller answers 1", true, false},
                          Case{"controller answers 1, routes filed in the group", true, true}}) {
        SCOPED_TRACE(c.name);
        bool const controlled = c.controlled;
        pv::WendraMapper<1, 64> mapper("top:mapper", nullptr, zg::Params());
        if (c.reset) {
            mapper.setReset(true);
            mapper.setReset(false);
        }
        pv::WendraMapperControl controller;
        int remaps = 0;
        controller.remap.bind(&remaps, [](void* self, pv::RemapRequest&) -> unsigned {
            ++*static_cast<int*>(self);
            return 1;
        });
        if (controlled)
            zg::Port::connectToWithResult(mapper.getPort("control"), &controller);
        int arrivals = 0;
        auto const sink = [](void* self, pv::DownstreamRequest<pv::AccessRead>*) {
            ++*static_cast<int*>(self);
            return pv::Tx_Result(1);
        };
        pv::Bus outputs[2];
        for (std::uint32_t i = 0; i < 2; ++i) {
            outputs[i].doReadAccess.bind(&arrivals, sink);
            zg::Port::connectToWithResult(&mapper.getOutput(i), &outputs[i]);
        }
        pv::Bus master;
        zg::Port::connectToWithResult(&master, mapper.getPort("wendra_s"));
        pv::BusPortHandler<pv::AccessRead> handler(&master);
        pv::TransactionAttributes const attributes;
        pv::Channel<pv::AccessRead>* channel = pv::Channel<pv::AccessRead>::open(handler, attributes);
        pv::Request record;
        std::uint32_t data = 0;
        record.data = reinterpret_cast<std::uint8_t*>(&data);
        record.log2Size = 2;
        record.beats = 1;
        // The first request resolves the connectors' bindings.
        pv::DownstreamRequest<pv::AccessRead> first(0x10, &record, channel);
        ASSERT_EQ(1u, handler.handle(first).status);

        AllocationCount count;
        for (std::uint64_t round = 0; round < 50; ++round) {
            channel->invalidate(nullptr);
            channel->reopen(handler, attributes);
            pv::DownstreamRequest<pv::AccessRead> request(0x1000 * round + 0x10, &record, channel);
            handler.handle(request);
        }
        EXPECT_EQ(0u, count.stop());
        // The last route is still filed (only the route of the last access).
        EXPECT_EQ(c.reset ? 1u : 0u, mapper.getDecisionGroup().impl().readDecisions().activeCount());
        EXPECT_EQ(51, arrivals);
        EXPECT_EQ(controlled ? 51 : 0, remaps);
        channel->release();
    }
}

}  // namespace mapper_allocations_test
