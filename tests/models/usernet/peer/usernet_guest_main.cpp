// The scripted guest for the tests with real peers (Python standard-library
// servers and clients) and for the packet dump read by Debian's tshark.
//
// Usage: usernet_guest <mode> ...
//   tcp <port> <bytes>       connects to 127.0.0.1:<port> (an echo server),
//                            sends <bytes> bytes, expects them back, closes
//   udp <port>               one datagram to 127.0.0.1:<port>, expects it back
//   dns <resolv.conf>        a query to the gateway's port 53, answered by
//                            the name server the file names
//   forward                  prints "forward-port <port>" and echoes one
//                            forwarded connection to guest port 7
//   urgent <port>            connects to 127.0.0.1:<port>, which sends "ab",
//                            then "U" as urgent data, then resets; the guest
//                            answers "1" after "ab" and "2" after the urgent
//                            byte, then waits for the reset
//   dump <resolv.conf> <tcp port> <udp port>
//                            ARP, DHCP, ping, UDP and TCP for the dump
// Prints "ok" and exits 0, or prints "FAIL: <why>" and exits 1.

#include "tests/models/usernet/peer/ScriptedGuest.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace usernet_test;

int fail(char const* why)
{
    std::printf("FAIL: %s\n", why);
    std::fflush(stdout);
    return 1;
}

Bytes pattern(std::size_t n)
{
    Bytes b(n);
    std::uint32_t x = 12345;
    for (std::size_t i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        b[i] = static_cast<std::uint8_t>(x >> 16);
    }
    return b;
}

bool prepare(ScriptedGuest& g)
{
    return g.start() && g.arp() && g.dhcp(Bytes{1, 3, 6, 28, 119}).has_value();
}

int tcpEcho(unsigned port, std::size_t bytes)
{
    ScriptedGuest g("", "/nonexistent");
    if (!prepare(g))
        return fail("no address");
    GuestTcp c(g, guest::ip(127, 0, 0, 1), 40001, port, 0x10000000);
    if (!c.connect())
        return fail("no connection");
    Bytes const data = pattern(bytes);
    c.write(data);
    c.close();
    if (!c.run([&] { return c.finReceived && c.allAcknowledged() && c.received.size() >= data.size(); }))
        return fail("exchange did not end");
    if (c.received != data)
        return fail("echo differs");
    return 0;
}

int udpEcho(unsigned port)
{
    ScriptedGuest g("", "/nonexistent");
    if (!prepare(g))
        return fail("no address");
    Bytes const payload = pattern(1200);
    auto reply = g.udp(guest::ip(127, 0, 0, 1), port, payload);
    if (!reply || reply->data != payload || reply->ipSrc != guest::ip(127, 0, 0, 1) || reply->sport != port ||
        !reply->transportChecksumOk)
        return fail("no echo");
    return 0;
}

int dns(std::string const& resolvConf)
{
    ScriptedGuest g("", resolvConf);
    if (!prepare(g))
        return fail("no address");
    Bytes const query = {0x12, 0x34, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 4, 'h', 'o', 's', 't', 0, 0, 1, 0, 1};
    auto reply = g.udp(g.gateway, 53, query, 5353);
    if (!reply)
        return fail("no answer");
    if (reply->ipSrc != g.gateway || reply->sport != 53)
        return fail("answer not from the gateway");
    if (reply->data.size() < 2 || reply->data[0] != 0x12 || reply->data[1] != 0x34)
        return fail("not the answer to the query");
    return 0;
}

int forward()
{
    ScriptedGuest g("0=7", "/nonexistent");
    if (!prepare(g))
        return fail("no address");
    std::printf("forward-port %s\n", g.net.actualPorts().substr(0, g.net.actualPorts().find('=')).c_str());
    std::fflush(stdout);
    GuestTcp c(g, 0, 7, 0, 0x20000000);
    if (!c.accept())
        return fail("no forwarded connection");
    std::size_t echoed = 0;
    bool const served = c.run(
        [&] {
            if (c.received.size() > echoed) {
                c.write(Bytes(c.received.begin() + static_cast<long>(echoed), c.received.end()));
                echoed = c.received.size();
            }
            if (c.finReceived)
                c.close();
            return c.finReceived && c.allAcknowledged();
        },
        60000);
    return served ? 0 : fail("forwarded exchange did not end");
}

int urgentThenReset(unsigned port)
{
    ScriptedGuest g("", "/nonexistent");
    if (!prepare(g))
        return fail("no address");
    GuestTcp c(g, guest::ip(127, 0, 0, 1), 40003, port, 0x40000000);
    if (!c.connect())
        return fail("no connection");
    bool toldBytes = false;
    bool toldUrgent = false;
    // After its last answer the guest only waits: it sends nothing that a
    // stack which forgot the connection would answer with a reset.
    bool const reset = c.run(
        [&] {
            if (!toldBytes && c.received.size() >= 2) {
                c.write(Bytes{'1'});
                toldBytes = true;
            }
            if (!toldUrgent && !c.urgentAt.empty()) {
                c.write(Bytes{'2'});
                toldUrgent = true;
                c.goBack = false;
            }
            return c.resetReceived;
        },
        20000);
    std::printf("received \"%s\", urgent at", std::string(c.received.begin(), c.received.end()).c_str());
    for (std::size_t at : c.urgentAt)
        std::printf(" %zu", at);
    std::printf(", resets not taken %u\n", c.resetsNotTaken);
    if (c.received != Bytes{'a', 'b', 'U'} || c.urgentAt != std::vector<std::size_t>{2})
        return fail("not \"ab\" and the urgent byte \"U\" after it");
    if (!reset)
        return fail("the peer's reset did not reach the guest");
    return 0;
}

int dump(std::string const& resolvConf, unsigned tcpPort, unsigned udpPort)
{
    ScriptedGuest g("", resolvConf);
    if (!g.start() || !g.arp())
        return fail("no gateway");
    if (!g.dhcp(Bytes{1, 3, 6, 15, 28, 119}))
        return fail("no address");
    if (!g.ping(g.gateway, 1))
        return fail("no ping answer");
    if (!g.udp(guest::ip(127, 0, 0, 1), udpPort, pattern(100)))
        return fail("no UDP echo");
    GuestTcp c(g, guest::ip(127, 0, 0, 1), 40002, tcpPort, 0x30000000);
    if (!c.connect())
        return fail("no connection");
    Bytes const data = pattern(5000);
    c.write(data);
    c.close();
    if (!c.run([&] { return c.finReceived && c.allAcknowledged() && c.received.size() >= data.size(); }))
        return fail("exchange did not end");
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string const mode = argc > 1 ? argv[1] : "";
    int result = 2;
    if (mode == "tcp" && argc == 4)
        result = tcpEcho(static_cast<unsigned>(std::atoi(argv[2])), static_cast<std::size_t>(std::atol(argv[3])));
    else if (mode == "udp" && argc == 3)
        result = udpEcho(static_cast<unsigned>(std::atoi(argv[2])));
    else if (mode == "dns" && argc == 3)
        result = dns(argv[2]);
    else if (mode == "forward" && argc == 2)
        result = forward();
    else if (mode == "urgent" && argc == 3)
        result = urgentThenReset(static_cast<unsigned>(std::atoi(argv[2])));
    else if (mode == "dump" && argc == 5)
        result = dump(argv[2], static_cast<unsigned>(std::atoi(argv[3])), static_cast<unsigned>(std::atoi(argv[4])));
    else
        std::printf("FAIL: usage\n");
    if (result == 0)
        std::printf("ok\n");
    return result;
}
