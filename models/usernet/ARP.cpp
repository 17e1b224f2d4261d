#include "models/usernet/ARP.h"

#include "models/usernet/Ethernet.h"
#include "models/usernet/IPv4.h"
#include "models/usernet/UserNetLimits.h"

namespace UserNetProxy {

namespace ARP_cpp {
mac_address const kBroadcastMac = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
}

void ARP::receive(packet_view packet)
{
    world_.dump(packet.data(), static_cast<std::uint32_t>(packet.remaining()), dump_arpin);
    std::uint16_t const hardwareType = packet.read16();
    std::uint16_t const protocolType = packet.read16();
    std::uint8_t const hardwareLength = packet.read8();
    std::uint8_t const protocolLength = packet.read8();
    if (hardwareType != 1 || protocolType != 0x0800 || hardwareLength != 6 || protocolLength != 4)
        return;
    std::uint16_t const operation = packet.read16();
    mac_address senderMac;
    packet.read(senderMac.data(), 6);
    ipv4_address const sender = packet.read32();
    packet.skip(6);
    ipv4_address const target = packet.read32();
    learn(sender, senderMac);
    if (operation == 1) {
        address_class const kind = ipv4_->classify(target);
        if (kind == address_class::external || kind == address_class::service)
            send(2, target, senderMac, sender);
    }
}

void ARP::learn(ipv4_address address, mac_address const& mac)
{
    auto found = cache_.find(address);
    if (found == cache_.end() && cache_.size() >= limits::kArpEntries) {
        auto oldest = cache_.begin();
        for (auto it = cache_.begin(); it != cache_.end(); ++it) {
            if (it->second.learnt < oldest->second.learnt)
                oldest = it;
        }
        cache_.erase(oldest);
    }
    entry& e = cache_[address];
    e.mac = mac;
    e.learnt = ++learnCount_;
}

bool ARP::lookup(ipv4_address address, mac_address* mac) const
{
    auto found = cache_.find(address);
    if (found == cache_.end())
        return false;
    *mac = found->second.mac;
    return true;
}

void ARP::send(std::uint16_t operation, ipv4_address sender, mac_address const& targetMac, ipv4_address target)
{
    packet_.clear();
    packet_.append16(1);
    packet_.append16(0x0800);
    packet_.append8(6);
    packet_.append8(4);
    packet_.append16(operation);
    packet_.append(ethernet_->ownMac().data(), 6);
    packet_.append32(sender);
    packet_.append(targetMac.data(), 6);
    packet_.append32(target);
    world_.dump(packet_.data(), static_cast<std::uint32_t>(packet_.length()), dump_arpout);
    ethernet_->send(ethernet_->ownMac(), targetMac, 0x0806, packet_.data(), packet_.length());
}

void ARP::resolve_and_send(ipv4_address sender, ipv4_address destination, std::uint16_t type, piece const* pieces,
                           std::size_t count)
{
    mac_address mac = ARP_cpp::kBroadcastMac;
    if (ipv4_->classify(destination) != address_class::broadcast && !lookup(destination, &mac)) {
        send(1, sender, ARP_cpp::kBroadcastMac, destination);
        return;
    }
    for (std::size_t i = 0; i < count; ++i)
        ethernet_->send(ethernet_->ownMac(), mac, type, pieces[i].data, pieces[i].length);
}

}  // namespace UserNetProxy
