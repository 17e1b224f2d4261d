#ifndef MODELS_USERNET_IPV4_H
#define MODELS_USERNET_IPV4_H

#include "models/usernet/ARP.h"
#include "models/usernet/UserNetLimits.h"
#include "models/usernet/UserNetProxy.h"

#include <array>
#include <cstddef>
#include <memory>
#include <vector>

namespace UserNetProxy {

class DHCPv4;
class Ethernet;
class ICMPv4;
template <class Net>
class TCP;
template <class Net>
class UDP;

/// The IPv4 layer: input with reassembly, output with fragmentation, and the
/// address plan of the subnet the stack serves (gateway, host alias, service
/// addresses standing for the host's name servers, DHCP pool).
class IPv4
{
public:
    IPv4(real_world_interface& world, option_list const& options);
    ~IPv4();
    IPv4(IPv4 const&) = delete;
    IPv4& operator=(IPv4 const&) = delete;
    void link(Ethernet* ethernet, ARP* arp, TCP<IPv4>* tcp, UDP<IPv4>* udp, DHCPv4* dhcp, ICMPv4* icmp);

    /// One datagram from the guest.
    void receive(packet_view datagram);
    /// Sends the payload to the guest as one datagram or, when mayFragment is
    /// set and it exceeds the link's transmission unit, as fragments. False
    /// when it was not sent because its total length would exceed 65,535.
    bool send(ipv4_address source, ipv4_address destination, std::uint8_t protocol, std::uint8_t const* payload,
              std::int32_t length, bool mayFragment);

    address_class classify(ipv4_address address) const;
    /// Derives the address plan from the network (host order) and prefix
    /// length, which is taken within 1 to 29; sets the DHCP pool.
    void set_subnet(ipv4_address network, int prefix);
    /// Adds a host name server and the address the guest sees for it: the
    /// gateway for the first, then one service address each, downwards.
    /// False, and nothing added, when that address would fall into the pool.
    bool add_name_server(ipv4_address server);
    /// The i-th name server's address in the subnet; false past the last.
    bool name_server_alias(std::size_t i, ipv4_address* alias) const;
    /// The index of the name server whose alias is address; -1 when none.
    int aliasIndex(ipv4_address address) const;
    /// The index of a host name server by its own address; -1 when none.
    int serverIndex(ipv4_address server) const;
    ipv4_address nameServer(std::size_t i) const { return servers_[i]; }
    std::size_t nameServerCount() const { return servers_.size(); }

    static std::uint16_t pseudo_header_checksum(ipv4_address source, ipv4_address destination, std::uint8_t protocol,
                                                std::uint8_t const* bytes, std::int32_t length);

    bool inSubnet(ipv4_address address) const { return address - network_ < subnetSize_; }
    ipv4_address network() const { return network_; }
    ipv4_address broadcast() const { return broadcast_; }
    ipv4_address netmask() const { return netmask_; }
    std::uint32_t subnetSize() const { return subnetSize_; }
    ipv4_address gateway() const { return gateway_; }
    ipv4_address hostAlias() const { return hostAlias_; }
    ipv4_address lowestService() const { return lowestService_; }
    ipv4_address defaultGuest() const { return network_ + 1; }
    option_list const& options() const { return options_; }
    /// The link's transmission unit (the ethernet layer's).
    std::int32_t mtu() const;
    /// Datagrams being reassembled.
    std::size_t reassemblyCount() const;

private:
    struct reassembly
    {
        bool used = false;
        ipv4_address source = 0;
        ipv4_address destination = 0;
        std::uint16_t identification = 0;
        std::uint32_t total = 0;  // payload length; 65,537 while unknown
        std::uint64_t deadline = 0;
        std::uint64_t order = 0;                  // the smallest is the oldest
        std::unique_ptr<std::uint8_t[]> storage;  // 65,536 data bytes, then one mark per byte
    };

    /// Adds a fragment; true with the whole payload in reassembled_ (after
    /// its header) when the datagram is complete.
    bool reassemble(std::uint8_t const* header, std::int32_t headerLength, std::uint16_t fragment, std::uint8_t ttl,
                    ipv4_address source, ipv4_address destination, std::uint16_t identification, packet_view payload);
    reassembly& entryFor(ipv4_address source, ipv4_address destination, std::uint16_t identification,
                         std::uint64_t now);
    void dispatch(std::uint8_t protocol, packet_view payload, ipv4_address source, ipv4_address destination,
                  quoted_datagram const& quoted);

    real_world_interface& world_;
    option_list const& options_;
    Ethernet* ethernet_ = nullptr;
    ARP* arp_ = nullptr;
    TCP<IPv4>* tcp_ = nullptr;
    UDP<IPv4>* udp_ = nullptr;
    DHCPv4* dhcp_ = nullptr;
    ICMPv4* icmp_ = nullptr;
    std::uint32_t identification_ = 0;
    std::array<reassembly, limits::kReassemblyEntries> reassemblies_;
    std::uint64_t reassemblyOrder_ = 0;
    ipv4_address network_ = 0;
    ipv4_address broadcast_ = 0;
    std::uint32_t subnetSize_ = 0;
    ipv4_address netmask_ = 0;
    ipv4_address lowestService_ = 0;
    ipv4_address gateway_ = 0;
    ipv4_address hostAlias_ = 0;
    std::vector<ipv4_address> servers_;
    std::vector<ipv4_address> aliases_;
    packet_buffer datagram_;
    packet_buffer fragments_;
    packet_buffer reassembled_;
    std::vector<ARP::piece> pieces_;
};

}  // namespace UserNetProxy

#endif
