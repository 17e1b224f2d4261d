// A 64 KiB memory-to-DIN transfer of a crypto accelerator in bypass mode,
// from RAM to RAM through its DMA master, read against a bus master copying
// the same bytes between the same RAMs with the same accesses: 8-byte reads
// of a 4 KiB block, then 8-byte writes of it (goal: at least 0.8 of the
// copy's speed).

#include "ModelsFloor.h"
#include "SarnicUnit.h"

#include <cstdint>
#include <memory>

namespace models_bench {

namespace {

constexpr std::uint32_t kBytes = 64 * 1024;
constexpr std::uint32_t kBlock = 4096;
constexpr std::uint64_t kDestination = 0x10000;

std::unique_ptr<pv::BusSlave> makeRam()
{
    return makeMemory("bench:ram", 2 * kBytes);
}

}  // namespace

void BM_RamCopy64KiBIn8ByteAccesses(benchmark::State& state)
{
    std::unique_ptr<pv::BusSlave> ram = makeRam();
    Master master;
    master.connect(&ram->wendra_s);
    pv::TransactionGenerator& generator = master.generator();
    std::uint8_t block[kBlock];
    for (auto _ : state) {
        for (std::uint32_t at = 0; at < kBytes; at += kBlock) {
            for (std::uint32_t i = 0; i < kBlock; i += 8)
                generator.read(at + i, 3, block + i, false, nullptr);
            for (std::uint32_t i = 0; i < kBlock; i += 8)
                generator.write(kDestination + at + i, 3, block + i, false, nullptr);
        }
        benchmark::DoNotOptimize(block);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kBytes);
}
BENCHMARK(BM_RamCopy64KiBIn8ByteAccesses);

void BM_SarnicBypassRamToRam64KiB(benchmark::State& state)
{
    SarnicUnit unit(2 * kBytes);
    auto const write = [&unit](std::uint64_t offset, std::uint32_t value) { return unit.write(offset, value); };
    // DST_LLI_WORD0/1 place the output, SRC_LLI_WORD0/1 start the transfer.
    auto const transfer = [&write] {
        return write(0xD28, kDestination) && write(0xD2C, kBytes) && write(0xC28, 0) && write(0xC2C, kBytes);
    };
    if (!transfer())
        state.SkipWithError("the register writes failed");
    for (auto _ : state)
        transfer();
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kBytes);
}
BENCHMARK(BM_SarnicBypassRamToRam64KiB);

}  // namespace models_bench
