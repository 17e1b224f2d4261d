// The floors of bench_PvBus: a plain virtual call and memcpy. Every bus
// benchmark of this program is read as a ratio to one of them.

#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

class Target
{
public:
    virtual ~Target() = default;
    virtual std::uint32_t read(std::uint64_t address) = 0;
};

class Memory : public Target
{
public:
    std::uint32_t read(std::uint64_t address) override { return static_cast<std::uint32_t>(address) + offset; }
    std::uint32_t offset = 3;
};

// A second override keeps the compiler from guessing the target.
class OtherMemory : public Target
{
public:
    std::uint32_t read(std::uint64_t address) override { return static_cast<std::uint32_t>(address) ^ 5u; }
};

void BM_VirtualCallFloor(benchmark::State& state)
{
    Memory memory;
    OtherMemory other;
    Target* target = &memory;
    benchmark::DoNotOptimize(target);
    benchmark::DoNotOptimize(&other);
    std::uint64_t address = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(target->read(address));
        address += 4;
    }
}
BENCHMARK(BM_VirtualCallFloor);

void BM_MemcpyFloor(benchmark::State& state)
{
    std::size_t const bytes = static_cast<std::size_t>(state.range(0));
    std::vector<std::uint8_t> source(bytes, 0x5A);
    std::vector<std::uint8_t> target(bytes);
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), bytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_MemcpyFloor)->Arg(4)->Arg(4096);

}  // namespace
