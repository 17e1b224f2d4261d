#include "models/usernet/Stack.h"

namespace UserNetProxy {

Stack::Stack(real_world_interface& worldInterface, option_list const& options, std::uint32_t offload)
    : world(worldInterface), ethernet(world), arp(world), ipv4(world, options), icmp(world),
      tcp(world, ipv4, icmp, (offload & 1) != 0, (offload & 4) != 0),
      udp(world, ipv4, (offload & 2) != 0, (offload & 8) != 0), dhcp(world, ipv4, udp, searchList)
{
    ethernet.link(&arp, &ipv4);
    arp.link(&ethernet, &ipv4);
    ipv4.link(&ethernet, &arp, &tcp, &udp, &dhcp, &icmp);
    icmp.link(&ipv4, &tcp);
    udp.link(&dhcp);
}

// Connections and flows go first (the TCP and UDP layers), as they may still
// speak of the layers below; members are destroyed in reverse order.
Stack::~Stack() = default;

}  // namespace UserNetProxy
