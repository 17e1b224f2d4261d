#ifndef DEBUG_VOKA_SERVER_VOKACALLCHANNEL_H
#define DEBUG_VOKA_SERVER_VOKACALLCHANNEL_H

#include "debug/voka_server/IChannel.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

// The call channel between the transport and the servers that carry out
// debug-interface calls: the interfaces that the connection server routes
// packets to, the connection callback that sorts a bound channel's packets,
// the call sender that sends callbacks and waits for their answers, and the
// call receivers that pass requests on to the bound server.
//
// Packets of a bound channel start with a kind word: 0 a call (and its
// reply), 1 a callback, 2 the answer to a callback, 3 the sequence prefix
// [3, number] in front of the real kind, used only on channels whose protocol
// version (integer attribute) is above 0x70000.

namespace vexal {

class VOKAMarshaller;

/// The kind word that starts every packet of a bound channel.
enum VOKAMessageKind : uint32_t
{
    kVOKAKindCall = 0,
    kVOKAKindCallback = 1,
    kVOKAKindAnswer = 2,
    kVOKAKindSequence = 3,
};
/// Channels whose version is above this carry the sequence prefix.
constexpr uint32_t kVOKASequencedAbove = 0x70000;

/// A server that a channel can be bound to. Called on the receiver thread.
class IRequestServer
{
public:
    virtual ~IRequestServer() = default;
    virtual void handleRequest(Packet const& packet) = 0;
    virtual void channelClosed(IChannel* channel) = 0;
};

class IResponseReceiver
{
public:
    virtual ~IResponseReceiver() = default;
    virtual void sendResponse(Packet const& packet) = 0;
};

class ICallReceiver
{
public:
    virtual ~ICallReceiver() = default;
};

/// What a call sender returns: the answer's bytes, owned by the caller; empty
/// when no answer came in time.
using VOKAAnswer = std::vector<uint8_t>;

class ICallSender
{
public:
    virtual ~ICallSender() = default;
    virtual void interrupt() = 0;
    virtual VOKAAnswer call(Packet const& packet, IChannel* channel) = 0;
    virtual bool send(Packet const& packet, IChannel* channel) = 0;
    virtual void onResponse(Packet const& packet, IChannel* channel) = 0;
};

class IConnectionCB
{
public:
    virtual ~IConnectionCB() = default;
    virtual void handlePacket(Packet const& packet, IChannel* channel) = 0;
    virtual void channelClosed(IChannel* channel) = 0;
};

/// Whether VOKA_CALL_DEBUG was present when a connection callback was made.
bool vokaCallDebug();

/// Sends calls to a client and waits for its answer. Calls through one
/// sender never overlap (the call lock); one waits at most the time-out,
/// measured on a steady clock. A call made on the receiver thread cannot get
/// its answer and ends by time-out.
class VOKACallSender : public ICallSender
{
public:
    /// timeoutMs 0 or less: every call returns at once without an answer.
    /// marshaller: only for the names in debug lines; may be null.
    VOKACallSender(int timeoutMs, VOKAMarshaller const* marshaller);
    ~VOKACallSender() override;

    void interrupt() override;
    /// Sends packet (with the sequence prefix written into the 8 bytes in
    /// front of packet.data where the channel needs it) and waits for the
    /// answer. The sequence number advances whether an answer came or not.
    VOKAAnswer call(Packet const& packet, IChannel* channel) override;
    /// Sends without waiting; the sequence number does not change.
    bool send(Packet const& packet, IChannel* channel) override;
    /// An answer from the receiver thread.
    void onResponse(Packet const& packet, IChannel* channel) override;

    uint32_t sequenceNumber() const;

private:
    /// The packet as it goes out: prefixed where the channel needs it.
    Packet prefixed(Packet const& packet, IChannel* channel) const;

    std::mutex callLock_;
    std::condition_variable answered_;
    VOKAAnswer answer_;
    std::mutex answerLock_;
    uint32_t sequence_ = 0;
    mutable std::mutex stateLock_;
    bool awaiting_ = false;
    int timeoutMs_;
    VOKAMarshaller const* marshaller_;
};

/// Sorts the packets of bound channels (server side): calls to the request
/// receiver, answers to the call sender; a callback from a client is dropped
/// with a message, any other kind dropped.
class VOKAConnectionCB : public IConnectionCB
{
public:
    /// Neither is owned; both outlive the callback. The marshaller is taken
    /// for the channel set-up's uniform signature and not used: packets are
    /// sorted by their kind word alone.
    VOKAConnectionCB(ICallSender* sender, IRequestServer* requestReceiver, VOKAMarshaller const* marshaller);

    void handlePacket(Packet const& packet, IChannel* channel) override;
    void channelClosed(IChannel* channel) override;

private:
    ICallSender* sender_;
    IRequestServer* requestReceiver_;
    bool serverSide_ = true;
};

/// Passes a request on to the server its channel is bound to, on the
/// calling thread, and sends replies on the packet's channel.
class VOKACallReceiver : public ICallReceiver, public IRequestServer, public IResponseReceiver
{
public:
    void handleRequest(Packet const& packet) override;
    void channelClosed(IChannel* channel) override;
    void sendResponse(Packet const& packet) override;
};

/// Where the front-end receiver hands each request: the host's request hook
/// decides on which thread the call receiver carries it out.
class IRequestHook
{
public:
    virtual ~IRequestHook() = default;
    virtual void handleRequest(Packet const& packet, VOKACallReceiver* receiver) = 0;
};

class VOKAFrontEndCallReceiver : public IRequestServer
{
public:
    /// hook: not owned; null passes every request to the call receiver at once.
    explicit VOKAFrontEndCallReceiver(IRequestHook* hook = nullptr) : hook_(hook) {}

    void handleRequest(Packet const& packet) override;
    void channelClosed(IChannel* channel) override;
    VOKACallReceiver& callReceiver() { return receiver_; }

private:
    VOKACallReceiver receiver_;
    IRequestHook* hook_;
};

}  // namespace vexal

#endif
