#ifndef MODELS_TERMINAL_TELNETIO_H
#define MODELS_TERMINAL_TELNETIO_H

#include "Framework/zg/support/OSSocket.h"
#include "models/terminal/SocketIO.h"

#include <cstddef>
#include <cstdint>

class RawTerminal;

/// Telnet protocol codes the terminal negotiates with.
namespace telnet {
constexpr std::uint8_t kIAC = 255;
constexpr std::uint8_t kDONT = 254;
constexpr std::uint8_t kDO = 253;
constexpr std::uint8_t kWONT = 252;
constexpr std::uint8_t kWILL = 251;
constexpr std::uint8_t kBinary = 0;
constexpr std::uint8_t kEcho = 1;
constexpr std::uint8_t kSuppressGoAhead = 3;

/// How a client's answer to IAC command option reads: 0 when it is IAC, the
/// answering command and the option; -4 without IAC first, -5 to -7 for the
/// wrong answer to DO or DONT, WONT, WILL, -8 for another option. Missing
/// bytes count as wrong ones.
int checkAnswer(std::uint8_t command, std::uint8_t option, std::uint8_t const* answer, std::size_t length);
}  // namespace telnet

/// The telnet terminal's connection handler. In telnet mode a new client is
/// offered binary, echo and suppress-go-ahead before any data, each answer
/// awaited for up to kAnswerWaitMs; in both modes the terminal's flow control
/// is then enabled. Worker thread.
class TelnetIO : public SocketIO::EventHandler
{
public:
    /// Longest wait for each answer, in milliseconds.
    static constexpr int kAnswerWaitMs = 2000;

    /// Installs itself in the terminal's socket I/O; the terminal must
    /// outlive it.
    explicit TelnetIO(RawTerminal& terminal);
    /// Installs the base handler again.
    ~TelnetIO() override;
    TelnetIO(TelnetIO const&) = delete;
    TelnetIO& operator=(TelnetIO const&) = delete;

    void setNegotiate(bool negotiate) { negotiate_ = negotiate; }

    void connected(os_socket_t socket) override;

    /// Sends IAC command option and reads the answer: 0 for the expected
    /// one, -1 when the request could not be sent, -2 when no answer came in
    /// time (or the receive ring has no room for what may come instead), -3
    /// when the client closed, else as telnet::checkAnswer. Bytes that do not
    /// begin with IAC are the client's data and go to the receive ring.
    int negotiateOption(os_socket_t socket, std::uint8_t command, std::uint8_t option);

private:
    RawTerminal& terminal_;
    bool negotiate_ = true;
    os_socket_poller_t poller_ = nullptr;
};

#endif
