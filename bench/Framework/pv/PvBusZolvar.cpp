// The Zolvar direct path beside its floors: a 4-byte and a 4 KiB read through
// an existing slab (the served test, the slab pointer, the granted-RAM check
// and the copy) next to a plain virtual call and a memcpy of the same bytes;
// and the global monitor's store check with no entry set, which every direct
// write pays. Read the ratios: the 4 KiB read should match memcpy, the 4-byte
// read should cost a few virtual calls at most.
#include "Framework/pv/zolvar/BusMaster.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstring>
#include <memory>
#include <sys/mman.h>

// Named, not anonymous: the binary's sources may share one unity batch.
namespace pvbus_zolvar {

using Zolvar::BusMaster;
using Zolvar::kSlabSize;

class Memory : public Zolvar::DMI::Master
{
public:
    Memory() : Master(true)
    {
        void* const block = mmap(nullptr, kSlabSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        host_ = block == MAP_FAILED ? nullptr : static_cast<std::uint8_t*>(block);
    }
    ~Memory() override
    {
        leave();
        if (host_ != nullptr)
            munmap(host_, kSlabSize);
    }
    Zolvar::CallBack::SlabGrant grantSlabMemory(std::uint64_t base, std::uint64_t) override
    {
        std::uint64_t const offset = base & (kSlabSize - 1);
        return {host_ + offset, kSlabSize - offset};
    }
    std::uint8_t* host() const { return host_; }

private:
    std::uint8_t* host_;
};

struct Fixture
{
    Fixture() : cache(std::make_unique<BusMaster>(BusMaster::Unconfigured()))
    {
        cache->setRangeEnabled(0, kSlabSize, true);
        std::memset(memory.host(), 0x5A, 1 << 20);
        cache->getSlab(0, &memory);
    }
    std::unique_ptr<BusMaster> cache;
    Memory memory;
};

struct Callee
{
    virtual ~Callee() = default;
    virtual std::uint32_t read(std::uint64_t address) = 0;
};

struct Plain : Callee
{
    std::uint32_t read(std::uint64_t address) override { return static_cast<std::uint32_t>(address); }
};

void BM_ZolvarFloorVirtualCall(benchmark::State& state)
{
    std::unique_ptr<Callee> callee = std::make_unique<Plain>();
    Callee* volatile target = callee.get();
    std::uint64_t address = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(target->read(address));
        address = (address + 4) & 0xFFFFF;
    }
}
BENCHMARK(BM_ZolvarFloorVirtualCall);

void BM_ZolvarFloorMemcpy(benchmark::State& state)
{
    Fixture fixture;
    std::size_t const bytes = static_cast<std::size_t>(state.range(0));
    std::uint8_t buffer[4096];
    std::uint64_t address = 0;
    for (auto _ : state) {
        std::memcpy(buffer, fixture.memory.host() + address, bytes);
        benchmark::DoNotOptimize(buffer);
        address = (address + bytes) & 0xFFFFF;
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_ZolvarFloorMemcpy)->Arg(4)->Arg(4096);

void BM_ZolvarDirectRead(benchmark::State& state)
{
    Fixture fixture;
    std::size_t const bytes = static_cast<std::size_t>(state.range(0));
    std::uint8_t buffer[4096];
    std::uint64_t address = 0;
    for (auto _ : state) {
        std::uint8_t* const host = fixture.cache->hostPointer(address, bytes, &fixture.memory);
        std::memcpy(buffer, host, bytes);
        benchmark::DoNotOptimize(buffer);
        address = (address + bytes) & 0xFFFFF;
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_ZolvarDirectRead)->Arg(4)->Arg(4096);

void BM_GlobalMonitorStoreNoEntry(benchmark::State& state)
{
    Fixture fixture;
    std::uint64_t address = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(fixture.cache->globalMonitor().store(false, address, 4));
        address += 4;
    }
}
BENCHMARK(BM_GlobalMonitorStoreNoEntry);

}  // namespace pvbus_zolvar
