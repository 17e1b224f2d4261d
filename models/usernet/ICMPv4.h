#ifndef MODELS_USERNET_ICMPV4_H
#define MODELS_USERNET_ICMPV4_H

#include "models/usernet/UserNetProxy.h"

namespace UserNetProxy {

class IPv4;
template <class Net>
class TCP;

/// The ICMP layer: echo replies for the service addresses, errors quoting the
/// guest's datagrams, and the guest's own destination-unreachable messages
/// about the stack's TCP segments, which end those connections.
class ICMPv4
{
public:
    explicit ICMPv4(real_world_interface& world) : world_(world) {}
    void link(IPv4* ipv4, TCP<IPv4>* tcp)
    {
        ipv4_ = ipv4;
        tcp_ = tcp;
    }

    void receive(packet_view message, ipv4_address source, ipv4_address destination, quoted_datagram const& quoted);
    /// Kind 0: time exceeded; 1: host unreachable; 2: protocol unreachable;
    /// sent from source to the quoted datagram's source, unless the quoted
    /// bytes are too few or quote an ICMP message other than an echo request.
    void send_error(int kind, quoted_datagram const& quoted, ipv4_address source);
    /// Writes the checksum into the message, dumps it and sends it.
    void send(packet_buffer& message, ipv4_address source, ipv4_address destination);

private:
    void abortQuotedConnection(packet_view quoted);

    real_world_interface& world_;
    IPv4* ipv4_ = nullptr;
    TCP<IPv4>* tcp_ = nullptr;
    packet_buffer message_;
};

}  // namespace UserNetProxy

#endif
