// The floor of bench_PvMapper: the 4-byte read of ReadPath with nothing
// between the master and the decoder.

#include "PvMapperFloor.h"

namespace mapper_bench {

void BM_PvMapperFloorRead4Bytes(benchmark::State& state)
{
    ReadPath path;
    path.connectDirect();
    path.run(state);
}
BENCHMARK(BM_PvMapperFloorRead4Bytes);

}  // namespace mapper_bench
