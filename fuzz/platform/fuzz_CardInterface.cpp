// The memory card interface with its card on a small image, driven by guest
// register traffic. The first input byte sets the configuration: bit 0 an SD
// card (else SDHC), bit 1 timed blocks (no fast access; the blocks then never
// come, as nothing runs the card's timer), bit 2 sector addressing forced,
// bit 3 an SDHC image that is not a multiple of 512 KiB with padding on,
// bits 6:4 the card's diagnostic level. The rest is a run of accesses of
// the 4 KiB window, each one byte (bit 0 write, bits 2:1 the width as log2
// of bytes), a 16-bit little-endian offset taken modulo 4 KiB, then for a
// write four data bytes. The image (256 KiB) is made afresh for every input
// and mapped in at most two windows of 64 KiB, so that transfers across it
// evict windows. The sanitizers catch any access outside the image or a
// block; one through a block whose window was evicted faults.

#include "Framework/pv/masters/TransactionGenerator.h"
#include "Framework/pv/masters/TransactionGeneratorFactory.h"
#include "Framework/zg/objects/ZGControlProtocol.h"
#include "Framework/zg/parameters/Params.h"
#include "platform/board_devices/MMC.h"
#include "platform/board_devices/QD68_MCI.h"

#include "tests/support/ManualScheduler.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestSimulationContext.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

/// A component made by Factory in `context`, its messages dropped.
template <class Component, class Factory>
std::unique_ptr<Component> make(char const* name, zg::SimulationContext* context, zg::Params const& params,
                                zg::ZGControlProtocol& receiver)
{
    zg::ComponentFactory* const factory = Factory::create();
    std::unique_ptr<Component> component(static_cast<Component*>(factory->instantiate(name, context, params)));
    factory->dereference();
    zg::Port::connectToWithResult(&receiver, &component->controlPort());
    return component;
}

void start(FennickComponent& component)
{
    component.controlPort().configure(zg::Params());
    component.controlPort().init();
    component.controlPort().reset(0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    if (size == 0)
        return 0;
    static zg_test::TempDir const dir("fuzz_card");
    std::string const image = dir.file("image");
    std::uint8_t const flags = data[0];
    bool const sd = (flags & 1) != 0;
    bool const unpadded = !sd && (flags & 8) != 0;
    {
        std::vector<char> bytes(unpadded ? 0x40200 : 0x40000);
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<char>((i * 7 + 3) % 251);
        std::FILE* file = std::fopen(image.c_str(), "wb");
        if (file == nullptr)
            return 0;
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
    zg::Params const cardParams{{"p_mmc_file", image},
                                {"card_type", sd ? "SD" : "SDHC"},
                                {"p_fast_access", (flags & 2) != 0 ? "false" : "true"},
                                {"force_sector_addressing", (flags & 4) != 0 ? "true" : "false"},
                                {"support_unpadded_images", unpadded ? "true" : "false"},
                                {"diagnostics", std::to_string(((flags >> 4) & 7) % 5)}};

    zg_test::ManualScheduler scheduler;
    zg_test::TestSimulationContext context;
    context.components().registerComponent("scheduler", &scheduler);
    zg::ZGControlProtocol receiver;
    receiver.message.bind(&receiver, [](void*, std::string const&, int) {});
    {
        auto card = make<Meridan_NMS::Component__MMC, Meridan_NMS::MMC_ComponentFactoryClass>("fuzz:card", &context,
                                                                                              cardParams, receiver);
        auto mci = make<Meridan_NMS::Component__QD68_MCI, Meridan_NMS::QD68_MCI_ComponentFactoryClass>(
            "fuzz:mci", &context, zg::Params(), receiver);
        card->storeLimits = {0x10000, 2};
        zg::Port::connectToWithResult(mci->getPort("mmc_m"), card->getPort("mmc"));
        start(*card);
        start(*mci);
        {
            pv::BusMasterImpl master("fuzz:master", nullptr);
            zg::Port::connectToWithResult(&master.wendra_m, mci->getPort("wendra"));
            pv::TransactionGenerator* const generator = master.control.createTransactionGenerator();
            std::size_t at = 1;
            while (at + 3 <= size) {
                std::uint8_t const op = data[at];
                std::uint64_t const offset = (data[at + 1] | data[at + 2] << 8) % 0x1000;
                at += 3;
                std::int32_t const log2Size = (op >> 1) & 3;
                std::uint8_t status = 0;
                std::uint64_t value = 0;
                if ((op & 1) != 0) {
                    if (at + 4 > size)
                        break;
                    for (int i = 0; i < 4; ++i)
                        value |= static_cast<std::uint64_t>(data[at + i]) << (8 * i);
                    at += 4;
                    generator->write(offset, log2Size, &value, false, &status);
                } else {
                    generator->read(offset, log2Size, &value, false, &status);
                }
            }
        }
        mci->controlPort().terminate();
        card->controlPort().terminate();
    }
    context.components().unregisterComponent("scheduler");
    return 0;
}
