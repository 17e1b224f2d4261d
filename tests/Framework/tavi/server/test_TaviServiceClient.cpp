/*
 * Tests service connections from both ends: a TaviServiceClient, used directly or through the
 * global functions service_connect and service_disconnect, connects to FakeService objects that
 * play the remote process. A FakeService works on its own thread: it registers itself through the
 * connection, then answers requests, holds them back or sends its own. Tests follow its progress
 * through the registration ids and the hold count it publishes. Because that thread calls into a
 * test's lambdas, the variables they capture must be declared before the service, so that the
 * service is destroyed, and its thread joined, first.
 */
#include "Framework/tavi/TaviErrorCode.h"
#include "Framework/tavi/TaviIncomingRequest.h"
#include "Framework/tavi/TaviU64JsonWriter.h"
#include "Framework/tavi/instance/TaviInstance.h"
#include "Framework/tavi/server/TaviGlobalInstance.h"
#include "Framework/tavi/server/TaviServiceClient.h"

#include "support/GlobalTestSupport.h"
#include "support/ServerTestSupport.h"
#include "support/TaviTestMessages.h"
#include "support/WirePeer.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace tavi {
namespace impl {
namespace {
namespace service_client_test {

using namespace std::chrono_literals;
using q0lyn::callJson;
using q0lyn::jsonWords;
using q0lyn::parseReply;
using q0lyn::TaviGlobalInstance;
using q0lyn::TaviInstance;
using q0lyn::TaviTestReply;
using test::PendingCall;
using test::requestText;
using test::waitUntil;
using test::WirePeer;
using Words = std::vector<uint64_t>;

// The whole answer to a client's handshake. The empty line at its end closes the header; framed
// messages follow directly after it.
constexpr char const kOk[] = "TaviRpc/1.0 200 OK\r\nSupported-Formats: TaviU64Json, TaviJson, JsonRpcOverHttp\r\n\r\n";

/// The protocol server of another process, as far as a service client sees
/// it: it accepts one connection at a time on a loopback port, answers the
/// handshake (once `beforeAnswer` has returned), registers "service.<tag>"
/// through the connection (uniquified), runs `script`, then answers
/// instance_ping with its tag and leaves client_hold unanswered, until the
/// connection ends.
class FakeService
{
public:
    using Script = std::function<void(WirePeer& peer, uint64_t ownId)>;

    // Keeps the first port from 28100 upwards that can be bound, so several services can live side
    // by side. The thread starts last, once the listener, poller and port are ready. The socket is
    // listening by then, so a client may connect as soon as the constructor returns.
    explicit FakeService(std::string tag, Script script = {}, std::function<void()> beforeAnswer = {})
        : tag_(std::move(tag)), script_(std::move(script)), beforeAnswer_(std::move(beforeAnswer))
    {
        if (os_socket_create_tcp(&listener_) != os_socket_ok || os_socket_poller_create(&poller_) != os_socket_ok)
            throw std::runtime_error("FakeService: no socket");
        os_socket_set_reuse_address(listener_);
        // The loop header has no step: the body raises port_ only after a failed bind, so on exit
        // port_ is the port that was bound. 28999 is the last one tried; reaching 29000 throws.
        for (port_ = 28100; os_socket_bind(listener_, os_ipv4_address{{127, 0, 0, 1}}, port_) != os_socket_ok;) {
            if (++port_ > 28999)
                throw std::runtime_error("FakeService: no free port");
        }
        os_socket_listen(listener_, 4);
        thread_ = std::thread([this] { run(); });
    }
    // The order matters: the flag ends both loops, the join waits until the thread has left them,
    // and only then are the listener and poller it was using released. The loops look at the flag
    // about every 20 ms, but a beforeAnswer or script still running delays the join until it
    // returns.
    ~FakeService()
    {
        stop_.store(true);
        thread_.join();
        os_socket_close(listener_);
        os_socket_poller_destroy(poller_);
    }

    uint16_t port() const { return port_; }
    /// Waits for the n-th registration (from 1) and returns its instance id;
    /// all ones when it does not come.
    uint64_t waitForRegistration(size_t n)
    {
        // n counts registrations over the service's whole life, not per connection: after a
        // reconnect, n = 2 reads ids_[1].
        uint64_t id = ~0ull;
        waitUntil([&] {
            std::lock_guard<std::mutex> lock(mutex_);
            if (ids_.size() < n)
                return false;
            id = ids_[n - 1];
            return true;
        });
        return id;
    }
    size_t holds() const { return holds_.load(); }

private:
    // Connections are served on this same thread, so a second client stays in the listen queue
    // until serve returns. The 20 ms limit on the wait lets stop_ be noticed when nobody connects.
    void run()
    {
        while (!stop_.load()) {
            os_socket_poller_clear(poller_);
            os_socket_poller_add(poller_, listener_, false);
            bool woken = false;
            if (os_socket_poller_wait(poller_, 20, &woken) != os_socket_ok)
                continue;
            os_socket_t accepted = os_invalid_socket;
            if (os_socket_accept(listener_, &accepted, nullptr, nullptr) != os_socket_ok)
                continue;
            // A client that gave up and closed ends only its connection.
            try {
                serve(accepted);
            } catch (std::runtime_error const&) {
            }
        }
    }

    void serve(os_socket_t accepted)
    {
        WirePeer peer(WirePeer::Adopt{}, accepted);
        if (peer.receiveHeader().empty())
            return;
        // Runs after the client's header was read and before it is answered, so a callback that
        // blocks keeps the client's connect waiting.
        if (beforeAnswer_)
            beforeAnswer_();
        peer.send(kOk);
        // Request id 1 has zero in its upper 32 bits, because this peer has no instance id to name
        // as caller yet. Later ids carry it there, as in ownId << 32 | 2.
        peer.send(WirePeer::u64JsonFrame(jsonWords(requestText(
            1, 0, "instanceRegistry_registerInstance", R"("instName":"service.)" + tag_ + R"(","uniquify":true)"))));
        const TaviTestReply registered = parseReply(peer.receiveU64Json());
        // No id is recorded for a refused registration, so a test waiting for it gets all ones.
        if (registered.code != 0)
            return;
        // The 9 skips "instId": with its quotes and colon, and stoull stops at the first character
        // that is not a digit: {"instId":5,"instName":"service.A"} gives 5.
        const uint64_t ownId = std::stoull(registered.result.substr(registered.result.find("\"instId\":") + 9));
        {
            // Recorded before the script runs, so that a test can learn the id while the script is
            // still busy. The lock is needed because waitForRegistration reads the vector from the
            // test's thread.
            std::lock_guard<std::mutex> lock(mutex_);
            ids_.push_back(ownId);
        }
        if (script_)
            script_(peer, ownId);
        while (!stop_.load()) {
            const Words words = peer.receiveU64Json(20ms);
            // Empty means that nothing came within 20 ms or that the connection ended;
            // waitForClose with no waiting time tells the two apart.
            if (words.empty()) {
                if (peer.waitForClose(0ms))
                    return;
                continue;
            }
            // Only a message whose first word has 0xE0 in its top byte is read as a request;
            // others are passed over without an answer.
            if (words[0] >> 56 != 0xE0)
                continue;
            q0lyn::TaviIncomingRequest request(words.data(), words.size());
            if (request.getMethodName() == "client_hold") {
                // Leaving the request unanswered keeps the caller's call in flight, and the count
                // tells the test that it has arrived here.
                ++holds_;
                continue;
            }
            // Any method other than client_hold gets the tag, written as a JSON string: a caller
            // of service A sees "A" with the quotes.
            request.beginResult().writeString(tag_);
            request.finishResponse();
            peer.send(WirePeer::u64JsonFrame(request.getResponse().toVector()));
        }
    }

    std::string tag_;
    Script script_;
    std::function<void()> beforeAnswer_;
    os_socket_t listener_ = os_invalid_socket;
    os_socket_poller_t poller_ = nullptr;
    uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<uint64_t> ids_;
    std::atomic<size_t> holds_{0};
    std::thread thread_;
};

std::string serviceParams(uint16_t port, char const* host = "127.0.0.1")
{
    return "{\"hostname\":\"" + std::string(host) + "\",\"port\":" + std::to_string(port) + "}";
}

// The global functions service_connect and service_disconnect, on the
// client the global instance makes for them.
TEST(TaviServiceClient, ConnectsOnceAndAgainAfterTheConnectionIsGone)
{
    TaviGlobalInstance global;
    TaviInstance& self = global.getInstance();
    {
        FakeService service("A");
        EXPECT_EQ("null", callJson(self, 0, "service_connect", serviceParams(service.port())).result);
        const uint64_t first = service.waitForRegistration(1);
        EXPECT_EQ("service.A", global.getInstanceName(first));

        const TaviTestReply twice = callJson(self, 0, "service_connect", serviceParams(service.port()));
        EXPECT_EQ(q0lyn::E_already_connected, twice.code);
        EXPECT_EQ("Failed to connect to TaviService", twice.message);

        EXPECT_EQ("null", callJson(self, 0, "service_disconnect", serviceParams(service.port())).result);
        // The old instance must be gone before the next connect: while its name is taken, uniquify
        // would give the new one a suffix and the check for plain service.A would fail.
        EXPECT_TRUE(waitUntil([&] { return !global.isRegistered(first); }));
        EXPECT_EQ("null", callJson(self, 0, "service_connect", serviceParams(service.port())).result);
        EXPECT_EQ("service.A", global.getInstanceName(service.waitForRegistration(2)));

        const TaviTestReply unknown = callJson(self, 0, "service_disconnect", serviceParams(1, "nowhere"));
        EXPECT_EQ(q0lyn::E_not_connected, unknown.code);
        EXPECT_EQ("Failed to disconnect from TaviService.", unknown.message);
    }
    // A port that is bound but not listened on refuses, and no other test can take it meanwhile.
    os_socket_t bound = os_invalid_socket;
    ASSERT_EQ(os_socket_ok, os_socket_create_tcp(&bound));
    uint16_t port = 28100;
    while (os_socket_bind(bound, os_ipv4_address{{127, 0, 0, 1}}, port) != os_socket_ok)
        ASSERT_LT(++port, 29000);
    EXPECT_EQ(q0lyn::E_connection_refused, callJson(self, 0, "service_connect", serviceParams(port)).code);
    os_socket_close(bound);
}

// Connections come and go while the event thread serves the others; a
// closed connection's descriptor number, given to the next one at once,
// carries only the new connection's messages.
TEST(TaviServiceClient, EachConnectionCarriesOnlyItsOwnMessages)
{
    TaviGlobalInstance global;
    TaviInstance caller(&global, "test.caller", TaviInstance::THROW_ON_ERROR);
    // The elements are built in place from their initializers. FakeService cannot be copied or
    // moved, and its thread keeps using the address it was started with.
    FakeService services[2] = {FakeService("A"), FakeService("B")};
    TaviServiceClient client(&global);
    // Alternating between the services lets one connection take over the descriptor number the
    // other just gave up. Each service registers once per round, so round is also the number of
    // the registration to wait for.
    for (size_t round = 1; round <= 10; ++round) {
        for (FakeService& service : services) {
            SCOPED_TRACE(std::to_string(round) + " " + std::to_string(service.port()));
            std::string errorText;
            ASSERT_EQ(q0lyn::E_ok, client.connectService("127.0.0.1", service.port(), 2000, errorText)) << errorText;
            const uint64_t id = service.waitForRegistration(round);
            const std::string tag = &service == &services[0] ? "\"A\"" : "\"B\"";
            EXPECT_EQ(tag, callJson(caller, id, "instance_ping").result);
            EXPECT_EQ(q0lyn::E_ok, client.disconnectService("127.0.0.1", service.port()));
        }
    }
    EXPECT_TRUE(waitUntil([&] { return client.getConnectionCount() == 0; }));
}

// A held call must end with E_not_connected both when its connection is disconnected and when the
// whole client is destroyed; otherwise its caller would be left waiting.
TEST(TaviServiceClient, DisconnectingAndDestroyingAnswerTheRequestsInFlight)
{
    TaviGlobalInstance global;
    TaviInstance caller(&global, "test.caller", TaviInstance::THROW_ON_ERROR);
    FakeService service("A");
    std::unique_ptr<TaviServiceClient> client(new TaviServiceClient(&global));
    std::string errorText;

    ASSERT_EQ(q0lyn::E_ok, client->connectService("127.0.0.1", service.port(), 2000, errorText));
    PendingCall held(caller, service.waitForRegistration(1), "client_hold");
    // Without this wait the disconnect could overtake the request, and the call would not yet be
    // in flight at the service.
    ASSERT_TRUE(waitUntil([&] { return service.holds() == 1; }));
    EXPECT_EQ(q0lyn::E_ok, client->disconnectService("127.0.0.1", service.port()));
    TaviTestReply reply = held.wait();
    EXPECT_EQ(q0lyn::E_not_connected, reply.code);
    EXPECT_EQ(held.connectionLostText(), reply.message);

    // Connecting while the old connection still counts could be answered with E_already_connected.
    ASSERT_TRUE(waitUntil([&] { return client->getConnectionCount() == 0; }));
    ASSERT_EQ(q0lyn::E_ok, client->connectService("127.0.0.1", service.port(), 2000, errorText));
    PendingCall heldAtTheEnd(caller, service.waitForRegistration(2), "client_hold");
    // The hold count runs on across connections, so the second held call makes it 2.
    ASSERT_TRUE(waitUntil([&] { return service.holds() == 2; }));
    // Destroys the client while its connection is still open, with no disconnectService before it.
    client.reset();
    reply = heldAtTheEnd.wait();
    EXPECT_EQ(q0lyn::E_not_connected, reply.code);
    EXPECT_EQ(heldAtTheEnd.connectionLostText(), reply.message);
}

// A connect waits for its peer without holding up the callers of other
// services; a second connect to the same service waits for the first's
// outcome.
TEST(TaviServiceClient, AConnectWaitingForItsPeerHoldsUpOnlyConnectsToThatPeer)
{
    TaviGlobalInstance global;
    std::atomic<bool> asked{false};
    std::atomic<bool> answer{false};
    // Keeps the peer silent until the test sets answer. The limit of two minutes lets the
    // service's thread end, and its destructor join it, even if that never happens.
    FakeService slow("S", {}, [&] {
        asked.store(true);
        waitUntil([&] { return answer.load(); }, 2min);
    });
    FakeService other("B");
    TaviServiceClient client(&global);
    std::atomic<bool> firstReturned{false};
    std::atomic<int> firstCode{q0lyn::E_ok};
    std::atomic<int> secondCode{q0lyn::E_ok};
    auto connectSlow = [&](std::atomic<int>& code) {
        std::string errorText;
        code.store(client.connectService("127.0.0.1", slow.port(), 60000, errorText));
    };
    std::thread first([&] {
        connectSlow(firstCode);
        firstReturned.store(true);
    });
    // Once asked is set, the first connect has sent its header and waits for the answer. Starting
    // the second only then fixes which of the two comes first.
    bool const connecting = waitUntil([&] { return asked.load(); }, 1min);
    EXPECT_TRUE(connecting);
    std::thread second;
    if (connecting)
        second = std::thread([&] { connectSlow(secondCode); });

    std::string errorText;
    EXPECT_EQ(q0lyn::E_ok, client.connectService("127.0.0.1", other.port(), 60000, errorText)) << errorText;
    EXPECT_EQ(q0lyn::E_ok, client.disconnectService("127.0.0.1", other.port()));
    // Still false here, which shows that the connect to B ran while the one to S was pending and
    // not after it.
    EXPECT_FALSE(firstReturned.load());

    answer.store(true);
    first.join();
    if (second.joinable())
        second.join();
    EXPECT_EQ(q0lyn::E_ok, firstCode.load());
    // secondCode starts as E_ok, so a second connect that never ran fails this check instead of
    // passing it.
    EXPECT_EQ(q0lyn::E_already_connected, secondCode.load());
    EXPECT_EQ("service.S", global.getInstanceName(slow.waitForRegistration(1)));
}

// A service is a peer this process connected to, not a local debugger: it
// may not hand over descriptors or load libraries here.
TEST(TaviServiceClient, ServiceMayNotHandOverSocketsOrLoadPlugins)
{
    std::mutex mutex;
    std::vector<TaviTestReply> replies;
    // The script runs on the service's thread after registration, so ownId is valid and can be
    // named as the caller in the upper half of each request id.
    FakeService service("A", [&](WirePeer& peer, uint64_t ownId) {
        for (std::string const& text :
             {requestText(ownId << 32 | 2, 0, "tcpServer_start", R"("connectionSpec":"socketfd=5")"),
              requestText(ownId << 32 | 3, 0, "plugin_load", R"("path":"/tmp/plugin.so")")}) {
            peer.send(WirePeer::u64JsonFrame(jsonWords(text)));
            const TaviTestReply reply = parseReply(peer.receiveU64Json());
            std::lock_guard<std::mutex> lock(mutex);
            replies.push_back(reply);
        }
    });
    TaviGlobalInstance global;
    EXPECT_EQ("null", callJson(global.getInstance(), 0, "service_connect", serviceParams(service.port())).result);
    // Once both replies are in, the script adds nothing more, so the entries can be read below
    // without the lock.
    ASSERT_TRUE(waitUntil([&] {
        std::lock_guard<std::mutex> lock(mutex);
        return replies.size() == 2;
    }));
    EXPECT_EQ(q0lyn::E_unsupported_argument_value, replies[0].code);
    EXPECT_EQ("socketfd is accepted only from callers inside this process, not over a connection", replies[0].message);
    EXPECT_EQ(q0lyn::E_function_not_supported_by_instance, replies[1].code);
    EXPECT_EQ("plugin_load is not available to peers on other hosts", replies[1].message);
}

}  // namespace service_client_test
}  // namespace
}  // namespace impl
}  // namespace tavi
