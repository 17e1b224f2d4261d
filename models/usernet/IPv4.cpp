#include "models/usernet/IPv4.h"

#include "models/usernet/DHCPv4.h"
#include "models/usernet/Ethernet.h"
#include "models/usernet/ICMPv4.h"
#include "models/usernet/TCP.h"
#include "models/usernet/UDP.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <limits>

namespace UserNetProxy {

namespace IPv4_cpp {

constexpr std::uint32_t kReassemblySpace = 65536;
// An entry's storage: the data bytes, then one received mark per byte.
constexpr std::size_t kReassemblyStorage = std::size_t{2} * kReassemblySpace;
constexpr std::uint32_t kTotalUnknown = 65537;
constexpr std::uint16_t kMoreFragments = 0x2000;
constexpr std::uint16_t kOffsetMask = 0x1FFF;

}  // namespace IPv4_cpp

IPv4::IPv4(real_world_interface& world, option_list const& options) : world_(world), options_(options)
{
    // The most fragments a datagram of 65,535 bytes makes: no allocation
    // while sending.
    pieces_.reserve(64);
}

IPv4::~IPv4() = default;

void IPv4::link(Ethernet* ethernet, ARP* arp, TCP<IPv4>* tcp, UDP<IPv4>* udp, DHCPv4* dhcp, ICMPv4* icmp)
{
    ethernet_ = ethernet;
    arp_ = arp;
    tcp_ = tcp;
    udp_ = udp;
    dhcp_ = dhcp;
    icmp_ = icmp;
}

void IPv4::set_subnet(ipv4_address network, int prefix)
{
    prefix = std::min(29, std::max(1, prefix));
    std::uint32_t const hostmask = 0xFFFFFFFFu >> prefix;
    broadcast_ = network | hostmask;
    netmask_ = ~hostmask;
    network_ = network & netmask_;
    subnetSize_ = broadcast_ - network_ + 1;
    gateway_ = broadcast_ - 1;
    hostAlias_ = broadcast_ - 2;
    lowestService_ = broadcast_ - 3;
    servers_.clear();
    aliases_.clear();
    if (dhcp_ != nullptr)
        dhcp_->setPool(network_ + 1, subnetSize_ / 2 - 1);
}

bool IPv4::add_name_server(ipv4_address server)
{
    ipv4_address alias = gateway_;
    if (!servers_.empty()) {
        // The pool ends at network + subnet size / 2 - 1: service addresses
        // stay above it.
        if (lowestService_ <= network_ + subnetSize_ / 2 - 1)
            return false;
        alias = lowestService_--;
    }
    servers_.push_back(server);
    aliases_.push_back(alias);
    return true;
}

bool IPv4::name_server_alias(std::size_t i, ipv4_address* alias) const
{
    if (i >= aliases_.size())
        return false;
    *alias = aliases_[i];
    return true;
}

int IPv4::aliasIndex(ipv4_address address) const
{
    for (std::size_t i = 0; i < aliases_.size(); ++i) {
        if (aliases_[i] == address)
            return static_cast<int>(i);
    }
    return -1;
}

int IPv4::serverIndex(ipv4_address server) const
{
    for (std::size_t i = 0; i < servers_.size(); ++i) {
        if (servers_[i] == server)
            return static_cast<int>(i);
    }
    return -1;
}

address_class IPv4::classify(ipv4_address address) const
{
    if (address == 0xFFFFFFFFu)
        return address_class::broadcast;
    if (address - network_ >= subnetSize_)
        return address_class::external;
    if (address == broadcast_)
        return address_class::broadcast;
    if (address < lowestService_)
        return address_class::subnet;
    return address_class::service;
}

std::uint16_t IPv4::pseudo_header_checksum(ipv4_address source, ipv4_address destination, std::uint8_t protocol,
                                           std::uint8_t const* bytes, std::int32_t length)
{
    std::uint8_t pseudo[12];
    put32(pseudo, source);
    put32(pseudo + 4, destination);
    pseudo[8] = 0;
    pseudo[9] = protocol;
    put16(pseudo + 10, static_cast<std::uint16_t>(length));
    return checksum_finish(checksum_add(checksum_add(0, pseudo, 12), bytes, length));
}

std::int32_t IPv4::mtu() const
{
    return ethernet_->mtu();
}

std::size_t IPv4::reassemblyCount() const
{
    return static_cast<std::size_t>(
        std::count_if(reassemblies_.begin(), reassemblies_.end(), [](reassembly const& r) { return r.used; }));
}

void IPv4::receive(packet_view datagram)
{
    std::uint8_t const* const start = datagram.data();
    std::int32_t const received = datagram.remaining();
    std::uint8_t const versionAndLength = datagram.read8();
    datagram.skip(1);
    std::uint16_t const totalLength = datagram.read16();
    std::uint16_t const identification = datagram.read16();
    std::uint16_t const fragment = datagram.read16();
    std::uint8_t const ttl = datagram.read8();
    std::uint8_t const protocol = datagram.read8();
    datagram.skip(2);
    ipv4_address const source = datagram.read32();
    ipv4_address const destination = datagram.read32();
    bool const isFragment = (fragment & (IPv4_cpp::kMoreFragments | IPv4_cpp::kOffsetMask)) != 0;
    world_.dump(start, static_cast<std::uint32_t>(received), isFragment ? dump_ipv4fragin : dump_ipv4in);
    std::int32_t const headerLength = (versionAndLength & 0x0F) * 4;
    if ((versionAndLength >> 4) != 4 || headerLength < 20)
        return;
    if (internet_checksum(start, received, headerLength) != 0)
        return;
    if (received < totalLength || totalLength < headerLength)
        return;
    packet_view payload(start, totalLength);
    payload.skip(headerLength);

    quoted_datagram quoted;
    quoted.count = static_cast<std::uint32_t>(std::min(
        {headerLength + 64, static_cast<std::int32_t>(totalLength), static_cast<std::int32_t>(sizeof quoted.bytes)}));
    std::memcpy(quoted.bytes, start, quoted.count);

    if (ttl == 0) {
        icmp_->send_error(0, quoted, gateway_);
        return;
    }
    if (isFragment) {
        if (!reassemble(start, headerLength, fragment, ttl, source, destination, identification, payload))
            return;
        packet_view whole(reassembled_.data(), reassembled_.length());
        whole.skip(headerLength);
        dispatch(protocol, whole, source, destination, quoted);
        return;
    }
    dispatch(protocol, payload, source, destination, quoted);
}

void IPv4::dispatch(std::uint8_t protocol, packet_view payload, ipv4_address source, ipv4_address destination,
                    quoted_datagram const& quoted)
{
    switch (protocol) {
    case 1:
        icmp_->receive(payload, source, destination, quoted);
        break;
    case 6:
        tcp_->receive(payload, source, destination, quoted);
        break;
    case 17:
        udp_->receive(payload, source, destination);
        break;
    default:
        icmp_->send_error(2, quoted, gateway_);
        break;
    }
}

IPv4::reassembly& IPv4::entryFor(ipv4_address source, ipv4_address destination, std::uint16_t identification,
                                 std::uint64_t now)
{
    reassembly* free = nullptr;
    reassembly* oldest = nullptr;
    for (reassembly& r : reassemblies_) {
        // Entries past their deadline are purged: a late fragment starts anew.
        if (r.used && r.deadline <= now)
            r.used = false;
        if (r.used && r.source == source && r.destination == destination && r.identification == identification)
            return r;
        if (!r.used && free == nullptr)
            free = &r;
        if (r.used && (oldest == nullptr || r.order < oldest->order))
            oldest = &r;
    }
    reassembly& r = free != nullptr ? *free : *oldest;
    if (!r.storage)
        r.storage.reset(new std::uint8_t[IPv4_cpp::kReassemblyStorage]);
    std::memset(r.storage.get() + IPv4_cpp::kReassemblySpace, 0, IPv4_cpp::kReassemblySpace);
    r.used = true;
    r.source = source;
    r.destination = destination;
    r.identification = identification;
    r.total = IPv4_cpp::kTotalUnknown;
    r.deadline = std::numeric_limits<std::uint64_t>::max();
    r.order = ++reassemblyOrder_;
    return r;
}

bool IPv4::reassemble(std::uint8_t const* header, std::int32_t headerLength, std::uint16_t fragment, std::uint8_t ttl,
                      ipv4_address source, ipv4_address destination, std::uint16_t identification, packet_view payload)
{
    std::uint64_t const now = world_.now();
    reassembly& r = entryFor(source, destination, identification, now);
    std::uint32_t const offset = static_cast<std::uint32_t>(fragment & IPv4_cpp::kOffsetMask) * 8;
    std::uint32_t const length = static_cast<std::uint32_t>(payload.remaining());
    if (offset + length > IPv4_cpp::kReassemblySpace)
        return false;
    std::uint8_t* const data = r.storage.get();
    std::uint8_t* const marks = data + IPv4_cpp::kReassemblySpace;
    std::memcpy(data + offset, payload.data(), length);
    std::memset(marks + offset, 1, length);
    if ((fragment & IPv4_cpp::kMoreFragments) == 0)
        r.total = offset + length;
    r.deadline = std::min(r.deadline, now + static_cast<std::uint64_t>(ttl) * 1000);
    if (r.total == IPv4_cpp::kTotalUnknown || std::memchr(marks, 0, r.total) != nullptr)
        return false;
    r.used = false;
    std::uint32_t const whole = static_cast<std::uint32_t>(headerLength) + r.total;
    if (whole > 65535)
        return false;  // its total length cannot be written
    reassembled_.clear();
    reassembled_.append(header, headerLength);
    reassembled_.put16(2, static_cast<std::uint16_t>(whole));
    reassembled_.put16(6, 0);
    reassembled_.put16(10, 0);
    reassembled_.put16(10, internet_checksum(reassembled_.data(), headerLength, headerLength));
    reassembled_.append(data, static_cast<std::int32_t>(r.total));
    world_.dump(reassembled_.data(), whole, dump_ipv4in);
    return true;
}

bool IPv4::send(ipv4_address source, ipv4_address destination, std::uint8_t protocol, std::uint8_t const* payload,
                std::int32_t length, bool mayFragment)
{
    std::int32_t const total = 20 + length;
    if (total > 65535)
        return false;
    datagram_.clear();
    datagram_.append8(0x45);
    datagram_.append8(0x10);
    datagram_.append16(static_cast<std::uint16_t>(total));
    datagram_.append16(static_cast<std::uint16_t>(identification_));
    identification_ = (identification_ + 1) % 65536;
    datagram_.append16(0);
    datagram_.append8(64);
    datagram_.append8(protocol);
    datagram_.append16(0);
    datagram_.append32(source);
    datagram_.append32(destination);
    datagram_.put16(10, internet_checksum(datagram_.data(), 20, 20));
    datagram_.append(payload, length);
    world_.dump(datagram_.data(), static_cast<std::uint32_t>(total), dump_ipv4out);

    pieces_.clear();
    std::int32_t const mtu = ethernet_->mtu();
    if (mayFragment && total > mtu) {
        std::int32_t const pieceSize = (mtu - 20) / 8 * 8;
        fragments_.clear();
        for (std::int32_t offset = 0; offset < length; offset += pieceSize) {
            std::int32_t const size = std::min(pieceSize, length - offset);
            std::int32_t const at = fragments_.length();
            fragments_.append(datagram_.data(), 20);
            fragments_.put16(at + 2, static_cast<std::uint16_t>(size + 20));
            std::uint16_t flags = static_cast<std::uint16_t>(offset / 8);
            if (offset + size < length)
                flags |= IPv4_cpp::kMoreFragments;
            fragments_.put16(at + 6, flags);
            fragments_.put16(at + 10, 0);
            fragments_.put16(at + 10, internet_checksum(fragments_.data() + at, 20, 20));
            fragments_.append(payload + offset, size);
        }
        // The buffer may have moved while it grew: take the pieces afterwards.
        for (std::int32_t at = 0; at < fragments_.length();) {
            std::int32_t const size = get16(fragments_.data() + at + 2);
            world_.dump(fragments_.data() + at, static_cast<std::uint32_t>(size), dump_ipv4fragout);
            pieces_.push_back(ARP::piece{fragments_.data() + at, size});
            at += size;
        }
    } else {
        pieces_.push_back(ARP::piece{datagram_.data(), total});
    }
    ipv4_address const sender = source == 0xFFFFFFFFu || inSubnet(source) ? source : gateway_;
    arp_->resolve_and_send(sender, destination, 0x0800, pieces_.data(), pieces_.size());
    return true;
}

}  // namespace UserNetProxy
