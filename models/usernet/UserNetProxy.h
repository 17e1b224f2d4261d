#ifndef MODELS_USERNET_USERNETPROXY_H
#define MODELS_USERNET_USERNETPROXY_H

#include <array>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// The user-mode stack's basic types and its only views of the host: the
// world (host sockets, time, frames to the guest, the packet dump) and the
// host sockets that connections and flows own. Everything here is used on
// the back end's worker thread alone.

namespace UserNetProxy {

/// An IPv4 address as a number: a.b.c.d is a << 24 | b << 16 | c << 8 | d.
/// Ordering these numbers orders the addresses byte by byte as on the wire.
using ipv4_address = std::uint32_t;
using mac_address = std::array<std::uint8_t, 6>;
/// One (key, value) entry of the userNetOptions list.
using option_list = std::vector<std::pair<std::string, std::string>>;

/// A packet too short for a field it must hold. Thrown by the layers and
/// caught at the ethernet input, which drops the frame.
class DecodingFailure : public std::exception
{
public:
    char const* what() const noexcept override;
};

/// A read cursor over received bytes. Every read checks that the remaining
/// length covers it first, else throws DecodingFailure.
class packet_view
{
public:
    packet_view(std::uint8_t const* data, std::int32_t length) : data_(data), length_(length < 0 ? 0 : length) {}

    std::uint8_t const* data() const { return data_; }
    std::int32_t remaining() const { return length_; }

    std::uint8_t read8();
    std::uint16_t read16();
    std::uint32_t read32();
    void read(void* out, std::int32_t count);
    void skip(std::int32_t count);
    /// Keeps the first count bytes; count must not exceed what remains.
    void truncate(std::int32_t count);

private:
    void need(std::int32_t count) const;

    std::uint8_t const* data_;
    std::int32_t length_;
};

/// A heap byte array for packets being built. When an append needs more than
/// the capacity, the capacity becomes (needed × 5) / 4 + 1600 bytes. Layers
/// keep theirs between packets, so building allocates nothing once warm.
class packet_buffer
{
public:
    packet_buffer() = default;
    ~packet_buffer();
    packet_buffer(packet_buffer const&) = delete;
    packet_buffer& operator=(packet_buffer const&) = delete;

    /// Copies count bytes to position (the current length when -1); the
    /// length becomes the larger of itself and the end.
    void append(void const* bytes, std::int32_t count, std::int32_t position = -1);
    void append8(std::uint8_t value) { append(&value, 1); }
    void append16(std::uint16_t value);
    void append32(std::uint32_t value);
    /// Big-endian 16-bit value at position, inside the length.
    void put16(std::int32_t position, std::uint16_t value);
    void clear() { length_ = 0; }

    std::uint8_t* data() { return data_; }
    std::uint8_t const* data() const { return data_; }
    std::int32_t length() const { return length_; }
    std::int32_t capacity() const { return capacity_; }

private:
    std::uint8_t* data_ = nullptr;
    std::int32_t length_ = 0;
    std::int32_t capacity_ = 0;
};

/// The first min(header length + 64, datagram length, 124) bytes of a
/// received IPv4 datagram, quoted in an ICMP error.
struct quoted_datagram
{
    std::uint8_t bytes[124];
    std::uint32_t count;
};

enum class address_class : int
{
    external = 0,
    broadcast = 1,
    service = 2,
    subnet = 3,
};

/// The packet dump's tags, one per layer and direction.
enum dump_tag : unsigned
{
    dump_etherin,
    dump_etherout,
    dump_arpin,
    dump_arpout,
    dump_ipv4in,
    dump_ipv4fragin,
    dump_ipv4out,
    dump_ipv4fragout,
    dump_icmpv4in,
    dump_icmpv4out,
    dump_udpin,
    dump_udpout,
    dump_tcpin,
    dump_tcpout,
    dump_dhcpv4in,
    dump_dhcpv4out,
    dump_tag_count
};
/// The tag's text ("etherin" ...).
char const* dumpTagName(dump_tag tag);

/// Implemented by every object that owns a host socket: the world asks it
/// what it waits for and calls it when that happens. A call may destroy the
/// receiver, and with it its host socket.
class socket_callback_receiver
{
public:
    virtual ~socket_callback_receiver();
    virtual void onConnected() = 0;
    virtual void onReadable(bool urgent) = 0;
    virtual void onWritable() = 0;
    virtual void onTimer() = 0;
    virtual bool wantsRead() = 0;
    virtual bool wantsWrite() = 0;
    /// False when no timer is pending; else the time (world milliseconds).
    virtual bool nextDeadline(std::uint64_t* time) = 0;
};

/// A host TCP connection of the world.
class host_tcp_socket
{
public:
    enum state_t : int
    {
        connecting = 0,
        connected = 1,
        refused = 2,
        unreachable = 3,
        timed_out = 4,
        failed = 5,
    };

    virtual ~host_tcp_socket();
    virtual int state() = 0;
    /// Up to length bytes (one fewer when urgent is asked for, whose byte then
    /// follows the normal ones and sets *urgent). The urgent byte keeps its
    /// place in the stream: it is only ever the last byte of a read, and a
    /// read without urgent asked for stops in front of it. *status: 1 fine or
    /// would block, 0 the peer closed, -1 an error (the state becomes 5).
    virtual std::uint32_t read(std::uint8_t* buffer, std::uint32_t length, bool* urgent, int* status) = 0;
    /// Sends the bytes, as urgent data when urgent is set. *status as for read;
    /// a send that would block returns 0 with status 1.
    virtual std::uint32_t write(std::uint8_t const* data, std::uint32_t length, bool urgent, int* status) = 0;
    /// Ends the sending direction; a failure sets the state to 5.
    virtual void shutdownSend() = 0;
};

/// A host UDP socket of the world: unbound ones send and receive nothing.
class host_udp_socket
{
public:
    virtual ~host_udp_socket();
    virtual void sendTo(ipv4_address address, std::uint16_t port, std::uint8_t const* data, std::uint32_t length) = 0;
    /// One datagram; 0 when none waits.
    virtual std::uint32_t receiveFrom(ipv4_address* address, std::uint16_t* port, std::uint8_t* buffer,
                                      std::uint32_t size) = 0;
};

/// The stack's only view of the host.
class real_world_interface
{
public:
    /// A host connection to address:port for the connection, whose send and
    /// receive buffers are bufferSize bytes; its state tells how it went.
    virtual std::unique_ptr<host_tcp_socket> connectTcp(ipv4_address address, std::uint16_t port,
                                                        socket_callback_receiver* connection,
                                                        std::uint32_t bufferSize) = 0;
    virtual std::unique_ptr<host_udp_socket> openUdp(socket_callback_receiver* flow) = 0;
    /// Milliseconds since the world began; constant during one dispatch.
    virtual std::uint64_t now() = 0;
    /// Queues one frame for the guest; false when it was dropped.
    virtual bool deliverFrame(std::uint8_t const* data, std::uint32_t length) = 0;
    /// Prints the bytes when the tag is listed for dumping.
    virtual void dump(std::uint8_t const* data, std::uint32_t length, dump_tag tag) = 0;
    virtual ~real_world_interface();
};

/// The 16-bit one's-complement sum of count bytes, complemented (RFC 1071);
/// throws DecodingFailure when count exceeds available.
std::uint16_t internet_checksum(std::uint8_t const* bytes, std::int32_t available, std::int32_t count);

/// The one's-complement sum of count bytes added to sum, not yet folded or
/// complemented: checksums over several pieces (a pseudo-header and a
/// segment) add the pieces in turn. An odd count only at the last piece.
std::uint64_t checksum_add(std::uint64_t sum, std::uint8_t const* bytes, std::int32_t count);
/// Folds the carries and complements.
std::uint16_t checksum_finish(std::uint64_t sum);

/// Big-endian reads and writes of raw bytes.
inline std::uint16_t get16(std::uint8_t const* at)
{
    return static_cast<std::uint16_t>(at[0] << 8 | at[1]);
}
inline std::uint32_t get32(std::uint8_t const* at)
{
    return static_cast<std::uint32_t>(at[0]) << 24 | static_cast<std::uint32_t>(at[1]) << 16 |
           static_cast<std::uint32_t>(at[2]) << 8 | at[3];
}
inline void put16(std::uint8_t* at, std::uint16_t value)
{
    at[0] = static_cast<std::uint8_t>(value >> 8);
    at[1] = static_cast<std::uint8_t>(value);
}
inline void put32(std::uint8_t* at, std::uint32_t value)
{
    at[0] = static_cast<std::uint8_t>(value >> 24);
    at[1] = static_cast<std::uint8_t>(value >> 16);
    at[2] = static_cast<std::uint8_t>(value >> 8);
    at[3] = static_cast<std::uint8_t>(value);
}

}  // namespace UserNetProxy

#endif
