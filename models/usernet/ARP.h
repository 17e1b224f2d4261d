#ifndef MODELS_USERNET_ARP_H
#define MODELS_USERNET_ARP_H

#include "models/usernet/UserNetProxy.h"

#include <cstddef>
#include <map>

namespace UserNetProxy {

class Ethernet;
class IPv4;

/// The ARP layer: answers for every address outside the subnet and for the
/// service addresses, and learns the guest's addresses from its ARP packets
/// only. The cache holds at most limits::kArpEntries; the entry learnt
/// longest ago gives way to a new one.
class ARP
{
public:
    /// One datagram of a delivery.
    struct piece
    {
        std::uint8_t const* data;
        std::int32_t length;
    };

    explicit ARP(real_world_interface& world) : world_(world) {}
    void link(Ethernet* ethernet, IPv4* ipv4)
    {
        ethernet_ = ethernet;
        ipv4_ = ipv4;
    }

    void receive(packet_view packet);
    /// A 28-byte ARP packet from the own address to targetMac.
    void send(std::uint16_t operation, ipv4_address sender, mac_address const& targetMac, ipv4_address target);
    /// Sends the datagrams to the destination's hardware address (broadcast
    /// for a broadcast destination); without a cached one they are dropped
    /// and one request asks for it, from sender.
    void resolve_and_send(ipv4_address sender, ipv4_address destination, std::uint16_t type, piece const* pieces,
                          std::size_t count);

    /// The cached hardware address of an address; false when none.
    bool lookup(ipv4_address address, mac_address* mac) const;
    std::size_t cacheSize() const { return cache_.size(); }

private:
    struct entry
    {
        mac_address mac;
        std::uint64_t learnt;  // order of learning: the smallest is the oldest
    };

    void learn(ipv4_address address, mac_address const& mac);

    real_world_interface& world_;
    Ethernet* ethernet_ = nullptr;
    IPv4* ipv4_ = nullptr;
    std::map<ipv4_address, entry> cache_;
    std::uint64_t learnCount_ = 0;
    packet_buffer packet_;
};

}  // namespace UserNetProxy

#endif
