// The transport's round trip and rate beside their floor in one binary: a
// 16-byte frame echoed through the receiver thread and the call receiver
// beside a raw TCP ping-pong of the same frame on 127.0.0.1, and 1 MiB frames
// through the transport beside raw sending and receiving of the same bytes.
#include "debug/voka_server/ConnServer.h"
#include "debug/voka_server/MessageBuffer.h"
#include "debug/voka_server/VOKACallChannel.h"
#include "debug/voka_server/VOKAMarshaller.h"

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace vexal;

class Echo : public IRequestServer
{
public:
    void handleRequest(Packet const& packet) override { packet.channel->send(packet.data, packet.size); }
    void channelClosed(IChannel*) override {}
};

int connectTo(int port)
{
    int const fd = socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        return -1;
    return fd;
}

bool readAll(int fd, uint8_t* bytes, size_t n)
{
    while (n != 0) {
        ssize_t const got = recv(fd, bytes, n, 0);
        if (got <= 0)
            return false;
        bytes += got;
        n -= static_cast<size_t>(got);
    }
    return true;
}

bool writeAll(int fd, uint8_t const* bytes, size_t n)
{
    while (n != 0) {
        ssize_t const sent = send(fd, bytes, n, MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        bytes += sent;
        n -= static_cast<size_t>(sent);
    }
    return true;
}

/// A running server with one bound client.
struct Transport
{
    explicit Transport(IRequestServer* service)
    {
        server.initialize("localhost", 17000, 17999, &callback);
        server.registerService("echo", service);
        server.start();
        server.setAccepting(true);
        fd = connectTo(server.port());
        uint8_t welcome[12];
        readAll(fd, welcome, sizeof welcome);
        uint8_t bind[4 + 4 + 5];
        writeLE32(bind, 9);
        writeLE32(bind + 4, 7);
        std::memcpy(bind + 8, "echo", 5);
        writeAll(fd, bind, sizeof bind);
        uint8_t bound[12];
        readAll(fd, bound, sizeof bound);
    }
    ~Transport()
    {
        close(fd);
        server.stop();
    }

    VOKAMarshaller marshaller;
    VOKACallSender sender{1000, &marshaller};
    VOKAFrontEndCallReceiver receiver;
    VOKAConnectionCB callback{&sender, &receiver, &marshaller};
    ConnServer server;
    int fd = -1;
};

std::vector<uint8_t> callFrame(size_t payload)
{
    std::vector<uint8_t> bytes(4 + payload, 0x5a);
    writeLE32(bytes.data(), static_cast<uint32_t>(payload));
    writeLE32(bytes.data() + 4, 0);
    return bytes;
}

void BM_EchoSmallFrame(benchmark::State& state)
{
    Echo echo;
    Transport transport(&echo);
    std::vector<uint8_t> out = callFrame(16);
    std::vector<uint8_t> in(out.size());
    for (auto _ : state) {
        writeAll(transport.fd, out.data(), out.size());
        readAll(transport.fd, in.data(), in.size());
    }
}
BENCHMARK(BM_EchoSmallFrame)->UseRealTime();

/// The floor: a thread that reads each frame whole and writes it back.
struct RawPeer
{
    explicit RawPeer(size_t frameBytes, bool echo)
    {
        listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
        listen(listener, 1);
        peer = std::thread([this, frameBytes, echo] {
            int const fd = accept(listener, nullptr, nullptr);
            int one = 1;
            setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            std::vector<uint8_t> bytes(frameBytes);
            uint8_t ack[8] = {4, 0, 0, 0, 0, 0, 0, 0};
            while (readAll(fd, bytes.data(), bytes.size()))
                if (!(echo ? writeAll(fd, bytes.data(), bytes.size()) : writeAll(fd, ack, sizeof ack)))
                    break;
            close(fd);
        });
        fd = connectTo(ntohs(address.sin_port));
    }
    ~RawPeer()
    {
        shutdown(fd, SHUT_RDWR);
        close(fd);
        peer.join();
        close(listener);
    }
    int listener = -1;
    int fd = -1;
    std::thread peer;
};

void BM_EchoSmallFrameRawFloor(benchmark::State& state)
{
    std::vector<uint8_t> out = callFrame(16);
    RawPeer raw(out.size(), true);
    std::vector<uint8_t> in(out.size());
    for (auto _ : state) {
        writeAll(raw.fd, out.data(), out.size());
        readAll(raw.fd, in.data(), in.size());
    }
}
BENCHMARK(BM_EchoSmallFrameRawFloor)->UseRealTime();

/// 1 MiB frames one way: the server receives and assembles each; the echo
/// answers a small frame so that the rate counts delivered frames.
class Sink : public IRequestServer
{
public:
    void handleRequest(Packet const& packet) override
    {
        uint8_t ack[4] = {0, 0, 0, 0};
        packet.channel->send(ack, sizeof ack);
    }
    void channelClosed(IChannel*) override {}
};

void BM_LargeFrames(benchmark::State& state)
{
    Sink sink;
    Transport transport(&sink);
    std::vector<uint8_t> out = callFrame(1 << 20);
    uint8_t ack[8];
    for (auto _ : state) {
        writeAll(transport.fd, out.data(), out.size());
        readAll(transport.fd, ack, sizeof ack);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size()));
}
BENCHMARK(BM_LargeFrames)->UseRealTime();

void BM_LargeFramesRawFloor(benchmark::State& state)
{
    std::vector<uint8_t> out = callFrame(1 << 20);
    RawPeer raw(out.size(), false);
    uint8_t ack[8];
    for (auto _ : state) {
        writeAll(raw.fd, out.data(), out.size());
        readAll(raw.fd, ack, sizeof ack);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size()));
}
BENCHMARK(BM_LargeFramesRawFloor)->UseRealTime();

}  // namespace
