// A 4-byte read through a bus mapper on a decided route, beside the floor
// (PvMapperFloor.cpp): the mapper decides the first read, the master's
// channel keeps the route, and every later read bypasses the mapper. Two
// controllers: none (pass-through to output 0) and one that records its
// decision group and answers output 0, as address-independent controllers
// do. Then the transaction path alone: one request into the mapper's input
// on every iteration, decided afresh.

#include "Framework/components/ports/WendraMapperControl.h"
#include "Framework/pv/core/BusPortHandler.h"
#include "Framework/pv/core/Channel.h"
#include "Framework/pv/core/DownstreamRequest.h"
#include "Framework/pv/core/Request.h"
#include "Framework/pv/mapper/RemapDecisionGroup.h"
#include "Framework/pv/mapper/RemapRequest.h"
#include "Framework/pv/mapper/WendraMapper.h"
#include "Framework/zg/parameters/Params.h"

#include "PvMapperFloor.h"

namespace mapper_bench {

/// Answers output 0 after recording its decision group.
struct GroupController
{
    GroupController()
    {
        port.remap.bind(this, [](void* self, pv::RemapRequest& request) -> unsigned {
            auto& controller = *static_cast<GroupController*>(self);
            ++controller.remaps;
            request.addDecisionGroup(controller.group);
            return 0;
        });
    }
    pv::WendraMapperControl port;
    pv::RemapDecisionGroup group;
    std::uint64_t remaps = 0;
};

void BM_PvMapperDecidedRead4Bytes(benchmark::State& state)
{
    ReadPath path;
    pv::WendraMapper<1, 1> mapper("bench:mapper", nullptr, zg::Params());
    GroupController controller;
    if (state.range(0) != 0)
        zg::Port::connectToWithResult(mapper.getPort("control"), &controller.port);
    path.insert(mapper.getPort("wendra_s"), mapper.getPort("wendra_m"));
    path.run(state);
    // Decided once: later reads must not reach the controller.
    state.counters["remaps"] = static_cast<double>(controller.remaps);
}
BENCHMARK(BM_PvMapperDecidedRead4Bytes)->ArgName("controller")->Arg(0)->Arg(1);

// The routing step of every request: the channel is opened afresh each time,
// so nothing is cached and the controller decides each request.
void BM_PvMapperRemapEachRequest(benchmark::State& state)
{
    pv::WendraMapper<1, 64> mapper("bench:mapper", nullptr, zg::Params());
    GroupController controller;
    zg::Port::connectToWithResult(mapper.getPort("control"), &controller.port);
    pv::Bus sink;
    sink.doReadAccess.bind(nullptr, [](void*, pv::DownstreamRequest<pv::AccessRead>*) { return pv::Tx_Result(1); });
    zg::Port::connectToWithResult(mapper.getPort("wendra_m[0]"), &sink);
    pv::Bus master;
    zg::Port::connectToWithResult(&master, mapper.getPort("wendra_s"));
    pv::BusPortHandler<pv::AccessRead> handler(&master);
    pv::Request record;
    std::uint32_t data = 0;
    record.data = reinterpret_cast<std::uint8_t*>(&data);
    record.log2Size = 2;
    record.beats = 1;
    for (auto _ : state) {
        pv::Channel<pv::AccessRead>* channel = pv::Channel<pv::AccessRead>::open(handler, pv::TransactionAttributes{});
        pv::DownstreamRequest<pv::AccessRead> request(0x10, &record, channel);
        benchmark::DoNotOptimize(handler.handle(request));
        channel->release();
    }
}
BENCHMARK(BM_PvMapperRemapEachRequest);

}  // namespace mapper_bench
