// The floor every benchmark of bench_Models is read against: a bus master's
// 4-byte read of a memory slave on its cached channel.

#include "ModelsFloor.h"

namespace models_bench {

void BM_MemorySlaveRead4Bytes(benchmark::State& state)
{
    std::unique_ptr<pv::BusSlave> memory = makeMemory("bench:ram", 0);
    Master master;
    master.connect(&memory->wendra_s);
    master.run(state, 0x20000010);
}
BENCHMARK(BM_MemorySlaveRead4Bytes);

}  // namespace models_bench
