#ifndef DEBUG_VOKA_SERVER_TCPIPCONNECTION_H
#define DEBUG_VOKA_SERVER_TCPIPCONNECTION_H

#include "Framework/zg/support/OSSocket.h"
#include "debug/voka_server/FrameAssembler.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

/// One TCP socket of the remote server: a listener, or a connection accepted
/// on it. Connections are non-blocking: frames to send wait in a queue that
/// the receiver thread drains as the peer takes bytes, and incoming bytes are
/// assembled into frames per connection, so no peer can hold the thread.
///
/// Threads: the receiver thread alone receives, flushes and closes; any
/// thread may queue a frame or shut the connection down. The handle is used
/// only under the send lock once other threads can reach the connection, so
/// a descriptor number that the system reuses never gets this peer's bytes.
class TCPIPConnection
{
public:
    using Clock = std::chrono::steady_clock;

    /// Bytes that may wait in the send queue: one frame of the largest size.
    static constexpr size_t kMaxQueuedBytes = size_t(vexal::FrameAssembler::kMaxFrameLength) + 4;
    /// While more than this waits to be sent the peer's requests are not read.
    static constexpr size_t kReadPauseBytes = size_t(1) << 20;

    TCPIPConnection(TCPIPConnection const&) = delete;
    TCPIPConnection& operator=(TCPIPConnection const&) = delete;
    ~TCPIPConnection();

    /// A listener on the first free port of [startPort, endPort] of host
    /// ("localhost" is 127.0.0.1, never looked up; other names are resolved
    /// to IPv4), listening with the system's largest backlog; or null after
    /// logging why, with the reason in *failure when given ("every port
    /// from 7000 to 7063 is in use"...). Port 0 is a free port of the
    /// system's choice; port() tells the port bound.
    static TCPIPConnection* createListener(std::string const& host, int startPort, int endPort,
                                           std::string* failure = nullptr);

    /// The next waiting connection, non-blocking with Nagle's algorithm off,
    /// with the next process-wide channel id; null with *status telling why
    /// (os_socket_would_block when none waits, os_socket_aborted when one
    /// went away, errno telling the other failures, which the caller
    /// reports).
    TCPIPConnection* accept(os_socket_status* status);

    /// Closes the handle (receiver thread).
    void close();
    /// Shuts the connection down in both directions; the handle stays until
    /// close. Any thread.
    void shutdown();

    /// Queues one frame (length word and payload) and sends what the peer
    /// takes at once. False when closed, on a send error, or when the queue
    /// would pass kMaxQueuedBytes (then overflowed() turns true). Any thread.
    bool sendMessage(uint8_t const* payload, uint32_t size);

    enum class Step
    {
        ok,
        closed,   ///< the peer closed the connection in order
        failed,   ///< a receive or send error
        tooLong,  ///< a frame length above the limit (tooLongClaim())
        stopped,  ///< the frame callback stopped the step
    };

    /// One receive of at most scratchSize bytes into scratch, assembled into
    /// frames, each passed to onFrame(payload, size) (returns false to stop).
    /// *full tells whether the receive filled scratch (more may be waiting).
    /// The bytes after the frame that stopped the step are kept and fed
    /// first by the next step, which then receives nothing: a peer's
    /// requests are taken only as fast as its answers go out.
    template <typename OnFrame>
    Step receiveStep(uint8_t* scratch, size_t scratchSize, OnFrame&& onFrame, bool* full);
    /// Sends what the queue holds as far as the peer takes it.
    Step flush();

    os_socket_t handle() const { return handle_; }
    int port() const { return port_; }
    /// A listener's address, as createListener resolved its host.
    os_ipv4_address address() const { return address_; }
    std::string const& host() const { return host_; }
    uint32_t channelId() const { return channelId_; }
    bool hasPendingSend() const { return pending_.load(std::memory_order_acquire) != 0; }
    size_t pendingSendBytes() const { return pending_.load(std::memory_order_acquire); }
    bool overflowed() const { return overflowed_.load(std::memory_order_acquire); }
    bool sendFailed() const { return sendFailed_.load(std::memory_order_acquire); }
    uint32_t tooLongClaim() const { return tooLongClaim_; }
    /// Whether bytes received are kept for the next step.
    bool hasUnread() const { return unreadHead_ < unread_.size(); }
    /// When the frame being assembled started; meaningful while inFrame().
    bool inFrame() const { return assembler_.inFrame(); }
    Clock::time_point frameStart() const { return frameStart_; }
    /// When the peer last took bytes, or the queue last became non-empty.
    Clock::time_point lastSendProgress() const;
    /// Bytes held for assembling and sending, for the memory bound.
    size_t heldBytes() const;

private:
    TCPIPConnection(os_socket_t handle, int port, std::string host, uint32_t channelId);
    /// Sends from the queue under sendLock_; false on an error.
    bool sendQueued();
    /// Sends the frame's 4-byte header and payload straight from them under
    /// sendLock_ while the socket takes bytes, counting them in *sent; false
    /// on an error.
    bool sendDirect(uint8_t const* header, uint8_t const* payload, uint32_t size, size_t* sent);
    /// What one send call's status means for the loop that made it: try
    /// again, stop until the socket takes bytes, or stop for good (the error
    /// logged and the connection marked failed). Under sendLock_.
    enum class SendResult
    {
        again,
        wouldBlock,
        failed
    };
    SendResult afterSend(os_socket_status status, size_t sent);

    os_socket_t handle_;
    int port_;
    std::string host_;
    uint32_t channelId_;
    os_ipv4_address address_ = {{127, 0, 0, 1}};

    mutable std::mutex sendLock_;
    std::vector<uint8_t> queue_;  ///< bytes to send from queueHead_ on
    size_t queueHead_ = 0;
    Clock::time_point lastSendProgress_;
    std::atomic<size_t> pending_{0};
    std::atomic<bool> overflowed_{false};
    std::atomic<bool> sendFailed_{false};
    bool closed_ = false;

    vexal::FrameAssembler assembler_;
    /// Bytes received after a frame that stopped a step, from unreadHead_ on.
    std::vector<uint8_t> unread_;
    size_t unreadHead_ = 0;
    Clock::time_point frameStart_;
    uint32_t tooLongClaim_ = 0;
};

template <typename OnFrame>
TCPIPConnection::Step TCPIPConnection::receiveStep(uint8_t* scratch, size_t scratchSize, OnFrame&& onFrame, bool* full)
{
    *full = false;
    uint8_t const* bytes = scratch;
    size_t received = 0;
    bool const fromUnread = hasUnread();
    if (fromUnread) {
        bytes = unread_.data() + unreadHead_;
        received = unread_.size() - unreadHead_;
        *full = true;
    } else {
        os_socket_status status = os_socket_interrupted;
        while (status == os_socket_interrupted)
            status = os_socket_receive(handle_, scratch, scratchSize, &received);
        if (status == os_socket_would_block)
            return Step::ok;
        if (status != os_socket_ok)
            return Step::failed;
        if (received == 0)
            return Step::closed;
        *full = received == scratchSize;
    }
    bool const wasInFrame = assembler_.inFrame();
    uint64_t const framesBefore = assembler_.framesCompleted();
    bool stopped = false;
    size_t used = received;
    vexal::FrameAssembler::Result const result = assembler_.feed(
        bytes, received,
        [&](uint8_t const* payload, uint32_t size) {
            if (!onFrame(payload, size))
                stopped = true;
            return !stopped;
        },
        &tooLongClaim_, &used);
    if (result == vexal::FrameAssembler::Result::tooLong)
        return Step::tooLong;
    if (fromUnread) {
        unreadHead_ += used;
        if (!hasUnread()) {
            unread_.clear();
            unreadHead_ = 0;
        }
    } else if (used < received) {
        unread_.assign(bytes + used, bytes + received);
        unreadHead_ = 0;
    }
    // The clock of a frame runs from its first byte.
    if (assembler_.inFrame() && (!wasInFrame || assembler_.framesCompleted() != framesBefore))
        frameStart_ = Clock::now();
    return stopped ? Step::stopped : Step::ok;
}

#endif
