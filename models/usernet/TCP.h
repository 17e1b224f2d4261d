#ifndef MODELS_USERNET_TCP_H
#define MODELS_USERNET_TCP_H

#include "models/usernet/UserNetProxy.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>

namespace UserNetProxy {

class ICMPv4;
class IPv4;

template <class Net>
class TCP;

/// The TCP layer: ends every TCP connection of the guest on a host TCP
/// socket. A SYN to an address outside the subnet (or to a name server's
/// address in it, port 53) opens a connection with a host connection to that
/// address; a host connection accepted on a port forward opens one towards
/// the guest. Segments of no connection are answered with resets, except
/// resets themselves. At most limits::kTcpConnections connections.
template <>
class TCP<IPv4>
{
public:
    /// TCP flags as on the wire.
    enum : std::uint16_t
    {
        FIN = 0x01,
        SYN = 0x02,
        RST = 0x04,
        PSH = 0x08,
        ACK = 0x10,
        URG = 0x20,
    };

    /// The connection table's key: the guest's address and port and the
    /// remote address and port the guest sees (a name server's alias stays
    /// the alias).
    struct key
    {
        ipv4_address guest;
        ipv4_address remote;
        std::uint32_t guestPort;
        std::uint32_t remotePort;
        bool operator<(key const& other) const;
    };

    class connection;

    TCP(real_world_interface& world, IPv4& ipv4, ICMPv4& icmp, bool hostSegmentation, bool guestSegmentation);
    /// Destroys every connection without a word to the guest.
    ~TCP();
    TCP(TCP const&) = delete;
    TCP& operator=(TCP const&) = delete;

    /// One segment from the guest.
    void receive(packet_view segment, ipv4_address source, ipv4_address destination, quoted_datagram const& quoted);
    /// A segment with the flags plus RST, window 0, no data.
    void sendReset(ipv4_address source, ipv4_address destination, std::uint16_t sourcePort,
                   std::uint16_t destinationPort, std::uint16_t flags, std::uint32_t sequence,
                   std::uint32_t acknowledgment);
    /// Lays out, checksums, dumps and sends one segment; with SYN it carries
    /// the maximum segment size and window scale options.
    void buildSegment(ipv4_address source, ipv4_address destination, std::uint16_t sourcePort,
                      std::uint16_t destinationPort, std::uint32_t sequence, std::uint32_t acknowledgment,
                      std::uint16_t flags, std::uint32_t window, std::uint16_t urgentPointer, std::uint8_t const* data,
                      std::uint32_t length, int windowScale);
    /// Destroys the connection with that key, if any; nothing is sent.
    void abort_connection(ipv4_address guest, ipv4_address remote, std::uint32_t guestPort, std::uint32_t remotePort);
    /// A host connection accepted on a forward: a connection from the guest's
    /// address and port to the remote, to be opened with output(0), which
    /// sends the SYN. Null, and the socket closed, when the table is full.
    connection* acceptForwarded(ipv4_address guest, std::uint16_t guestPort, ipv4_address remote,
                                std::uint16_t remotePort, std::unique_ptr<host_tcp_socket> socket);

    connection* find(key const& k) const;
    std::size_t connectionCount() const { return table_.size(); }

    real_world_interface& world() const { return world_; }
    IPv4& ipv4() const { return ipv4_; }
    ICMPv4& icmp() const { return icmp_; }
    bool hostSegmentation() const { return hostSegmentation_; }
    bool guestSegmentation() const { return guestSegmentation_; }
    /// The next initial sequence number, from the layer's own generator.
    std::uint32_t initialSequence();

private:
    friend class connection;

    real_world_interface& world_;
    IPv4& ipv4_;
    ICMPv4& icmp_;
    bool hostSegmentation_;
    bool guestSegmentation_;
    std::map<key, connection*> table_;
    packet_buffer segment_;
    std::uint64_t sequenceState_;
};

/// One connection between the guest and a host socket. Fields follow the
/// TCP input path that sets them; sequence numbers compare through signed
/// 32-bit differences; times are world milliseconds. The connection destroys
/// itself (output then returns false) on a refused, failed, timed-out or
/// unreachable host connection, an acceptable reset, after six unanswered
/// retransmissions, and two minutes after both sides closed. A host
/// connection that fails once established (a reset by the peer, a failed read
/// or write) resets the guest's connection at the next sequence number the
/// guest expects.
class TCP<IPv4>::connection final : public socket_callback_receiver
{
public:
    /// Enters the table (replacing any connection under the key); the host
    /// socket is set by the caller.
    connection(TCP& layer, ipv4_address guest, ipv4_address remote, std::uint32_t guestPort, std::uint32_t remotePort);
    /// Leaves the table; closes the host socket.
    ~connection() override;

    /// Applies the "tcp.*" options in order.
    void applyOptions(option_list const& options);
    /// Sends what the state calls for; mode bit 0 asks for a retransmission,
    /// bit 1 for a window probe. False when the connection destroyed itself.
    bool output(int mode);
    /// One segment from the remote side to the guest, advertising the window.
    void sendSegment(std::uint32_t sequence, std::uint32_t acknowledgment, std::uint16_t flags,
                     std::uint8_t const* data, std::uint32_t length);
    /// Applies one segment from the guest.
    void segment_input(std::uint16_t flags, std::uint32_t sequence, std::uint32_t acknowledgment,
                       std::uint32_t urgentSequence, std::uint16_t window, std::uint32_t mss, std::uint32_t shift,
                       packet_view payload, quoted_datagram const& quoted);

    void onConnected() override;
    void onReadable(bool urgent) override;
    void onWritable() override;
    void onTimer() override;
    bool wantsRead() override;
    bool wantsWrite() override;
    bool nextDeadline(std::uint64_t* time) override;

    /// A byte buffer of explicit capacity; grows by the rules of the two streams.
    struct bytes
    {
        std::unique_ptr<std::uint8_t[]> data;
        std::uint32_t capacity = 0;
        /// New capacity, keeping the first count bytes.
        void resize(std::uint32_t newCapacity, std::uint32_t count);
    };

    TCP& layer;
    ipv4_address guest_addr;
    ipv4_address remote_addr;
    std::uint32_t guest_port;
    std::uint32_t remote_port;
    std::unique_ptr<host_tcp_socket> host_socket;
    quoted_datagram last_datagram = {};

    bytes to_guest;
    std::uint32_t to_guest_limit = 0;
    std::uint32_t send_base = 0;
    std::uint32_t to_guest_urgent = 0;
    bool syn_acked = false;
    bool host_eof = false;
    /// Our FIN went to the guest (it takes the number after the last byte).
    bool fin_sent = false;
    bool fin_acked = false;
    std::uint32_t guest_window = 4;
    std::uint32_t guest_mss = 536;
    std::uint32_t segment_size = 536;
    int window_shift = 0;
    std::uint32_t to_guest_count = 0;
    std::uint32_t sent_high = 0;
    std::uint32_t sent_next = 0;

    bytes to_host;
    std::uint32_t to_host_limit = 0;
    std::uint32_t last_ack_sent = 0;
    std::uint32_t recv_base = 0;
    std::uint32_t to_host_count = 0;
    std::uint32_t to_host_urgent = 0;
    std::uint32_t advertised_window = 0;
    bool syn_received = false;
    bool fin_received = false;
    bool host_shutdown = false;
    std::uint32_t guest_window_shift = 0;

    bool retransmit_armed = false;
    std::uint64_t retransmit_start = 0;
    int retransmit_count = 0;
    bool resending = false;
    std::uint32_t in_flight_limit = 0;
    bool delayed_ack = true;
    bool ack_pending = false;
    std::uint64_t ack_deadline = 0;
    std::uint64_t ack_delay = 18;
    bool forward_now = false;
    std::uint64_t forward_deadline = 0;
    std::uint64_t forward_wait = 8;
    bool closing = false;
    std::uint64_t close_deadline = 0;
    std::uint64_t probe_deadline = 0;

private:
    void destroy() { delete this; }
    void startLingerWhenClosed(std::uint64_t now);
    std::uint64_t retransmitDeadline() const;
};

}  // namespace UserNetProxy

#endif
