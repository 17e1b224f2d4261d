/*
 * Times a trace plugin from the firing of an event source to its output, against a baseline that
 * formats, writes and flushes the line itself. The plugin is configured through a parameter array
 * and registered with a fake system that already has its sources; after that, the loop only fires
 * records. Both loops raise the key before each line, so successive lines differ.
 */
#include "Framework/trace/builtin/RavlenTrace.h"

#include "tests/support/FakeTraceSystem.h"

#include <benchmark/benchmark.h>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <vector>

// One Ravlen message line per iteration, written to /dev/null, beside the
// same line written by a hand-written snprintf. Goal: at least half the speed
// of the hand-written line.

namespace {

// The plugin finds the fields by byte offset: the 8-byte header puts key at 8 and value at 12, and
// the field rows below must say the same.
struct Record
{
    uint64_t header = 0;
    uint32_t key = 0;
    uint32_t value = 0;
};

void BM_RavlenLine_Snprintf(benchmark::State& state)
{
    std::FILE* const output = std::fopen("/dev/null", "w");
    char line[256];
    Record record{0, 1, 2};
    for (auto _ : state) {
        ++record.key;
        int const length = std::snprintf(line, sizeof line,
                                         "Warning: cpu0.UnknownBehaviour: Unpredictable access KEY=0x%08" PRIx32
                                         " value=0x%08" PRIx32 "\n",
                                         record.key, record.value);
        std::fwrite(line, 1, static_cast<std::size_t>(length), output);
        // Hands each line to the system separately; without it, stdio would gather many lines into
        // one write.
        std::fflush(output);
    }
    state.SetItemsProcessed(state.iterations());
    std::fclose(output);
}
BENCHMARK(BM_RavlenLine_Snprintf);

void BM_RavlenLine_RavlenTrace(benchmark::State& state)
{
    zg_test::TestSystem system;
    std::vector<zg_test::FieldRow> const fields = {{"KEY", RUVO::v1::kFieldUnsigned, 4, 8, {}},
                                                   {"value", RUVO::v1::kFieldUnsigned, 4, 12, {}}};
    for (char const* path : {"top.cpu0", "top.cpu1"})
        system.add(path, "Ravlen.Warning.UnknownBehaviour", "Unpredictable access", fields);
    std::vector<vexal::VOKAParameterValue_t> const values = {
        vexal::VOKAParameterValue_t(zg::RavlenTrace::kTraceFile, vexal::VOKA_PARAM_STRING, 0, "/dev/null"),
        vexal::VOKAParameterValue_t(zg::RavlenTrace::kSuppressRepeated, vexal::VOKA_PARAM_BOOL, 0, "")};
    auto* const trace = new zg::RavlenTrace("ravlen", static_cast<uint32_t>(values.size()), values.data(), true);
    trace->RegisterSimulation(&system);
    // Only the first component's source is fired, though two are registered.
    zg_test::TestSource& source = *system.components.front()->sources.front();
    Record record{0, 1, 2};
    for (auto _ : state) {
        ++record.key;
        source.fire(&record);
    }
    state.SetItemsProcessed(state.iterations());
    // The plugin was made with new but is given up through Release, not delete.
    trace->Release();
}
BENCHMARK(BM_RavlenLine_RavlenTrace);

}  // namespace
