// The ethernet controller beside its floors, in one binary:
// - a 1,514-byte frame sent through the registers (allocate, DATA with
//   auto-increment in 32-bit writes, enqueue, acknowledge) and the "vep" back
//   end, beside as many 32-bit writes to a memory slave through the same
//   master (goal: at most 3 times the floor);
// - a 1,514-byte frame's round trip through the packet pipe and an echoing
//   server thread, beside a raw loopback TCP ping-pong of that size (goal: at
//   most 2 times the floor).

#include "Framework/zg/parameters/Params.h"
#include "Framework/zg/support/OSSocket.h"
#include "models/ethernet_backend/EthernetFrame.h"
#include "models/smsc/HSIF.h"
#include "models/smsc/PacketPipe.h"
#include "models/smsc/PktBackends.h"
#include "models/smsc/SMSC.h"

#include "../ModelsFloor.h"

#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

constexpr std::uint32_t kFrameLength = 1514;
/// Status, byte count, the frame, the last byte's control word: 32-bit writes.
constexpr std::uint32_t kDataWrites = (kFrameLength + 6) / 4;
constexpr std::uint32_t kRegisterWrites = 7;
constexpr os_ipv4_address kLoopback = {{127, 0, 0, 1}};

void write(pv::TransactionGenerator& g, std::uint64_t address, std::uint32_t value, std::int32_t log2 = 1)
{
    g.write(address, log2, &value, false, nullptr);
}

void BM_SMSCSendFrameThroughRegistersAndVep(benchmark::State& state)
{
    models_bench::Context context;
    zg::Params params;
    zg::Params::set(params, "enabled", "true");
    ::unsetenv("TOVARO_SMSC_INTERFACE");
    auto* const factory = new SMSC_Factory();
    std::unique_ptr<SMSC> nic(static_cast<SMSC*>(factory->instantiate("bench:nic", &context.context, params)));
    factory->dereference();
    VirtualEthernet bridge;
    std::uint64_t delivered = 0;
    bridge.sendToSlave.bind(&delivered, [](void* count, EthernetFrame*) { ++*static_cast<std::uint64_t*>(count); });
    zg::Port::connectToWithResult(nic->getPort("eth"), &bridge);
    nic->getControlPort().interconnect();
    nic->getControlPort().reset(0);
    models_bench::Master master;
    master.connect(nic->getPort("wendra"));
    pv::TransactionGenerator& g = master.generator();
    write(g, 14, 0);
    write(g, 0, 1);  // TXENA
    write(g, 14, 2);
    std::vector<std::uint32_t> words(kDataWrites);
    words[0] = ((kFrameLength + 6) & ~1u) << 16;
    for (std::uint32_t i = 1; i < kDataWrites; ++i)
        words[i] = 0x01020304u * i;
    words[kDataWrites - 1] = (words[kDataWrites - 1] & 0xFFFF) | 0x4000u << 16;
    for (auto _ : state) {
        write(g, 0, 0x20);  // allocate
        std::uint32_t packet = 0;
        g.read(3, 0, &packet, false, nullptr);
        write(g, 2, packet, 0);
        write(g, 6, 0x4000);
        for (std::uint32_t word : words)
            write(g, 8, word, 2);
        write(g, 0, 0xC0);  // enqueue
        write(g, 12, 0x02, 0);
    }
    if (delivered != static_cast<std::uint64_t>(state.iterations()))
        state.SkipWithError("a frame did not reach the bridge");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kFrameLength);
    nic->getControlPort().disconnect();
}
BENCHMARK(BM_SMSCSendFrameThroughRegistersAndVep);

void BM_MemorySlaveWritesOfAFrame(benchmark::State& state)
{
    std::unique_ptr<pv::BusSlave> memory = models_bench::makeMemory("bench:ram", 0);
    models_bench::Master master;
    master.connect(&memory->wendra_s);
    pv::TransactionGenerator& g = master.generator();
    std::uint32_t value = 0x01020304;
    g.write(0x1000, 2, &value, false, nullptr);
    for (auto _ : state) {
        for (std::uint32_t i = 0; i < kDataWrites + kRegisterWrites; ++i)
            g.write(0x1000 + 4 * (i & 63), 2, &value, false, nullptr);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kFrameLength);
}
BENCHMARK(BM_MemorySlaveWritesOfAFrame);

/// Accepts one connection and sends every byte back.
class EchoServer
{
public:
    EchoServer()
    {
        os_socket_create_tcp(&listener_);
        os_socket_bind(listener_, kLoopback, 0);
        os_socket_listen(listener_, 1);
        os_socket_local_port(listener_, &port);
        thread_ = std::thread([this] {
            os_socket_t s = os_invalid_socket;
            if (os_socket_accept(listener_, &s, nullptr, nullptr) != os_socket_ok)
                return;
            os_socket_set_nodelay(s, true);
            std::vector<char> buffer(65536);
            std::size_t n = 0;
            while (os_socket_receive(s, buffer.data(), buffer.size(), &n) == os_socket_ok && n != 0) {
                std::size_t done = 0;
                while (done < n) {
                    std::size_t sent = 0;
                    if (os_socket_send(s, buffer.data() + done, n - done, &sent) != os_socket_ok)
                        break;
                    done += sent;
                }
            }
            os_socket_close(s);
        });
    }
    ~EchoServer()
    {
        os_socket_close(listener_);
        thread_.join();
    }
    std::uint16_t port = 0;

private:
    os_socket_t listener_ = os_invalid_socket;
    std::thread thread_;
};

struct PipeOwner : PktInterface::Listener
{
    VirtualEthernet& getEthernetPort() override { return eth; }
    VirtualEthernet eth;
};

void BM_PipeFrameRoundTrip(benchmark::State& state)
{
    EchoServer server;
    PipeOwner owner;
    HSIF hsif(owner);
    hsif.selectInterface("pipe", std::to_string(server.port), true);
    auto* const pipe = dynamic_cast<PktPipe*>(hsif.backend());
    if (pipe == nullptr) {
        state.SkipWithError("no pipe");
        return;
    }
    // The server echoes every byte: a welcome sent to it comes back first,
    // then each Data message.
    std::uint8_t const welcome[4] = {'S', 2, 0, 0};
    InternalPacket packet;
    packet.setRaw(4, welcome);
    pipe->socket()->sendMessage(packet);
    std::vector<std::uint8_t> frame(kFrameLength, 0x5A);
    for (auto _ : state) {
        hsif.send(frame.data(), kFrameLength, 6);
        while (!hsif.hasPacket())
            std::this_thread::yield();
        hsif.freePacket(hsif.popPacket());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kFrameLength);
    hsif.backend()->stop();
}
BENCHMARK(BM_PipeFrameRoundTrip)->UseRealTime();

void BM_LoopbackTcpPingPong(benchmark::State& state)
{
    EchoServer server;
    os_socket_t s = os_invalid_socket;
    os_socket_create_tcp(&s);
    os_socket_connect(s, kLoopback, server.port);
    os_socket_set_nodelay(s, true);
    std::size_t const size = kFrameLength + 6;
    std::vector<char> out(size, 'x');
    std::vector<char> in(size);
    for (auto _ : state) {
        std::size_t sent = 0;
        os_socket_send(s, out.data(), size, &sent);
        std::size_t got = 0;
        while (got < size) {
            std::size_t n = 0;
            if (os_socket_receive(s, in.data() + got, size - got, &n) != os_socket_ok || n == 0)
                break;
            got += n;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kFrameLength);
    os_socket_close(s);
}
BENCHMARK(BM_LoopbackTcpPingPong)->UseRealTime();

}  // namespace
