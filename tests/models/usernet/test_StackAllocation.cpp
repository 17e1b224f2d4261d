/*
 * Checks that a network stack that has settled into steady guest traffic takes no more heap
 * memory. Host sockets that do nothing stand behind the stack, so sending and receiving on the
 * host side adds no allocations to the count. Guest frames go in through the Ethernet layer, and
 * what the stack answers arrives in the world's deliverFrame(). The order matters: the traffic
 * first runs for a few rounds, then the remaining frames are built, and only then does counting
 * start, since building a frame allocates too.
 */
#include "models/usernet/Stack.h"

#include "tests/support/AllocationCount.h"
#include "tests/support/GuestFrames.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

using guest::Bytes;
using guest::ip;

constexpr std::uint32_t kAllocGuest = ip(172, 20, 51, 1);
constexpr std::uint32_t kAllocOutside = ip(198, 51, 100, 7);

// Host sockets that take everything and hold nothing.
class SinkTcp final : public UserNetProxy::host_tcp_socket
{
public:
    // The connect counts as done from the start, so a guest's SYN is answered while its frame is
    // still being received.
    int state() override { return connected; }
    std::uint32_t read(std::uint8_t*, std::uint32_t, bool*, int* status) override
    {
        *status = 1;
        return 0;
    }
    // Takes the full length each time, so no guest bytes are left over for a second write.
    std::uint32_t write(std::uint8_t const*, std::uint32_t length, bool, int* status) override
    {
        *status = 1;
        return length;
    }
    void shutdownSend() override {}
};

class SinkUdp final : public UserNetProxy::host_udp_socket
{
public:
    void sendTo(UserNetProxy::ipv4_address, std::uint16_t, std::uint8_t const*, std::uint32_t) override {}
    std::uint32_t receiveFrom(UserNetProxy::ipv4_address*, std::uint16_t*, std::uint8_t*, std::uint32_t) override
    {
        // No datagram comes back, so the test's UDP frames add nothing to the frame count.
        return 0;
    }
};

// A world that counts frames to the guest and keeps the last TCP receiver.
class CountingWorld : public UserNetProxy::real_world_interface
{
public:
    std::unique_ptr<UserNetProxy::host_tcp_socket> connectTcp(UserNetProxy::ipv4_address, std::uint16_t,
                                                              UserNetProxy::socket_callback_receiver* receiver,
                                                              std::uint32_t) override
    {
        // Not owned. The test uses this pointer to give the connection its write and timer turns;
        // a second connect would redirect those turns to the newer connection.
        connection = receiver;
        return std::make_unique<SinkTcp>();
    }
    std::unique_ptr<UserNetProxy::host_udp_socket> openUdp(UserNetProxy::socket_callback_receiver*) override
    {
        return std::make_unique<SinkUdp>();
    }
    std::uint64_t now() override { return time; }
    bool deliverFrame(std::uint8_t const* data, std::uint32_t length) override
    {
        ++frames;
        // Reuses the capacity that the test reserves up front. A frame longer than that would
        // allocate here and spoil the count.
        last.assign(data, data + length);
        return true;
    }
    void dump(std::uint8_t const*, std::uint32_t, UserNetProxy::dump_tag) override {}

    std::uint64_t time = 0;
    std::size_t frames = 0;
    Bytes last;
    UserNetProxy::socket_callback_receiver* connection = nullptr;
};

// Once a guest's ping, datagrams and TCP segments have been seen, the same
// traffic again allocates nothing: packets are built in kept buffers.
TEST(StackAllocation, WarmTrafficAllocatesNothing)
{
    // Declared before the stack that is built on it, so it is destroyed after the stack.
    CountingWorld world;
    world.last.reserve(70000);
    UserNetProxy::option_list const options;
    UserNetProxy::Stack stack(world, options, 0);
    stack.ipv4.set_subnet(ip(172, 20, 51, 0), 24);
    stack.ethernet.setMac({0x00, 0x02, 0xF7, 0xEF, 0xFF, 0xFF});
    auto receive = [&](Bytes const& frame) {
        stack.ethernet.receive(UserNetProxy::packet_view(frame.data(), static_cast<std::int32_t>(frame.size())));
    };
    // The ARP request introduces the guest's MAC and IP address before any IP traffic starts.
    receive(guest::ethernet(guest::kBroadcastMac, guest::kGuestMac, 0x0806,
                            guest::arp(1, guest::kGuestMac, kAllocGuest, guest::Mac{}, ip(172, 20, 51, 254))));
    receive(guest::ipFrame(guest::ipv4(kAllocGuest, kAllocOutside, 6,
                                       guest::tcp(kAllocGuest, kAllocOutside, 40000, 80, 100, 0, guest::SYN, 65535,
                                                  Bytes(), guest::synOptions(1460, 0)))));
    // The last frame is the answer to the SYN. The guest sends no bare ACK to finish the
    // handshake; its first data segment acknowledges isn + 1 instead.
    std::uint32_t const isn = guest::parse(world.last).seq;
    std::vector<Bytes> frames;
    frames.push_back(
        guest::ipFrame(guest::ipv4(kAllocGuest, ip(172, 20, 51, 254), 1, guest::icmpEcho(8, 1, 1, Bytes(56, 'p')))));
    frames.push_back(guest::ipFrame(
        guest::ipv4(kAllocGuest, kAllocOutside, 17, guest::udp(kAllocGuest, kAllocOutside, 5000, 9, Bytes(500, 'u')))));
    // The ICMP header and data make 2,980 bytes, which the reply carries as 1,480 + 1,480 + 20.
    frames.push_back(guest::ipFrame(guest::ipv4(kAllocGuest, ip(172, 20, 51, 254), 1,
                                                guest::icmpEcho(8, 1, 2, Bytes(2972, 'f')))));  // fragments out
    frames.push_back(guest::ipFrame(
        guest::ipv4(kAllocGuest, kAllocOutside, 1, guest::icmpEcho(8, 1, 3, Bytes(8, 'e')))));  // an error back
    // The SYN had number 100 and takes one number itself, so data starts at 101.
    std::uint32_t seq = 101;
    // Each call moves seq on by 1,460, so segments have to be received in the order they were
    // built.
    auto tcpData = [&] {
        Bytes const frame = guest::ipFrame(guest::ipv4(kAllocGuest, kAllocOutside, 6,
                                                       guest::tcp(kAllocGuest, kAllocOutside, 40000, 80, seq, isn + 1,
                                                                  guest::ACK | guest::PSH, 65535, Bytes(1460, 'd'))));
        seq += 1460;
        return frame;
    };
    for (int round = 0; round < 3; ++round) {
        for (Bytes const& f : frames)
            receive(f);
        for (int i = 0; i < 20; ++i) {
            receive(tcpData());
            // Writing after each segment keeps the round's 20 x 1,460 = 29,200 bytes from piling
            // up in the connection.
            world.connection->onWritable();
        }
        // 50 ms is past the default acknowledgment delay of 18 ms, so the timer call sends the
        // round's acknowledgment.
        world.time += 50;
        world.connection->onTimer();
    }
    // Ten rounds of 20 segments, built before counting because tcpData() allocates.
    std::vector<Bytes> data;
    for (int i = 0; i < 200; ++i)
        data.push_back(tcpData());
    std::size_t const before = world.frames;
    AllocationCount count;
    for (int round = 0; round < 10; ++round) {
        for (Bytes const& f : frames)
            receive(f);
        for (int i = 0; i < 20; ++i) {
            // Round 3, segment 5 takes data[65], so the numbers stay in sequence across rounds.
            receive(data[static_cast<std::size_t>(round * 20 + i)]);
            world.connection->onWritable();
        }
        world.time += 50;
        world.connection->onTimer();
    }
    EXPECT_EQ(0u, count.stop());
    // The 20 segments of a round share one acknowledgment, and the datagram gets no answer. The
    // total also proves that the stack did the work and did not reach zero allocations by dropping
    // frames.
    EXPECT_EQ(10u * 6u, world.frames - before) << "a reply, three fragments, an error and an acknowledgment a round";
}

}  // namespace
