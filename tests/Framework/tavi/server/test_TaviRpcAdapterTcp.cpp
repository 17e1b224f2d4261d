#include "Framework/tavi/TaviErrorCode.h"
#include "Framework/tavi/TaviIncomingRequest.h"
#include "Framework/tavi/TaviLogger.h"
#include "Framework/tavi/TaviU64JsonWriter.h"
#include "Framework/tavi/instance/TaviInstance.h"
#include "Framework/tavi/server/TaviEventThread.h"
#include "Framework/tavi/server/TaviRpcAdapterTcp.h"
#include "Framework/tavi/server/TaviTcpSocket.h"
#include "Framework/tavi/server/TaviTcpSocketSet.h"

#include "support/FakeGlobalInstance.h"
#include "support/TaviTestMessages.h"
#include "support/WirePeer.h"
#include "support/WireTestServer.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>

namespace tavi {
namespace impl {
namespace {
namespace adapter_test {

using namespace std::chrono_literals;
using q0lyn::jsonText;
using q0lyn::jsonWords;
using q0lyn::parseReply;
using q0lyn::TaviTestReply;
using test::FakeGlobalInstance;
using test::RecordingSink;
using test::WirePeer;
using test::WireTestServer;
using Words = std::vector<uint64_t>;

constexpr char const kOk[] = "TaviRpc/1.0 200 OK\r\nSupported-Formats: TaviU64Json, TaviJson, JsonRpcOverHttp\r\n\r\n";
constexpr char const kConnect[] = "CONNECT / TaviRpc/1.0\r\nSupported-Formats: TaviU64Json, TaviJson\r\n\r\n";
constexpr char const kConnectJson[] = "CONNECT / TaviRpc/1.0\r\nSupported-Formats: TaviJson\r\n\r\n";
constexpr char const kLogPrefix[] = "framework.TcpServer:Error:";

std::string registerText(uint64_t id, char const* name, char const* extra = "")
{
    return "{\"jsonrpc\":\"2.0\",\"id\":" + std::to_string(id) +
           ",\"method\":\"instanceRegistry_registerInstance\",\"params\":{\"instId\":0,\"instName\":\"" + name +
           "\",\"channelId\":99,\"uniquify\":true" + extra + "}}";
}

std::string pingText(uint64_t id, uint64_t dest, std::string const& payload)
{
    return "{\"jsonrpc\":\"2.0\",\"id\":" + std::to_string(id) +
           ",\"method\":\"instance_ping\",\"params\":{\"instId\":" + std::to_string(dest) + ",\"payload\":" + payload +
           "}}";
}

uint64_t requestId(uint64_t caller, uint64_t counter)
{
    return caller << 32 | counter;
}

// The adapter between a raw peer and the fake global instance, served by a
// small event loop, with one in-process instance ("test.target") to call.
struct TaviRpcAdapterTcpTest : testing::Test
{
    void SetUp() override
    {
        target.reset(new q0lyn::TaviInstance(&fake, "test.target", 0));
        targetId = target->getInstId();
    }
    void TearDown() override
    {
        server.reset();
        target.reset();
    }
    void start(std::function<void(TaviRpcAdapterTcp&)> configure = {})
    {
        server.reset(new WireTestServer(&fake, std::move(configure)));
    }
    std::unique_ptr<WirePeer> connect(char const* request = kConnect)
    {
        std::unique_ptr<WirePeer> peer(new WirePeer(server->port()));
        peer->send(request);
        EXPECT_EQ(kOk, peer->receiveHeader());
        return peer;
    }
    TaviTestReply call(WirePeer& peer, std::string const& json)
    {
        peer.send(WirePeer::u64JsonFrame(jsonWords(json)));
        return parseReply(peer.receiveU64Json());
    }
    // Registers `name` through the peer; its instance id.
    uint64_t registerPeer(WirePeer& peer, char const* name)
    {
        const TaviTestReply reply = call(peer, registerText(1, name));
        EXPECT_EQ(0, reply.code) << reply.message;
        const uint64_t id = fake.findInstance(name);
        EXPECT_NE(~0ull, id);
        return id;
    }

    FakeGlobalInstance fake;
    std::unique_ptr<q0lyn::TaviInstance> target;
    uint64_t targetId = 0;
    std::unique_ptr<WireTestServer> server;
};

TEST_F(TaviRpcAdapterTcpTest, HandshakeRepliesOverLoopback)
{
    struct Case
    {
        char const* label;
        std::string request;
        char const* reply;
        bool closes;
    };
    Case const cases[] = {
        {"accepted", kConnect, kOk, false},
        {"accepted, TaviJson only", kConnectJson, kOk, false},
        {"method other than CONNECT", "PUT / HTTP/1.1\r\n\r\n",
         "TaviRpc/1.0 405 Method Not Allowed (please specify CONNECT)\r\nAllow: CONNECT\r\n\r\n", true},
        {"path other than /", "CONNECT /x TaviRpc/1.0\r\nSupported-Formats: TaviU64Json\r\n\r\n",
         "TaviRpc/1.0 404 Not found (please always specify '/' as path)\r\n\r\n", true},
        {"no common format", "CONNECT / TaviRpc/1.0\r\nSupported-Formats: taviu64json\r\n\r\n",
         "TaviRpc/1.0 501 Not implemented (server does not support any of the formats supported by the "
         "client)\r\n\r\n",
         true},
        {"WebSocket upgrade",
         "GET / HTTP/1.1\r\nUpgrade: websocket\r\nSec-WebSocket-Key: dGhlIHNhbXBsZQ==\r\n"
         "Sec-WebSocket-Protocol: TaviU64Json\r\n\r\n",
         "TaviRpc/1.0 501 Not implemented (server does not support any of the formats supported by the "
         "client)\r\n\r\n",
         true},
        {"garbage before any handshake", std::string("\x00\x01junk\r\n\r\nCONNECT / TaviRpc/1.0\r\n\r\n", 35),
         "TaviRpc/1.0 400 Bad Request (invalid start-line)\r\n\r\n", true},
    };
    start();
    for (Case const& c : cases) {
        SCOPED_TRACE(c.label);
        WirePeer peer(server->port());
        peer.send(c.request);
        EXPECT_EQ(c.reply, peer.receiveHeader());
        EXPECT_EQ(c.closes, peer.waitForClose(c.closes ? 10s : 100ms));
    }
}

TEST_F(TaviRpcAdapterTcpTest, HandshakeThatNeverEndsIsClosedWithALogLine)
{
    start();
    WirePeer peer(server->port());
    testing::internal::CaptureStdout();
    peer.send("CONNECT / TaviRpc/1.0\r\n" + std::string(70000, 'x'));
    EXPECT_TRUE(peer.waitForClose());
    server->waitForOpen(0);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, log.find(std::string(kLogPrefix) +
                                          "TaviRpcAdapterTcp::tryToEstablishConnectionFromServerSide(): handshake "
                                          "header longer than 65536 bytes from 127.0.0.1:"))
        << log;
}

TEST_F(TaviRpcAdapterTcpTest, RegistrationIsBoundToTheConnectionAndCallsReachInstances)
{
    start();
    std::unique_ptr<WirePeer> peer = connect();
    const TaviTestReply registered = call(*peer, registerText(1, "client.dbg"));
    ASSERT_EQ(0, registered.code) << registered.message;
    const uint64_t clientId = fake.findInstance("client.dbg");
    EXPECT_EQ("{\"instId\":" + std::to_string(clientId) + ",\"instName\":\"client.dbg\"}", registered.result);

    // The request that reached instance 0 names this connection's channel,
    // whatever the peer wrote, and has lost the peer's own instId.
    const Words delivered = fake.waitForMessage([](Words const& w) {
        const std::string text = jsonText(w);
        return text.find("instanceRegistry_registerInstance") != std::string::npos &&
               text.find("client.dbg") != std::string::npos;
    });
    q0lyn::TaviIncomingRequest request(delivered.data(), delivered.size());
    EXPECT_EQ(1u, request.getRequestId());
    std::vector<std::string> names;
    std::string name;
    q0lyn::TaviValue value;
    uint64_t channelId = 0;
    request.getParams().rewind();
    while (request.getParams().nextMember(name, value)) {
        names.push_back(name);
        if (name == "channelId")
            channelId = value.getNumberWord();
        if (name == "instId") {
            EXPECT_EQ(0u, value.getNumberWord());
        }
    }
    EXPECT_EQ((std::vector<std::string>{"instId", "instName", "channelId", "uniquify"}), names);
    EXPECT_NE(99u, channelId);
    // Instance 0 sees the peer, not the process, as the one that asked.
    std::vector<std::string> origins;
    for (size_t i = 0; i < fake.messages().size(); ++i) {
        if (jsonText(fake.messages()[i]).find("client.dbg") != std::string::npos)
            origins.push_back(fake.origins()[i]);
    }
    ASSERT_EQ(1u, origins.size());
    EXPECT_EQ(0u, origins[0].rfind("loopback 127.0.0.1:", 0)) << origins[0];
    EXPECT_TRUE(fake.isInstanceOnChannel(clientId, channelId));

    const TaviTestReply pong = call(*peer, pingText(requestId(clientId, 2), targetId, "\"hi\""));
    EXPECT_EQ(0, pong.code) << pong.message;
    EXPECT_EQ("\"hi\"", pong.result);

    std::unique_ptr<WirePeer> second = connect();
    EXPECT_EQ(0, call(*second, registerText(1, "client.dbg")).code);
    EXPECT_NE(~0ull, fake.findInstance("client.dbg_1"));

    peer->close();
    EXPECT_TRUE(server->waitForOpen(1));
    EXPECT_EQ(std::vector<std::string>{"client.dbg"}, fake.removed());
}

TEST_F(TaviRpcAdapterTcpTest, TaviJsonFramingAndIntegersAsObjects)
{
    start();
    std::unique_ptr<WirePeer> peer = connect(kConnectJson);
    peer->send(WirePeer::taviJsonFrame(registerText(1, "client.json", ",\"__sendIntegersAsObjects\":true")));
    const std::string registered = peer->receiveTaviJson();
    const uint64_t clientId = fake.findInstance("client.json");
    EXPECT_EQ(0, parseReply(jsonWords(registered)).code) << registered;

    peer->send(WirePeer::taviJsonFrame(pingText(requestId(clientId, 2), targetId, "4294967296")));
    const std::string pong = peer->receiveTaviJson();
    EXPECT_NE(std::string::npos, pong.find("\"result\":{\"__TaviU64H\":1,\"__Tavi64L\":0}")) << pong;
    EXPECT_EQ("4294967296", parseReply(jsonWords(pong)).result);
}

TEST_F(TaviRpcAdapterTcpTest, HttpPostIsAnsweredWithHttp200)
{
    start();
    WirePeer peer(server->port());
    peer.send(WirePeer::httpPost(registerText(1, "client.http")));
    std::string reply = peer.receiveHttp();
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/json-rpc\r\nContent-Length: ";
    ASSERT_EQ(0u, reply.find(head)) << reply;
    const size_t bodyAt = reply.find("\r\n\r\n") + 4;
    EXPECT_EQ(std::to_string(reply.size() - bodyAt),
              reply.substr(head.size(), reply.find('\r', head.size()) - head.size()));
    EXPECT_EQ(0, parseReply(jsonWords(reply.substr(bodyAt))).code) << reply;

    const uint64_t clientId = fake.findInstance("client.http");
    peer.send(WirePeer::httpPost(pingText(requestId(clientId, 2), targetId, "[1,2]")));
    reply = peer.receiveHttp();
    ASSERT_EQ(0u, reply.find(head)) << reply;
    EXPECT_EQ("[1,2]", parseReply(jsonWords(reply.substr(reply.find("\r\n\r\n") + 4))).result);
}

TEST_F(TaviRpcAdapterTcpTest, HostilePeersLeaveTheServerServing)
{
    struct Case
    {
        char const* label;
        std::string bytes;     // after the handshake
        bool closeAfterwards;  // the peer goes away instead of pinging
    };
    std::string oversized = "TaviU64Json:";
    oversized += std::string("\xf0\xff\xff\xff", 4);
    std::string truncated = WirePeer::u64JsonFrame(jsonWords(pingText(1, 2, "\"x\"")));
    truncated.resize(truncated.size() / 2);
    Case const cases[] = {
        {"oversized frame length", oversized + "rest of it", false},
        {"deeply nested JSON", WirePeer::taviJsonFrame(std::string(100000, '[')), false},
        {"garbage between frames", std::string(5000, '\xff'), false},
        {"truncated frame, then gone", truncated, true},
    };
    start();
    testing::internal::CaptureStdout();
    for (Case const& c : cases) {
        SCOPED_TRACE(c.label);
        std::unique_ptr<WirePeer> peer = connect();
        const uint64_t clientId = registerPeer(*peer, c.label);
        peer->send(c.bytes);
        if (c.closeAfterwards) {
            peer->close();
            EXPECT_TRUE(server->waitForOpen(0));
        } else {
            EXPECT_EQ("\"still here\"",
                      call(*peer, pingText(requestId(clientId, 2), targetId, "\"still here\"")).result);
        }
    }
    // A peer sending one byte at a time, handshake included.
    WirePeer slow(server->port());
    slow.sendByteByByte(kConnect);
    EXPECT_EQ(kOk, slow.receiveHeader());
    slow.sendByteByByte(WirePeer::u64JsonFrame(jsonWords(registerText(1, "client.slow"))));
    EXPECT_EQ(0, parseReply(slow.receiveU64Json()).code);
    const uint64_t slowId = fake.findInstance("client.slow");
    slow.sendByteByByte(WirePeer::taviJsonFrame(pingText(requestId(slowId, 2), targetId, "\"slowly\"")));
    EXPECT_EQ("\"slowly\"", parseReply(slow.receiveU64Json()).result);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, log.find("Received message of with implausible size (4294967280). Ignoring.\n"));
    EXPECT_NE(std::string::npos, log.find("TaviJson: Error while parsing JSON:\narrays and objects nested too deeply"));
}

TEST_F(TaviRpcAdapterTcpTest, MalformedMessagesAreAnsweredOrDroppedWithALogLine)
{
    start();
    std::unique_ptr<WirePeer> peer = connect();
    const uint64_t clientId = registerPeer(*peer, "client.dbg");
    testing::internal::CaptureStdout();

    // A request that claims more words than its frame holds.
    Words claimsMore = jsonWords(pingText(requestId(clientId, 2), targetId, "1"));
    claimsMore[0] += 100;
    peer->send(WirePeer::u64JsonFrame(claimsMore));
    TaviTestReply reply = parseReply(peer->receiveU64Json());
    EXPECT_EQ(q0lyn::E_malformatted_request, reply.code);
    EXPECT_EQ("Received malformatted request. Expecting optional id (NumberU64), mandatory method (String), "
              "optional params (Object).",
              reply.message);

    // A request whose method is a number.
    Words numberMethod = jsonWords(pingText(requestId(clientId, 3), targetId, "1"));
    numberMethod[3] = 5;
    peer->send(WirePeer::u64JsonFrame(numberMethod));
    reply = parseReply(peer->receiveU64Json());
    EXPECT_EQ(q0lyn::E_malformatted_request, reply.code);

    // A registration sent as a notification, a number instead of a message,
    // and a notification without a method: dropped.
    peer->send(WirePeer::taviJsonFrame(
        R"({"jsonrpc":"2.0","method":"instanceRegistry_registerInstance","params":{"instId":0,"instName":"ghost"}})"));
    peer->send(WirePeer::u64JsonFrame({5, 6, 7}));
    Words noMethod = jsonWords(R"({"jsonrpc":"2.0","method":"x","params":{"instId":2}})");
    noMethod[3] = 5;
    peer->send(WirePeer::u64JsonFrame(noMethod));
    EXPECT_EQ("\"after\"", call(*peer, pingText(requestId(clientId, 4), targetId, "\"after\"")).result);
    EXPECT_EQ(~0ull, fake.findInstance("ghost"));
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos,
              log.find(std::string(kLogPrefix) + "TaviRpcAdapterTcp::handleIncomingMessage(): Dropping "
                                                 "instanceRegistry_registerInstance sent as a notification.\n"))
        << log;
    EXPECT_NE(std::string::npos,
              log.find(std::string(kLogPrefix) +
                       "TaviRpcAdapterTcp::handleIncomingMessage(): Ignoring malformatted message.\n"));
    EXPECT_NE(std::string::npos, log.find(std::string(kLogPrefix) +
                                          "TaviRpcAdapterTcp::handleIncomingMessage(): Dropping message that could "
                                          "not be delivered: Received malformatted request."));
}

TEST_F(TaviRpcAdapterTcpTest, PeerSpeaksOnlyForInstancesOfItsConnection)
{
    start();
    std::unique_ptr<WirePeer> other = connect();
    const uint64_t otherId = registerPeer(*other, "client.other");
    std::unique_ptr<WirePeer> peer = connect();

    auto refusedText = [](uint64_t caller) {
        return "Request id names caller instance " + std::to_string(caller) +
               ", which is not registered through this connection.";
    };
    // Before the peer has registered: no caller id, and only to instance 0.
    TaviTestReply reply = call(*peer, pingText(requestId(0, 7), targetId, "1"));
    EXPECT_EQ(q0lyn::E_unknown_instance_id, reply.code);
    EXPECT_EQ(refusedText(0), reply.message);
    reply = call(*peer, pingText(requestId(targetId, 8), targetId, "1"));
    EXPECT_EQ(refusedText(targetId), reply.message);
    reply = call(*peer, pingText(requestId(otherId, 9), targetId, "1"));
    EXPECT_EQ(refusedText(otherId), reply.message);
    const uint64_t clientId = registerPeer(*peer, "client.dbg");
    EXPECT_EQ("1", call(*peer, pingText(requestId(clientId, 11), targetId, "1")).result);
    reply = call(*peer, pingText(requestId(0, 12), 0, "1"));
    EXPECT_EQ(refusedText(0), reply.message) << "once registered, the peer speaks through its instances";
}

TEST_F(TaviRpcAdapterTcpTest, ResponseToARequestNotSentOnTheConnectionIsDropped)
{
    start();
    std::unique_ptr<WirePeer> peer = connect();
    const uint64_t clientId = registerPeer(*peer, "client.dbg");
    RecordingSink callerSink;
    const uint64_t callerId = fake.addInstance("test.caller", &callerSink);
    testing::internal::CaptureStdout();

    // A forged answer to a call the caller never made through this connection.
    const uint64_t forged = requestId(callerId, 1);
    peer->send(
        WirePeer::taviJsonFrame("{\"jsonrpc\":\"2.0\",\"id\":" + std::to_string(forged) + ",\"result\":\"forged\"}"));
    EXPECT_EQ("1", call(*peer, pingText(requestId(clientId, 2), targetId, "1")).result);
    const std::string log = testing::internal::GetCapturedStdout();
    char hex[32];
    std::snprintf(hex, sizeof hex, "%llx", static_cast<unsigned long long>(forged));
    EXPECT_NE(std::string::npos, log.find(std::string(kLogPrefix) +
                                          "TaviRpcAdapterTcp::handleIncomingMessage(): Dropping response "
                                          "(requestId=0x" +
                                          hex + "): no such request was sent on this connection.\n"))
        << log;
    EXPECT_TRUE(callerSink.messages().empty());
}

TEST_F(TaviRpcAdapterTcpTest, LostConnectionAnswersEveryRequestInFlight)
{
    start();
    std::unique_ptr<WirePeer> peer = connect();
    const uint64_t clientId = registerPeer(*peer, "client.dbg");
    RecordingSink callerSink;
    const uint64_t callerId = fake.addInstance("test.caller", &callerSink);

    for (uint64_t n : {1, 2}) {
        q0lyn::TaviU64JsonWriter words;
        q0lyn::TaviU64JsonRequestWriter request;
        request.beginRequest(words, "client_function", clientId);
        request.setNotification(false);
        request.finish();
        words[1] = requestId(callerId, n);
        fake.taviHandleMessage(words.data());
        const Words received = peer->receiveU64Json();
        ASSERT_EQ(words.toVector(), received);
    }
    // The peer answers the first and goes away.
    peer->send(WirePeer::taviJsonFrame("{\"jsonrpc\":\"2.0\",\"id\":" + std::to_string(requestId(callerId, 1)) +
                                       ",\"result\":\"done\"}"));
    ASSERT_TRUE(callerSink.waitForCount(1));
    peer->close();
    ASSERT_TRUE(callerSink.waitForCount(2));
    EXPECT_TRUE(server->waitForOpen(0));

    const std::vector<Words> answers = callerSink.messages();
    ASSERT_EQ(2u, answers.size());
    EXPECT_EQ("\"done\"", parseReply(answers[0]).result);
    const TaviTestReply lost = parseReply(answers[1]);
    EXPECT_EQ(q0lyn::E_not_connected, lost.code);
    char hex[32];
    std::snprintf(hex, sizeof hex, "%llx", static_cast<unsigned long long>(requestId(callerId, 2)));
    EXPECT_EQ("Connection lost while waiting for a response (requestId=0x" + std::string(hex) +
                  ", callerInstId=" + std::to_string(callerId) + ")",
              lost.message);
    EXPECT_EQ(requestId(callerId, 2), answers[1][1]);
    EXPECT_EQ(callerId, answers[1][2]);
    EXPECT_EQ(std::vector<std::string>{"client.dbg"}, fake.removed());
}

TEST_F(TaviRpcAdapterTcpTest, NoSenderWaitsForAPeerThatNeverReads)
{
    // Neither a thread that serves connections nor a thread of its own (the
    // simulation thread, which answers every peer) waits for a peer that
    // reads nothing: each send returns with the excess queued. The
    // connection's step holds back and gives the peer up after the throttle
    // time-out; a queue that grows beyond its bound gives it up at once.
    struct Case
    {
        char const* label;
        bool serving;
        bool beyondBound;
    };
    Case const cases[] = {
        {"a thread of its own, the time-out", false, false},
        {"a serving thread, the time-out", true, false},
        {"a thread of its own, the bound", false, true},
        {"a serving thread, the bound", true, true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.label);
        start([&c](TaviRpcAdapterTcp& made) {
            made.setSendBufferLimit(64 * 1024);
            // Far off where only the bound may close the connection.
            made.setThrottleTimeoutMs(c.beyondBound ? 60000 : 10000);
        });
        std::unique_ptr<WirePeer> peer = connect();
        const uint64_t clientId = registerPeer(*peer, "client.deaf");
        const size_t removedBefore = fake.removed().size();

        q0lyn::TaviU64JsonWriter words;
        q0lyn::TaviU64JsonRequestWriter notification;
        notification.beginRequest(words, "ec_bulk", clientId);
        notification.params().member(q0lyn::TaviU64JsonKey("data")).writeString(std::string(1 << 20, 'd'));
        notification.finish();
        testing::internal::CaptureStdout();
        std::unique_ptr<TaviEventThread::ServingScope> scope;
        if (c.serving)
            scope.reset(new TaviEventThread::ServingScope);
        bool openAfterSending = true;
        if (!c.beyondBound) {
            // More than the system's socket buffers take, well within the
            // bound: every send returns, the connection still open (the
            // time-out is still far off).
            for (int i = 0; i < 16; ++i)
                fake.taviHandleMessage(words.data());
            openAfterSending = fake.findInstance("client.deaf") != ~0ull;
        } else {
            // 1 MiB a send: the bound of 32 MiB beyond the limit is passed
            // within 40 sends, each of which returns; the connection is
            // given up long before its time-out.
            for (int i = 0; i < 40 && fake.findInstance("client.deaf") != ~0ull; ++i)
                fake.taviHandleMessage(words.data());
        }
        scope.reset();
        bool const closed = server->waitForOpen(0, std::chrono::seconds(30));
        // Read before any expectation: a failure's text would go into the capture.
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(openAfterSending) << log;
        EXPECT_TRUE(closed) << log;
        EXPECT_NE(std::string::npos, log.find(std::string(kLogPrefix) + "TaviRpcAdapterTcp: pendingSendDataSize ("))
            << log;
        if (c.beyondBound)
            EXPECT_NE(std::string::npos,
                      log.find(") exceeds limit 65536 by more than 33554432 bytes, closing connection to 127.0.0.1:"))
                << log;
        else
            EXPECT_NE(std::string::npos, log.find(") still exceeds limit 65536 after ")) << log;
        ASSERT_EQ(removedBefore + 1, fake.removed().size());
        EXPECT_EQ("client.deaf", fake.removed().back());
        server.reset();
    }
}

// The adapter driven by hand, without an event loop.
struct AdapterByHand : testing::Test
{
    void SetUp() override
    {
        ASSERT_EQ(q0lyn::E_ok, listener.create());
        ASSERT_EQ(q0lyn::E_ok, listener.bindAndListen(29100, 29999, false));
        set.addSocket(&listener);
    }
    std::unique_ptr<TaviTcpSocket> acceptOne()
    {
        for (int i = 0; i < 100; ++i) {
            if (std::unique_ptr<TaviTcpSocket> socket = listener.accept())
                return socket;
            set.waitForEvent(100);
        }
        return nullptr;
    }

    q0lyn::TaviLogger logger{"framework.TcpServer"};
    FakeGlobalInstance fake;
    TaviTcpSocket listener{&logger, 0};
    TaviTcpSocketSet set{&logger, 0};
};

TEST_F(AdapterByHand, RequestToALostConnectionIsAnsweredAtOnce)
{
    WirePeer peer(listener.getLocalPort());
    std::unique_ptr<TaviTcpSocket> socket = acceptOne();
    ASSERT_TRUE(socket);
    TaviRpcAdapterTcp adapter(&logger);
    ASSERT_EQ(q0lyn::E_ok, adapter.attachServerSocket(socket.get(), &set, &fake, 0));
    EXPECT_EQ(TaviRpcAdapterTcp::Handshaking, adapter.getState());
    EXPECT_EQ(TaviRpcAdapterTcp::Server, adapter.getRole());
    peer.close();
    for (int i = 0; i < 100 && !adapter.isClosed(); ++i) {
        set.waitForEvent(100);
        adapter.processEventsServer();
    }
    EXPECT_EQ(TaviRpcAdapterTcp::Disconnected, adapter.getState());

    RecordingSink callerSink;
    const uint64_t callerId = fake.addInstance("test.caller", &callerSink);
    const Words request = jsonWords(pingText(requestId(callerId, 1), 9, "1"));
    adapter.taviHandleMessage(request.data());
    ASSERT_EQ(1u, callerSink.messages().size());
    const TaviTestReply reply = parseReply(callerSink.messages()[0]);
    EXPECT_EQ(q0lyn::E_not_connected, reply.code);
    EXPECT_EQ("Tavi TCP client/server is not connected to a server/client.", reply.message);
    EXPECT_EQ(0u, socket->getPendingSendDataSize());
    EXPECT_EQ(0u, adapter.getInFlightRequestCount());
}

TEST_F(AdapterByHand, UnconnectedSocketIsNotAttached)
{
    TaviTcpSocket socket(&logger, 0);
    TaviRpcAdapterTcp adapter(&logger);
    EXPECT_EQ(q0lyn::E_socket_error, adapter.attachServerSocket(&socket, &set, &fake, 0));
    EXPECT_EQ(0u, fake.channelCount());
    std::string error;
    EXPECT_EQ(q0lyn::E_socket_error, adapter.handshakeClient(error, 100));
    EXPECT_EQ("Not connected.", error);
}

TEST_F(AdapterByHand, ClientHandshakeWithOurServerTimeoutAndRefusal)
{
    struct Case
    {
        char const* label;
        char const* reply;  // null: no reply at all
        int32_t result;
        char const* error;
    };
    Case const cases[] = {
        {"accepted", kOk, q0lyn::E_ok, ""},
        {"refused", "TaviRpc/1.0 404 Not found (please always specify '/' as path)\r\n\r\n", q0lyn::E_not_compatible,
         "TaviRpc/1.0 404 Not found (please always specify '/' as path)"},
        {"no answer", nullptr, q0lyn::E_timeout, "Timeout during handshake with server: No response for 300 ms."},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.label);
        // The server's side: reads the CONNECT and answers as the case says.
        std::string connectSeen;
        std::thread serverSide([&] {
            std::unique_ptr<TaviTcpSocket> accepted = acceptOne();
            TaviTcpSocketSet waiting(nullptr, 0);
            waiting.addSocket(accepted.get());
            while (accepted->peekPendingReceivedData().find("\r\n\r\n") == std::string::npos) {
                waiting.waitForEvent(1000);
                accepted->sendReceive();
            }
            connectSeen = accepted->peekPendingReceivedData();
            if (c.reply != nullptr) {
                accepted->appendPendingSendData(c.reply);
                accepted->sendPendingData();
            }
            std::this_thread::sleep_for(400ms);
        });
        TaviTcpSocket client(&logger, 0);
        ASSERT_EQ(q0lyn::E_ok, client.create());
        ASSERT_EQ(q0lyn::E_ok, client.connect("127.0.0.1", listener.getLocalPort(), 5000));
        TaviRpcAdapterTcp adapter(&logger);
        ASSERT_EQ(q0lyn::E_ok, adapter.attachClientSocket(&client, nullptr, &fake, 0));
        EXPECT_EQ(TaviRpcAdapterTcp::Disconnected, adapter.getState());
        std::string error;
        EXPECT_EQ(c.result, adapter.handshakeClient(error, 300));
        serverSide.join();
        EXPECT_EQ("CONNECT / TaviRpc/1.0\r\nSupported-Formats: TaviU64Json, TaviJson\r\n\r\n", connectSeen);
        EXPECT_EQ(c.error, error);
        EXPECT_EQ(c.result == q0lyn::E_ok ? TaviRpcAdapterTcp::Connected : TaviRpcAdapterTcp::Disconnected,
                  adapter.getState());
    }
}

}  // namespace adapter_test
}  // namespace
}  // namespace impl
}  // namespace tavi
