#include "models/usernet/Stack.h"
#include "models/usernet/UserNetWorld.h"

#include "tests/models/usernet/UserNetHostSupport.h"
#include "tests/support/ChildProcess.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using guest::Bytes;
using guest::Frame;
using guest::ip;
using usernet_test::UserNetOnHost;

constexpr os_ipv4_address kLoopback = {{127, 0, 0, 1}};
constexpr std::uint32_t kWorldGuest = ip(172, 20, 51, 1);

// A listening socket on 127.0.0.1 (port 0: any free one).
struct Listener
{
    explicit Listener(std::uint16_t wanted = 0)
    {
        os_socket_create_tcp(&socket);
        if (os_socket_bind(socket, kLoopback, wanted) != os_socket_ok || os_socket_listen(socket, 4) != os_socket_ok) {
            os_socket_close(socket);
            socket = os_invalid_socket;
            return;
        }
        os_socket_local_port(socket, &port);
    }
    ~Listener()
    {
        if (socket != os_invalid_socket)
            os_socket_close(socket);
    }
    os_socket_t socket = os_invalid_socket;
    std::uint16_t port = 0;
};

Bytes arpFromGuest()
{
    return guest::ethernet(guest::kBroadcastMac, guest::kGuestMac, 0x0806,
                           guest::arp(1, guest::kGuestMac, kWorldGuest, guest::Mac{}, ip(172, 20, 51, 254)));
}

TEST(UserNetWorld, TakenForwardPortMovesToTheNextFreeOne)
{
    Listener taken;
    ASSERT_NE(0, taken.port);
    // The next port, held bound and unlistened with SO_REUSEADDR as the
    // forward's listener sets it: the forward may take it (also while earlier
    // connections of it linger in TIME_WAIT), nobody else meanwhile.
    os_socket_t next = os_invalid_socket;
    ASSERT_EQ(os_socket_ok, os_socket_create_tcp(&next));
    os_socket_set_reuse_address(next);
    if (os_socket_bind(next, kLoopback, static_cast<std::uint16_t>(taken.port + 1)) != os_socket_ok) {
        os_socket_close(next);
        GTEST_SKIP() << "the port after " << taken.port << " is in use";
    }
    UserNetOnHost h(std::to_string(taken.port) + "=22");
    ASSERT_TRUE(h.start());
    EXPECT_EQ(std::to_string(taken.port + 1) + "=22", h.net.actualPorts());
    EXPECT_EQ((std::vector<std::string>{"0 bridge: Unable to bind to '127.0.0.1:" + std::to_string(taken.port) + "'",
                                        "1 bridge: ...binding to port " + std::to_string(taken.port + 1) + " instead"}),
              h.bridge.messages);
    os_socket_close(next);
}

TEST(UserNetWorld, ForwardIsDroppedWhenAHundredPortsAreTaken)
{
    std::vector<std::unique_ptr<Listener>> taken;
    std::uint16_t base = 0;
    for (std::uint16_t start = 21000; start < 60000 && taken.size() < 100; start += 100) {
        taken.clear();
        for (std::uint16_t p = start; p < start + 100; ++p) {
            taken.push_back(std::make_unique<Listener>(p));
            if (taken.back()->socket == os_invalid_socket)
                break;
        }
        base = start;
        if (taken.back()->socket == os_invalid_socket)
            taken.clear();
    }
    ASSERT_EQ(100u, taken.size());
    UserNetOnHost h(std::to_string(base) + "=22");
    ASSERT_TRUE(h.start());
    EXPECT_EQ("", h.net.actualPorts());
    ASSERT_EQ(100u, h.bridge.messages.size());
    EXPECT_EQ("0 bridge: Unable to bind to '127.0.0.1:" + std::to_string(base + 99) + "'", h.bridge.messages.back());
}

// Host programs reach a guest server through a forward; the guest sees a
// connection from 127.0.0.1 as coming from the subnet's host alias, one from
// another host with that host's own address.
TEST(UserNetWorld, ForwardedConnectionsComeFromTheHostAliasOrTheirOwnAddress)
{
    UserNetOnHost h("0=2200");
    h.wait.realWaitMs = 200;
    ASSERT_TRUE(h.start());
    std::uint16_t const port = static_cast<std::uint16_t>(std::stoi(h.net.actualPorts()));
    ASSERT_NE(0, port);
    h.exchange(arpFromGuest());
    struct Case
    {
        char const* what;
        os_ipv4_address clientAddress;
        std::uint32_t seenAs;
    };
    Case const cases[] = {
        {"from 127.0.0.1", {{127, 0, 0, 1}}, ip(172, 20, 51, 253)},
        {"from another host", {{127, 0, 0, 2}}, ip(127, 0, 0, 2)},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        os_socket_t client = os_invalid_socket;
        ASSERT_EQ(os_socket_ok, os_socket_create_tcp(&client));
        ASSERT_EQ(os_socket_ok, os_socket_bind(client, c.clientAddress, 0));
        std::uint16_t clientPort = 0;
        os_socket_local_port(client, &clientPort);
        ASSERT_EQ(os_socket_ok, os_socket_connect(client, kLoopback, port));
        std::vector<Frame> const frames = h.passUntilFrame();
        ASSERT_EQ(1u, frames.size());
        EXPECT_EQ(unsigned(guest::SYN), frames[0].flags);
        EXPECT_EQ(c.seenAs, frames[0].ipSrc);
        EXPECT_EQ(clientPort, frames[0].sport);
        EXPECT_EQ(kWorldGuest, frames[0].ipDst);
        EXPECT_EQ(2200u, frames[0].dport);
        os_socket_close(client);
    }
}

// A peer's urgent byte comes out of the host socket in its place in the
// stream, as the last byte of a read that asks for it, whatever the reads
// before it took: a normal read never passes it, and it is never lost.
TEST(UserNetWorld, HostReadsKeepTheUrgentByteInItsPlace)
{
    struct Step
    {
        char kind;  // the peer sends: 's' normal bytes, 'o' with the last one urgent;
                    // the stack reads: 'r' without, 'u' asking for the urgent byte
        char const* text;
        bool urgent;  // a read: whether its last byte is the urgent one
    };
    struct Case
    {
        char const* what;
        std::vector<Step> steps;
    };
    Case const cases[] = {
        {"the urgent byte after the bytes were read",
         {{'s', "ab", false},
          {'r', "ab", false},
          {'o', "U", false},
          {'u', "U", true},
          {'s', "cd", false},
          {'r', "cd", false}}},
        {"the urgent byte behind unread bytes",
         {{'s', "ab", false}, {'o', "U", false}, {'u', "abU", true}, {'s', "cd", false}, {'u', "cd", false}}},
        {"a normal read at the urgent byte",
         {{'s', "ab", false},
          {'r', "ab", false},
          {'o', "U", false},
          {'r', "", false},
          {'u', "U", true},
          {'s', "cd", false},
          {'r', "cd", false}}},
        {"urgent bytes in a row", {{'o', "xU", false}, {'u', "xU", true}, {'o', "V", false}, {'u', "V", true}}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        Listener listener;
        ASSERT_NE(0, listener.port);
        os_socket_t peer = os_invalid_socket;
        ASSERT_EQ(os_socket_ok, os_socket_create_tcp(&peer));
        ASSERT_EQ(os_socket_ok, os_socket_connect(peer, kLoopback, listener.port));
        os_socket_t accepted = os_invalid_socket;
        ASSERT_EQ(os_socket_ok, os_socket_accept(listener.socket, &accepted, nullptr, nullptr));
        os_socket_set_nonblocking(accepted, true);
        tovaro_tcp_socket host(nullptr, nullptr, accepted, UserNetProxy::host_tcp_socket::connected);
        os_socket_poller_t poller = nullptr;
        ASSERT_EQ(os_socket_ok, os_socket_poller_create(&poller));
        // Until the host socket reports what the step waits for.
        auto waitUntil = [&](unsigned ready) {
            for (int i = 0; i < 500; ++i) {
                os_socket_poller_clear(poller);
                std::size_t const index = os_socket_poller_add_interest(poller, accepted, ready);
                bool woken = false;
                if (os_socket_poller_wait(poller, 10, &woken) == os_socket_ok &&
                    (os_socket_poller_ready(poller, index) & ready) != 0)
                    return;
            }
            ADD_FAILURE() << "the peer's bytes did not arrive";
        };
        for (Step const& step : c.steps) {
            SCOPED_TRACE(std::string(1, step.kind) + " " + step.text);
            std::string const text = step.text;
            std::size_t sent = 0;
            if (step.kind == 's') {
                ASSERT_EQ(os_socket_ok, os_socket_send(peer, text.data(), text.size(), &sent));
                waitUntil(os_socket_ready_read);
            } else if (step.kind == 'o') {
                ASSERT_EQ(os_socket_ok, os_socket_send_urgent(peer, text.data(), text.size(), &sent));
                waitUntil(os_socket_ready_urgent);
            } else {
                std::uint8_t buffer[64] = {};
                bool urgent = false;
                int status = 9;
                std::uint32_t const count =
                    host.read(buffer, sizeof buffer, step.kind == 'u' ? &urgent : nullptr, &status);
                EXPECT_EQ(1, status);
                EXPECT_EQ(text, std::string(buffer, buffer + count));
                EXPECT_EQ(step.urgent, urgent);
                EXPECT_EQ(UserNetProxy::host_tcp_socket::connected, host.state());
            }
        }
        os_socket_poller_destroy(poller);
        os_socket_close(peer);
    }
}

TEST(UserNetWorld, ConnectToAClosedHostPortIsReset)
{
    Listener closed;
    std::uint16_t const port = closed.port;
    os_socket_close(closed.socket);
    closed.socket = os_invalid_socket;
    UserNetOnHost h;
    h.wait.realWaitMs = 200;
    ASSERT_TRUE(h.start());
    h.exchange(arpFromGuest());
    std::vector<Frame> frames =
        h.exchange(guest::ipFrame(guest::ipv4(kWorldGuest, ip(127, 0, 0, 1), 6,
                                              guest::tcp(kWorldGuest, ip(127, 0, 0, 1), 45000, port, 777, 0, guest::SYN,
                                                         8192, Bytes(), guest::synOptions(1460, 0)))));
    if (frames.empty())
        frames = h.passUntilFrame();
    ASSERT_EQ(1u, frames.size());
    EXPECT_EQ(unsigned(guest::RST | guest::ACK), frames[0].flags);
    EXPECT_EQ(778u, frames[0].ack);
    EXPECT_EQ(0u, h.net.world()->tcpSocketCount());
}

// A flow lives 300 s of world time after its last datagram; the world's time
// moves by exactly the wait limit when a wait times out.
TEST(UserNetWorld, UdpFlowClosesAfter300SecondsOfQuiet)
{
    os_socket_t peer = os_invalid_socket;
    ASSERT_EQ(os_socket_ok, os_socket_create_udp(&peer));
    ASSERT_EQ(os_socket_ok, os_socket_bind(peer, kLoopback, 0));
    std::uint16_t peerPort = 0;
    os_socket_local_port(peer, &peerPort);
    UserNetOnHost h;
    h.wait.realWaitMs = 200;
    ASSERT_TRUE(h.start());
    h.exchange(arpFromGuest());
    h.exchange(guest::ipFrame(
        guest::ipv4(kWorldGuest, ip(127, 0, 0, 1), 17,
                    guest::udp(kWorldGuest, ip(127, 0, 0, 1), 5555, peerPort, Bytes{'p', 'i', 'n', 'g'}))));
    std::uint64_t const active = h.net.world()->now();
    char buffer[64];
    std::size_t count = 0;
    os_ipv4_address from{};
    std::uint16_t fromPort = 0;
    ASSERT_EQ(os_socket_ok, os_socket_receive_from(peer, buffer, sizeof buffer, &count, &from, &fromPort));
    EXPECT_EQ("ping", std::string(buffer, count));
    std::size_t sent = 0;
    os_socket_send_to(peer, kLoopback, fromPort, "pong", 4, &sent);
    std::vector<Frame> const reply = h.passUntilFrame();
    ASSERT_EQ(1u, reply.size());
    EXPECT_EQ("pong", std::string(reply[0].data.begin(), reply[0].data.end()));
    EXPECT_EQ(ip(127, 0, 0, 1), reply[0].ipSrc);
    EXPECT_EQ(peerPort, reply[0].sport);

    h.wait.realWaitMs = 0;
    std::uint64_t const last = h.net.world()->now();
    EXPECT_EQ(1u, h.net.world()->udpSocketCount());
    h.pass();
    EXPECT_EQ(0u, h.net.world()->udpSocketCount()) << "one quiet wait reaches the flow's deadline";
    EXPECT_EQ(last + 300000, h.net.world()->now()) << "the wait timed out at the flow's deadline";
    EXPECT_EQ(300000, h.wait.timeouts.back());
    EXPECT_GE(last, active);
    os_socket_send_to(peer, kLoopback, fromPort, "late", 4, &sent);
    h.wait.realWaitMs = 100;
    EXPECT_TRUE(h.pass().empty());
    os_socket_close(peer);
}

TEST(UserNetWorld, DumpPrintsListedTagsOnly)
{
    Bytes twenty(20);
    for (std::size_t i = 0; i < twenty.size(); ++i)
        twenty[i] = static_cast<std::uint8_t>(0x41 + i);
    twenty[3] = 0x0A;
    struct Case
    {
        char const* tags;
        UserNetProxy::dump_tag tag;
        std::string printed;
    };
    std::string const lines = "#0 tcpin:\n"
                              "000000   41 42 43 0a 45 46 47 48 49 4a 4b 4c 4d 4e 4f 50 | ABC.EFGHIJKLMNOP |\n"
                              "000010   51 52 53 54                                     | QRST |\n";
    Case const cases[] = {
        {"tcpin,tcpout", UserNetProxy::dump_tcpin, lines},
        {"tcpin,tcpout", UserNetProxy::dump_udpin, ""},
        {"tcp", UserNetProxy::dump_tcpin, ""},
        {" tcpin", UserNetProxy::dump_tcpin, ""},
        {"", UserNetProxy::dump_tcpin, ""},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.tags);
        ChildResult const result = runInChild([&] {
            UserNetOnHost h;
            os_socket_poller_t poller = nullptr;
            os_socket_poller_create(&poller);
            {
                UserNetWorld world(h.net, poller, h.wait, c.tags);
                world.dump(twenty.data(), 20, c.tag);
            }
            os_socket_poller_destroy(poller);
            return 0;
        });
        EXPECT_EQ(c.printed, result.output);
    }
}

TEST(UserNetWorld, DumpTagsComeFromTheEnvironment)
{
    ChildResult const result = runInChild([] {
        setenv("TOVARO_USERNET_DUMP", "arpin,etherout", 1);
        UserNetOnHost h;
        h.start();
        h.exchange(arpFromGuest());
        return 0;
    });
    EXPECT_EQ(1, countOf(result.output, "#0 arpin:\n000000   00 01 08 00 06 04 00 01"));
    EXPECT_EQ(1, countOf(result.output, "#0 etherout:\n000000   52 54 00 12 34 56 00 02 f7 ef ff ff 08 06"));
    EXPECT_EQ(0, countOf(result.output, "etherin")) << result.output;
}

}  // namespace
