#ifndef MODELS_TERMINAL_TELNETTERMINAL_H
#define MODELS_TERMINAL_TELNETTERMINAL_H

#include "models/terminal/RawTerminal.h"
#include "models/terminal/TelnetIO.h"
#include "models/terminal/TelnetTerminal_VOKA.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zg {
class Params;
class SimulationContext;
}  // namespace zg

/// The argument list that starts a telnet client for port: `xterm -e telnet
/// localhost <port>`, unless terminalCommand holds "%port". Then it is split
/// at blanks into words, and its first "%port" and first "%title" are
/// replaced inside their words by the port and the title; the title stays
/// one argument, whatever characters it holds.
std::vector<std::string> telnetClientCommand(std::uint16_t port, std::string const& title,
                                             std::string const& terminalCommand);

/// A raw terminal with its parameters, telnet option negotiation when a
/// client connects, a telnet client started on the host at the first use of
/// the serial port, and a debug view with the register "Port".
class TelnetTerminal : public RawTerminal
{
public:
    TelnetTerminal(std::string const& instanceName, zg::SimulationContext* context, zg::Params const& params);
    ~TelnetTerminal() override;

    void transmitByte(unsigned short data) override;
    unsigned short receiveByte() override;

    /// The listening port as 16 bits, least significant byte first.
    static std::uint32_t readPortRegister(void* self, std::uint32_t id, void* data, std::uint32_t capacity,
                                          bool sideEffects);
    /// The port cannot be set: refused with ArgNotSupported.
    static std::uint32_t writePortRegister(void* self, std::uint32_t id, void const* data, bool sideEffects);

    TelnetTerminal_VOKA& view() { return *view_; }

private:
    /// Once, at the first use of the serial port: starts the client unless
    /// one is connected, start_telnet is false or the terminal has no port.
    /// Failures are silent.
    void launchClient();

    bool telnetMode_ = false;
    bool startTelnet_ = true;
    std::string terminalCommand_;
    bool clientLaunched_ = false;
    std::unique_ptr<TelnetIO> telnetIO_;
    std::unique_ptr<TelnetTerminal_VOKA> view_;
};

#endif
