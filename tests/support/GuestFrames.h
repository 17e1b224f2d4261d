#ifndef TESTS_SUPPORT_GUESTFRAMES_H
#define TESTS_SUPPORT_GUESTFRAMES_H

// A guest's own frame builder and parser for tests of user-mode networking:
// ethernet, ARP, IPv4, ICMP, UDP, TCP and DHCP, written from the protocols'
// definitions and sharing no code with the stack under test.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace guest {

using Bytes = std::vector<std::uint8_t>;
using Mac = std::array<std::uint8_t, 6>;

constexpr Mac kGuestMac = {0x52, 0x54, 0x00, 0x12, 0x34, 0x56};
constexpr Mac kStackMac = {0x00, 0x02, 0xF7, 0xEF, 0xFF, 0xFF};
constexpr Mac kBroadcastMac = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

/// a.b.c.d as a number.
constexpr std::uint32_t ip(unsigned a, unsigned b, unsigned c, unsigned d)
{
    return a << 24 | b << 16 | c << 8 | d;
}

inline std::string dotted(std::uint32_t a)
{
    return std::to_string(a >> 24) + "." + std::to_string((a >> 16) & 255) + "." + std::to_string((a >> 8) & 255) +
           "." + std::to_string(a & 255);
}

inline void add16(Bytes& b, unsigned v)
{
    b.push_back(static_cast<std::uint8_t>(v >> 8));
    b.push_back(static_cast<std::uint8_t>(v));
}
inline void add32(Bytes& b, std::uint32_t v)
{
    add16(b, v >> 16);
    add16(b, v & 0xFFFF);
}
inline unsigned be16(Bytes const& b, std::size_t at)
{
    return at + 1 < b.size() ? static_cast<unsigned>(b[at] << 8 | b[at + 1]) : 0;
}
inline std::uint32_t be32(Bytes const& b, std::size_t at)
{
    return static_cast<std::uint32_t>(be16(b, at)) << 16 | be16(b, at + 2);
}
inline void set16(Bytes& b, std::size_t at, unsigned v)
{
    b[at] = static_cast<std::uint8_t>(v >> 8);
    b[at + 1] = static_cast<std::uint8_t>(v);
}

/// RFC 1071 over the bytes, starting from a partial sum.
inline unsigned onesSum(Bytes const& b, std::size_t from, std::size_t to, std::uint32_t sum = 0)
{
    for (std::size_t i = from; i < to; i += 2)
        sum += static_cast<std::uint32_t>(b[i] << 8 | (i + 1 < to ? b[i + 1] : 0));
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return sum;
}
inline unsigned checksum(Bytes const& b, std::size_t from, std::size_t to, std::uint32_t sum = 0)
{
    return ~onesSum(b, from, to, sum) & 0xFFFF;
}
inline std::uint32_t pseudoSum(std::uint32_t src, std::uint32_t dst, unsigned protocol, std::size_t length)
{
    return (src >> 16) + (src & 0xFFFF) + (dst >> 16) + (dst & 0xFFFF) + protocol + static_cast<std::uint32_t>(length);
}

inline Bytes ethernet(Mac const& dst, Mac const& src, unsigned type, Bytes const& payload)
{
    Bytes f(dst.begin(), dst.end());
    f.insert(f.end(), src.begin(), src.end());
    add16(f, type);
    f.insert(f.end(), payload.begin(), payload.end());
    return f;
}

struct IpOptions
{
    unsigned ttl = 64;
    unsigned id = 0x4242;
    unsigned fragment = 0;  // flags and offset word
    Bytes headerOptions;    // a multiple of 4 bytes
    bool breakChecksum = false;
};

inline Bytes ipv4(std::uint32_t src, std::uint32_t dst, unsigned protocol, Bytes const& payload,
                  IpOptions const& o = IpOptions())
{
    std::size_t const header = 20 + o.headerOptions.size();
    Bytes d;
    d.push_back(static_cast<std::uint8_t>(0x40 | header / 4));
    d.push_back(0);
    add16(d, static_cast<unsigned>(header + payload.size()));
    add16(d, o.id);
    add16(d, o.fragment);
    d.push_back(static_cast<std::uint8_t>(o.ttl));
    d.push_back(static_cast<std::uint8_t>(protocol));
    add16(d, 0);
    add32(d, src);
    add32(d, dst);
    d.insert(d.end(), o.headerOptions.begin(), o.headerOptions.end());
    set16(d, 10, checksum(d, 0, header) ^ (o.breakChecksum ? 1 : 0));
    d.insert(d.end(), payload.begin(), payload.end());
    return d;
}

inline Bytes udp(std::uint32_t src, std::uint32_t dst, unsigned sport, unsigned dport, Bytes const& payload,
                 bool withChecksum = true)
{
    Bytes u;
    add16(u, sport);
    add16(u, dport);
    add16(u, static_cast<unsigned>(8 + payload.size()));
    add16(u, 0);
    u.insert(u.end(), payload.begin(), payload.end());
    if (withChecksum) {
        unsigned c = checksum(u, 0, u.size(), pseudoSum(src, dst, 17, u.size()));
        set16(u, 6, c == 0 ? 0xFFFF : c);
    }
    return u;
}

enum : unsigned
{
    FIN = 0x01,
    SYN = 0x02,
    RST = 0x04,
    PSH = 0x08,
    ACK = 0x10,
    URG = 0x20,
};

inline Bytes tcp(std::uint32_t src, std::uint32_t dst, unsigned sport, unsigned dport, std::uint32_t seq,
                 std::uint32_t ack, unsigned flags, unsigned window, Bytes const& payload = Bytes(),
                 Bytes const& options = Bytes(), unsigned urgent = 0)
{
    Bytes t;
    add16(t, sport);
    add16(t, dport);
    add32(t, seq);
    add32(t, ack);
    t.push_back(static_cast<std::uint8_t>((20 + options.size()) / 4 << 4));
    t.push_back(static_cast<std::uint8_t>(flags));
    add16(t, window);
    add16(t, 0);
    add16(t, urgent);
    t.insert(t.end(), options.begin(), options.end());
    t.insert(t.end(), payload.begin(), payload.end());
    set16(t, 16, checksum(t, 0, t.size(), pseudoSum(src, dst, 6, t.size())));
    return t;
}

/// SYN options: MSS, window scale, end of list.
inline Bytes synOptions(unsigned mss, unsigned shift)
{
    return Bytes{2, 4, static_cast<std::uint8_t>(mss >> 8), static_cast<std::uint8_t>(mss),
                 3, 3, static_cast<std::uint8_t>(shift),    0};
}

inline Bytes icmpEcho(unsigned type, unsigned id, unsigned seq, Bytes const& data)
{
    Bytes m{static_cast<std::uint8_t>(type), 0, 0, 0};
    add16(m, id);
    add16(m, seq);
    m.insert(m.end(), data.begin(), data.end());
    set16(m, 2, checksum(m, 0, m.size()));
    return m;
}

inline Bytes arp(unsigned operation, Mac const& senderMac, std::uint32_t sender, Mac const& targetMac,
                 std::uint32_t target)
{
    Bytes a;
    add16(a, 1);
    add16(a, 0x0800);
    a.push_back(6);
    a.push_back(4);
    add16(a, operation);
    a.insert(a.end(), senderMac.begin(), senderMac.end());
    add32(a, sender);
    a.insert(a.end(), targetMac.begin(), targetMac.end());
    add32(a, target);
    return a;
}

/// A frame from the guest to the stack.
inline Bytes ipFrame(Bytes const& datagram, Mac const& dst = kStackMac, Mac const& src = kGuestMac)
{
    return ethernet(dst, src, 0x0800, datagram);
}

/// A DHCP message from the client with the options given as (code, value).
inline Bytes dhcp(unsigned type, std::uint32_t xid, Mac const& client,
                  std::vector<std::pair<unsigned, Bytes>> const& options = {}, std::uint32_t ciaddr = 0)
{
    Bytes m{1, 1, 6, 0};
    add32(m, xid);
    add32(m, 0);
    add32(m, ciaddr);
    add32(m, 0);
    add32(m, 0);
    add32(m, 0);
    m.insert(m.end(), client.begin(), client.end());
    m.resize(m.size() + 10 + 64 + 128, 0);
    add32(m, 0x63825363);
    m.push_back(53);
    m.push_back(1);
    m.push_back(static_cast<std::uint8_t>(type));
    for (auto const& [code, value] : options) {
        m.push_back(static_cast<std::uint8_t>(code));
        m.push_back(static_cast<std::uint8_t>(value.size()));
        m.insert(m.end(), value.begin(), value.end());
    }
    m.push_back(255);
    return m;
}

inline Bytes address(std::uint32_t a)
{
    Bytes b;
    add32(b, a);
    return b;
}

/// What a frame to the guest holds, as far as the tests look.
struct Frame
{
    bool valid = false;
    Mac dst{};
    Mac src{};
    unsigned type = 0;
    // IPv4
    unsigned ttl = 0, protocol = 0, id = 0, fragment = 0, totalLength = 0;
    std::uint32_t ipSrc = 0, ipDst = 0;
    bool ipChecksumOk = false;
    Bytes ipPayload;
    // ARP
    unsigned arpOperation = 0;
    Mac arpSenderMac{};
    std::uint32_t arpSender = 0, arpTarget = 0;
    // ICMP
    unsigned icmpType = 0, icmpCode = 0;
    bool icmpChecksumOk = false;
    // UDP and TCP
    unsigned sport = 0, dport = 0;
    bool transportChecksumOk = false;
    Bytes data;
    // TCP
    std::uint32_t seq = 0, ack = 0;
    unsigned flags = 0, window = 0, urgent = 0, dataOffset = 0;
    Bytes tcpOptions;
};

inline Frame parse(Bytes const& f)
{
    Frame r;
    if (f.size() < 14)
        return r;
    std::memcpy(r.dst.data(), f.data(), 6);
    std::memcpy(r.src.data(), f.data() + 6, 6);
    r.type = be16(f, 12);
    Bytes const p(f.begin() + 14, f.end());
    if (r.type == 0x0806 && p.size() >= 28) {
        r.arpOperation = be16(p, 6);
        std::memcpy(r.arpSenderMac.data(), p.data() + 8, 6);
        r.arpSender = be32(p, 14);
        r.arpTarget = be32(p, 24);
        r.valid = true;
        return r;
    }
    if (r.type != 0x0800 || p.size() < 20)
        return r;
    std::size_t const header = (p[0] & 15u) * 4;
    r.totalLength = be16(p, 2);
    r.id = be16(p, 4);
    r.fragment = be16(p, 6);
    r.ttl = p[8];
    r.protocol = p[9];
    r.ipSrc = be32(p, 12);
    r.ipDst = be32(p, 16);
    r.ipChecksumOk = checksum(p, 0, header) == 0;
    if (r.totalLength > p.size() || header > r.totalLength)
        return r;
    r.ipPayload.assign(p.begin() + static_cast<long>(header), p.begin() + r.totalLength);
    Bytes const& t = r.ipPayload;
    r.valid = true;
    if ((r.fragment & 0x3FFF) != 0)
        return r;  // a fragment: the transport is not looked at
    if (r.protocol == 1 && t.size() >= 4) {
        r.icmpType = t[0];
        r.icmpCode = t[1];
        r.icmpChecksumOk = checksum(t, 0, t.size()) == 0;
        r.data.assign(t.begin() + 4, t.end());
    } else if (r.protocol == 17 && t.size() >= 8) {
        r.sport = be16(t, 0);
        r.dport = be16(t, 2);
        r.transportChecksumOk =
            be16(t, 6) == 0 || checksum(t, 0, t.size(), pseudoSum(r.ipSrc, r.ipDst, 17, t.size())) == 0;
        r.data.assign(t.begin() + 8, t.end());
    } else if (r.protocol == 6 && t.size() >= 20) {
        r.sport = be16(t, 0);
        r.dport = be16(t, 2);
        r.seq = be32(t, 4);
        r.ack = be32(t, 8);
        r.dataOffset = t[12] >> 4;
        r.flags = t[13];
        r.window = be16(t, 14);
        r.urgent = be16(t, 18);
        r.transportChecksumOk = checksum(t, 0, t.size(), pseudoSum(r.ipSrc, r.ipDst, 6, t.size())) == 0;
        std::size_t const offset = std::min<std::size_t>(r.dataOffset * 4u, t.size());
        r.tcpOptions.assign(t.begin() + 20, t.begin() + static_cast<long>(std::max<std::size_t>(offset, 20)));
        r.data.assign(t.begin() + static_cast<long>(offset), t.end());
    }
    return r;
}

/// The DHCP options of a reply's UDP payload, in order, as (code, value).
inline std::vector<std::pair<unsigned, Bytes>> dhcpOptions(Bytes const& message)
{
    std::vector<std::pair<unsigned, Bytes>> options;
    std::size_t at = 240;
    while (at < message.size()) {
        unsigned const code = message[at++];
        if (code == 0)
            continue;
        if (code == 255) {
            options.emplace_back(255, Bytes());
            break;
        }
        if (at >= message.size())
            break;
        std::size_t const length = message[at++];
        options.emplace_back(code, Bytes(message.begin() + static_cast<long>(at),
                                         message.begin() + static_cast<long>(std::min(at + length, message.size()))));
        at += length;
    }
    return options;
}

}  // namespace guest

#endif
