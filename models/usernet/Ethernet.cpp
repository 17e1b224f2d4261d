#include "models/usernet/Ethernet.h"

#include "models/usernet/ARP.h"
#include "models/usernet/IPv4.h"

namespace UserNetProxy {

void Ethernet::receive(packet_view frame)
{
    world_.dump(frame.data(), static_cast<std::uint32_t>(frame.remaining()), dump_etherin);
    try {
        mac_address destination;
        mac_address source;
        frame.read(destination.data(), 6);
        frame.read(source.data(), 6);
        std::uint16_t const type = frame.read16();
        static mac_address const broadcast = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
        if (destination != own_ && destination != broadcast)
            return;
        if (type == 0x0800)
            ipv4_->receive(frame);
        else if (type == 0x0806)
            arp_->receive(frame);
    } catch (DecodingFailure const&) {
        // A truncated packet: dropped without an answer.
    }
}

void Ethernet::send(mac_address const& source, mac_address const& destination, std::uint16_t type,
                    std::uint8_t const* payload, std::int32_t length)
{
    frame_.clear();
    frame_.append(destination.data(), 6);
    frame_.append(source.data(), 6);
    frame_.append16(type);
    frame_.append(payload, length);
    world_.dump(frame_.data(), static_cast<std::uint32_t>(frame_.length()), dump_etherout);
    world_.deliverFrame(frame_.data(), static_cast<std::uint32_t>(frame_.length()));
}

}  // namespace UserNetProxy
