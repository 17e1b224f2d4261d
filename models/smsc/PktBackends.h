#ifndef MODELS_SMSC_PKTBACKENDS_H
#define MODELS_SMSC_PKTBACKENDS_H

#include "models/smsc/PacketPipe.h"
#include "models/smsc/PktInterface.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

class EthernetFrame;

/// Connected to nothing: frames sent vanish, nothing is received.
class PktNone : public PktInterface
{
public:
    using PktInterface::PktInterface;

    bool send(std::uint8_t const* data, std::uint32_t length, std::uint32_t pages) override;
    bool hasPacket() override;
    std::uint32_t peekLength() override;
    Packet* popPacket() override;
    void freePacket(Packet* packet) override;
};

/// Frames through the controller's "eth" port to a host bridge. Delivery is
/// synchronous: a frame from the bridge is offered to the controller, which
/// takes or drops it, before the bridge's call returns. The stored receive
/// settings are not applied: every frame is offered. Simulation thread only.
class PktVirtualEthernet : public PktInterface
{
public:
    PktVirtualEthernet(Listener& listener, MsgInterface& messages);
    ~PktVirtualEthernet() override;

    void setMacAddress(std::uint8_t const mac[6]) override;
    void setFiltering(bool filtering) override;
    void setReceiveEnable(bool enable) override;
    bool send(std::uint8_t const* data, std::uint32_t length, std::uint32_t pages) override;
    bool hasPacket() override;
    std::uint32_t peekLength() override;
    Packet* popPacket() override;
    void freePacket(Packet* packet) override;

    void receiveFrame(EthernetFrame* frame);

private:
    VirtualEthernet& port_;
    std::uint8_t mac_[6] = {};
    bool filtering_ = false;
    bool receiveEnable_ = false;
    Packet current_;
    EthernetFrame* pending_ = nullptr;
};

/// Frames over a TCP connection to a packet server. A receive thread ("VLM
/// 91C11PktPipe") reads messages into a ring of 127 usable records that the
/// simulation thread takes frames from; the ring is shared without a lock
/// (the thread alone advances the write index, the simulation thread alone
/// the read index). Setup and Data messages are sent from the simulation
/// thread.
class PktPipe : public PktInterface
{
public:
    static constexpr std::uint32_t kRingSlots = 128;

    PktPipe(Listener& listener, MsgInterface& messages);
    ~PktPipe() override;

    void setMacAddress(std::uint8_t const mac[6]) override;
    void setFiltering(bool filtering) override;
    void setReceiveEnable(bool enable) override;
    void setAllMulticast(bool all) override;
    void setMulticastTable(std::uint8_t const table[8]) override;
    /// "[host:]port"; an empty host is 127.0.0.1, an empty port or one that
    /// is not a decimal number 4152. Makes the socket; connects nothing.
    bool init(std::string const& argument, bool promiscuous) override;
    void reset() override;
    /// Connects and starts the receive thread; false when the connection
    /// cannot be made.
    bool start() override;
    /// Ends the receive thread, closes the connection, drops the setup.
    void stop() override;
    bool send(std::uint8_t const* data, std::uint32_t length, std::uint32_t pages) override;
    bool hasPacket() override;
    std::uint32_t peekLength() override;
    Packet* popPacket() override;
    void freePacket(Packet* packet) override;

    /// Handles one message read by the receive thread; false ends reception.
    bool handleMessage(InternalPacket const& message);
    ClientSock* socket() const { return socket_.get(); }
    bool welcomed() const { return welcomed_.load(std::memory_order_acquire); }

private:
    struct Slot
    {
        Packet packet;
        std::uint8_t bytes[pktpipe::kLargestPayload];
    };

    void sendSetup();
    void receiveMain();

    std::unique_ptr<pktpipe::SetupRecord> setup_;
    std::unique_ptr<Slot[]> ring_;
    std::atomic<std::uint32_t> readIndex_{0};
    std::atomic<std::uint32_t> writeIndex_{0};
    std::uint16_t port_ = 0;
    std::unique_ptr<ClientSock> socket_;
    std::atomic<bool> running_{false};
    std::atomic<bool> welcomed_{false};
    std::thread thread_;
};

#endif
