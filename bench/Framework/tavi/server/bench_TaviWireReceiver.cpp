// Cutting received bytes into messages, beside copying the same bytes once
// (the floor every receiver pays). Read the ratios: the cost per byte must
// stay flat whether 10,000 small frames arrive in socket-sized pieces or byte
// by byte, and whether one frame is 1 MB or 100 MB (linear growth); small
// frames must cost no heap allocation once the buffers are warm ("allocs"
// per frame).
#include "Framework/tavi/server/TaviWireReceiver.h"

#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {
std::atomic<uint64_t> gAllocations{0};
}  // namespace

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

using tavi::impl::TaviWireHandshake;
using tavi::impl::TaviWireReceiver;

struct Counter : TaviWireReceiver::Handler
{
    void onMessage(uint64_t const* words, size_t count) override
    {
        benchmark::DoNotOptimize(words[count - 1]);
        ++messages;
    }
    void onPing() override {}
    size_t messages = 0;
};

// A TaviU64Json frame of a request of `words` words in all.
std::string frame(size_t words)
{
    std::vector<uint64_t> message(words, 0x2000000000000000ull);
    message[0] = 0xE020000000000000ull | words;
    std::string bytes = "TaviU64Json:";
    const uint32_t length = static_cast<uint32_t>(words * 8);
    bytes.append(reinterpret_cast<char const*>(&length), 4);
    bytes.append(reinterpret_cast<char const*>(message.data()), words * 8);
    return bytes + "\n";
}

std::string smallFrames()
{
    std::string bytes;
    const std::string one = frame(12);
    for (int i = 0; i < 10000; ++i)
        bytes += one;
    return bytes;
}

void feed(benchmark::State& state, std::string const& bytes, size_t piece, size_t frames)
{
    TaviWireReceiver receiver(nullptr);
    Counter counter;
    uint64_t allocations = 0;
    for (auto _ : state) {
        const uint64_t before = gAllocations.load();
        for (size_t at = 0; at < bytes.size(); at += piece) {
            receiver.buffer().append(bytes.data() + at, std::min(piece, bytes.size() - at));
            receiver.process(counter);
        }
        allocations += gAllocations.load() - before;
    }
    if (counter.messages != frames * state.iterations())
        state.SkipWithError("messages lost");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
    state.counters["allocs"] =
        benchmark::Counter(static_cast<double>(allocations) / frames, benchmark::Counter::kAvgIterations);
}

void BM_SmallFrames(benchmark::State& state)
{
    static const std::string bytes = smallFrames();
    feed(state, bytes, static_cast<size_t>(state.range(0)), 10000);
}
BENCHMARK(BM_SmallFrames)->Arg(65536)->Arg(4096)->Arg(7)->Arg(1);

void BM_LargeFrame(benchmark::State& state)
{
    const std::string bytes = frame(static_cast<size_t>(state.range(0)) / 8);
    feed(state, bytes, 4096, 1);
}
BENCHMARK(BM_LargeFrame)->Arg(1 << 20)->Arg(10 << 20)->Arg(50 << 20)->Arg(100 << 20)->Unit(benchmark::kMillisecond);

// The floor: the same bytes copied once into a buffer that keeps its storage.
void BM_CopyFloor(benchmark::State& state)
{
    const std::string bytes = frame(static_cast<size_t>(state.range(0)) / 8);
    std::string into;
    into.reserve(bytes.size());
    for (auto _ : state) {
        into.assign(bytes);
        benchmark::DoNotOptimize(into.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_CopyFloor)->Arg(1 << 20)->Arg(100 << 20)->Unit(benchmark::kMillisecond);

}  // namespace
