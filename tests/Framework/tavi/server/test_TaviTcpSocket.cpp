/*
 * Runs TCP sockets and the set that waits on them against real connections on this machine. The
 * fixture opens a listener before the test body; most steps then connect a raw peer or a second
 * socket to it and check bytes, counts, states and error codes. Larger transfers alternate between
 * waiting on a set and calling the socket again, because one call may move just part of the data.
 * Threads come in where both ends must run at once, where a close races with a send, or where
 * several servers contend for a port.
 */
#include "Framework/tavi/TaviErrorCode.h"
#include "Framework/tavi/TaviErrorException.h"
#include "Framework/tavi/TaviLogger.h"
#include "Framework/tavi/server/TaviTcpSocket.h"
#include "Framework/tavi/server/TaviTcpSocketSet.h"

#include "support/WirePeer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace tavi {
namespace impl {
namespace {
namespace socket_test {

using namespace q0lyn;
using test::WirePeer;

// Both ends are included, which gives 900 ports to try. A range rather than one fixed port lets
// the tests run while other programs or earlier listeners hold some of them.
constexpr uint16_t kFirstPort = 28100;
constexpr uint16_t kLastPort = 28999;

// A listening socket on a free port and the connections made to it.
struct TaviTcpSocketTest : testing::Test
{
    // A failed ASSERT in SetUp keeps the test body from running, so the tests can rely on a
    // listening socket. The order is fixed: bindAndListen() throws on a socket that was not
    // created.
    void SetUp() override
    {
        ASSERT_EQ(E_ok, listener.create());
        ASSERT_EQ(E_ok, listener.bindAndListen(kFirstPort, kLastPort, false));
    }
    // A connection from a raw peer, accepted.
    std::unique_ptr<TaviTcpSocket> acceptFrom(WirePeer&)
    {
        TaviTcpSocketSet set(nullptr, 0);
        set.addSocket(&listener);
        // Accepting comes before waiting, so a connection that is already there is taken without
        // delay. With 100 rounds of at most 100 ms each, the search gives up after about 10
        // seconds and returns null, which callers check with ASSERT_TRUE.
        for (int i = 0; i < 100; ++i) {
            if (std::unique_ptr<TaviTcpSocket> accepted = listener.accept())
                return accepted;
            set.waitForEvent(100);
        }
        return nullptr;
    }
    // Receives until `count` bytes are held or the socket closes.
    static void receiveUntil(TaviTcpSocket& socket, size_t count)
    {
        // There is no overall deadline: a timed-out wait just starts another round. A caller must
        // therefore ask for no more bytes than the peer sends, or have the peer close the
        // connection, or the loop goes on for good.
        TaviTcpSocketSet set(nullptr, 0);
        set.addSocket(&socket);
        while (socket.isConnected() && socket.getPendingReceivedDataSize() < count) {
            set.waitForEvent(1000);
            socket.sendReceive();
        }
    }

    // Declared before the listener, which is given its address: members are built in this order
    // and destroyed in reverse, so the logger outlives the listener.
    TaviLogger logger{"test.socket"};
    TaviTcpSocket listener{&logger, 0};
};

TEST_F(TaviTcpSocketTest, AcceptedSocketKnowsItsPeer)
{
    WirePeer peer(listener.getLocalPort());
    std::unique_ptr<TaviTcpSocket> socket = acceptFrom(peer);
    ASSERT_TRUE(socket);
    EXPECT_TRUE(socket->isConnected());
    EXPECT_FALSE(socket->isServerSocket());
    // An accepted socket reports port 0 here, unlike a listening one, whose getLocalPort() gives
    // the port that peers connect to.
    EXPECT_EQ(0u, socket->getLocalPort());
    // A find() result of 0 means that the text starts with this address. The port behind the colon
    // is picked by the system for each connection, so it is not compared.
    EXPECT_EQ(0u, socket->getPeerAddressText().find("127.0.0.1:"));
    EXPECT_TRUE(socket->isPeerLoopback());
    // The listener has no peer at all, and that must not count as a loopback peer.
    EXPECT_FALSE(listener.isPeerLoopback());
}

TEST_F(TaviTcpSocketTest, HandedOverDescriptorIsAConnectionOfThisMachine)
{
    WirePeer peer(listener.getLocalPort());
    TaviTcpSocketSet set(nullptr, 0);
    set.addSocket(&listener);
    // The raw accept below is tried once, without a retry loop, so the connection has to have
    // arrived before it.
    ASSERT_EQ(E_ok, set.waitForEvent(5000));
    os_socket_t handle = os_invalid_socket;
    ASSERT_EQ(os_socket_ok, os_socket_accept(listener.getHandleForWait(), &handle, nullptr, nullptr));
    TaviTcpSocket socket(&logger, 0);
    ASSERT_EQ(E_ok, socket.attachConnectedHandle(handle));
    EXPECT_TRUE(socket.isConnected());
    EXPECT_TRUE(socket.isPeerLoopback());
    // A second attach is answered with a code, not an exception, and must leave the first
    // connection intact: the bytes received below still come through it.
    EXPECT_EQ(E_already_connected, socket.attachConnectedHandle(handle));
    peer.send("handed");
    receiveUntil(socket, 6);
    EXPECT_EQ("handed", socket.peekPendingReceivedData());
}

TEST_F(TaviTcpSocketTest, BytesTravelBothWays)
{
    WirePeer peer(listener.getLocalPort());
    std::unique_ptr<TaviTcpSocket> socket = acceptFrom(peer);
    ASSERT_TRUE(socket);
    peer.send("hello");
    receiveUntil(*socket, 5);
    EXPECT_EQ("hello", socket->peekPendingReceivedData());
    socket->consumeReceivedData(2);
    EXPECT_EQ("llo", socket->peekPendingReceivedData());
    // Consuming more than is held empties the buffer instead of failing or wrapping round: 3 bytes
    // are left here and 99 are asked for.
    socket->consumeReceivedData(99);
    EXPECT_EQ(0u, socket->getPendingReceivedDataSize());

    std::string_view const pieces[] = {"one ", "frame"};
    socket->appendPendingSendData(pieces, 2);
    // The pieces are joined without a separator: 4 bytes of "one " and 5 of "frame" make 9.
    // Appending sends nothing by itself, so the count holds until sendPendingData() is called.
    EXPECT_EQ(9u, socket->getPendingSendDataSize());
    EXPECT_EQ(E_ok, socket->sendPendingData());
    EXPECT_FALSE(socket->hasPendingSendData());
    // The lambda returns the length of the complete message, or 0 while bytes are still missing.
    EXPECT_EQ("one frame", peer.receive([](std::string const& s) { return s.size() >= 9 ? size_t(9) : size_t(0); },
                                        std::chrono::seconds(10)));
}

// More than the socket's buffers take, so that a send leaves a rest.
constexpr size_t kBigFrame = size_t(16) << 20;
// "head:", the big block, the line end and "next!" add up to 16777216 + 11 = 16777227 bytes.
constexpr size_t kBothFrames = 5 + kBigFrame + 1 + 5;

// While nothing is queued, a frame goes straight to the socket and only what
// it did not take is queued; a frame behind queued bytes waits for them. The
// peer reads every byte once, in order.
TEST_F(TaviTcpSocketTest, AFrameGoesStraightOutAndOnlyItsRestIsQueued)
{
    WirePeer peer(listener.getLocalPort());
    std::unique_ptr<TaviTcpSocket> socket = acceptFrom(peer);
    ASSERT_TRUE(socket);
    std::string big(kBigFrame, '\0');
    // The first term repeats every 256 bytes, so alone it would hide a lost or swapped 4096-byte
    // block. The second term shifts each block by one: byte 0 is 0, while byte 4096 is 28672 + 1,
    // which is 1 after the cut to eight bits.
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 7 + i / 4096);
    std::string_view const first[] = {"head:", big, "\n"};
    socket->sendOrAppendPendingSendData(first, 3);
    // The frame has kBigFrame + 6 bytes. A rest above 0 shows that the socket did not take
    // everything, and a rest below kBigFrame shows that at least 7 bytes went out at once.
    uint64_t const queued = socket->getPendingSendDataSize();
    EXPECT_GT(queued, 0u);
    EXPECT_LT(queued, kBigFrame);
    std::string_view const second[] = {"next", "!"};
    socket->sendOrAppendPendingSendData(second, 2);
    // All 5 bytes of the second frame join the queue, even if the socket has room again by now.
    // Sent directly, they would overtake the rest of the first frame.
    EXPECT_EQ(queued + 5, socket->getPendingSendDataSize());

    // Sending and reading have to overlap: the frame is larger than the socket's buffers, so the
    // queue drains only while the peer reads. The main thread leaves the socket alone until the
    // join.
    std::thread sender([&socket] {
        TaviTcpSocketSet set(nullptr, 0);
        set.addSocket(socket.get());
        while (socket->isConnected() && socket->hasPendingSendData()) {
            set.waitForEvent(100);
            socket->sendPendingData();
        }
    });
    std::string const got = peer.receive([](std::string const& s) { return s.size() >= kBothFrames ? kBothFrames : 0; },
                                         std::chrono::seconds(60));
    sender.join();
    // Comparing inside EXPECT_TRUE keeps a failure from printing two strings of 16 MiB; the size
    // is printed instead.
    EXPECT_TRUE(got == "head:" + big + "\nnext!") << got.size() << " bytes";
}

TEST_F(TaviTcpSocketTest, PeerThatClosesLeavesTheSocketClosedWithoutError)
{
    WirePeer peer(listener.getLocalPort());
    std::unique_ptr<TaviTcpSocket> socket = acceptFrom(peer);
    ASSERT_TRUE(socket);
    peer.send("last words");
    peer.close();
    // The peer sends just 10 bytes, so asking for 1000 makes the close the one way out of the
    // loop.
    receiveUntil(*socket, 1000);
    EXPECT_FALSE(socket->isConnected());
    // The handle is gone although close() was never called on this side: receiving noticed the end
    // of the connection and gave it up.
    EXPECT_FALSE(socket->hasHandle());
    // What came before the close stays readable.
    EXPECT_EQ("last words", socket->peekPendingReceivedData());
}

TEST_F(TaviTcpSocketTest, SendingOnAClosedSocketKeepsTheBytes)
{
    WirePeer peer(listener.getLocalPort());
    std::unique_ptr<TaviTcpSocket> socket = acceptFrom(peer);
    ASSERT_TRUE(socket);
    EXPECT_EQ(E_ok, socket->close());
    // A repeated close is reported as an error code and does not throw.
    EXPECT_EQ(E_socket_error, socket->close());
    socket->appendPendingSendData("queued");
    EXPECT_EQ(E_not_connected, socket->sendPendingData());
    EXPECT_EQ(E_not_connected, socket->sendReceive());
    // Queueing is still accepted after the close, and the two failed calls drop nothing: all 6
    // bytes of "queued" remain.
    EXPECT_EQ(6u, socket->getPendingSendDataSize());
}

TEST_F(TaviTcpSocketTest, OneReceiveTakesABoundedAmount)
{
    WirePeer peer(listener.getLocalPort());
    std::unique_ptr<TaviTcpSocket> socket = acceptFrom(peer);
    ASSERT_TRUE(socket);
    // The peer sends from its own thread because three times the limit may not fit into the socket
    // buffers, and the send could then block until this side reads.
    std::thread sender([&peer] { peer.send(std::string(3 * TaviTcpSocket::kMaxReceivePerCall, 'x')); });
    TaviTcpSocketSet set(nullptr, 0);
    set.addSocket(socket.get());
    size_t most = 0;
    while (socket->getPendingReceivedDataSize() < 3 * TaviTcpSocket::kMaxReceivePerCall) {
        const size_t before = socket->getPendingReceivedDataSize();
        set.waitForEvent(1000);
        ASSERT_EQ(E_ok, socket->sendReceive());
        // Nothing is consumed in the loop, so the growth of the buffer across one call is exactly
        // what that call received. The test checks the upper limit alone; a call may well take
        // less.
        most = std::max(most, socket->getPendingReceivedDataSize() - before);
    }
    sender.join();
    EXPECT_LE(most, TaviTcpSocket::kMaxReceivePerCall);
}

TEST_F(TaviTcpSocketTest, ClosedDescriptorNumberNeverCarriesTheOldSocketsBytes)
{
    // A sender keeps queueing on a socket that another thread closes; the
    // connection made next often gets the same descriptor number.
    for (int round = 0; round < 20; ++round) {
        WirePeer oldPeer(listener.getLocalPort());
        std::unique_ptr<TaviTcpSocket> old = acceptFrom(oldPeer);
        ASSERT_TRUE(old);
        // Holds the close back until the sender has queued at least once, so that the close meets
        // a sender at work rather than one that has not begun.
        std::atomic<bool> started{false};
        std::thread sender([&] {
            for (;;) {
                old->appendPendingSendData("OLD");
                started = true;
                if (old->sendPendingData() == E_not_connected)
                    return;
            }
        });
        while (!started) {
        }
        old->close();
        WirePeer newPeer(listener.getLocalPort());
        std::unique_ptr<TaviTcpSocket> fresh = acceptFrom(newPeer);
        ASSERT_TRUE(fresh);
        // The join comes after the new connection is accepted, so the old sender may still be
        // running when the descriptor number is in use again. That overlap is what the test is
        // about.
        sender.join();
        fresh->appendPendingSendData("NEW");
        ASSERT_EQ(E_ok, fresh->sendPendingData());
        EXPECT_EQ("NEW", newPeer.receive([](std::string const& s) { return s.size() >= 3 ? size_t(3) : size_t(0); },
                                         std::chrono::seconds(10)));
        // The new connection must still be open and hold nothing beyond "NEW". An "OLD" ahead of
        // it would have changed the three bytes compared above; one behind it would show up as
        // pending.
        EXPECT_FALSE(newPeer.waitForClose(std::chrono::milliseconds(0)));
        EXPECT_EQ("", newPeer.pending());
    }
}

TEST_F(TaviTcpSocketTest, ConnectReachesAListenerAndIsRefusedWithoutOne)
{
    TaviTcpSocket client(&logger, 0);
    ASSERT_EQ(E_ok, client.create());
    // Nobody calls accept() here. The system completes the connection in the listener's backlog,
    // which is enough for connect() to succeed.
    EXPECT_EQ(E_ok, client.connect("localhost", listener.getLocalPort(), 5000));
    EXPECT_TRUE(client.isConnected());

    // Read before the close, since the port is needed afterwards to aim at a place where nobody
    // listens any more.
    const uint16_t port = listener.getLocalPort();
    listener.close();
    TaviTcpSocket refused(&logger, 0);
    ASSERT_EQ(E_ok, refused.create());
    EXPECT_EQ(E_connection_refused, refused.connect("127.0.0.1", port, 5000));
    EXPECT_FALSE(refused.isConnected());
}

TEST_F(TaviTcpSocketTest, ListeningSkipsPortsInUseAndFailsWhenAllAreTaken)
{
    const uint16_t taken = listener.getLocalPort();
    TaviTcpSocket next(&logger, 0);
    ASSERT_EQ(E_ok, next.create());
    // The range holds two ports, and the fixture's listener has the first, so success can only
    // mean the second. Another program may hold that one, in which case the test is skipped, not
    // failed.
    const int32_t result = next.bindAndListen(taken, taken + 1, false);
    if (result != E_ok)
        GTEST_SKIP() << "port " << taken + 1 << " is used by another program";
    EXPECT_EQ(taken + 1, next.getLocalPort());
    EXPECT_TRUE(next.isServerSocket());

    TaviTcpSocket third(&logger, 0);
    ASSERT_EQ(E_ok, third.create());
    // Both ports are now held by sockets of this test. A range without a free port yields a code,
    // whereas an invalid range throws.
    EXPECT_EQ(E_socket_error, third.bindAndListen(taken, taken + 1, false));
    EXPECT_FALSE(third.isServerSocket());
}

// A burst of debuggers that connect while the server has not accepted yet
// all complete their connection at once: none waits for its SYN to be sent
// again, as beyond a short backlog.
TEST_F(TaviTcpSocketTest, ABurstOfConnectionsWaitsInTheBacklogUntilAccepted)
{
    constexpr int kBurst = 100;
    const os_ipv4_address loopback = {{127, 0, 0, 1}};
    std::vector<os_socket_t> clients;
    for (int i = 0; i < kBurst; ++i) {
        os_socket_t client = os_invalid_socket;
        ASSERT_EQ(os_socket_ok, os_socket_create_tcp(&client));
        clients.push_back(client);
        // Non-blocking connects return at once, so a single thread can have all 100 under way
        // before any of them is waited for.
        ASSERT_EQ(os_socket_ok, os_socket_set_nonblocking(client, true));
        const os_socket_status started = os_socket_connect(client, loopback, listener.getLocalPort());
        ASSERT_TRUE(started == os_socket_ok || started == os_socket_would_block) << os_socket_status_name(started);
    }
    // While nobody accepts, a SYN dropped for a full backlog is dropped again
    // at each of its retries: beyond a short backlog the burst never completes.
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int connected = 0;
    for (os_socket_t client : clients) {
        auto const left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // The sockets share one deadline instead of having 10 seconds each. Once it has passed,
        // the time left is negative; max() turns it into 0, as the cast to unsigned would
        // otherwise make it a huge wait.
        if (os_socket_wait_connected(client, static_cast<unsigned>(std::max<long long>(0, left.count()))) ==
            os_socket_ok)
            ++connected;
    }
    EXPECT_EQ(kBurst, connected);
    int accepted = 0;
    // accept() returns null when no connection is waiting, which ends the count. Each accepted
    // socket is closed again at the end of its round.
    while (std::unique_ptr<TaviTcpSocket> socket = listener.accept())
        ++accepted;
    EXPECT_EQ(kBurst, accepted);
    for (os_socket_t client : clients)
        os_socket_close(client);
}

// Servers of several programs started at the same moment on one range all
// bind its first free port, which reuses addresses: the first to listen
// takes it, and the others go on to the next ports. Rounds of threads
// released at once, each with a port of its own at the end.
TEST(TaviTcpSocketRange, ServersStartedAtOnceEachListenOnAPortOfTheirOwn)
{
    constexpr int kServers = 8;
    for (int round = 0; round < 25; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::vector<std::unique_ptr<TaviTcpSocket>> servers;
        for (int i = 0; i < kServers; ++i) {
            servers.push_back(std::make_unique<TaviTcpSocket>(nullptr, 0));
            ASSERT_EQ(E_ok, servers.back()->create());
        }
        // A starting gate: each thread counts itself in and yields until the count is 0, so the
        // calls to bindAndListen() begin as close together as possible. The sockets were created
        // beforehand to keep that work out of the race.
        std::atomic<int> waiting{kServers};
        int32_t results[kServers];
        std::vector<std::thread> threads;
        for (int i = 0; i < kServers; ++i) {
            // The index is captured by value because the loop changes it while the threads run.
            // Each thread writes its own element of the results, and these are read only after the
            // joins.
            threads.emplace_back([&, i] {
                waiting.fetch_sub(1);
                while (waiting.load() > 0)
                    std::this_thread::yield();
                results[i] = servers[i]->bindAndListen(kFirstPort, kLastPort, false);
            });
        }
        for (std::thread& thread : threads)
            thread.join();
        std::set<uint16_t> ports;
        for (int i = 0; i < kServers; ++i) {
            EXPECT_EQ(E_ok, results[i]) << "server " << i;
            EXPECT_TRUE(servers[i]->isServerSocket()) << "server " << i;
            ports.insert(servers[i]->getLocalPort());
        }
        // A set drops duplicates, so 8 entries prove that no two servers report the same port.
        EXPECT_EQ(static_cast<size_t>(kServers), ports.size());
        // Each takes a connection on its port.
        for (int i = 0; i < kServers; ++i) {
            TaviTcpSocket client(nullptr, 0);
            ASSERT_EQ(E_ok, client.create());
            EXPECT_EQ(E_ok, client.connect("127.0.0.1", servers[i]->getLocalPort(), 5000)) << "server " << i;
        }
        if (testing::Test::HasFailure())
            return;
    }
}

TEST_F(TaviTcpSocketTest, ProgrammingErrorsThrowTheirTexts)
{
    // Only TaviInternalError is caught, so an exception of another type escapes and fails the
    // test. A call that does not throw yields a text that matches none of the expected ones.
    auto textOf = [](auto&& call) {
        try {
            call();
        } catch (TaviInternalError const& e) {
            return e.getMessage();
        }
        return std::string("(no exception)");
    };
    // One socket is led through its states: not created, created, connected. Each check depends on
    // the state reached just before it, and the rejected calls must leave the socket usable, as
    // the later create() and connect() show.
    TaviTcpSocket fresh(&logger, 0);
    EXPECT_EQ("TaviTcpSocket::connect(): Socket not yet created.", textOf([&] { fresh.connect("localhost", 1, 10); }));
    EXPECT_EQ("TaviTcpSocket::bindAndListen(): Socket not yet created.",
              textOf([&] { fresh.bindAndListen(7100, 7163, false); }));
    EXPECT_EQ("TaviTcpSocket::accept(): Socket must be a server socket (call bindAndListen() before accepting "
              "connections).",
              textOf([&] { fresh.accept(); }));
    ASSERT_EQ(E_ok, fresh.create());
    EXPECT_EQ("TaviTcpSocket::create(): Socket was already created.", textOf([&] { fresh.create(); }));
    EXPECT_EQ("TaviTcpSocket::bindAndListen(): Invalid ports specified",
              textOf([&] { fresh.bindAndListen(0, 7163, false); }));
    EXPECT_EQ("TaviTcpSocket::bindAndListen(): Invalid ports specified",
              textOf([&] { fresh.bindAndListen(7101, 7100, false); }));
    ASSERT_EQ(E_ok, fresh.connect("127.0.0.1", listener.getLocalPort(), 5000));
    EXPECT_EQ("TaviTcpSocket::connect(): Socket already connected.",
              textOf([&] { fresh.connect("127.0.0.1", listener.getLocalPort(), 10); }));
}

TEST_F(TaviTcpSocketTest, CloseTraceAppearsAboveLevelTwo)
{
    TaviTcpSocket socket(&logger, 3);
    ASSERT_EQ(E_ok, socket.create());
    // Capturing starts after create(), so the comparison covers what close() prints and nothing
    // else.
    testing::internal::CaptureStdout();
    socket.close();
    EXPECT_EQ("test.socket:Info:TaviTcpSocket::close()\n", testing::internal::GetCapturedStdout());
}

TEST_F(TaviTcpSocketTest, SetWaitsForActivityOrAWakeUp)
{
    TaviTcpSocketSet set(&logger, 0);
    set.addSocket(&listener);
    // Adding the same socket twice counts once.
    set.addSocket(&listener);
    EXPECT_EQ(1u, set.size());
    EXPECT_EQ(E_timeout, set.waitForEvent(0));

    // The wake-up may come before the wait begins or during it. Either must end the wait, which
    // has no timeout and would otherwise hang.
    std::thread waker([&set] { set.stopWaitForEvent(); });
    EXPECT_EQ(E_ok, set.waitForEvent(TaviTcpSocketSet::kInfinite));
    waker.join();

    WirePeer peer(listener.getLocalPort());
    EXPECT_EQ(E_ok, set.waitForEvent(5000)) << "an incoming connection ends the wait";
    std::unique_ptr<TaviTcpSocket> socket = listener.accept();
    ASSERT_TRUE(socket);
    set.removeSocket(&listener);
    set.addSocket(socket.get());
    // An open connection without incoming data does not end a wait; being ready to send is not an
    // event here.
    EXPECT_EQ(E_timeout, set.waitForEvent(0));
    peer.send("x");
    EXPECT_EQ(E_ok, set.waitForEvent(5000)) << "data ends the wait";
}

TEST_F(TaviTcpSocketTest, SetTracesItsWaitsAtLevelThree)
{
    TaviTcpSocketSet set(&logger, 3);
    testing::internal::CaptureStdout();
    // The wake-up comes before any wait and is remembered: the first wait returns at once because
    // of it. It is also used up by that wait, so the second one times out.
    set.stopWaitForEvent();
    set.waitForEvent(0);
    EXPECT_EQ(set.waitForEvent(0), E_timeout);
    EXPECT_EQ("test.socket:Info:TaviTcpSocketSet::stopWaitForEvent()\n"
              "test.socket:Info:TaviTcpSocketSet::waitForEvent(): configuring WSAWaitForMultipleEvents()\n"
              "test.socket:Info:TaviTcpSocketSet::waitForEvent(): WSAWaitForMultipleEvents() done. index=0)\n"
              "test.socket:Info:TaviTcpSocketSet::waitForEvent(): woken up by stopWaitForEvent()\n"
              "test.socket:Info:TaviTcpSocketSet::waitForEvent(): configuring WSAWaitForMultipleEvents()\n"
              "test.socket:Info:TaviTcpSocketSet::waitForEvent(): E_timeout\n",
              testing::internal::GetCapturedStdout());
}

}  // namespace socket_test
}  // namespace
}  // namespace impl
}  // namespace tavi
