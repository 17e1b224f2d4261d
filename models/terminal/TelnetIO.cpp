#include "models/terminal/TelnetIO.h"

#include "models/terminal/RawTerminal.h"

TelnetIO::TelnetIO(RawTerminal& terminal) : terminal_(terminal)
{
    terminal_.socketIO().setHandler(this);
}

TelnetIO::~TelnetIO()
{
    terminal_.socketIO().setHandler(nullptr);
}

void TelnetIO::connected(os_socket_t socket)
{
    negotiation_.reset();
    if (negotiate_) {
        // A new connection's send buffer is empty: the offers go out whole
        // unless the connection has failed already, and then no answer can
        // come. How the client answers is not acted on: it gets the data
        // whatever it does.
        auto const& offers = TelnetNegotiation::offers();
        std::size_t sent = 0;
        if (os_socket_send(socket, offers.data(), offers.size(), &sent) == os_socket_ok && sent == offers.size())
            negotiation_.start(TelnetNegotiation::Clock::now());
    }
    terminal_.setCTSFlowControl(true);
}

void TelnetIO::disconnected()
{
    negotiation_.reset();
}

std::size_t TelnetIO::filterReceived(std::uint8_t* buffer, std::size_t length)
{
    return negotiation_.filter(buffer, length);
}

std::size_t TelnetIO::heldBack() const
{
    return negotiation_.held();
}

std::size_t TelnetIO::releaseHeld(std::uint8_t* out, bool receiving, bool ended)
{
    if (ended)
        return negotiation_.finish(out);
    if (!negotiation_.awaiting())
        return 0;
    return negotiation_.advance(TelnetNegotiation::Clock::now(), receiving, out);
}
