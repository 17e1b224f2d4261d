#ifndef DEBUG_VOKA_SERVER_ICHANNEL_H
#define DEBUG_VOKA_SERVER_ICHANNEL_H

#include <cstdint>

namespace vexal {

class IChannel;
class MessageBuffer;

/// One message as the layers hand it on: size, bytes and the channel it came
/// from or goes to. A packet sent through a call sender has 8 writable bytes
/// in front of data, where the sender may put the sequence prefix.
struct Packet
{
    uint32_t size;
    uint8_t* data;
    IChannel* channel;
};

/// One client connection of the remote server. The integer attribute holds
/// the client's protocol version (0 until the per-target server sets it); the
/// user data, once the channel is bound, the request server it serves. Both
/// may be read from any thread.
class IChannel
{
public:
    virtual ~IChannel() = default;
    virtual uint32_t getIntAttribute() const = 0;
    virtual void setIntAttribute(uint32_t value) = 0;
    virtual void* getUserData() const = 0;
    /// Set only on the receiver thread (binding happens there).
    virtual void setUserData(void* data) = 0;
    /// Queues one frame with the packet's bytes; never waits for the peer.
    /// False when the channel is closed or the frame cannot be queued. Any
    /// thread.
    virtual bool send(Packet const& packet) = 0;
    virtual bool send(uint8_t const* data, uint32_t size) = 0;
    virtual bool isConnected() const = 0;
    /// Shuts the connection down; the receiver then removes the channel and
    /// reports it gone. Any thread.
    virtual void disconnect() = 0;
    virtual uint32_t getChannelId() const = 0;
};

/// Called on the receiver thread with each complete message of a channel.
/// The message is a view valid during the call only.
class IReceiveMessageCB
{
public:
    virtual ~IReceiveMessageCB() = default;
    virtual void onMessage(IChannel* channel, MessageBuffer& message) = 0;
};

/// Called on the receiver thread when a channel is accepted and when it is
/// gone; after onDisconnect the channel is deleted.
class IUpdateConnectionCB
{
public:
    virtual ~IUpdateConnectionCB() = default;
    virtual void onConnect(IChannel* channel) = 0;
    virtual void onDisconnect(IChannel* channel) = 0;
};

}  // namespace vexal

#endif
