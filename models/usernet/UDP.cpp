#include "models/usernet/UDP.h"

#include "models/usernet/DHCPv4.h"
#include "models/usernet/IPv4.h"
#include "models/usernet/UserNetLimits.h"

namespace UserNetProxy {

namespace UDP_cpp {
constexpr std::uint64_t kFlowLifetimeMs = 300000;
}

UDP<IPv4>::connection::connection(UDP& owner, ipv4_address guest, std::uint16_t port, bool alias)
    : layer(owner), guestAddress(guest), guestPort(port), dnsAlias(alias)
{
    layer.flows_[key(guest, port)] = this;
}

UDP<IPv4>::connection::~connection()
{
    auto found = layer.flows_.find(key(guestAddress, guestPort));
    if (found != layer.flows_.end() && found->second == this)
        layer.flows_.erase(found);
}

void UDP<IPv4>::connection::onReadable(bool)
{
    layer.forwardFromHost(*this);
}

void UDP<IPv4>::connection::onTimer()
{
    delete this;
}

bool UDP<IPv4>::connection::nextDeadline(std::uint64_t* time)
{
    *time = lastActivity + UDP_cpp::kFlowLifetimeMs;
    return true;
}

UDP<IPv4>::UDP(real_world_interface& world, IPv4& ipv4, bool hostOffload, bool guestOffload)
    : world_(world), ipv4_(ipv4), hostOffload_(hostOffload), guestOffload_(guestOffload), hostDatagram_(65536)
{
}

UDP<IPv4>::~UDP()
{
    while (!flows_.empty())
        delete flows_.begin()->second;
}

void UDP<IPv4>::receive(packet_view datagram, ipv4_address source, ipv4_address destination)
{
    std::uint8_t const* const start = datagram.data();
    std::int32_t const received = datagram.remaining();
    world_.dump(start, static_cast<std::uint32_t>(received), dump_udpin);
    std::uint16_t const sourcePort = datagram.read16();
    std::uint16_t const destinationPort = datagram.read16();
    std::uint16_t const length = datagram.read16();
    std::uint16_t const checksum = datagram.read16();
    if (received < length || length < 8)
        return;
    datagram.truncate(length - 8);
    if (checksum != 0 && IPv4::pseudo_header_checksum(source, destination, 17, start, length) != 0)
        return;
    ipv4_address target = destination;
    bool alias = false;
    address_class const kind = ipv4_.classify(destination);
    if (kind != address_class::external) {
        if (sourcePort == 68 && destinationPort == 67 &&
            (kind == address_class::broadcast || destination == ipv4_.gateway())) {
            dhcp_->receive(datagram);
            return;
        }
        int const index = destinationPort == 53 ? ipv4_.aliasIndex(destination) : -1;
        if (index < 0)
            return;
        target = ipv4_.nameServer(static_cast<std::size_t>(index));
        alias = true;
    }
    connection* flow = nullptr;
    auto found = flows_.find(key(source, sourcePort));
    if (found != flows_.end()) {
        flow = found->second;
    } else {
        if (flows_.size() >= limits::kUdpFlows)
            return;
        flow = new connection(*this, source, sourcePort, alias);
        flow->hostSocket = world_.openUdp(flow);
    }
    if (flow->hostSocket)
        flow->hostSocket->sendTo(target, destinationPort, datagram.data(),
                                 static_cast<std::uint32_t>(datagram.remaining()));
    flow->lastActivity = world_.now();
}

void UDP<IPv4>::forwardFromHost(connection& flow)
{
    if (!flow.hostSocket)
        return;
    ipv4_address sender = 0;
    std::uint16_t senderPort = 0;
    std::uint32_t const length = flow.hostSocket->receiveFrom(&sender, &senderPort, hostDatagram_.data(),
                                                              static_cast<std::uint32_t>(hostDatagram_.size()));
    if (length == 0)
        return;
    ipv4_address source = sender;
    if (flow.dnsAlias) {
        int const index = ipv4_.serverIndex(sender);
        if (index < 0 || !ipv4_.name_server_alias(static_cast<std::size_t>(index), &source))
            return;
    }
    send(source, flow.guestAddress, senderPort, flow.guestPort, hostDatagram_.data(),
         static_cast<std::int32_t>(length));
    flow.lastActivity = world_.now();
}

void UDP<IPv4>::send(ipv4_address source, ipv4_address destination, std::uint16_t sourcePort,
                     std::uint16_t destinationPort, std::uint8_t const* payload, std::int32_t length)
{
    if (length > 65535 - 28)
        return;
    datagram_.clear();
    datagram_.append16(sourcePort);
    datagram_.append16(destinationPort);
    datagram_.append16(static_cast<std::uint16_t>(length + 8));
    datagram_.append16(0);
    datagram_.append(payload, length);
    datagram_.put16(6, IPv4::pseudo_header_checksum(source, destination, 17, datagram_.data(), datagram_.length()));
    world_.dump(datagram_.data(), static_cast<std::uint32_t>(datagram_.length()), dump_udpout);
    ipv4_.send(source, destination, 17, datagram_.data(), datagram_.length(), !guestOffload_);
}

}  // namespace UserNetProxy
