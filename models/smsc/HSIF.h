#ifndef MODELS_SMSC_HSIF_H
#define MODELS_SMSC_HSIF_H

#include "models/smsc/PktInterface.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

/// The controller's host interface: owns the packet back end and the message
/// sink, forwards the receive configuration, and runs the internal loopback
/// (frames sent while it is on wait in a queue of 127 until the controller
/// collects them). Simulation thread only.
class HSIF
{
public:
    static constexpr std::uint32_t kLoopSlots = 128;

    /// sink: where back-end reports go; a discarding one when null.
    explicit HSIF(PktInterface::Listener& owner, std::unique_ptr<MsgInterface> sink = nullptr);
    HSIF(HSIF const&) = delete;
    HSIF& operator=(HSIF const&) = delete;
    ~HSIF();

    /// Makes the back end of that kind ("pipe", "none", "vep"), initialises
    /// and starts it; a kind that is none of these, or a back end that cannot
    /// be initialised or started, is replaced by "none".
    void selectInterface(std::string const& kind, std::string const& argument, bool promiscuous);

    void setMacAddress(std::uint8_t const mac[6]);
    void setFiltering(bool filtering);
    void setAllMulticast(bool all);
    void setMulticastTable(std::uint8_t const table[8]);
    void setReceiveEnable(bool enable);
    /// Clears the saved receive enable and the loopback flag (queued loop
    /// frames stay), then resets the back end.
    void reset();
    void setLoopback(bool on);
    /// In loopback a copy joins the loop queue (false when it is full);
    /// otherwise the back end sends it.
    bool send(std::uint8_t const* data, std::uint32_t length, std::uint32_t pages);
    bool hasPacket();
    std::uint32_t peekLength();
    PktInterface::Packet* popPacket();
    void freePacket(PktInterface::Packet* packet);

    PktInterface* backend() const { return backend_.get(); }
    bool synchronousDelivery() const { return synchronous_; }
    bool loopback() const { return loopback_; }

private:
    struct LoopSlot
    {
        PktInterface::Packet packet;
        std::vector<std::uint8_t> bytes;
    };

    void emptyLoopQueue();

    PktInterface::Listener& owner_;
    std::unique_ptr<PktInterface> backend_;
    std::unique_ptr<MsgInterface> sink_;
    bool savedReceiveEnable_ = false;
    bool loopback_ = false;
    std::array<LoopSlot, kLoopSlots> loop_;
    std::uint32_t loopHead_ = 0;
    std::uint32_t loopTail_ = 0;
    bool synchronous_ = false;
};

/// The host's adapter addresses, loopback adapters left out, at most count
/// of them; false when there is none.
bool getHostMACAddresses(std::uint8_t (*addresses)[6], std::uint32_t count);

#endif
