#ifndef FRAMEWORK_TAVI_SERVER_TAVIRPCADAPTERTCP_H
#define FRAMEWORK_TAVI_SERVER_TAVIRPCADAPTERTCP_H

#include "Framework/tavi/instance/TaviInstance.h"
#include "Framework/tavi/instance/TaviInterface.h"
#include "Framework/tavi/instance/TaviRequestOrigin.h"
#include "Framework/tavi/server/TaviConnectionWorker.h"
#include "Framework/tavi/server/TaviWireHandshake.h"
#include "Framework/tavi/server/TaviWireReceiver.h"
#include "Framework/zg/support/LockOrder.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tavi {
namespace q0lyn {
class TaviLogger;
class TaviRegistration;
}  // namespace q0lyn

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
/// connection is lost, so that no caller waits for ever. No sender ever
/// waits for the peer: while more than the send-buffer limit is queued, the
/// connection's own steps hold back reading from the peer (so that its
/// requests add no answers), and the connection is closed when the peer
/// takes nothing for the throttle time-out. What is sent meanwhile is
/// queued, at most kMaxQueuedBeyondLimit bytes beyond the limit; a send that
/// goes beyond closes the connection at once.
///
/// Incoming: the owner's event thread drives the steps (processEventsServer
/// or processEventsClient, or the single steps they are made of): the
/// handshake, cutting received bytes into messages and handing them to the
/// global instance, and cancelling requests that will never be answered.
/// A thread that serves connections never waits for a peer's answer, which
/// it alone would read: a message whose handler may wait (as the registry
/// says, TaviChannelMembership::isAnsweredAtOnce) goes to the connection's
/// worker thread, and so does every later message of the peer while the
/// worker holds one, so that the peer's messages are handled in the order
/// they arrived; responses are always handed on at once. The worker holds at
/// most kMaxHeldMessages messages and kMaxHeldBytes bytes of waiting ones;
/// beyond that a request is refused at once and a notification dropped.
/// A peer speaks only for itself: a server-side connection passes on a
/// request only when the caller named in its request id is an instance
/// registered through this connection's channel (or, before the peer has
/// registered any, when it has no id and is addressed to instance 0), and a
/// response only when its request was sent on this connection. Malformed
/// messages are answered (requests) or dropped with a log line; nothing a
/// peer sends makes a step throw. Handlers of what a peer sends see the
/// peer's address and whether it is local (TaviRequestOrigin).
///
/// Nothing done for a peer's request reaches a later holder of its caller's
/// id: deliveries carry the caller's registration (TaviRequestOrigin), and
/// the requests sent to the peer remember their callers' registrations for
/// the answers and for the cancellation.
///
/// Ownership: the socket and the socket set belong to the owner (the TCP
/// server or the service client), which must keep them alive as long as the
/// adapter. Once processEvents reports the adapter closed, an owner on a
/// serving thread gives it up with release() and destroys it once
/// isReleased(); any other thread may destroy it at once, which waits for
/// the worker. The instances registered through the connection leave the
/// registry when its requests in flight are cancelled, before any of them is
/// answered; releasing or destroying then unregisters the channel.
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
    /// Messages the connection's worker holds at most (the one it handles
    /// included), and bytes of those that wait.
    static constexpr size_t kMaxHeldMessages = 4096;
    static constexpr size_t kMaxHeldBytes = size_t(32) << 20;
    /// Bytes queued for the peer beyond the send-buffer limit at most: as
    /// many as its worker holds of what it sent.
    static constexpr uint64_t kMaxQueuedBeyondLimit = kMaxHeldBytes;

    /// logger: the owner's, not owned; it must outlive the adapter.
    explicit TaviRpcAdapterTcp(q0lyn::TaviLogger* logger);
    TaviRpcAdapterTcp(TaviRpcAdapterTcp const&) = delete;
    TaviRpcAdapterTcp& operator=(TaviRpcAdapterTcp const&) = delete;
    /// Waits until the worker has handled the message it holds (delivering
    /// the calling thread's queued messages meanwhile), then unregisters the
    /// channel unless release() did. Neither closes nor frees the socket.
    /// Not on a thread that serves connections while the worker is busy.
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
    /// A message is only written out to the peer.
    bool neverWaits(uint64_t const*) const override { return true; }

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
    /// lost ..."; requests sent afterwards are answered at once. The first
    /// call first lets the peer's instances leave the registry
    /// (TaviChannelMembership::departChannel), so that a caller told of the
    /// lost connection finds the instance it called gone; answers meant for
    /// those instances themselves are then dropped.
    void cancelInFlightRequests();
    /// Closes the socket if connected (returning the close result, else
    /// E_ok), sets Disconnected and wakes the owner's event thread. Any thread.
    int32_t disconnect();
    /// disconnect, then cancelInFlightRequests: what an owner does to a
    /// connection it gives up. Any thread.
    void disconnectAndCancel();
    /// Gives the connection up from a thread that serves connections, after
    /// disconnectAndCancel: the messages the worker has not begun are
    /// dropped; once the one it handles has returned, the worker unregisters
    /// the channel and runs `afterRelease` (may be empty), then wakes the
    /// owner's event thread. The owner's thread, which may have to read
    /// answers that handler waits for, never waits for it.
    void release(std::function<void()> afterRelease);
    /// release() has done its work: the owner may destroy the adapter.
    bool isReleased() const { return worker_.isFinished(); }
    /// What an owner that tears down does before destroying the adapter,
    /// after disconnectAndCancel: waits at most kTeardownBound for the worker
    /// to end, delivering the calling thread's queued messages meanwhile.
    /// False, with a log line, when it still runs (its handler waits for
    /// what will never come): the owner must then keep the adapter, and what
    /// it uses, until the process ends instead of destroying it
    /// (keepUntilProcessEnd).
    bool stopWorker();
    /// Keeps an adapter whose worker did not stop, with its socket (may be
    /// null), reachable and undestroyed until the process ends. Any thread.
    static void keepUntilProcessEnd(std::unique_ptr<TaviRpcAdapterTcp> adapter, std::unique_ptr<TaviTcpSocket> socket);
    /// How long stopWorker waits: as long as a teardown call waits for its
    /// answer.
    static constexpr std::chrono::milliseconds kTeardownBound = q0lyn::TaviInstance::kDefaultTeardownTimeout;
    /// Sends what is queued and wakes the owner's event thread while bytes
    /// remain; never waits. Closes the connection when more than
    /// kMaxQueuedBeyondLimit bytes beyond the send-buffer limit remain.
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
    /// Hands a message to the sink inside the peer's origin, with the
    /// caller's registration for a request; failures are logged (and
    /// requests answered).
    void deliver(uint64_t const* words, bool request, uint64_t requestId,
                 std::shared_ptr<q0lyn::TaviRegistration const> const& caller);
    /// Whether the peer may make a request with this id to destInstId;
    /// `caller` receives the registration of the calling instance, if any.
    bool mayCall(uint64_t requestId, uint64_t destInstId, std::shared_ptr<q0lyn::TaviRegistration const>& caller);
    void deliverRegistration(uint64_t const* words, size_t length);
    /// Whether a serving thread may hand the message on itself.
    bool isAnsweredAtOnce(uint64_t destInstId, std::string const& method) const;
    /// Hands the message to the worker; refuses a request (or drops a
    /// notification) when the worker holds too much.
    void deferToWorker(uint64_t const* words, size_t count);
    /// Hands a received message to the worker (`defer`) or handles it;
    /// a failure drops it with an error line.
    void handleDropping(uint64_t const* words, size_t count, bool defer);
    void unregisterChannelOnce();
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
    /// delivery runs inside a request-origin scope of it. One for the
    /// deliveries of the event thread, one for the worker's; each holds the
    /// caller's registration while a request is delivered.
    q0lyn::TaviRequestOrigin origin_;
    q0lyn::TaviRequestOrigin workerOrigin_;
    std::atomic<bool> channelReleased_{false};
    /// The peer's instances have been let go (cancelInFlightRequests).
    std::atomic<bool> departed_{false};
    uint64_t throttleTimeoutMs_;
    uint64_t handshakeTimeoutMs_;
    /// When the server side began waiting for the handshake.
    std::chrono::steady_clock::time_point handshakeStart_;

    /// A request sent and not yet answered, with the registration of its
    /// caller when that is a peer's instance whose request led to it.
    struct InFlight
    {
        uint64_t requestId;
        std::shared_ptr<q0lyn::TaviRegistration const> caller;
    };
    /// In sending order; guarded by inFlightMutex_, as is cancelled_.
    std::vector<InFlight> inFlightRequests_;
    mutable zg::OrderedMutex inFlightMutex_{"TaviRpcAdapterTcp requests in flight", zg::LockRank::Leaf};
    bool cancelled_ = false;

    /// Received bytes not yet cut into messages; event thread only.
    TaviWireReceiver receiver_;
    /// Bytes handed on by the receive step in progress; whether the last
    /// step left messages for the next (event thread only).
    size_t stepBytes_ = 0;
    bool moreHeld_ = false;
    /// When the receive step in progress took what it hands on from the
    /// socket (zg::DebuggerWait::nextStamp); event thread only.
    uint64_t receivedStamp_ = 0;
    /// Reading held back since then (holdBack); event thread only.
    bool heldBack_ = false;
    std::chrono::steady_clock::time_point heldBackSince_;

    /// Last: its thread uses the members above until it has ended.
    TaviConnectionWorker worker_;
};

}  // namespace impl
}  // namespace tavi

#endif
