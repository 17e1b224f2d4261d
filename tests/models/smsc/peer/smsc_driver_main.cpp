// A scripted driver of the ethernet controller for tests run by Python peers.
//   udp <port>   with a host bridge and user-mode networking: ARP for the
//                gateway, then one UDP datagram to 127.0.0.1:<port> that must
//                come back. Prints "ok", or "FAIL: <why>" and exits 1.
//   script       the back end from TOVARO_SMSC_INTERFACE; reads commands from
//                standard input, one per line, and answers each on standard
//                output:
//                  send <hex>  sends the frame; "sent" or "no packet"
//                  recv <ms>   waits for a frame; "frame <status hex> <hex>"
//                              or "none"
//                  quit

#include "tests/models/smsc/peer/SMSCDriver.h"
#include "tests/support/GuestFrames.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

namespace {

using smsc_test::SMSCDriver;
using Bytes = SMSCDriver::Bytes;

constexpr guest::Mac kDriverMac = {0x52, 0x54, 0x00, 0x12, 0x34, 0x56};
constexpr std::uint32_t kGuest = guest::ip(172, 20, 51, 1);
constexpr std::uint32_t kGateway = guest::ip(172, 20, 51, 254);

int fail(char const* why)
{
    std::printf("FAIL: %s\n", why);
    std::fflush(stdout);
    return 1;
}

/// The first received frame that matches, within the time limit.
template <class Match>
std::optional<guest::Frame> awaitFrame(SMSCDriver& driver, Match match)
{
    auto const giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < giveUp) {
        auto const received = driver.await(std::chrono::milliseconds(200));
        if (!received)
            continue;
        guest::Frame const f = guest::parse(received->frame);
        if (f.valid && match(f))
            return f;
    }
    return std::nullopt;
}

int udpEcho(unsigned port)
{
    SMSCDriver driver(true);
    if (!driver.send(guest::ethernet(guest::kBroadcastMac, kDriverMac, 0x0806,
                                     guest::arp(1, kDriverMac, kGuest, guest::Mac{}, kGateway))))
        return fail("no packet for the ARP request");
    auto const arp = awaitFrame(driver, [](guest::Frame const& f) { return f.type == 0x0806 && f.arpOperation == 2; });
    if (!arp)
        return fail("no ARP reply");
    Bytes payload(300);
    for (std::size_t i = 0; i < payload.size(); ++i)
        payload[i] = static_cast<std::uint8_t>(i * 13 + 1);
    std::uint32_t const host = guest::ip(127, 0, 0, 1);
    Bytes const datagram = guest::ipv4(kGuest, host, 17, guest::udp(kGuest, host, 40000, port, payload));
    if (!driver.send(guest::ipFrame(datagram, arp->arpSenderMac, kDriverMac)))
        return fail("no packet for the datagram");
    auto const reply = awaitFrame(driver, [&](guest::Frame const& f) {
        return f.type == 0x0800 && f.protocol == 17 && f.sport == port && f.dport == 40000;
    });
    if (!reply)
        return fail("no echo");
    if (reply->data != payload || !reply->transportChecksumOk || reply->ipDst != kGuest)
        return fail("the echo differs");
    std::printf("ok\n");
    std::fflush(stdout);
    return 0;
}

Bytes fromHex(std::string const& text)
{
    Bytes bytes;
    for (std::size_t i = 0; i + 1 < text.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(std::stoul(text.substr(i, 2), nullptr, 16)));
    return bytes;
}

int script()
{
    SMSCDriver driver(false);
    std::string command;
    while (std::cin >> command) {
        if (command == "send") {
            std::string hex;
            std::cin >> hex;
            std::printf("%s\n", driver.send(fromHex(hex)) ? "sent" : "no packet");
        } else if (command == "recv") {
            unsigned ms = 0;
            std::cin >> ms;
            auto const received = driver.await(std::chrono::milliseconds(ms));
            if (!received) {
                std::printf("none\n");
            } else {
                std::printf("frame %04x ", received->status);
                for (std::uint8_t b : received->frame)
                    std::printf("%02x", b);
                std::printf("\n");
            }
        } else if (command == "quit") {
            break;
        }
        std::fflush(stdout);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string const mode = argc > 1 ? argv[1] : "";
    if (mode == "udp" && argc > 2)
        return udpEcho(static_cast<unsigned>(std::atoi(argv[2])));
    if (mode == "script")
        return script();
    std::fprintf(stderr, "usage: smsc_driver udp <port> | script\n");
    return 2;
}
