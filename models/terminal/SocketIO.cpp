#include "models/terminal/SocketIO.h"

#include "Framework/zg/support/VLMEnvironmentVariables.h"
#include "Framework/zg/support/ValueParsers.h"
#include "models/terminal/Messages.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

namespace {

constexpr long long kClientWaitUs = 1000000;
constexpr long long kServeWaitUs = 500;
constexpr int kListenBacklog = 2;
/// A poller index for a socket left out of a wait.
constexpr std::size_t kNotWatched = static_cast<std::size_t>(-1);

}  // namespace

os_ipv4_address terminalListenAddress()
{
    std::string value;
    if (VLMEnvironmentVariables::get_env_if_present(terminal::msg::kAllowRemoteVariable, value, true) &&
        zg::parseBool(value))
        return os_ipv4_address{{0, 0, 0, 0}};
    return os_ipv4_address{{127, 0, 0, 1}};
}

SocketIO::RingBuffer::RingBuffer(std::int32_t size) : buffer_(new std::uint8_t[size]), size_(size) {}

int SocketIO::RingBuffer::push(std::uint8_t byte)
{
    std::int32_t const write = write_.load(std::memory_order_relaxed);
    std::int32_t const next = write + 1 == size_ ? 0 : write + 1;
    if (next == read_.load(std::memory_order_acquire))
        return -1;
    buffer_[write] = byte;
    write_.store(next, std::memory_order_release);
    return 1;
}

int SocketIO::RingBuffer::pop()
{
    std::int32_t const read = read_.load(std::memory_order_relaxed);
    if (read == write_.load(std::memory_order_acquire))
        return -1;
    int const byte = buffer_[read];
    read_.store(read + 1 == size_ ? 0 : read + 1, std::memory_order_release);
    return byte;
}

bool SocketIO::RingBuffer::isEmpty() const
{
    return read_.load(std::memory_order_acquire) == write_.load(std::memory_order_acquire);
}

bool SocketIO::RingBuffer::isFull() const
{
    return freeSpace() == 0;
}

std::int32_t SocketIO::RingBuffer::fill() const
{
    std::int32_t const read = read_.load(std::memory_order_acquire);
    std::int32_t const write = write_.load(std::memory_order_acquire);
    return write >= read ? write - read : write - read + size_;
}

std::int32_t SocketIO::RingBuffer::freeSpace() const
{
    return size_ - 1 - fill();
}

std::int32_t SocketIO::RingBuffer::peek(std::uint8_t* out, std::int32_t size, std::int32_t skip) const
{
    std::int32_t const waiting = fill();
    if (skip < 0 || skip >= waiting)
        return 0;
    std::int32_t const count = std::min(size, waiting - skip);
    if (count <= 0)
        return 0;
    std::int32_t const read = read_.load(std::memory_order_relaxed) + skip;
    std::int32_t const start = read >= size_ ? read - size_ : read;
    std::int32_t const first = std::min(count, size_ - start);
    std::memcpy(out, &buffer_[start], static_cast<std::size_t>(first));
    std::memcpy(out + first, &buffer_[0], static_cast<std::size_t>(count - first));
    return count;
}

void SocketIO::RingBuffer::advanceRead(std::int32_t count)
{
    std::int32_t const read = read_.load(std::memory_order_relaxed);
    std::int32_t const next = read + std::min(count, fill());
    read_.store(next >= size_ ? next - size_ : next, std::memory_order_release);
}

std::int32_t SocketIO::RingBuffer::write(std::uint8_t const* data, std::int32_t count)
{
    std::int32_t const write = write_.load(std::memory_order_relaxed);
    std::int32_t const taken = std::min(count, freeSpace());
    // Nothing to copy: data may then be null, and no arithmetic is made on it.
    if (taken <= 0)
        return 0;
    std::int32_t const first = std::min(taken, size_ - write);
    std::memcpy(&buffer_[write], data, static_cast<std::size_t>(first));
    std::memcpy(&buffer_[0], data + first, static_cast<std::size_t>(taken - first));
    std::int32_t const next = write + taken;
    write_.store(next >= size_ ? next - size_ : next, std::memory_order_release);
    return taken;
}

SocketIO::EventHandler::~EventHandler() = default;

void SocketIO::EventHandler::connected(os_socket_t /*socket*/) {}

void SocketIO::EventHandler::disconnected() {}

std::size_t SocketIO::EventHandler::filterReceived(std::uint8_t* /*buffer*/, std::size_t length)
{
    return length;
}

std::size_t SocketIO::EventHandler::heldBack() const
{
    return 0;
}

std::size_t SocketIO::EventHandler::releaseHeld(std::uint8_t* /*out*/, bool /*receiving*/, bool /*ended*/)
{
    return 0;
}

std::size_t SocketIO::EventHandler::filterSend(std::uint8_t* /*buffer*/, std::size_t length)
{
    return length;
}

SocketIO::SocketIO(std::string name, std::int32_t ringSize)
    : name_(std::move(name)), handler_(&defaultHandler_), receive_(ringSize), transmit_(ringSize)
{
    os_socket_poller_create(&poller_);
}

SocketIO::~SocketIO()
{
    if (listener_ != os_invalid_socket)
        os_socket_close(listener_);
    os_socket_t const connection = connection_.exchange(os_invalid_socket);
    if (connection != os_invalid_socket)
        os_socket_close(connection);
    os_socket_poller_destroy(poller_);
}

void SocketIO::setHandler(EventHandler* handler)
{
    handler_.store(handler != nullptr ? handler : &defaultHandler_, std::memory_order_release);
}

void SocketIO::stop()
{
    stopRequested_.store(true, std::memory_order_release);
    wake();
}

void SocketIO::wake()
{
    if (poller_ != nullptr)
        os_socket_poller_wake(poller_);
}

bool SocketIO::dropOldestIfFull()
{
    // Only this thread adds bytes, so a ring seen with room keeps it.
    if (!transmit_.isFull())
        return false;
    std::lock_guard<std::mutex> const lock(transmitReadLock_);
    if (!transmit_.isFull())
        return false;
    transmit_.pop();
    ++dropped_;
    // A byte in flight was sent: the client has it unless it has gone.
    if (inFlight_ > 0) {
        --inFlight_;
        ++sentWhileDropped_;
    }
    return true;
}

std::uint64_t SocketIO::lostCount() const
{
    std::lock_guard<std::mutex> const lock(transmitReadLock_);
    return dropped_ - sentWhileDropped_;
}

std::int32_t SocketIO::settleAcknowledged(os_socket_t connection)
{
    {
        std::lock_guard<std::mutex> const lock(transmitReadLock_);
        if (inFlight_ == 0)
            return transmit_.fill();
    }
    std::size_t unacknowledged = 0;
    // Where the system cannot tell, what the connection took counts as
    // delivered.
    if (os_socket_unacknowledged(connection, &unacknowledged) != os_socket_ok)
        unacknowledged = 0;
    std::lock_guard<std::mutex> const lock(transmitReadLock_);
    // The connection's newest bytes are the ring's: what the handler sent
    // itself (the offers) went before them. A drop since the count was read
    // took the oldest bytes, acknowledged ones first, and inFlight_ with them.
    std::int32_t const stillOut =
        static_cast<std::int32_t>(std::min(unacknowledged, static_cast<std::size_t>(inFlight_)));
    transmit_.advanceRead(inFlight_ - stillOut);
    inFlight_ = stillOut;
    return transmit_.fill() - inFlight_;
}

void SocketIO::sendWaiting(os_socket_t connection)
{
    // The copy is made under the lock so that a drop, which frees the slot
    // the simulation thread writes next, never runs while it is read.
    std::uint64_t droppedBefore = 0;
    std::int32_t inFlightBefore = 0;
    std::size_t count = 0;
    {
        std::lock_guard<std::mutex> const lock(transmitReadLock_);
        droppedBefore = dropped_;
        inFlightBefore = inFlight_;
        count = static_cast<std::size_t>(transmit_.peek(block_, kBlockSize, inFlight_));
    }
    std::size_t const toSend = std::min(handler_.load(std::memory_order_acquire)->filterSend(block_, count), count);
    std::size_t sent = 0;
    if (toSend == 0 || os_socket_send(connection, block_, toSend, &sent) != os_socket_ok || sent == 0)
        return;
    std::lock_guard<std::mutex> const lock(transmitReadLock_);
    // The drops since the copy took the ring's oldest bytes: first those in
    // flight (each counted as sent as it went), then those this send carried,
    // which are sent too and no longer in the ring.
    std::uint64_t const droppedSince = dropped_ - droppedBefore;
    std::uint64_t const ofThisSend = droppedSince - static_cast<std::uint64_t>(inFlightBefore - inFlight_);
    std::uint64_t const carried = std::min<std::uint64_t>(sent, count);
    std::uint64_t const carriedDropped = std::min(carried, ofThisSend);
    sentWhileDropped_ += carriedDropped;
    inFlight_ += static_cast<std::int32_t>(carried - carriedDropped);
}

std::size_t SocketIO::storeReceived(std::uint8_t* buffer, std::size_t length)
{
    EventHandler* const handler = handler_.load(std::memory_order_acquire);
    std::size_t const held = std::min(handler->heldBack(), EventHandler::kMaxHeldBack);
    std::size_t const kept = std::min(handler->filterReceived(buffer, length), length + held);
    return static_cast<std::size_t>(
        receive_.write(buffer, static_cast<std::int32_t>(std::min<std::size_t>(kept, kBlockSize + held))));
}

void SocketIO::releaseHeld(bool receiving, bool ended)
{
    std::uint8_t held[EventHandler::kMaxHeldBack];
    std::size_t const count = std::min(handler_.load(std::memory_order_acquire)->releaseHeld(held, receiving, ended),
                                       EventHandler::kMaxHeldBack);
    receive_.write(held, static_cast<std::int32_t>(count));
}

void SocketIO::run()
{
    if (poller_ == nullptr)
        return;
    while (!stopRequested_.load(std::memory_order_acquire)) {
        if (isConnected()) {
            serveConnection();
        } else if (listener_ != os_invalid_socket) {
            waitForClient(kClientWaitUs);
        } else {
            os_socket_poller_clear(poller_);
            bool woken = false;
            os_socket_poller_wait_us(poller_, kClientWaitUs, &woken);
        }
    }
    if (listener_ != os_invalid_socket) {
        waitForClient(0);
        os_socket_close(listener_);
        listener_ = os_invalid_socket;
    }
    closeConnection();
}

bool SocketIO::listen()
{
    os_ipv4_address const address = terminalListenAddress();
    std::uint32_t const last = std::min<std::uint32_t>(startPort_ + kPortSearchRange - 1, 0xFFFF);
    failure_ = ListenFailure{startPort_, static_cast<std::uint16_t>(last), 0};
    for (std::uint32_t port = startPort_; port <= last; ++port) {
        os_socket_t socket = os_invalid_socket;
        os_socket_status status = os_socket_create_tcp(&socket);
        if (status != os_socket_ok) {
            failure_.error = errno;
            continue;
        }
        std::uint16_t bound = 0;
        status = os_socket_bind(socket, address, static_cast<std::uint16_t>(port));
        if (status == os_socket_ok)
            status = os_socket_listen(socket, kListenBacklog);
        if (status == os_socket_ok)
            status = os_socket_local_port(socket, &bound);
        if (status != os_socket_ok) {
            // A port that another socket holds is the common case; any other
            // failure is the one to name.
            if (status != os_socket_address_in_use)
                failure_.error = errno;
            os_socket_close(socket);
            continue;
        }
        // A client that leaves between the wait and the accept must not hold
        // the worker in the accept.
        os_socket_set_nonblocking(socket, true);
        listener_ = socket;
        port_.store(bound, std::memory_order_release);
        if (!quiet_) {
            std::printf(terminal::msg::kListening, name_.c_str(), static_cast<int>(bound));
            std::fflush(stdout);
        }
        // Quiet or not: whoever reaches the host can now type into the
        // guest's console.
        if (!os_ipv4_is_loopback(address)) {
            std::fprintf(stderr, terminal::msg::kListensEverywhere, name_.c_str(), static_cast<int>(bound));
            std::fflush(stderr);
        }
        return true;
    }
    return false;
}

std::size_t SocketIO::watchListener(long long* timeoutUs)
{
    zg::AcceptPause::Clock::time_point const now = zg::AcceptPause::Clock::now();
    if (acceptPause_.over(now))
        acceptPause_.resume();
    if (acceptPause_.resting()) {
        *timeoutUs = std::min<long long>(*timeoutUs, static_cast<long long>(acceptPause_.msLeft(now)) * 1000);
        return kNotWatched;
    }
    return os_socket_poller_add_interest(poller_, listener_, os_socket_ready_read);
}

void SocketIO::waitForClient(long long timeoutUs)
{
    os_socket_poller_clear(poller_);
    std::size_t const index = watchListener(&timeoutUs);
    bool woken = false;
    os_socket_status status = os_socket_ok;
    do
        status = os_socket_poller_wait_us(poller_, timeoutUs, &woken);
    while (status == os_socket_interrupted);
    if (status != os_socket_ok || index == kNotWatched ||
        (os_socket_poller_ready(poller_, index) & os_socket_ready_read) == 0)
        return;
    // A client replaces the one connected, if any (only at stop is there one).
    closeConnection();
    acceptClient();
}

void SocketIO::acceptClient()
{
    os_socket_t accepted = os_invalid_socket;
    os_socket_status const status = os_socket_accept(listener_, &accepted, nullptr, nullptr);
    if (status != os_socket_ok || accepted == os_invalid_socket) {
        // No handle left for the newcomer, or another failure that leaves it
        // queued: the listener stays readable, and the worker would wake at
        // once again and again. A newcomer that left before it was taken is
        // no such failure. The terminals say nothing of socket failures.
        if (status != os_socket_would_block && status != os_socket_aborted && status != os_socket_interrupted)
            acceptPause_.failed(zg::AcceptPause::Clock::now());
        return;
    }
    acceptPause_.settled();
    // Non-blocking, so that a client that stops reading cannot hold the
    // worker in a send past a stop request.
    os_socket_set_nonblocking(accepted, true);
    clientEnded_ = false;
    clientGone_ = false;
    connection_.store(accepted, std::memory_order_release);
    handler_.load(std::memory_order_acquire)->connected(accepted);
}

void SocketIO::closeConnection()
{
    os_socket_t const connection = connection_.load(std::memory_order_acquire);
    if (connection == os_invalid_socket)
        return;
    // What the handler still holds was the client's: it goes to the UART.
    releaseHeld(false, true);
    handler_.load(std::memory_order_acquire)->disconnected();
    // What the client has not acknowledged stays for the next one.
    settleAcknowledged(connection);
    {
        std::lock_guard<std::mutex> const lock(transmitReadLock_);
        inFlight_ = 0;
    }
    connection_.store(os_invalid_socket, std::memory_order_release);
    clientEnded_ = false;
    clientGone_ = false;
    os_socket_close(connection);
}

void SocketIO::serveConnection()
{
    os_socket_t const connection = connection_.load(std::memory_order_acquire);
    // Room for what the handler holds back stays free in the ring. Without
    // room the client's bytes stay unread in the socket until the UART frees
    // some (its read wakes the worker).
    bool const receiving =
        !clientEnded_ &&
        receive_.freeSpace() > static_cast<std::int32_t>(handler_.load(std::memory_order_acquire)->heldBack());
    unsigned interest = receiving ? os_socket_ready_read : 0u;
    // Bytes in flight wait for the client's acknowledgement, which the turns
    // of at most kServeWaitUs look for; only bytes not yet sent wait for room.
    if (!clientGone_ && settleAcknowledged(connection) > 0)
        interest |= os_socket_ready_write;
    // A hang-up and an error are reported whatever the interest: once one
    // was seen while the client's bytes wait unread, the connection is left
    // out of the waits until there is room again, so that a connection with
    // nothing to do never keeps the worker busy.
    long long timeoutUs = kServeWaitUs;
    os_socket_poller_clear(poller_);
    std::size_t const connectionIndex =
        receiving || !clientGone_ ? os_socket_poller_add_interest(poller_, connection, interest) : kNotWatched;
    std::size_t const listenerIndex = watchListener(&timeoutUs);
    bool woken = false;
    os_socket_status const status = os_socket_poller_wait_us(poller_, timeoutUs, &woken);
    if (status != os_socket_ok && status != os_socket_timed_out)
        return;
    unsigned const ready = status == os_socket_ok && connectionIndex != kNotWatched
                               ? os_socket_poller_ready(poller_, connectionIndex)
                               : 0u;
    if (receiving) {
        if ((ready & (os_socket_ready_read | os_socket_ready_closed | os_socket_ready_error)) != 0 &&
            !receiveWaiting(connection))
            return;
    } else if ((ready & (os_socket_ready_closed | os_socket_ready_error)) != 0) {
        // Without read interest a closed connection is one that hung up in
        // both directions: a client that had ended its sending has closed
        // (seen once bytes were sent to it) or failed. One whose bytes still
        // wait is read to the end first.
        if (clientEnded_) {
            closeConnection();
            return;
        }
        clientGone_ = true;
    }
    // Held bytes go at the end of the handler's time for them, and once
    // nothing more can come (then the end of stream has released them).
    if (!clientEnded_)
        releaseHeld(receiving, false);
    if ((ready & os_socket_ready_write) != 0)
        sendWaiting(connection);
    if (status == os_socket_ok && listenerIndex != kNotWatched &&
        (os_socket_poller_ready(poller_, listenerIndex) & os_socket_ready_read) != 0)
        closeConnection();
}

bool SocketIO::receiveWaiting(os_socket_t connection)
{
    std::size_t const held = handler_.load(std::memory_order_acquire)->heldBack();
    std::size_t const room =
        std::min(static_cast<std::size_t>(receive_.freeSpace()) - held, static_cast<std::size_t>(kBlockSize));
    std::size_t received = 0;
    os_socket_status const status = os_socket_receive(connection, block_, room, &received);
    if (status == os_socket_ok && received > 0) {
        storeReceived(block_, received);
        return true;
    }
    if (status == os_socket_would_block || status == os_socket_interrupted)
        return true;
    if (status == os_socket_ok && !clientGone_) {
        // The end of stream, read after every byte before it: the client has
        // ended its sending, and may still be reading. Nothing more comes,
        // so whatever the handler holds is the client's data.
        clientEnded_ = true;
        releaseHeld(false, true);
        return true;
    }
    // A failure, which the system reports only once the bytes before it
    // were read; or the end of a connection that had hung up already.
    closeConnection();
    return false;
}
