// The serial port for a client that shares none of its code (the Python test
// beside this file):
//   uart_python_helper echo IN OUT
//     input from the file IN, output to the file OUT: the software echoes
//     every received character, and once four character times pass without
//     input it transmits "XYZ" (once), the prompt the input file may wait for;
//     it stops after 400 idle character times.
//   uart_python_helper checkpoint FILE
//     a port with the receiver on and the transmitter off (control 0x201),
//     FIFOs on, "h" and "i" received and "o" waiting to be sent; its "root"
//     checkpoint stream written to FILE.
// Ends with status 0, or 1 with a reason on standard error.
#include "Framework/zg/interfaces/CheckpointInterface.h"

#include "tests/platform/external_system/UartRig.h"
#include "tests/support/MemoryStreamInterface.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

using namespace uart_test;

int echo(char const* in, char const* out)
{
    zg::Params p;
    p["in_file"] = in;
    p["out_file"] = out;
    UartRig uart(p, false);
    uart.write(CR, 0x301);
    uart.write(LCR_H, 0x70);
    int idle = 0;
    bool prompted = false;
    while (idle < 400) {
        uart.uart().characterTick();
        if ((uart.read(FR) & 0x10) == 0) {
            uart.write(DR, uart.read(DR) & 0xFF);
            idle = 0;
            continue;
        }
        if (++idle == 4 && !prompted) {
            prompted = true;
            uart.send("XYZ");
        }
    }
    return 0;
}

int checkpoint(char const* file)
{
    UartRig uart;
    uart.write(LCR_H, 0x70);
    uart.write(CR, 0x301);
    uart.peer.input = {'h', 'i'};
    uart.uart().characterTick();
    uart.uart().characterTick();
    uart.write(CR, 0x201);
    uart.send("o");
    cp_test::MemoryStreamInterface streams;
    auto* checkpoint = static_cast<cp::CheckpointInterface*>(
        uart.uart().getDebugView()->ObtainInterface("CheckpointInterface0", 0, nullptr));
    if (checkpoint == nullptr || !checkpoint->saveState(&streams) || streams.files.count("root") == 0) {
        std::fprintf(stderr, "no checkpoint stream \"root\"\n");
        return 1;
    }
    std::FILE* f = std::fopen(file, "wb");
    if (f == nullptr)
        return 1;
    std::string const& bytes = streams.files["root"];
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "echo") == 0)
        return echo(argv[2], argv[3]);
    if (argc == 3 && std::strcmp(argv[1], "checkpoint") == 0)
        return checkpoint(argv[2]);
    std::fprintf(stderr, "usage: uart_python_helper echo IN OUT | checkpoint FILE\n");
    return 1;
}
