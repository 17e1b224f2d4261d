#include "models/usernet/TCP.h"

#include "Framework/zg/support/OSSync.h"
#include "models/usernet/IPv4.h"
#include "models/usernet/UserNetLimits.h"

#include <algorithm>
#include <tuple>

namespace UserNetProxy {

bool TCP<IPv4>::key::operator<(key const& other) const
{
    return std::tie(guest, remote, guestPort, remotePort) <
           std::tie(other.guest, other.remote, other.guestPort, other.remotePort);
}

TCP<IPv4>::TCP(real_world_interface& world, IPv4& ipv4, ICMPv4& icmp, bool hostSegmentation, bool guestSegmentation)
    : world_(world), ipv4_(ipv4), icmp_(icmp), hostSegmentation_(hostSegmentation),
      guestSegmentation_(guestSegmentation),
      sequenceState_(os_performance_counter() ^ reinterpret_cast<std::uintptr_t>(this))
{
}

TCP<IPv4>::~TCP()
{
    while (!table_.empty())
        delete table_.begin()->second;
}

std::uint32_t TCP<IPv4>::initialSequence()
{
    // splitmix64: the process-wide rand() is reseeded by other models on
    // other threads, so the layer keeps a generator of its own.
    std::uint64_t z = (sequenceState_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return static_cast<std::uint32_t>(z ^ (z >> 31));
}

TCP<IPv4>::connection* TCP<IPv4>::find(key const& k) const
{
    auto found = table_.find(k);
    return found == table_.end() ? nullptr : found->second;
}

void TCP<IPv4>::receive(packet_view segment, ipv4_address source, ipv4_address destination,
                        quoted_datagram const& quoted)
{
    std::uint8_t const* const start = segment.data();
    std::int32_t const received = segment.remaining();
    world_.dump(start, static_cast<std::uint32_t>(received), dump_tcpin);
    if (destination == 0xFFFFFFFFu || destination == ipv4_.broadcast())
        return;
    bool const inside = ipv4_.inSubnet(destination);
    std::uint16_t const sourcePort = segment.read16();
    std::uint16_t const destinationPort = segment.read16();
    std::uint32_t const sequence = segment.read32();
    std::uint32_t const acknowledgment = segment.read32();
    std::uint16_t const offsetAndFlags = segment.read16();
    std::uint16_t const window = segment.read16();
    segment.skip(2);
    std::uint16_t const urgentPointer = segment.read16();
    std::int32_t const dataOffset = offsetAndFlags >> 12;
    std::uint16_t const flags = offsetAndFlags & 0xFF;
    if (dataOffset < 5)
        return;
    if (IPv4::pseudo_header_checksum(source, destination, 6, start, received) != 0)
        return;
    std::int32_t const optionLength = std::min(dataOffset * 4 - 20, segment.remaining());
    packet_view options(segment.data(), optionLength);
    segment.skip(optionLength);
    std::uint32_t mss = 536;
    std::uint32_t shift = 0;
    while (options.remaining() > 0) {
        std::uint8_t const kind = options.read8();
        if (kind == 0)
            break;
        if (kind == 1)
            continue;
        std::uint8_t const length = options.read8();
        if (kind == 2) {
            mss = options.read16();
        } else if (kind == 3) {
            shift = std::min<std::uint32_t>(options.read8(), 14);
        } else if (length > 2) {
            options.skip(length - 2);
        }
    }
    std::uint32_t const urgentSequence = sequence + urgentPointer;

    if (connection* existing = find(key{source, destination, sourcePort, destinationPort})) {
        existing->segment_input(flags, sequence, acknowledgment, urgentSequence, window, mss, shift, segment, quoted);
        return;
    }
    if ((flags & (SYN | ACK)) == SYN) {
        ipv4_address target = destination;
        bool open = !inside;
        if (inside && destinationPort == 53) {
            int const index = ipv4_.aliasIndex(destination);
            if (index >= 0) {
                target = ipv4_.nameServer(static_cast<std::size_t>(index));
                open = true;
            }
        }
        if (open && table_.size() >= limits::kTcpConnections) {
            // Refused as a closed port would be.
            sendReset(destination, source, destinationPort, sourcePort, ACK, 0, sequence + 1);
            return;
        }
        if (open) {
            auto* c = new connection(*this, source, destination, sourcePort, destinationPort);
            c->host_socket = world_.connectTcp(target, destinationPort, c, static_cast<std::uint32_t>(window) << shift);
            c->segment_input(flags, sequence, acknowledgment, urgentSequence, window, mss, shift, segment, quoted);
            return;
        }
    }
    if ((flags & RST) != 0)
        return;  // a reset is never answered with a reset
    sendReset(destination, source, destinationPort, sourcePort, (flags & SYN) != 0 ? ACK : 0,
              (flags & ACK) != 0 ? acknowledgment : 0, (flags & SYN) != 0 ? sequence + 1 : 0);
}

void TCP<IPv4>::sendReset(ipv4_address source, ipv4_address destination, std::uint16_t sourcePort,
                          std::uint16_t destinationPort, std::uint16_t flags, std::uint32_t sequence,
                          std::uint32_t acknowledgment)
{
    buildSegment(source, destination, sourcePort, destinationPort, sequence, acknowledgment, flags | RST, 0, 0, nullptr,
                 0, 0);
}

void TCP<IPv4>::buildSegment(ipv4_address source, ipv4_address destination, std::uint16_t sourcePort,
                             std::uint16_t destinationPort, std::uint32_t sequence, std::uint32_t acknowledgment,
                             std::uint16_t flags, std::uint32_t window, std::uint16_t urgentPointer,
                             std::uint8_t const* data, std::uint32_t length, int windowScale)
{
    bool const syn = (flags & SYN) != 0;
    segment_.clear();
    segment_.append16(sourcePort);
    segment_.append16(destinationPort);
    segment_.append32(sequence);
    segment_.append32(acknowledgment);
    segment_.append8(static_cast<std::uint8_t>((syn ? 7 : 5) << 4 | (flags >> 8)));
    segment_.append8(static_cast<std::uint8_t>(flags));
    segment_.append16(static_cast<std::uint16_t>(window));
    segment_.append16(0);
    segment_.append16(urgentPointer);
    if (syn) {
        auto const mss = static_cast<std::uint16_t>(ipv4_.mtu() - 40);
        std::uint8_t const options[8] = {2, 4, static_cast<std::uint8_t>(mss >> 8),    static_cast<std::uint8_t>(mss),
                                         3, 3, static_cast<std::uint8_t>(windowScale), 0};
        segment_.append(options, 8);
    }
    segment_.append(data, static_cast<std::int32_t>(length));
    segment_.put16(16, IPv4::pseudo_header_checksum(source, destination, 6, segment_.data(), segment_.length()));
    world_.dump(segment_.data(), static_cast<std::uint32_t>(segment_.length()), dump_tcpout);
    ipv4_.send(source, destination, 6, segment_.data(), segment_.length(), !guestSegmentation_);
}

void TCP<IPv4>::abort_connection(ipv4_address guest, ipv4_address remote, std::uint32_t guestPort,
                                 std::uint32_t remotePort)
{
    delete find(key{guest, remote, guestPort, remotePort});
}

TCP<IPv4>::connection* TCP<IPv4>::acceptForwarded(ipv4_address guest, std::uint16_t guestPort, ipv4_address remote,
                                                  std::uint16_t remotePort, std::unique_ptr<host_tcp_socket> socket)
{
    if (table_.size() >= limits::kTcpConnections && find(key{guest, remote, guestPort, remotePort}) == nullptr)
        return nullptr;
    auto* c = new connection(*this, guest, remote, guestPort, remotePort);
    c->host_socket = std::move(socket);
    return c;
}

}  // namespace UserNetProxy
