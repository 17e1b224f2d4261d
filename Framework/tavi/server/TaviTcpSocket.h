#ifndef FRAMEWORK_TAVI_SERVER_TAVITCPSOCKET_H
#define FRAMEWORK_TAVI_SERVER_TAVITCPSOCKET_H

#include "Framework/tavi/server/TaviByteQueue.h"
#include "Framework/zg/support/LockOrder.h"
#include "Framework/zg/support/OSSocket.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace tavi {
namespace q0lyn {
class TaviLogger;
}

namespace impl {

/// One TCP socket of the protocol's transport with two byte queues: bytes
/// waiting to be sent and bytes received but not yet taken, each under its
/// own mutex, so that any thread may queue bytes while the owner's event
/// thread receives. Handles are non-blocking; only connect waits, and only
/// for its time-out.
///
/// The handle is used only under the send mutex (sending) or the receive
/// mutex (receiving), and close takes both: once close has returned no
/// thread can reach the descriptor number any more, so a number that the
/// system gives to a new connection never receives this socket's bytes.
///
/// Results are TaviErrorCode values: system failures map to E_timeout,
/// E_connection_refused or E_socket_error. Programming errors throw
/// TaviInternalError.
class TaviTcpSocket
{
public:
    /// Bytes one send call moves at most.
    static constexpr size_t kMaxSendChunk = size_t(1) << 30;
    /// Bytes one receive call asks for.
    static constexpr size_t kReceiveChunk = 4096;
    /// Bytes one sendReceive takes at most before it returns, so that a fast
    /// peer cannot keep the caller receiving; the rest waits for the next call.
    static constexpr size_t kMaxReceivePerCall = size_t(1) << 20;

    /// logger: the owner's, not owned, may be null. Traces need verbose > 2.
    TaviTcpSocket(q0lyn::TaviLogger* logger, uint32_t verbose);
    TaviTcpSocket(TaviTcpSocket const&) = delete;
    TaviTcpSocket& operator=(TaviTcpSocket const&) = delete;
    /// Closes the handle when there is one.
    ~TaviTcpSocket();

    /// Opens a non-blocking IPv4 stream socket with Nagle's algorithm off.
    int32_t create();
    /// Connects to host:port, waiting at most timeoutMs milliseconds.
    int32_t connect(std::string const& host, uint16_t port, uint32_t timeoutMs);
    /// Closes the handle and clears connected; E_socket_error when there is
    /// no handle. Any thread.
    int32_t close();

    /// Sends what the queue holds, as far as the system takes it now.
    /// E_not_connected on a closed socket (the bytes stay queued); a failure
    /// other than a full send buffer closes the socket. Any thread.
    int32_t sendPendingData();
    /// sendPendingData, then receives what has arrived (at most
    /// kMaxReceivePerCall bytes). An orderly close by the peer closes the
    /// socket and returns E_ok; abort and reset close it and return
    /// E_socket_error. Any thread.
    int32_t sendReceive();

    /// Queues bytes for sending. Any thread.
    void appendPendingSendData(std::string_view bytes);
    /// Queues several pieces under one hold of the send mutex, so that the
    /// pieces of one frame never interleave with another thread's frame.
    void appendPendingSendData(std::string_view const* pieces, size_t count);
    /// The same, except that while nothing is queued the pieces go straight
    /// to the socket as far as it takes them and only the rest is queued: a
    /// large frame is not copied first. A socket error leaves the rest queued
    /// for sendPendingData to meet. Any thread.
    void sendOrAppendPendingSendData(std::string_view const* pieces, size_t count);
    uint64_t getPendingSendDataSize() const;
    bool hasPendingSendData() const;

    /// A copy of the bytes received and not yet taken (for traces and tests).
    std::string peekPendingReceivedData() const;
    size_t getPendingReceivedDataSize() const;
    /// Removes the first count bytes received, or all when fewer are held.
    void consumeReceivedData(size_t count);
    /// Moves the bytes received to the back of out; copies nothing when out
    /// is empty. What the event thread's parser feeds on.
    void takeReceivedData(TaviByteQueue& out);

    /// Binds the first free port of [firstPort, lastPort] on 127.0.0.1 (any
    /// address when allowRemote), listens with the system's largest backlog
    /// and makes the handle non-blocking. A port that another socket starts
    /// listening on between this one's bind and listen (servers started at
    /// once on one range) counts as taken. E_socket_error when every port of
    /// the range is taken. A failure's reason goes to *failure when given,
    /// as a sentence that follows the server's start error ("Every port from
    /// 7100 to 7163 is in use.").
    int32_t bindAndListen(uint16_t firstPort, uint16_t lastPort, bool allowRemote, std::string* failure = nullptr);
    /// One waiting connection as a new connected, non-blocking socket with
    /// this socket's logger and trace level; null when none waits or the
    /// system refuses, with the reason in `status` when given:
    /// os_socket_would_block when none waits, os_socket_interrupted or
    /// os_socket_aborted when a waiting connection went away, anything else
    /// (such as running out of handles) when the connection stays queued.
    std::unique_ptr<TaviTcpSocket> accept(os_socket_status* status = nullptr);
    /// Takes over a connected handle from elsewhere (a descriptor handed to
    /// the process): marks it connected and non-blocking. E_already_connected
    /// when this socket has a handle already.
    int32_t attachConnectedHandle(os_socket_t handle);

    /// "a.b.c.d:port" of the peer of an accepted socket.
    std::string getPeerAddressText() const;
    /// Whether the peer is on this machine: the peer of an accepted socket is
    /// on the loopback network (127.0.0.0/8), or the connection was handed
    /// over as a descriptor by a local process. False for sockets this
    /// process connected.
    bool isPeerLoopback() const;

    bool isConnected() const { return connected_.load(); }
    bool hasHandle() const { return handle_.load() != os_invalid_socket; }
    bool isServerSocket() const { return serverSocket_; }
    uint16_t getLocalPort() const { return localPort_; }
    q0lyn::TaviLogger* getLogger() const { return logger_; }
    uint32_t getVerbose() const { return verbose_.load(std::memory_order_relaxed); }
    void setVerbose(uint32_t verbose) { verbose_.store(verbose, std::memory_order_relaxed); }

    /// The handle for a socket set's wait. The number may be stale by the
    /// time the wait uses it; a wait on a stale number only ends early.
    os_socket_t getHandleForWait() const { return handle_.load(); }
    /// While set, a socket set's wait does not end for bytes that arrive on
    /// this socket (they stay unread until it is cleared): set by the owner
    /// while it holds back reading from a peer. Any thread.
    void setReceivePaused(bool paused) { receivePaused_.store(paused, std::memory_order_relaxed); }
    bool isReceivePaused() const { return receivePaused_.load(std::memory_order_relaxed); }

private:
    void trace(char const* format, ...) const __attribute__((format(printf, 2, 3)));

    /// Each queue under its lock; close takes both, the send lock first.
    /// Traces are written under them.
    TaviByteQueue pendingSendData_;
    mutable zg::OrderedMutex sendMutex_{"TaviTcpSocket send", zg::LockRank::TaviSocketSend};
    TaviByteQueue pendingReceivedData_;
    mutable zg::OrderedMutex receiveMutex_{"TaviTcpSocket receive", zg::LockRank::TaviSocketReceive};
    os_ipv4_address peerAddress_ = {{0, 0, 0, 0}};
    uint16_t peerPort_ = 0;
    std::atomic<bool> connected_{false};
    uint16_t localPort_ = 0;
    bool serverSocket_ = false;
    bool handedOver_ = false;
    q0lyn::TaviLogger* logger_;
    std::atomic<uint32_t> verbose_;
    std::atomic<os_socket_t> handle_{os_invalid_socket};
    std::atomic<bool> receivePaused_{false};
};

/// The one mapping of system failures onto protocol codes: time-out
/// E_timeout, refusal E_connection_refused, anything else E_socket_error.
int32_t taviSocketErrorCode(os_socket_status status);

}  // namespace impl
}  // namespace tavi

#endif
