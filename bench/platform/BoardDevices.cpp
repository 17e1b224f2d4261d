// The board's memories, each beside its floor in the same binary (tracing
// off):
//   BM_DecodedMemoryRead4Bytes, the floor of the RAM: a memory-mode bus slave
//     behind a bus decoder;
//   BM_RAMDeviceRead4Bytes: the same read of a RAM device behind the same
//     decoder (goal: at most 1.05 times the floor);
//   BM_FlashArrayRead4Bytes: an array read of a NOR flash behind the same
//     decoder, beside the RAM read (goal: at most 1.1 times the RAM read);
//   BM_GzreadImage64MiB, the floor of the loader: gzread of a 64 MiB gzip
//     image into a buffer;
//   BM_LoadImage64MiB: the flash loader filling a 64 MiB flash from the same
//     file (goal: at least 0.8 of the floor's rate).

#include "Framework/pv/routing/BusDecoderFactory.h"
#include "Framework/zg/parameters/Params.h"
#include "models/flash_loader/FlashLoaderComponentFactory.h"
#include "models/flash_loader/FlashLoaderImpl.h"
#include "platform/board_devices/IntelStrataFlashJ3.h"
#include "platform/board_devices/RAMDevice.h"
#include "platform/host_blocks/HostBlockSupport.h"

#include "bench/models/ModelsFloor.h"
#include "tests/support/TempDir.h"

#include <vector>
#include <zlib.h>

namespace board_devices_bench {

using models_bench::Context;
using models_bench::makeMemory;
using models_bench::Master;

constexpr std::uint64_t kWindow = 0x100000;
constexpr std::uint64_t kImageSize = 64 << 20;

template <class Component, class Factory>
std::unique_ptr<Component> make(char const* name, Context& context, zg::Params const& params)
{
    zg::ComponentFactory* const factory = Factory::create();
    std::unique_ptr<Component> component(static_cast<Component*>(factory->instantiate(name, &context.context, params)));
    factory->dereference();
    component->controlPort().configure(zg::Params());
    component->controlPort().init();
    component->controlPort().reset(0);
    return component;
}

/// Reads at `address` of `target` behind a bus decoder that maps its first
/// window.
void readBehindDecoder(benchmark::State& state, Context& context, zg::Port& target)
{
    zg::ComponentFactory* const factory = pv::BusDecoderFactory::create();
    std::unique_ptr<zg::ComponentBase> decoder(factory->instantiate("bench:decoder", &context.context, zg::Params()));
    factory->dereference();
    host_blocks::mapDecoderRange(*decoder->getPort("wendra_m_range"), 0, kWindow - 1, 0, kWindow - 1, target);
    Master master;
    master.connect(decoder->getPort("wendra_s"));
    master.run(state, 0x800);
}

void BM_DecodedMemoryRead4Bytes(benchmark::State& state)
{
    Context context;
    std::unique_ptr<pv::BusSlave> memory = makeMemory("bench:ram", kWindow);
    readBehindDecoder(state, context, memory->wendra_s);
}
BENCHMARK(BM_DecodedMemoryRead4Bytes);

void BM_RAMDeviceRead4Bytes(benchmark::State& state)
{
    Context context;
    auto ram = make<Meridan_NMS::Component__RAMDevice, Meridan_NMS::RAMDevice_ComponentFactoryClass>(
        "bench:ram", context, zg::Params{{"size", std::to_string(kWindow)}});
    readBehindDecoder(state, context, ram->wendra);
    ram->controlPort().terminate();
}
BENCHMARK(BM_RAMDeviceRead4Bytes);

void BM_FlashArrayRead4Bytes(benchmark::State& state)
{
    Context context;
    auto flash =
        make<Meridan_NMS::Component__IntelStrataFlashJ3, Meridan_NMS::IntelStrataFlashJ3_ComponentFactoryClass>(
            "bench:flash", context, zg::Params{{"size", std::to_string(kWindow)}});
    readBehindDecoder(state, context, flash->wendra);
    flash->controlPort().terminate();
}
BENCHMARK(BM_FlashArrayRead4Bytes);

/// A 64 MiB gzip image of varied bytes, made once.
std::string const& image()
{
    static zg_test::TempDir dir("bench_flash_image");
    static std::string const path = [] {
        std::string const file = dir.path() + "/image.gz";
        gzFile out = gzopen(file.c_str(), "wb");
        std::vector<std::uint8_t> chunk(1 << 20);
        for (std::uint64_t done = 0; done < kImageSize; done += chunk.size()) {
            for (std::size_t i = 0; i < chunk.size(); ++i)
                chunk[i] = static_cast<std::uint8_t>(((done + i) * 7 + (done + i) / 4096) % 251);
            gzwrite(out, chunk.data(), static_cast<unsigned>(chunk.size()));
        }
        gzclose(out);
        return file;
    }();
    return path;
}

void BM_GzreadImage64MiB(benchmark::State& state)
{
    std::string const& file = image();
    std::vector<std::uint8_t> buffer(kImageSize);
    for (auto _ : state) {
        gzFile in = gzopen(file.c_str(), "rb");
        std::uint64_t done = 0;
        int got = 0;
        while (done < kImageSize && (got = gzread(in, buffer.data() + done, 1u << 20)) > 0)
            done += static_cast<std::uint64_t>(got);
        gzclose(in);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kImageSize));
}
BENCHMARK(BM_GzreadImage64MiB)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LoadImage64MiB(benchmark::State& state)
{
    std::string const& file = image();
    Context context;
    auto flash =
        make<Meridan_NMS::Component__IntelStrataFlashJ3, Meridan_NMS::IntelStrataFlashJ3_ComponentFactoryClass>(
            "bench:flash", context, zg::Params{{"size", std::to_string(kImageSize)}});
    std::unique_ptr<zg::Component> loader(
        FlashLoaderComponentFactory::createComponent("bench:loader", &context.context, zg::Params{{"fname", file}}));
    zg::ZGControlProtocol quiet;
    quiet.message.bind(&quiet, [](void*, std::string const&, int) {});
    zg::Port::connectToWithResult(&quiet, &loader->getControlPort());
    zg::Port::connectToWithResult(loader->getPort("flash_device0"), flash->getPort("flashloader"));
    // One load first, so that the flash's storage pages exist as the floor's
    // buffer does: the timed loads measure the transfer, not the allocation.
    auto& impl = static_cast<FlashLoaderImpl&>(*loader);
    impl.load();
    for (auto _ : state)
        impl.load();
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kImageSize));
    loader.reset();
    flash->controlPort().terminate();
}
BENCHMARK(BM_LoadImage64MiB)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace board_devices_bench
