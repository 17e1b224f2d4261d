// The serial port's checkpoint restore: the input is the bytes of its "root"
// stream. A refused stream must leave the port as it was; an accepted one
// must leave FIFOs that the following traffic (characters each way, reads
// until empty) walks inside their arrays, which the sanitizers check.

#include "Framework/components/VOKABase.h"
#include "Framework/zg/interfaces/CheckpointInterface.h"

#include "tests/platform/external_system/UartRig.h"
#include "tests/support/MemoryStreamInterface.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    static uart_test::UartRig* uart = [] {
        auto* rig = new uart_test::UartRig();
        rig->write(uart_test::CR, 0x301);
        return rig;
    }();
    cp_test::MemoryStreamInterface streams;
    streams.files["root"] = std::string(reinterpret_cast<char const*>(data), size);
    auto* checkpoint = static_cast<cp::CheckpointInterface*>(
        uart->uart().getDebugView()->ObtainInterface("CheckpointInterface0", 0, nullptr));
    cp_test::MemoryStreamInterface before;
    checkpoint->saveState(&before);
    if (!checkpoint->restoreState(&streams)) {
        cp_test::MemoryStreamInterface after;
        checkpoint->saveState(&after);
        if (after.files != before.files)
            std::abort();
    }
    uart->peer.input = {'a', 'b'};
    uart->send("xy\n");
    for (int i = 0; i < 40 && (uart->read(uart_test::FR) & 0x10) == 0; ++i)
        uart->read(uart_test::DR);
    uart->take();
    uart->takeTrace();
    return 0;
}
