// A trace record turned into an event by the adapter's event stream, beside
// its floor: the same event built by hand with member names packed in
// advance, as a source of the debug protocol's own would emit it. The ratio
// is the cost of walking the event class and reading the record. Neither
// stream has an instance, so the finished events are not sent.

#include "Framework/tavi/TaviU64JsonKey.h"
#include "Framework/tavi/adapter/RUVOEventStream.h"
#include "Framework/tavi/instance/TaviEventStream.h"
#include "Framework/trace/sources/EventSource.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstdlib>

namespace {

using Source = zg::EventSource<uint64_t, int32_t, bool, char const*>;

/// An instruction source with four fields: PC (8 bytes), DELTA (signed, 4),
/// TAKEN (bool) and NAME (text of up to 16 bytes).
struct Instructions
{
    Instructions()
    {
        unsetenv("VLM_TRACE_BYPASS");
        source.addField("PC", "", RUVO::v1::kFieldUnsigned, 8, 0);
        source.addField("DELTA", "", RUVO::v1::kFieldSigned, 4, 0);
        source.addField("TAKEN", "", RUVO::v1::kFieldBool, 1, 0);
        source.addField("NAME", "", RUVO::v1::kFieldString, 0, 16);
    }
    Source source{"INSN", "executed instructions"};
};

void BM_FieldsWrittenByHand(benchmark::State& state)
{
    static constexpr tavi::q0lyn::TaviU64JsonKey kPc("PC");
    static constexpr tavi::q0lyn::TaviU64JsonKey kDelta("DELTA");
    static constexpr tavi::q0lyn::TaviU64JsonKey kTaken("TAKEN");
    static constexpr tavi::q0lyn::TaviU64JsonKey kName("NAME");
    tavi::q0lyn::TaviEventStream stream(nullptr);
    uint64_t pc = 0;
    for (auto _ : state) {
        stream.beginEventRecordInNewRequest(pc);
        stream.addFieldU64(kPc, pc);
        stream.beginField(kDelta).writeS64(-4);
        stream.addFieldBool(kTaken, (pc & 1) != 0);
        stream.addFieldString(kName, "add", 3);
        stream.sendEventRecord(true);
        ++pc;
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FieldsWrittenByHand);

void BM_TraceRecordToEvent(benchmark::State& state)
{
    Instructions instructions;
    RUVOEventStream stream(instructions.source.CreateEventClass(0xF), nullptr);
    if (stream.enable() != tavi::q0lyn::E_ok) {
        state.SkipWithError("cannot enable");
        return;
    }
    uint64_t pc = 0;
    for (auto _ : state) {
        instructions.source.fire(pc, -4, (pc & 1) != 0, "add");
        ++pc;
        benchmark::ClobberMemory();
    }
    stream.disable();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TraceRecordToEvent);

}  // namespace
