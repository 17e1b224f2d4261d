// The host composition from construction to destruction, beside its floor in
// this binary, without a kernel (a test scheduler):
//   BM_HostChildrenAlone: the host's 42 children, each made from its factory
//     with the parameter set the host gives it, then deleted;
//   BM_HostComposition: the host with the same children, its ports, filters
//     and wiring (goal: at most 1.5 times the floor).
// The parameter sets come from the process's parameter log of one host built
// before the runs. And a read through the host's bus fabric beside its floor:
//   BM_HostSocIdDirect: a 4-byte read of HostSysId's SOC_ID by a master
//     joined to the block's own bus input;
//   BM_HostSocIdThroughTheFabric: the same read at 0x1A000040 where the
//     cluster's bus master sends it, into the labeller, then the exclusive
//     monitor, firewall components 6 and 3, busdecoder and fc2_decoder (goal:
//     at most 2 times the floor).

#include "Framework/components/runtime/ComponentFactory.h"
#include "Framework/zg/parameters/Params.h"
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

/// A host built, initialised and reset, and a master on the bus input
/// `child`.`port` reading `address`, which must answer SOC_ID.
void runSocIdRead(benchmark::State& state, std::size_t child, char const* port, std::uint64_t address)
{
    childParameterSets();
    Context context;
    std::unique_ptr<zg::ComponentBase> made = makeHost(context);
    auto& host = static_cast<Component__Halvo_Host&>(*made);
    host.controlPort().configure(zg::Params());
    host.controlPort().init();
    host.controlPort().reset(0);
    models_bench::Master master;
    master.connect(host.child(child)->getPort(port));
    std::uint32_t data = 0;
    std::uint8_t status = 0;
    if (!master.generator().read(address, 2, &data, false, &status) || data != 0x7620043B)
        state.SkipWithError("the read does not answer SOC_ID");
    master.run(state, address);
}

void BM_HostSocIdDirect(benchmark::State& state)
{
    runSocIdRead(state, Component__Halvo_Host::kHostSysId, "wendra_s", 0x40);
}
BENCHMARK(BM_HostSocIdDirect);

void BM_HostSocIdThroughTheFabric(benchmark::State& state)
{
    runSocIdRead(state, Component__Halvo_Host::kCluster0Label, "wendra_s", 0x1A000040);
}
BENCHMARK(BM_HostSocIdThroughTheFabric);

}  // namespace host_composition_bench
