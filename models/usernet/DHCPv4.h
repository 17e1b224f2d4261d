#ifndef MODELS_USERNET_DHCPV4_H
#define MODELS_USERNET_DHCPV4_H

#include "models/usernet/UserNetProxy.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace UserNetProxy {

class IPv4;
template <class Net>
class UDP;

/// The DHCP server: leases addresses of the pool, names the gateway as
/// router and the name servers' addresses in the subnet, and hands over the
/// host's DNS search list. Answers from the gateway's port 67 to port 68.
class DHCPv4
{
public:
    struct lease
    {
        ipv4_address address = 0;
        mac_address client = {};  // ff:ff:ff:ff:ff:ff for a declined address
        bool declined = false;
        std::uint64_t expiry = 0;  // world milliseconds; 0 in a fresh entry
    };

    /// One row of the optional options: bit k of a request mask stands for
    /// row k, whose writer appends the option's value.
    struct option_row
    {
        std::uint8_t code;
        void (*write)(DHCPv4 const& server, packet_buffer& value);
    };
    static option_row const kOptionRows[5];

    DHCPv4(real_world_interface& world, IPv4& ipv4, UDP<IPv4>& udp, std::vector<std::string> const& searchList);

    /// The payload of one datagram from port 68 to port 67.
    void receive(packet_view payload);
    /// Builds and sends one reply; destination 255.255.255.255 for a broadcast.
    void reply(std::uint8_t type, std::uint32_t transaction, mac_address const& client, std::uint32_t requestMask,
               ipv4_address destination, ipv4_address relay, ipv4_address yourAddress);

    /// First address (host order) and size of the pool.
    void setPool(ipv4_address first, std::uint32_t size);
    std::map<std::uint32_t, lease> const& leases() const { return leases_; }
    /// What the option writers read.
    IPv4 const& addressPlan() const { return ipv4_; }
    std::vector<std::string> const& searchList() const { return searchList_; }

    /// The search list in the wire form of the domain search option: names
    /// as labels with compression pointers; a label over 63 bytes leaves its
    /// name out.
    static void encodeSearchList(std::vector<std::string> const& names, packet_buffer& value);

private:
    /// The lowest pool offset without a lease; the pool size when none is free.
    std::uint32_t lowestFreeOffset() const;
    void appendOption(std::uint8_t code, std::uint8_t const* value, std::int32_t length);

    real_world_interface& world_;
    IPv4& ipv4_;
    UDP<IPv4>& udp_;
    std::vector<std::string> const& searchList_;
    std::map<std::uint32_t, lease> leases_;
    ipv4_address poolFirst_ = 0;
    std::uint32_t poolSize_ = 0;
    packet_buffer message_;
    packet_buffer value_;
};

}  // namespace UserNetProxy

#endif
