#ifndef DEBUG_TAVI_SERVER_TAVIRPCADAPTERTCP_H
#define DEBUG_TAVI_SERVER_TAVIRPCADAPTERTCP_H

#include "debug/tavi/instance/TaviInterface.h"
#include "debug/tavi/instance/TaviRequestOrigin.h"
#include "debug/tavi/server/TaviWireHandshake.h"
#include "debug/tavi/server/TaviWireReceiver.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace tavi {
namespace q0lyn {
class TaviLogger;
}

namespace impl {

class TaviChannelMembership;
class TaviTcpSocket;
class TaviTcpSocketSet;

/// One TCP connection seen as a message sink of the protocol.
///
/// Outgoing: the global instance hands the adapter every message for an
/// instance behind the connection (taviHandleMessage, any thread); the
/// adapter frames it in the negotiated format and sends it. Requests are
/// remembered until answered, and answered with E_not_connected when the
/// connection is lost, so that no caller waits for ever. While more than the
/// send-buffer limit is queued, a sender is slowed down, except a thread
/// that serves connections (TaviEventThread::isServingConnections): that one
/// never waits for one peer; the connection's own steps hold back reading
/// from the peer instead. Either way the connection is closed when the peer
/// takes nothing for the throttle time-out.
///
/// Incoming: the owner's event thread drives the steps (processEventsServer
/// or processEventsClient, or the single steps they are made of): the
/// handshake, cutting received bytes into messages and handing them to the
/// global instance, and cancelling requests that will never be answered.
/// A peer speaks only for itself: a server-side connection passes on a
/// request only when the caller named in its request id is an instance
/// registered through this connection's channel (or, before the peer has
/// registered any, when it has no id and is addressed to instance 0), and a
/// response only when its request was sent on this connection. Malformed
/// messages are answered (requests) or dropped with a log line; nothing a
/// peer sends makes a step throw. Handlers of what a peer sends see the
/// peer's address and whether it is local (TaviRequestOrigin).
///
/// Ownership: the socket and the socket set belong to the owner (the TCP
/// server or the service client), which must keep them alive as long as the
/// adapter, and destroys the adapter once processEvents reports it closed.
/// Destruction unregisters the channel and with it the instances registered
/// through it.
class TaviRpcAdapterTcp : public q0lyn::TaviInterface, private TaviWireReceiver::Handler
{
public:
    using Format = TaviWireHandshake::Format;
    static constexpr Format TaviU64Json = TaviWireHandshake::TaviU64Json;
    static constexpr Format TaviJson = TaviWireHandshake::TaviJson;
    static constexpr Format JsonRpcOverHttp = TaviWireHandshake::JsonRpcOverHttp;
    static constexpr Format WebSocketTaviU64Json = TaviWireHandshake::WebSocketTaviU64Json;
    static constexpr Format WebSocketTaviJson = TaviWireHandshake::WebSocketTaviJson;

    enum State : uint32_t
    {
        Handshaking = 0,
        Connected = 1,
        Disconnected = 2,
    };
    enum Role : uint32_t
    {
        None = 0,
        Client = 1,
        Server = 2,
    };

    /// Defaults of the settings, each also read from the environment by the
    /// constructor: TAVI_TCP_SEND_BUFFER_LIMIT (bytes), TAVI_TCP_MAX_FRAME_SIZE
    /// (bytes of one frame's content), TAVI_TCP_THROTTLE_TIMEOUT (ms) and
    /// TAVI_TCP_HANDSHAKE_TIMEOUT (ms a server-side connection has to finish
    /// its handshake before it is closed).
    static constexpr uint64_t kDefaultSendBufferLimit = 0xA00000;
    static constexpr uint64_t kDefaultMaxFrameSize = TaviWireReceiver::kDefaultMaxFrameSize;
    static constexpr uint64_t kDefaultThrottleTimeoutMs = 10000;
    static constexpr uint64_t kDefaultHandshakeTimeoutMs = 10000;
    /// How long a refused handshake's reply may take to leave.
    static constexpr uint32_t kRefusalLingerMs = 1000;
    /// Bytes of messages one receive step hands on at most (at least one
    /// message): the rest waits until the owner has served its other
    /// connections, so that one fast peer does not make the others wait.
    static constexpr size_t kStepBudgetBytes = size_t(64) << 10;
    /// The high half of the request ids of an instance that has no id yet.
    static constexpr uint64_t kNoCallerId = 0xE0000000u;

    /// logger: the owner's, not owned; it must outlive the adapter.
    explicit TaviRpcAdapterTcp(q0lyn::TaviLogger* logger);
    TaviRpcAdapterTcp(TaviRpcAdapterTcp const&) = delete;
    TaviRpcAdapterTcp& operator=(TaviRpcAdapterTcp const&) = delete;
    /// Unregisters the channel when attached. Neither closes nor frees the socket.
    ~TaviRpcAdapterTcp() override;

    /// Binds the adapter to a connected socket as the server side of the
    /// connection: registers it as a channel of connection (whose
    /// getTaviInterface becomes the sink of everything received) and starts
    /// the handshake. E_socket_error, and nothing attached, when the socket
    /// is not connected. When connection also implements
    /// TaviChannelMembership and none was set, that is used for the
    /// caller check.
    int32_t attachServerSocket(TaviTcpSocket* socket, TaviTcpSocketSet* socketSet,
                               q0lyn::TaviConnectionInterface* connection, uint32_t verbose);
    /// The same for the client side; the adapter stays Disconnected until
    /// handshakeClient succeeds.
    int32_t attachClientSocket(TaviTcpSocket* socket, TaviTcpSocketSet* socketSet,
                               q0lyn::TaviConnectionInterface* connection, uint32_t verbose);

    /// Sends one message to the peer. A request on a connection that is
    /// closed or lost is answered at once with E_not_connected. Throws
    /// TaviInternalError when the message cannot be written as JSON text
    /// (JSON formats) or is too large for a frame. Any thread.
    void taviHandleMessage(uint64_t const* message) override;

    // ---- Steps, on the owner's event thread ----

    /// One processing step of a server-side connection: handshake, receive,
    /// or cancel. Afterwards isClosed() tells the owner to remove it.
    void processEventsServer();
    /// One processing step of a client-side connection.
    void processEventsClient();
    /// Whether the connection is over: Disconnected, or its socket closed.
    /// Its requests in flight have then been answered by the last step.
    bool isClosed() const;
    /// Milliseconds until the connection needs a step without any activity
    /// of its socket (the handshake or throttle time-out to enforce, or
    /// messages left by the last step), or TaviTcpSocketSet::kInfinite.
    /// The owner's event thread bounds its wait with it.
    uint32_t msUntilDue() const;

    void tryToEstablishConnectionFromServerSide();
    /// The client side of the handshake, run to its end on the connecting
    /// thread before the adapter is known to an event thread. E_ok, or the
    /// code with errorText explaining it.
    int32_t handshakeClient(std::string& errorText, uint32_t timeoutMs);
    void handleIncomingMessages();
    /// Delivers one received message of `count` words (any words a peer
    /// sent; checked here).
    void handleIncomingMessage(uint64_t const* words, size_t count);
    /// Answers every request in flight with E_not_connected and "Connection
    /// lost ..."; requests sent afterwards are answered at once.
    void cancelInFlightRequests();
    /// Closes the socket if connected (returning the close result, else
    /// E_ok), sets Disconnected and wakes the owner's event thread. Any thread.
    int32_t disconnect();
    /// disconnect, then cancelInFlightRequests: what an owner does to a
    /// connection it gives up. Any thread.
    void disconnectAndCancel();
    /// Sends what is queued, wakes the owner's event thread while bytes
    /// remain, and throttles the calling thread above the send-buffer limit
    /// unless it serves connections.
    void flushSendData();
    /// Sends a WebSocket close frame with text as payload, closes and sets Disconnected.
    void closeWebSocket(std::string const& text);

    // ---- Settings and state ----

    void setSendBufferLimit(uint64_t bytes) { sendBufferLimit_ = bytes; }
    uint64_t getSendBufferLimit() const { return sendBufferLimit_; }
    void setMaxFrameSize(uint64_t bytes) { receiver_.setMaxFrameSize(bytes); }
    uint64_t getMaxFrameSize() const { return receiver_.getMaxFrameSize(); }
    void setThrottleTimeoutMs(uint64_t ms) { throttleTimeoutMs_ = ms; }
    uint64_t getThrottleTimeoutMs() const { return throttleTimeoutMs_; }
    /// Counted from attachServerSocket; set before it.
    void setHandshakeTimeoutMs(uint64_t ms) { handshakeTimeoutMs_ = ms; }
    /// The registry asked for the caller check; null: none, so that only a
    /// caller without id may address instance 0. Set before attaching.
    void setChannelMembership(TaviChannelMembership* membership) { membership_ = membership; }

    State getState() const { return state_.load(); }
    Role getRole() const { return role_; }
    Format getEffectiveSendingFormat() const { return effectiveSendingFormat_; }
    uint64_t getFormatsSupportedByPeer() const { return formatsSupportedByPeer_; }
    uint64_t getChannelId() const { return channelId_; }
    TaviTcpSocket* getSocket() const { return socket_; }
    bool getSendIntegersAsObjects() const { return sendIntegersAsObjects_.load(); }
    std::string const& getWebSocketAcceptKey() const { return webSocketAcceptKey_; }
    /// Whether the peer is on this machine's loopback network (for functions
    /// that only local peers may call).
    bool isPeerLoopback() const;
    size_t getInFlightRequestCount() const;

private:
    int32_t attach(TaviTcpSocket* socket, TaviTcpSocketSet* socketSet, q0lyn::TaviConnectionInterface* connection,
                   uint32_t verbose, Role role);
    /// Receives and handles what arrived on a Connected connection.
    void receiveStep();
    template <typename Step>
    void guardStep(Step step);
    void onMessage(uint64_t const* words, size_t count) override;
    void onPing() override;
    bool isHoldingBack() override;
    /// On the event thread: true while more than the limit waits to be sent,
    /// after sending what the peer takes now. The peer is not read meanwhile
    /// (its requests would only add answers), and the connection closes
    /// when that lasts the throttle time-out.
    bool holdBack();
    void setState(State state);
    /// Frames and queues one message; throws as taviHandleMessage.
    void queueMessage(uint64_t const* message, size_t words);
    /// Sends the peer an error response to its request `requestId`.
    void answerPeer(uint64_t requestId, int32_t code, std::string const& message);
    /// Hands a message to the sink; failures are logged (and requests answered).
    void deliver(uint64_t const* words, bool request, uint64_t requestId);
    /// Whether the peer may make a request with this id to destInstId.
    bool mayCall(uint64_t requestId, uint64_t destInstId);
    void deliverRegistration(uint64_t const* words, size_t length);
    void trace(bool error, char const* format, ...) const __attribute__((format(printf, 3, 4)));

    uint64_t sendBufferLimit_;
    std::atomic<State> state_{Disconnected};
    TaviTcpSocket* socket_ = nullptr;
    TaviTcpSocketSet* socketSet_ = nullptr;
    q0lyn::TaviInterface* messageSink_ = nullptr;
    Role role_ = None;
    Format preferredFormat_ = TaviU64Json;
    Format effectiveSendingFormat_ = TaviU64Json;
    uint64_t formatsSupportedByPeer_ = 0;
    uint32_t verbose_ = 0;
    q0lyn::TaviLogger* logger_;
    std::string webSocketAcceptKey_;
    std::atomic<bool> sendIntegersAsObjects_{false};
    q0lyn::TaviConnectionInterface* connectionInterface_ = nullptr;
    TaviChannelMembership* membership_ = nullptr;
    uint64_t channelId_ = ~0ull;
    /// The peer, as the handlers of the messages it sends see it: every
    /// delivery runs inside a request-origin scope of it.
    q0lyn::TaviRequestOrigin origin_;
    uint64_t throttleTimeoutMs_;
    uint64_t handshakeTimeoutMs_;
    /// When the server side began waiting for the handshake.
    std::chrono::steady_clock::time_point handshakeStart_;

    /// Requests sent and not yet answered, in sending order; guarded by
    /// inFlightMutex_, as is cancelled_.
    std::vector<uint64_t> inFlightRequests_;
    mutable std::mutex inFlightMutex_;
    bool cancelled_ = false;

    /// Received bytes not yet cut into messages; event thread only.
    TaviWireReceiver receiver_;
    /// Bytes handed on by the receive step in progress; whether the last
    /// step left messages for the next (event thread only).
    size_t stepBytes_ = 0;
    bool moreHeld_ = false;
    /// Reading held back since then (holdBack); event thread only.
    bool heldBack_ = false;
    std::chrono::steady_clock::time_point heldBackSince_;
};

}  // namespace impl
}  // namespace tavi

#endif
