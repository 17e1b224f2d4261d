#ifndef FRAMEWORK_ZG_SUPPORT_OSSOCKET_H
#define FRAMEWORK_ZG_SUPPORT_OSSOCKET_H

#include <cstddef>
#include <cstdint>

// IPv4 TCP sockets and a waiter for several of them. Every handle is made
// close-on-exec; sending never raises a signal for a peer that has gone.
// A handle may be used by one thread at a time; os_socket_poller_wake may be
// called from any thread while another waits.

/// The system's socket handle; os_invalid_socket when there is none.
typedef int os_socket_t;
constexpr os_socket_t os_invalid_socket = -1;

/// What a socket call ended with: the system's error mapped onto the cases
/// that callers tell apart.
enum os_socket_status : int
{
    os_socket_ok = 0,
    os_socket_would_block,  ///< nothing to read, no room to send, or a connect under way
    os_socket_interrupted,  ///< a signal ended the call; retry
    os_socket_timed_out,
    os_socket_refused,         ///< no one listens at the address
    os_socket_aborted,         ///< the connection was aborted on this side, or sending on a shut-down connection
    os_socket_reset,           ///< the peer reset the connection
    os_socket_address_in_use,  ///< bind: the port is taken
    os_socket_address_not_available,
    os_socket_host_not_found,  ///< name lookup found no IPv4 address
    os_socket_unreachable,     ///< no route to the network or the host
    os_socket_error,           ///< any other failure
};

/// An IPv4 address, a.b.c.d as bytes[0] to bytes[3].
struct os_ipv4_address
{
    std::uint8_t bytes[4];
};

/// Maps a system error number onto a status.
os_socket_status os_socket_status_from_error(int error);
/// The status's name ("os_socket_refused" ...), for traces.
char const* os_socket_status_name(os_socket_status status);

/// A new IPv4 stream socket, blocking.
os_socket_status os_socket_create_tcp(os_socket_t* socket);
/// Closes the handle; it is gone even when the result is an error.
os_socket_status os_socket_close(os_socket_t socket);
os_socket_status os_socket_set_nonblocking(os_socket_t socket, bool nonBlocking);
/// Nagle's algorithm off (true) or on.
os_socket_status os_socket_set_nodelay(os_socket_t socket, bool noDelay);
/// Lets a listener bind a port whose earlier connections linger in TIME_WAIT;
/// a port that another socket listens on stays taken.
os_socket_status os_socket_set_reuse_address(os_socket_t socket);
os_socket_status os_socket_bind(os_socket_t socket, os_ipv4_address address, std::uint16_t port);
os_socket_status os_socket_listen(os_socket_t socket, int backlog);
/// Listens with backlog on the first port of [firstPort, lastPort] at address
/// that no other socket listens on, trying them in turn with *socket, an
/// unbound stream socket, which is set to reuse addresses. Listeners that reuse
/// addresses may all bind a port that nobody listens on yet, and the first to
/// listen takes it: one that lost so goes on with a new socket in place of
/// *socket (the old one closed; the new one made as os_socket_create_tcp makes
/// one and set to reuse addresses: other options are the caller's to set
/// again). A port in use or not available moves on to the next; a range used
/// up (or empty: firstPort above lastPort) ends with the status of its last
/// port, os_socket_address_in_use or os_socket_address_not_available. Any other
/// failure ends the search with its status. *port: the port listened on (the
/// one the system chose for port 0), or the port the search ended on; *error:
/// the system's error number of the failure that ended it (0 when nothing was
/// tried, and on success).
os_socket_status os_socket_listen_first_free(os_socket_t* socket, os_ipv4_address address, std::uint16_t firstPort,
                                             std::uint16_t lastPort, int backlog, std::uint16_t* port, int* error);
/// One waiting connection, or os_socket_would_block on a non-blocking listener
/// when none waits. The new handle is blocking; peer address and port (host
/// order) of the connection are filled when the pointers are not null.
os_socket_status os_socket_accept(os_socket_t listener, os_socket_t* accepted, os_ipv4_address* peerAddress,
                                  std::uint16_t* peerPort);
/// The first IPv4 address of host (a name or a dotted address).
os_socket_status os_socket_resolve_ipv4(char const* host, os_ipv4_address* address);
/// Starts a connection. On a non-blocking socket the result is usually
/// os_socket_would_block; os_socket_wait_connected then waits for the end.
os_socket_status os_socket_connect(os_socket_t socket, os_ipv4_address address, std::uint16_t port);
/// Waits up to timeoutMs milliseconds for a connect under way to end and
/// returns how it ended (the socket's pending error); os_socket_timed_out
/// when the time passes first.
os_socket_status os_socket_wait_connected(os_socket_t socket, unsigned timeoutMs);
/// One send call of at most size bytes; *sent receives the count sent.
os_socket_status os_socket_send(os_socket_t socket, void const* data, std::size_t size, std::size_t* sent);
/// Bytes of one piece of a gathered send; not owned.
struct os_socket_piece
{
    void const* data;
    std::size_t size;
};
/// One send call of the `count` pieces in order (at most 16), as if they were
/// one buffer, without copying them together; *sent receives the count sent.
os_socket_status os_socket_send_pieces(os_socket_t socket, os_socket_piece const* pieces, std::size_t count,
                                       std::size_t* sent);
/// One receive call of at most size bytes; *received receives the count.
/// os_socket_ok with 0 bytes: the peer closed the connection in order.
os_socket_status os_socket_receive(os_socket_t socket, void* buffer, std::size_t size, std::size_t* received);
/// The port the socket is bound to, in host order.
os_socket_status os_socket_local_port(os_socket_t socket, std::uint16_t* port);
/// The bytes sent on a connected stream socket that its peer has not
/// acknowledged yet: the newest ones handed to the socket, whether still
/// queued or on the way. A peer that has closed acknowledges none of what is
/// sent after its close, and the count keeps them after the peer's reset. 0
/// before the connection is established.
os_socket_status os_socket_unacknowledged(os_socket_t socket, std::size_t* bytes);
/// Whether the address is one of this host's loopback addresses (127.x.x.x).
bool os_ipv4_is_loopback(os_ipv4_address address);

/// Waits for activity on a group of sockets or for a wake-up from another
/// thread. The socket list is refilled before each wait; the poller keeps its
/// storage between waits, so waiting allocates nothing once it has grown.
typedef struct os_socket_poller_object* os_socket_poller_t;

/// Null and the status when the wake-up channel cannot be made.
os_socket_status os_socket_poller_create(os_socket_poller_t* poller);
void os_socket_poller_destroy(os_socket_poller_t poller);
/// Forgets the sockets of the previous wait.
void os_socket_poller_clear(os_socket_poller_t poller);
/// Waits on socket for readable data, an incoming connection or a closed
/// connection, and when writable is set also for room to send. Without
/// readable only room to send, an error or a hang-up ends the wait (for a
/// connection whose incoming bytes are left unread for a while).
void os_socket_poller_add(os_socket_poller_t poller, os_socket_t socket, bool writable, bool readable = true);
/// Waits up to timeoutMs milliseconds (negative: without limit). os_socket_ok
/// when a socket is ready or the poller was woken (then *woken is set and the
/// wake-up is used up); os_socket_timed_out when the time passed first.
os_socket_status os_socket_poller_wait(os_socket_poller_t poller, int timeoutMs, bool* woken);
/// As os_socket_poller_wait, the limit in microseconds: for waits shorter
/// than a millisecond.
os_socket_status os_socket_poller_wait_us(os_socket_poller_t poller, long long timeoutUs, bool* woken);
/// Ends the current or the next wait. Any thread; wake-ups before a wait add
/// up to one.
void os_socket_poller_wake(os_socket_poller_t poller);

// Datagrams, TCP urgent data, half-closing and per-socket readiness: what a
// thread serving many non-blocking sockets at once needs.

/// A new IPv4 datagram socket, blocking.
os_socket_status os_socket_create_udp(os_socket_t* socket);
/// One datagram of size bytes to address:port (host order); *sent the count.
os_socket_status os_socket_send_to(os_socket_t socket, os_ipv4_address address, std::uint16_t port, void const* data,
                                   std::size_t size, std::size_t* sent);
/// One datagram, cut to size; *received its length, *from and *fromPort
/// (host order) the sender.
os_socket_status os_socket_receive_from(os_socket_t socket, void* buffer, std::size_t size, std::size_t* received,
                                        os_ipv4_address* from, std::uint16_t* fromPort);
/// Sends the bytes as TCP urgent data: the last one is the out-of-band byte.
os_socket_status os_socket_send_urgent(os_socket_t socket, void const* data, std::size_t size, std::size_t* sent);
/// Receives the pending out-of-band byte (size at least 1); with peek it
/// stays pending. os_socket_would_block when none is pending (none was sent,
/// it was read already, or it has not arrived yet): that is no failure of the
/// connection. os_socket_ok with 0 bytes: the peer ended its stream before the
/// byte arrived.
os_socket_status os_socket_receive_urgent(os_socket_t socket, void* buffer, std::size_t size, std::size_t* received,
                                          bool peek = false);
/// Whether the next byte of the stream is the urgent mark: the urgent byte,
/// or the place it held once it was received out of band. A normal receive
/// stops in front of the mark when it has taken bytes already, but one that
/// starts at the mark passes over an urgent byte still pending, which is then
/// lost: at the mark the urgent byte is received first.
os_socket_status os_socket_at_mark(os_socket_t socket, bool* atMark);
/// Ends the sending direction: the peer reads end of stream.
os_socket_status os_socket_shutdown_send(os_socket_t socket);
/// The kernel's send and receive buffer sizes, in bytes (the kernel bounds them).
os_socket_status os_socket_set_buffer_sizes(os_socket_t socket, int sendBytes, int receiveBytes);
/// How a connect started on a non-blocking socket ended, asked once a poller
/// reported the socket writable, closed or in error: os_socket_ok or the failure.
os_socket_status os_socket_connect_result(os_socket_t socket);

/// Readiness a poller reports per socket.
enum os_socket_ready : unsigned
{
    os_socket_ready_read = 1u,    ///< data, a connection to accept, or end of stream
    os_socket_ready_write = 2u,   ///< room to send, or a connect has ended
    os_socket_ready_urgent = 4u,  ///< an out-of-band byte waits
    os_socket_ready_closed = 8u,  ///< the peer ended its sending direction or the connection
    os_socket_ready_error = 16u,  ///< an error is pending on the socket
};

/// Waits on socket for the os_socket_ready_read, _write, _urgent and _closed
/// events in interest. An error and a connection ended in both directions are
/// always reported; the peer's end of its sending direction only with read or
/// closed in interest (closed without read: a connection whose incoming bytes
/// are left unread for a while, which must still notice that its peer left).
/// Returns the entry's index for os_socket_poller_ready.
std::size_t os_socket_poller_add_interest(os_socket_poller_t poller, os_socket_t socket, unsigned interest);
/// The os_socket_ready events the last wait found on the entry at index; 0
/// after a wait that timed out.
unsigned os_socket_poller_ready(os_socket_poller_t poller, std::size_t index);

#endif
