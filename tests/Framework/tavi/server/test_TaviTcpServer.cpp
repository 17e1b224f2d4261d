/*
 * Starts TaviTcpServer from connection specs and talks to it over real sockets, as a debugger
 * would. The first tests create a server directly and check which specs it refuses, where it
 * listens and what it logs. The fixture starts one through tcpServer_start on a global instance;
 * WirePeer clients then do the handshake, register and exchange requests, also while the server is
 * being stopped. The last test uses up the file descriptors of a child process. A client has to
 * register before it can name itself as a caller, since request ids carry the caller's instance id
 * in their upper 32 bits.
 */
#include "Framework/tavi/TaviErrorCode.h"
#include "Framework/tavi/TaviErrorException.h"
#include "Framework/tavi/TaviIncomingRequest.h"
#include "Framework/tavi/TaviOutgoingRequest.h"
#include "Framework/tavi/instance/TaviInstance.h"
#include "Framework/tavi/server/TaviGlobalInstance.h"
#include "Framework/tavi/server/TaviTcpServer.h"
#include "Framework/tavi/server/TaviTcpSocket.h"

#include "support/GlobalTestSupport.h"
#include "support/ServerTestSupport.h"
#include "support/TaviTestMessages.h"
#include "support/WirePeer.h"
#include "tests/support/ChildProcess.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tavi {
namespace impl {
namespace {
namespace tcp_server_test {

using namespace std::chrono_literals;
using q0lyn::callJson;
using q0lyn::jsonWords;
using q0lyn::parseReply;
using q0lyn::RegistryObserver;
using q0lyn::TaviGlobalInstance;
using q0lyn::TaviInstance;
using q0lyn::TaviTestReply;
using test::hexText;
using test::PendingCall;
using test::requestText;
using test::ScopedEnv;
using test::waitUntil;
using test::WirePeer;

constexpr char const kOk[] = "TaviRpc/1.0 200 OK\r\nSupported-Formats: TaviU64Json, TaviJson, JsonRpcOverHttp\r\n\r\n";
// What a debugger sends first. The empty line ends the header, and the server answers with kOk
// before framed messages are exchanged.
constexpr char const kConnect[] = "CONNECT / TaviRpc/1.0\r\nSupported-Formats: TaviU64Json, TaviJson\r\n\r\n";
// Far from the default ports, so that these tests leave those to a real server.
constexpr char const kTestRange[] = "tcpserver,port=28100,endport=28999";
// The same limits as in kTestRange, as numbers for range checks and for startServer; change them
// together.
constexpr uint16_t kFirstTestPort = 28100;
constexpr uint16_t kLastTestPort = 28999;

// ---- Connection specs ----

struct SpecError
{
    // A null text means that only the code is compared.
    char const* spec;
    int32_t code;
    char const* text;
};

class TaviTcpServerSpecErrors : public testing::TestWithParam<SpecError>
{};

// startServerWithSpec reports a bad spec by throwing, so the line after it is reached only if the
// spec was accepted. Whatever the cause, the failed start must leave the server not running and
// without connections.
TEST_P(TaviTcpServerSpecErrors, NameTheirCause)
{
    TaviGlobalInstance global;
    TaviTcpServer server(&global);
    try {
        server.startServerWithSpec(GetParam().spec);
        ADD_FAILURE() << "no error";
    } catch (q0lyn::TaviErrorException const& e) {
        EXPECT_EQ(GetParam().code, e.getErrorCode());
        if (GetParam().text != nullptr) {
            EXPECT_EQ(GetParam().text, e.getMessage());
        }
    }
    EXPECT_FALSE(server.isRunning());
    EXPECT_EQ(0u, server.getConnectionCount());
}

// Some cases pin down less obvious rules. "help" wins even beside a valid tcpserver spec. Unused
// parameters are listed in sorted order, alpha before zeta, although zeta was given first. A name
// of only a blank counts as empty. "1x" is a syntax error, but "64k" is a number: it must mean 64
// * 1024 = 65536, one above the limit, since 64000 would be in range. Port 0 passes the check for
// 0..65535 and is refused only when the socket is to be bound.
INSTANTIATE_TEST_SUITE_P(
    Specs, TaviTcpServerSpecErrors,
    testing::Values(
        SpecError{"help", q0lyn::E_help_message,
                  "Supported connection types:\ntcpserver[,port=PORT][,endport=ENDPORT][,allowRemote]\n  Start TCP "
                  "server on the first free port in the range [PORT..ENDPORT]. Default for PORT is 7100. Default for "
                  "ENDPORT is PORT + 63. Only local connections are allowed, unless allowRemote is "
                  "specified.\n\nsocketfd=FD\n  Use socket file descriptor FD as an established UNIX domain socket "
                  "connection.\n\nGeneral parameters:\n  verbose=N: Increase verbose level of TaviTcpServer to level "
                  "N (0..3).\n"},
        SpecError{"tcpserver,port=7200,help", q0lyn::E_help_message, nullptr},
        SpecError{"", q0lyn::E_not_connected,
                  "Exactly one out of \"tcpserver\", \"socketfd\" and \"help\" must be specified. Specify \"help\" to "
                  "get a list of all supported connection types."},
        SpecError{"tcpserver,socketfd=5", q0lyn::E_not_connected, nullptr},
        SpecError{"tcpserver,prot=8000", q0lyn::E_not_connected,
                  "Error in connection parameters: Unused parameter(s): prot"},
        SpecError{"tcpserver,zeta=1,port=28100,alpha", q0lyn::E_not_connected,
                  "Error in connection parameters: Unused parameter(s): alpha, zeta"},
        SpecError{"tcpserver,port=abc", q0lyn::E_syntax_error, "Parse error in uint value 'abc' of parameter 'port'"},
        SpecError{"tcpserver,endport=1x", q0lyn::E_syntax_error,
                  "Parse error in uint value '1x' of parameter 'endport'"},
        SpecError{"tcpserver,allowRemote=maybe", q0lyn::E_syntax_error,
                  "Parse error in bool value 'maybe' of parameter 'allowRemote'"},
        SpecError{"tcpserver, =3", q0lyn::E_syntax_error,
                  "Parameter name in parameter assignment must not be empy (got ' =3')"},
        SpecError{"tcpserver,port=70000", q0lyn::E_data_size_error, "port out of range [0..65535]"},
        SpecError{"tcpserver,port=28100,endport=64k", q0lyn::E_data_size_error, "port out of range [0..65535]"},
        SpecError{"tcpserver,port=0", q0lyn::E_internal_error,
                  "TaviTcpSocket::bindAndListen(): Invalid ports specified"}));

// Three servers run at once, each keeping its port until the test ends, so a later one has to step
// past the ports of those before it.
TEST(TaviTcpServerSpec, ListensOnTheFirstFreePortOfItsRange)
{
    TaviGlobalInstance global;
    TaviTcpServer first(&global);
    const uint64_t port = first.startServerWithSpec(kTestRange);
    EXPECT_GE(port, kFirstTestPort);
    EXPECT_LE(port, kLastTestPort);
    EXPECT_EQ(port, first.getPort());

    TaviTcpServer second(&global);
    try {
        // The range holds nothing but the port the first server keeps, so there is no free one to
        // move on to and the start must fail.
        second.startServerWithSpec("tcpserver,port=" + std::to_string(port) + ",endport=" + std::to_string(port));
        ADD_FAILURE() << "the taken port was bound again";
    } catch (q0lyn::TaviErrorException const& e) {
        EXPECT_EQ(q0lyn::E_socket_error, e.getErrorCode());
        EXPECT_EQ("Error starting TCP server. Port " + std::to_string(port) + " is in use.", e.getMessage());
    }
    // Hexadecimal; the range ends 63 ports above its start, and the port taken above is skipped.
    const uint64_t next = second.startServerWithSpec("tcpserver,port=0x" + hexText(port));
    EXPECT_GT(next, port);
    EXPECT_LE(next, port + 63);

    TaviTcpServer byDefault(&global);
    // With neither port nor endport the range is 7100..7163. Another program may hold some of
    // these ports, so the range is checked and not an exact number.
    const uint64_t defaultPort = byDefault.startServerWithSpec("tcpserver");
    EXPECT_GE(defaultPort, 7100u);
    EXPECT_LE(defaultPort, 7163u);
}

// A server that other hosts can reach says so, with its port, on the
// standard error stream; a local one says nothing there.
TEST(TaviTcpServerSpec, ListensOnLoopbackOnlyUnlessRemotePeersAreAllowed)
{
    // Remote peers are let in by the spec or by the environment variable; either one is enough.
    // The last case turns it off explicitly in both places.
    struct Case
    {
        char const* extra;
        char const* environment;
        bool reachedFromOtherAddress;
    } const cases[] = {
        {"", nullptr, false},
        {",allowRemote", nullptr, true},
        {"", "1", true},
        {",allowRemote=false", "0", false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(std::string(c.extra) + " TAVI_ALLOW_REMOTE_CONNECTION=" + (c.environment ? c.environment : "-"));
        // Set before the global instance and the server are created, so that it is in place
        // whenever they read it.
        ScopedEnv env("TAVI_ALLOW_REMOTE_CONNECTION", c.environment);
        TaviGlobalInstance global;
        TaviTcpServer server(&global);
        // Capturing only around the start ties the warning to that step. The comparison below is
        // exact, so a local server must leave the text empty.
        testing::internal::CaptureStderr();
        const uint64_t port = server.startServerWithSpec(kTestRange + std::string(c.extra));
        std::string const said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(c.reachedFromOtherAddress
                      ? "Warning: the Tavi server listens on every interface, port " + std::to_string(port) +
                            ": debuggers on other hosts can connect, and the protocol has no "
                            "authentication\n"
                      : std::string(),
                  said);
        // 127.0.0.2 is this host too, but not the address a local-only server binds.
        TaviTcpSocket probe(nullptr, 0);
        ASSERT_EQ(q0lyn::E_ok, probe.create());
        const int32_t code = probe.connect("127.0.0.2", static_cast<uint16_t>(port), 5000);
        EXPECT_EQ(c.reachedFromOtherAddress ? q0lyn::E_ok : q0lyn::E_connection_refused, code);
        TaviTcpSocket local(nullptr, 0);
        ASSERT_EQ(q0lyn::E_ok, local.create());
        EXPECT_EQ(q0lyn::E_ok, local.connect("127.0.0.1", static_cast<uint16_t>(port), 5000));
    }
}

TEST(TaviTcpServerSpec, VerboseLevelRisesButNeverFalls)
{
    // The expected level is the higher of the two settings: 3 from the environment beats 2 from
    // the spec, and 1 from the environment stands when the spec names none.
    struct Case
    {
        char const* environment;
        char const* spec;
        uint32_t level;
    } const cases[] = {
        {nullptr, "tcpserver,verbose=2,port=28100,endport=28999", 2},
        {"3", "tcpserver,verbose=2,port=28100,endport=28999", 3},
        {"1", kTestRange, 1},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.spec);
        ScopedEnv env("TAVI_TCP_SERVER_VERBOSE", c.environment);
        // Capturing begins before the server exists and ends after the inner block has destroyed
        // it, because the "stopping" line is only written when the server goes down.
        testing::internal::CaptureStdout();
        {
            TaviGlobalInstance global;
            TaviTcpServer server(&global);
            server.startServerWithSpec(c.spec);
            EXPECT_EQ(c.level, server.getVerbose());
        }
        const std::string output = testing::internal::GetCapturedStdout();
        EXPECT_NE(std::string::npos, output.find("framework.TcpServer:Info:TaviTcpServer: verbose logging enabled "
                                                 "(level " +
                                                 std::to_string(c.level) + ")\n"))
            << output;
        EXPECT_NE(std::string::npos,
                  output.find("framework.TcpServer:Info:TaviTcpServer: stopping and disconnecting from all clients\n"))
            << output;
    }
}

// ---- Serving debuggers with the global instance ----

/// The global instance serving over TCP, started as the engine starts it:
/// tcpServer_start sent from an instance of the process.
class TaviTcpServerTest : public testing::Test
{
protected:
    // Kept apart from start() so that a test can start the server again after stopping it.
    void SetUp() override { start(); }

    void start()
    {
        // Produces {"connectionSpec":"tcpserver,port=28100,endport=28999"}.
        const TaviTestReply reply = call("tcpServer_start", R"({"connectionSpec":")" + std::string(kTestRange) + "\"}");
        ASSERT_EQ(0, reply.code) << reply.message;
        // The result looks like {"port":28100}; its first 8 characters are {"port": and stoul
        // stops at the closing brace. The port can differ after each start, so connect() has to
        // use this field.
        port = static_cast<uint16_t>(std::stoul(reply.result.substr(8)));
    }
    /// A global function called from inside the process (as instance 0).
    TaviTestReply call(std::string const& method, std::string const& params = std::string())
    {
        return callJson(global.getInstance(), 0, method, params);
    }
    // Returns a peer that is past the handshake but not yet registered. A wrong answer is reported
    // without ending the test.
    std::unique_ptr<WirePeer> connect()
    {
        std::unique_ptr<WirePeer> peer(new WirePeer(port));
        peer->send(kConnect);
        EXPECT_EQ(kOk, peer->receiveHeader());
        return peer;
    }
    // Takes the next message on the connection as the answer, so nothing else may be due on this
    // peer when it is called.
    static TaviTestReply send(WirePeer& peer, std::string const& json)
    {
        peer.send(WirePeer::u64JsonFrame(jsonWords(json)));
        return parseReply(peer.receiveU64Json());
    }
    /// Registers `name` with uniquify; the result object as JSON text.
    static std::string registerPeer(WirePeer& peer, char const* name)
    {
        // Request id 1 names no caller, since the peer gets its instance id only with this reply.
        // If the name is taken, uniquify has the server add a suffix instead of refusing.
        const TaviTestReply reply =
            send(peer, requestText(1, 0, "instanceRegistry_registerInstance",
                                   "\"instName\":\"" + std::string(name) + "\",\"uniquify\":true"));
        EXPECT_EQ(0, reply.code) << reply.message;
        return reply.result;
    }
    static uint64_t idOf(std::string const& registration)
    {
        // The 9 is the length of "instId": with quotes and colon;
        // {"instId":2,"instName":"client.dbg"} gives 2.
        return std::stoull(registration.substr(registration.find("\"instId\":") + 9));
    }

    // A fixture member outlives the locals of a test body, so the callers, observers and peers
    // created there are gone before the global instance is destroyed.
    TaviGlobalInstance global;
    uint16_t port = 0;
};

TEST_F(TaviTcpServerTest, DebuggersRegisterUniquelyAndGetTheProtocolsAnswers)
{
    // Ids are handed out in order of registration and start at 2: 0 addresses the global instance,
    // and 1 is left to the simulation engine even though none is registered here.
    std::unique_ptr<WirePeer> peers[3] = {connect(), connect(), connect()};
    EXPECT_EQ(R"({"instId":2,"instName":"client.dbg"})", registerPeer(*peers[0], "client.dbg"));
    EXPECT_EQ(R"({"instId":3,"instName":"client.dbg_1"})", registerPeer(*peers[1], "client.dbg"));
    EXPECT_EQ(R"({"instId":4,"instName":"client.dbg_2"})", registerPeer(*peers[2], "client.dbg"));

    // In the request ids the upper half is the caller and the lower half a running number: 2ull <<
    // 32 | 2 is 8589934594, request 2 of instance 2.
    struct Case
    {
        std::string request;
        int32_t code;
        char const* expected;  // the message, or for 0 a part of the result
    } const cases[] = {
        {requestText(2ull << 32 | 2, 0, "instance_getProperties"), 0, R"("version":"11.23.1")"},
        {requestText(2ull << 32 | 3, 0, "instance_ping2", R"("payload":"p")"), 0, R"("payload":"p")"},
        {requestText(2ull << 32 | 4, 9, "instance_ping"), 0xE100,
         "unknown instance id in taviHandleMessage(), instance id not registered in instance registry"},
        {requestText(2ull << 32 | 5, 0, "no_such_function"), 0xE110,
         "TaviFunctionDecoder::taviHandleRequest(): Function 'no_such_function' not supported by instance instId=0"},
        {requestText(2ull << 32 | 6, 0, "instanceRegistry_getInstanceInfoByInstId"), 0xE11A,
         "Missing mandatory argument."},
        // Another connection's caller id is not this peer's to use.
        {requestText(3ull << 32 | 7, 0, "instance_ping"), 0xE100,
         "Request id names caller instance 3, which is not registered through this connection."},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.request);
        // All cases go out through the first peer, which owns instance 2. That is why the id
        // naming caller 3 is refused although instance 3 exists.
        const TaviTestReply reply = send(*peers[0], c.request);
        EXPECT_EQ(c.code, reply.code);
        // Results hold further fields, so a part is enough there; error messages have to match
        // completely.
        if (c.code == 0)
            EXPECT_NE(std::string::npos, reply.result.find(c.expected)) << reply.result;
        else
            EXPECT_EQ(c.expected, reply.message);
    }
}

// The peer's instance has left the registry by the time its caller hears
// that the connection is lost; its "removed" event follows.
TEST_F(TaviTcpServerTest, PeerThatClosesWithRequestsInFlightIsRemovedBeforeTheyAreAnswered)
{
    // Created before the peer connects, so that it is already watching when the peer registers and
    // leaves.
    RegistryObserver observer(global, "test.observer");
    TaviInstance caller(&global, "test.caller", TaviInstance::THROW_ON_ERROR);
    std::unique_ptr<WirePeer> peer = connect();
    const uint64_t clientId = idOf(registerPeer(*peer, "client.dbg"));

    PendingCall pending(caller, clientId, "client_wait");
    // Receiving the request at the peer proves that the call is in flight before the connection is
    // closed.
    ASSERT_FALSE(peer->receiveU64Json().empty());
    peer->close();
    const TaviTestReply reply = pending.wait();
    // Checked at once and not with waitUntil: the answer to the pending call has arrived, so the
    // instance must already be gone. Waiting here would hide a wrong order.
    EXPECT_FALSE(global.isRegistered(clientId));
    EXPECT_EQ(q0lyn::E_not_connected, reply.code);
    EXPECT_EQ(pending.connectionLostText(), reply.message);
    const std::string removed = "removed " + std::to_string(clientId) + " client.dbg";
    // The event may come after the answer, so it is awaited. It has to be the last one seen.
    ASSERT_TRUE(waitUntil([&] {
        const std::vector<std::string> events = observer.events();
        return !events.empty() && events.back() == removed;
    }));
}

// Here the stop is called from the test's thread, outside any connection of the server. When it
// returns, the peer must be unregistered and its pending call must get its answer.
TEST_F(TaviTcpServerTest, StoppingAnswersTheRequestsInFlight)
{
    TaviInstance caller(&global, "test.caller", TaviInstance::THROW_ON_ERROR);
    std::unique_ptr<WirePeer> peer = connect();
    const uint64_t clientId = idOf(registerPeer(*peer, "client.dbg"));
    PendingCall pending(caller, clientId, "client_wait");
    ASSERT_FALSE(peer->receiveU64Json().empty());

    EXPECT_EQ("null", call("tcpServer_stop").result);
    const TaviTestReply reply = pending.wait();
    EXPECT_EQ(q0lyn::E_not_connected, reply.code);
    EXPECT_EQ(pending.connectionLostText(), reply.message);
    EXPECT_TRUE(peer->waitForClose());
    EXPECT_FALSE(global.isRegistered(clientId));
    // tcpServer_getPort answers with this code when no server is running.
    EXPECT_EQ(0xE147, call("tcpServer_getPort").code);
}

// The stop arrives over one of the server's own connections, so it is handled
// on the server's event thread, which cannot wait for itself to end.
TEST_F(TaviTcpServerTest, StopSentByAPeerIsAnsweredAndTheServerStartsAgain)
{
    TaviInstance caller(&global, "test.caller", TaviInstance::THROW_ON_ERROR);
    std::unique_ptr<WirePeer> waiting = connect();
    const uint64_t waitingId = idOf(registerPeer(*waiting, "client.waiting"));
    // A call waiting on a different connection than the one that sends the stop: it must be
    // answered too when the server goes down.
    PendingCall pending(caller, waitingId, "client_wait");
    ASSERT_FALSE(waiting->receiveU64Json().empty());

    std::unique_ptr<WirePeer> stopper = connect();
    const uint64_t stopperId = idOf(registerPeer(*stopper, "client.stopper"));
    // The reply has to reach the stopper before its own connection is closed, although the stop
    // closes all of them.
    const TaviTestReply stopped = send(*stopper, requestText(stopperId << 32 | 2, 0, "tcpServer_stop"));
    EXPECT_EQ(0, stopped.code) << stopped.message;
    EXPECT_EQ("null", stopped.result);
    EXPECT_TRUE(stopper->waitForClose());
    EXPECT_TRUE(waiting->waitForClose());
    EXPECT_EQ(q0lyn::E_not_connected, pending.wait().code);
    // The answer to the stop can arrive before the server has finished going down, so the port may
    // still be reported for a while.
    EXPECT_TRUE(waitUntil([&] { return call("tcpServer_getPort").code == 0xE147; }));

    // Starting works only once the old server is gone, which the wait above has made sure of. This
    // also updates port for the connect below.
    start();
    std::unique_ptr<WirePeer> again = connect();
    const uint64_t againId = idOf(registerPeer(*again, "client.again"));
    EXPECT_EQ("\"x\"", send(*again, requestText(againId << 32 | 2, 0, "instance_ping", R"("payload":"x")")).result);
}

// A descriptor handed to the process is served like an accepted connection;
// when its peer goes, the simulation (instance 1) is asked to shut down.
TEST_F(TaviTcpServerTest, HandedOverSocketIsServedAndItsEndShutsTheSimulationDown)
{
    // Only one server can run at a time, so the one from SetUp has to make way for the handed-over
    // socket.
    EXPECT_EQ("null", call("tcpServer_stop").result);
    struct Engine
    {
        // Declared before instance, so it is destroyed after it and a handler called through the
        // instance still finds the counter. It is atomic because the test's thread reads it while
        // a handler may run on another.
        std::atomic<int> shutdowns{0};
        void requestShutdown(q0lyn::TaviIncomingRequest& request)
        {
            ++shutdowns;
            request.setVoidResponse();
            instance.sendResponse(request);
        }
        TaviInstance instance;
    } engine{{}, {&global, "framework.SimulationEngine", TaviInstance::THROW_ON_ERROR}};
    // The shutdown request goes to instance 1, so the test can see it only if the engine holds
    // that id.
    ASSERT_EQ(1u, engine.instance.getInstId());
    engine.instance.registerFunction("simulation_requestShutdown", &engine, &Engine::requestShutdown, "{}", "Engine");

    int ends[2];
    // Creates two connected ends: ends[0] goes to the server by number in the spec, and ends[1]
    // becomes the debugger's side.
    ASSERT_EQ(0, ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends));
    const TaviTestReply started =
        call("tcpServer_start", R"({"connectionSpec":"socketfd=)" + std::to_string(ends[0]) + "\"}");
    ASSERT_EQ(0, started.code) << started.message;
    // No port is reported, since nothing is listening; compare {"port":28100} for a tcpserver
    // spec.
    EXPECT_EQ("{}", started.result);
    // A second start is refused while the first server still runs.
    const TaviTestReply again =
        call("tcpServer_start", R"({"connectionSpec":"socketfd=)" + std::to_string(ends[0]) + "\"}");
    EXPECT_EQ(0xE146, again.code);

    WirePeer peer(WirePeer::Adopt{}, ends[1]);
    peer.send(kConnect);
    EXPECT_EQ(kOk, peer.receiveHeader());
    const uint64_t clientId = idOf(registerPeer(peer, "client.dbg"));
    EXPECT_EQ("7", send(peer, requestText(clientId << 32 | 2, 0, "instance_ping", R"("payload":7)")).result);
    // The shutdown is tied to the end of the connection: while the peer is being served, none may
    // have been asked for.
    EXPECT_EQ(0, engine.shutdowns.load());
    peer.close();
    ASSERT_TRUE(waitUntil([&] { return !global.isRegistered(clientId); }));
    EXPECT_TRUE(waitUntil([&] { return engine.shutdowns.load() == 1; }));
    // Stopping the server afterwards must not ask for a second shutdown, so the count stays at 1.
    EXPECT_EQ("null", call("tcpServer_stop").result);
    EXPECT_EQ(1, engine.shutdowns.load());
}

// ---- Accepting when the process has no handles left ----

class CountingServer : public TaviTcpServer
{
public:
    using TaviTcpServer::TaviTcpServer;
    // The event thread calls processEvents until the server has stopped.
    ~CountingServer() override { stopServer(); }
    // Counts one pass of the event loop and then does the real work. The accept test reads the
    // count to tell a resting listener from one that spins.
    void processEvents() override
    {
        ++rounds;
        TaviTcpServer::processEvents();
    }
    // As a member of the derived class it is destroyed before the base class, so the thread that
    // increments it must have ended by then.
    std::atomic<unsigned> rounds{0};
};

// In a child: the handle limit is process-wide. Newcomers that find no
// handle are taken with the server's reserve and closed instead of waiting
// unanswered; the failure is said once, with the system's reason; the
// listener rests meanwhile rather than waking its thread again and again;
// once handles are free, a newcomer is served.
TEST(TaviTcpServerAccept, NewcomersAtTheOpenFileLimitAreClosedAndServedOnceHandlesAreFree)
{
    // The body reports through its return value: 0 is success, and each of 10 to 16 names the step
    // that failed. The parent prints the child's output along with it.
    const ChildResult result = runInChild([] {
        TaviGlobalInstance global;
        CountingServer server(&global);
        if (server.startServer(kFirstTestPort, kLastTestPort, false) != q0lyn::E_ok)
            return 10;
        // A served connection first: the event thread has run its rounds before
        // the handles run out (sanitizers need handles for their first checks).
        WirePeer first(server.getPort());
        first.send(kConnect);
        if (first.receiveHeader() != kOk)
            return 15;
        // The client sockets are created while handles are still free; create() would fail once
        // the limit is reached.
        std::vector<std::unique_ptr<TaviTcpSocket>> newcomers;
        for (int i = 0; i < 2; ++i) {
            newcomers.push_back(std::make_unique<TaviTcpSocket>(nullptr, 0));
            if (newcomers.back()->create() != q0lyn::E_ok)
                return 11;
        }
        rlimit original;
        getrlimit(RLIMIT_NOFILE, &original);
        rlimit low = original;
        // Only the soft limit is lowered, so the original value can be restored later. A low limit
        // keeps the number of descriptors to fill small.
        low.rlim_cur = 256;
        setrlimit(RLIMIT_NOFILE, &low);
        std::vector<int> filler;
        // Each connection completes in the kernel; the server, out of
        // handles, closes it unanswered (its request is not read). The
        // handle of a newcomer the server closed, closed here in turn, is
        // taken again first.
        for (std::unique_ptr<TaviTcpSocket>& newcomer : newcomers) {
            // Duplicates standard output until dup fails, which leaves the process without a free
            // descriptor. It runs again for each newcomer to take up whatever became free in
            // between.
            for (int fd; (fd = dup(1)) >= 0;)
                filler.push_back(fd);
            if (newcomer->connect("127.0.0.1", server.getPort(), 5000) != q0lyn::E_ok)
                return 12;
            newcomer->appendPendingSendData(kConnect);
            // The socket has to be driven by hand: each sendReceive moves the queued handshake out
            // and notices the close. With 1 ms between tries, the loop gives up after 10 seconds
            // or a little more.
            for (int i = 0; i < 10000 && newcomer->isConnected(); ++i) {
                newcomer->sendReceive();
                std::this_thread::sleep_for(1ms);
            }
            // Closed and without a single byte received is the expected end; a newcomer that is
            // still open or was answered fails the test.
            if (newcomer->isConnected() || !newcomer->peekPendingReceivedData().empty())
                return 13;
        }
        // The descriptors are still used up during this half second. With a retry every 100 ms
        // about five rounds are due; the limit of 20 below leaves room for others, while a loop
        // that does not rest would run far more.
        const unsigned before = server.rounds.load();
        std::this_thread::sleep_for(500ms);
        const unsigned during = server.rounds.load() - before;
        std::printf("rounds while out of handles: %u\n", during);
        // Descriptors and limit are given back before the last connect, which needs new handles on
        // both sides.
        for (int fd : filler)
            close(fd);
        setrlimit(RLIMIT_NOFILE, &original);
        if (during > 20)
            return 14;
        WirePeer later(server.getPort());
        later.send(kConnect);
        // A complete handshake shows that the server accepts again by itself, without a restart.
        return later.receiveHeader() == kOk ? 0 : 16;
    });
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(0, result.status) << result.output;
    const std::string line = "framework.TcpServer:Error:TaviTcpServer: accepting a connection failed (Too many open "
                             "files); accepting again in 100 ms\n";
    const size_t at = result.output.find(line);
    EXPECT_NE(std::string::npos, at) << result.output;
    // Searching from one past the first match finds a repetition. If there was no match at all, at
    // + 1 wraps to 0 and the search again finds nothing, so only the check above fails.
    EXPECT_EQ(std::string::npos, result.output.find(line, at + 1)) << "said more than once:\n" << result.output;
}

}  // namespace tcp_server_test
}  // namespace
}  // namespace impl
}  // namespace tavi
