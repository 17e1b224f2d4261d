#ifndef TESTS_SUPPORT_USERNETWORLDDOUBLE_H
#define TESTS_SUPPORT_USERNETWORLDDOUBLE_H

// A recording world for the user-mode stack: frames to the guest, dumps and
// the host sockets the stack asks for are kept; time is set by the test; host
// sockets are scripted. No host socket is ever opened.

#include "models/usernet/Stack.h"
#include "models/usernet/UserNetProxy.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace zg_test {

class UserNetWorldDouble;

/// What happened to one host TCP connection the stack asked for. Kept by the
/// world after the socket is gone.
struct TcpRecord
{
    UserNetProxy::ipv4_address address = 0;
    std::uint16_t port = 0;
    std::uint32_t bufferSize = 0;
    UserNetProxy::socket_callback_receiver* receiver = nullptr;
    int state = UserNetProxy::host_tcp_socket::connected;
    std::string incoming;                  // bytes the host peer sends, read by the stack
    std::string incomingUrgent;            // one out-of-band byte when not empty
    bool peerClosed = false;               // end of stream after incoming
    std::string written;                   // bytes the stack wrote
    std::string writtenUrgent;             // the last byte of each urgent write
    std::uint32_t writeRoom = 0xFFFFFFFF;  // bytes the peer takes before blocking
    bool readFails = false;                // reads fail, as after the peer's reset
    bool writeFails = false;               // writes fail, as after the peer's reset
    bool shutdown = false;
    bool open = true;  // false once the stack closed it
};

class FakeTcpSocket final : public UserNetProxy::host_tcp_socket
{
public:
    explicit FakeTcpSocket(TcpRecord& record) : record_(record) {}
    ~FakeTcpSocket() override { record_.open = false; }
    int state() override { return record_.state; }
    std::uint32_t read(std::uint8_t* buffer, std::uint32_t length, bool* urgent, int* status) override
    {
        *status = 1;
        if (record_.readFails)
            return fail(status);
        if (urgent != nullptr && length < 2)
            return 0;
        std::uint32_t const room = urgent != nullptr ? length - 1 : length;
        std::uint32_t n = static_cast<std::uint32_t>(std::min<std::size_t>(room, record_.incoming.size()));
        std::copy(record_.incoming.begin(), record_.incoming.begin() + n, buffer);
        record_.incoming.erase(0, n);
        if (n == 0 && record_.peerClosed && (urgent == nullptr || record_.incomingUrgent.empty())) {
            *status = 0;
            return 0;
        }
        if (urgent != nullptr && !record_.incomingUrgent.empty()) {
            buffer[n++] = static_cast<std::uint8_t>(record_.incomingUrgent[0]);
            record_.incomingUrgent.clear();
            *urgent = true;
        }
        return n;
    }
    std::uint32_t write(std::uint8_t const* data, std::uint32_t length, bool urgent, int* status) override
    {
        *status = 1;
        if (record_.writeFails)
            return fail(status);
        std::uint32_t const n = std::min(length, record_.writeRoom);
        record_.writeRoom -= n;
        record_.written.append(reinterpret_cast<char const*>(data), n);
        if (urgent && n != 0)
            record_.writtenUrgent += static_cast<char>(data[n - 1]);
        return n;
    }
    void shutdownSend() override { record_.shutdown = true; }

private:
    std::uint32_t fail(int* status)
    {
        *status = -1;
        record_.state = UserNetProxy::host_tcp_socket::failed;
        return 0;
    }

    TcpRecord& record_;
};

struct UdpDatagram
{
    UserNetProxy::ipv4_address address;
    std::uint16_t port;
    std::string bytes;
};

/// What happened to one host UDP socket.
struct UdpRecord
{
    UserNetProxy::socket_callback_receiver* receiver = nullptr;
    bool usable = true;                // false: it sends and receives nothing
    std::vector<UdpDatagram> sent;     // by the stack
    std::deque<UdpDatagram> incoming;  // from host peers
    bool open = true;
};

class FakeUdpSocket final : public UserNetProxy::host_udp_socket
{
public:
    explicit FakeUdpSocket(UdpRecord& record) : record_(record) {}
    ~FakeUdpSocket() override { record_.open = false; }
    void sendTo(UserNetProxy::ipv4_address address, std::uint16_t port, std::uint8_t const* data,
                std::uint32_t length) override
    {
        if (record_.usable)
            record_.sent.push_back({address, port, std::string(reinterpret_cast<char const*>(data), length)});
    }
    std::uint32_t receiveFrom(UserNetProxy::ipv4_address* address, std::uint16_t* port, std::uint8_t* buffer,
                              std::uint32_t size) override
    {
        if (!record_.usable || record_.incoming.empty())
            return 0;
        UdpDatagram const d = record_.incoming.front();
        record_.incoming.pop_front();
        *address = d.address;
        *port = d.port;
        std::uint32_t const n = static_cast<std::uint32_t>(std::min<std::size_t>(size, d.bytes.size()));
        std::copy(d.bytes.begin(), d.bytes.begin() + n, buffer);
        return n;
    }

private:
    UdpRecord& record_;
};

class UserNetWorldDouble : public UserNetProxy::real_world_interface
{
public:
    std::unique_ptr<UserNetProxy::host_tcp_socket> connectTcp(UserNetProxy::ipv4_address address, std::uint16_t port,
                                                              UserNetProxy::socket_callback_receiver* connection,
                                                              std::uint32_t bufferSize) override
    {
        tcp.emplace_back(std::make_unique<TcpRecord>());
        TcpRecord& r = *tcp.back();
        r.address = address;
        r.port = port;
        r.bufferSize = bufferSize;
        r.receiver = connection;
        r.state = nextTcpState;
        return std::make_unique<FakeTcpSocket>(r);
    }
    std::unique_ptr<UserNetProxy::host_udp_socket> openUdp(UserNetProxy::socket_callback_receiver* flow) override
    {
        udp.emplace_back(std::make_unique<UdpRecord>());
        udp.back()->receiver = flow;
        udp.back()->usable = udpUsable;
        return std::make_unique<FakeUdpSocket>(*udp.back());
    }
    std::uint64_t now() override { return time; }
    bool deliverFrame(std::uint8_t const* data, std::uint32_t length) override
    {
        frames.emplace_back(data, data + length);
        return true;
    }
    void dump(std::uint8_t const* data, std::uint32_t length, UserNetProxy::dump_tag tag) override
    {
        if (keepDumps)
            dumps.emplace_back(UserNetProxy::dumpTagName(tag), std::vector<std::uint8_t>(data, data + length));
    }

    /// An accepted host connection for a forward, as the world makes one.
    UserNetProxy::TCP<UserNetProxy::IPv4>::connection* accept(UserNetProxy::Stack& stack,
                                                              UserNetProxy::ipv4_address guest, std::uint16_t guestPort,
                                                              UserNetProxy::ipv4_address remote,
                                                              std::uint16_t remotePort)
    {
        tcp.emplace_back(std::make_unique<TcpRecord>());
        auto* c = stack.tcp.acceptForwarded(guest, guestPort, remote, remotePort,
                                            std::make_unique<FakeTcpSocket>(*tcp.back()));
        tcp.back()->receiver = c;
        if (c != nullptr)
            c->output(0);
        return c;
    }

    /// Frames delivered since the last call.
    std::vector<std::vector<std::uint8_t>> take()
    {
        std::vector<std::vector<std::uint8_t>> out;
        out.swap(frames);
        return out;
    }

    std::uint64_t time = 0;
    int nextTcpState = UserNetProxy::host_tcp_socket::connected;
    bool udpUsable = true;
    bool keepDumps = false;
    std::vector<std::vector<std::uint8_t>> frames;
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> dumps;
    std::vector<std::unique_ptr<TcpRecord>> tcp;
    std::vector<std::unique_ptr<UdpRecord>> udp;
};

/// A stack on a world double in the default subnet 172.20.51.0/24, with the
/// stack's own hardware address and the given host name servers.
struct StackOnDouble
{
    explicit StackOnDouble(std::uint32_t offload = 0, UserNetProxy::option_list opts = {},
                           std::vector<UserNetProxy::ipv4_address> nameServers = {0x0A000001u},
                           UserNetProxy::ipv4_address network = 0xAC143300u, int prefix = 24)
        : options(std::move(opts)), stack(world, options, offload)
    {
        stack.ipv4.set_subnet(network, prefix);
        stack.ethernet.setMac({0x00, 0x02, 0xF7, 0xEF, 0xFF, 0xFF});
        for (UserNetProxy::ipv4_address server : nameServers)
            stack.ipv4.add_name_server(server);
    }
    /// Hands one frame from the guest to the stack.
    void receive(std::vector<std::uint8_t> const& frame)
    {
        stack.ethernet.receive(UserNetProxy::packet_view(frame.data(), static_cast<std::int32_t>(frame.size())));
    }

    UserNetWorldDouble world;
    UserNetProxy::option_list options;
    UserNetProxy::Stack stack;
};

}  // namespace zg_test

#endif
