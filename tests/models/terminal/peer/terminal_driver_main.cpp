// A UART's side of a telnet terminal, for tests run by Python clients.
// Arguments: parameter=value pairs of the terminal (quiet false, start_telnet
// false and start_port 0 unless given). Prints "port <n>" once listening,
// then reads commands from standard input, one per line, and answers each:
//   send <hex>        sends the bytes as the UART does; "sent"
//   fill <n> <byte>   sends n copies of the byte; "sent"
//   recv <n> <ms>     reads up to n bytes, waiting up to ms; "bytes <hex>"
//   signals           "signals <hex>" of the modem signals
//   connected         "connected 0|1"
//   waiting           "waiting <n>": bytes of the client's in the receive ring
//   quit

#include "tests/models/terminal/TerminalRig.h"
#include "tests/support/HexText.h"

#include <chrono>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>

int main(int argc, char** argv)
{
    terminal_test::Entries entries{{"quiet", "false"}};
    for (int i = 1; i < argc; ++i) {
        std::string const argument = argv[i];
        std::size_t const equals = argument.find('=');
        if (equals != std::string::npos)
            entries.emplace_back(argument.substr(0, equals), argument.substr(equals + 1));
    }
    terminal_test::TerminalRig rig(entries);
    std::printf("port %u\n", static_cast<unsigned>(rig.port()));
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream in(line);
        std::string command;
        in >> command;
        if (command == "send") {
            std::string hex;
            in >> hex;
            for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
                rig.uart.dataTransmit(static_cast<unsigned short>(std::stoul(hex.substr(i, 2), nullptr, 16)));
            std::printf("sent\n");
        } else if (command == "fill") {
            unsigned count = 0;
            unsigned byte = 0;
            in >> count >> byte;
            for (unsigned i = 0; i < count; ++i)
                rig.uart.dataTransmit(static_cast<unsigned short>(byte));
            std::printf("sent\n");
        } else if (command == "recv") {
            unsigned count = 0;
            unsigned ms = 0;
            in >> count >> ms;
            std::string bytes;
            auto const giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
            while (bytes.size() < count && std::chrono::steady_clock::now() < giveUp) {
                unsigned short const value = rig.uart.dataReceive();
                if (value == 0x1000)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                else
                    bytes += static_cast<char>(value);
            }
            std::printf("bytes %s\n", zg_test::hexOf(bytes).c_str());
        } else if (command == "signals") {
            std::printf("signals %02x\n", static_cast<unsigned>(rig.uart.signalsGet()));
        } else if (command == "connected") {
            std::printf("connected %d\n", rig.terminal->socketIO().isConnected() ? 1 : 0);
        } else if (command == "waiting") {
            std::printf("waiting %d\n", static_cast<int>(rig.terminal->socketIO().receiveRing().fill()));
        } else if (command == "quit") {
            break;
        } else {
            std::printf("unknown\n");
        }
        std::fflush(stdout);
    }
    return 0;
}
