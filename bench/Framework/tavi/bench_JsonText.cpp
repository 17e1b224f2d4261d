// JSON text to U64JSON words and back, beside RapidJSON's DOM parse of the
// same text and beside reading the words with the U64JSON reader. Every
// benchmark counts the bytes of the JSON text, so the MB/s figures compare
// the same content. Read the ratios: the text parser should reach at least
// half of RapidJSON's throughput, and reading words at least five times the
// text parser's. The read benchmarks also count heap allocations per
// iteration ("allocs"), which must stay 0 once the reused buffers are warm.
#include "Framework/tavi/JsonTextWriter.h"
#include "Framework/tavi/TaviIncomingRequest.h"
#include "Framework/tavi/TaviJsonTextParser.h"
#include "Framework/tavi/TaviU64JsonKey.h"
#include "Framework/tavi/TaviU64JsonReader.h"
#include "Framework/tavi/TaviU64JsonWriter.h"

#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#if MERIDAN_HAVE_RAPIDJSON
#include <rapidjson/document.h>
#endif

namespace {
std::atomic<uint64_t> gAllocations{0};
}  // namespace

// Replacing the global operators pairs malloc with free on both sides; GCC
// cannot see that the replaced new is malloc and warns at the inlined deletes.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t size)
{
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size != 0 ? size : 1)) {
        return p;
    }
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, size_t) noexcept
{
    std::free(p);
}
#pragma GCC diagnostic pop

namespace {

using namespace tavi::q0lyn;

enum Input
{
    Batch,
    MemoryRead
};

// A debugger's typical batch: 100 requests of the kinds sent most often.
std::string batchText()
{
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
std::string memoryReadText()
{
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

std::string const& textOf(Input input)
{
    static const std::string batch = batchText();
    static const std::string memoryRead = memoryReadText();
    return input == Batch ? batch : memoryRead;
}

std::vector<uint64_t> wordsOf(Input input)
{
    TaviU64JsonWriter writer;
    jsonTextToU64Json(textOf(input).c_str(), writer);
    return writer.toVector();
}

void BM_JsonTextToU64Json(benchmark::State& state, Input input)
{
    std::string const& text = textOf(input);
    TaviU64JsonWriter writer;
    for (auto _ : state) {
        writer.clear();
        jsonTextToU64Json(text.c_str(), writer);
        benchmark::DoNotOptimize(writer.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_U64JsonToJsonText(benchmark::State& state, Input input)
{
    const std::vector<uint64_t> words = wordsOf(input);
    std::string text;
    for (auto _ : state) {
        text.clear();
        appendU64JsonWordsAsJsonText(0, words.data(), words.size(), text);
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

constexpr TaviU64JsonKey kData("data");
constexpr TaviU64JsonKey kInstId("instId");
constexpr TaviU64JsonKey kRscIds("rscIds");
constexpr TaviU64JsonKey kRscId("rscId");
constexpr TaviU64JsonKey kMemSpaceId("memSpaceId");
constexpr TaviU64JsonKey kAddress("address");
constexpr TaviU64JsonKey kByteWidth("byteWidth");
constexpr TaviU64JsonKey kCount("count");
constexpr TaviU64JsonKey kPrefix("prefix");

// The argument reads of the batch's four methods, into reused buffers, as
// the function handlers do them.
struct Handler
{
    std::vector<uint64_t> data;
    std::string text;

    uint64_t handle(std::string_view method, TaviU64JsonObjectReader& params)
    {
        uint64_t sum = params.readU64(kInstId);
        switch (method[0]) {
        case 'r':
            if (method == "resource_read") {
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
        return sum;
    }
};

void countAllocations(benchmark::State& state, uint64_t before)
{
    state.counters["allocs"] = benchmark::Counter(
        static_cast<double>(gAllocations.load(std::memory_order_relaxed) - before), benchmark::Counter::kAvgIterations);
}

// Reads the batch with the reader's request view: each request's method, then
// its arguments by key; or the data words of the memory read.
void BM_ReadU64Json(benchmark::State& state, Input input)
{
    const std::vector<uint64_t> words = wordsOf(input);
    Handler handler;
    std::vector<uint64_t> data;
    uint64_t allocations = 0;
    bool warm = false;
    for (auto _ : state) {
        if (!warm) {
            // The first round sizes the reused buffers.
            warm = true;
            allocations = gAllocations.load(std::memory_order_relaxed);
        }
        TaviU64JsonReader reader(words.data(), words.size());
        if (input == Batch) {
            TaviU64JsonArrayReader array = reader.readArray();
            uint64_t sum = 0;
            while (array.hasNext()) {
                TaviU64JsonRequestView request = array.reader().readRequest();
                sum += handler.handle(request.method, request.params);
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
    countAllocations(state, allocations);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * textOf(input).size()));
}

// The batch as the server hands it to handlers: one TaviIncomingRequest per
// message, arguments through its params.
void BM_ReadIncomingRequests(benchmark::State& state)
{
    const std::vector<uint64_t> words = wordsOf(Batch);
    Handler handler;
    uint64_t allocations = 0;
    bool warm = false;
    for (auto _ : state) {
        if (!warm) {
            warm = true;
            allocations = gAllocations.load(std::memory_order_relaxed);
        }
        TaviU64JsonReader reader(words.data(), words.size());
        TaviU64JsonArrayReader array = reader.readArray();
        uint64_t sum = 0;
        while (array.hasNext()) {
            uint64_t const* message = reader.cur();
            TaviIncomingRequest request(message, reader.remaining());
            sum += handler.handle(request.getMethodName(), request.getParams());
            reader.setCur(message + request.getMessageSize());
        }
        benchmark::DoNotOptimize(sum);
    }
    countAllocations(state, allocations);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * textOf(Batch).size()));
}

#if MERIDAN_HAVE_RAPIDJSON
void BM_RapidJsonDomParse(benchmark::State& state, Input input)
{
    std::string const& text = textOf(input);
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
BENCHMARK(BM_ReadIncomingRequests);

}  // namespace
