#include "Framework/zg/support/OSSocket.h"

#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <thread>

namespace {

constexpr os_ipv4_address kLoopback = {{127, 0, 0, 1}};

// A listener on a free loopback port, and a connected pair through it.
struct OSSocketLoopback : testing::Test
{
    void SetUp() override
    {
        ASSERT_EQ(os_socket_ok, os_socket_create_tcp(&listener));
        ASSERT_EQ(os_socket_ok, os_socket_bind(listener, kLoopback, 0));
        ASSERT_EQ(os_socket_ok, os_socket_listen(listener, 4));
        ASSERT_EQ(os_socket_ok, os_socket_local_port(listener, &port));
    }
    void TearDown() override
    {
        for (os_socket_t s : {listener, client, server}) {
            if (s != os_invalid_socket)
                os_socket_close(s);
        }
    }
    void connectPair()
    {
        ASSERT_EQ(os_socket_ok, os_socket_create_tcp(&client));
        ASSERT_EQ(os_socket_ok, os_socket_set_nonblocking(client, true));
        const os_socket_status started = os_socket_connect(client, kLoopback, port);
        ASSERT_TRUE(started == os_socket_ok || started == os_socket_would_block) << os_socket_status_name(started);
        ASSERT_EQ(os_socket_ok, os_socket_wait_connected(client, 5000));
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
    ASSERT_EQ(os_socket_ok, os_socket_local_port(client, &clientPort));
    EXPECT_EQ(clientPort, peerPort);

    char buffer[16];
    std::size_t count = 99;
    EXPECT_EQ(os_socket_would_block, os_socket_receive(client, buffer, sizeof buffer, &count));
    EXPECT_EQ(0u, count);

    ASSERT_EQ(os_socket_ok, os_socket_send(server, "hello", 5, &count));
    EXPECT_EQ(5u, count);
    ASSERT_EQ(os_socket_ok, os_socket_set_nonblocking(client, false));
    ASSERT_EQ(os_socket_ok, os_socket_receive(client, buffer, sizeof buffer, &count));
    EXPECT_EQ("hello", std::string(buffer, count));
}

TEST_F(OSSocketLoopback, NonBlockingListenerWithoutConnectionWouldBlock)
{
    ASSERT_EQ(os_socket_ok, os_socket_set_nonblocking(listener, true));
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
    EXPECT_EQ(os_socket_ok, os_socket_receive(client, buffer, sizeof buffer, &count));
    EXPECT_EQ(0u, count);

    // The first send draws a reset from the closed peer, a later one fails on
    // it; without MSG_NOSIGNAL the process would end with SIGPIPE here.
    os_socket_status status = os_socket_ok;
    for (int i = 0; i < 100 && status == os_socket_ok; ++i)
        status = os_socket_send(client, "x", 1, &count);
    EXPECT_TRUE(status == os_socket_aborted || status == os_socket_reset) << os_socket_status_name(status);
}

TEST_F(OSSocketLoopback, PortInUseCannotBeBoundAgain)
{
    os_socket_t second = os_invalid_socket;
    ASSERT_EQ(os_socket_ok, os_socket_create_tcp(&second));
    ASSERT_EQ(os_socket_ok, os_socket_set_reuse_address(second));
    EXPECT_EQ(os_socket_address_in_use, os_socket_bind(second, kLoopback, port));
    os_socket_close(second);
}

TEST_F(OSSocketLoopback, ConnectingToClosedPortIsRefused)
{
    os_socket_close(listener);
    listener = os_invalid_socket;
    ASSERT_EQ(os_socket_ok, os_socket_create_tcp(&client));
    ASSERT_EQ(os_socket_ok, os_socket_set_nonblocking(client, true));
    os_socket_status status = os_socket_connect(client, kLoopback, port);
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
        {EBADF, os_socket_error},
        {ENOTSOCK, os_socket_error},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(std::strerror(c.error));
        EXPECT_STREQ(os_socket_status_name(c.status), os_socket_status_name(os_socket_status_from_error(c.error)));
    }
}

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
    os_socket_status wait(int timeoutMs) { return os_socket_poller_wait(poller, timeoutMs, &woken); }

    os_socket_poller_t poller = nullptr;
    bool woken = false;
};

TEST_F(OSSocketPoller, QuietSocketsTimeOut)
{
    connectPair();
    os_socket_poller_add(poller, listener, false);
    os_socket_poller_add(poller, server, false);
    EXPECT_EQ(os_socket_timed_out, wait(0));
    EXPECT_FALSE(woken);
}

TEST_F(OSSocketPoller, WakeUpsBeforeWaitAddUpToOne)
{
    os_socket_poller_wake(poller);
    os_socket_poller_wake(poller);
    EXPECT_EQ(os_socket_ok, wait(0));
    EXPECT_TRUE(woken);
    EXPECT_EQ(os_socket_timed_out, wait(0));
    EXPECT_FALSE(woken);
}

TEST_F(OSSocketPoller, WakeUpFromAnotherThreadEndsEndlessWait)
{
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

    os_socket_poller_clear(poller);
    os_socket_poller_add(poller, server, false);
    EXPECT_EQ(os_socket_timed_out, wait(0));
    std::size_t sent = 0;
    ASSERT_EQ(os_socket_ok, os_socket_send(client, "ping", 4, &sent));
    EXPECT_EQ(os_socket_ok, wait(5000));

    os_socket_poller_clear(poller);
    os_socket_poller_add(poller, client, true);
    EXPECT_EQ(os_socket_ok, wait(5000));
    EXPECT_FALSE(woken);
}

}  // namespace
