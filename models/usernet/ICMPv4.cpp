#include "models/usernet/ICMPv4.h"

#include "models/usernet/IPv4.h"
#include "models/usernet/TCP.h"

namespace UserNetProxy {

void ICMPv4::receive(packet_view message, ipv4_address source, ipv4_address destination, quoted_datagram const& quoted)
{
    std::uint8_t const* const start = message.data();
    std::int32_t const length = message.remaining();
    world_.dump(start, static_cast<std::uint32_t>(length), dump_icmpv4in);
    if (internet_checksum(start, length, length) != 0)
        return;
    std::uint8_t const type = message.read8();
    message.skip(3);
    if (type == 8) {
        address_class const kind = ipv4_->classify(destination);
        if (kind == address_class::service) {
            message_.clear();
            std::uint8_t const header[4] = {0, 0, 0, 0};
            message_.append(header, 4);
            message_.append(message.data(), message.remaining());
            send(message_, destination, source);
        } else if (kind == address_class::external) {
            send_error(2, quoted, ipv4_->gateway());
        }
    } else if (type == 3) {
        message.skip(4);
        abortQuotedConnection(message);
    }
}

// The guest could not take one of the stack's segments: the quoted datagram
// went from the remote side of a connection to the guest.
void ICMPv4::abortQuotedConnection(packet_view quoted)
{
    std::uint8_t const* const header = quoted.data();
    if (quoted.remaining() < 20)
        return;
    std::int32_t const headerLength = (header[0] & 0x0F) * 4;
    if ((header[0] >> 4) != 4 || headerLength < 20 || header[9] != 6 || quoted.remaining() < headerLength + 4)
        return;
    ipv4_address const remote = get32(header + 12);
    ipv4_address const guest = get32(header + 16);
    std::uint16_t const remotePort = get16(header + headerLength);
    std::uint16_t const guestPort = get16(header + headerLength + 2);
    tcp_->abort_connection(guest, remote, guestPort, remotePort);
}

void ICMPv4::send_error(int kind, quoted_datagram const& quoted, ipv4_address source)
{
    if (quoted.count < 16)
        return;
    if (quoted.bytes[9] == 1) {
        std::uint32_t const headerLength = (quoted.bytes[0] & 0x0Fu) * 4;
        if (headerLength >= quoted.count || quoted.bytes[headerLength] != 8)
            return;  // no error about an error or a reply
    }
    std::uint8_t type = 0;
    std::uint8_t code = 0;
    switch (kind) {
    case 0:
        type = 11;
        break;
    case 1:
        type = 3;
        code = 1;
        break;
    case 2:
        type = 3;
        code = 2;
        break;
    default:
        return;
    }
    message_.clear();
    std::uint8_t const header[8] = {type, code, 0, 0, 0, 0, 0, 0};
    message_.append(header, 8);
    message_.append(quoted.bytes, static_cast<std::int32_t>(quoted.count));
    send(message_, source, get32(quoted.bytes + 12));
}

void ICMPv4::send(packet_buffer& message, ipv4_address source, ipv4_address destination)
{
    message.put16(2, 0);
    message.put16(2, internet_checksum(message.data(), message.length(), message.length()));
    world_.dump(message.data(), static_cast<std::uint32_t>(message.length()), dump_icmpv4out);
    ipv4_->send(source, destination, 1, message.data(), message.length(), true);
}

}  // namespace UserNetProxy
