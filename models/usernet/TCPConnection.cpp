#include "models/usernet/ICMPv4.h"
#include "models/usernet/IPv4.h"
#include "models/usernet/TCP.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace UserNetProxy {

namespace TCPConnection_cpp {

constexpr std::uint32_t kInitialBuffer = 256;
constexpr std::uint32_t kGrowthCeiling = 262144;
constexpr std::uint32_t kLargestBufferLimit = 536870912;
constexpr std::uint32_t kDefaultOffloadedLimit = 262144;
constexpr std::uint32_t kDefaultLimit = 32768;
constexpr std::uint32_t kOffloadedSegment = 65464;
// The largest payload whose segment fits one IPv4 datagram.
constexpr std::uint32_t kLargestMss = 65535 - 40;
constexpr std::uint64_t kDefaultAckDelay = 18;
constexpr std::uint64_t kRetransmitBaseMs = 3000;
constexpr int kRetransmitRetries = 5;
constexpr std::uint64_t kProbeIntervalMs = 100;
constexpr std::uint64_t kLingerMs = 120000;

bool before(std::uint32_t a, std::uint32_t b)
{
    return static_cast<std::int32_t>(a - b) < 0;
}

// A decimal whole number of digits only; false for anything else or when it
// does not fit 64 bits.
bool wholeNumber(std::string const& text, std::uint64_t* value)
{
    if (text.empty() || text.size() > 19)
        return false;
    std::uint64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + static_cast<std::uint64_t>(c - '0');
    }
    *value = v;
    return true;
}

// A size: a whole number with an optional last letter k, m or g; 0 for one
// not above 0, one that does not read, or one whose bytes pass 32 bits.
std::uint32_t size(std::string text)
{
    std::uint64_t factor = 1;
    if (!text.empty()) {
        char const last = text.back();
        if (last == 'k' || last == 'm' || last == 'g') {
            factor = last == 'k' ? 1024ull : last == 'm' ? 1048576ull : 1073741824ull;
            text.pop_back();
        }
    }
    std::uint64_t value = 0;
    if (!wholeNumber(text, &value) || value == 0 || value > 0xFFFFFFFFull / factor)
        return 0;
    return static_cast<std::uint32_t>(value * factor);
}

std::uint32_t bufferLimit(std::string const& text, std::uint32_t current)
{
    std::uint32_t const value = size(text);
    if (value == 0)
        return current;
    return std::min(std::max<std::uint32_t>(value, 256), kLargestBufferLimit);
}

}  // namespace TCPConnection_cpp

void TCP<IPv4>::connection::bytes::resize(std::uint32_t newCapacity, std::uint32_t count)
{
    std::unique_ptr<std::uint8_t[]> grown(new std::uint8_t[newCapacity]());
    if (count != 0)
        std::memcpy(grown.get(), data.get(), count);
    data = std::move(grown);
    capacity = newCapacity;
}

TCP<IPv4>::connection::connection(TCP& owner, ipv4_address guest, ipv4_address remote, std::uint32_t guestPort,
                                  std::uint32_t remotePort)
    : layer(owner), guest_addr(guest), remote_addr(remote), guest_port(guestPort), remote_port(remotePort)
{
    using namespace TCPConnection_cpp;
    to_guest.resize(kInitialBuffer, 0);
    to_host.resize(kInitialBuffer, 0);
    send_base = layer.initialSequence();
    std::uint64_t const now = layer.world().now();
    retransmit_start = now;
    ack_deadline = now;
    close_deadline = now;
    probe_deadline = now;
    segment_size = layer.guestSegmentation() ? kOffloadedSegment : guest_mss;
    applyOptions(layer.ipv4().options());
    if (to_guest_limit == 0)
        to_guest_limit = layer.guestSegmentation() ? kDefaultOffloadedLimit : kDefaultLimit;
    if (to_host_limit == 0)
        to_host_limit = layer.hostSegmentation() ? kDefaultOffloadedLimit : kDefaultLimit;
    while ((to_host_limit >> window_shift) >= 65536)
        ++window_shift;
    key const k{guest, remote, guestPort, remotePort};
    delete layer.find(k);
    layer.table_[k] = this;
}

TCP<IPv4>::connection::~connection()
{
    auto found = layer.table_.find(key{guest_addr, remote_addr, guest_port, remote_port});
    if (found != layer.table_.end() && found->second == this)
        layer.table_.erase(found);
}

void TCP<IPv4>::connection::applyOptions(option_list const& options)
{
    using namespace TCPConnection_cpp;
    for (auto const& [name, value] : options) {
        if (name == "tcp.recv_buffer") {
            to_guest_limit = bufferLimit(value, to_guest_limit);
        } else if (name == "tcp.send_buffer") {
            to_host_limit = bufferLimit(value, to_host_limit);
        } else if (name == "tcp.recv_limit") {
            in_flight_limit = size(value);
        } else if (name == "tcp.dack") {
            std::uint64_t delay = 0;
            if (value == "false" || value == "f" || value == "off" || value == "0") {
                delayed_ack = false;
            } else if (value == "true" || value == "t" || value == "on") {
                delayed_ack = true;
                ack_delay = kDefaultAckDelay;
            } else if (wholeNumber(value, &delay) && delay > 0) {
                delayed_ack = true;
                ack_delay = delay;
            }
        } else if (name == "tcp.forward_wait") {
            std::uint64_t wait = 0;
            if (wholeNumber(value, &wait) && wait > 0)
                forward_wait = wait;
        }
    }
}

bool TCP<IPv4>::connection::wantsRead()
{
    return syn_acked && !host_eof && to_guest_count < to_guest_limit;
}

bool TCP<IPv4>::connection::wantsWrite()
{
    return forward_now;
}

std::uint64_t TCP<IPv4>::connection::retransmitDeadline() const
{
    return retransmit_start + (TCPConnection_cpp::kRetransmitBaseMs << retransmit_count);
}

bool TCP<IPv4>::connection::nextDeadline(std::uint64_t* time)
{
    bool any = false;
    std::uint64_t earliest = 0;
    auto consider = [&](bool applies, std::uint64_t when) {
        if (applies && (!any || when < earliest)) {
            earliest = when;
            any = true;
        }
    };
    consider(closing, close_deadline);
    consider(retransmit_armed, retransmitDeadline());
    consider(ack_pending, ack_deadline);
    consider(forward_deadline != 0, forward_deadline);
    consider(guest_window == 0, probe_deadline);
    if (any)
        *time = earliest;
    return any;
}

void TCP<IPv4>::connection::onConnected()
{
    if (!syn_acked)
        output(0);
}

void TCP<IPv4>::connection::onReadable(bool urgent)
{
    using namespace TCPConnection_cpp;
    if (to_guest_count == to_guest.capacity && to_guest.capacity < to_guest_limit) {
        std::uint32_t grown = to_guest.capacity * 4;
        if (grown >= kGrowthCeiling || grown > to_guest_limit)
            grown = to_guest_limit;
        to_guest.resize(grown, to_guest_count);
    }
    std::uint32_t const room = to_guest.capacity - to_guest_count;
    if (room == 0)
        return;  // a read of nothing would look like the end of the stream
    bool gotUrgent = false;
    int status = 1;
    std::uint32_t const count =
        host_socket->read(to_guest.data.get() + to_guest_count, room, urgent ? &gotUrgent : nullptr, &status);
    if (status < 0) {
        output(0);  // the failed socket resets the guest's connection
        return;
    }
    if (status == 0)
        host_eof = true;
    to_guest_count += count;
    if (gotUrgent)
        to_guest_urgent = to_guest_count;
    if (resending)
        return;
    if (sent_next < guest_window &&
        ((sent_next < to_guest_count && sent_next < in_flight_limit) || (host_eof && !fin_acked)))
        output(0);
}

void TCP<IPv4>::connection::onWritable()
{
    if (to_host_count == 0) {
        forward_now = false;
        return;
    }
    bool const urgent = to_host_urgent != 0 && to_host_urgent <= to_host_count;
    int status = 1;
    std::uint32_t const written =
        host_socket->write(to_host.data.get(), urgent ? to_host_urgent : to_host_count, urgent, &status);
    if (status < 0) {
        output(0);
        return;
    }
    if (written == 0)
        return;
    bool const windowUpdate =
        !delayed_ack ||
        static_cast<std::int64_t>(static_cast<std::int32_t>(recv_base - last_ack_sent)) + guest_mss + to_host_count >
            advertised_window;
    std::memmove(to_host.data.get(), to_host.data.get() + written, to_host_count - written);
    to_host_count -= written;
    recv_base += written;
    to_host_urgent = to_host_urgent > written ? to_host_urgent - written : 0;
    if (to_host_count == 0) {
        forward_now = false;
        if (fin_received && !host_shutdown) {
            host_socket->shutdownSend();
            recv_base += 1;
            host_shutdown = true;
            output(0);
            return;
        }
    }
    if (windowUpdate)
        output(0);
}

void TCP<IPv4>::connection::onTimer()
{
    using namespace TCPConnection_cpp;
    std::uint64_t const now = layer.world().now();
    if (closing && now >= close_deadline) {
        destroy();
        return;
    }
    int mode = 0;
    if (retransmit_armed && now >= retransmitDeadline()) {
        if (retransmit_count > kRetransmitRetries) {
            destroy();
            return;
        }
        ++retransmit_count;
        mode |= 1;
    }
    if (forward_deadline != 0 && now >= forward_deadline) {
        forward_now = true;
        forward_deadline = 0;
    }
    if (guest_window == 0 && now >= probe_deadline) {
        probe_deadline = now + kProbeIntervalMs;
        mode |= 2;
    }
    if (mode != 0)
        output(mode);
    else if (ack_pending && now >= ack_deadline)
        output(0);
}

void TCP<IPv4>::connection::sendSegment(std::uint32_t sequence, std::uint32_t acknowledgment, std::uint16_t flags,
                                        std::uint8_t const* data, std::uint32_t length)
{
    std::uint32_t const window = (to_host_limit - to_host_count) >> window_shift;
    advertised_window = window << window_shift;
    std::uint16_t urgentPointer = 0;
    std::int32_t const offset = static_cast<std::int32_t>(sequence - send_base);
    if (to_guest_urgent != 0 && offset >= 0 && static_cast<std::uint32_t>(offset) < to_guest_urgent) {
        flags |= URG;
        urgentPointer = static_cast<std::uint16_t>(to_guest_urgent - static_cast<std::uint32_t>(offset));
    }
    layer.buildSegment(remote_addr, guest_addr, static_cast<std::uint16_t>(remote_port),
                       static_cast<std::uint16_t>(guest_port), sequence, acknowledgment, flags, window, urgentPointer,
                       data, length, window_shift);
}

bool TCP<IPv4>::connection::output(int mode)
{
    std::uint64_t const now = layer.world().now();
    switch (host_socket ? host_socket->state() : host_tcp_socket::failed) {
    case host_tcp_socket::connecting:
        return true;
    case host_tcp_socket::connected:
        break;
    case host_tcp_socket::refused:
    case host_tcp_socket::failed: {
        // Before the guest has our SYN any sequence number does; after it, a
        // guest takes a reset only at the next number it expects.
        std::uint32_t const sequence = syn_acked ? send_base + sent_high + (fin_sent && !fin_acked ? 1 : 0) : 0;
        layer.buildSegment(remote_addr, guest_addr, static_cast<std::uint16_t>(remote_port),
                           static_cast<std::uint16_t>(guest_port), sequence, recv_base, RST | ACK, 0, 0, nullptr, 0, 0);
        destroy();
        return false;
    }
    case host_tcp_socket::unreachable:
        layer.icmp().send_error(1, last_datagram, layer.ipv4().gateway());
        destroy();
        return false;
    default:
        destroy();
        return false;
    }

    std::uint16_t flags = 0;
    std::uint32_t acknowledgment = 0;
    if (syn_received) {
        acknowledgment = recv_base + to_host_count;
        last_ack_sent = acknowledgment;
        ack_pending = false;
        flags = ACK;
    }
    bool sent = false;
    if (!syn_acked) {
        sendSegment(send_base + sent_next, acknowledgment, flags | SYN, nullptr, 0);
        sent = true;
    } else {
        std::uint32_t limit = in_flight_limit;
        if ((mode & 1) != 0) {
            sent_next = 0;
            resending = true;
            limit = guest_mss + 200;
        }
        std::uint32_t end = std::min(guest_window, limit);
        bool probe = false;
        if (end >= to_guest_count) {
            end = to_guest_count;
            if (host_eof && !fin_acked) {
                flags |= FIN;
                fin_sent = true;
            }
        } else if (end <= guest_mss && (sent_next < guest_window || (mode & 2) != 0)) {
            probe = true;
        }
        if (sent_next < end) {
            while (sent_next < end) {
                std::uint32_t const size = std::min(segment_size, end - sent_next);
                bool const last = sent_next + size >= end;
                std::uint16_t const segmentFlags = last ? (flags | PSH) : (flags & ~FIN);
                sendSegment(send_base + sent_next, acknowledgment, segmentFlags, to_guest.data.get() + sent_next, size);
                sent_next += size;
            }
            sent_high = std::max(sent_high, sent_next);
            sent = true;
        } else if (!probe) {
            sendSegment(send_base + sent_next, acknowledgment, flags, nullptr, 0);
            sent = (flags & FIN) != 0;
        }
        if (probe) {
            std::uint32_t const at = sent_next == 0 ? 0 : sent_next - 1;
            sendSegment(send_base + sent_next - 1, acknowledgment, flags | PSH, to_guest.data.get() + at, 1);
            sent = true;
        }
    }
    if (sent) {
        retransmit_start = now;
        if (!retransmit_armed) {
            retransmit_armed = true;
            retransmit_count = 0;
        }
    }
    startLingerWhenClosed(now);
    return true;
}

void TCP<IPv4>::connection::startLingerWhenClosed(std::uint64_t now)
{
    if (fin_received && host_shutdown && host_eof && fin_acked && !closing) {
        closing = true;
        close_deadline = now + TCPConnection_cpp::kLingerMs;
    }
}

void TCP<IPv4>::connection::segment_input(std::uint16_t flags, std::uint32_t sequence, std::uint32_t acknowledgment,
                                          std::uint32_t urgentSequence, std::uint16_t window, std::uint32_t mss,
                                          std::uint32_t shift, packet_view payload, quoted_datagram const& quoted)
{
    using namespace TCPConnection_cpp;
    std::uint64_t const now = layer.world().now();
    last_datagram = quoted;
    bool outputNeeded = false;

    if ((flags & RST) != 0) {
        bool acceptable = false;
        if (!syn_received) {
            std::uint32_t const a = acknowledgment - send_base;
            acceptable = (flags & ACK) != 0 && a >= 1 && a <= to_guest_count + 1;
        } else {
            acceptable = !before(sequence, last_ack_sent) && !before(recv_base + to_host_count, sequence);
        }
        if (acceptable) {
            destroy();
            return;
        }
    }

    if ((flags & SYN) != 0 && !syn_received) {
        recv_base = sequence + 1;
        last_ack_sent = sequence + 1;
        syn_received = true;
        outputNeeded = host_socket->state() != host_tcp_socket::connecting;
        guest_window_shift = shift;
        // A segment size of 0 would never end a send; one past an IPv4
        // datagram could not be sent.
        guest_mss = mss == 0 ? 536 : std::min(mss, kLargestMss);
        segment_size = layer.guestSegmentation() ? kOffloadedSegment : guest_mss;
        if (in_flight_limit == 0)
            in_flight_limit = layer.guestSegmentation() ? to_guest_limit : 3 * guest_mss;
        if (in_flight_limit < guest_mss + 200)
            in_flight_limit = guest_mss + 200;
    }

    if ((flags & ACK) != 0) {
        std::uint32_t const a = acknowledgment - send_base;
        std::uint32_t const most = host_eof ? sent_high + 1 : sent_high;
        if (!syn_acked) {
            if (a == 1) {
                syn_acked = true;
                send_base += 1;
                retransmit_armed = false;
            }
        } else if (a >= 1 && a <= most) {
            std::uint32_t n = a;
            if (a > sent_high) {
                fin_acked = true;
                n = sent_high;
            }
            to_guest_count -= n;
            sent_high -= n;
            if (sent_next > n) {
                sent_next -= n;
                retransmit_start = now;
                retransmit_count = 0;
            } else {
                sent_next = 0;
                retransmit_armed = false;
            }
            std::memmove(to_guest.data.get(), to_guest.data.get() + n, to_guest_count);
            if (to_guest_urgent != 0)
                to_guest_urgent = to_guest_urgent > n ? to_guest_urgent - n : 0;
            send_base += a;
        }
        if (a <= most)
            resending = false;
        if (window == 0 && guest_window != 0)
            probe_deadline = now + kProbeIntervalMs;
        // A SYN's window is never scaled.
        guest_window = (flags & SYN) != 0 ? window : static_cast<std::uint32_t>(window) << guest_window_shift;
        if (!resending && sent_next < guest_window) {
            if ((sent_next < to_guest_count && sent_next < in_flight_limit) ||
                (sent_next >= to_guest_count && host_eof && !fin_acked))
                outputNeeded = true;
        }
    }

    std::uint32_t const length = static_cast<std::uint32_t>(payload.remaining());
    bool finInOrder = true;
    if (length > 0) {
        std::uint32_t const next = recv_base + to_host_count;
        std::uint32_t const skip = next - sequence;
        bool const taken = !before(next, sequence) && skip < length && to_host_count < to_host_limit;
        if (taken) {
            std::uint32_t const available = length - skip;
            std::uint32_t const room = to_host_limit - to_host_count;
            std::uint32_t const count = std::min(available, room);
            if (to_host_count + count > to_host.capacity) {
                std::uint32_t grown = to_host_limit;
                if (count == available) {
                    grown = to_host.capacity;
                    while (grown < to_host_count + count)
                        grown *= 4;
                    if (grown > to_host_limit || grown >= kGrowthCeiling)
                        grown = to_host_limit;
                }
                to_host.resize(grown, to_host_count);
            }
            std::memcpy(to_host.data.get() + to_host_count, payload.data() + skip, count);
            to_host_count += count;
            finInOrder = count == available;
            if ((flags & PSH) != 0) {
                forward_now = true;
                forward_deadline = 0;
            } else if (!forward_now && forward_deadline == 0) {
                forward_deadline = now + forward_wait;
            }
            if ((flags & URG) != 0) {
                std::uint32_t const offset = urgentSequence - recv_base;
                if (offset < to_host.capacity)
                    to_host_urgent = offset;
            }
            if (delayed_ack) {
                if (!ack_pending) {
                    ack_deadline = now + ack_delay;
                    ack_pending = true;
                }
            } else {
                outputNeeded = true;
            }
        } else {
            outputNeeded = true;
            finInOrder = false;
        }
    } else if ((flags & FIN) != 0 && sequence != recv_base + to_host_count) {
        finInOrder = false;
    }

    bool outputForced = false;
    if ((flags & FIN) != 0) {
        // A FIN counts only in sequence: after every byte before it was taken.
        if (finInOrder || fin_received) {
            fin_received = true;
            if (host_socket->state() == host_tcp_socket::connected && to_host_count == 0) {
                if (!host_shutdown) {
                    host_socket->shutdownSend();
                    recv_base += 1;
                    host_shutdown = true;
                }
                outputForced = true;
            }
        } else {
            outputNeeded = true;
        }
    }
    if ((outputNeeded || outputForced) && !output(0))
        return;
    startLingerWhenClosed(now);
}

}  // namespace UserNetProxy
