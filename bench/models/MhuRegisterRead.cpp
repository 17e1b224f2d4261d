// A 4-byte read of a message handling unit register (the receiver frame's
// ch_st of channel 0, through the frame's bus slave, register interface and
// bank) beside the same master's 4-byte read of a memory slave (the floor;
// goal: at most 2 times the floor). Tracing is off.

#include "Framework/zg/parameters/Params.h"
#include "models/mhu/MHUv2ComponentFactory.h"
#include "models/mhu/MessageHandlingUnitV2.h"

#include "ModelsFloor.h"

namespace models_bench {

void BM_MemorySlaveRead4Bytes(benchmark::State& state)
{
    std::unique_ptr<pv::BusSlave> memory = makeMemory("bench:ram", 0x10000);
    Master master;
    master.connect(&memory->wendra_s);
    master.run(state, 0x10);
}
BENCHMARK(BM_MemorySlaveRead4Bytes);

void BM_MhuRegisterRead4Bytes(benchmark::State& state)
{
    Context context;
    MHUv2ComponentFactory* const factory = MHUv2ComponentFactory::create();
    std::unique_ptr<zg::ComponentBase> unit(
        factory->instantiate("bench:mhu", &context.context, zg::Params{{"NUM_CH", "124"}}));
    factory->dereference();
    Master master;
    master.connect(static_cast<zg::Component*>(unit.get())->getPort("wendra_s_rec"));
    master.run(state, 0x20 * 64);
}
BENCHMARK(BM_MhuRegisterRead4Bytes);

}  // namespace models_bench
