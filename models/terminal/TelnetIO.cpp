#include "models/terminal/TelnetIO.h"

#include "models/terminal/RawTerminal.h"

#include <algorithm>

namespace telnet {

int checkAnswer(std::uint8_t command, std::uint8_t option, std::uint8_t const* answer, std::size_t length)
{
    if (length < 1 || answer[0] != kIAC)
        return -4;
    int const reply = length >= 2 ? answer[1] : -1;
    switch (command) {
    case kWILL:
        if (reply != kDO)
            return -7;
        break;
    case kWONT:
        if (reply != kDONT)
            return -6;
        break;
    case kDO:
        if (reply != kWILL)
            return -5;
        break;
    case kDONT:
        if (reply != kWONT)
            return -5;
        break;
    default:
        break;
    }
    if (length < 3 || answer[2] != option)
        return -8;
    return 0;
}

}  // namespace telnet

namespace {

struct Offer
{
    std::uint8_t command;
    std::uint8_t option;
};

constexpr Offer kOffers[] = {
    {telnet::kDO, telnet::kSuppressGoAhead}, {telnet::kWILL, telnet::kSuppressGoAhead},
    {telnet::kDO, telnet::kBinary},          {telnet::kWILL, telnet::kBinary},
    {telnet::kWILL, telnet::kEcho},
};

}  // namespace

TelnetIO::TelnetIO(RawTerminal& terminal) : terminal_(terminal)
{
    os_socket_poller_create(&poller_);
    terminal_.socketIO().setHandler(this);
}

TelnetIO::~TelnetIO()
{
    terminal_.socketIO().setHandler(nullptr);
    os_socket_poller_destroy(poller_);
}

void TelnetIO::connected(os_socket_t socket)
{
    if (negotiate_) {
        // The outcome is not acted on: a client that answers otherwise, or
        // not at all, still gets the data.
        for (Offer const& offer : kOffers)
            negotiateOption(socket, offer.command, offer.option);
    }
    terminal_.setCTSFlowControl(true);
}

int TelnetIO::negotiateOption(os_socket_t socket, std::uint8_t command, std::uint8_t option)
{
    std::uint8_t const request[3] = {telnet::kIAC, command, option};
    std::size_t sent = 0;
    if (os_socket_send(socket, request, sizeof request, &sent) != os_socket_ok || sent < sizeof request)
        return -1;
    // What a client sends instead of an answer is its data, kept for the
    // UART: no more is read than the receive ring can take.
    SocketIO& io = terminal_.socketIO();
    std::size_t const room = static_cast<std::size_t>(std::min<std::int32_t>(3, io.receiveRing().freeSpace()));
    if (poller_ == nullptr || room == 0)
        return -2;
    os_socket_poller_clear(poller_);
    std::size_t const index = os_socket_poller_add_interest(poller_, socket, os_socket_ready_read);
    bool woken = false;
    if (os_socket_poller_wait(poller_, kAnswerWaitMs, &woken) != os_socket_ok ||
        os_socket_poller_ready(poller_, index) == 0)
        return -2;
    std::uint8_t answer[3] = {};
    std::size_t received = 0;
    os_socket_status const status = os_socket_receive(socket, answer, room, &received);
    if (status == os_socket_ok && received == 0)
        return -3;
    if (status != os_socket_ok)
        received = 0;
    if (received > 0 && answer[0] != telnet::kIAC)
        io.storeReceived(answer, received);
    return telnet::checkAnswer(command, option, answer, received);
}
