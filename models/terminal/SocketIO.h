#ifndef MODELS_TERMINAL_SOCKETIO_H
#define MODELS_TERMINAL_SOCKETIO_H

#include "Framework/zg/support/AcceptPause.h"
#include "Framework/zg/support/OSSocket.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

/// The address the terminals listen on: 127.0.0.1, or every interface when
/// TOVARO_TERMINAL_ALLOW_REMOTE reads as true. Read at each call.
os_ipv4_address terminalListenAddress();

/// Moves bytes between two rings and one client connection on a TCP socket
/// of the host, and reports connection events to its handler. The owner sets
/// the start port, the handler and quiet, opens the listening socket with
/// listen(), and then lets the worker run run(); the simulation thread fills
/// the transmit ring and empties the receive ring while the worker does the
/// opposite.
///
/// One client at a time: a newcomer takes over at once from the one
/// connected. What a client sends beyond the receive ring's room stays in its
/// connection until the UART frees room, also after the client has ended its
/// sending. A client that has ended its sending keeps getting what the UART
/// sends, until the connection fails (a client that has closed shows it at
/// the next bytes sent to it), a newcomer takes over or the worker stops.
/// Bytes sent leave the transmit ring only once the client has acknowledged
/// them: what a client that has gone never took (a closed client resets the
/// connection instead) goes to the next client, and so do, on a takeover,
/// the last bytes sent whose acknowledgement had not come yet.
class SocketIO
{
public:
    /// A single-producer, single-consumer byte ring holding at most size - 1
    /// bytes. The producer owns the write index, the consumer the read index;
    /// each publishes its index with release after touching the bytes, and
    /// reads the other's with acquire before touching them. Only dropping the
    /// oldest byte from the producer's side needs the consumer's lock.
    class RingBuffer
    {
    public:
        explicit RingBuffer(std::int32_t size);

        /// -1 when full; else stores the byte and returns 1. Producer.
        int push(std::uint8_t byte);
        /// -1 when empty; else the next byte, 0 to 255. Consumer.
        int pop();
        bool isEmpty() const;
        bool isFull() const;
        /// Bytes waiting; from either side, a lower bound for the consumer's
        /// view and an upper one for the producer's.
        std::int32_t fill() const;
        std::int32_t freeSpace() const;

        /// Consumer: copies up to size waiting bytes, after the first skip
        /// of them, without removing any.
        std::int32_t peek(std::uint8_t* out, std::int32_t size, std::int32_t skip = 0) const;
        /// Consumer: removes up to count waiting bytes.
        void advanceRead(std::int32_t count);
        /// Producer: appends up to count bytes (at most the free space, in up
        /// to two pieces around the end) and returns how many it took.
        std::int32_t write(std::uint8_t const* data, std::int32_t count);

    private:
        std::unique_ptr<std::uint8_t[]> buffer_;
        std::int32_t size_;
        std::atomic<std::int32_t> read_{0};
        std::atomic<std::int32_t> write_{0};
    };

    /// Connection observer; every call comes from the worker thread. The base
    /// keeps all bytes, holds none back and does nothing on connection events.
    ///
    /// A receive filter may hold back bytes at the end of what it was given
    /// (the start of a sequence of its own that the next bytes complete or
    /// not) and let them go later, ahead of anything received after them. The
    /// worker keeps room for them in the receive ring: it receives no more
    /// than the ring's free space less heldBack(), so that whatever the
    /// filter keeps and lets go fits.
    class EventHandler
    {
    public:
        /// Most bytes a filter may hold back.
        static constexpr std::size_t kMaxHeldBack = 2;

        virtual ~EventHandler();
        /// A client was accepted on socket.
        virtual void connected(os_socket_t socket);
        /// The client connection is about to be closed.
        virtual void disconnected();
        /// The bytes just received, which may be rewritten in place; returns
        /// how many to keep. The buffer has room for length + heldBack()
        /// bytes: held bytes let go now come first.
        virtual std::size_t filterReceived(std::uint8_t* buffer, std::size_t length);
        /// How many bytes the receive filter holds back now.
        virtual std::size_t heldBack() const;
        /// Called after each turn's receive step while a client is connected,
        /// and with ended set once no more bytes come from the client (its
        /// end of stream was read, or the connection is about to close: then
        /// before disconnected()). receiving: whether the turn could take the
        /// client's bytes (the receive ring had room). Copies into out (room
        /// for kMaxHeldBack) the held bytes it lets go, all of them when
        /// ended, and returns how many.
        virtual std::size_t releaseHeld(std::uint8_t* out, bool receiving, bool ended);
        /// The bytes about to be sent; returns how many to send.
        virtual std::size_t filterSend(std::uint8_t* buffer, std::size_t length);
    };

    /// Why listen() found no port: the range tried and, unless every port
    /// of it was taken by another socket, the system's error number of the
    /// last other failure.
    struct ListenFailure
    {
        std::uint16_t first = 0;
        std::uint16_t last = 0;
        int error = 0;
    };

    /// Most bytes one receive or send call moves.
    static constexpr std::int32_t kBlockSize = 4096;
    /// Ports tried from the start port, the last one 65535 at most.
    static constexpr std::uint32_t kPortSearchRange = 1000;
    /// The listener's rest after an accept that failed with the newcomer
    /// left queued (no handle left in the process), in milliseconds.
    static constexpr int kAcceptPauseMs = 100;

    /// name: the owning terminal's instance name, for the listening message.
    SocketIO(std::string name, std::int32_t ringSize);
    ~SocketIO();
    SocketIO(SocketIO const&) = delete;
    SocketIO& operator=(SocketIO const&) = delete;

    /// Opens the listening socket on the first port from the start port, of
    /// kPortSearchRange at most, that can be bound and listened on, and prints
    /// the listening message unless quiet, and, quiet or not, a warning on
    /// the standard error stream when that is beyond loopback. Once, before
    /// the worker runs.
    /// False when no port of the range could be: failure() says why.
    bool listen();
    ListenFailure const& failure() const { return failure_; }
    /// The worker loop; returns once stop() was called, after closing every
    /// socket. Without a listening socket it only waits for the stop. Worker
    /// thread.
    void run();
    /// Asks the worker to stop and ends its current wait. Any thread.
    void stop();
    /// Ends the worker's current wait early (new bytes, room in the ring).
    void wake();

    void setStartPort(std::uint16_t port) { startPort_ = port; }
    /// Null selects the base handler again. Before the worker starts, or from
    /// the worker itself.
    void setHandler(EventHandler* handler);
    void setQuiet(bool quiet) { quiet_ = quiet; }
    /// The port listened on; 0 until listen() succeeded. Any thread.
    std::uint16_t getPort() const { return port_.load(std::memory_order_acquire); }
    /// Whether a client is connected. Any thread.
    bool isConnected() const { return connection_.load(std::memory_order_acquire) != os_invalid_socket; }

    RingBuffer& receiveRing() { return receive_; }
    RingBuffer& transmitRing() { return transmit_; }
    /// Drops the oldest byte of the transmit ring when it is full and returns
    /// whether it did; the worker's advance of the read index takes the same
    /// lock. Simulation thread.
    bool dropOldestIfFull();
    /// Bytes dropped from the transmit ring that no client was sent (a byte
    /// dropped once a send had carried it counts as sent). Any thread.
    std::uint64_t lostCount() const;

    /// The receive step after a receive call: the handler's filter, then as
    /// many of the kept bytes as fit into the receive ring. buffer has room
    /// for length + the handler's heldBack() bytes. Returns how many went
    /// into the ring. Worker thread.
    std::size_t storeReceived(std::uint8_t* buffer, std::size_t length);

private:
    /// Adds the listener to the poller's next wait and returns its index,
    /// unless the listener rests after a failed accept: then kNotWatched, and
    /// timeoutUs is cut to the rest left.
    std::size_t watchListener(long long* timeoutUs);
    /// Waits up to timeoutUs for a client and accepts it.
    void waitForClient(long long timeoutUs);
    /// Accepts the newcomer the listener showed; when it cannot for a reason
    /// that leaves the newcomer queued, the listener rests.
    void acceptClient();
    void serveConnection();
    /// The receive step of a turn with room in the ring: false when the
    /// connection was closed (a failure, or the end of stream of a client
    /// that can no longer be sent to).
    bool receiveWaiting(os_socket_t connection);
    /// The handler's held bytes that it lets go, into the receive ring.
    void releaseHeld(bool receiving, bool ended);
    void closeConnection();
    /// Takes what the client has acknowledged of the bytes in flight out of
    /// the transmit ring and returns how many bytes of the ring are not yet
    /// sent.
    std::int32_t settleAcknowledged(os_socket_t connection);
    /// The send step: a block of the transmit ring's unsent bytes through the
    /// handler's filter and one send call; the bytes sent are in flight.
    void sendWaiting(os_socket_t connection);

    std::string name_;
    EventHandler defaultHandler_;
    std::atomic<EventHandler*> handler_;
    os_socket_t listener_ = os_invalid_socket;
    ListenFailure failure_;
    zg::AcceptPause acceptPause_{std::chrono::milliseconds(kAcceptPauseMs)};
    std::atomic<std::uint16_t> port_{0};
    std::uint16_t startPort_ = 0;
    std::atomic<bool> stopRequested_{false};
    std::atomic<os_socket_t> connection_{os_invalid_socket};
    /// The client's end of stream was read, after every byte before it:
    /// nothing more is received, and the client keeps getting the UART's
    /// bytes until the connection fails. Worker thread.
    bool clientEnded_ = false;
    /// The connection hung up or failed while bytes of the client's still
    /// waited unread: nothing can be sent on it, and it is left out of the
    /// waits until the ring has room to read what it still holds. Worker
    /// thread.
    bool clientGone_ = false;
    bool quiet_ = false;
    RingBuffer receive_;
    RingBuffer transmit_;
    mutable std::mutex transmitReadLock_;
    /// Of the transmit ring's oldest bytes, how many the connection was given
    /// that the client has not acknowledged yet: they stay in the ring until
    /// it does, and go to the next client when it has gone. 0 while no
    /// client is connected. Under transmitReadLock_.
    std::int32_t inFlight_ = 0;
    /// Bytes dropped from the transmit ring; under transmitReadLock_.
    std::uint64_t dropped_ = 0;
    /// Of those, bytes that a send had carried all the same; under
    /// transmitReadLock_.
    std::uint64_t sentWhileDropped_ = 0;
    os_socket_poller_t poller_ = nullptr;
    /// Room for a block and the bytes a handler lets go ahead of it.
    std::uint8_t block_[kBlockSize + EventHandler::kMaxHeldBack];
};

#endif
