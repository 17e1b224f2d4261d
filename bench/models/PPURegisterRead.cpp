// A 4-byte read of a power policy unit register (PPU_PWSR, through the unit's
// bus slave, its access path and its bank), read against the floor of
// Floor.cpp (goal: at most 2 times the floor). Tracing is off.

#include "Framework/zg/parameters/Params.h"
#include "models/ppu/PPUv1.h"
#include "models/ppu/PPUv1ComponentFactory.h"

#include "ModelsFloor.h"

namespace models_bench {

void BM_PPURegisterRead4Bytes(benchmark::State& state)
{
    Context context;
    auto* const factory = PPUv1ComponentFactory<PPUv1NS::PPUv1BaseRegisters>::create();
    std::unique_ptr<zg::ComponentBase> unit(factory->instantiate("bench:ppu", &context.context, zg::Params()));
    factory->dereference();
    Master master;
    master.connect(static_cast<zg::Component*>(unit.get())->getPort("wendra_s"));
    master.run(state, 0x008);
}
BENCHMARK(BM_PPURegisterRead4Bytes);

}  // namespace models_bench
