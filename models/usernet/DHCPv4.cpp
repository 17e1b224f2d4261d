#include "models/usernet/DHCPv4.h"

#include "models/usernet/IPv4.h"
#include "models/usernet/UDP.h"
#include "models/usernet/UserNetLimits.h"

#include <algorithm>
#include <cstring>

namespace UserNetProxy {

namespace DHCPv4_cpp {

constexpr std::uint32_t kMagicCookie = 0x63825363;
constexpr std::uint64_t kLeaseMs = 86400000;
constexpr std::uint8_t kDiscover = 1;
constexpr std::uint8_t kOffer = 2;
constexpr std::uint8_t kRequest = 3;
constexpr std::uint8_t kDecline = 4;
constexpr std::uint8_t kAck = 5;
constexpr std::uint8_t kNak = 6;
constexpr std::uint8_t kRelease = 7;
constexpr std::uint8_t kInform = 8;
constexpr ipv4_address kBroadcast = 0xFFFFFFFFu;

void writeAddress(packet_buffer& value, ipv4_address address)
{
    value.append32(address);
}

void subnetMask(DHCPv4 const&, packet_buffer& value);
void router(DHCPv4 const&, packet_buffer& value);
void nameServers(DHCPv4 const&, packet_buffer& value);
void broadcastAddress(DHCPv4 const&, packet_buffer& value);
void domainSearch(DHCPv4 const&, packet_buffer& value);

}  // namespace DHCPv4_cpp

DHCPv4::option_row const DHCPv4::kOptionRows[5] = {
    {1, &DHCPv4_cpp::subnetMask},        {3, &DHCPv4_cpp::router},         {6, &DHCPv4_cpp::nameServers},
    {28, &DHCPv4_cpp::broadcastAddress}, {119, &DHCPv4_cpp::domainSearch},
};

DHCPv4::DHCPv4(real_world_interface& world, IPv4& ipv4, UDP<IPv4>& udp, std::vector<std::string> const& searchList)
    : world_(world), ipv4_(ipv4), udp_(udp), searchList_(searchList)
{
}

void DHCPv4::setPool(ipv4_address first, std::uint32_t size)
{
    poolFirst_ = first;
    poolSize_ = size;
    leases_.clear();
}

std::uint32_t DHCPv4::lowestFreeOffset() const
{
    std::uint32_t offset = 0;
    for (auto const& entry : leases_) {
        if (entry.first != offset)
            break;
        ++offset;
    }
    return std::min(offset, poolSize_);
}

void DHCPv4::receive(packet_view payload)
{
    using namespace DHCPv4_cpp;
    world_.dump(payload.data(), static_cast<std::uint32_t>(payload.remaining()), dump_dhcpv4in);
    payload.skip(1);
    std::uint8_t const hardwareType = payload.read8();
    std::uint8_t const hardwareLength = payload.read8();
    payload.skip(1);
    std::uint32_t const transaction = payload.read32();
    payload.skip(4);
    ipv4_address const clientAddress = payload.read32();
    payload.skip(8);
    ipv4_address const relay = payload.read32();
    mac_address client;
    payload.read(client.data(), 6);
    payload.skip(10 + 64 + 128);
    std::uint32_t const cookie = payload.read32();
    if (hardwareType != 1 || hardwareLength != 6 || cookie != kMagicCookie)
        return;

    std::uint8_t type = 0;
    ipv4_address requested = clientAddress;
    std::uint32_t mask = 0;
    while (payload.remaining() > 0) {
        std::uint8_t const code = payload.read8();
        if (code == 255)
            break;
        if (code == 0)
            continue;
        // The length byte is read before the bytes remaining are counted.
        std::int32_t const stated = payload.read8();
        std::int32_t const length = std::min(stated, payload.remaining());
        packet_view value(payload.data(), length);
        payload.skip(length);
        switch (code) {
        case 50:
            requested = value.read32();
            break;
        case 53:
            type = value.read8();
            break;
        case 54:
            if (value.read32() != ipv4_.gateway())
                return;  // meant for another server
            break;
        case 55:
            while (value.remaining() > 0) {
                std::uint8_t const wanted = value.read8();
                for (std::uint32_t k = 0; k < 5; ++k) {
                    if (kOptionRows[k].code == wanted)
                        mask |= 1u << k;
                }
            }
            break;
        default:
            break;
        }
    }

    std::uint64_t const now = world_.now();
    for (auto it = leases_.begin(); it != leases_.end();) {
        if (it->second.expiry < now)
            it = leases_.erase(it);
        else
            ++it;
    }

    switch (type) {
    case kDiscover: {
        std::uint32_t offset = poolSize_;
        for (auto const& entry : leases_) {
            if (entry.second.client == client) {
                offset = entry.first;
                break;
            }
        }
        if (offset == poolSize_ && leases_.size() < limits::kDhcpLeases)
            offset = lowestFreeOffset();
        // A full pool makes no offer: past its end lie addresses the stack
        // answers for itself.
        if (offset < poolSize_)
            reply(kOffer, transaction, client, mask, kBroadcast, relay, poolFirst_ + offset);
        break;
    }
    case kRequest: {
        std::uint32_t const offset = requested - poolFirst_;
        auto found = leases_.find(offset);
        bool const refused = offset >= poolSize_ || (found != leases_.end() && found->second.client != client) ||
                             (found == leases_.end() && leases_.size() >= limits::kDhcpLeases);
        if (refused) {
            reply(kNak, transaction, client, mask, kBroadcast, relay, requested);
            break;
        }
        if (found == leases_.end()) {
            lease fresh;
            fresh.address = requested;
            fresh.client = client;
            found = leases_.emplace(offset, fresh).first;
        }
        found->second.expiry = now + kLeaseMs;
        reply(kAck, transaction, client, mask, kBroadcast, relay, requested);
        break;
    }
    case kDecline: {
        std::uint32_t const offset = clientAddress - poolFirst_;
        if (offset < poolSize_ && (leases_.count(offset) != 0 || leases_.size() < limits::kDhcpLeases)) {
            lease& declined = leases_[offset];
            declined.address = clientAddress;
            declined.client = mac_address{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
            declined.declined = true;
        }
        break;
    }
    case kRelease: {
        std::uint32_t const offset = clientAddress - poolFirst_;
        if (offset < poolSize_)
            leases_.erase(offset);
        break;
    }
    case kInform:
        reply(kAck, transaction, client, mask, clientAddress, relay, 0);
        break;
    default:
        break;
    }
}

void DHCPv4::appendOption(std::uint8_t code, std::uint8_t const* value, std::int32_t length)
{
    // A value over 255 bytes goes as several options of the same code, which
    // the client joins (RFC 3396); an empty one as code and length 0.
    std::int32_t at = 0;
    do {
        std::int32_t const piece = std::min<std::int32_t>(255, length - at);
        message_.append8(code);
        message_.append8(static_cast<std::uint8_t>(piece));
        message_.append(value + at, piece);
        at += piece;
    } while (at < length);
}

void DHCPv4::reply(std::uint8_t type, std::uint32_t transaction, mac_address const& client, std::uint32_t requestMask,
                   ipv4_address destination, ipv4_address relay, ipv4_address yourAddress)
{
    using namespace DHCPv4_cpp;
    message_.clear();
    std::uint8_t const head[4] = {2, 1, 6, 0};
    message_.append(head, 4);
    message_.append32(transaction);
    message_.append32(0);
    message_.append32(destination != kBroadcast ? destination : 0);
    message_.append32(yourAddress);
    message_.append32(ipv4_.gateway());
    message_.append32(relay);
    message_.append(client.data(), 6);
    std::uint8_t const zeros[202] = {};
    message_.append(zeros, 202);
    message_.append32(kMagicCookie);
    std::uint8_t gateway[4];
    put32(gateway, ipv4_.gateway());
    appendOption(53, &type, 1);
    appendOption(54, gateway, 4);
    if (type != kNak) {
        if (yourAddress != 0) {
            std::uint8_t const leaseTime[4] = {0x00, 0x01, 0x51, 0x80};
            appendOption(51, leaseTime, 4);
        }
        for (std::uint32_t k = 0; k < 5; ++k) {
            if ((requestMask & (1u << k)) == 0)
                continue;
            value_.clear();
            kOptionRows[k].write(*this, value_);
            appendOption(kOptionRows[k].code, value_.data(), value_.length());
        }
    }
    message_.append8(255);
    message_.append8(1);
    world_.dump(message_.data(), static_cast<std::uint32_t>(message_.length()), dump_dhcpv4out);
    udp_.send(ipv4_.gateway(), destination, 67, 68, message_.data(), message_.length());
}

void DHCPv4::encodeSearchList(std::vector<std::string> const& names, packet_buffer& value)
{
    // Written suffixes in wire form, with the offset of their first byte.
    std::vector<std::pair<std::string, std::int32_t>> written;
    std::vector<std::string> labels;
    for (std::string const& name : names) {
        labels.clear();
        bool tooLong = false;
        std::size_t start = 0;
        while (start <= name.size()) {
            std::size_t dot = name.find('.', start);
            if (dot == std::string::npos)
                dot = name.size();
            if (dot > start) {
                if (dot - start > 63)
                    tooLong = true;
                labels.push_back(name.substr(start, dot - start));
            }
            start = dot + 1;
        }
        if (tooLong)
            continue;
        bool pointed = false;
        for (std::size_t i = 0; i < labels.size(); ++i) {
            std::string suffix;
            for (std::size_t j = i; j < labels.size(); ++j) {
                suffix += static_cast<char>(labels[j].size());
                suffix += labels[j];
            }
            auto known = std::find_if(written.begin(), written.end(),
                                      [&](std::pair<std::string, std::int32_t> const& w) { return w.first == suffix; });
            if (known != written.end() && known->second < 0x4000) {
                value.append8(static_cast<std::uint8_t>(0xC0 | (known->second >> 8)));
                value.append8(static_cast<std::uint8_t>(known->second & 0xFF));
                pointed = true;
                break;
            }
            written.emplace_back(suffix, value.length());
            value.append8(static_cast<std::uint8_t>(labels[i].size()));
            value.append(labels[i].data(), static_cast<std::int32_t>(labels[i].size()));
        }
        if (!pointed)
            value.append8(0);
    }
}

namespace DHCPv4_cpp {

void subnetMask(DHCPv4 const& server, packet_buffer& value)
{
    writeAddress(value, server.addressPlan().netmask());
}

void router(DHCPv4 const& server, packet_buffer& value)
{
    writeAddress(value, server.addressPlan().gateway());
}

void nameServers(DHCPv4 const& server, packet_buffer& value)
{
    ipv4_address alias = 0;
    for (std::size_t i = 0; server.addressPlan().name_server_alias(i, &alias); ++i)
        writeAddress(value, alias);
}

void broadcastAddress(DHCPv4 const& server, packet_buffer& value)
{
    writeAddress(value, server.addressPlan().broadcast());
}

void domainSearch(DHCPv4 const& server, packet_buffer& value)
{
    DHCPv4::encodeSearchList(server.searchList(), value);
}

}  // namespace DHCPv4_cpp

}  // namespace UserNetProxy
