// JSON text to U64JSON words and back, beside RapidJSON's DOM parse of the
// same text and beside reading the words with the U64JSON reader. Every
// benchmark counts the bytes of the JSON text, so the MB/s figures compare
// the same content. Read the ratios: the text parser should reach at least
// half of RapidJSON's throughput, and reading words at least five times the
// text parser's.
#include <cstdint>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "debug/tavi/JsonTextWriter.h"
#include "debug/tavi/TaviJsonTextParser.h"
#include "debug/tavi/TaviU64JsonKey.h"
#include "debug/tavi/TaviU64JsonReader.h"
#include "debug/tavi/TaviU64JsonWriter.h"

#if MERIDAN_HAVE_RAPIDJSON
#include <rapidjson/document.h>
#endif

namespace {

using namespace tavi::q0lyn;

enum Input { Batch, MemoryRead };

// A debugger's typical batch: 100 requests of the kinds sent most often.
std::string batchText() {
    std::string text = "[";
    for (int i = 0; i < 100; ++i) {
        const std::string id = std::to_string((uint64_t{5} << 32) | static_cast<uint64_t>(i + 1));
        if (i != 0) {
            text += ",";
        }
        switch (i % 4) {
        case 0:
            text += R"({"jsonrpc":"2.0","id":)" + id +
                    R"(,"method":"resource_read","params":{"instId":3,"rscIds":[1,2,3,4]}})";
            break;
        case 1:
            text += R"({"jsonrpc":"2.0","id":)" + id +
                    R"(,"method":"memory_read","params":{"instId":4,"memSpaceId":0,"address":2147483648,)"
                    R"("byteWidth":4,"count":16}})";
            break;
        case 2:
            text += R"({"jsonrpc":"2.0","id":)" + id +
                    R"(,"method":"instanceRegistry_getList","params":{"instId":0,"prefix":"component.cpu0"}})";
            break;
        default:
            text += R"({"jsonrpc":"2.0","id":)" + id +
                    R"(,"method":"resource_write","params":{"instId":3,"rscId":17,"data":[305419896],)"
                    R"("strings":["enabled"]}})";
            break;
        }
    }
    return text + "]";
}

// One response to a memory read of 512 KiB, as 64-bit words.
std::string memoryReadText() {
    std::string text = R"({"jsonrpc":"2.0","id":21474836481,"result":{"data":[)";
    uint64_t x = 0x9E3779B97F4A7C15ull;
    for (int i = 0; i < 65536; ++i) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        if (i != 0) {
            text += ",";
        }
        // Memory holds many small values and some full-width ones.
        text += std::to_string(i % 4 == 0 ? x : (x & 0xFFFF));
    }
    return text + R"(],"error":[]}})";
}

const std::string& textOf(Input input) {
    static const std::string batch = batchText();
    static const std::string memoryRead = memoryReadText();
    return input == Batch ? batch : memoryRead;
}

std::vector<uint64_t> wordsOf(Input input) {
    TaviU64JsonWriter writer;
    jsonTextToU64Json(textOf(input).c_str(), writer);
    return writer.toVector();
}

void BM_JsonTextToU64Json(benchmark::State& state, Input input) {
    const std::string& text = textOf(input);
    TaviU64JsonWriter writer;
    for (auto _ : state) {
        writer.clear();
        jsonTextToU64Json(text.c_str(), writer);
        benchmark::DoNotOptimize(writer.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_U64JsonToJsonText(benchmark::State& state, Input input) {
    const std::vector<uint64_t> words = wordsOf(input);
    std::string text;
    for (auto _ : state) {
        text.clear();
        appendU64JsonWordsAsJsonText(0, words.data(), words.size(), text);
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// Reads the batch as the function handlers do: each request's method, then
// its arguments by key into reused buffers; or the data words of the memory
// read.
void BM_ReadU64Json(benchmark::State& state, Input input) {
    const std::vector<uint64_t> words = wordsOf(input);
    static constexpr TaviU64JsonKey kData("data");
    static constexpr TaviU64JsonKey kInstId("instId");
    static constexpr TaviU64JsonKey kRscIds("rscIds");
    static constexpr TaviU64JsonKey kRscId("rscId");
    static constexpr TaviU64JsonKey kMemSpaceId("memSpaceId");
    static constexpr TaviU64JsonKey kAddress("address");
    static constexpr TaviU64JsonKey kByteWidth("byteWidth");
    static constexpr TaviU64JsonKey kCount("count");
    static constexpr TaviU64JsonKey kPrefix("prefix");
    std::vector<uint64_t> data;
    std::string text;
    for (auto _ : state) {
        TaviU64JsonReader reader(words.data(), words.size());
        if (input == Batch) {
            TaviU64JsonArrayReader array = reader.readArray();
            uint64_t sum = 0;
            while (array.hasNext()) {
                TaviU64JsonRequestView request = array.reader().readRequest();
                TaviU64JsonObjectReader& params = request.params;
                sum += params.readU64(kInstId);
                switch (request.method[0]) {
                case 'r':
                    if (request.method == "resource_read") {
                        params.readU64Array(kRscIds, data);
                    } else {
                        sum += params.readU64(kRscId);
                        params.readU64Array(kData, data);
                    }
                    break;
                case 'm':
                    sum += params.readU64(kMemSpaceId) + params.readU64(kAddress) + params.readU64(kByteWidth) +
                           params.readU64(kCount);
                    break;
                default:
                    params.readString(kPrefix, text);
                    break;
                }
            }
            benchmark::DoNotOptimize(sum);
        } else {
            TaviU64JsonResponseView response = reader.readResponse();
            reader.setCur(reader.cur() + 3);
            TaviU64JsonObjectReader result = reader.readObject();
            result.readU64Array(kData, data);
            benchmark::DoNotOptimize(data.data());
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * textOf(input).size()));
}

#if MERIDAN_HAVE_RAPIDJSON
void BM_RapidJsonDomParse(benchmark::State& state, Input input) {
    const std::string& text = textOf(input);
    for (auto _ : state) {
        rapidjson::Document document;
        document.Parse(text.c_str());
        benchmark::DoNotOptimize(document.IsArray());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK_CAPTURE(BM_RapidJsonDomParse, batch, Batch);
BENCHMARK_CAPTURE(BM_RapidJsonDomParse, memory_read, MemoryRead);
#endif

BENCHMARK_CAPTURE(BM_JsonTextToU64Json, batch, Batch);
BENCHMARK_CAPTURE(BM_JsonTextToU64Json, memory_read, MemoryRead);
BENCHMARK_CAPTURE(BM_U64JsonToJsonText, batch, Batch);
BENCHMARK_CAPTURE(BM_U64JsonToJsonText, memory_read, MemoryRead);
BENCHMARK_CAPTURE(BM_ReadU64Json, batch, Batch);
BENCHMARK_CAPTURE(BM_ReadU64Json, memory_read, MemoryRead);

}  // namespace
