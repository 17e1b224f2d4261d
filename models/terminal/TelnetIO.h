#ifndef MODELS_TERMINAL_TELNETIO_H
#define MODELS_TERMINAL_TELNETIO_H

#include "Framework/zg/support/OSSocket.h"
#include "models/terminal/SocketIO.h"
#include "models/terminal/TelnetNegotiation.h"

#include <cstddef>
#include <cstdint>

class RawTerminal;

/// The telnet terminal's connection handler. In telnet mode a new client is
/// sent the option offers before any data, and its answers are taken out of
/// what it sends (TelnetNegotiation); nothing waits for them, so the worker
/// goes on serving the connection, a newcomer and a stop meanwhile. In both
/// modes the terminal's flow control is enabled once a client is connected.
/// Every call comes from the worker thread.
class TelnetIO : public SocketIO::EventHandler
{
public:
    /// Installs itself in the terminal's socket I/O; the terminal must
    /// outlive it.
    explicit TelnetIO(RawTerminal& terminal);
    /// Installs the base handler again.
    ~TelnetIO() override;
    TelnetIO(TelnetIO const&) = delete;
    TelnetIO& operator=(TelnetIO const&) = delete;

    /// Before the worker starts.
    void setNegotiate(bool negotiate) { negotiate_ = negotiate; }

    void connected(os_socket_t socket) override;
    void disconnected() override;
    std::size_t filterReceived(std::uint8_t* buffer, std::size_t length) override;
    std::size_t heldBack() const override;
    std::size_t releaseHeld(std::uint8_t* out, bool receiving, bool ended) override;

private:
    RawTerminal& terminal_;
    bool negotiate_ = true;
    TelnetNegotiation negotiation_;
};

#endif
