// The external system's serial port and its telnet terminal as software and a
// debugger meet them, for clients run by Python: elaborates the test top
// through the engine with the terminal's client start off, its port chosen by
// the host (start port 0) and the port enabled, turns the port's FIFOs on,
// runs the simulation and prints "= port <n>" once the terminal listens.
// Then it reads commands from standard input, one per line, and answers each
// with a line beginning "= " (the platform's own messages share the stream):
//   write <hex>         writes each byte to UARTDR through the core's memory
//                       space, as its software would; "= written"
//   read <n> <ms>       reads UARTDR while UARTFR shows data, until n bytes
//                       came or ms passed; "= bytes <hex>"
//   mode                "= running" or "= stopped"
//   waitstop <ms>       waits up to ms for the run to stop; then as mode
//   run                 continues the run; "= running"
//   quit
// Every register access goes through the debugger interface while the
// simulation runs: the engine carries it to the simulation thread between
// two steps. Characters from the client reach the port only at its character
// timer, so the run never stops for them.

#include "Framework/zg/interfaces/VOKA.h"

#include "tests/platform/external_system/support/EngineMain.h"
#include "tests/support/HexText.h"
#include "tests/support/NamedRegisters.h"
#include "tests/support/WaitForExecMode.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>

namespace {

constexpr std::uint64_t kUart = 0x40002000;
constexpr std::uint64_t kData = kUart + 0x000;
constexpr std::uint64_t kFlags = kUart + 0x018;
constexpr std::uint64_t kLineControl = kUart + 0x02C;
constexpr std::uint32_t kReceiveEmpty = 0x10;
// 8 data bits, FIFOs on: a client's burst waits in the receive FIFO.
constexpr std::uint32_t kEightBitsFifos = 0x70;

/// The core's memory space: its bus master into the external system.
class CoreBus
{
public:
    explicit CoreBus(vexal::VOKA* core) : core_(core) {}

    bool write(std::uint64_t address, std::uint32_t value)
    {
        std::uint8_t bytes[4];
        for (unsigned i = 0; i < 4; ++i)
            bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
        std::uint32_t done = 0;
        return core_->VOKAMemWrite(at(address), 1, 4, bytes, &done, true) == vexal::VOKA_STATUS_OK && done == 1;
    }
    bool read(std::uint64_t address, std::uint32_t& value)
    {
        std::uint8_t bytes[4] = {};
        std::uint32_t done = 0;
        if (core_->VOKAMemRead(at(address), 1, 4, bytes, &done, true) != vexal::VOKA_STATUS_OK || done != 1)
            return false;
        value = 0;
        for (unsigned i = 0; i < 4; ++i)
            value |= std::uint32_t{bytes[i]} << (8 * i);
        return true;
    }

private:
    static vexal::VOKAAddrComplete_t at(std::uint64_t address)
    {
        vexal::VOKAAddrComplete_t where{};
        where.location.addr = address;
        return where;
    }

    vexal::VOKA* core_;
};

void answer(std::string const& text)
{
    std::printf("= %s\n", text.c_str());
    std::fflush(stdout);
}

bool running(vexal::VOKA& top)
{
    std::uint32_t mode = vexal::VOKA_EXECMODE_Stop;
    return top.VOKAExecGetMode(&mode) == vexal::VOKA_STATUS_OK && mode == vexal::VOKA_EXECMODE_Run;
}

/// The terminal's listening port; 0 when it did not listen within 30 s.
std::uint16_t waitForPort(vexal::VOKA& terminal)
{
    auto const giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < giveUp) {
        std::uint64_t const port = zg_test::readRegister(terminal, "Default", "Port").value_or(0);
        if (port != 0)
            return static_cast<std::uint16_t>(port);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return 0;
}

}  // namespace

int main()
{
    extsys_engine::Session session({{"extsys.extsys_terminal.start_telnet", "false"},
                                    {"extsys.extsys_terminal.start_port", "0"},
                                    {"extsys.uart0.uart_enable", "true"}});
    vexal::VOKA* const top = session.ready() ? session.target(session.targets.front().instanceName) : nullptr;
    vexal::VOKA* const core = session.target("extsys.cpu");
    vexal::VOKA* const terminal = session.target("extsys.extsys_terminal");
    if (top == nullptr || core == nullptr || terminal == nullptr ||
        !zg_test::waitForExecMode(top, vexal::VOKA_EXECMODE_Stop)) {
        answer("error: the test top did not elaborate");
        return 1;
    }
    CoreBus bus(core);
    std::uint16_t const port = waitForPort(*terminal);
    if (port == 0 || !bus.write(kLineControl, kEightBitsFifos) || top->VOKAExecContinue() != vexal::VOKA_STATUS_OK) {
        answer("error: the terminal or the port did not start");
        return 1;
    }
    answer("port " + std::to_string(port));

    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream in(line);
        std::string command;
        in >> command;
        if (command == "write") {
            std::string hex;
            in >> hex;
            bool ok = true;
            for (std::size_t i = 0; ok && i + 1 < hex.size(); i += 2)
                ok = bus.write(kData, static_cast<std::uint32_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
            answer(ok ? "written" : "error: a write was refused");
        } else if (command == "read") {
            unsigned count = 0;
            unsigned ms = 0;
            in >> count >> ms;
            std::string bytes;
            bool ok = true;
            auto const giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
            while (ok && bytes.size() < count && std::chrono::steady_clock::now() < giveUp) {
                std::uint32_t flags = 0;
                std::uint32_t data = 0;
                ok = bus.read(kFlags, flags);
                if (ok && (flags & kReceiveEmpty) != 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                else if (ok && (ok = bus.read(kData, data)))
                    bytes += static_cast<char>(data & 0xFF);
            }
            answer(ok ? "bytes " + zg_test::hexOf(bytes) : "error: a read was refused");
        } else if (command == "mode") {
            answer(running(*top) ? "running" : "stopped");
        } else if (command == "waitstop") {
            unsigned ms = 0;
            in >> ms;
            auto const giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
            while (running(*top) && std::chrono::steady_clock::now() < giveUp)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            answer(running(*top) ? "running" : "stopped");
        } else if (command == "run") {
            answer(top->VOKAExecContinue() == vexal::VOKA_STATUS_OK ? "running" : "error: the run did not continue");
        } else if (command == "quit") {
            break;
        } else {
            answer("unknown");
        }
    }
    return 0;
}
