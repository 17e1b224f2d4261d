// A data load of 64 MiB from a file into a target's memory through the
// engine, beside its floor: one memory write of the same bytes into the same
// memory through the target's debug interface. The load reads the file and
// writes it in blocks, telling the engine between blocks that it is busy.
// Goal: at most 2 times the floor.
// The engine runs on a controller without kernel, on the benchmark's thread.

#include "Framework/zg/interfaces/VOKA.h"

#include "tests/Framework/engine/EngineTestSupport.h"
#include "tests/support/TempDir.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr std::uint64_t kBytes = 64ull << 20;

/// The engine with one subsystem whose "ram" view holds 64 MiB, past its first
/// reset, and a file of as many random bytes.
class Loaded
{
public:
    static Loaded& instance()
    {
        static Loaded* const made = new Loaded;
        return *made;
    }

    engine_test::Subsystem subsystem;
    zg_test::TempDir directory;
    std::string file;
    std::vector<std::uint8_t> bytes;

    vexal::VOKA* ram()
    {
        return static_cast<vexal::VOKA*>(
            subsystem.record->platform->ram.view->ObtainInterface(vexal::VOKA::IFNAME(), 0, nullptr));
    }

private:
    Loaded() : subsystem(makeSubsystem()), file(directory.file("data.bin")), bytes(kBytes)
    {
        engine_test::elaborate(subsystem);
        std::mt19937_64 random(1);
        for (std::uint8_t& byte : bytes)
            byte = static_cast<std::uint8_t>(random());
        std::FILE* out = std::fopen(file.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
    }

    static engine_test::Subsystem makeSubsystem()
    {
        engine_test::startEngine();
        fake_platform::Options options;
        options.ramSize = kBytes;
        return engine_test::Subsystem("Meridan", options);
    }
};

void BM_LoadData64MiB(benchmark::State& state)
{
    Loaded& loaded = Loaded::instance();
    for (auto _ : state)
        loaded.subsystem.kiv().loadData("ram", loaded.file, "0");
    if (loaded.subsystem.record->platform->ram.ram != loaded.bytes)
        state.SkipWithError("the load did not write the file");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBytes));
}
BENCHMARK(BM_LoadData64MiB)->Unit(benchmark::kMillisecond);

void BM_FloorOneMemWrite64MiB(benchmark::State& state)
{
    Loaded& loaded = Loaded::instance();
    vexal::VOKA* ram = loaded.ram();
    for (auto _ : state) {
        std::uint32_t written = 0;
        ram->VOKAMemWrite(vexal::VOKAAddrComplete_t{0, {0, 0}}, static_cast<std::uint32_t>(kBytes), 1,
                          loaded.bytes.data(), &written, false);
        benchmark::DoNotOptimize(written);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBytes));
}
BENCHMARK(BM_FloorOneMemWrite64MiB)->Unit(benchmark::kMillisecond);

}  // namespace
