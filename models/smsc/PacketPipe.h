#ifndef MODELS_SMSC_PACKETPIPE_H
#define MODELS_SMSC_PACKETPIPE_H

#include "Framework/zg/support/OSSocket.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

// The packet pipe: ethernet frames between the controller (the client) and a
// packet server on the host, over one TCP connection. Every message is a
// 4-byte header ("S", type, payload length little-endian) and its payload; a
// whole message is at most 2048 bytes.

namespace pktpipe {

constexpr std::uint8_t kMagic = 'S';
constexpr std::uint32_t kHeaderLength = 4;
constexpr std::uint32_t kLargestMessage = 2048;
constexpr std::uint32_t kLargestPayload = kLargestMessage - kHeaderLength;
constexpr std::uint32_t kSetupLength = 28;
constexpr std::uint16_t kDefaultPort = 4152;

enum MessageType : std::uint8_t
{
    kClientSetup = 1,
    kServerWelcome = 2,
    kData = 3,
    kClose = 4,
};

/// The client's receive setup, as the ClientSetup payload lays it out.
struct SetupRecord
{
    std::uint8_t bytes[kSetupLength];

    static constexpr std::uint32_t kPromiscuous = 8;
    static constexpr std::uint32_t kReceiveEnable = 9;
    static constexpr std::uint32_t kAllMulticast = 10;
    static constexpr std::uint32_t kMulticastTable = 11;
    static constexpr std::uint32_t kMacAddress = 19;

    /// Word 0 = 1, size word = 28, receive enable 1, everything else 0.
    static SetupRecord initial();
    std::uint32_t sizeWord() const;
};

}  // namespace pktpipe

/// One message held as bytes (header and payload), owned.
class InternalPacket
{
public:
    InternalPacket() = default;
    InternalPacket(InternalPacket const&) = delete;
    InternalPacket& operator=(InternalPacket const&) = delete;
    virtual ~InternalPacket();

    /// A fresh buffer of header and payload, the header written.
    void allocate(std::uint8_t type, std::uint16_t payloadLength);
    bool hasMagic() const;
    /// 1 to 4, else 0; 0 without data.
    std::uint8_t type() const;
    std::uint8_t* payload() const { return data_ != nullptr ? data_ + pktpipe::kHeaderLength : nullptr; }
    std::uint16_t payloadLength() const;
    std::uint16_t totalLength() const { return totalLength_; }
    std::uint8_t const* data() const { return data_; }

    /// Takes ownership of data (allocated with new[]); the previous buffer is freed.
    void adopt(std::uint16_t totalLength, std::uint8_t* data);
    /// Gives the buffer up without freeing it.
    std::uint8_t* release();
    /// Copies length bytes into a new buffer.
    void setRaw(std::uint16_t length, std::uint8_t const* bytes);

private:
    std::uint16_t totalLength_ = 0;
    std::uint8_t* data_ = nullptr;
};

/// Thrown by ClientSetupPacket::fill for a record whose size word is not 28.
class ClientSetupSizeError : public std::runtime_error
{
public:
    ClientSetupSizeError() : std::runtime_error("client setup record size is not 28") {}
};

class ClientSetupPacket : public InternalPacket
{
public:
    void fill(pktpipe::SetupRecord const& setup);
};

class ServerWelcomePacket : public InternalPacket
{};

class DataPacket : public InternalPacket
{
public:
    DataPacket() = default;
    DataPacket(std::uint16_t status, std::uint32_t length, std::uint8_t const* bytes);
    std::uint16_t status() const;
    /// Payload length - 2; negative for a payload without a whole status word.
    int frameLength() const { return static_cast<int>(payloadLength()) - 2; }
    std::uint8_t const* frame() const { return payload() + 2; }
};

/// The connection's socket: host, port and whether it is connected. The
/// receive thread reads it; the simulation thread sends on it and closes it.
class Sock
{
public:
    Sock(std::string host, std::uint16_t port);
    Sock(Sock const&) = delete;
    Sock& operator=(Sock const&) = delete;
    virtual ~Sock();

    /// Sets closing and wakes a waiting receive, which then returns -1. Any thread.
    void requestClose();
    /// Closes the handle. Only once no thread receives any more.
    void close();
    bool connected() const { return connected_; }
    std::string const& host() const { return host_; }
    std::uint16_t port() const { return port_; }

protected:
    std::string host_;
    std::uint16_t port_;
    bool connected_ = false;
    std::atomic<bool> closing_{false};
    os_socket_t socket_ = os_invalid_socket;
    os_socket_poller_t poller_ = nullptr;
};

/// The client end. Messages of its own go to the standard streams.
class ClientSock : public Sock
{
public:
    using Sock::Sock;

    /// Nothing to initialise on this host: true.
    bool initSockets();
    /// Resolves the host and connects; false with "Failed to get address for "
    /// or "Failed to connect to port " on the standard error stream.
    bool connect();
    void setNoDelay();
    /// Waits for data or a close request. The count received (0: the peer
    /// closed), or negative: an error, or a requested close.
    int receive(std::uint8_t* buffer, std::uint32_t size);
    /// Sends the whole message; failures are not reported (the message is lost).
    void sendMessage(InternalPacket const& packet);
};

/// Reads whole messages from a byte source.
class InternalPacketStream
{
public:
    /// As ClientSock::receive.
    using ReceiveFunction = int (*)(void* context, std::uint8_t* buffer, std::uint32_t size);

    explicit InternalPacketStream(ClientSock& socket);
    InternalPacketStream(void* context, ReceiveFunction receive);

    /// One whole message into packet; false, with "Connection Closed." or
    /// "Message too long at " on the standard output stream, when the source
    /// ends or the message is longer than 2048 bytes.
    bool readMessage(InternalPacket& packet);

private:
    bool fill(std::uint32_t wanted);

    void* context_;
    ReceiveFunction receive_;
    std::uint32_t received_ = 0;
    std::uint8_t buffer_[pktpipe::kLargestMessage];
};

#endif
