// The flash loader reading an image file of any content (plain or gzip,
// whole or damaged) into two flashes of 256 KiB on ports 0 and 2: the
// sanitizers catch any byte handed to a flash beyond its storage.

#include "Framework/zg/objects/ZGControlProtocol.h"
#include "Framework/zg/parameters/Params.h"
#include "models/flash_loader/FlashLoaderComponentFactory.h"
#include "models/flash_loader/FlashLoaderImpl.h"
#include "platform/board_devices/IntelStrataFlashJ3.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    static std::string const path = "/tmp/fuzz_flash_loader_image." + std::to_string(getpid());
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    constexpr std::uint64_t kFlashSize = 0x40000;
    zg::Params const flashParams{{"size", std::to_string(kFlashSize)}};
    std::unique_ptr<Meridan_NMS::Component__IntelStrataFlashJ3> flashes[2];
    for (auto& flash : flashes) {
        zg::ComponentFactory* const factory = Meridan_NMS::IntelStrataFlashJ3_ComponentFactoryClass::create();
        flash.reset(static_cast<Meridan_NMS::Component__IntelStrataFlashJ3*>(
            factory->instantiate("fuzz:flash", nullptr, flashParams)));
        factory->dereference();
        flash->controlPort().configure(zg::Params());
        flash->controlPort().init();
    }
    std::unique_ptr<zg::Component> loader(
        FlashLoaderComponentFactory::createComponent("loader", nullptr, zg::Params{{"fname", path}}));
    zg::ZGControlProtocol receiver;
    receiver.message.bind(&receiver, [](void*, std::string const&, int) {});
    zg::Port::connectToWithResult(&receiver, &loader->getControlPort());
    for (int port = 0; port < 2; ++port)
        zg::Port::connectToWithResult(loader->getPort(port == 0 ? "flash_device0" : "flash_device2"),
                                      flashes[port]->getPort("flashloader"));
    static_cast<FlashLoaderImpl&>(*loader).load();
    loader.reset();
    // Terminate releases what configure and init made (the debug view).
    for (auto& flash : flashes)
        flash->controlPort().terminate();
    return 0;
}
