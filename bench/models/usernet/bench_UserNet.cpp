// User-mode networking beside its floors, in one binary:
// - the guest's TCP bytes through the NAT to a loopback sink (TCP send
//   offload: the guest sends large segments) beside the same bytes copied
//   through a plain loopback socket (goal: at least 0.3 of the copy); the
//   same with 1,460-byte segments, reported;
// - frames through the frame ring (copied in, handed out in place) beside one
//   memcpy of the same bytes (goal: at least 0.5);
// - pings answered by the stack per second, reported.

#include "Framework/zg/support/OSSocket.h"
#include "models/ethernet_backend/FrameRing.h"
#include "models/usernet/Stack.h"
#include "models/usernet/UserNet.h"

#include "tests/Framework/scheduler/clocks/HostThreadTestSupport.h"
#include "tests/support/GuestFrames.h"
#include "tests/support/TestEthernetBridge.h"

#include <atomic>
#include <benchmark/benchmark.h>
#include <cstring>
#include <thread>
#include <vector>

namespace {

using guest::Bytes;
using guest::ip;

constexpr os_ipv4_address kLoopback = {{127, 0, 0, 1}};
constexpr std::size_t kBytesPerIteration = 8 << 20;

// A loopback listener whose one accepted connection a thread drains.
class Sink
{
public:
    Sink()
    {
        os_socket_create_tcp(&listener_);
        os_socket_bind(listener_, kLoopback, 0);
        os_socket_listen(listener_, 1);
        os_socket_local_port(listener_, &port);
        reader_ = std::thread([this] {
            os_socket_t s = os_invalid_socket;
            if (os_socket_accept(listener_, &s, nullptr, nullptr) != os_socket_ok)
                return;
            std::vector<char> buffer(1 << 20);
            std::size_t n = 0;
            while (os_socket_receive(s, buffer.data(), buffer.size(), &n) == os_socket_ok && n != 0)
                received.fetch_add(n, std::memory_order_release);
            os_socket_close(s);
        });
    }
    ~Sink()
    {
        os_socket_close(listener_);
        reader_.join();
    }
    void waitFor(std::size_t total) const
    {
        while (received.load(std::memory_order_acquire) < total)
            std::this_thread::yield();
    }

    std::uint16_t port = 0;
    std::atomic<std::size_t> received{0};

private:
    os_socket_t listener_ = os_invalid_socket;
    std::thread reader_;
};

void BM_LoopbackSocketCopy(benchmark::State& state)
{
    Sink sink;
    os_socket_t s = os_invalid_socket;
    os_socket_create_tcp(&s);
    os_socket_connect(s, kLoopback, sink.port);
    std::vector<char> const chunk(static_cast<std::size_t>(state.range(0)), 'c');
    std::size_t total = 0;
    for (auto _ : state) {
        for (std::size_t sent = 0; sent < kBytesPerIteration;) {
            std::size_t n = 0;
            os_socket_send(s, chunk.data(), std::min(chunk.size(), kBytesPerIteration - sent), &n);
            sent += n;
        }
        total += kBytesPerIteration;
    }
    sink.waitFor(total);
    os_socket_close(s);
    state.SetBytesProcessed(static_cast<std::int64_t>(total));
}
BENCHMARK(BM_LoopbackSocketCopy)->Arg(65000)->Arg(1460)->UseRealTime();

// The guest's side of one connection, with the calling thread as worker and
// simulation thread: send within the window, poll, take the deliveries.
class NatSender
{
public:
    NatSender(std::uint16_t sinkPort, std::uint32_t segmentSize)
        : bridge_("board:bridge", &sim_.context),
          net_(&sim_.context, bridge_, "172.20.51.0/24", "", "", bridge_.eth, 1, UserNetHost{"/nonexistent", nullptr}),
          segmentSize_(segmentSize), payload_(segmentSize, 'g')
    {
        bridge_.attachDevice();
        net_.configure();
        net_.prepareStart();
        send(guest::ethernet(guest::kBroadcastMac, guest::kGuestMac, 0x0806,
                             guest::arp(1, guest::kGuestMac, kGuest, guest::Mac{}, ip(172, 20, 51, 254))));
        sinkPort_ = sinkPort;
        // As guests commonly do: a window scale of 7, which also sizes the host
        // socket's buffers.
        segment(guest::SYN, kIsn, 0, guest::synOptions(1460, 7));
        while (!connected_)
            step();
        sndUna_ = sndNext_ = kIsn + 1;
        segment(guest::ACK, sndNext_, rcvNext_);
    }
    /// Sends bytes through the stack as a stream: returns once they are sent,
    /// with at most a window of them not yet acknowledged.
    void transfer(std::size_t bytes) { sendUntil(sndNext_ + static_cast<std::uint32_t>(bytes), false); }
    /// Returns once everything sent is acknowledged.
    void drain() { sendUntil(sndNext_, true); }

private:
    static constexpr std::uint32_t kGuest = ip(172, 20, 51, 1);
    static constexpr std::uint32_t kIsn = 7000;

    void sendUntil(std::uint32_t end, bool acknowledged)
    {
        while (acknowledged ? sndUna_ != end : sndNext_ != end) {
            // Segments of the size asked for, the last one of a window cut to
            // what it allows, as a sender with segmentation offload makes them.
            while (sndNext_ != end && sndNext_ - sndUna_ < window_) {
                std::uint32_t const n = std::min({segmentSize_, end - sndNext_, window_ - (sndNext_ - sndUna_)});
                dataSegment(sndNext_, n);
                sndNext_ += n;
            }
            // Bytes are in flight: the stack answers them, at the latest when
            // its delayed acknowledgment is due.
            step();
        }
    }

    void send(Bytes const& frame) { net_.sendFrame(frame.data(), static_cast<std::uint32_t>(frame.size()), nullptr); }
    void segment(unsigned flags, std::uint32_t seq, std::uint32_t ack, Bytes const& options, Bytes const& data)
    {
        send(guest::ipFrame(guest::ipv4(
            kGuest, ip(127, 0, 0, 1), 6,
            guest::tcp(kGuest, ip(127, 0, 0, 1), 40000, sinkPort_, seq, ack, flags, 65535, data, options))));
    }
    void segment(unsigned flags, std::uint32_t seq, std::uint32_t ack, Bytes const& options = Bytes())
    {
        segment(flags, seq, ack, options, Bytes());
    }
    // A data segment of constant bytes from one frame of the largest size:
    // only the lengths, the numbers and the checksums change (the payload's
    // part of the checksum by formula), so that the guest's own work stays
    // out of what is measured.
    void dataSegment(std::uint32_t seq, std::uint32_t length)
    {
        std::size_t const ipAt = 14;
        std::size_t const tcpAt = ipAt + 20;
        if (frame_.empty()) {
            payload_.assign(segmentSize_, 'g');
            frame_ = guest::ipFrame(guest::ipv4(kGuest, ip(127, 0, 0, 1), 6,
                                                guest::tcp(kGuest, ip(127, 0, 0, 1), 40000, sinkPort_, 0, 0,
                                                           guest::ACK | guest::PSH, 65535, payload_)));
        }
        guest::set16(frame_, ipAt + 2, 40 + length);
        guest::set16(frame_, ipAt + 10, 0);
        guest::set16(frame_, ipAt + 10, guest::checksum(frame_, ipAt, tcpAt));
        guest::set16(frame_, tcpAt + 4, seq >> 16);
        guest::set16(frame_, tcpAt + 6, seq & 0xFFFF);
        guest::set16(frame_, tcpAt + 8, rcvNext_ >> 16);
        guest::set16(frame_, tcpAt + 10, rcvNext_ & 0xFFFF);
        guest::set16(frame_, tcpAt + 16, 0);
        std::uint32_t const payloadSum = (length / 2) * 0x6767u + (length % 2 != 0 ? 0x6700u : 0u);
        guest::set16(frame_, tcpAt + 16,
                     guest::checksum(frame_, tcpAt, tcpAt + 20,
                                     guest::pseudoSum(kGuest, ip(127, 0, 0, 1), 6, 20 + length) + payloadSum % 0xFFFF));
        net_.sendFrame(frame_.data(), static_cast<std::uint32_t>(tcpAt + 20 + length), nullptr);
    }
    // One pass of the worker and the acknowledgments it sent.
    void step()
    {
        net_.poll();
        sim_.scheduler.drainCallbacks();
        for (auto const& raw : bridge_.frames) {
            guest::Frame const f = guest::parse(raw);
            if (f.protocol != 6)
                continue;
            if ((f.flags & guest::SYN) != 0) {
                rcvNext_ = f.seq + 1;
                connected_ = true;
                // The stack's options: MSS at 0, window scale at 4.
                if (f.tcpOptions.size() >= 7 && f.tcpOptions[4] == 3)
                    shift_ = f.tcpOptions[6];
                window_ = f.window;
                continue;
            }
            if (static_cast<std::int32_t>(f.ack - sndUna_) > 0)
                sndUna_ = f.ack;
            window_ = f.window << shift_;
        }
        bridge_.frames.clear();
    }

    zg_test::ManualSchedulerContext sim_;
    zg_test::TestEthernetBridge bridge_;
    UserNet net_;
    std::uint32_t segmentSize_;
    Bytes payload_;
    Bytes frame_;
    std::uint16_t sinkPort_ = 0;
    bool connected_ = false;
    std::uint32_t sndUna_ = 0;
    std::uint32_t sndNext_ = 0;
    std::uint32_t rcvNext_ = 0;
    std::uint32_t window_ = 0;
    unsigned shift_ = 0;
};

void BM_GuestTcpThroughNat(benchmark::State& state)
{
    Sink sink;
    std::uint32_t const segmentSize = static_cast<std::uint32_t>(state.range(0));
    NatSender sender(sink.port, segmentSize);
    std::size_t const bytes = kBytesPerIteration / segmentSize * segmentSize;
    std::size_t total = 0;
    for (auto _ : state) {
        sender.transfer(bytes);
        total += bytes;
    }
    sender.drain();
    sink.waitFor(total);
    state.SetBytesProcessed(static_cast<std::int64_t>(total));
}
BENCHMARK(BM_GuestTcpThroughNat)->Arg(65000)->Arg(1460)->UseRealTime();

void BM_FrameRingEnqueueAndDelivery(benchmark::State& state)
{
    FrameRing ring;
    std::vector<std::uint8_t> const frame(static_cast<std::size_t>(state.range(0)), 0x5A);
    std::uint32_t const length = static_cast<std::uint32_t>(frame.size());
    std::uint64_t sum = 0;
    for (auto _ : state) {
        for (int i = 0; i < 8; ++i)
            ring.push(frame.data(), length);
        std::uint8_t* data = nullptr;
        std::uint32_t size = 0;
        while (ring.front(&data, &size)) {
            sum += data[size - 1];
            ring.pop();
        }
    }
    benchmark::DoNotOptimize(sum);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 8 * length);
}
BENCHMARK(BM_FrameRingEnqueueAndDelivery)->Arg(1514)->Arg(9000)->Arg(65568);

void BM_MemcpyFloor(benchmark::State& state)
{
    std::vector<std::uint8_t> const frame(static_cast<std::size_t>(state.range(0)), 0x5A);
    std::vector<std::uint8_t> target(frame.size() * 8);
    std::uint64_t sum = 0;
    for (auto _ : state) {
        for (int i = 0; i < 8; ++i)
            std::memcpy(target.data() + i * frame.size(), frame.data(), frame.size());
        benchmark::ClobberMemory();
        for (int i = 0; i < 8; ++i)
            sum += target[(i + 1) * frame.size() - 1];
    }
    benchmark::DoNotOptimize(sum);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 8 *
                            static_cast<std::int64_t>(frame.size()));
}
BENCHMARK(BM_MemcpyFloor)->Arg(1514)->Arg(9000)->Arg(65568);

// Counts the frames to the guest; keeps nothing.
class CountingWorld : public UserNetProxy::real_world_interface
{
public:
    std::unique_ptr<UserNetProxy::host_tcp_socket> connectTcp(UserNetProxy::ipv4_address, std::uint16_t,
                                                              UserNetProxy::socket_callback_receiver*,
                                                              std::uint32_t) override
    {
        return nullptr;
    }
    std::unique_ptr<UserNetProxy::host_udp_socket> openUdp(UserNetProxy::socket_callback_receiver*) override
    {
        return nullptr;
    }
    std::uint64_t now() override { return 0; }
    bool deliverFrame(std::uint8_t const*, std::uint32_t) override
    {
        ++frames;
        return true;
    }
    void dump(std::uint8_t const*, std::uint32_t, UserNetProxy::dump_tag) override {}
    std::size_t frames = 0;
};

void BM_PingsThroughTheStack(benchmark::State& state)
{
    CountingWorld world;
    UserNetProxy::option_list const options;
    UserNetProxy::Stack stack(world, options, 0);
    stack.ipv4.set_subnet(ip(172, 20, 51, 0), 24);
    stack.ethernet.setMac({0x00, 0x02, 0xF7, 0xEF, 0xFF, 0xFF});
    Bytes const arp =
        guest::ethernet(guest::kBroadcastMac, guest::kGuestMac, 0x0806,
                        guest::arp(1, guest::kGuestMac, ip(172, 20, 51, 1), guest::Mac{}, ip(172, 20, 51, 254)));
    stack.ethernet.receive(UserNetProxy::packet_view(arp.data(), static_cast<std::int32_t>(arp.size())));
    Bytes const ping = guest::ipFrame(
        guest::ipv4(ip(172, 20, 51, 1), ip(172, 20, 51, 254), 1, guest::icmpEcho(8, 1, 1, Bytes(56, 0x61))));
    for (auto _ : state)
        stack.ethernet.receive(UserNetProxy::packet_view(ping.data(), static_cast<std::int32_t>(ping.size())));
    state.SetItemsProcessed(static_cast<std::int64_t>(world.frames) - 1);
}
BENCHMARK(BM_PingsThroughTheStack);

}  // namespace
