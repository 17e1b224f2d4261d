// The global functions of instance 0 and the rules for requests that arrive
// over connections.
#include "Framework/tavi/TaviErrorException.h"
#include "Framework/tavi/TaviIncomingRequest.h"
#include "Framework/tavi/instance/TaviInstance.h"
#include "Framework/tavi/server/TaviGlobalInstance.h"
#include "Framework/tavi/server/TaviServerControl.h"
#include "Framework/zg/support/LockOrder.h"

#include "support/GlobalTestSupport.h"

#include <atomic>
#include <chrono>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tavi {
namespace q0lyn {
namespace tavi_global_instance_functions_test {

using ::testing::HasSubstr;

// The same key reads the argument in setState and names the member that getState writes, so both
// handlers agree on the spelling that instance 0 is expected to send and to look for.
constexpr TaviU64JsonKey kEnable("enable");

/// An instance with per-instance execution control; `answer` selects what
/// perInstanceExecution_getState returns.
struct ExecutionControlled
{
    // Three shapes of reply to a state query: a boolean under enable, an object without that
    // member, and a number under enable. Instance 0 has to treat the last two differently, as the
    // getStateAll check of the test shows.
    enum Answer
    {
        State,
        NoEnableMember,
        NotABoolean
    };

    // Both handlers are registered with this pointer, so an object has to stay where it was
    // constructed. The instance is constructed with the fixture's global and takes the next free
    // id, which is why the order of declarations in a test decides the ids it may expect.
    ExecutionControlled(TaviGlobalInstance& global, std::string const& name, Answer a)
        : instance(&global, name, TaviInstance::THROW_ON_ERROR), answer(a)
    {
        instance.registerFunction("perInstanceExecution_setState", this, &ExecutionControlled::setState,
                                  "{description:'set'}", "test");
        instance.registerFunction("perInstanceExecution_getState", this, &ExecutionControlled::getState,
                                  "{description:'get'}", "test");
    }
    // Runs while instance 0 is still waiting inside setStateAll. The handler calls back into
    // instance 0 before it answers, so a registry lock held across the wait would show up here as
    // a hang or a failed lookup.
    void setState(TaviIncomingRequest& request)
    {
        request.tryGetArgBool(kEnable, enabled);
        // Lets a test tell a handler that was not reached from one that was reached with the value
        // it already held.
        ++setCalls;
        // An instance may use the registry while instance 0 waits for its answer.
        lookedUp = callJson(instance, 0, "instanceRegistry_getInstanceInfoByName",
                            R"({"instName":")" + instance.getInstName() + "\"}")
                       .result;
        request.setVoidResponse();
        instance.sendResponse(request);
    }
    // Builds the reply by hand so that malformed states can be sent as well. Both odd shapes are
    // valid JSON; what differs is whether enable exists and what type it has.
    void getState(TaviIncomingRequest& request)
    {
        TaviU64JsonWriter& writer = request.beginResult();
        TaviU64JsonScope object = writer.beginObject();
        if (answer == State)
            object.member(kEnable).writeBool(enabled);
        else if (answer == NoEnableMember)
            object.member(TaviU64JsonKey("running")).writeBool(true);
        else
            object.member(kEnable).writeU64(1);
        // The scope object lives until the end of the function, past the sending of the response,
        // so the JSON object is closed explicitly first.
        object.endObject();
        instance.sendResponse(request);
    }

    TaviInstance instance;
    Answer answer;
    bool enabled = false;
    int setCalls = 0;
    std::string lookedUp;
};

// The ids in the comments below follow from the order of construction: instance 0 is the global
// one and the first instance made here gets 2. Inserting or reordering a declaration shifts the
// numbers used in the requests and in the expected sets.
TEST(GlobalPerInstanceExecution, SetsEveryInstanceAndListsThoseThatAnswer)
{
    TaviGlobalInstance global;
    TaviInstance caller(&global, "client.caller", TaviInstance::THROW_ON_ERROR);            // 2, no control
    ExecutionControlled a(global, "component.a", ExecutionControlled::State);               // 3
    ExecutionControlled b(global, "component.b", ExecutionControlled::State);               // 4
    ExecutionControlled odd(global, "component.odd", ExecutionControlled::NoEnableMember);  // 5
    ExecutionControlled bad(global, "component.bad", ExecutionControlled::NotABoolean);     // 6

    // Instance 3 exists and 99 does not. The whole set is checked before anything is sent:
    // a.setCalls stays 0 although the valid id comes first in the list.
    const TaviTestReply unknown =
        callJson(caller, 0, "perInstanceExecution_setStateAll", R"({"instanceSet":[3,99],"enable":true})");
    EXPECT_EQ(0xE100, unknown.code);
    EXPECT_EQ("Found an unknown instance id in instanceSet", unknown.message);
    EXPECT_EQ(0, a.setCalls);

    EXPECT_EQ(0, callJson(caller, 0, "perInstanceExecution_setStateAll", R"({"instanceSet":[],"enable":false})").code);
    EXPECT_TRUE(a.enabled);
    EXPECT_TRUE(b.enabled);
    // lookedUp is written by setState alone, so this text proves two things: the empty instanceSet
    // did reach instance 3, and its nested registry request was answered while the outer request
    // was still in progress.
    EXPECT_EQ(R"({"instId":3,"instName":"component.a"})", a.lookedUp);
    EXPECT_EQ(0, callJson(caller, 0, "perInstanceExecution_setStateAll", R"({"instanceSet":[4],"enable":false})").code);
    EXPECT_TRUE(a.enabled);
    EXPECT_FALSE(b.enabled);
    // Instance 5 answers without an enable member and is listed as disabled. Instance 6 answers
    // with the number 1, which is not taken for true, and appears in neither set; nor does the
    // caller, 2, which has no such function.
    EXPECT_EQ(R"({"enabledSet":[3],"disabledSet":[4,5]})",
              callJson(caller, 0, "perInstanceExecution_getStateAll").result);
}

/// What the fake server and client saw; shared with the test, which
/// outlives them.
struct FakeLog
{
    std::vector<std::string> specs;
    // Makes startServerWithSpec throw, but after the spec has been recorded, so a test can still
    // see what was asked for.
    bool failStart = false;
    // The thread that the fake server regards as its own. A default thread id equals that of no
    // running thread, so until a test sets this, isEventThread answers false and a stop is treated
    // as coming from outside.
    std::thread::id eventThread;
    /// Counted after destroyedOn is written: a server stopped on its own
    /// event thread is destroyed on a thread of its own.
    std::atomic<int> destroyed{0};
    std::thread::id destroyedOn;
    std::vector<std::string> connects;
    int connectResult = 0;
    // Takes precedence over connectResult: the fake client throws before it gets to return the
    // stored code.
    bool connectThrows = false;
    std::vector<std::string> disconnects;
};

// A server without sockets. It holds only a reference to the log, so what it records, its own
// destruction included, can still be read once the server is gone.
class FakeServer : public tavi::impl::TaviTcpServerControl
{
public:
    explicit FakeServer(FakeLog& log) : log_(log) {}
    ~FakeServer() override
    {
        // The order matters. The thread id is written first and the counter is then raised with
        // release, so a reader that sees the new count through an acquire load also sees the id
        // without a data race.
        log_.destroyedOn = std::this_thread::get_id();
        log_.destroyed.fetch_add(1, std::memory_order_release);
    }
    // Returns the port as a 64-bit value so that all bits set can stand for no port. A spec that
    // starts with socketfd gives that value, and the reply is then an empty object; other specs
    // give 7105.
    uint64_t startServerWithSpec(std::string const& spec) override
    {
        log_.specs.push_back(spec);
        if (log_.failStart)
            throw TaviErrorExceptionString(E_data_size_error, "port out of range [0..65535]", std::string());
        return spec.compare(0, 8, "socketfd") == 0 ? ~0ull : 7105;
    }
    uint16_t getPort() const override { return 7105; }
    bool isEventThread() const override { return std::this_thread::get_id() == log_.eventThread; }

private:
    FakeLog& log_;
};

// A client that records each call as text, for example "localhost:7100 1000" for a connect with
// its timeout in milliseconds and "localhost:7100" for a disconnect. The error text parameter is
// left untouched, so a message in a refused reply comes from instance 0.
class FakeClient : public tavi::impl::TaviServiceClientControl
{
public:
    explicit FakeClient(FakeLog& log) : log_(log) {}
    int connectService(std::string const& hostname, uint16_t port, uint32_t timeoutMs, std::string&) override
    {
        log_.connects.push_back(hostname + ":" + std::to_string(port) + " " + std::to_string(timeoutMs));
        if (log_.connectThrows)
            throw TaviErrorExceptionString(E_unknown_hostname, "Unknown host name.", std::string());
        return log_.connectResult;
    }
    int disconnectService(std::string const& hostname, uint16_t port) override
    {
        log_.disconnects.push_back(hostname + ":" + std::to_string(port));
        // The host name picks the outcome: "nowhere" gives the not-connected code that the test
        // expects back as 0xE129.
        return hostname == "nowhere" ? E_not_connected : E_ok;
    }

private:
    FakeLog& log_;
};

// Members are destroyed in reverse order, so the caller goes first, then the global instance with
// any fake server or client it still owns, and the log last. The fakes write to the log from their
// destructors or calls, so log has to stay declared first.
struct GlobalServerTest : ::testing::Test
{
    FakeLog log;
    TaviGlobalInstance global;
    TaviInstance caller{&global, "client.caller", TaviInstance::THROW_ON_ERROR};

    // Both lambdas capture the fixture and build a new fake around the shared log when instance 0
    // asks for one. A test has to call this before its first server or service request, otherwise
    // the request would not reach the fakes.
    void installFakes()
    {
        global.setTcpServerFactory([this](TaviConnectionInterface*) { return std::make_unique<FakeServer>(log); });
        global.setServiceClientFactory([this](TaviConnectionInterface*) { return std::make_unique<FakeClient>(log); });
    }
    TaviTestReply call(std::string const& method, std::string const& params = std::string())
    {
        return callJson(caller, 0, method, params);
    }
};

// The factories are cleared explicitly, so the result does not depend on what a new global
// instance has installed. The functions themselves stay registered and answer with 0xE13B and a
// text that names the part this process lacks.
TEST_F(GlobalServerTest, WithoutServerOrClientTheirFunctionsAreNotImplemented)
{
    global.setTcpServerFactory(nullptr);
    global.setServiceClientFactory(nullptr);
    const TaviTestReply start = call("tcpServer_start", R"({"connectionSpec":"tcpserver"})");
    EXPECT_EQ(0xE13B, start.code);
    EXPECT_EQ("The Tavi TCP server is not available in this process", start.message);
    const TaviTestReply connect = call("service_connect", R"({"hostname":"localhost","port":7100})");
    EXPECT_EQ(0xE13B, connect.code);
    EXPECT_EQ("The Tavi service client is not available in this process", connect.message);
}

TEST_F(GlobalServerTest, StartsStopsAndReportsTheServer)
{
    installFakes();
    const TaviTestReply notRunning = call("tcpServer_getPort");
    EXPECT_EQ(0xE147, notRunning.code);
    EXPECT_EQ("Failed to get server port. Tavi server is not running", notRunning.message);

    // The form of the request decides the form of the result. With minPort and maxPort the reply
    // is the bare number 7105, and the two ports are turned into a spec with port and endport;
    // with connectionSpec the reply is an object with a port member.
    EXPECT_EQ("7105", call("tcpServer_start", R"({"minPort":7100,"maxPort":7110})").result);
    EXPECT_EQ((std::vector<std::string>{"tcpserver,port=7100,endport=7110"}), log.specs);
    const TaviTestReply again = call("tcpServer_start", R"({"connectionSpec":"tcpserver"})");
    EXPECT_EQ(0xE146, again.code);
    EXPECT_EQ("Failed to start Tavi server. Tavi server is already running", again.message);
    EXPECT_EQ("7105", call("tcpServer_getPort").result);

    EXPECT_EQ("null", call("tcpServer_stop").result);
    // A stop from a thread that is not the server's own destroys the server before the reply
    // arrives, so the count can be checked at once, without the waiting loop that the event thread
    // test needs.
    EXPECT_EQ(1, log.destroyed);
    const TaviTestReply stopAgain = call("tcpServer_stop");
    EXPECT_EQ(0xE147, stopAgain.code);
    EXPECT_EQ("Cannot stop Tavi server. Tavi server is not running", stopAgain.message);

    EXPECT_EQ(R"({"port":7105})", call("tcpServer_start", R"({"connectionSpec":"tcpserver,port=7105"})").result);
    call("tcpServer_stop");
    // The fake reports no port for a socketfd spec, and the member is then left out of the object
    // rather than written as a huge number.
    EXPECT_EQ("{}", call("tcpServer_start", R"({"connectionSpec":"socketfd=5"})").result);
}

// The fake throws after it has been created. Instance 0 has to pass on the code and text of the
// exception and drop the server: destroyed is 1, and a later getPort reports that no server is
// running instead of asking a half-started one.
TEST_F(GlobalServerTest, AFailedStartLeavesNoServer)
{
    installFakes();
    log.failStart = true;
    const TaviTestReply failed = call("tcpServer_start", R"({"connectionSpec":"tcpserver,port=70000"})");
    EXPECT_EQ(0xE102, failed.code);
    EXPECT_EQ("port out of range [0..65535]", failed.message);
    EXPECT_EQ(1, log.destroyed);
    EXPECT_EQ(0xE147, call("tcpServer_getPort").code);
}

// A server cannot join the thread it is being stopped on, so such a stop has to hand the
// destruction to a different thread. The test plays the event thread with a thread of its own and
// then checks where the destructor ran.
TEST_F(GlobalServerTest, AServerStoppedOnItsOwnEventThreadIsDestroyedOnAnother)
{
    installFakes();
    call("tcpServer_start", R"({"connectionSpec":"tcpserver"})");
    TaviTestReply stopped;
    std::thread eventThread([&] {
        log.eventThread = std::this_thread::get_id();
        stopped = call("tcpServer_stop");
    });
    // The id is taken before the join, because a joined std::thread no longer represents a thread
    // and returns the default id, which would make the comparison below meaningless.
    const std::thread::id eventThreadId = eventThread.get_id();
    eventThread.join();
    EXPECT_EQ(0, stopped.code);
    // Destroyed soon after, on another thread: a start made meanwhile does
    // not wait for it (it may be made on the very thread the stopped server
    // joins).
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The stop replies before the destructor has necessarily run, so the test polls for up to ten
    // seconds. The acquire load pairs with the release in the destructor and makes destroyedOn
    // readable afterwards.
    while (log.destroyed.load(std::memory_order_acquire) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(1, log.destroyed.load(std::memory_order_acquire));
    EXPECT_EQ(0, call("tcpServer_start", R"({"connectionSpec":"tcpserver"})").code);
    // Neither the event thread, which could not join itself, nor the test's thread, which made the
    // later start, may have run the destructor.
    EXPECT_NE(eventThreadId, log.destroyedOn);
    EXPECT_NE(std::this_thread::get_id(), log.destroyedOn);
}

// The steps build on one another: the disconnect comes before any client exists, and the flags in
// the log, once set, stay set. connectResult still holds the refusal when connectThrows is turned
// on, but the throw comes first, so the last connect reports 0xE132.
TEST_F(GlobalServerTest, ConnectsAndDisconnectsServices)
{
    installFakes();
    const TaviTestReply beforeConnect = call("service_disconnect", R"({"hostname":"localhost","port":7100})");
    EXPECT_EQ(0xEF00, beforeConnect.code);
    EXPECT_EQ("Cannot disconnect Tavi Client.Tavi client not created", beforeConnect.message);

    // 70000 does not fit in 16 bits and is refused before the client is called, which is why it is
    // missing from the list of connects below.
    const TaviTestReply tooLarge = call("service_connect", R"({"hostname":"localhost","port":70000})");
    EXPECT_EQ(0xE102, tooLarge.code);
    EXPECT_EQ("Port is too large", tooLarge.message);
    EXPECT_EQ("null", call("service_connect", R"({"hostname":"localhost","port":7100})").result);
    log.connectResult = E_connection_refused;
    const TaviTestReply refused = call("service_connect", R"({"hostname":"localhost","port":7101})");
    EXPECT_EQ(0xE130, refused.code);
    EXPECT_EQ("Failed to connect to TaviService", refused.message);
    log.connectThrows = true;
    const TaviTestReply thrown = call("service_connect", R"({"hostname":"nohost","port":7101})");
    EXPECT_EQ(0xE132, thrown.code);
    EXPECT_EQ("Unknown host name.", thrown.message);
    // The requests carry no timeout, so the 1000 milliseconds recorded here are the default that
    // instance 0 supplies.
    EXPECT_EQ((std::vector<std::string>{"localhost:7100 1000", "localhost:7101 1000", "nohost:7101 1000"}),
              log.connects);

    // Unlike service_connect, a disconnect does not refuse a large port but keeps its low 16 bits:
    // 72636 - 65536 = 7100. The client therefore sees localhost:7100, as the list of disconnects
    // confirms.
    EXPECT_EQ("null", call("service_disconnect", R"({"hostname":"localhost","port":72636})").result);
    const TaviTestReply notConnected = call("service_disconnect", R"({"hostname":"nowhere","port":1})");
    EXPECT_EQ(0xE129, notConnected.code);
    EXPECT_EQ("Failed to disconnect from TaviService.", notConnected.message);
    EXPECT_EQ((std::vector<std::string>{"localhost:7100", "nowhere:1"}), log.disconnects);
}

TEST_F(GlobalServerTest, LogsMessagesThroughTheEnginesFunction)
{
    // With no log function set, a valid request fails with the general code 0xEF00. Once a
    // function is set and returns an error, the text is the same but the code is that of the
    // function, 0xE116 below.
    const TaviTestReply unset = call("logger_logMessage", R"({"message":"m","severityLevel":"INFO"})");
    EXPECT_EQ(0xEF00, unset.code);
    EXPECT_EQ("Failed to log message", unset.message);
    std::vector<std::string> logged;
    global.setLogMessageFunction([&](std::string const& message, std::string const& severity) {
        logged.push_back(severity + ": " + message);
        return message == "refuse" ? E_io_error : E_ok;
    });
    // Severity names are compared with case. The lower-case request is turned down before the log
    // function is called, so it leaves no entry in logged.
    const TaviTestReply lowerCase = call("logger_logMessage", R"({"message":"m","severityLevel":"info"})");
    EXPECT_EQ(0xE112, lowerCase.code);
    EXPECT_EQ(R"(Unsupported severity level value. Must be one of "DEBUG", "INFO", "WARNING", "ERROR", "FATAL_ERROR".)",
              lowerCase.message);
    EXPECT_EQ("null", call("logger_logMessage", R"({"message":"disk full","severityLevel":"FATAL_ERROR"})").result);
    const TaviTestReply refused = call("logger_logMessage", R"({"message":"refuse","severityLevel":"DEBUG"})");
    EXPECT_EQ(0xE116, refused.code);
    EXPECT_EQ("Failed to log message", refused.message);
    EXPECT_EQ((std::vector<std::string>{"FATAL_ERROR: disk full", "DEBUG: refuse"}), logged);
}

TEST(GlobalLogMessageEvent, ReachesItsStreams)
{
    TaviGlobalInstance global;
    RawPeer peer(global, nullptr);
    // The request id is 1, so its upper half holds no caller id: the peer has no instance yet when
    // it sends this.
    peer.call(R"({"jsonrpc":"2.0","method":"instanceRegistry_registerInstance","params":{"instId":0,)"
              R"("instName":"client.log","channelId":)" +
              std::to_string(peer.channelId()) + R"(},"id":1})");
    // The upper 32 bits of a request id name the calling instance. 8589934593 is (2 << 32) | 1,
    // that is request 1 from instance 2, the id the peer has just been given and the one named as
    // ecInstId.
    ASSERT_EQ(0, peer.call(R"({"jsonrpc":"2.0","method":"eventStream_create","params":{"instId":0,"evSrcId":3,)"
                           R"("ecInstId":2,"ecFunc":"ec_log"},"id":8589934593})")
                     .code);
    // The event has to be with the peer when this call returns, since the next line reads the last
    // message received without waiting.
    global.emitLogMessage("disk full", "WARNING");
    const std::string event = jsonText(peer.received().back());
    EXPECT_THAT(event, HasSubstr(R"("method":"ec_log")"));
    EXPECT_THAT(event, HasSubstr(R"("time":0,"fields":{"MESSAGE":"disk full","SEVERITY_LEVEL":"WARNING"})"));
}

// Each name is used as a prefix and has to yield an entry that opens with a description and a
// description of the return value. A function registered without metadata, or renamed, fails under
// its own name thanks to the trace.
TEST(GlobalFunctionInfo, DescribesEveryGlobalFunction)
{
    TaviGlobalInstance global;
    TaviInstance caller(&global, "client.caller", TaviInstance::THROW_ON_ERROR);
    for (char const* name :
         {"instanceRegistry_registerInstance", "instanceRegistry_unregisterInstance", "instanceRegistry_getList",
          "instanceRegistry_getInstanceInfoByInstId", "instanceRegistry_getInstanceInfoByName",
          "perInstanceExecution_setStateAll", "perInstanceExecution_getStateAll", "tcpServer_start", "tcpServer_stop",
          "tcpServer_getPort", "plugin_load", "service_connect", "service_disconnect", "logger_logMessage"}) {
        SCOPED_TRACE(name);
        const TaviTestReply info =
            callJson(caller, 0, "instance_getFunctionInfo", std::string(R"({"prefix":")") + name + "\"}");
        EXPECT_THAT(info.result, HasSubstr(std::string("{\"") + name + "\":{\"description\":"));
        EXPECT_THAT(info.result, HasSubstr(R"("retval":{)"));
    }
    EXPECT_THAT(callJson(caller, 0, "instance_getFunctionInfo", R"({"prefix":"tcpServer_start"})").result,
                HasSubstr(R"("retval":{"type":"TcpServerStartResult","description":)"));
}

// Adds connections to the fixture. The two origins differ in address and in the flag for the same
// host; their channel id is all ones, so a test that wants to act for a particular peer copies an
// origin and fills in that peer's channel.
struct OriginTest : GlobalServerTest
{
    TaviRequestOrigin remote{"10.1.2.3:5000", false, ~0ull, nullptr};
    TaviRequestOrigin loopback{"127.0.0.1:4000", true, ~0ull, nullptr};

    /// A peer that registers itself over its connection and returns its caller id.
    uint64_t registerPeer(RawPeer& peer, char const* name)
    {
        const TaviTestReply reply =
            peer.call(std::string(R"({"jsonrpc":"2.0","method":"instanceRegistry_registerInstance","params":)") +
                      R"({"instId":0,"instName":")" + name + R"(","channelId":)" + std::to_string(peer.channelId()) +
                      R"(},"id":1})");
        return std::stoull(reply.result.substr(reply.result.find(':') + 1));
    }
    // Builds a request in the name of an instance: for caller 2 the id is (2 << 32) | 7 =
    // 8589934599. The params text is appended directly after the instId member, so it has to be
    // empty or begin with a comma.
    static std::string request(uint64_t caller, char const* method, std::string const& params)
    {
        return std::string(R"({"jsonrpc":"2.0","method":")") + method + R"(","params":{"instId":0)" + params +
               R"(},"id":)" + std::to_string((caller << 32) | 7) + "}";
    }
};

TEST_F(OriginTest, PeersOnOtherHostsLoadNoPluginsAndOpenNoServiceConnections)
{
    installFakes();
    RawPeer peer(global, &remote);
    const uint64_t id = registerPeer(peer, "client.remote");
    ::testing::internal::CaptureStdout();
    const TaviTestReply plugin = peer.call(request(id, "plugin_load", R"(,"path":"/tmp/libx.so")"));
    const TaviTestReply service = peer.call(request(id, "service_connect", R"(,"hostname":"localhost","port":7100)"));
    // Delivered later on another thread, the request still counts as the peer's.
    peer.setOrigin(nullptr);
    // The origin has been cleared, so the refusal has to rest on what instance 0 remembers of the
    // caller or its channel. If the check looked at the current origin alone, a peer's request
    // would gain rights by being queued.
    const TaviTestReply queued = peer.call(request(id, "plugin_load", R"(,"path":"/tmp/libx.so")"));
    const std::string output = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(0xE110, plugin.code);
    EXPECT_EQ("plugin_load is not available to peers on other hosts", plugin.message);
    EXPECT_EQ(0xE110, service.code);
    EXPECT_EQ("service_connect is not available to peers on other hosts", service.message);
    EXPECT_EQ(0xE110, queued.code);
    // The refusal comes before the client is involved: the fake has seen no connect.
    EXPECT_TRUE(log.connects.empty());
    EXPECT_THAT(output, HasSubstr("TaviGI:Error:TaviGlobalInstance: refused plugin_load from 10.1.2.3:5000\n"));
}

// The reserved prefix includes the dot and counts only at the start of the name. So "component."
// alone is refused to a peer, while "component", "componentX.uart0" and "client.component.uart0"
// are free. Being on the same host does not help a peer; having no origin does.
TEST_F(OriginTest, ComponentNamesAreReservedToInstancesOfThisProcess)
{
    struct Case
    {
        TaviRequestOrigin const* origin;
        char const* name;
        int32_t code;
    } const cases[] = {
        {&remote, "component.Meridan.uart0", 0xE10E},
        {&loopback, "component.Meridan.uart0", 0xE10E},
        {&loopback, "component.", 0xE10E},
        {&loopback, "component", 0},
        {&loopback, "componentX.uart0", 0},
        {&loopback, "client.component.uart0", 0},
        {nullptr, "component.Meridan.uart1", 0},
    };
    TaviInstance asker(&global, "test.asker", TaviInstance::THROW_ON_ERROR);
    for (Case const& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.name << (c.origin != nullptr ? " from a peer" : " in process"));
        RawPeer peer(global, c.origin);
        const TaviTestReply reply =
            peer.call(std::string(R"({"jsonrpc":"2.0","method":"instanceRegistry_registerInstance","params":)") +
                      R"({"instId":0,"instName":")" + c.name + R"(","channelId":)" + std::to_string(peer.channelId()) +
                      R"(},"id":1})");
        EXPECT_EQ(c.code, reply.code);
        if (c.code != 0) {
            EXPECT_EQ(R"(instance names beginning with "component." are reserved for the components of the simulation)",
                      reply.message);
        }
        // The reply alone would not show whether a refused name had been entered all the same, so
        // another instance looks it up: 0xE12F means the name is unknown to the registry.
        EXPECT_EQ(c.code == 0 ? 0 : 0xE12F, callJson(asker, 0, "instanceRegistry_getInstanceInfoByName",
                                                     std::string(R"({"instName":")") + c.name + "\"}")
                                                .code);
    }
    // The adapter's own instances, made in this process, register as before.
    TaviInstance own(&global, "component.Meridan.timer", TaviInstance::THROW_ON_ERROR);
    EXPECT_TRUE(own.isRegistered());
}

TEST_F(OriginTest, LoopbackPeersKeepEveryFunctionButSocketFd)
{
    installFakes();
    RawPeer peer(global, &loopback);
    const uint64_t id = registerPeer(peer, "client.local");
    // The path does not exist on purpose. The error from opening the library shows that the
    // request got past the origin check, without a real plug-in having to be loaded.
    const TaviTestReply plugin = peer.call(request(id, "plugin_load", R"(,"path":"/nonexistent/libx.so")"));
    EXPECT_EQ(0xE148, plugin.code);
    EXPECT_EQ(R"(Failed to open DSO "/nonexistent/libx.so")", plugin.message);
    EXPECT_EQ("null", peer.call(request(id, "service_connect", R"(,"hostname":"localhost","port":7100)")).result);

    // The key has to be found as the first item, after another item with spaces around it, and
    // without a value. A check for the start of the spec or for "socketfd=" would miss one of
    // them.
    for (char const* spec : {"socketfd=5", "tcpserver, socketfd = 5", "socketfd"}) {
        SCOPED_TRACE(spec);
        const TaviTestReply socketFd =
            peer.call(request(id, "tcpServer_start", std::string(R"(,"connectionSpec":")") + spec + "\""));
        EXPECT_EQ(0xE112, socketFd.code);
        EXPECT_EQ("socketfd is accepted only from callers inside this process, not over a connection",
                  socketFd.message);
    }
    // The specs were refused before a server was asked to start. The request that follows shows
    // that an ordinary spec from the same peer still works.
    EXPECT_TRUE(log.specs.empty());
    EXPECT_EQ(R"({"port":7105})",
              peer.call(request(id, "tcpServer_start", R"(,"connectionSpec":"tcpserver,verbose=1")")).result);
}

TEST_F(OriginTest, TellsThisProcesssInstancesFromAPeers)
{
    // A peer's instance is reached through its connection's channel; an
    // instance that code of this process makes while it serves the peer (a
    // plug-in's, say) has a channel of its own and is this process's.
    RawPeer peer(global, &loopback);
    const uint64_t id = registerPeer(peer, "client.peer");
    TaviInstance component(&global, "component.timer", TaviInstance::THROW_ON_ERROR);
    std::unique_ptr<TaviInstance> madeForThePeer;
    {
        TaviRequestOrigin acting = loopback;
        // With the channel filled in, the scope makes this thread act for that very peer. The
        // instance made inside still counts as in process, because its own channel decides and not
        // the origin in force when it was created.
        acting.channelId = peer.channelId();
        TaviRequestOriginScope scope(&acting);
        madeForThePeer = std::make_unique<TaviInstance>(&global, "plugin.made", TaviInstance::THROW_ON_ERROR);
    }
    struct Case
    {
        char const* label;
        uint64_t instId;
        bool inProcess;
    };
    Case const cases[] = {
        {"instance 0", 0, true},
        {"the peer's instance", id, false},
        {"a component", component.getInstId(), true},
        {"an instance made for the peer", madeForThePeer->getInstId(), true},
        {"an id nobody holds", 999, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.inProcess, global.isInProcess(c.instId));
        // Asked through an ordinary instance, the answer has to match that of the global one.
        EXPECT_EQ(c.inProcess, component.isInProcess(c.instId));
    }
    // Once its channel is gone the peer's id is held by nobody, and an unknown id counts as not in
    // process, just like 999 above.
    global.unregisterChannel(peer.channelId());
    peer.forgetChannel();
    EXPECT_FALSE(global.isInProcess(id));
}

// First come three attempts that have to be refused: another connection's instance, an instance of
// this process, and one made by an instance of this process on the peer's behalf. Then come the
// removals that have to succeed, and at the end the registry is asked whether the instances are
// gone.
TEST_F(OriginTest, UnregistrationActsOnlyForTheCallersOwnConnection)
{
    RawPeer peer(global, &loopback);
    const uint64_t id = registerPeer(peer, "client.peer");
    const uint64_t second = registerPeer(peer, "client.peer.second");
    RawPeer other(global, &loopback);
    const uint64_t otherId = registerPeer(other, "client.other");
    TaviInstance component(&global, "component.timer", TaviInstance::THROW_ON_ERROR);
    auto leaving = std::make_unique<TaviInstance>(&global, "component.leaving", TaviInstance::THROW_ON_ERROR);
    const uint64_t leavingId = leaving->getInstId();
    auto unregister = [](uint64_t caller, uint64_t instId) {
        return request(caller, "instanceRegistry_unregisterInstance", ",\"aInstId\":" + std::to_string(instId));
    };

    ::testing::internal::CaptureStdout();
    const TaviTestReply foreign = peer.call(unregister(id, otherId));
    const TaviTestReply inProcess = peer.call(unregister(id, component.getInstId()));
    TaviTestReply onBehalf;
    {
        // An instance of this process that acts on the peer's request acts for the peer.
        TaviRequestOrigin acting = loopback;
        acting.channelId = peer.channelId();
        TaviRequestOriginScope scope(&acting);
        // The caller is an in-process instance that could do this on its own account, as it does
        // with otherId further down. The origin in force on the thread takes that right away for
        // the duration of the scope.
        onBehalf = callJson(component, 0, "instanceRegistry_unregisterInstance",
                            R"({"aInstId":)" + std::to_string(leavingId) + "}");
    }
    const std::string output = ::testing::internal::GetCapturedStdout();
    for (TaviTestReply const& reply : {foreign, inProcess, onBehalf})
        EXPECT_EQ(0xE110, reply.code);
    EXPECT_EQ("instance " + std::to_string(otherId) +
                  " was not registered through this connection: a connection may unregister only its own instances",
              foreign.message);
    EXPECT_THAT(output, HasSubstr("TaviGI:Error:TaviGlobalInstance: refused instanceRegistry_unregisterInstance "
                                  "(aInstId=" +
                                  std::to_string(otherId) + ") from 127.0.0.1:4000\n"));
    // The refused request must have left the other connection's instance registered.
    EXPECT_EQ(0, callJson(component, 0, "instanceRegistry_getInstanceInfoByInstId",
                          R"({"aInstId":)" + std::to_string(otherId) + "}")
                     .code);

    // What the connection registered; the process's own code; an instance
    // that leaves by itself while it handles a peer's request.
    EXPECT_EQ("null", peer.call(unregister(id, second)).result);
    EXPECT_EQ("null", callJson(component, 0, "instanceRegistry_unregisterInstance",
                               R"({"aInstId":)" + std::to_string(otherId) + "}")
                          .result);
    {
        TaviRequestOriginScope scope(&remote);
        // Destroying the instance unregisters it while a foreign origin is in force. The ownership
        // rule must not block this, or a dead instance would stay in the registry; leavingId is
        // checked below.
        leaving.reset();
    }
    // A connection that goes while another peer's request runs takes its instances along.
    {
        TaviRequestOriginScope scope(&remote);
        global.unregisterChannel(peer.channelId());
        peer.forgetChannel();
    }
    // One id for each way out: id went with its channel, leavingId with its destructor, and
    // otherId through the request of an in-process instance.
    for (uint64_t gone : {id, leavingId, otherId}) {
        EXPECT_EQ(0xE100, callJson(component, 0, "instanceRegistry_getInstanceInfoByInstId",
                                   R"({"aInstId":)" + std::to_string(gone) + "}")
                              .code);
    }
}

// The server functions join the threads that destroyed servers stopped on
// their own threads: run with a lock held they end the process, also when no
// such thread is left to join.
TEST(GlobalServerDeathTest, AServerFunctionRunWithALockHeldEndsTheProcess)
{
    if (!MERIDAN_LOCK_CHECKS)
        GTEST_SKIP() << "this build does not check the lock discipline (MERIDAN_LOCK_CHECKS=0)";
    for (char const* method : {"tcpServer_start", "tcpServer_stop"}) {
        SCOPED_TRACE(method);
        // The statement runs in a child process, so the global instance, the peer and the lock are
        // created there and the parent stays unaffected. The lock is taken before the request is
        // sent; no server was started, so the check has to fire even with nothing to join.
        EXPECT_DEATH(
            {
                TaviGlobalInstance global;
                RawPeer peer(global, nullptr);
                // Outermost: nothing the functions take ranks before it.
                zg::OrderedMutex held("the caller's lock", zg::LockRank::TaviPlugins);
                std::lock_guard<zg::OrderedMutex> lock(held);
                peer.send(R"({"jsonrpc":"2.0","id":1,"method":")" + std::string(method) +
                          R"(","params":{"instId":0,"connectionSpec":"tcpserver"}})");
            },
            "FATAL ERROR: the thread waits for the destruction of a stopped server to end while it holds lock "
            "\"the caller's lock\"");
    }
}

}  // namespace tavi_global_instance_functions_test
}  // namespace q0lyn
}  // namespace tavi
