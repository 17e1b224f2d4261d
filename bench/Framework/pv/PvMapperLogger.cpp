// A 4-byte read through a bus logger, beside the floor of PvMapperFloor.cpp
// (the same read with nothing between the master and the decoder). With
// nobody listening the logger is on no route: the read on the master's
// cached channel reaches the slave without passing the logger or its mapper,
// so it should cost what the floor costs (goal: under 5 % more). The same
// read with a consumer on READ_ACCESS shows what tracing costs.

#include "Framework/components/VOKATraceStub.h"
#include "Framework/pv/mapper/WendraLogger.h"
#include "Framework/zg/parameters/Params.h"

#include "PvMapperFloor.h"
#include "tests/support/TestSimulationContext.h"

#include <benchmark/benchmark.h>
#include <cstdint>

namespace {

void BM_PvMapperLoggerIdleRead4Bytes(benchmark::State& state)
{
    mapper_bench::ReadPath path;
    zg_test::TestSimulationContext context;
    zg::Params const params;
    pv::WendraLogger logger("bench:logger", &context, params);
    path.insert(&logger.wendra_s, &logger.wendra_m);
    path.run(state);
}
BENCHMARK(BM_PvMapperLoggerIdleRead4Bytes);

void countEvent(void* count, RUVO::v1::EventClass*, void const*)
{
    ++*static_cast<std::uint64_t*>(count);
}

void BM_PvMapperLoggerTracingRead4Bytes(benchmark::State& state)
{
    mapper_bench::ReadPath path;
    zg_test::TestSimulationContext context;
    zg::Params const params;
    pv::WendraLogger logger("bench:logger", &context, params);
    path.insert(&logger.wendra_s, &logger.wendra_m);
    std::uint64_t events = 0;
    RUVO::v1::EventClass* eventClass =
        logger.traceStub()->getComponentTrace().GetTraceSource("READ_ACCESS")->CreateEventClass(1);
    eventClass->RegisterCallback(&countEvent, &events);
    path.run(state);
    eventClass->UnregisterCallback(&countEvent, &events);
    // The priming read is reported too.
    if (events != static_cast<std::uint64_t>(state.iterations()) + 1)
        state.SkipWithError("reads passed the logger unreported");
}
BENCHMARK(BM_PvMapperLoggerTracingRead4Bytes);

}  // namespace
