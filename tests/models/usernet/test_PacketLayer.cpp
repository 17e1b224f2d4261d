/*
 * Tests the layers below DHCP and TCP data transfer: Ethernet filtering, ARP, IPv4 with
 * fragmentation and reassembly, ICMP answers, UDP flows, table limits and the address plan. Frames
 * go in through s.receive() or send(), and answers are read back with out(), while s.world stands
 * in for the host's clock and sockets and records what the stack sends outwards. Most tests call
 * learnGuest() first, because without the guest's MAC the stack sends an ARP request in place of
 * an answer. Many are tables of cases run against one stack, so ports, ids and time carry over
 * from case to case.
 */
#include "models/usernet/Stack.h"

#include "tests/models/usernet/UserNetTestSupport.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using namespace usernet_test;
using guest::Bytes;
using guest::Frame;

// Bytes run 3, 10, 17 and so on modulo 256. Positions 1,480 apart differ (byte 0 is 3, byte 1,480
// is 123), so a fragment put in the wrong place shows up in a comparison.
Bytes pattern(std::size_t n)
{
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i)
        b[i] = static_cast<std::uint8_t>(i * 7 + 3);
    return b;
}

class PacketLayer : public StackTest
{};

TEST_F(PacketLayer, FramesTheStackDoesNotTakeBringNoAnswer)
{
    // With the guest known, silence can only mean that the frame was not taken; otherwise an
    // accepted ping would bring an ARP request.
    learnGuest();
    Bytes const ping = guest::icmpEcho(8, 1, 1, Bytes(8, 0));
    Bytes badVersion = guest::ipv4(kGuest, kGateway, 1, ping);
    badVersion[0] = 0x65;
    Bytes longTotal = guest::ipv4(kGuest, kGateway, 1, ping);
    guest::set16(longTotal, 2, static_cast<unsigned>(longTotal.size() + 1));
    // The checksum is made right again for the altered length, so the length is the one thing
    // wrong. The field has to be zero while the sum is taken, because the sum covers it.
    guest::set16(longTotal, 10, 0);
    guest::set16(longTotal, 10, guest::checksum(longTotal, 0, 20));
    guest::IpOptions broken;
    broken.breakChecksum = true;
    Bytes const whole = guest::ipv4(kGuest, kGateway, 1, ping);
    Bytes badArp = guest::arp(1, guest::kGuestMac, kGuest, guest::Mac{}, kGateway);
    badArp[1] = 6;  // hardware type 6
    struct Case
    {
        char const* what;
        Bytes frame;
    };
    // 13 bytes is one short of an Ethernet header, and 0x86DD is the type of IPv6. The truncated
    // IPv4 frame holds 12 of the 20 header bytes.
    Case const cases[] = {
        {"13-byte frame", Bytes(13, 0xFF)},
        {"multicast destination", guest::ipFrame(guest::ipv4(kGuest, kGateway, 1, ping), {0x01, 0, 0x5E, 0, 0, 1})},
        {"foreign unicast destination", guest::ipFrame(guest::ipv4(kGuest, kGateway, 1, ping), {0x02, 1, 2, 3, 4, 5})},
        {"unknown type", guest::ethernet(guest::kStackMac, guest::kGuestMac, 0x86DD, ping)},
        {"truncated IPv4 header", guest::ipFrame(Bytes(whole.begin(), whole.begin() + 12))},
        {"IPv4 checksum wrong", guest::ipFrame(guest::ipv4(kGuest, kGateway, 1, ping, broken))},
        {"IP version 6", guest::ipFrame(badVersion)},
        {"total length past the frame", guest::ipFrame(longTotal)},
        {"ARP of another hardware", guest::ethernet(guest::kBroadcastMac, guest::kGuestMac, 0x0806, badArp)},
        {"truncated ARP",
         guest::ethernet(guest::kBroadcastMac, guest::kGuestMac, 0x0806, Bytes(badArp.begin(), badArp.begin() + 20))},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        s.receive(c.frame);
        EXPECT_TRUE(s.world.take().empty());
    }
}

TEST_F(PacketLayer, ArpAnswersForOutsideAndServiceAddressesOnly)
{
    struct Case
    {
        std::uint32_t target;
        bool answered;
    };
    // The stack claims outside addresses as well, so a guest that asks for them directly still
    // sends its traffic here. It stays silent for pool addresses such as .5, which may belong to a
    // guest, and for the network and broadcast addresses.
    Case const cases[] = {
        {kGateway, true},
        {kOutside, true},
        {kHostAlias, true},
        {kService, true},
        {kBroadcast, false},
        {ip(172, 20, 51, 5), false},
        {ip(172, 20, 51, 0), false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(guest::dotted(c.target));
        s.receive(guest::ethernet(guest::kBroadcastMac, guest::kGuestMac, 0x0806,
                                  guest::arp(1, guest::kGuestMac, kGuest, guest::Mac{}, c.target)));
        std::vector<Frame> const frames = out();
        ASSERT_EQ(c.answered ? 1u : 0u, frames.size());
        if (!c.answered)
            continue;
        Frame const& f = frames[0];
        EXPECT_EQ(guest::kGuestMac, f.dst);
        EXPECT_EQ(guest::kStackMac, f.src);
        EXPECT_EQ(2u, f.arpOperation);
        EXPECT_EQ(guest::kStackMac, f.arpSenderMac);
        EXPECT_EQ(c.target, f.arpSender);
        EXPECT_EQ(kGuest, f.arpTarget);
    }
}

TEST_F(PacketLayer, DatagramForUnknownGuestIsLostAndAskedFor)
{
    // The guest has sent no ARP yet, and the stack does not take its MAC from this IPv4 frame. The
    // reply has nowhere to go, so a broadcast ARP request is sent in its place.
    send(kGuest, kGateway, 1, guest::icmpEcho(8, 9, 1, pattern(16)));
    std::vector<Frame> frames = out();
    ASSERT_EQ(1u, frames.size());
    EXPECT_EQ(guest::kBroadcastMac, frames[0].dst);
    EXPECT_EQ(1u, frames[0].arpOperation);
    EXPECT_EQ(kGateway, frames[0].arpSender);
    EXPECT_EQ(kGuest, frames[0].arpTarget);
    learnGuest();
    // A single frame is expected after this second ping: the reply to the first was dropped, not
    // held until the MAC was known.
    send(kGuest, kGateway, 1, guest::icmpEcho(8, 9, 2, pattern(16)));
    frames = out();
    ASSERT_EQ(1u, frames.size());
    EXPECT_EQ(0u, frames[0].icmpType) << "answered once the guest is known";
}

TEST_F(PacketLayer, PingsOfServiceAddressesAreAnswered)
{
    learnGuest();
    struct Case
    {
        std::uint32_t target;
        int type;  // -1: no answer
        int code;
    };
    // The gateway, the host alias and the service address reply themselves. The outside address
    // brings type 3 code 2, protocol unreachable, while the broadcast address and an unused pool
    // address bring nothing.
    Case const cases[] = {
        {kGateway, 0, 0},    {kHostAlias, 0, 0},          {kService, 0, 0},
        {kBroadcast, -1, 0}, {ip(172, 20, 51, 9), -1, 0}, {kOutside, 3, 2},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(guest::dotted(c.target));
        Bytes const request = guest::icmpEcho(8, 0x77, 5, pattern(40));
        send(kGuest, c.target, 1, request);
        std::vector<Frame> const frames = out();
        ASSERT_EQ(c.type < 0 ? 0u : 1u, frames.size());
        if (c.type < 0)
            continue;
        Frame const& f = frames[0];
        EXPECT_EQ(static_cast<unsigned>(c.type), f.icmpType);
        EXPECT_EQ(static_cast<unsigned>(c.code), f.icmpCode);
        EXPECT_TRUE(f.ipChecksumOk);
        EXPECT_TRUE(f.icmpChecksumOk);
        EXPECT_EQ(kGuest, f.ipDst);
        EXPECT_EQ(64u, f.ttl);
        if (c.type == 0) {
            EXPECT_EQ(c.target, f.ipSrc);
            // The first four bytes, type, code and checksum, differ between request and reply;
            // identifier, sequence number and data must come back unchanged.
            EXPECT_EQ(Bytes(request.begin() + 4, request.end()), f.data);
        } else {
            EXPECT_EQ(kGateway, f.ipSrc);
            // The error comes from the gateway, not from the address pinged. Its data starts with
            // four unused bytes, then the quoted datagram: 20 bytes of header and 8 + 40 of
            // message.
            Bytes const datagram = guest::ipv4(kGuest, c.target, 1, request);
            EXPECT_EQ(Bytes(datagram.begin(), datagram.begin() + 20 + 48), Bytes(f.data.begin() + 4, f.data.end()))
                << "quotes the header and the whole 48-byte message";
        }
    }
}

TEST_F(PacketLayer, ExpiredAndUnknownProtocolDatagramsBringErrors)
{
    learnGuest();
    guest::IpOptions ttl0;
    ttl0.ttl = 0;
    struct Case
    {
        char const* what;
        unsigned protocol;
        Bytes payload;
        guest::IpOptions options;
        int type;  // -1: none
        int code;
    };
    // Type 11 is time exceeded. An expired echo request is reported, but an expired echo reply is
    // not.
    Case const cases[] = {
        {"UDP with TTL 0", 17, guest::udp(kGuest, kOutside, 1000, 2000, pattern(4)), ttl0, 11, 0},
        {"echo request with TTL 0", 1, guest::icmpEcho(8, 1, 1, pattern(4)), ttl0, 11, 0},
        {"echo reply with TTL 0", 1, guest::icmpEcho(0, 1, 1, pattern(4)), ttl0, -1, 0},
        {"protocol 47", 47, pattern(100), guest::IpOptions(), 3, 2},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        send(kGuest, kOutside, c.protocol, c.payload, c.options);
        std::vector<Frame> const frames = out();
        ASSERT_EQ(c.type < 0 ? 0u : 1u, frames.size());
        if (c.type < 0)
            continue;
        EXPECT_EQ(static_cast<unsigned>(c.type), frames[0].icmpType);
        EXPECT_EQ(static_cast<unsigned>(c.code), frames[0].icmpCode);
        EXPECT_EQ(kGateway, frames[0].ipSrc);
        Bytes const datagram = guest::ipv4(kGuest, kOutside, c.protocol, c.payload, c.options);
        // A quote is the 20-byte header and at most 64 bytes after it. The protocol 47 datagram
        // has 120 bytes and is cut to 84; the UDP one has 32 and is quoted whole.
        std::size_t const quoted = std::min<std::size_t>(datagram.size(), 84);
        EXPECT_EQ(Bytes(datagram.begin(), datagram.begin() + static_cast<long>(quoted)),
                  Bytes(frames[0].data.begin() + 4, frames[0].data.end()));
    }
    EXPECT_EQ(0u, s.stack.udp.flowCount()) << "the expired datagram went nowhere";
}

TEST_F(PacketLayer, LargeDatagramLeavesInFragments)
{
    learnGuest();
    Bytes const request = guest::icmpEcho(8, 3, 3, pattern(2972));  // a 3,000-byte datagram
    send(kGuest, kGateway, 1, request);
    std::vector<Frame> const frames = out();
    ASSERT_EQ(3u, frames.size());
    // 2,980 bytes of payload split at 1,480, the most that fits a 1,500-byte packet after its
    // header. Offsets count units of 8 bytes: 185 is byte 1,480 and 370 is byte 2,960.
    unsigned const sizes[] = {1480, 1480, 20};
    unsigned const offsets[] = {0, 185, 370};
    Bytes joined;
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(sizes[i], frames[i].ipPayload.size());
        EXPECT_EQ(offsets[i], frames[i].fragment & 0x1FFF);
        // 0x2000 is the more-fragments flag, set on all but the last; the shared id lets the guest
        // put the pieces together.
        EXPECT_EQ(i < 2, (frames[i].fragment & 0x2000) != 0);
        EXPECT_EQ(frames[0].id, frames[i].id);
        EXPECT_TRUE(frames[i].ipChecksumOk);
        joined.insert(joined.end(), frames[i].ipPayload.begin(), frames[i].ipPayload.end());
    }
    EXPECT_EQ(0u, joined[0]) << "an echo reply";
    // A sum over a whole message, its own checksum included, comes to 0 when that checksum is
    // right. It holds only for the joined pieces, as ICMP's checksum covers the full message.
    EXPECT_EQ(0u, guest::checksum(joined, 0, joined.size()));
    EXPECT_EQ(Bytes(request.begin() + 4, request.end()), Bytes(joined.begin() + 4, joined.end()));
}

// Fragments of one echo request: (offset in 8-byte units, more fragments, bytes).
struct Piece
{
    unsigned offset;
    bool more;
    Bytes bytes;
};

// size must be a multiple of 8 and not 0: offsets are stored as at / 8, so any other size would
// place later pieces wrongly, and 0 would never advance. The last piece may be shorter and is the
// one without the more flag. An empty message gives no pieces.
std::vector<Piece> split(Bytes const& message, std::size_t size)
{
    std::vector<Piece> pieces;
    for (std::size_t at = 0; at < message.size(); at += size) {
        std::size_t const n = std::min(size, message.size() - at);
        pieces.push_back({static_cast<unsigned>(at / 8), at + n < message.size(),
                          Bytes(message.begin() + static_cast<long>(at), message.begin() + static_cast<long>(at + n))});
    }
    return pieces;
}

TEST_F(PacketLayer, FragmentsAreReassembled)
{
    learnGuest();
    struct Case
    {
        char const* what;
        std::size_t dataBytes;
        bool reverse;
        unsigned ttl;
        std::uint64_t gapMs;  // world time between the first piece and the rest
        bool answered;
    };
    // A datagram holds at most 65,535 bytes, so 65,515 after the header, of which 8 are the ICMP
    // header. The TTL of the first piece sets the time allowed in seconds: with TTL 2 the rest is
    // still in time at 1,999 ms and too late at 2,000.
    Case const cases[] = {
        {"in order", 4000, false, 64, 0, true},
        {"in reverse order", 4000, true, 64, 0, true},
        {"largest datagram", 65515 - 8, false, 64, 0, true},
        {"one byte past the largest datagram", 65516 - 8, false, 64, 0, false},
        {"rest after the first piece's deadline", 4000, false, 2, 2000, false},
        {"rest before the first piece's deadline", 4000, false, 2, 1999, true},
    };
    unsigned id = 100;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes const message = guest::icmpEcho(8, 5, 5, pattern(c.dataBytes));
        std::vector<Piece> pieces = split(message, 1480);
        if (c.reverse)
            std::reverse(pieces.begin(), pieces.end());
        // A new id for each case keeps pieces left over from an unanswered case out of the next
        // datagram.
        ++id;
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            // Time moves once, after the first piece has started the reassembly.
            if (i == 1)
                s.world.time += c.gapMs;
            guest::IpOptions o;
            o.id = id;
            o.ttl = c.ttl;
            o.fragment = pieces[i].offset | (pieces[i].more ? 0x2000u : 0u);
            send(kGuest, kGateway, 1, pieces[i].bytes, o);
        }
        std::vector<Frame> const frames = out();
        if (!c.answered) {
            EXPECT_TRUE(frames.empty());
            continue;
        }
        ASSERT_FALSE(frames.empty());
        // The reply is itself fragmented; joining by arrival relies on the stack sending its
        // fragments in order.
        Bytes joined;
        for (Frame const& f : frames)
            joined.insert(joined.end(), f.ipPayload.begin(), f.ipPayload.end());
        EXPECT_EQ(Bytes(message.begin() + 4, message.end()), Bytes(joined.begin() + 4, joined.end()));
    }
}

TEST_F(PacketLayer, FragmentPastTheReassemblySpaceIsDropped)
{
    learnGuest();
    guest::IpOptions o;
    // 65,520 + 24 is 65,544, past the largest datagram although the offset itself is valid. This
    // piece says more will follow, the next one says it is the last, and both must be dropped.
    o.fragment = 8190 | 0x2000;  // offset 65,520
    send(kGuest, kGateway, 1, pattern(24), o);
    o.fragment = 0;
    o.fragment = 8191;  // offset 65,528 + 16 bytes = 65,544
    send(kGuest, kGateway, 1, pattern(16), o);
    EXPECT_TRUE(out().empty());
}

// Whatever the guest floods the stack with, its tables stay within their
// bounds, and the newest entries are the ones kept.
TEST_F(PacketLayer, FloodsLeaveTheLimitsHolding)
{
    learnGuest();
    // Each id starts a datagram whose first fragment promises more that never comes, so none of
    // the 200 can complete.
    for (unsigned id = 0; id < 200; ++id) {
        guest::IpOptions o;
        o.id = id;
        o.fragment = 0x2000;
        send(kGuest, kGateway, 1, pattern(64), o);
    }
    EXPECT_EQ(64u, s.stack.ipv4.reassemblyCount());

    // Unasked ARP replies are learnt too, even for addresses outside the subnet, so each of the
    // 3,000 adds an entry.
    for (unsigned i = 0; i < 3000; ++i) {
        guest::Mac const mac = {0x02, 0, 0, static_cast<std::uint8_t>(i >> 8), static_cast<std::uint8_t>(i), 1};
        s.receive(guest::ethernet(guest::kBroadcastMac, mac, 0x0806,
                                  guest::arp(2, mac, ip(10, 9, i >> 8, i & 255), guest::Mac{}, kGateway)));
    }
    EXPECT_EQ(1024u, s.stack.arp.cacheSize());
    UserNetProxy::mac_address mac{};
    EXPECT_TRUE(s.stack.arp.lookup(ip(10, 9, 2999 >> 8, 2999 & 255), &mac));
    EXPECT_FALSE(s.stack.arp.lookup(kGuest, &mac)) << "the first learnt gave way";
    // The flood pushed the guest out of the cache. Without its MAC the TCP refusals counted below
    // would not reach it.
    learnGuest();

    // Each source port needs its own flow. Here the limit turns newcomers away and keeps the flows
    // there are: 256 of 300 get a socket.
    for (unsigned port = 0; port < 300; ++port)
        send(kGuest, kOutside, 17, guest::udp(kGuest, kOutside, 20000 + port, 9, pattern(4)));
    EXPECT_EQ(256u, s.stack.udp.flowCount());
    EXPECT_EQ(256u, s.world.udp.size()) << "a datagram that needs a 257th flow is dropped";

    for (unsigned port = 0; port < 600; ++port)
        send(kGuest, kOutside, 6,
             guest::tcp(kGuest, kOutside, 30000 + port, 80, 1000, 0, guest::SYN, 8192, Bytes(),
                        guest::synOptions(1460, 0)));
    EXPECT_EQ(512u, s.stack.tcp.connectionCount());
    std::vector<Frame> const frames = out();
    std::size_t refused = 0;
    for (Frame const& f : frames) {
        // A refusal answers SYN 1000 with ack 1001, since a SYN takes up one sequence number. 600
        // attempts less 512 connections leave 88.
        if (f.flags == (guest::RST | guest::ACK) && f.ack == 1001 && f.seq == 0)
            ++refused;
    }
    EXPECT_EQ(88u, refused) << "SYNs beyond the limit are refused";
}

TEST_F(PacketLayer, UdpChecksumIsCheckedUnlessZero)
{
    learnGuest();
    struct Case
    {
        char const* what;
        bool withChecksum;
        bool corrupt;
        bool forwarded;
    };
    // A checksum field of 0 means the sender computed none, so the damaged datagram of the first
    // case must still go out.
    Case const cases[] = {
        {"checksum 0: unchecked", false, true, true},
        {"right checksum", true, false, true},
        {"wrong checksum", true, true, false},
    };
    unsigned port = 4000;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // A new port for each case means a new flow, so a forwarded datagram adds exactly one
        // socket record to the world.
        Bytes u = guest::udp(kGuest, kOutside, ++port, 7, pattern(10), c.withChecksum);
        // Index 9 is the second payload byte, after the 8-byte UDP header, so ports and length
        // stay intact.
        if (c.corrupt)
            u[9] ^= 0x40;
        std::size_t const before = s.world.udp.size();
        send(kGuest, kOutside, 17, u);
        ASSERT_EQ(before + (c.forwarded ? 1 : 0), s.world.udp.size());
        if (c.forwarded) {
            ASSERT_EQ(1u, s.world.udp.back()->sent.size());
            EXPECT_EQ(kOutside, s.world.udp.back()->sent[0].address);
            EXPECT_EQ(7u, s.world.udp.back()->sent[0].port);
        }
    }
}

TEST_F(PacketLayer, NameServerAddressesReachTheHostsNameServers)
{
    learnGuest();
    s.stack.ipv4.add_name_server(ip(10, 0, 0, 2));
    struct Case
    {
        std::uint32_t alias;
        std::uint32_t server;
    };
    // Aliases pair with the host's name servers in order: the gateway address is the first server,
    // the service address the second.
    Case const cases[] = {{kGateway, kNameServer}, {kService, ip(10, 0, 0, 2)}};
    unsigned port = 5300;
    for (Case const& c : cases) {
        SCOPED_TRACE(guest::dotted(c.alias));
        ++port;
        send(kGuest, c.alias, 17, guest::udp(kGuest, c.alias, port, 53, pattern(30)));
        zg_test::UdpRecord& flow = *s.world.udp.back();
        ASSERT_EQ(1u, flow.sent.size());
        EXPECT_EQ(c.server, flow.sent[0].address);
        EXPECT_EQ(53u, flow.sent[0].port);
        // The stranger's datagram is queued ahead of the answer, so the flow has to discard it and
        // still deliver what follows. onReadable() is called twice to cover both datagrams.
        flow.incoming.push_back({ip(9, 9, 9, 9), 53, "stranger"});
        flow.incoming.push_back({c.server, 53, "answer"});
        flow.receiver->onReadable(false);
        flow.receiver->onReadable(false);
        std::vector<Frame> const frames = out();
        ASSERT_EQ(1u, frames.size()) << "only the name server's answer passes";
        // The source is put back to the alias, because the guest expects the answer from the
        // address it asked.
        EXPECT_EQ(c.alias, frames[0].ipSrc);
        EXPECT_EQ(53u, frames[0].sport);
        EXPECT_EQ(port, frames[0].dport);
        EXPECT_TRUE(frames[0].transportChecksumOk);
        EXPECT_EQ("answer", std::string(frames[0].data.begin(), frames[0].data.end()));
    }
    // The address lies in the pool and is no alias, so no third socket is opened.
    send(kGuest, ip(172, 20, 51, 9), 17, guest::udp(kGuest, ip(172, 20, 51, 9), 5400, 53, pattern(30)));
    EXPECT_EQ(2u, s.world.udp.size()) << "port 53 of a pool address is no name server";
}

TEST_F(PacketLayer, FlowCarriesEveryDatagramOfItsSocketUntilIdleFor300Seconds)
{
    learnGuest();
    s.world.time = 1000;
    send(kGuest, kOutside, 17, guest::udp(kGuest, kOutside, 6000, 9, pattern(3)));
    zg_test::UdpRecord& flow = *s.world.udp.back();
    // A flow belongs to the guest's address and port. A second destination from port 6000 uses the
    // same socket, and a sender the guest never wrote to may reach it, unlike on a name server
    // flow.
    send(kGuest, ip(192, 0, 2, 1), 17, guest::udp(kGuest, ip(192, 0, 2, 1), 6000, 10, pattern(3)));
    EXPECT_EQ(1u, s.world.udp.size()) << "one flow serves every destination of its endpoint";
    EXPECT_EQ(2u, flow.sent.size());
    flow.incoming.push_back({ip(203, 0, 113, 5), 4444, "from anyone"});
    s.world.time = 2000;
    flow.receiver->onReadable(false);
    std::vector<Frame> const frames = out();
    ASSERT_EQ(1u, frames.size());
    EXPECT_EQ(ip(203, 0, 113, 5), frames[0].ipSrc);
    EXPECT_EQ(4444u, frames[0].sport);
    std::uint64_t deadline = 0;
    ASSERT_TRUE(flow.receiver->nextDeadline(&deadline));
    // The datagram received at 2,000 ms moved the deadline: 2,000 + 300,000. Counted from the last
    // one sent, at 1,000, it would be 301,000.
    EXPECT_EQ(302000u, deadline) << "300 s after the last datagram, whichever way it went";
    // World time still stands at 2,000, so the flow takes the call itself as word that its
    // deadline has come. The record stays readable afterwards because it belongs to the world, not
    // to the flow.
    flow.receiver->onTimer();
    EXPECT_FALSE(flow.open);
    EXPECT_EQ(0u, s.stack.udp.flowCount());
}

TEST_F(PacketLayer, UnusableHostSocketDropsEverythingSilently)
{
    learnGuest();
    s.world.udpUsable = false;
    send(kGuest, kOutside, 17, guest::udp(kGuest, kOutside, 6100, 9, pattern(3)));
    // The flow is still created and counted although its socket cannot be used; the guest gets no
    // ICMP error.
    EXPECT_EQ(1u, s.stack.udp.flowCount());
    EXPECT_TRUE(s.world.udp.back()->sent.empty());
    EXPECT_TRUE(out().empty());
}

TEST(PacketLayerAddressPlan, SubnetsGiveGatewayAliasesAndServiceAddresses)
{
    struct Case
    {
        std::uint32_t network;
        int prefix;
        std::uint32_t gateway;
        std::uint32_t broadcast;
        std::uint32_t netmask;
        std::vector<std::uint32_t> aliases;  // of three host name servers
    };
    // Addresses are taken downwards from the broadcast address: gateway at -1, host alias at -2,
    // further name servers from -3. The first name server uses the gateway's own address. In the
    // /29 that gives .6, .5 and .4, and the next, .3, is the top of the pool.
    Case const cases[] = {
        {ip(172, 20, 51, 0),
         24,
         kGateway,
         kBroadcast,
         ip(255, 255, 255, 0),
         {kGateway, kService, ip(172, 20, 51, 251)}},
        {ip(10, 0, 0, 0),
         8,
         ip(10, 255, 255, 254),
         ip(10, 255, 255, 255),
         ip(255, 0, 0, 0),
         {ip(10, 255, 255, 254), ip(10, 255, 255, 252), ip(10, 255, 255, 251)}},
        // A /29 has room for two: a third name server's address would be in the pool.
        {ip(192, 168, 1, 0),
         29,
         ip(192, 168, 1, 6),
         ip(192, 168, 1, 7),
         ip(255, 255, 255, 248),
         {ip(192, 168, 1, 6), ip(192, 168, 1, 4)}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(guest::dotted(c.network) + "/" + std::to_string(c.prefix));
        zg_test::StackOnDouble s(0, {}, {ip(10, 0, 0, 1), ip(10, 0, 0, 2), ip(10, 0, 0, 3)}, c.network, c.prefix);
        EXPECT_EQ(c.gateway, s.stack.ipv4.gateway());
        EXPECT_EQ(c.gateway - 1, s.stack.ipv4.hostAlias());
        EXPECT_EQ(c.broadcast, s.stack.ipv4.broadcast());
        EXPECT_EQ(c.netmask, s.stack.ipv4.netmask());
        std::vector<std::uint32_t> aliases;
        std::uint32_t alias = 0;
        // name_server_alias() returns false past the last alias, which ends the loop; in the /29
        // that is after two, although three servers were given.
        for (std::size_t i = 0; s.stack.ipv4.name_server_alias(i, &alias); ++i)
            aliases.push_back(alias);
        EXPECT_EQ(c.aliases, aliases);
        EXPECT_EQ(UserNetProxy::address_class::subnet, s.stack.ipv4.classify(c.network + 1));
        EXPECT_EQ(UserNetProxy::address_class::external, s.stack.ipv4.classify(c.broadcast + 1));
        EXPECT_EQ(UserNetProxy::address_class::broadcast, s.stack.ipv4.classify(ip(255, 255, 255, 255)));
    }
}

}  // namespace
