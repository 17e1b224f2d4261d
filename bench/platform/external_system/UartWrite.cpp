// A character written to the serial port beside its floor (tracing off):
//   BM_MemoryWrite4Bytes, the floor: a memory-mode bus slave written by the
//     same bus master;
//   BM_UartDataWrite: a data register write with untimed FIFOs, which moves
//     the character at once into a terminal that takes it (goal: at most 3
//     times the floor). The characters are printable and a line feed ends
//     every 64th, so that the line buffer is flushed as in a console.

#include "Framework/components/ports/GeneratedPorts.h"
#include "Framework/zg/objects/ZGControlProtocol.h"
#include "platform/external_system/QD62_Uart.h"

#include "bench/models/ModelsFloor.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <memory>

namespace uart_bench {

using models_bench::Context;
using models_bench::makeMemory;
using models_bench::Master;

/// Writes once (which builds the cached path), then once per iteration;
/// `value(i)` is the i-th word written.
template <class Value>
void writeLoop(benchmark::State& state, Master& master, std::uint64_t address, Value value)
{
    std::uint32_t data = value(0);
    if (!master.generator().write(address, 2, &data, false, nullptr))
        state.SkipWithError("the first write failed");
    std::uint32_t i = 0;
    for (auto _ : state) {
        data = value(++i);
        master.generator().write(address, 2, &data, false, nullptr);
    }
}

void BM_MemoryWrite4Bytes(benchmark::State& state)
{
    std::unique_ptr<pv::BusSlave> memory = makeMemory("bench:ram", 0x1000);
    Master master;
    master.connect(&memory->wendra_s);
    writeLoop(state, master, 0x0, [](std::uint32_t i) { return (i & 63) == 63 ? 10u : 0x41u + (i & 15); });
}
BENCHMARK(BM_MemoryWrite4Bytes);

void BM_UartDataWrite(benchmark::State& state)
{
    Context context;
    zg::ComponentFactory* const factory = Meridan_NMS::QD62_Uart_ComponentFactoryClass::create();
    std::unique_ptr<Meridan_NMS::Component__QD62_Uart> uart(static_cast<Meridan_NMS::Component__QD62_Uart*>(
        factory->instantiate("bench:uart", &context.context, zg::Params())));
    factory->dereference();
    std::uint64_t sent = 0;
    Meridan_NMS::SerialData_63 terminal;
    terminal.dataTransmit.bind(&sent, [](void* count, unsigned short) { ++*static_cast<std::uint64_t*>(count); });
    terminal.dataReceive.bind(&sent, [](void*) -> unsigned short { return 0x1000; });
    terminal.signalsSet.bind(&sent, [](void*, unsigned char) {});
    terminal.signalsGet.bind(&sent, [](void*) -> unsigned char { return 0x02; });
    zg::Port::connectToWithResult(&terminal, uart->getPort("serial_out"));
    zg::ZGControlProtocol parent;
    parent.message.bind(&sent, [](void*, std::string const&, int) {});
    zg::Port::connectToWithResult(&parent, &uart->controlPort());
    parent.configure(zg::Params());
    parent.init();
    parent.reset(0);
    Master master;
    master.connect(uart->getPort("wendra"));
    std::uint32_t control = 0x301;
    master.generator().write(0x030, 2, &control, false, nullptr);
    writeLoop(state, master, 0x0, [](std::uint32_t i) { return (i & 63) == 63 ? 10u : 0x41u + (i & 15); });
    if (sent == 0)
        state.SkipWithError("nothing reached the terminal");
    parent.terminate();
}
BENCHMARK(BM_UartDataWrite);

}  // namespace uart_bench
