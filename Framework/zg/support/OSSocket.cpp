/*
 * Wraps the IPv4 TCP and UDP socket calls of Linux and turns their errno values into
 * os_socket_status. A client goes from create to connect and, when non-blocking, on to a wait for
 * the result; a server binds, listens and accepts, or lets one call search a port range. The
 * poller is a separate object that is filled with sockets, waited on, and then asked for the
 * readiness of each position. Another thread can end its wait through an eventfd that is kept as
 * the first polled entry. The poller borrows the sockets and closes only its own eventfd.
 */
#include "Framework/zg/support/OSSocket.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <linux/sockios.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <type_traits>
#include <unistd.h>
#include <vector>

// Descriptors go straight into pollfd entries and system calls, and are tested for negative
// values, so the public type has to be int.
static_assert(std::is_same<os_socket_t, int>::value, "os_socket_t must be the system's descriptor type");

// Nothing here is locked. A wake-up touches only wakeFd and may come from another thread during a
// wait, but entries must not be changed while a wait is using them, and the object must outlive
// the last wake-up.
struct os_socket_poller_object
{
    int wakeFd = -1;
    // Entry 0 is the wake-up channel, the sockets follow.
    std::vector<pollfd> entries;
};

namespace {

using Clock = std::chrono::steady_clock;

// The port is converted to network order, so 80 is stored as the bytes 0 and 80. The address bytes
// are copied unchanged because they are already held in that order.
sockaddr_in makeAddress(os_ipv4_address address, std::uint16_t port)
{
    sockaddr_in a;
    std::memset(&a, 0, sizeof a);
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    std::memcpy(&a.sin_addr.s_addr, address.bytes, 4);
    return a;
}

// Must run directly after the failed call, since a further library call in between could overwrite
// errno.
os_socket_status lastStatus()
{
    return os_socket_status_from_error(errno);
}

// Milliseconds left of a wait that began at start; never negative.
int remainingMs(Clock::time_point start, unsigned timeoutMs)
{
    // The cast drops fractions of a millisecond, so elapsed time is rounded down and a wait is not
    // cut short. With a timeout of 250, 100.9 ms elapsed count as 100 and leave 150; from 250 on
    // the result is 0.
    auto const elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    return elapsed >= static_cast<long long>(timeoutMs) ? 0 : static_cast<int>(timeoutMs - elapsed);
}

}  // namespace

// Codes that callers handle alike share one status, and a code without a case becomes
// os_socket_error. A caller that needs the exact cause has to keep the number itself, as
// os_socket_listen_first_free does.
os_socket_status os_socket_status_from_error(int error)
{
    switch (error) {
    case 0:
        return os_socket_ok;
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    // Where both names have the same value, as on Linux, a second case label would not compile.
    case EWOULDBLOCK:
#endif
    // A non-blocking connect that has merely started reports this, so it counts as pending and not
    // as a failure.
    case EINPROGRESS:
        return os_socket_would_block;
    case EINTR:
        return os_socket_interrupted;
    case ETIMEDOUT:
        return os_socket_timed_out;
    case ECONNREFUSED:
        return os_socket_refused;
    case ECONNABORTED:
    // Sends pass MSG_NOSIGNAL, so writing to a closed connection arrives here as an error code
    // instead of a SIGPIPE.
    case EPIPE:
        return os_socket_aborted;
    case ECONNRESET:
        return os_socket_reset;
    case EADDRINUSE:
        return os_socket_address_in_use;
    case EADDRNOTAVAIL:
        return os_socket_address_not_available;
    case ENETUNREACH:
    case EHOSTUNREACH:
        return os_socket_unreachable;
    default:
        return os_socket_error;
    }
}

char const* os_socket_status_name(os_socket_status status)
{
    // There is no default label, which lets a compiler warn when a new status has no name here.
    // Values outside the enumeration reach the final return.
    switch (status) {
    case os_socket_ok:
        return "os_socket_ok";
    case os_socket_would_block:
        return "os_socket_would_block";
    case os_socket_interrupted:
        return "os_socket_interrupted";
    case os_socket_timed_out:
        return "os_socket_timed_out";
    case os_socket_refused:
        return "os_socket_refused";
    case os_socket_aborted:
        return "os_socket_aborted";
    case os_socket_reset:
        return "os_socket_reset";
    case os_socket_address_in_use:
        return "os_socket_address_in_use";
    case os_socket_address_not_available:
        return "os_socket_address_not_available";
    case os_socket_host_not_found:
        return "os_socket_host_not_found";
    case os_socket_unreachable:
        return "os_socket_unreachable";
    case os_socket_error:
        break;
    }
    return "os_socket_error";
}

os_socket_status os_socket_create_tcp(os_socket_t* socket)
{
    *socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    // The comma expression stores the invalid marker first and then reads errno, which the plain
    // assignment leaves alone.
    return *socket < 0 ? (*socket = os_invalid_socket, lastStatus()) : os_socket_ok;
}

os_socket_status os_socket_close(os_socket_t socket)
{
    // Linux releases the descriptor even when close reports an error, so a
    // retry could close a descriptor that another thread has just opened.
    return ::close(socket) == 0 ? os_socket_ok : lastStatus();
}

os_socket_status os_socket_set_nonblocking(os_socket_t socket, bool nonBlocking)
{
    // The current flags are read first because F_SETFL replaces the whole set, and the others have
    // to survive.
    int const flags = ::fcntl(socket, F_GETFL, 0);
    if (flags < 0)
        return lastStatus();
    int const wanted = nonBlocking ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
    return ::fcntl(socket, F_SETFL, wanted) == 0 ? os_socket_ok : lastStatus();
}

os_socket_status os_socket_set_nodelay(os_socket_t socket, bool noDelay)
{
    int const value = noDelay ? 1 : 0;
    return ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &value, sizeof value) == 0 ? os_socket_ok : lastStatus();
}

// On Linux this lets a restarted server bind a port whose old connections are still in TIME_WAIT.
// It has to be set before the bind to have that effect.
os_socket_status os_socket_set_reuse_address(os_socket_t socket)
{
    int const value = 1;
    return ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &value, sizeof value) == 0 ? os_socket_ok : lastStatus();
}

os_socket_status os_socket_bind(os_socket_t socket, os_ipv4_address address, std::uint16_t port)
{
    const sockaddr_in a = makeAddress(address, port);
    return ::bind(socket, reinterpret_cast<sockaddr const*>(&a), sizeof a) == 0 ? os_socket_ok : lastStatus();
}

os_socket_status os_socket_listen(os_socket_t socket, int backlog)
{
    return ::listen(socket, backlog) == 0 ? os_socket_ok : lastStatus();
}

// Tries the ports in ascending order until one can be bound and listened on. For 5000 to 5002 with
// 5000 taken, the bind to 5000 fails, 5001 succeeds and *port becomes 5001. *socket may be a
// different descriptor afterwards, so the caller must not keep a copy of the old one. When
// firstPort is above lastPort nothing is tried, and the result is address in use with error 0.
os_socket_status os_socket_listen_first_free(os_socket_t* socket, os_ipv4_address address, std::uint16_t firstPort,
                                             std::uint16_t lastPort, int backlog, std::uint16_t* port, int* error)
{
    os_socket_status status = os_socket_address_in_use;
    int failure = 0;
    *port = firstPort;
    os_socket_set_reuse_address(*socket);
    // The counter is wider than a port so that a range ending at 65535 terminates; a 16-bit
    // counter would wrap to 0 and stay within the range.
    for (std::uint32_t next = firstPort; next <= lastPort; ++next) {
        *port = static_cast<std::uint16_t>(next);
        if (os_socket_bind(*socket, address, *port) != os_socket_ok) {
            failure = errno;
            status = os_socket_status_from_error(failure);
            // These two failures leave the socket unbound, so it can be used again for the next
            // port. Other errors end the search.
            if (status == os_socket_address_in_use || status == os_socket_address_not_available)
                continue;
            break;
        }
        // With address reuse set, Linux lets two sockets bind the same port while neither listens,
        // so a conflict may show up only here.
        if (os_socket_listen(*socket, backlog) == os_socket_ok) {
            // Matters for port 0, where the system picks the number and *port would otherwise stay
            // 0.
            os_socket_local_port(*socket, port);
            failure = 0;
            status = os_socket_ok;
            break;
        }
        failure = errno;
        status = os_socket_status_from_error(failure);
        if (status != os_socket_address_in_use)
            break;
        // A bound socket binds no other port: the next one is tried with a new one.
        os_socket_t fresh = os_invalid_socket;
        // The replacement is made before the old socket is closed, so on failure *socket still
        // holds a descriptor that the caller can close.
        if (os_socket_create_tcp(&fresh) != os_socket_ok) {
            failure = errno;
            status = os_socket_status_from_error(failure);
            break;
        }
        // The new socket starts with default options and gets only address reuse again, so other
        // options are to be set after this call.
        os_socket_set_reuse_address(fresh);
        os_socket_close(*socket);
        *socket = fresh;
    }
    if (error != nullptr)
        *error = failure;
    return status;
}

// The accepted socket is close-on-exec and starts out blocking, because Linux does not pass on the
// listener's non-blocking mode. Either peer output may be null, and both stay untouched on
// failure.
os_socket_status os_socket_accept(os_socket_t listener, os_socket_t* accepted, os_ipv4_address* peerAddress,
                                  std::uint16_t* peerPort)
{
    sockaddr_in a;
    socklen_t length = sizeof a;
    std::memset(&a, 0, sizeof a);
    int const fd = ::accept4(listener, reinterpret_cast<sockaddr*>(&a), &length, SOCK_CLOEXEC);
    if (fd < 0) {
        *accepted = os_invalid_socket;
        return lastStatus();
    }
    *accepted = fd;
    if (peerAddress != nullptr)
        std::memcpy(peerAddress->bytes, &a.sin_addr.s_addr, 4);
    if (peerPort != nullptr)
        *peerPort = ntohs(a.sin_port);
    return os_socket_ok;
}

// Takes the first IPv4 address that the resolver returns and may block while a name server is
// asked. Resolver failures of all kinds become host not found, and *address is then left
// unchanged.
os_socket_status os_socket_resolve_ipv4(char const* host, os_ipv4_address* address)
{
    addrinfo hints;
    std::memset(&hints, 0, sizeof hints);
    hints.ai_family = AF_INET;
    // Without a socket type the resolver would list each address once per type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host, nullptr, &hints, &found) != 0 || found == nullptr)
        return os_socket_host_not_found;
    std::memcpy(address->bytes, &reinterpret_cast<sockaddr_in const*>(found->ai_addr)->sin_addr.s_addr, 4);
    ::freeaddrinfo(found);
    return os_socket_ok;
}

// On a non-blocking socket the usual first answer is os_socket_would_block;
// os_socket_wait_connected or the poller with os_socket_connect_result then supplies the outcome.
os_socket_status os_socket_connect(os_socket_t socket, os_ipv4_address address, std::uint16_t port)
{
    const sockaddr_in a = makeAddress(address, port);
    return ::connect(socket, reinterpret_cast<sockaddr const*>(&a), sizeof a) == 0 ? os_socket_ok : lastStatus();
}

// Waits until the socket turns writable or fails, then asks for the outcome. A timeout of 0 still
// polls once, so a finished connection is noticed.
os_socket_status os_socket_wait_connected(os_socket_t socket, unsigned timeoutMs)
{
    const Clock::time_point start = Clock::now();
    for (;;) {
        pollfd entry = {socket, POLLOUT, 0};
        int const ready = ::poll(&entry, 1, remainingMs(start, timeoutMs));
        if (ready > 0) {
            // Poll also returns for a failed connection, so readiness alone does not mean success;
            // SO_ERROR holds the result, and reading it clears it.
            int error = 0;
            socklen_t length = sizeof error;
            if (::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
                return lastStatus();
            return error == 0 ? os_socket_ok : os_socket_status_from_error(error);
        }
        if (ready < 0 && errno != EINTR)
            return lastStatus();
        // Reached after an interrupted or expired poll; the loop goes on only while time is left.
        if (remainingMs(start, timeoutMs) == 0)
            return os_socket_timed_out;
    }
}

// May accept fewer bytes than given, so the caller continues from data + *sent.
os_socket_status os_socket_send(os_socket_t socket, void const* data, std::size_t size, std::size_t* sent)
{
    const ssize_t n = ::send(socket, data, size, MSG_NOSIGNAL);
    if (n < 0) {
        *sent = 0;
        return lastStatus();
    }
    *sent = static_cast<std::size_t>(n);
    return os_socket_ok;
}

// Gathers several buffers into one send without joining them first. At most 16 pieces are used per
// call: of 20 pieces of 100 bytes, no more than 1600 bytes go out. The caller must go by *sent,
// which can also end in the middle of a piece.
os_socket_status os_socket_send_pieces(os_socket_t socket, os_socket_piece const* pieces, std::size_t count,
                                       std::size_t* sent)
{
    constexpr std::size_t kMaxPieces = 16;
    iovec vectors[kMaxPieces];
    count = std::min(count, kMaxPieces);
    for (std::size_t i = 0; i < count; ++i) {
        // iovec serves reads as well and has no const form; sendmsg only reads the buffers.
        vectors[i].iov_base = const_cast<void*>(pieces[i].data);
        vectors[i].iov_len = pieces[i].size;
    }
    msghdr message{};
    message.msg_iov = vectors;
    message.msg_iovlen = count;
    const ssize_t n = ::sendmsg(socket, &message, MSG_NOSIGNAL);
    if (n < 0) {
        *sent = 0;
        return lastStatus();
    }
    *sent = static_cast<std::size_t>(n);
    return os_socket_ok;
}

// On a TCP socket, os_socket_ok with 0 bytes received for a non-zero size means that the peer has
// finished sending.
os_socket_status os_socket_receive(os_socket_t socket, void* buffer, std::size_t size, std::size_t* received)
{
    const ssize_t n = ::recv(socket, buffer, size, 0);
    if (n < 0) {
        *received = 0;
        return lastStatus();
    }
    *received = static_cast<std::size_t>(n);
    return os_socket_ok;
}

os_socket_status os_socket_local_port(os_socket_t socket, std::uint16_t* port)
{
    sockaddr_in a;
    socklen_t length = sizeof a;
    if (::getsockname(socket, reinterpret_cast<sockaddr*>(&a), &length) != 0)
        return lastStatus();
    *port = ntohs(a.sin_port);
    return os_socket_ok;
}

os_socket_status os_socket_unacknowledged(os_socket_t socket, std::size_t* bytes)
{
    // The kernel's count is the sequence sent less the one acknowledged
    // (write_seq - snd_una), which a reset leaves as it was.
    int queued = 0;
    // The count covers bytes still waiting to be sent as well as those in flight.
    if (::ioctl(socket, SIOCOUTQ, &queued) != 0) {
        *bytes = 0;
        return lastStatus();
    }
    *bytes = queued > 0 ? static_cast<std::size_t>(queued) : 0;
    return os_socket_ok;
}

bool os_ipv4_is_loopback(os_ipv4_address address)
{
    return address.bytes[0] == 127;
}

os_socket_status os_socket_poller_create(os_socket_poller_t* poller)
{
    *poller = nullptr;
    int const fd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (fd < 0)
        return lastStatus();
    auto* object = new os_socket_poller_object;
    object->wakeFd = fd;
    // The wake-up entry must go in before the sockets, because waiting, clearing and index
    // arithmetic all rely on position 0.
    object->entries.push_back(pollfd{fd, POLLIN, 0});
    *poller = object;
    return os_socket_ok;
}

void os_socket_poller_destroy(os_socket_poller_t poller)
{
    if (poller == nullptr)
        return;
    ::close(poller->wakeFd);
    delete poller;
}

void os_socket_poller_clear(os_socket_poller_t poller)
{
    // Keeps the wake-up entry, so a pending wake-up survives. Indexes returned earlier no longer
    // apply.
    poller->entries.resize(1);
}

// The socket takes up a position like those of os_socket_poller_add_interest, so mixing both calls
// shifts the later indexes. With both flags false, errors and hang-ups are still reported.
void os_socket_poller_add(os_socket_poller_t poller, os_socket_t socket, bool writable, bool readable)
{
    short const events = static_cast<short>((readable ? POLLIN : 0) | (writable ? POLLOUT : 0));
    poller->entries.push_back(pollfd{socket, events, 0});
}

os_socket_status os_socket_poller_wait(os_socket_poller_t poller, int timeoutMs, bool* woken)
{
    // Widened before multiplying, since 3000000 ms is 3000000000 us and exceeds an int. Negative
    // values keep their meaning of no limit.
    return os_socket_poller_wait_us(poller, timeoutMs < 0 ? -1 : static_cast<long long>(timeoutMs) * 1000, woken);
}

// Returns os_socket_ok for a ready socket, a wake-up or both at once, so the caller checks *woken
// and the sockets. A timeout of 0 looks once without waiting.
os_socket_status os_socket_poller_wait_us(os_socket_poller_t poller, long long timeoutUs, bool* woken)
{
    *woken = false;
    // A fixed deadline keeps repeated signals from prolonging the wait, as each retry gets only
    // the time that remains.
    const Clock::time_point deadline = Clock::now() + std::chrono::microseconds(timeoutUs < 0 ? 0 : timeoutUs);
    for (;;) {
        // A failing ppoll does not fill in the results, so old ones are cleared to keep
        // os_socket_poller_ready from reporting an earlier wait.
        for (pollfd& entry : poller->entries)
            entry.revents = 0;
        timespec remaining{};
        if (timeoutUs >= 0) {
            auto const left = std::max(Clock::duration::zero(), deadline - Clock::now());
            auto const ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
            // ppoll wants whole seconds and the rest apart: 1500000 us become 1 s and 500000000
            // ns.
            remaining.tv_sec = static_cast<time_t>(ns / 1000000000);
            remaining.tv_nsec = static_cast<long>(ns % 1000000000);
        }
        int const ready =
            ::ppoll(poller->entries.data(), poller->entries.size(), timeoutUs < 0 ? nullptr : &remaining, nullptr);
        if (ready > 0) {
            if ((poller->entries[0].revents & POLLIN) != 0) {
                // A read returns the sum of the wake-ups and resets it to 0, so several that came
                // before it end just one wait.
                std::uint64_t count = 0;
                // Non-blocking: a concurrent wake-up that was read already leaves EAGAIN.
                if (::read(poller->wakeFd, &count, sizeof count) == static_cast<ssize_t>(sizeof count))
                    *woken = true;
            }
            return os_socket_ok;
        }
        if (ready == 0)
            return os_socket_timed_out;
        if (errno != EINTR)
            return lastStatus();
    }
}

void os_socket_poller_wake(os_socket_poller_t poller)
{
    // An eventfd takes exactly eight bytes per write. The count stays until it is read, so a
    // wake-up sent before the wait begins still ends it.
    const std::uint64_t one = 1;
    // The counter cannot overflow from wake-ups; a failed write leaves a
    // wake-up pending anyway.
    [[maybe_unused]] const ssize_t written = ::write(poller->wakeFd, &one, sizeof one);
}

os_socket_status os_socket_create_udp(os_socket_t* socket)
{
    *socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
    return *socket < 0 ? (*socket = os_invalid_socket, lastStatus()) : os_socket_ok;
}

os_socket_status os_socket_send_to(os_socket_t socket, os_ipv4_address address, std::uint16_t port, void const* data,
                                   std::size_t size, std::size_t* sent)
{
    const sockaddr_in a = makeAddress(address, port);
    const ssize_t n = ::sendto(socket, data, size, MSG_NOSIGNAL, reinterpret_cast<sockaddr const*>(&a), sizeof a);
    if (n < 0) {
        *sent = 0;
        return lastStatus();
    }
    *sent = static_cast<std::size_t>(n);
    return os_socket_ok;
}

// One call takes one datagram, and what does not fit into the buffer is discarded. Zero bytes with
// os_socket_ok is an empty datagram, not an end of stream. The sender outputs are written only on
// success.
os_socket_status os_socket_receive_from(os_socket_t socket, void* buffer, std::size_t size, std::size_t* received,
                                        os_ipv4_address* from, std::uint16_t* fromPort)
{
    sockaddr_in a;
    socklen_t length = sizeof a;
    std::memset(&a, 0, sizeof a);
    const ssize_t n = ::recvfrom(socket, buffer, size, 0, reinterpret_cast<sockaddr*>(&a), &length);
    if (n < 0) {
        *received = 0;
        return lastStatus();
    }
    *received = static_cast<std::size_t>(n);
    std::memcpy(from->bytes, &a.sin_addr.s_addr, 4);
    *fromPort = ntohs(a.sin_port);
    return os_socket_ok;
}

// TCP marks only the last byte of an urgent send as urgent; bytes before it travel as ordinary
// data.
os_socket_status os_socket_send_urgent(os_socket_t socket, void const* data, std::size_t size, std::size_t* sent)
{
    const ssize_t n = ::send(socket, data, size, MSG_NOSIGNAL | MSG_OOB);
    if (n < 0) {
        *sent = 0;
        return lastStatus();
    }
    *sent = static_cast<std::size_t>(n);
    return os_socket_ok;
}

os_socket_status os_socket_receive_urgent(os_socket_t socket, void* buffer, std::size_t size, std::size_t* received,
                                          bool peek)
{
    // With peek the urgent byte stays pending and a later call can still take it.
    const ssize_t n = ::recv(socket, buffer, size, MSG_OOB | (peek ? MSG_PEEK : 0));
    if (n < 0) {
        *received = 0;
        // The system answers EINVAL when no urgent byte is pending.
        return errno == EINVAL ? os_socket_would_block : lastStatus();
    }
    *received = static_cast<std::size_t>(n);
    return os_socket_ok;
}

// True when the next ordinary byte to read follows the urgent mark. A failed query gives false
// along with its status.
os_socket_status os_socket_at_mark(os_socket_t socket, bool* atMark)
{
    int const mark = ::sockatmark(socket);
    *atMark = mark == 1;
    return mark < 0 ? lastStatus() : os_socket_ok;
}

os_socket_status os_socket_shutdown_send(os_socket_t socket)
{
    // Data already queued is still delivered before the peer sees the end, and this side can go on
    // receiving.
    return ::shutdown(socket, SHUT_WR) == 0 ? os_socket_ok : lastStatus();
}

os_socket_status os_socket_set_buffer_sizes(os_socket_t socket, int sendBytes, int receiveBytes)
{
    // The send size is set first and stays in force if the receive size is then refused. Linux
    // doubles the given values for its own bookkeeping and caps them at system limits.
    if (::setsockopt(socket, SOL_SOCKET, SO_SNDBUF, &sendBytes, sizeof sendBytes) != 0)
        return lastStatus();
    return ::setsockopt(socket, SOL_SOCKET, SO_RCVBUF, &receiveBytes, sizeof receiveBytes) == 0 ? os_socket_ok
                                                                                                : lastStatus();
}

// SO_ERROR is also 0 while the connection is still being made, so this answers correctly only once
// the socket has been reported writable or failed.
os_socket_status os_socket_connect_result(os_socket_t socket)
{
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
        return lastStatus();
    return os_socket_status_from_error(error);
}

std::size_t os_socket_poller_add_interest(os_socket_poller_t poller, os_socket_t socket, unsigned interest)
{
    short events = 0;
    // Reading includes the peer's half-close, so a reader learns of it too; the closed interest
    // alone waits for that without waking for data.
    if ((interest & os_socket_ready_read) != 0)
        events |= POLLIN | POLLRDHUP;
    if ((interest & os_socket_ready_closed) != 0)
        events |= POLLRDHUP;
    if ((interest & os_socket_ready_write) != 0)
        events |= POLLOUT;
    if ((interest & os_socket_ready_urgent) != 0)
        events |= POLLPRI;
    poller->entries.push_back(pollfd{socket, events, 0});
    // Entry 0 is the wake-up channel, so the first socket makes the size 2 and gets index 0, which
    // os_socket_poller_ready maps back to entry 1.
    return poller->entries.size() - 2;
}

// Reads the results of the latest wait. The index must come from an add made since the last clear,
// as it is not checked.
unsigned os_socket_poller_ready(os_socket_poller_t poller, std::size_t index)
{
    short const revents = poller->entries[index + 1].revents;
    unsigned ready = 0;
    if ((revents & POLLIN) != 0)
        ready |= os_socket_ready_read;
    if ((revents & POLLOUT) != 0)
        ready |= os_socket_ready_write;
    if ((revents & POLLPRI) != 0)
        ready |= os_socket_ready_urgent;
    // Poll reports hang-ups and errors even when they were not asked for, so these bits can appear
    // for a socket added with another interest.
    if ((revents & (POLLRDHUP | POLLHUP)) != 0)
        ready |= os_socket_ready_closed;
    if ((revents & (POLLERR | POLLNVAL)) != 0)
        ready |= os_socket_ready_error;
    return ready;
}
