// JSON and checkpoint throughput. The reader runs beside its floor, a plain
// byte scan of the same text through the same stream type.
#include "Framework/zg/serialization/BaseCheckpoint.h"
#include "Framework/zg/serialization/JSONReader.h"
#include "Framework/zg/serialization/JSONStreamWriter.h"

#include "tests/support/MemoryStreamInterface.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Entry
{
    uint64_t address;
    uint32_t value;
    int16_t delta;
    double weight;
    bool dirty;
    std::string tag;
};

// A memory-like component whose "root" stream is about 1 MiB of JSON.
class BulkCheckpoint : public cp::BaseCheckpoint
{
public:
    BulkCheckpoint() : BaseCheckpoint(nullptr) {}
    std::vector<Entry> entries;

    std::string getDebugInterface() override { return "BulkDevice"; }

    void serializeComponent(cp::StreamInterface*, bool restoring) override
    {
        cp::SerializationInterface* s = openStream("root");
        uint64_t count = entries.size();
        s->start_array("entries", &count);
        if (restoring)
            entries.resize(count);
        for (Entry& e : entries) {
            s->start_object(nullptr);
            s->field("address", &e.address);
            s->field("value", &e.value);
            s->field("delta", &e.delta);
            s->field("weight", &e.weight);
            s->field("dirty", &e.dirty);
            s->field("tag", &e.tag);
            s->end_object(nullptr);
        }
        s->end_array("entries");
    }
};

BulkCheckpoint& bulk()
{
    static BulkCheckpoint checkpoint;
    if (checkpoint.entries.empty()) {
        for (uint32_t i = 0; checkpoint.entries.size() < 6000; ++i)
            checkpoint.entries.push_back(Entry{0x80000000ull + i * 64ull, i * 2654435761u, static_cast<int16_t>(-i),
                                               i / 7.0, i % 3 == 0, "line" + std::to_string(i)});
    }
    return checkpoint;
}

void BM_CheckpointSaveAndRestore(benchmark::State& state)
{
    BulkCheckpoint& source = bulk();
    BulkCheckpoint target;
    cp_test::MemoryStreamInterface streams;
    int64_t bytes = 0;
    for (auto _ : state) {
        if (!source.saveState(&streams) || !target.restoreState(&streams))
            state.SkipWithError("checkpoint failed");
        bytes += static_cast<int64_t>(streams.files["root"].size());
    }
    state.counters["stream_bytes"] = static_cast<double>(streams.files["root"].size());
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_CheckpointSaveAndRestore)->Unit(benchmark::kMillisecond);

std::string largeDocument()
{
    zg::JSONValue root = zg::JSONValue::makeObject();
    zg::JSONValue& list = root.member("records") = zg::JSONValue::makeArray();
    for (uint32_t i = 0; i < 40000; ++i) {
        zg::JSONValue record = zg::JSONValue::makeObject();
        record.member("id") = zg::JSONValue(i);
        record.member("name") = zg::JSONValue("record number " + std::to_string(i));
        record.member("scale") = zg::JSONValue(i * 0.001 + 0.5);
        record.member("offset") = zg::JSONValue(-static_cast<int64_t>(i) * 977);
        zg::JSONValue flags = zg::JSONValue::makeArray();
        flags.append(zg::JSONValue(i % 2 == 0));
        flags.append(zg::JSONValue());
        record.member("flags") = flags;
        list.append(std::move(record));
    }
    std::ostringstream out;
    zg::JSONStreamWriter(false, true).write(out, root);
    return out.str();
}

std::string const& document()
{
    static const std::string text = largeDocument();
    return text;
}

void BM_JSONReaderLargeDocument(benchmark::State& state)
{
    std::string const& text = document();
    for (auto _ : state) {
        std::istringstream in(text);
        zg::JSONStreamReader reader(in);
        zg::JSONValue value;
        if (!reader.parse(value, false))
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_JSONReaderLargeDocument)->Unit(benchmark::kMillisecond);

// Floor of the reader: every byte taken once through the stream buffer.
void BM_StreamByteScanFloor(benchmark::State& state)
{
    std::string const& text = document();
    for (auto _ : state) {
        std::istringstream in(text);
        std::streambuf* buffer = in.rdbuf();
        unsigned sum = 0;
        for (int c = buffer->sgetc(); c != std::char_traits<char>::eof(); c = buffer->snextc())
            sum += static_cast<unsigned>(c);
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_StreamByteScanFloor)->Unit(benchmark::kMillisecond);

void BM_JSONWriterLargeDocument(benchmark::State& state)
{
    std::string const& text = document();
    std::istringstream in(text);
    zg::JSONStreamReader reader(in);
    zg::JSONValue value;
    reader.parse(value, false);
    for (auto _ : state) {
        std::ostringstream out;
        zg::JSONStreamWriter(false, true).write(out, value);
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_JSONWriterLargeDocument)->Unit(benchmark::kMillisecond);

}  // namespace
