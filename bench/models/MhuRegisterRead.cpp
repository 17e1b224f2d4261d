// A 4-byte read of a message handling unit register (the receiver frame's
// ch_st of channel 64, through the frame's bus slave, register interface and
// bank), read against the floor of Floor.cpp (goal: at most 2 times the
// floor). Tracing is off.

#include "Framework/zg/parameters/Params.h"
#include "models/mhu/MHUv2ComponentFactory.h"
#include "models/mhu/MessageHandlingUnitV2.h"

#include "ModelsFloor.h"

namespace models_bench {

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
