// Emitting an event from a trace source beside its floor, a call to an empty
// function that the compiler may not inline. While nobody listens an emit is
// one byte test and should cost less than the floor; with listeners it builds
// one record per event class and calls each callback.
//
// Each iteration ends with a compiler barrier: a model emits between other
// work, so the source's flag is read anew every time, as it is here.

#include "Framework/trace/sources/EventSource.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstdlib>

namespace bench_EventSource {

__attribute__((noinline)) void emptyCall(uint32_t pc, uint64_t cycles, uint32_t opcode)
{
    benchmark::DoNotOptimize(pc);
    benchmark::DoNotOptimize(cycles);
    benchmark::DoNotOptimize(opcode);
}

using Source = zg::EventSource<uint32_t, uint64_t, uint32_t>;

/// A source with three fields (4, 8 and 4 bytes) that has sent its first
/// event, so that bypass output is decided (off) and the record exists.
struct ThreeFields
{
    ThreeFields()
    {
        unsetenv("VLM_TRACE_BYPASS");
        source.addField("PC", "", RUVO::v1::kFieldUnsigned, 4, 0);
        source.addField("CYCLES", "", RUVO::v1::kFieldUnsigned, 8, 0);
        source.addField("OPCODE", "", RUVO::v1::kFieldUnsigned, 4, 0);
    }
    void settle() { source.fire(0, 0, 0); }

    Source source{"CORE", "executed instructions"};
};

__attribute__((noinline)) void consume(void* userData, RUVO::v1::EventClass*, void const* record)
{
    benchmark::DoNotOptimize(userData);
    benchmark::DoNotOptimize(record);
}

void BM_Floor(benchmark::State& state)
{
    uint32_t pc = 0;
    for (auto _ : state) {
        emptyCall(pc, pc, pc);
        ++pc;
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Floor);

void BM_FireNoListener(benchmark::State& state)
{
    ThreeFields fields;
    fields.settle();
    Source* source = &fields.source;
    benchmark::DoNotOptimize(source);
    uint32_t pc = 0;
    for (auto _ : state) {
        source->fire(pc, pc, pc);
        ++pc;
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FireNoListener);

/// state.range(0) callbacks on the class of all three fields.
void fireWithCallbacks(benchmark::State& state)
{
    ThreeFields fields;
    RUVO::v1::EventClass* eventClass = fields.source.CreateEventClass(0b111);
    int userData[8] = {};
    for (int64_t i = 0; i < state.range(0); ++i)
        eventClass->RegisterCallback(&consume, &userData[i]);
    fields.settle();
    Source* source = &fields.source;
    benchmark::DoNotOptimize(source);
    uint32_t pc = 0;
    for (auto _ : state) {
        source->fire(pc, uint64_t(pc) << 4, ~pc);
        ++pc;
        benchmark::ClobberMemory();
    }
}

void BM_FireOneCallback(benchmark::State& state)
{
    fireWithCallbacks(state);
}
BENCHMARK(BM_FireOneCallback)->Arg(1);

void BM_FireEightCallbacks(benchmark::State& state)
{
    fireWithCallbacks(state);
}
BENCHMARK(BM_FireEightCallbacks)->Arg(8);

/// A short text into a 260-byte text field, one callback: the record carries
/// the whole value area, so what the text leaves free is cleared per event.
void BM_FireShortText(benchmark::State& state)
{
    unsetenv("VLM_TRACE_BYPASS");
    zg::EventSource<uint32_t, char const*> source("UART", "printed lines");
    source.addField("PC", "", RUVO::v1::kFieldUnsigned, 4, 0);
    source.addField("LINE", "", RUVO::v1::kFieldString, 0, 260);
    int userData = 0;
    source.CreateEventClass(0b11)->RegisterCallback(&consume, &userData);
    source.fire(0, "");
    auto* emitter = &source;
    benchmark::DoNotOptimize(emitter);
    uint32_t pc = 0;
    for (auto _ : state) {
        emitter->fire(pc, "ok");
        ++pc;
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FireShortText);

}  // namespace bench_EventSource
