// The CPI model's per-instruction lookup on a table of a few hundred classes
// nested three deep, beside its floor (one read from an array of CPIs
// indexed by opcode bits) and a flat first-match scan over the same patterns.
// The lookup must allocate nothing: every benchmark reports allocs/lookup.

#include "Framework/trace/cpi/CpiModel.h"

#include "tests/support/AllocationCount.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace bench_CpiLookup {

using namespace CPIPerClass;
using namespace CPIPerClass::Utils;

constexpr uint32_t kCondMask = 0xF0000000u;
constexpr uint32_t kCondNever = 0xF0000000u;
constexpr uint32_t kMajorMask = 0x0F000000u;
constexpr uint32_t kMinorMask = 0x00E00000u;
constexpr uint32_t kExtraMask = 0x000000F0u;
constexpr uint32_t kExtraValues[] = {0x90u, 0xB0u, 0xD0u};
constexpr uint32_t kUnconditionalMajors[] = {0x5u, 0x7u, 0xAu, 0xBu};

/// A table shaped like a 32-bit instruction set's: 16 major opcode classes
/// (those that have an unconditional space prohibit condition 0xF), 8 minor
/// opcodes under each, 3 extra-bit classes under every other minor one, and 4
/// unconditional classes as roots of their own: 340 classes.
class World
{
public:
    World()
    {
        Definitions d;
        for (uint32_t major = 0; major < 16; ++major) {
            std::vector<MaskValue> prohibited;
            for (uint32_t u : kUnconditionalMajors)
                if (u == major)
                    prohibited.push_back({kCondMask, kCondNever});
            uint32_t const majorValue = major << 24;
            add(d, "Major" + std::to_string(major), kMajorMask, majorValue, prohibited);
            for (uint32_t minor = 0; minor < 8; ++minor) {
                uint32_t const minorValue = majorValue | (minor << 21);
                std::string const name = "Minor" + std::to_string(major) + "_" + std::to_string(minor);
                add(d, name, kMajorMask | kMinorMask, minorValue, prohibited);
                if (minor % 2 != 0)
                    continue;
                for (uint32_t extra : kExtraValues)
                    add(d, name + "_" + std::to_string(extra >> 4), kMajorMask | kMinorMask | kExtraMask,
                        minorValue | extra, prohibited);
            }
        }
        for (uint32_t u : kUnconditionalMajors)
            add(d, "Unconditional" + std::to_string(u), kCondMask | kMajorMask, kCondNever | (u << 24), {});
        d.defaults = {{A32, "*", 1.0}};
        if (!model.build(d))
            std::abort();
        table = &model.defaultProfile().tables[A32];

        // Conditions mostly "always", now and then another or the
        // unconditional space; opcode bits uniform.
        std::mt19937 random(7);
        words.resize(4096);
        for (uint32_t& w : words) {
            uint32_t const pick = random() % 16;
            uint32_t const cond = pick < 12 ? 0xE : pick < 15 ? random() % 14 : 0xF;
            w = (cond << 28) | (random() & 0x0FFFFFFFu);
        }
        for (uint32_t i = 0; i < 4096; ++i)
            floor[i] = 1.0 + (i % 7);
        for (InstructionClass const& c : d.classes)
            flat.push_back({c.mask, c.value, c.prohibited, 1.0 + flat.size() % 7});
    }

    struct FlatClass
    {
        uint32_t mask;
        uint32_t value;
        std::vector<MaskValue> prohibited;
        double cpi;
    };

    CpiModel model;
    InstructionSetTable const* table = nullptr;
    std::vector<uint32_t> words;
    double floor[4096];
    /// The same patterns, most specific last as in the definitions, scanned
    /// from the end so that the first match is the deepest class.
    std::vector<FlatClass> flat;

private:
    void add(Definitions& d, std::string const& name, uint32_t mask, uint32_t value,
             std::vector<MaskValue> const& prohibited)
    {
        InstructionClass c;
        c.name = name;
        c.mask = mask;
        c.value = value;
        c.prohibited = prohibited;
        c.iset = A32;
        c.cpuType = "*";
        d.classes.push_back(c);
        d.classCpis.push_back({name, A32, "*", 1.0 + d.classCpis.size() % 7});
    }
};

World& world()
{
    static World w;
    return w;
}

void reportAllocations(benchmark::State& state, AllocationCount& count)
{
    std::size_t const made = count.stop();
    state.counters["allocs/lookup"] = double(made) / double(state.iterations());
    if (made != 0)
        state.SkipWithError("the lookup allocated");
}

void BM_Lookup(benchmark::State& state)
{
    World& w = world();
    InstructionSetTable const& table = *w.table;
    std::size_t i = 0;
    AllocationCount count;
    for (auto _ : state) {
        benchmark::DoNotOptimize(table.lookup(w.words[i], A32));
        i = (i + 1) & 4095;
    }
    reportAllocations(state, count);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Lookup);

// Floor: the CPI read from an array indexed by the opcode bits.
void BM_Floor_ArrayRead(benchmark::State& state)
{
    World& w = world();
    std::size_t i = 0;
    AllocationCount count;
    for (auto _ : state) {
        benchmark::DoNotOptimize(w.floor[(w.words[i] >> 20) & 4095]);
        i = (i + 1) & 4095;
    }
    reportAllocations(state, count);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Floor_ArrayRead);

// What the tree saves: a scan over every class pattern.
void BM_FlatScan(benchmark::State& state)
{
    World& w = world();
    std::size_t i = 0;
    AllocationCount count;
    for (auto _ : state) {
        uint32_t const word = w.words[i];
        double cpi = 1.0;
        for (auto c = w.flat.rbegin(); c != w.flat.rend(); ++c) {
            if ((word & c->mask) != c->value)
                continue;
            bool prohibited = false;
            for (MaskValue const& p : c->prohibited)
                prohibited = prohibited || p.matches(word);
            if (!prohibited) {
                cpi = c->cpi;
                break;
            }
        }
        benchmark::DoNotOptimize(cpi);
        i = (i + 1) & 4095;
    }
    reportAllocations(state, count);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FlatScan);

}  // namespace bench_CpiLookup
