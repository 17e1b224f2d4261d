#include "models/smsc/PacketPipe.h"

#include "models/smsc/Messages.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

namespace pktpipe {

SetupRecord SetupRecord::initial()
{
    SetupRecord setup{};
    setup.bytes[0] = 1;
    setup.bytes[4] = kSetupLength;
    setup.bytes[kReceiveEnable] = 1;
    return setup;
}

std::uint32_t SetupRecord::sizeWord() const
{
    return static_cast<std::uint32_t>(bytes[4]) | static_cast<std::uint32_t>(bytes[5]) << 8 |
           static_cast<std::uint32_t>(bytes[6]) << 16 | static_cast<std::uint32_t>(bytes[7]) << 24;
}

}  // namespace pktpipe

InternalPacket::~InternalPacket()
{
    delete[] data_;
}

void InternalPacket::allocate(std::uint8_t type, std::uint16_t payloadLength)
{
    std::uint32_t const total = payloadLength + pktpipe::kHeaderLength;
    adopt(static_cast<std::uint16_t>(total), new std::uint8_t[total]());
    data_[0] = pktpipe::kMagic;
    data_[1] = type;
    data_[2] = static_cast<std::uint8_t>(payloadLength);
    data_[3] = static_cast<std::uint8_t>(payloadLength >> 8);
}

bool InternalPacket::hasMagic() const
{
    return data_ != nullptr && totalLength_ >= 1 && data_[0] == pktpipe::kMagic;
}

std::uint8_t InternalPacket::type() const
{
    if (data_ == nullptr || totalLength_ < 2)
        return 0;
    return data_[1] >= pktpipe::kClientSetup && data_[1] <= pktpipe::kClose ? data_[1] : 0;
}

std::uint16_t InternalPacket::payloadLength() const
{
    if (data_ == nullptr || totalLength_ < pktpipe::kHeaderLength)
        return 0;
    return static_cast<std::uint16_t>(data_[2] | data_[3] << 8);
}

void InternalPacket::adopt(std::uint16_t totalLength, std::uint8_t* data)
{
    if (data != data_)
        delete[] data_;
    data_ = data;
    totalLength_ = data != nullptr ? totalLength : 0;
}

std::uint8_t* InternalPacket::release()
{
    std::uint8_t* const data = data_;
    data_ = nullptr;
    totalLength_ = 0;
    return data;
}

void InternalPacket::setRaw(std::uint16_t length, std::uint8_t const* bytes)
{
    auto* const copy = new std::uint8_t[length == 0 ? 1 : length];
    if (length != 0)
        std::memcpy(copy, bytes, length);
    adopt(length, copy);
}

void ClientSetupPacket::fill(pktpipe::SetupRecord const& setup)
{
    if (setup.sizeWord() != pktpipe::kSetupLength)
        throw ClientSetupSizeError();
    allocate(pktpipe::kClientSetup, pktpipe::kSetupLength);
    std::memcpy(payload(), setup.bytes, pktpipe::kSetupLength);
}

DataPacket::DataPacket(std::uint16_t status, std::uint32_t length, std::uint8_t const* bytes)
{
    allocate(pktpipe::kData, static_cast<std::uint16_t>(length + 2));
    payload()[0] = static_cast<std::uint8_t>(status);
    payload()[1] = static_cast<std::uint8_t>(status >> 8);
    if (length != 0)
        std::memcpy(payload() + 2, bytes, length);
}

std::uint16_t DataPacket::status() const
{
    return payloadLength() < 2 ? 0 : static_cast<std::uint16_t>(payload()[0] | payload()[1] << 8);
}

Sock::Sock(std::string host, std::uint16_t port) : host_(std::move(host)), port_(port)
{
    os_socket_poller_create(&poller_);
}

Sock::~Sock()
{
    close();
    if (poller_ != nullptr)
        os_socket_poller_destroy(poller_);
}

void Sock::requestClose()
{
    closing_.store(true, std::memory_order_release);
    if (poller_ != nullptr)
        os_socket_poller_wake(poller_);
}

void Sock::close()
{
    if (socket_ != os_invalid_socket)
        os_socket_close(socket_);
    socket_ = os_invalid_socket;
    connected_ = false;
}

bool ClientSock::initSockets()
{
    return poller_ != nullptr;
}

bool ClientSock::connect()
{
    close();
    closing_.store(false, std::memory_order_relaxed);
    os_ipv4_address address{};
    os_socket_status const resolved = os_socket_resolve_ipv4(host_.c_str(), &address);
    if (resolved != os_socket_ok) {
        std::fprintf(stderr, "%s%s%s%d\n", smsc::msg::kNoAddressFor, host_.c_str(), smsc::msg::kErrorSuffix,
                     static_cast<int>(resolved));
        return false;
    }
    if (os_socket_create_tcp(&socket_) != os_socket_ok) {
        std::fprintf(stderr, "%s%u%s%d\n", smsc::msg::kFailedToConnect, port_, smsc::msg::kErrorSuffix, errno);
        return false;
    }
    if (os_socket_connect(socket_, address, port_) != os_socket_ok) {
        int const error = errno;
        std::fprintf(stderr, "%s%u%s%d\n", smsc::msg::kFailedToConnect, port_, smsc::msg::kErrorSuffix, error);
        close();
        return false;
    }
    connected_ = true;
    return true;
}

void ClientSock::setNoDelay()
{
    if (os_socket_set_nodelay(socket_, true) != os_socket_ok)
        std::fprintf(stderr, "%s%d\n", smsc::msg::kNagleFailed, errno);
}

int ClientSock::receive(std::uint8_t* buffer, std::uint32_t size)
{
    while (!closing_.load(std::memory_order_acquire)) {
        if (socket_ == os_invalid_socket || poller_ == nullptr)
            return -1;
        os_socket_poller_clear(poller_);
        os_socket_poller_add(poller_, socket_, false);
        bool woken = false;
        os_socket_status const waited = os_socket_poller_wait(poller_, 1000, &woken);
        if (waited == os_socket_timed_out || woken || waited == os_socket_interrupted)
            continue;
        if (waited != os_socket_ok)
            return -1;
        std::size_t received = 0;
        os_socket_status const status = os_socket_receive(socket_, buffer, size, &received);
        if (status == os_socket_interrupted || status == os_socket_would_block)
            continue;
        return status == os_socket_ok ? static_cast<int>(received) : -1;
    }
    // The simulation thread closes the handle after this thread has ended, so
    // that no send can reach a descriptor the system has given out again.
    return -1;
}

void ClientSock::sendMessage(InternalPacket const& packet)
{
    if (socket_ == os_invalid_socket)
        return;
    std::uint8_t const* data = packet.data();
    std::size_t left = packet.totalLength();
    while (left != 0) {
        std::size_t sent = 0;
        os_socket_status const status = os_socket_send(socket_, data, left, &sent);
        if (status == os_socket_interrupted)
            continue;
        if (status != os_socket_ok || sent == 0)
            return;
        data += sent;
        left -= sent;
    }
}

namespace {

int receiveFromClientSock(void* context, std::uint8_t* buffer, std::uint32_t size)
{
    return static_cast<ClientSock*>(context)->receive(buffer, size);
}

}  // namespace

InternalPacketStream::InternalPacketStream(ClientSock& socket) : context_(&socket), receive_(&receiveFromClientSock) {}

InternalPacketStream::InternalPacketStream(void* context, ReceiveFunction receive)
    : context_(context), receive_(receive)
{
}

bool InternalPacketStream::fill(std::uint32_t wanted)
{
    while (received_ < wanted) {
        int const got = receive_(context_, buffer_ + received_, wanted - received_);
        if (got <= 0) {
            std::printf("%s\n", smsc::msg::kConnectionClosed);
            std::fflush(stdout);
            return false;
        }
        received_ += static_cast<std::uint32_t>(got);
    }
    return true;
}

bool InternalPacketStream::readMessage(InternalPacket& packet)
{
    received_ = 0;
    if (!fill(pktpipe::kHeaderLength))
        return false;
    std::uint32_t const total = (buffer_[2] | buffer_[3] << 8) + pktpipe::kHeaderLength;
    if (total > pktpipe::kLargestMessage) {
        std::printf("%s%u%s%u\n", smsc::msg::kMessageTooLong, total, smsc::msg::kOnlySpaceFor,
                    pktpipe::kLargestMessage);
        std::fflush(stdout);
        return false;
    }
    if (!fill(total))
        return false;
    packet.setRaw(static_cast<std::uint16_t>(total), buffer_);
    return true;
}
