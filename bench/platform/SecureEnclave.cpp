// The secure enclave's blocks, each beside its floor (tracing off):
//   BM_DecodedMemoryRead4Bytes, the floor of the chassis block: a memory
//     slave behind a bus decoder, read by the same master;
//   BM_ChassisRegsRead4Bytes: a chassis register read through its bus input
//     (goal: at most 3 times the floor);
//   BM_RamDeviceStore4Bytes, the floor of the memory: a RAM device store;
//   BM_NvmStore4Bytes: a store into the one-time programmable memory without
//     image file (goal: at most 1.5 times the floor);
//   BM_FileSeekWriteFlush, the floor of the write-through: a seek, a 4-byte
//     write and a flush on a std::fstream;
//   BM_NvmStoreWriteThrough4Bytes: a store that goes through to the image
//     file (goal: at most 1.3 times the floor);
//   BM_OrGateInputChange, the floor of the collator: one input of the OR
//     gate of up to 8 inputs changing (all joined);
//   BM_CollatorInputChange: one input of the collator with its 128 inputs
//     joined changing (goal: at most 1.5 times the floor).

#include "Framework/pv/routing/BusDecoderFactory.h"
#include "Framework/zg/parameters/Params.h"
#include "platform/board_devices/RAMDevice.h"
#include "platform/host_blocks/HostBlockSupport.h"
#include "platform/host_blocks/WideOrGate.h"
#include "platform/secure_enclave/Halvo_SE_Chassis_CtrlRegs.h"
#include "platform/secure_enclave/Halvo_SE_Interrupt_Collator.h"
#include "platform/secure_enclave/NVM_OTP.h"

#include "bench/models/ModelsFloor.h"
#include "tests/support/TempDir.h"

#include <deque>
#include <fstream>

namespace secure_enclave_bench {

using models_bench::Context;
using models_bench::makeMemory;
using models_bench::Master;

template <class Component, class Factory>
std::unique_ptr<Component> make(char const* name, Context& context, zg::Params const& params = zg::Params())
{
    zg::ComponentFactory* const factory = Factory::create();
    std::unique_ptr<Component> component(static_cast<Component*>(factory->instantiate(name, &context.context, params)));
    factory->dereference();
    component->controlPort().configure(zg::Params());
    component->controlPort().init();
    component->controlPort().reset(0);
    return component;
}

/// Stores 4 bytes at `address` once (which builds the cached path), then
/// once per iteration.
void runStores(benchmark::State& state, Master& master, std::uint64_t address)
{
    std::uint32_t data = 0x5A5A5A5A;
    if (!master.generator().write(address, 2, &data, false, nullptr))
        state.SkipWithError("the first store failed");
    for (auto _ : state) {
        master.generator().write(address, 2, &data, false, nullptr);
        benchmark::ClobberMemory();
    }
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

void BM_ChassisRegsRead4Bytes(benchmark::State& state)
{
    Context context;
    auto block = make<Meridan_NMS::Component__Halvo_SE_Chassis_CtrlRegs,
                      Meridan_NMS::Halvo_SE_Chassis_CtrlRegs_ComponentFactoryClass>("bench:chassis", context);
    Master master;
    master.connect(block->getPort("wendra_s"));
    master.run(state, 0x800);
}
BENCHMARK(BM_ChassisRegsRead4Bytes);

void BM_RamDeviceStore4Bytes(benchmark::State& state)
{
    Context context;
    auto ram = make<Meridan_NMS::Component__RAMDevice, Meridan_NMS::RAMDevice_ComponentFactoryClass>(
        "bench:ram", context, zg::Params{{"size", "0x2000"}});
    Master master;
    master.connect(ram->getPort("wendra"));
    runStores(state, master, 0x100);
}
BENCHMARK(BM_RamDeviceStore4Bytes);

void BM_NvmStore4Bytes(benchmark::State& state)
{
    Context context;
    auto nvm = make<Meridan_NMS::Component__NVM_OTP, Meridan_NMS::NVM_OTP_ComponentFactoryClass>(
        "bench:nvm", context, zg::Params{{"use_image_file", "false"}});
    Master master;
    master.connect(nvm->getPort("wendra"));
    runStores(state, master, 0x100);
    nvm->controlPort().terminate();
}
BENCHMARK(BM_NvmStore4Bytes);

void BM_FileSeekWriteFlush(benchmark::State& state)
{
    zg_test::TempDir dir("bench_nvm");
    std::string const path = dir.write("image.bin", std::string(0x2000, '\0'));
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    char const data[4] = {1, 2, 3, 4};
    for (auto _ : state) {
        file.seekp(0x100);
        file.write(data, 4);
        file.flush();
    }
}
BENCHMARK(BM_FileSeekWriteFlush);

void BM_NvmStoreWriteThrough4Bytes(benchmark::State& state)
{
    zg_test::TempDir dir("bench_nvm");
    Context context;
    auto nvm = make<Meridan_NMS::Component__NVM_OTP, Meridan_NMS::NVM_OTP_ComponentFactoryClass>(
        "bench:nvm", context, zg::Params{{"raw_image", dir.file("image.bin")}});
    Master master;
    master.connect(nvm->getPort("wendra"));
    runStores(state, master, 0x100);
    nvm->controlPort().terminate();
}
BENCHMARK(BM_NvmStoreWriteThrough4Bytes);

/// Toggles input 0 of `inputs` joined drivers (one output change each).
template <class Component, class Factory>
void runInputChanges(benchmark::State& state, int inputs)
{
    Context context;
    auto gate = make<Component, Factory>("bench:gate", context);
    std::deque<zg::Signal> drivers(static_cast<std::size_t>(inputs));
    for (int i = 0; i < inputs; ++i)
        zg::Port::connectToWithResult(&drivers[static_cast<std::size_t>(i)], &gate->input[i]);
    zg::Signal sink;
    sink.setValue.bind(nullptr, [](void*, zg::Signal::State) {});
    zg::Port::connectToWithResult(&gate->output, &sink);
    bool set = false;
    for (auto _ : state) {
        set = !set;
        drivers[0].setValue(set ? zg::Signal::Set : zg::Signal::Clear);
    }
}

void BM_OrGateInputChange(benchmark::State& state)
{
    runInputChanges<Meridan_NMS::Component__WideOrGate, Meridan_NMS::WideOrGate_ComponentFactoryClass>(
        state, Meridan_NMS::Component__WideOrGate::kInputs);
}
BENCHMARK(BM_OrGateInputChange);

void BM_CollatorInputChange(benchmark::State& state)
{
    runInputChanges<Meridan_NMS::Component__Halvo_SE_Interrupt_Collator,
                    Meridan_NMS::Halvo_SE_Interrupt_Collator_ComponentFactoryClass>(
        state, Meridan_NMS::Component__Halvo_SE_Interrupt_Collator::kInputs);
}
BENCHMARK(BM_CollatorInputChange);

}  // namespace secure_enclave_bench
