#ifndef MODELS_USERNET_ETHERNET_H
#define MODELS_USERNET_ETHERNET_H

#include "models/usernet/UserNetProxy.h"

namespace UserNetProxy {

class ARP;
class IPv4;

/// The stack's ethernet layer: the input of every frame from the guest and
/// the output of every frame to it.
class Ethernet
{
public:
    explicit Ethernet(real_world_interface& world) : world_(world) {}
    void link(ARP* arp, IPv4* ipv4)
    {
        arp_ = arp;
        ipv4_ = ipv4;
    }

    /// One frame from the guest: dumped, then kept only when sent to the own
    /// or the broadcast address and handed to IPv4 or ARP by its type. A
    /// frame too short for a field ends here, with whatever it changed
    /// before; nothing is answered.
    void receive(packet_view frame);
    /// Builds a frame (no padding to 60 bytes), dumps it and hands it to the
    /// world.
    void send(mac_address const& source, mac_address const& destination, std::uint16_t type,
              std::uint8_t const* payload, std::int32_t length);

    void setMac(mac_address const& mac) { own_ = mac; }
    mac_address const& ownMac() const { return own_; }
    /// The largest IPv4 datagram sent to the guest in one piece when
    /// fragmentation is allowed.
    std::int32_t mtu() const { return mtu_; }

private:
    real_world_interface& world_;
    ARP* arp_ = nullptr;
    IPv4* ipv4_ = nullptr;
    std::int32_t mtu_ = 1500;
    mac_address own_ = {};
    packet_buffer frame_;
};

}  // namespace UserNetProxy

#endif
