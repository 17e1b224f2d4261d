// One typical trace line rendered by a compiled line format, beside the floor
// of the same line written by a hand-written snprintf.

#include "Framework/trace/format/LineFormat.h"
#include "Framework/trace/format/TextBuffer.h"
#include "Framework/trace/format/ValuePrinters.h"

#include <benchmark/benchmark.h>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace bench_TraceFormat {

/// Record layout: class id, then pc (8 bytes), opcode (4), count (4).
struct Record
{
    // The first 4 bytes are the class id, which set() leaves at zero. The pc therefore starts at
    // offset 4, which is not aligned for a 64-bit value, so fields go in and out through memcpy.
    unsigned char bytes[24] = {};

    void set(uint64_t pc, uint32_t opcode, uint32_t count)
    {
        std::memcpy(bytes + 4, &pc, sizeof pc);
        std::memcpy(bytes + 12, &opcode, sizeof opcode);
        std::memcpy(bytes + 16, &count, sizeof count);
    }
};

void BM_RenderLine_Snprintf(benchmark::State& state)
{
    char line[160];
    Record record;
    uint64_t pc = 0x1000;
    for (auto _ : state) {
        // The count is the low 32 bits of the pc, so the first line ends in COUNT=4096 and the
        // next in COUNT=4100.
        record.set(pc, 0xe3a01000, static_cast<uint32_t>(pc));
        uint64_t pcValue;
        uint32_t opcode;
        uint32_t count;
        // Loads the fields back from the raw bytes, so that the floor pays for reading the record
        // just as the line format does.
        std::memcpy(&pcValue, record.bytes + 4, sizeof pcValue);
        std::memcpy(&opcode, record.bytes + 12, sizeof opcode);
        std::memcpy(&count, record.bytes + 16, sizeof count);
        int const length =
            std::snprintf(line, sizeof line,
                          "Core: cpu0.INST: PC=0x%016" PRIx64 " OPCODE=0x%08" PRIx32 " COUNT=%" PRIu32 " MODE=A32\n",
                          pcValue, opcode, count);
        benchmark::DoNotOptimize(length);
        benchmark::ClobberMemory();
        pc += 4;
    }
}
BENCHMARK(BM_RenderLine_Snprintf);

void BM_RenderLine_LineFormat(benchmark::State& state)
{
    zg::LineFormat format;
    format.appendLiteral("Core: cpu0.INST: PC=");
    // Size and offset must match what Record::set writes: 8 bytes at 4 here, 4 bytes at 12 for the
    // opcode. The literals stop at the equals sign and leave the 0x prefix to the printer.
    format.addHexStep(8, 4, zg::printers::hexFixed(8));
    format.appendLiteral(" OPCODE=");
    format.addHexStep(4, 12, zg::printers::hexFixed(4));
    format.appendLiteral(" COUNT=");
    // A decimal has no fixed width, unlike the two hex fields, so it goes in as a variable step,
    // reading the count at offset 16.
    format.addVariableStep(zg::LineFormat::kCopy, 16, zg::printers::decimal(4));
    format.appendLiteral(" MODE=A32\n");
    format.finish();

    zg::TextBuffer buffer(800);
    Record record;
    uint64_t pc = 0x1000;
    for (auto _ : state) {
        record.set(pc, 0xe3a01000, static_cast<uint32_t>(pc));
        // The buffer is reused for each line, so it is reset before rendering and its construction
        // stays outside the loop.
        buffer.reset();
        format.render(buffer, record.bytes);
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
        pc += 4;
    }
}
BENCHMARK(BM_RenderLine_LineFormat);

}  // namespace bench_TraceFormat
