// Reads through a global exclusive monitor, beside the floor of
// PvMapperFloor.cpp (the same read with nothing between master and decoder).
// A disabled monitor must cost next to nothing: its inner mapper asks for a
// route once, and the cached path carries no handler of the monitor. The
// enabled monitor's plain read shows what watching costs a read that it
// never acts upon.

#include "Framework/pv/exclusive/WendraExclusiveMonitor.h"
#include "Framework/zg/parameters/Params.h"

#include "bench/Framework/pv/PvMapperFloor.h"

#include <benchmark/benchmark.h>

namespace {

void readThroughMonitor(benchmark::State& state, char const* enabled)
{
    mapper_bench::ReadPath path;
    pv::WendraExclusiveMonitor monitor("bench:excl", nullptr, zg::Params{{"enable_component", enabled}});
    path.insert(monitor.getPort("wendra_s"), monitor.getPort("wendra_m"));
    path.run(state);
}

void BM_PvMapperExclusiveDisabledRead4Bytes(benchmark::State& state)
{
    readThroughMonitor(state, "false");
}
BENCHMARK(BM_PvMapperExclusiveDisabledRead4Bytes);

void BM_PvMapperExclusiveEnabledPlainRead4Bytes(benchmark::State& state)
{
    readThroughMonitor(state, "true");
}
BENCHMARK(BM_PvMapperExclusiveEnabledPlainRead4Bytes);

}  // namespace
