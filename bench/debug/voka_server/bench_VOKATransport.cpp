// The transport's round trip and rate beside their floor in one binary: a
// 16-byte frame echoed through the receiver thread and the call receiver
// beside a raw TCP ping-pong of the same frame on 127.0.0.1, and 1 MiB frames
// through the transport beside raw sending and receiving of the same bytes.
#include "debug/voka_server/ConnServer.h"
#include "debug/voka_server/MessageBuffer.h"
#include "debug/voka_server/VOKACallChannel.h"
#include "debug/voka_server/VOKAMarshaller.h"

#include "bench/debug/voka_server/LoopbackPeers.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <vector>

namespace {

using namespace vexal;
using namespace voka_bench;

class Echo : public IRequestServer
{
public:
    void handleRequest(Packet const& packet) override { packet.channel->send(packet.data, packet.size); }
    void channelClosed(IChannel*) override {}
};

/// A running server with one bound client.
struct Transport
{
    explicit Transport(IRequestServer* service)
    {
        server.initialize("localhost", 17000, 17999, &callback);
        server.registerService("echo", service);
        server.start();
        server.setAccepting(true);
        fd = connectAndBind(server.port(), "echo");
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
void BM_EchoSmallFrameRawFloor(benchmark::State& state)
{
    std::vector<uint8_t> out = callFrame(16);
    RawPeer raw(out.size(), out.size());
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
    RawPeer raw(out.size(), 8);
    uint8_t ack[8];
    for (auto _ : state) {
        writeAll(raw.fd, out.data(), out.size());
        readAll(raw.fd, ack, sizeof ack);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size()));
}
BENCHMARK(BM_LargeFramesRawFloor)->UseRealTime();

}  // namespace
