// Reads through the SoC peripheral block, each beside its floor in the same
// binary (tracing off):
//   BM_SocPassThroughRead4Bytes, the floor of the register read: a memory
//     slave on the block's "wendra_m", read through the block's decoder;
//   BM_SocIORegsRead4Bytes: FPGAIO_GP_REG1 read through the same decoder
//     (goal: at most 1.3 times the floor);
//   BM_MemoryRead4Bytes, the floor of the pass-through: the same memory
//     slave read directly;
//   BM_SocPassThroughRead4Bytes again is read against it (goal: at most 1.2
//     times).

#include "Framework/zg/parameters/Params.h"
#include "platform/soc/Halvo_SoC.h"

#include "bench/models/ModelsFloor.h"

#include <memory>

namespace soc_bench {

using models_bench::Context;
using models_bench::makeMemory;
using models_bench::Master;

/// A started peripheral block with a memory slave of 4 GiB on its output.
struct Soc
{
    Soc()
    {
        zg::ComponentFactory* const factory = Meridan_NMS::Halvo_SoC_ComponentFactoryClass::create();
        block.reset(static_cast<Meridan_NMS::Component__Halvo_SoC*>(
            factory->instantiate("bench:soc", &context.context, zg::Params())));
        factory->dereference();
        zg::Port::connectToWithResult(block->getPort("wendra_m"), &board->wendra_s);
        block->controlPort().configure(zg::Params());
        block->controlPort().init();
        block->controlPort().reset(0);
        master.connect(block->getPort("wendra_s"));
    }
    ~Soc()
    {
        block->controlPort().terminate();
        block.reset();
    }
    Soc(Soc const&) = delete;
    Soc& operator=(Soc const&) = delete;

    Context context;
    std::unique_ptr<pv::BusSlave> board = makeMemory("bench:board", 0x100000000ull);
    std::unique_ptr<Meridan_NMS::Component__Halvo_SoC> block;
    Master master;
};

void BM_SocPassThroughRead4Bytes(benchmark::State& state)
{
    Soc soc;
    soc.master.run(state, 0x20000010);
}
BENCHMARK(BM_SocPassThroughRead4Bytes);

void BM_SocIORegsRead4Bytes(benchmark::State& state)
{
    Soc soc;
    soc.master.run(state, 0x40010050);
}
BENCHMARK(BM_SocIORegsRead4Bytes);

void BM_MemoryRead4Bytes(benchmark::State& state)
{
    std::unique_ptr<pv::BusSlave> memory = makeMemory("bench:board", 0x100000000ull);
    Master master;
    master.connect(&memory->wendra_s);
    master.run(state, 0x20000010);
}
BENCHMARK(BM_MemoryRead4Bytes);

}  // namespace soc_bench
