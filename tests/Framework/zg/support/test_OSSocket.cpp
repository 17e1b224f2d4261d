/*
 * Drives the socket and poller wrappers over real loopback connections and checks the status each
 * call reports. One fixture opens a listener on a port chosen by the system and can connect a
 * client and server pair through it; a second fixture adds a poller on top. Most waiting is
 * bounded by a timeout, so that events still in flight are awaited rather than raced. Output
 * arguments are often preset to odd values to show that a call writes them even when it delivers
 * nothing. A test that closes a fixture socket must also mark it invalid, because the teardown
 * closes whatever is still marked open.
 */
#include "Framework/zg/support/OSSocket.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// The bytes stand in the order in which the address is written.
constexpr os_ipv4_address kLoopback = {{127, 0, 0, 1}};

// A listener on a free loopback port, and a connected pair through it.
struct OSSocketLoopback : testing::Test
{
    void SetUp() override
    {
        ASSERT_EQ(os_socket_ok, os_socket_create_tcp(&listener));
        // Port 0 lets the system choose a free port, so the number is known only after the bind
        // and is asked for at the end.
        ASSERT_EQ(os_socket_ok, os_socket_bind(listener, kLoopback, 0));
        ASSERT_EQ(os_socket_ok, os_socket_listen(listener, 4));
        ASSERT_EQ(os_socket_ok, os_socket_local_port(listener, &port));
    }
    void TearDown() override
    {
        // The invalid value stands for both never opened and already closed. Closing a number
        // twice could hit a descriptor that has since been given to something else.
        for (os_socket_t s : {listener, client, server}) {
            if (s != os_invalid_socket)
                os_socket_close(s);
        }
    }
    // Works in a single thread because the kernel completes the handshake for a listening socket
    // before anyone accepts. The client is left non-blocking, so tests that want to wait in a
    // receive switch it back first.
    void connectPair()
    {
        ASSERT_EQ(os_socket_ok, os_socket_create_tcp(&client));
        ASSERT_EQ(os_socket_ok, os_socket_set_nonblocking(client, true));
        // A non-blocking connect may finish at once or still be under way; both are a good start,
        // and the wait below settles the result.
        const os_socket_status started = os_socket_connect(client, kLoopback, port);
        ASSERT_TRUE(started == os_socket_ok || started == os_socket_would_block) << os_socket_status_name(started);
        ASSERT_EQ(os_socket_ok, os_socket_wait_connected(client, 5000));
        // The listener blocks, but the connection is already queued by now, so the accept has
        // something to return.
        ASSERT_EQ(os_socket_ok, os_socket_accept(listener, &server, &peer, &peerPort));
    }

    os_socket_t listener = os_invalid_socket;
    os_socket_t client = os_invalid_socket;
    os_socket_t server = os_invalid_socket;
    std::uint16_t port = 0;
    os_ipv4_address peer = {{0, 0, 0, 0}};
    std::uint16_t peerPort = 0;
};

TEST_F(OSSocketLoopback, ConnectAcceptAndExchangeBytes)
{
    connectPair();
    EXPECT_EQ(0, std::memcmp(kLoopback.bytes, peer.bytes, 4));
    std::uint16_t clientPort = 0;
    // The port that the accept reported for the peer must be the one that the client's own end is
    // bound to.
    ASSERT_EQ(os_socket_ok, os_socket_local_port(client, &clientPort));
    EXPECT_EQ(clientPort, peerPort);

    char buffer[16];
    // Preset to 99 so that the check for 0 shows that the call resets the count even when it has
    // nothing to receive.
    std::size_t count = 99;
    EXPECT_EQ(os_socket_would_block, os_socket_receive(client, buffer, sizeof buffer, &count));
    EXPECT_EQ(0u, count);

    ASSERT_EQ(os_socket_ok, os_socket_send(server, "hello", 5, &count));
    EXPECT_EQ(5u, count);
    // From here the receive waits for the bytes instead of racing their delivery.
    ASSERT_EQ(os_socket_ok, os_socket_set_nonblocking(client, false));
    ASSERT_EQ(os_socket_ok, os_socket_receive(client, buffer, sizeof buffer, &count));
    EXPECT_EQ("hello", std::string(buffer, count));
}

TEST_F(OSSocketLoopback, NonBlockingListenerWithoutConnectionWouldBlock)
{
    ASSERT_EQ(os_socket_ok, os_socket_set_nonblocking(listener, true));
    // Starts as 0, which could be a real descriptor; the accept must overwrite it with the invalid
    // value when there is no connection.
    os_socket_t accepted = 0;
    EXPECT_EQ(os_socket_would_block, os_socket_accept(listener, &accepted, nullptr, nullptr));
    EXPECT_EQ(os_invalid_socket, accepted);
}

TEST_F(OSSocketLoopback, PeerCloseReadsZeroAndSendingFailsWithoutSignal)
{
    connectPair();
    ASSERT_EQ(os_socket_ok, os_socket_close(server));
    server = os_invalid_socket;
    ASSERT_EQ(os_socket_ok, os_socket_set_nonblocking(client, false));
    char buffer[4];
    std::size_t count = 99;
    // The end of the stream is a success with a count of 0, unlike an empty connection, which has
    // the same count but the status would_block.
    EXPECT_EQ(os_socket_ok, os_socket_receive(client, buffer, sizeof buffer, &count));
    EXPECT_EQ(0u, count);

    // The first send draws a reset from the closed peer, a later one fails on
    // it; without MSG_NOSIGNAL the process would end with SIGPIPE here.
    os_socket_status status = os_socket_ok;
    // The reset arrives some time after the send that provoked it, so the number of successful
    // sends is not fixed. The loop stops at the first failure and accepts either status that a
    // broken connection can give.
    for (int i = 0; i < 100 && status == os_socket_ok; ++i)
        status = os_socket_send(client, "x", 1, &count);
    EXPECT_TRUE(status == os_socket_aborted || status == os_socket_reset) << os_socket_status_name(status);
}

/// The unacknowledged count once the peer has acknowledged everything, or
/// as it stands after 10 s.
std::size_t unacknowledgedOnceTaken(os_socket_t socket)
{
    std::size_t bytes = 0;
    // 1000 rounds of 10 ms make up the 10 s limit. Acknowledgements arrive on their own time, so a
    // single reading could be too early.
    for (int i = 0; i < 1000; ++i) {
        EXPECT_EQ(os_socket_ok, os_socket_unacknowledged(socket, &bytes));
        if (bytes == 0)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return bytes;
}

// A peer that only ended its sending acknowledges what it is sent; one that
// has closed acknowledges nothing sent after its close, but resets the
// connection, and the count keeps those bytes after the reset, so a sender
// can tell what never arrived. A listener has no such count.
TEST_F(OSSocketLoopback, UnacknowledgedBytesAreThoseAPeerThatHasGoneNeverTook)
{
    std::size_t bytes = 99;
    // The status alone matters here; the count is set again by the later successful call.
    EXPECT_NE(os_socket_ok, os_socket_unacknowledged(listener, &bytes));
    struct Case
    {
        char const* what;
        bool closes;
    };
    Case const cases[] = {{"ended its sending", false}, {"closed", true}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs a new pair, since the one before ends with both of its sockets closed
        // and marked invalid.
        connectPair();
        ASSERT_EQ(os_socket_ok, os_socket_set_nonblocking(server, false));
        if (c.closes) {
            ASSERT_EQ(os_socket_ok, os_socket_close(client));
            client = os_invalid_socket;
        } else {
            ASSERT_EQ(os_socket_ok, os_socket_shutdown_send(client));
        }
        char buffer[16];
        std::size_t count = 99;
        // Blocks until the peer's end has arrived. Only then is it certain that the bytes sent
        // next come after the close or shutdown.
        ASSERT_EQ(os_socket_ok, os_socket_receive(server, buffer, sizeof buffer, &count));
        ASSERT_EQ(0u, count) << "the peer's end of stream";
        // Succeeds in both cases, because a send only hands the bytes to the local kernel and says
        // nothing about their arrival.
        ASSERT_EQ(os_socket_ok, os_socket_send(server, "after the end", 13, &count));
        ASSERT_EQ(13u, count);
        if (c.closes) {
            // The reset shows as an error on the socket (a receive keeps
            // reading the end of stream).
            os_socket_poller_t poller = nullptr;
            ASSERT_EQ(os_socket_ok, os_socket_poller_create(&poller));
            // An interest of 0 asks for nothing, yet an error still ends the wait and is reported.
            std::size_t const index = os_socket_poller_add_interest(poller, server, 0u);
            bool woken = false;
            EXPECT_EQ(os_socket_ok, os_socket_poller_wait(poller, 10000, &woken));
            EXPECT_NE(0u, os_socket_poller_ready(poller, index) & os_socket_ready_error);
            os_socket_poller_destroy(poller);
            // Read only after the error has shown, so the count is the one left by the reset: all
            // 13 bytes.
            ASSERT_EQ(os_socket_ok, os_socket_unacknowledged(server, &bytes));
            EXPECT_EQ(13u, bytes);
        } else {
            EXPECT_EQ(0u, unacknowledgedOnceTaken(server));
            // Reading the text proves that the half that was not shut down still delivers.
            ASSERT_EQ(os_socket_ok, os_socket_set_nonblocking(client, false));
            ASSERT_EQ(os_socket_ok, os_socket_receive(client, buffer, sizeof buffer, &count));
            EXPECT_EQ("after the end", std::string(buffer, count));
            os_socket_close(client);
            client = os_invalid_socket;
        }
        os_socket_close(server);
        server = os_invalid_socket;
    }
}

// Loopback is 127.0.0.0/8 alone.
TEST(OSSocket, LoopbackAddressesAreThoseOf127)
{
    EXPECT_TRUE(os_ipv4_is_loopback(os_ipv4_address{{127, 0, 0, 1}}));
    EXPECT_TRUE(os_ipv4_is_loopback(os_ipv4_address{{127, 1, 2, 3}}));
    EXPECT_FALSE(os_ipv4_is_loopback(os_ipv4_address{{0, 0, 0, 0}}));
    // 127 counts only as the first byte; in second place it means nothing.
    EXPECT_FALSE(os_ipv4_is_loopback(os_ipv4_address{{10, 127, 0, 1}}));
}

TEST_F(OSSocketLoopback, PortInUseCannotBeBoundAgain)
{
    os_socket_t second = os_invalid_socket;
    ASSERT_EQ(os_socket_ok, os_socket_create_tcp(&second));
    // Reusing an address helps with ports left over from ended connections, but does not allow a
    // second bind to a port that a socket is listening on.
    ASSERT_EQ(os_socket_ok, os_socket_set_reuse_address(second));
    EXPECT_EQ(os_socket_address_in_use, os_socket_bind(second, kLoopback, port));
    os_socket_close(second);
}

// The search of a range ends on the first port listened on, or says where and
// why it ended: the fixture's listener holds its port.
TEST_F(OSSocketLoopback, ListeningOnTheFirstFreePortEndsWhereTheRangeSaysWhy)
{
    struct Case
    {
        char const* what;
        os_ipv4_address address;
        bool alreadyBound;
        std::uint16_t first;
        std::uint16_t last;
        os_socket_status status;
        // For a search that succeeds, 0 means that the port is not compared; for one that fails, 0
        // is the expected value itself.
        std::uint16_t endedOn;  // 0: a port of the system's choice
        int error;
    };
    // Taken from a block reserved for documentation, so no interface of the machine should carry
    // it and the bind must fail.
    constexpr os_ipv4_address kNotHere = {{192, 0, 2, 1}};
    // The listener of the fixture holds this port throughout, so a range of this port alone has no
    // free one. A range whose first port is above its last is empty: it ends on its first port
    // with error 0, since no system call failed.
    std::uint16_t const taken = port;
    Case const cases[] = {
        {"every port taken", kLoopback, false, taken, taken, os_socket_address_in_use, taken, EADDRINUSE},
        {"an empty range", kLoopback, false, static_cast<std::uint16_t>(taken + 1), taken, os_socket_address_in_use,
         static_cast<std::uint16_t>(taken + 1), 0},
        {"an address of another host", kNotHere, false, taken, taken, os_socket_address_not_available, taken,
         EADDRNOTAVAIL},
        {"a socket bound already", kLoopback, true, 0, 0, os_socket_error, 0, EINVAL},
        {"port 0", kLoopback, false, 0, 0, os_socket_ok, 0, 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        os_socket_t socket = os_invalid_socket;
        ASSERT_EQ(os_socket_ok, os_socket_create_tcp(&socket));
        // Binding a bound socket again fails with EINVAL. That is no sign of a port in use, so the
        // search must end there instead of trying further ports.
        if (c.alreadyBound)
            ASSERT_EQ(os_socket_ok, os_socket_bind(socket, kLoopback, 0));
        // Neither preset is an expected result, so a call that left an output untouched would
        // show.
        std::uint16_t endedOn = 12345;
        int error = -1;
        // The socket is passed by address because the search may replace it with a new one; the
        // close below must use the value left in the variable.
        EXPECT_EQ(c.status, os_socket_listen_first_free(&socket, c.address, c.first, c.last, 8, &endedOn, &error));
        EXPECT_EQ(c.error, error) << std::strerror(error);
        if (c.endedOn != 0 || c.status != os_socket_ok)
            EXPECT_EQ(c.endedOn, endedOn);
        if (c.status == os_socket_ok) {
            EXPECT_NE(0, endedOn);
            os_socket_t caller = os_invalid_socket;
            // A successful connect proves that the port is listened on and not merely bound. No
            // accept is needed for it.
            ASSERT_EQ(os_socket_ok, os_socket_create_tcp(&caller));
            EXPECT_EQ(os_socket_ok, os_socket_connect(caller, kLoopback, endedOn));
            os_socket_close(caller);
        }
        os_socket_close(socket);
    }
}

// Listeners of several programs started at the same moment on one range all
// bind its first free port, which they reuse: the first to listen takes it,
// and the others go on to the next ports with new sockets. Rounds of threads
// released at once, each with a port of its own at the end.
TEST(OSSocketRange, ListenersStartedAtOnceEachTakeAPortOfTheirOwn)
{
    constexpr int kListeners = 8;
    // Far from the ports of the debug servers and their tests.
    constexpr std::uint16_t kFirstPort = 31100;
    // The range holds 900 ports for 8 listeners, so running out of ports is no likely cause of a
    // failure.
    constexpr std::uint16_t kLastPort = 31999;
    // The collision depends on timing, hence many rounds.
    for (int round = 0; round < 25; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        os_socket_t sockets[kListeners];
        std::uint16_t ports[kListeners] = {};
        os_socket_status results[kListeners];
        for (os_socket_t& socket : sockets)
            ASSERT_EQ(os_socket_ok, os_socket_create_tcp(&socket));
        // A starting gate: each thread counts itself off and then spins until the count reaches 0,
        // so that the eight searches begin as close together as possible.
        std::atomic<int> waiting{kListeners};
        std::vector<std::thread> threads;
        for (int i = 0; i < kListeners; ++i) {
            // The index is copied because the loop goes on changing it. The rest is captured by
            // reference and outlives the threads, which are joined in the same round.
            threads.emplace_back([&, i] {
                waiting.fetch_sub(1);
                while (waiting.load() > 0)
                    std::this_thread::yield();
                // Each thread writes only the elements of its own index, so the arrays need no
                // lock; the join makes the results visible to the checks.
                results[i] =
                    os_socket_listen_first_free(&sockets[i], kLoopback, kFirstPort, kLastPort, 8, &ports[i], nullptr);
            });
        }
        for (std::thread& thread : threads)
            thread.join();
        std::set<std::uint16_t> distinct;
        for (int i = 0; i < kListeners; ++i) {
            EXPECT_EQ(os_socket_ok, results[i]) << "listener " << i << ": " << os_socket_status_name(results[i]);
            distinct.insert(ports[i]);
            std::uint16_t bound = 0;
            // Asks the socket itself, which shows that the reported port belongs to the socket now
            // stored in the array, even if the search replaced it.
            EXPECT_EQ(os_socket_ok, os_socket_local_port(sockets[i], &bound));
            EXPECT_EQ(ports[i], bound) << "listener " << i;
            // Gives the ports back, so that the next round contends for the start of the range
            // again.
            os_socket_close(sockets[i]);
        }
        EXPECT_EQ(static_cast<std::size_t>(kListeners), distinct.size());
        // Ends after the first bad round rather than repeating its failures up to 25 times.
        if (testing::Test::HasFailure())
            return;
    }
}

TEST_F(OSSocketLoopback, ConnectingToClosedPortIsRefused)
{
    // The port was in use a moment ago and now has no listener, which makes it a port that refuses
    // connections.
    os_socket_close(listener);
    listener = os_invalid_socket;
    ASSERT_EQ(os_socket_ok, os_socket_create_tcp(&client));
    ASSERT_EQ(os_socket_ok, os_socket_set_nonblocking(client, true));
    os_socket_status status = os_socket_connect(client, kLoopback, port);
    // The refusal may come from the connect itself or only from the wait, so the status of
    // whichever came last is checked.
    if (status == os_socket_would_block)
        status = os_socket_wait_connected(client, 5000);
    EXPECT_EQ(os_socket_refused, status);
}

TEST(OSSocket, ResolvesLoopbackNamesAndRejectsEmptyName)
{
    for (char const* host : {"127.0.0.1", "localhost"}) {
        SCOPED_TRACE(host);
        os_ipv4_address address = {{0, 0, 0, 0}};
        ASSERT_EQ(os_socket_ok, os_socket_resolve_ipv4(host, &address));
        // Any address that begins with 127 is loopback, so the remaining bytes are left open.
        EXPECT_EQ(127, address.bytes[0]);
    }
    os_ipv4_address address;
    EXPECT_EQ(os_socket_host_not_found, os_socket_resolve_ipv4("", &address));
}

TEST(OSSocket, ErrorNumbersMapOntoStatuses)
{
    struct Case
    {
        int error;
        os_socket_status status;
    };
    // EAGAIN and EWOULDBLOCK are the same number on Linux but may differ elsewhere. The last two
    // rows stand for errors without a status of their own, which fall back to the general one.
    Case const cases[] = {
        {0, os_socket_ok},
        {EAGAIN, os_socket_would_block},
        {EWOULDBLOCK, os_socket_would_block},
        {EINPROGRESS, os_socket_would_block},
        {EINTR, os_socket_interrupted},
        {ETIMEDOUT, os_socket_timed_out},
        {ECONNREFUSED, os_socket_refused},
        {ECONNABORTED, os_socket_aborted},
        {EPIPE, os_socket_aborted},
        {ECONNRESET, os_socket_reset},
        {EADDRINUSE, os_socket_address_in_use},
        {EADDRNOTAVAIL, os_socket_address_not_available},
        {ENETUNREACH, os_socket_unreachable},
        {EHOSTUNREACH, os_socket_unreachable},
        {EBADF, os_socket_error},
        {ENOTSOCK, os_socket_error},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(std::strerror(c.error));
        // Compares the names rather than the values so that a failure prints words instead of
        // numbers.
        EXPECT_STREQ(os_socket_status_name(c.status), os_socket_status_name(os_socket_status_from_error(c.error)));
    }
}

// Adds a poller to the loopback sockets. It is created after them and destroyed before them, so it
// does not outlast the sockets it was given.
struct OSSocketPoller : OSSocketLoopback
{
    void SetUp() override
    {
        OSSocketLoopback::SetUp();
        ASSERT_EQ(os_socket_ok, os_socket_poller_create(&poller));
    }
    void TearDown() override
    {
        os_socket_poller_destroy(poller);
        OSSocketLoopback::TearDown();
    }
    // Leaves its second result in woken, which tells a wake-up from a socket event: both end the
    // wait with ok. A timeout of 0 only looks, and -1 waits without limit.
    os_socket_status wait(int timeoutMs) { return os_socket_poller_wait(poller, timeoutMs, &woken); }

    os_socket_poller_t poller = nullptr;
    bool woken = false;
};

TEST_F(OSSocketPoller, QuietSocketsTimeOut)
{
    connectPair();
    // The last argument asks for room to send. It must be false here, as a fresh connection has
    // room and would end the wait at once.
    os_socket_poller_add(poller, listener, false);
    os_socket_poller_add(poller, server, false);
    EXPECT_EQ(os_socket_timed_out, wait(0));
    EXPECT_FALSE(woken);
}

TEST_F(OSSocketPoller, WakeUpsBeforeWaitAddUpToOne)
{
    // Two wake-ups before a wait merge into one: the first wait consumes both, and the next one
    // times out.
    os_socket_poller_wake(poller);
    os_socket_poller_wake(poller);
    EXPECT_EQ(os_socket_ok, wait(0));
    EXPECT_TRUE(woken);
    EXPECT_EQ(os_socket_timed_out, wait(0));
    EXPECT_FALSE(woken);
}

TEST_F(OSSocketPoller, WakeUpFromAnotherThreadEndsEndlessWait)
{
    // It does not matter whether the thread wakes the poller before or after the wait begins,
    // since an early wake-up is kept for the next wait.
    std::thread waker([this] { os_socket_poller_wake(poller); });
    EXPECT_EQ(os_socket_ok, wait(-1));
    EXPECT_TRUE(woken);
    waker.join();
}

TEST_F(OSSocketPoller, IncomingConnectionDataAndRoomToSendEndTheWait)
{
    os_socket_poller_add(poller, listener, false);
    ASSERT_EQ(os_socket_ok, os_socket_create_tcp(&client));
    ASSERT_EQ(os_socket_ok, os_socket_connect(client, kLoopback, port));
    EXPECT_EQ(os_socket_ok, wait(5000));
    EXPECT_FALSE(woken);
    ASSERT_EQ(os_socket_ok, os_socket_accept(listener, &server, nullptr, nullptr));

    // Drops the listener, so that the waits below can be ended by the newly added socket alone.
    os_socket_poller_clear(poller);
    os_socket_poller_add(poller, server, false);
    // The connection is open but silent, which by itself must not count as something to read.
    EXPECT_EQ(os_socket_timed_out, wait(0));
    std::size_t sent = 0;
    ASSERT_EQ(os_socket_ok, os_socket_send(client, "ping", 4, &sent));
    EXPECT_EQ(os_socket_ok, wait(5000));

    os_socket_poller_clear(poller);
    // Nothing is sent to the client, so room in its send buffer is what ends this wait.
    os_socket_poller_add(poller, client, true);
    EXPECT_EQ(os_socket_ok, wait(5000));
    EXPECT_FALSE(woken);
}

// Each entry reports its own events: a quiet socket reports nothing beside one
// with data, urgent data or a half-closed peer.
TEST_F(OSSocketPoller, ReadyEventsArePerSocket)
{
    connectPair();
    std::size_t sent = 0;
    struct Case
    {
        char const* what;
        std::function<void()> act;  // on the client side
        unsigned interest;
        unsigned expected;  // on the server side
    };
    // The cases build on each other, because nothing is read between them. The bytes "ab" from the
    // second are still unread in the third, which is why that one expects read beside urgent, and
    // in the last, where they go unreported because only room to send was asked for.
    Case const cases[] = {
        {"nothing", [] {}, os_socket_ready_read | os_socket_ready_urgent, 0u},
        {"normal bytes", [&] { os_socket_send(client, "ab", 2, &sent); }, os_socket_ready_read, os_socket_ready_read},
        {"one urgent byte", [&] { os_socket_send_urgent(client, "!", 1, &sent); },
         os_socket_ready_read | os_socket_ready_urgent, os_socket_ready_read | os_socket_ready_urgent},
        {"room to send", [] {}, os_socket_ready_write, os_socket_ready_write},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        c.act();
        // An index refers to the entries added since the last clear, so both are taken anew in
        // every round.
        os_socket_poller_clear(poller);
        std::size_t const quiet = os_socket_poller_add_interest(poller, listener, os_socket_ready_read);
        std::size_t const index = os_socket_poller_add_interest(poller, server, c.interest);
        // Where nothing is expected, a look without waiting is enough; otherwise the bytes get up
        // to 5 s to cross the loopback.
        os_socket_status const status = wait(c.expected == 0 ? 0 : 5000);
        EXPECT_EQ(c.expected == 0 ? os_socket_timed_out : os_socket_ok, status);
        EXPECT_EQ(0u, os_socket_poller_ready(poller, quiet));
        EXPECT_EQ(c.expected, os_socket_poller_ready(poller, index));
    }
    char buffer[8];
    std::size_t count = 0;
    ASSERT_EQ(os_socket_ok, os_socket_receive_urgent(server, buffer, 1, &count));
    ASSERT_EQ(1u, count);
    EXPECT_EQ('!', buffer[0]);
    ASSERT_EQ(os_socket_ok, os_socket_receive(server, buffer, sizeof buffer, &count));
    EXPECT_EQ("ab", std::string(buffer, count)) << "the urgent byte is not among the normal ones";

    ASSERT_EQ(os_socket_ok, os_socket_shutdown_send(client));
    os_socket_poller_clear(poller);
    std::size_t const index = os_socket_poller_add_interest(poller, server, os_socket_ready_read);
    ASSERT_EQ(os_socket_ok, wait(5000));
    // The closed event comes along although the interest named read alone.
    EXPECT_EQ(os_socket_ready_read | os_socket_ready_closed, os_socket_poller_ready(poller, index));
    ASSERT_EQ(os_socket_ok, os_socket_receive(server, buffer, sizeof buffer, &count));
    EXPECT_EQ(0u, count) << "the peer's shutdown reads as end of stream";
    EXPECT_EQ(os_socket_ok, os_socket_send(server, "back", 4, &sent)) << "the other direction stays open";
    ASSERT_EQ(os_socket_ok, os_socket_receive(client, buffer, sizeof buffer, &count));
    EXPECT_EQ("back", std::string(buffer, count));
}

// A connection that leaves its incoming bytes unread (its reader has no room)
// still learns of the peer's end when it asks for closed alone; the bytes
// before the end do not end such a wait, and without closed in the interest
// the end does not either.
TEST_F(OSSocketPoller, PeersEndBehindUnreadBytesIsReportedToClosedAlone)
{
    connectPair();
    std::size_t sent = 0;
    ASSERT_EQ(os_socket_ok, os_socket_send(client, "unread", 6, &sent));
    os_socket_poller_clear(poller);
    std::size_t index = os_socket_poller_add_interest(poller, server, os_socket_ready_read);
    // Makes sure that the bytes have arrived. Without this step the timeout below could merely
    // mean that they were still on their way.
    ASSERT_EQ(os_socket_ok, wait(5000)) << "the bytes arrive";
    os_socket_poller_clear(poller);
    index = os_socket_poller_add_interest(poller, server, os_socket_ready_closed);
    EXPECT_EQ(os_socket_timed_out, wait(0)) << "bytes alone";
    ASSERT_EQ(os_socket_ok, os_socket_shutdown_send(client));
    struct Case
    {
        char const* what;
        unsigned interest;
        unsigned expected;
    };
    // The first case waits for the end to arrive; the second finds it there.
    Case const cases[] = {
        {"closed alone", os_socket_ready_closed, os_socket_ready_closed},
        {"nothing asked", 0u, 0u},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        os_socket_poller_clear(poller);
        index = os_socket_poller_add_interest(poller, server, c.interest);
        // The end is already there in the second case, so a wait of 0 is enough to show that it
        // goes unreported.
        EXPECT_EQ(c.expected == 0 ? os_socket_timed_out : os_socket_ok, wait(c.expected == 0 ? 0 : 5000));
        EXPECT_EQ(c.expected, os_socket_poller_ready(poller, index));
    }
}

// The urgent byte is taken out of band at its mark; a receive of it when none
// is pending (never sent, or taken already) would block, it is no failure.
TEST_F(OSSocketPoller, UrgentByteAtItsMark)
{
    connectPair();
    // No receive on this side may hang if a byte is missing; an absence must show as a status.
    ASSERT_EQ(os_socket_ok, os_socket_set_nonblocking(server, true));
    char buffer[8];
    std::size_t count = 0;
    bool mark = true;
    ASSERT_EQ(os_socket_ok, os_socket_at_mark(server, &mark));
    EXPECT_FALSE(mark);
    EXPECT_EQ(os_socket_would_block, os_socket_receive_urgent(server, buffer, 1, &count)) << "none was sent";
    std::size_t sent = 0;
    // Only the last byte of an urgent send becomes the urgent one, so "ab" travels as normal data
    // and U sits at the mark.
    ASSERT_EQ(os_socket_ok, os_socket_send_urgent(client, "abU", 3, &sent));
    os_socket_poller_clear(poller);
    std::size_t const index = os_socket_poller_add_interest(poller, server, os_socket_ready_urgent);
    ASSERT_EQ(os_socket_ok, wait(5000));
    ASSERT_NE(0u, os_socket_poller_ready(poller, index) & os_socket_ready_urgent);
    // The buffer has room for 8 bytes, yet the call returns the 2 before the mark.
    ASSERT_EQ(os_socket_ok, os_socket_receive(server, buffer, sizeof buffer, &count));
    EXPECT_EQ("ab", std::string(buffer, count)) << "a receive stops in front of the mark";
    ASSERT_EQ(os_socket_ok, os_socket_at_mark(server, &mark));
    EXPECT_TRUE(mark);
    // Peeking first and taking afterwards must yield the same byte; the third attempt then finds
    // nothing pending.
    ASSERT_EQ(os_socket_ok, os_socket_receive_urgent(server, buffer, 1, &count, /*peek=*/true));
    EXPECT_EQ("U", std::string(buffer, count));
    ASSERT_EQ(os_socket_ok, os_socket_receive_urgent(server, buffer, 1, &count));
    EXPECT_EQ("U", std::string(buffer, count)) << "a peek leaves the byte pending";
    EXPECT_EQ(os_socket_would_block, os_socket_receive_urgent(server, buffer, 1, &count)) << "taken already";
    // Taking the urgent byte does not move the normal stream on. Further bytes have to be sent and
    // read before the position lies behind the mark.
    ASSERT_EQ(os_socket_ok, os_socket_send(client, "cd", 2, &sent));
    os_socket_poller_clear(poller);
    os_socket_poller_add_interest(poller, server, os_socket_ready_read);
    ASSERT_EQ(os_socket_ok, wait(5000));
    ASSERT_EQ(os_socket_ok, os_socket_receive(server, buffer, sizeof buffer, &count));
    EXPECT_EQ("cd", std::string(buffer, count));
    ASSERT_EQ(os_socket_ok, os_socket_at_mark(server, &mark));
    EXPECT_FALSE(mark) << "past the mark";
}

TEST_F(OSSocketPoller, NonBlockingConnectEndsWithItsResult)
{
    // Bound but never listening: connections to the port are refused, while the bind keeps other
    // programs from taking it during the test.
    os_socket_t closedPort = os_invalid_socket;
    ASSERT_EQ(os_socket_ok, os_socket_create_tcp(&closedPort));
    ASSERT_EQ(os_socket_ok, os_socket_bind(closedPort, kLoopback, 0));
    std::uint16_t refusedPort = 0;
    ASSERT_EQ(os_socket_ok, os_socket_local_port(closedPort, &refusedPort));
    struct Case
    {
        std::uint16_t port;
        os_socket_status result;
    };
    // The connection to the open port is never accepted; it stays queued at the listener until the
    // teardown closes that.
    Case const cases[] = {{port, os_socket_ok}, {refusedPort, os_socket_refused}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.port);
        os_socket_t s = os_invalid_socket;
        ASSERT_EQ(os_socket_ok, os_socket_create_tcp(&s));
        ASSERT_EQ(os_socket_ok, os_socket_set_nonblocking(s, true));
        // Set before the connect, because the handshake already settles how large a receive window
        // can be announced.
        ASSERT_EQ(os_socket_ok, os_socket_set_buffer_sizes(s, 8192, 8192));
        os_socket_status const started = os_socket_connect(s, kLoopback, c.port);
        if (started != os_socket_ok) {
            ASSERT_EQ(os_socket_would_block, started);
            os_socket_poller_clear(poller);
            // Readiness to write marks the end of the attempt, whether it succeeded or failed.
            // Other events may come with a refusal, so the check below asks for any event at all.
            std::size_t const index = os_socket_poller_add_interest(poller, s, os_socket_ready_write);
            ASSERT_EQ(os_socket_ok, wait(5000));
            EXPECT_NE(0u, os_socket_poller_ready(poller, index));
        }
        // The poller says only that the attempt is over; the outcome has to be fetched from the
        // socket.
        EXPECT_EQ(c.result, os_socket_connect_result(s));
        os_socket_close(s);
    }
    os_socket_close(closedPort);
}

TEST(OSSocket, DatagramsCarryTheirSender)
{
    os_socket_t a = os_invalid_socket;
    os_socket_t b = os_invalid_socket;
    ASSERT_EQ(os_socket_ok, os_socket_create_udp(&a));
    ASSERT_EQ(os_socket_ok, os_socket_create_udp(&b));
    ASSERT_EQ(os_socket_ok, os_socket_bind(a, kLoopback, 0));
    // Both ends are bound explicitly: the receiver so that it can be addressed, the sender so that
    // its port can be compared with the reported one.
    ASSERT_EQ(os_socket_ok, os_socket_bind(b, kLoopback, 0));
    std::uint16_t portA = 0;
    std::uint16_t portB = 0;
    ASSERT_EQ(os_socket_ok, os_socket_local_port(a, &portA));
    ASSERT_EQ(os_socket_ok, os_socket_local_port(b, &portB));
    ASSERT_EQ(os_socket_ok, os_socket_set_nonblocking(b, true));
    char buffer[8];
    std::size_t count = 99;
    os_ipv4_address from = {{0, 0, 0, 0}};
    std::uint16_t fromPort = 0;
    // Before anything is sent, the non-blocking receive must report would_block and turn the
    // preset 99 into 0.
    EXPECT_EQ(os_socket_would_block, os_socket_receive_from(b, buffer, sizeof buffer, &count, &from, &fromPort));
    EXPECT_EQ(0u, count);
    std::size_t sent = 0;
    ASSERT_EQ(os_socket_ok, os_socket_send_to(a, kLoopback, portB, "datagram", 8, &sent));
    EXPECT_EQ(8u, sent);
    os_socket_poller_t poller = nullptr;
    ASSERT_EQ(os_socket_ok, os_socket_poller_create(&poller));
    std::size_t const index = os_socket_poller_add_interest(poller, b, os_socket_ready_read);
    bool woken = false;
    // Waits for the datagram to arrive, since the receiving socket does not block and could be
    // asked too early.
    ASSERT_EQ(os_socket_ok, os_socket_poller_wait(poller, 5000, &woken));
    EXPECT_EQ(os_socket_ready_read, os_socket_poller_ready(poller, index));
    os_socket_poller_destroy(poller);
    // Offers 4 bytes for a datagram of 8: "data" is delivered and the rest is discarded, not kept
    // for the next receive as it would be on a stream.
    ASSERT_EQ(os_socket_ok, os_socket_receive_from(b, buffer, 4, &count, &from, &fromPort));
    EXPECT_EQ("data", std::string(buffer, count)) << "a datagram is cut to the buffer";
    EXPECT_EQ(0, std::memcmp(kLoopback.bytes, from.bytes, 4));
    EXPECT_EQ(portA, fromPort);
    os_socket_close(a);
    os_socket_close(b);
}

}  // namespace
