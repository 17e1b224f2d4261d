#ifndef MODELS_SMSC_PKTINTERFACE_H
#define MODELS_SMSC_PKTINTERFACE_H

#include <cstdint>
#include <string>

class VirtualEthernet;

/// Where the packet back ends of the controller send their reports. This
/// base discards them; tests put a recording one in its place.
class MsgInterface
{
public:
    static constexpr int kSeverityError = 0;
    static constexpr int kSeverityWarning = 2;

    virtual void report(int severity, std::string const& text);
    virtual ~MsgInterface();
};

/// A packet back end of the controller's host interface: where transmitted
/// frames go and received ones come from. Every operation runs on the
/// simulation thread; a back end with a thread of its own notifies the
/// listener from that thread.
class PktInterface
{
public:
    /// A received frame as a back end hands it over: length bytes at data and
    /// the receive status word the controller stores with it.
    struct Packet
    {
        std::uint32_t length = 0;
        std::uint8_t* data = nullptr;
        std::uint16_t status = 0;
    };

    /// The controller, as the back ends reach it.
    class Listener
    {
    public:
        virtual ~Listener();
        /// Frames can be collected. Called from the back end's thread (the
        /// pipe's receive thread, or the simulation thread for "vep").
        virtual void packetAvailable();
        /// The controller's "eth" port.
        virtual VirtualEthernet& getEthernetPort() = 0;
    };

    PktInterface(Listener& listener, MsgInterface& messages) : listener_(listener), messages_(messages) {}
    PktInterface(PktInterface const&) = delete;
    PktInterface& operator=(PktInterface const&) = delete;

    virtual void setMacAddress(std::uint8_t const mac[6]);
    /// True when the controller filters by address (promiscuous off).
    virtual void setFiltering(bool filtering);
    virtual void setReceiveEnable(bool enable);
    virtual void setAllMulticast(bool all);
    virtual void setMulticastTable(std::uint8_t const table[8]);
    virtual bool init(std::string const& argument, bool promiscuous);
    virtual void reset();
    virtual bool start();
    virtual void stop();
    /// pages is not used by any back end.
    virtual bool send(std::uint8_t const* data, std::uint32_t length, std::uint32_t pages) = 0;
    virtual bool hasPacket() = 0;
    virtual std::uint32_t peekLength() = 0;
    /// The next frame; null when none waits. Valid until freePacket.
    virtual Packet* popPacket() = 0;
    virtual void freePacket(Packet* packet) = 0;
    virtual ~PktInterface();

protected:
    Listener& listener_;
    MsgInterface& messages_;
};

#endif
