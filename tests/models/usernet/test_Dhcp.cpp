/*
 * Tests the stack's DHCP server from the wire: client messages are wrapped in UDP, IPv4 and
 * Ethernet, handed to the stack, and the frames that come back are checked by option code and byte
 * offset. The fixture's ask() does one such round trip and lease() chains two, so a test can set
 * up leases before it probes refusal, release or expiry. Leases and simulated time persist within
 * a test, so the order of its calls matters. The search list encoder is also called directly, and
 * the full pool test builds a fresh stack for each subnet.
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
using Options = std::vector<std::pair<unsigned, Bytes>>;

constexpr guest::Mac kClientA = {0x52, 0x54, 0x00, 0, 0, 0x0A};
constexpr guest::Mac kClientB = {0x52, 0x54, 0x00, 0, 0, 0x0B};

class DhcpTest : public StackTest
{
protected:
    DhcpTest() { s.stack.addSearchName("example.com"); }

    /// One client message, broadcast; the replies, parsed.
    std::vector<Frame> ask(unsigned type, guest::Mac const& client, Options const& options = {},
                           std::uint32_t ciaddr = 0, std::uint32_t destination = ip(255, 255, 255, 255))
    {
        // xid is incremented before use, so the first message of a test carries 0xABCD0001 and the
        // second 0xABCD0002.
        Bytes const message = guest::dhcp(type, 0xABCD0000u + ++xid, client, options, ciaddr);
        // ciaddr doubles as the IP source, 0 for a client without an address. udp() gets the same
        // two addresses as ipv4() because the UDP checksum covers them.
        s.receive(
            guest::ethernet(guest::kBroadcastMac, client, 0x0800,
                            guest::ipv4(ciaddr, destination, 17, guest::udp(ciaddr, destination, 68, 67, message))));
        return out();
    }
    // Codes in wire order. The end option 255 is an entry of its own, and a split option appears
    // once for each part.
    static std::vector<unsigned> codes(Frame const& reply)
    {
        std::vector<unsigned> list;
        for (auto const& o : guest::dhcpOptions(reply.data))
            list.push_back(o.first);
        return list;
    }
    // Joins the values of all options with this code, which puts a split value back together. A
    // missing option and an empty one both give empty Bytes; codes() tells them apart.
    static Bytes option(Frame const& reply, unsigned code)
    {
        Bytes joined;
        for (auto const& o : guest::dhcpOptions(reply.data)) {
            if (o.first == code)
                joined.insert(joined.end(), o.second.begin(), o.second.end());
        }
        return joined;
    }
    /// DISCOVER then REQUEST: the address leased to the client.
    std::uint32_t lease(guest::Mac const& client)
    {
        std::vector<Frame> const offer = ask(1, client);
        // 0 stands for failure: not exactly one offer here, or a final answer below that is not a
        // single ACK (type 5).
        if (offer.size() != 1)
            return 0;
        // Offset 16 is yiaddr, the address offered; the REQUEST names it again in option 50.
        std::uint32_t const address = guest::be32(offer[0].data, 16);
        std::vector<Frame> const ack = ask(3, client, {{50, guest::address(address)}});
        return ack.size() == 1 && option(ack[0], 53) == Bytes{5} ? address : 0;
    }

    unsigned xid = 0;
};

TEST_F(DhcpTest, DiscoverRequestAndASecondClient)
{
    std::vector<Frame> offer = ask(1, kClientA);
    ASSERT_EQ(1u, offer.size());
    Frame const& o = offer[0];
    EXPECT_EQ(guest::kBroadcastMac, o.dst);
    EXPECT_EQ(kGateway, o.ipSrc);
    EXPECT_EQ(ip(255, 255, 255, 255), o.ipDst);
    EXPECT_EQ(67u, o.sport);
    EXPECT_EQ(68u, o.dport);
    EXPECT_TRUE(o.transportChecksumOk);
    EXPECT_EQ(2u, o.data[0]) << "BOOTREPLY";
    // Fixed BOOTP fields by offset: 4 transaction id, 12 ciaddr, 16 yiaddr, 20 siaddr, 28 the
    // client's hardware address.
    EXPECT_EQ(0xABCD0001u, guest::be32(o.data, 4));
    EXPECT_EQ(0u, guest::be32(o.data, 12));
    EXPECT_EQ(kGuest, guest::be32(o.data, 16));
    EXPECT_EQ(kGateway, guest::be32(o.data, 20));
    EXPECT_EQ(Bytes(kClientA.begin(), kClientA.end()), Bytes(o.data.begin() + 28, o.data.begin() + 34));
    // Without a request list (option 55) the offer holds just message type, server identifier and
    // lease time before the end option.
    EXPECT_EQ((std::vector<unsigned>{53, 54, 51, 255}), codes(o));
    EXPECT_EQ(Bytes{2}, option(o, 53));
    EXPECT_EQ(guest::address(kGateway), option(o, 54));
    // 0x00015180 is 86,400 seconds, the 24 hours that the expiry test steps past.
    EXPECT_EQ((Bytes{0x00, 0x01, 0x51, 0x80}), option(o, 51));
    EXPECT_EQ((Bytes{255, 1}), Bytes(o.data.end() - 2, o.data.end())) << "every reply ends with 255 and 1";

    std::vector<Frame> const ack = ask(3, kClientA, {{50, guest::address(kGuest)}});
    ASSERT_EQ(1u, ack.size());
    EXPECT_EQ(Bytes{5}, option(ack[0], 53));
    EXPECT_EQ(kGuest, guest::be32(ack[0].data, 16));
    // kGuest is now leased to the first client, so the second is offered the next address.
    std::vector<Frame> const second = ask(1, kClientB);
    ASSERT_EQ(1u, second.size());
    EXPECT_EQ(ip(172, 20, 51, 2), guest::be32(second[0].data, 16));
    std::vector<Frame> const again = ask(1, kClientA);
    ASSERT_EQ(1u, again.size());
    EXPECT_EQ(kGuest, guest::be32(again[0].data, 16)) << "a client holding a lease is offered it";
}

TEST_F(DhcpTest, RequestListBringsTheTableOptionsInTableOrder)
{
    s.stack.addSearchName("x.example.com");
    // Asked for as 119, 15, 28, 6, 3, 1, the options come back in the server's own order. 15 is
    // requested too but does not appear in the reply.
    std::vector<Frame> const offer = ask(1, kClientA, {{55, Bytes{119, 15, 28, 6, 3, 1}}});
    ASSERT_EQ(1u, offer.size());
    EXPECT_EQ((std::vector<unsigned>{53, 54, 51, 1, 3, 6, 28, 119, 255}), codes(offer[0]));
    EXPECT_EQ(guest::address(ip(255, 255, 255, 0)), option(offer[0], 1));
    EXPECT_EQ(guest::address(kGateway), option(offer[0], 3));
    EXPECT_EQ(guest::address(kGateway), option(offer[0], 6));
    EXPECT_EQ(guest::address(kBroadcast), option(offer[0], 28));
    // example.com takes 13 bytes from offset 0; x.example.com then needs its own label and the
    // pointer 0xC0 0x00 back to that offset.
    Bytes const search = {7, 'e', 'x', 'a', 'm', 'p', 'l', 'e', 3, 'c', 'o', 'm', 0, 1, 'x', 0xC0, 0x00};
    EXPECT_EQ(search, option(offer[0], 119));
}

TEST(DhcpSearchList, NamesAreEncodedWithCompression)
{
    struct Case
    {
        char const* what;
        std::vector<std::string> names;
        Bytes encoded;
    };
    // A pointer is 0xC0 and an offset from the start of the list. With a.b.c, a sits at 0 and b at
    // 2, so d.b.c becomes d and a pointer to 2. An empty name still costs its zero byte, while a
    // name left out leaves no suffix to point at, so the com after it is written in full.
    Case const cases[] = {
        {"a suffix points back", {"x.y", "z.x.y"}, {1, 'x', 1, 'y', 0, 1, 'z', 0xC0, 0x00}},
        {"empty labels are skipped", {"..a..b.", ""}, {1, 'a', 1, 'b', 0, 0}},
        {"a name with a label over 63 bytes is left out",
         {std::string(64, 'q') + ".com", "com"},
         {3, 'c', 'o', 'm', 0}},
        {"a shared tail only", {"a.b.c", "d.b.c"}, {1, 'a', 1, 'b', 1, 'c', 0, 1, 'd', 0xC0, 0x02}},
        {"the same name twice", {"k.l", "k.l"}, {1, 'k', 1, 'l', 0, 0xC0, 0x00}},
        {"nothing", {}, {}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        UserNetProxy::packet_buffer value;
        UserNetProxy::DHCPv4::encodeSearchList(c.names, value);
        EXPECT_EQ(c.encoded, Bytes(value.data(), value.data() + value.length()));
    }
}

// An option value over 255 bytes is carried by several options of its code.
TEST_F(DhcpTest, LongSearchListIsSplitOverSeveralOptions)
{
    // The list takes 13 bytes for example.com, 74 for the first long name and 63 for each of the
    // other five, 402 in all: one option of 255 bytes and one of 147.
    for (char c = 'a'; c < 'g'; ++c)
        s.stack.addSearchName(std::string(60, c) + ".example.org");
    std::vector<Frame> const offer = ask(1, kClientA, {{55, Bytes{119}}});
    ASSERT_EQ(1u, offer.size());
    std::vector<std::size_t> sizes;
    for (auto const& o : guest::dhcpOptions(offer[0].data)) {
        if (o.first == 119)
            sizes.push_back(o.second.size());
    }
    Bytes expected;
    {
        UserNetProxy::packet_buffer value;
        // The fixture's example.com comes first in the stack's list, so it has to come first here
        // for the pointers to match.
        std::vector<std::string> names = {"example.com"};
        for (char c = 'a'; c < 'g'; ++c)
            names.push_back(std::string(60, c) + ".example.org");
        UserNetProxy::DHCPv4::encodeSearchList(names, value);
        expected.assign(value.data(), value.data() + value.length());
    }
    ASSERT_EQ(2u, sizes.size());
    EXPECT_EQ(255u, sizes[0]);
    EXPECT_EQ(expected.size(), sizes[0] + sizes[1]);
    EXPECT_EQ(expected, option(offer[0], 119));
}

TEST_F(DhcpTest, RefusedAndIgnoredMessages)
{
    // Client A must hold kGuest, or client B's request for it below would be no conflict.
    ASSERT_EQ(kGuest, lease(kClientA));
    struct Case
    {
        char const* what;
        unsigned type;
        Options options;
        char const* answer;  // "nak" or "none"
    };
    // A REQUEST that names another server in option 54 is meant for that server and gets silence;
    // one for an address this server cannot give gets a NAK. The pool runs from .1 to .127, so .0
    // and .128 are its nearest outside neighbours.
    Case const cases[] = {
        {"another server's identifier",
         3,
         {{50, guest::address(ip(172, 20, 51, 9))}, {54, guest::address(ip(1, 2, 3, 4))}},
         "none"},
        {"an address leased to another client", 3, {{50, guest::address(kGuest)}}, "nak"},
        {"an address past the pool", 3, {{50, guest::address(ip(172, 20, 51, 128))}}, "nak"},
        {"an address before the pool", 3, {{50, guest::address(ip(172, 20, 51, 0))}}, "nak"},
        {"an unknown type", 9, {}, "none"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Frame> const replies = ask(c.type, kClientB, c.options);
        if (std::string(c.answer) == "none") {
            EXPECT_TRUE(replies.empty());
            continue;
        }
        ASSERT_EQ(1u, replies.size());
        EXPECT_EQ((std::vector<unsigned>{53, 54, 255}), codes(replies[0]));
        EXPECT_EQ(Bytes{6}, option(replies[0], 53));
    }
    Bytes wrongCookie = guest::dhcp(1, 5, kClientB);
    // The magic cookie follows the 236-byte fixed part; with its first byte changed the message is
    // no longer DHCP.
    wrongCookie[236] = 0;
    s.receive(guest::ethernet(
        guest::kBroadcastMac, kClientB, 0x0800,
        guest::ipv4(0, ip(255, 255, 255, 255), 17, guest::udp(0, ip(255, 255, 255, 255), 68, 67, wrongCookie))));
    EXPECT_TRUE(out().empty());
}

TEST_F(DhcpTest, InformIsAnsweredToItsClientAddress)
{
    // The reply is unicast to ciaddr, so the stack must already know the MAC for .77.
    learnGuest(ip(172, 20, 51, 77), kClientA);
    std::vector<Frame> const replies = ask(8, kClientA, {{55, Bytes{1}}}, ip(172, 20, 51, 77), kGateway);
    ASSERT_EQ(1u, replies.size());
    EXPECT_EQ(ip(172, 20, 51, 77), replies[0].ipDst);
    EXPECT_EQ(kClientA, replies[0].dst);
    EXPECT_EQ(ip(172, 20, 51, 77), guest::be32(replies[0].data, 12)) << "ciaddr echoed";
    // An INFORM client already has its address, so yiaddr stays 0.
    EXPECT_EQ(0u, guest::be32(replies[0].data, 16));
    EXPECT_EQ((std::vector<unsigned>{53, 54, 1, 255}), codes(replies[0])) << "no lease time";
}

TEST_F(DhcpTest, ReleaseDeclineAndExpiryFreeOrHoldAddresses)
{
    ASSERT_EQ(kGuest, lease(kClientA));
    ask(7, kClientA, {}, kGuest);
    EXPECT_EQ(kGuest, lease(kClientB)) << "a released address is offered again";
    // The DECLINE names .2, which no client holds; the server still adds an entry for it, marked
    // declined, beside client B's lease.
    ask(4, kClientB, {}, ip(172, 20, 51, 2));
    ASSERT_EQ(2u, s.stack.dhcp.leases().size());
    EXPECT_TRUE(s.stack.dhcp.leases().at(1).declined);
    // One millisecond past the 24-hour lease time; the declined entry runs out along with client
    // B's lease.
    s.world.time = 86400000 + 1;
    std::vector<Frame> const offer = ask(1, kClientA);
    ASSERT_EQ(1u, offer.size());
    EXPECT_EQ(kGuest, guest::be32(offer[0].data, 16)) << "a lease not renewed for 24 hours is gone";
    // This also shows that the offer just made is not recorded as a lease.
    EXPECT_TRUE(s.stack.dhcp.leases().empty());
}

// A full pool makes no offer: the next address would be one the stack
// answers for itself.
TEST(DhcpFullPool, FullPoolMakesNoOffer)
{
    struct Case
    {
        std::uint32_t network;
        int prefix;
        unsigned poolSize;
    };
    Case const cases[] = {{ip(172, 20, 51, 0), 24, 127}, {ip(192, 168, 7, 8), 29, 3}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.prefix);
        // The /29 pool is .9 to .11, and .12 is already the alias of the second name server.
        zg_test::StackOnDouble s(0, {}, {kNameServer, ip(10, 0, 0, 2)}, c.network, c.prefix);
        auto ask = [&](unsigned type, unsigned n, Options const& options) {
            guest::Mac const mac = {0x52, 0x54, 0, 0, static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n)};
            s.receive(guest::ethernet(
                guest::kBroadcastMac, mac, 0x0800,
                guest::ipv4(0, ip(255, 255, 255, 255), 17,
                            guest::udp(0, ip(255, 255, 255, 255), 68, 67, guest::dhcp(type, n, mac, options)))));
            return s.world.take();
        };
        for (unsigned n = 0; n < c.poolSize; ++n) {
            auto const offer = ask(1, n, {});
            ASSERT_EQ(1u, offer.size());
            std::uint32_t const address = guest::be32(guest::parse(offer[0]).data, 16);
            ASSERT_EQ(c.network + 1 + n, address);
            // The REQUEST is what uses up the address, since an offer alone leaves no lease.
            ASSERT_EQ(1u, ask(3, n, {{50, guest::address(address)}}).size());
        }
        EXPECT_TRUE(ask(1, 999, {}).empty());
        auto const nak = ask(3, 999, {{50, guest::address(c.network + 1 + c.poolSize)}});
        ASSERT_EQ(1u, nak.size());
        // Options begin at 240, after the fixed part and the cookie. Option 53 comes first, so its
        // value is at 242, and 6 is NAK.
        EXPECT_EQ(6u, guest::parse(nak[0]).data[242]);
    }
}

// An option whose stated length runs past the message keeps the bytes that
// are there; the message is answered.
TEST_F(DhcpTest, OptionRunningPastTheMessageIsCutToWhatRemains)
{
    struct Case
    {
        char const* what;
        Bytes tail;  // the last options, without the end option
        std::vector<unsigned> answered;
    };
    // In the first row 10 bytes are stated and 2 remain, so options 1 and 3 count as requested.
    Case const cases[] = {
        {"a request list", {55, 10, 1, 3}, {53, 54, 51, 1, 3, 255}},
        {"an unknown option after the request list", {55, 1, 3, 12, 200, 'h', 'o', 's', 't'}, {53, 54, 51, 3, 255}},
        {"the message type", {55, 1, 28, 53, 9, 1}, {53, 54, 51, 28, 255}},
        {"a length byte with nothing after it", {55, 1, 1, 12, 7}, {53, 54, 51, 1, 255}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes message = guest::dhcp(1, 0xCAFE, kClientA);
        // Removes the end option, which would stop the parser before it reached the tail.
        message.pop_back();
        message.insert(message.end(), c.tail.begin(), c.tail.end());
        s.receive(guest::ethernet(
            guest::kBroadcastMac, kClientA, 0x0800,
            guest::ipv4(0, ip(255, 255, 255, 255), 17, guest::udp(0, ip(255, 255, 255, 255), 68, 67, message))));
        std::vector<Frame> const offer = out();
        ASSERT_EQ(1u, offer.size());
        EXPECT_EQ(Bytes{2}, option(offer[0], 53));
        EXPECT_EQ(c.answered, codes(offer[0]));
    }
}

TEST_F(DhcpTest, TruncatedMessagesDropTheFrame)
{
    Bytes const whole = guest::dhcp(1, 1, kClientA, {{55, Bytes{1, 3}}});
    Bytes shortFixed(whole.begin(), whole.begin() + 200);
    Bytes lengthMissing(whole.begin(), whole.begin() + 244);
    lengthMissing.back() = 50;  // an option code without its length byte
    Bytes shortValue(whole.begin(), whole.begin() + 240);
    // Option 50 has two bytes where an address needs four. The message type after it is well
    // formed, so the short value is what causes the drop.
    shortValue.insert(shortValue.end(), {50, 2, 1, 2, 53, 1, 1, 255});
    for (Bytes const& message : {shortFixed, lengthMissing, shortValue}) {
        s.receive(guest::ethernet(
            guest::kBroadcastMac, kClientA, 0x0800,
            guest::ipv4(0, ip(255, 255, 255, 255), 17, guest::udp(0, ip(255, 255, 255, 255), 68, 67, message))));
        EXPECT_TRUE(out().empty());
    }
}

}  // namespace
