// Lines printed per second by the bypass printer into a stream that discards
// them, beside the floor of the same line formatted straight into that stream.

#include "Framework/trace/sources/EventSource.h"
#include "Framework/trace/sources/OstreamBypassTraceConsumer.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <streambuf>

namespace bench_BypassPrinter {

/// Drops everything, as fast as a stream buffer can.
class DiscardingBuffer : public std::streambuf
{
protected:
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(char const*, std::streamsize count) override { return count; }
};

void BM_FormatLine_Floor(benchmark::State& state)
{
    DiscardingBuffer discarded;
    std::ostream stream(&discarded);
    uint32_t pc = 0;
    for (auto _ : state) {
        stream << "<UNKNOWN COMPONENT>.CORE: PC: 0x" << std::hex << pc << " CYCLES: 0x" << (uint64_t(pc) << 4)
               << " OPCODE: 0x" << ~pc << '\n';
        ++pc;
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_FormatLine_Floor);

// One event of three fields (4, 8 and 4 bytes) per line.
void BM_BypassPrinterLine(benchmark::State& state)
{
    unsetenv("VLM_TRACE_BYPASS");
    zg::EventSource<uint32_t, uint64_t, uint32_t> source("CORE", "executed instructions");
    source.addField("PC", "", RUVO::v1::kFieldUnsigned, 4, 0);
    source.addField("CYCLES", "", RUVO::v1::kFieldUnsigned, 8, 0);
    source.addField("OPCODE", "", RUVO::v1::kFieldUnsigned, 4, 0);
    DiscardingBuffer discarded;
    std::ostream stream(&discarded);
    std::unique_ptr<tq::OstreamBypassTraceConsumer> printer(tq::OstreamBypassTraceConsumer::create(&stream, {true, 0}));
    printer->attachSource(&source);
    source.fire(0, 0, 0);
    uint32_t pc = 0;
    for (auto _ : state) {
        source.fire(pc, uint64_t(pc) << 4, ~pc);
        ++pc;
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_BypassPrinterLine);

}  // namespace bench_BypassPrinter
