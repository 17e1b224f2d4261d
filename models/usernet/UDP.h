#ifndef MODELS_USERNET_UDP_H
#define MODELS_USERNET_UDP_H

#include "models/usernet/UserNetProxy.h"

#include <cstddef>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace UserNetProxy {

class DHCPv4;
class IPv4;

template <class Net>
class UDP;

/// The UDP layer: every guest endpoint (address, port) that sends outside the
/// subnet, or to a name server's address there, gets one flow with a host
/// socket, which carries its datagrams to every destination and brings every
/// datagram that socket receives back to the guest. DHCP goes to the server.
/// At most limits::kUdpFlows flows; a datagram that needs another is dropped.
template <>
class UDP<IPv4>
{
public:
    /// A flow: lives until 300 s after its last datagram in either direction.
    class connection final : public socket_callback_receiver
    {
    public:
        connection(UDP& layer, ipv4_address guest, std::uint16_t guestPort, bool dnsAlias);
        /// Leaves the flow table and closes the host socket.
        ~connection() override;

        void onConnected() override {}
        void onReadable(bool urgent) override;
        void onWritable() override {}
        /// The flow's time is up: it destroys itself.
        void onTimer() override;
        bool wantsRead() override { return true; }
        bool wantsWrite() override { return false; }
        bool nextDeadline(std::uint64_t* time) override;

        UDP& layer;
        ipv4_address guestAddress;
        std::uint16_t guestPort;
        bool dnsAlias;
        std::unique_ptr<host_udp_socket> hostSocket;
        std::uint64_t lastActivity = 0;
    };

    UDP(real_world_interface& world, IPv4& ipv4, bool hostOffload, bool guestOffload);
    ~UDP();
    UDP(UDP const&) = delete;
    UDP& operator=(UDP const&) = delete;
    void link(DHCPv4* dhcp) { dhcp_ = dhcp; }

    void receive(packet_view datagram, ipv4_address source, ipv4_address destination);
    /// One datagram to the guest.
    void send(ipv4_address source, ipv4_address destination, std::uint16_t sourcePort, std::uint16_t destinationPort,
              std::uint8_t const* payload, std::int32_t length);

    std::size_t flowCount() const { return flows_.size(); }
    bool hostOffload() const { return hostOffload_; }

private:
    friend class connection;
    using key = std::pair<ipv4_address, std::uint32_t>;

    void forwardFromHost(connection& flow);

    real_world_interface& world_;
    IPv4& ipv4_;
    DHCPv4* dhcp_ = nullptr;
    bool hostOffload_;
    bool guestOffload_;
    std::map<key, connection*> flows_;
    std::vector<std::uint8_t> hostDatagram_;
    packet_buffer datagram_;
};

}  // namespace UserNetProxy

#endif
