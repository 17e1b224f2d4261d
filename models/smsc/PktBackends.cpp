#include "models/smsc/PktBackends.h"

#include "Framework/zg/ports/VirtualEthernet.h"
#include "Framework/zg/support/OSSync.h"
#include "models/ethernet_backend/EthernetFrame.h"
#include "models/smsc/Messages.h"

#include <cstring>
#include <stdexcept>

void MsgInterface::report(int /*severity*/, std::string const& /*text*/) {}

MsgInterface::~MsgInterface() = default;

PktInterface::Listener::~Listener() = default;

void PktInterface::Listener::packetAvailable() {}

PktInterface::~PktInterface() = default;

void PktInterface::setMacAddress(std::uint8_t const* /*mac*/) {}
void PktInterface::setFiltering(bool /*filtering*/) {}
void PktInterface::setReceiveEnable(bool /*enable*/) {}
void PktInterface::setAllMulticast(bool /*all*/) {}
void PktInterface::setMulticastTable(std::uint8_t const* /*table*/) {}
bool PktInterface::init(std::string const& /*argument*/, bool /*promiscuous*/)
{
    return true;
}
void PktInterface::reset() {}
bool PktInterface::start()
{
    return true;
}
void PktInterface::stop() {}

bool PktNone::send(std::uint8_t const* /*data*/, std::uint32_t /*length*/, std::uint32_t /*pages*/)
{
    return true;
}

bool PktNone::hasPacket()
{
    return false;
}

std::uint32_t PktNone::peekLength()
{
    return 0;
}

PktInterface::Packet* PktNone::popPacket()
{
    return nullptr;
}

void PktNone::freePacket(Packet* /*packet*/) {}

PktVirtualEthernet::PktVirtualEthernet(Listener& listener, MsgInterface& messages)
    : PktInterface(listener, messages), port_(listener.getEthernetPort())
{
    port_.sendToMaster.bindMember<&PktVirtualEthernet::receiveFrame>(this);
}

PktVirtualEthernet::~PktVirtualEthernet()
{
    port_.sendToMaster.unbindMember<&PktVirtualEthernet::receiveFrame>(this);
}

void PktVirtualEthernet::setMacAddress(std::uint8_t const mac[6])
{
    std::memcpy(mac_, mac, sizeof mac_);
}

void PktVirtualEthernet::setFiltering(bool filtering)
{
    filtering_ = filtering;
}

void PktVirtualEthernet::setReceiveEnable(bool enable)
{
    receiveEnable_ = enable;
}

bool PktVirtualEthernet::send(std::uint8_t const* data, std::uint32_t length, std::uint32_t /*pages*/)
{
    // The bridge only reads the frame during the call.
    EthernetFrame frame(const_cast<std::uint8_t*>(data), length);
    port_.sendToSlave(&frame);
    return true;
}

bool PktVirtualEthernet::hasPacket()
{
    return pending_ != nullptr;
}

std::uint32_t PktVirtualEthernet::peekLength()
{
    return pending_ != nullptr ? pending_->length : 0;
}

PktInterface::Packet* PktVirtualEthernet::popPacket()
{
    if (pending_ == nullptr)
        return nullptr;
    current_.length = pending_->length;
    current_.data = pending_->data;
    current_.status = 0;
    return &current_;
}

void PktVirtualEthernet::freePacket(Packet* /*packet*/)
{
    pending_ = nullptr;
}

void PktVirtualEthernet::receiveFrame(EthernetFrame* frame)
{
    pending_ = frame;
    listener_.packetAvailable();
    // The frame lives only during this call: whatever the controller did not
    // take is gone.
    pending_ = nullptr;
}

namespace {

/// The port text as a decimal number; false when it is not one.
bool parseDecimal(std::string const& text, std::uint32_t* value)
{
    if (text.empty())
        return false;
    std::uint64_t number = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        number = number * 10 + static_cast<unsigned>(c - '0');
        if (number > 0xFFFFFFFFu)
            number = 0xFFFFFFFFu + 1ull;  // stays out of range
    }
    *value = number > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(number);
    return true;
}

constexpr std::uint32_t kMinPort = 1024;
constexpr std::uint32_t kMaxPort = 65535;

std::atomic<bool> receiveLostReported{false};

}  // namespace

PktPipe::PktPipe(Listener& listener, MsgInterface& messages)
    : PktInterface(listener, messages), ring_(new Slot[kRingSlots])
{
}

PktPipe::~PktPipe()
{
    stop();
}

void PktPipe::sendSetup()
{
    if (setup_ == nullptr || socket_ == nullptr)
        return;
    ClientSetupPacket packet;
    packet.fill(*setup_);
    socket_->sendMessage(packet);
}

void PktPipe::setMacAddress(std::uint8_t const mac[6])
{
    if (setup_ == nullptr)
        return;
    std::memcpy(setup_->bytes + pktpipe::SetupRecord::kMacAddress, mac, 6);
    sendSetup();
}

void PktPipe::setFiltering(bool filtering)
{
    if (setup_ == nullptr)
        return;
    setup_->bytes[pktpipe::SetupRecord::kPromiscuous] = filtering ? 0 : 1;
    sendSetup();
}

void PktPipe::setReceiveEnable(bool enable)
{
    if (setup_ != nullptr) {
        setup_->bytes[pktpipe::SetupRecord::kReceiveEnable] = enable ? 1 : 0;
        sendSetup();
    }
    readIndex_.store(writeIndex_.load(std::memory_order_acquire), std::memory_order_release);
}

void PktPipe::setAllMulticast(bool all)
{
    if (setup_ == nullptr)
        return;
    setup_->bytes[pktpipe::SetupRecord::kAllMulticast] = all ? 1 : 0;
    sendSetup();
}

void PktPipe::setMulticastTable(std::uint8_t const table[8])
{
    if (setup_ == nullptr)
        return;
    std::memcpy(setup_->bytes + pktpipe::SetupRecord::kMulticastTable, table, 8);
    sendSetup();
}

bool PktPipe::init(std::string const& argument, bool /*promiscuous*/)
{
    std::size_t const colon = argument.find(':');
    std::string host = colon == std::string::npos ? std::string() : argument.substr(0, colon);
    std::string const portText = colon == std::string::npos ? argument : argument.substr(colon + 1);
    std::uint32_t port = pktpipe::kDefaultPort;
    if (!parseDecimal(portText, &port))
        port = pktpipe::kDefaultPort;
    if (port < kMinPort || port > kMaxPort) {
        messages_.report(MsgInterface::kSeverityError, smsc::msg::kInvalidPort + argument + smsc::msg::kInvalidPortEnd);
        return false;
    }
    if (host.empty())
        host = smsc::msg::kDefaultPipeHost;
    port_ = static_cast<std::uint16_t>(port);
    socket_ = std::make_unique<ClientSock>(host, port_);
    if (!socket_->initSockets()) {
        messages_.report(MsgInterface::kSeverityError, smsc::msg::kUnableToOpenPipe + std::to_string(port_));
        return false;
    }
    return true;
}

void PktPipe::reset()
{
    setReceiveEnable(false);
}

bool PktPipe::start()
{
    stop();
    setup_ = std::make_unique<pktpipe::SetupRecord>(pktpipe::SetupRecord::initial());
    if (socket_ == nullptr)
        throw std::logic_error("packet pipe started without a socket");
    if (!socket_->connect())
        return false;
    welcomed_.store(false, std::memory_order_relaxed);
    running_.store(true, std::memory_order_release);
    thread_ = std::thread(&PktPipe::receiveMain, this);
    socket_->setNoDelay();
    return true;
}

void PktPipe::stop()
{
    if (thread_.joinable()) {
        running_.store(false, std::memory_order_release);
        socket_->requestClose();
        thread_.join();
        socket_->close();
    }
    setup_.reset();
}

bool PktPipe::send(std::uint8_t const* data, std::uint32_t length, std::uint32_t /*pages*/)
{
    if (socket_ != nullptr && socket_->connected()) {
        DataPacket packet(0, length, data);
        socket_->sendMessage(packet);
    }
    return true;
}

bool PktPipe::hasPacket()
{
    return readIndex_.load(std::memory_order_relaxed) != writeIndex_.load(std::memory_order_acquire);
}

std::uint32_t PktPipe::peekLength()
{
    return hasPacket() ? ring_[readIndex_.load(std::memory_order_relaxed)].packet.length : 0;
}

PktInterface::Packet* PktPipe::popPacket()
{
    if (!hasPacket())
        return nullptr;
    std::uint32_t const read = readIndex_.load(std::memory_order_relaxed);
    return &ring_[read].packet;
}

void PktPipe::freePacket(Packet* packet)
{
    std::uint32_t const read = readIndex_.load(std::memory_order_relaxed);
    if (packet == nullptr || !hasPacket() || packet != &ring_[read].packet)
        return;
    // The slot is the thread's again only once it has been read out.
    readIndex_.store((read + 1) % kRingSlots, std::memory_order_release);
}

bool PktPipe::handleMessage(InternalPacket const& message)
{
    if (!message.hasMagic()) {
        messages_.report(MsgInterface::kSeverityError, smsc::msg::kInvalidMessage);
        return false;
    }
    switch (message.type()) {
    case pktpipe::kServerWelcome:
        welcomed_.store(true, std::memory_order_release);
        return true;
    case pktpipe::kData: {
        std::uint16_t const payload = message.payloadLength();
        if (!welcomed_.load(std::memory_order_relaxed) || payload < 2)
            return true;
        std::uint32_t const write = writeIndex_.load(std::memory_order_relaxed);
        std::uint32_t const next = (write + 1) % kRingSlots;
        if (next == readIndex_.load(std::memory_order_acquire)) {
            if (!receiveLostReported.exchange(true, std::memory_order_relaxed))
                messages_.report(MsgInterface::kSeverityWarning, smsc::msg::kReceiveLost);
            return true;
        }
        Slot& slot = ring_[write];
        std::uint8_t const* const bytes = message.payload();
        slot.packet.length = payload - 2u;
        slot.packet.status = static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
        slot.packet.data = slot.bytes;
        std::memcpy(slot.bytes, bytes + 2, slot.packet.length);
        writeIndex_.store(next, std::memory_order_release);
        listener_.packetAvailable();
        return true;
    }
    case pktpipe::kClose:
        running_.store(false, std::memory_order_release);
        return true;
    default:
        return true;
    }
}

void PktPipe::receiveMain()
{
    os_set_thread_name(nullptr, smsc::msg::kPipeThreadName);
    InternalPacketStream stream(*socket_);
    InternalPacket message;
    while (running_.load(std::memory_order_acquire)) {
        if (!stream.readMessage(message) || !handleMessage(message))
            return;
    }
}
