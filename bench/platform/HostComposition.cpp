// The host composition from construction to destruction, beside its floor in
// this binary, without a kernel (a test scheduler):
//   BM_HostChildrenAlone: the host's 42 children, each made from its factory
//     with the parameter set the host gives it, then deleted;
//   BM_HostComposition: the host with the same children, its ports, filters
//     and wiring (goal: at most 1.5 times the floor).
// The parameter sets come from the process's parameter log of one host built
// before the runs. And a 4-byte read of HostSysId's SOC_ID through the host's
// bus fabric beside its floor, each access routed as a first access is:
//   BM_HostSocIdRouted/Direct: a master that keeps no channel joined to the
//     block's own bus input, reading offset 0x40;
//   BM_HostSocIdRouted/ThroughTheFabric: the same master where the cluster's
//     bus master joins the host, reading 0x1A000040: the labeller, the
//     exclusive monitor, firewall component 6, busdecoder, firewall component
//     3 and fc2_decoder route every access (goal: at most 2 times the floor).
// A master keeps the channel of its first access and dispatches later ones on
// it past the fabric, so the same reads by a caching master show what a
// steady stream of accesses costs:
//   BM_HostSocIdCached/Direct, BM_HostSocIdCached/ThroughTheFabric.

#include "Framework/components/runtime/ComponentFactory.h"
#include "Framework/pv/core/BusPortHandler.h"
#include "Framework/pv/core/Channel.h"
#include "Framework/pv/core/DownstreamRequest.h"
#include "Framework/pv/core/Request.h"
#include "Framework/pv/core/Status.h"
#include "Framework/zg/parameters/Params.h"
#include "Framework/zg/ports/Bus.h"
#include "platform/host/Halvo_Host.h"

#include "bench/models/ModelsFloor.h"
#include "bench/support/ChildrenAlone.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace host_composition_bench {

using Meridan_NMS::Component__Halvo_Host;
using models_bench::Context;

/// The caller's parameters: both terminals without a telnet server.
zg::Params callerParams()
{
    zg::Params params;
    for (char const* terminal : {"host_terminal_0", "host_terminal_1"}) {
        zg::Params::Entry(params, std::string(terminal) + ".start_telnet").setCString("false");
        zg::Params::Entry(params, std::string(terminal) + ".quiet").setCString("true");
    }
    return params;
}

std::unique_ptr<zg::ComponentBase> makeHost(Context& context)
{
    zg::ComponentFactory* const factory = Meridan_NMS::Halvo_Host_ComponentFactoryClass::create();
    std::unique_ptr<zg::ComponentBase> host(factory->instantiate("host", &context.context, callerParams()));
    factory->dereference();
    return host;
}

/// The parameter set of each child, in row order, as one host gave them.
std::vector<zg::Params> const& childParameterSets()
{
    static std::vector<zg::Params> const sets =
        children_alone::loggedParameterSets(Component__Halvo_Host::kType, "host", [] {
            Context context;
            makeHost(context);
        });
    return sets;
}

void BM_HostChildrenAlone(benchmark::State& state)
{
    std::vector<zg::Params> const& sets = childParameterSets();
    Context context;
    for (auto _ : state)
        children_alone::makeAndDelete(Component__Halvo_Host::kType, "host", &context.context, sets);
}
BENCHMARK(BM_HostChildrenAlone)->Unit(benchmark::kMillisecond);

void BM_HostComposition(benchmark::State& state)
{
    childParameterSets();
    Context context;
    for (auto _ : state) {
        std::unique_ptr<zg::ComponentBase> host = makeHost(context);
        benchmark::DoNotOptimize(host.get());
    }
}
BENCHMARK(BM_HostComposition)->Unit(benchmark::kMillisecond);

/// A bus master that keeps no channel: each read opens its one channel again
/// at its bus port, so that every component on the path routes the access as
/// it routes a first one, then invalidates it (as the bus library's legacy
/// replay does).
class RoutingMaster
{
public:
    RoutingMaster() : handler_(&port_), channel_(new pv::Channel<pv::AccessRead>) {}
    ~RoutingMaster() { channel_->release(); }
    RoutingMaster(RoutingMaster const&) = delete;
    RoutingMaster& operator=(RoutingMaster const&) = delete;

    void connect(zg::Port* target) { zg::Port::connectToWithResult(&port_, target); }

    /// 4 bytes at `address` into `data`; true when the access succeeded.
    bool read(std::uint64_t address, std::uint32_t& data)
    {
        pv::Request record;
        record.data = reinterpret_cast<std::uint8_t*>(&data);
        record.log2Size = 2;
        record.prepareRead();
        channel_->reopen(handler_, attributes_);
        channel_->retain();
        pv::DownstreamRequest<pv::AccessRead> request(address, &record, channel_);
        pv::Tx_Result const result = channel_->dispatch(request);
        channel_->invalidateAndRelease(nullptr);
        return result.status == pv::TxStatusOK;
    }

private:
    pv::Bus port_;
    pv::BusPortHandler<pv::AccessRead> handler_;
    pv::Channel<pv::AccessRead>* channel_;
    pv::TransactionAttributes attributes_;
};

/// A host built, initialised and reset.
class ResetHost
{
public:
    ResetHost()
    {
        childParameterSets();
        made_ = makeHost(context_);
        host().controlPort().configure(zg::Params());
        host().controlPort().init();
        host().controlPort().reset(0);
    }
    Component__Halvo_Host& host() { return static_cast<Component__Halvo_Host&>(*made_); }

private:
    Context context_;
    std::unique_ptr<zg::ComponentBase> made_;
};

constexpr std::uint32_t kSocId = 0x7620043B;

/// A caching master on the bus input `child`.`port` reading `address`, which
/// must answer SOC_ID.
void BM_HostSocIdCached(benchmark::State& state, std::size_t child, char const* port, std::uint64_t address)
{
    ResetHost host;
    models_bench::Master master;
    master.connect(host.host().child(child)->getPort(port));
    std::uint32_t data = 0;
    std::uint8_t status = 0;
    if (!master.generator().read(address, 2, &data, false, &status) || data != kSocId)
        state.SkipWithError("the read does not answer SOC_ID");
    master.run(state, address);
}

/// The same with a master that routes every access.
void BM_HostSocIdRouted(benchmark::State& state, std::size_t child, char const* port, std::uint64_t address)
{
    ResetHost host;
    RoutingMaster master;
    master.connect(host.host().child(child)->getPort(port));
    std::uint32_t data = 0;
    if (!master.read(address, data) || data != kSocId)
        state.SkipWithError("the read does not answer SOC_ID");
    for (auto _ : state) {
        master.read(address, data);
        benchmark::DoNotOptimize(data);
    }
}

BENCHMARK_CAPTURE(BM_HostSocIdRouted, Direct, Component__Halvo_Host::kHostSysId, "wendra_s", 0x40);
BENCHMARK_CAPTURE(BM_HostSocIdRouted, ThroughTheFabric, Component__Halvo_Host::kCluster0Label, "wendra_s", 0x1A000040);
BENCHMARK_CAPTURE(BM_HostSocIdCached, Direct, Component__Halvo_Host::kHostSysId, "wendra_s", 0x40);
BENCHMARK_CAPTURE(BM_HostSocIdCached, ThroughTheFabric, Component__Halvo_Host::kCluster0Label, "wendra_s", 0x1A000040);

}  // namespace host_composition_bench
