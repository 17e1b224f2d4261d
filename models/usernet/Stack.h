#ifndef MODELS_USERNET_STACK_H
#define MODELS_USERNET_STACK_H

#include "models/usernet/ARP.h"
#include "models/usernet/DHCPv4.h"
#include "models/usernet/Ethernet.h"
#include "models/usernet/ICMPv4.h"
#include "models/usernet/IPv4.h"
#include "models/usernet/TCP.h"
#include "models/usernet/UDP.h"
#include "models/usernet/UserNetProxy.h"

#include <cstdint>
#include <string>
#include <vector>

namespace UserNetProxy {

/// The user-mode stack: its layers, linked to each other and to the world,
/// and the DNS search list the DHCP server hands out. Offload bits: 0 TCP
/// send (host segmentation), 1 UDP send, 2 TCP receive (guest segmentation:
/// large unfragmented segments to the guest), 3 UDP receive (unfragmented
/// datagrams to the guest). Worker thread only.
class Stack
{
public:
    /// options must outlive the stack; new TCP connections read them.
    Stack(real_world_interface& world, option_list const& options, std::uint32_t offload);
    ~Stack();
    Stack(Stack const&) = delete;
    Stack& operator=(Stack const&) = delete;

    void addSearchName(std::string const& name) { searchList.push_back(name); }

    real_world_interface& world;
    std::vector<std::string> searchList;
    Ethernet ethernet;
    ARP arp;
    IPv4 ipv4;
    ICMPv4 icmp;
    TCP<IPv4> tcp;
    UDP<IPv4> udp;
    DHCPv4 dhcp;
};

}  // namespace UserNetProxy

#endif
