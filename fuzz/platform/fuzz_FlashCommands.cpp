// The NOR flash's command machine driven by guest traffic. The first input
// byte sets the configuration: bit 0 model_blocklock, bit 1
// enable_read_status_logic, bit 2 unphysical_writes off, bit 3 a size of one
// and a half blocks (a fatal size message, kept by the receiver), bits 6:4
// the diagnostic level. The rest is a run of accesses, each one byte (bit 0
// write, bits 3:1 the width as log2 of bytes, bit 4 a debug access), a
// 24-bit little-endian offset taken modulo the size, then for a write eight
// data bytes. The sanitizers catch any access outside the storage or the
// lock array.

#include "Framework/pv/masters/TransactionGenerator.h"
#include "Framework/pv/masters/TransactionGeneratorFactory.h"
#include "Framework/zg/objects/ZGControlProtocol.h"
#include "Framework/zg/parameters/Params.h"
#include "platform/board_devices/IntelStrataFlashJ3.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    if (size == 0)
        return 0;
    std::uint8_t const flags = data[0];
    std::uint64_t const flashSize = (flags & 8) != 0 ? 0x60000 : 0x80000;
    zg::Params const params{{"size", std::to_string(flashSize)},
                            {"model_blocklock", (flags & 1) != 0 ? "true" : "false"},
                            {"enable_read_status_logic", (flags & 2) != 0 ? "true" : "false"},
                            {"unphysical_writes", (flags & 4) != 0 ? "false" : "true"},
                            {"diagnostics", std::to_string(((flags >> 4) & 7) % 5)}};
    zg::ComponentFactory* const factory = Meridan_NMS::IntelStrataFlashJ3_ComponentFactoryClass::create();
    std::unique_ptr<Meridan_NMS::Component__IntelStrataFlashJ3> flash(
        static_cast<Meridan_NMS::Component__IntelStrataFlashJ3*>(factory->instantiate("fuzz:flash", nullptr, params)));
    factory->dereference();
    zg::ZGControlProtocol receiver;
    receiver.message.bind(&receiver, [](void*, std::string const&, int) {});
    zg::Port::connectToWithResult(&receiver, &flash->controlPort());
    flash->controlPort().configure(zg::Params());
    flash->controlPort().init();
    flash->controlPort().reset(0);

    {
        pv::BusMasterImpl master("fuzz:master", nullptr);
        zg::Port::connectToWithResult(&master.wendra_m, flash->getPort("wendra"));
        pv::TransactionGenerator* const generator = master.control.createTransactionGenerator();
        std::size_t at = 1;
        while (at + 4 <= size) {
            std::uint8_t const op = data[at];
            std::uint64_t const offset =
                (data[at + 1] | data[at + 2] << 8 | static_cast<std::uint64_t>(data[at + 3]) << 16) % flashSize;
            at += 4;
            std::int32_t const log2Size = (op >> 1) & 7;
            bool const debug = (op & 0x10) != 0;
            std::uint8_t status = 0;
            std::uint64_t value[2] = {};
            if ((op & 1) != 0) {
                if (at + 8 > size)
                    break;
                for (int i = 0; i < 8; ++i)
                    value[0] |= static_cast<std::uint64_t>(data[at + i]) << (8 * i);
                at += 8;
                generator->write(offset, log2Size > 4 ? 4 : log2Size, value, debug, &status);
            } else {
                generator->read(offset, log2Size > 4 ? 4 : log2Size, value, debug, &status);
            }
        }
    }
    flash->controlPort().terminate();
    return 0;
}
