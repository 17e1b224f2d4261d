// Reads through the host blocks, each beside its floor (tracing off):
//   BM_DecodedMemoryRead4Bytes, the floor of the control block: a memory
//     slave behind a bus decoder, as the block's window is built;
//   BM_CtrlRegsRead4Bytes: a register read of the host system control block
//     through its bus input (goal: at most 3 times the floor);
//   BM_MemoryRead4Bytes, the floor of the labeller: a memory slave read
//     directly;
//   BM_LabelledMemoryRead4Bytes: the same read through a labeller (goal: at
//     most 1.2 times the floor once the route is decided).

#include "Framework/pv/routing/BusDecoderFactory.h"
#include "Framework/zg/parameters/Params.h"
#include "platform/host_blocks/Halvo_Host_System_CtrlRegs.h"
#include "platform/host_blocks/HostBlockSupport.h"
#include "platform/host_blocks/Labeller.h"

#include "bench/models/ModelsFloor.h"

namespace host_blocks_bench {

using models_bench::Context;
using models_bench::makeMemory;
using models_bench::Master;

template <class Component, class Factory>
std::unique_ptr<Component> make(char const* name, Context& context, zg::Params const& params = zg::Params())
{
    zg::ComponentFactory* const factory = Factory::create();
    std::unique_ptr<Component> component(static_cast<Component*>(factory->instantiate(name, &context.context, params)));
    factory->dereference();
    component->controlPort().init();
    component->controlPort().reset(0);
    return component;
}

void BM_DecodedMemoryRead4Bytes(benchmark::State& state)
{
    Context context;
    std::unique_ptr<pv::BusSlave> memory = makeMemory("bench:ram", 0x1000);
    zg::ComponentFactory* const factory = pv::BusDecoderFactory::create();
    std::unique_ptr<zg::ComponentBase> decoder(factory->instantiate("bench:decoder", &context.context, zg::Params()));
    factory->dereference();
    host_blocks::mapDecoderRange(*decoder->getPort("wendra_m_range"), 0x000, 0xFFF, 0x000, 0xFFF, memory->wendra_s);
    Master master;
    master.connect(decoder->getPort("wendra_s"));
    master.run(state, 0x800);
}
BENCHMARK(BM_DecodedMemoryRead4Bytes);

void BM_CtrlRegsRead4Bytes(benchmark::State& state)
{
    Context context;
    auto block = make<Meridan_NMS::Component__Halvo_Host_System_CtrlRegs,
                      Meridan_NMS::Halvo_Host_System_CtrlRegs_ComponentFactoryClass>("bench:ctrl", context);
    Master master;
    master.connect(block->getPort("wendra_s"));
    master.run(state, 0x800);
}
BENCHMARK(BM_CtrlRegsRead4Bytes);

void BM_MemoryRead4Bytes(benchmark::State& state)
{
    std::unique_ptr<pv::BusSlave> memory = makeMemory("bench:ram", 0);
    Master master;
    master.connect(&memory->wendra_s);
    master.run(state, 0x20000010);
}
BENCHMARK(BM_MemoryRead4Bytes);

void BM_LabelledMemoryRead4Bytes(benchmark::State& state)
{
    Context context;
    std::unique_ptr<pv::BusSlave> memory = makeMemory("bench:ram", 0);
    auto labeller = make<Meridan_NMS::Component__Labeller, Meridan_NMS::Labeller_ComponentFactoryClass>(
        "bench:labeller", context, zg::Params{{"label", "5"}});
    zg::Port::connectToWithResult(labeller->getPort("wendra_m"), &memory->wendra_s);
    Master master;
    master.connect(labeller->getPort("wendra_s"));
    master.run(state, 0x20000010);
}
BENCHMARK(BM_LabelledMemoryRead4Bytes);

}  // namespace host_blocks_bench
