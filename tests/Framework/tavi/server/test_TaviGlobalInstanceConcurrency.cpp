// The global instance used from several threads at once: registration,
// routing and the removal of channels while messages are delivered.
#include "Framework/tavi/TaviErrorCode.h"
#include "Framework/tavi/TaviIncomingRequest.h"
#include "Framework/tavi/TaviOutgoingRequest.h"
#include "Framework/tavi/TaviProtocolRecords.h"
#include "Framework/tavi/TaviThreadName.h"
#include "Framework/tavi/TaviU64Json.h"
#include "Framework/tavi/TaviValue.h"
#include "Framework/tavi/instance/TaviInstance.h"
#include "Framework/tavi/instance/TaviInstanceEvent.h"
#include "Framework/tavi/server/TaviGlobalInstance.h"
#include "Framework/tavi/server/TaviServerControl.h"

#include "support/GlobalTestSupport.h"
#include "tests/support/ChildProcess.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tavi {
namespace q0lyn {
namespace tavi_global_instance_concurrency_test {

TEST(GlobalInstanceConcurrency, RegistersAndRoutesFromSeveralThreadsWithoutLosingAMessage)
{
    TaviGlobalInstance global;
    RegistryObserver observer(global, "client.observer");
    TaviInstance target(&global, "client.target", kRegisterUnique);
    constexpr int kThreads = 4;
    constexpr int kRounds = 40;
    std::atomic<int> answered{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&global, &target, &answered, t] {
            for (int round = 0; round < kRounds; ++round) {
                // Each round grows or reuses the table while the other
                // threads route through it.
                TaviInstance worker(&global, "client.worker", kRegisterUnique);
                const TaviValue payload = TaviValue::makeU64(uint64_t(t) * 1000 + round);
                for (uint64_t dest : {target.getInstId(), uint64_t(0)}) {
                    TaviValue answer;
                    if (worker.taviCallNoThrow.instance_ping(dest, &payload, answer) == E_ok &&
                        answer.convertToU64(0) == payload.convertToU64(0))
                        ++answered;
                }
                // The target pings the worker back: routing to an instance
                // that another thread may be registering next to.
                TaviOutgoingRequest request;
                TaviPingResult result;
                if (worker.taviCallNoThrow.instance_ping2(request, target.getInstId(), &payload, 1, ~0ull, ~0ull,
                                                          result) == E_ok &&
                    result.numCallsOk == 1)
                    ++answered;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();

    EXPECT_EQ(kThreads * kRounds * 3, answered.load());
    int added = 0;
    int removed = 0;
    for (std::string const& event : observer.events()) {
        if (event.find(" client.worker") == std::string::npos)
            continue;
        added += event.compare(0, 6, "added ") == 0;
        removed += event.compare(0, 8, "removed ") == 0;
    }
    EXPECT_EQ(kThreads * kRounds, added);
    EXPECT_EQ(kThreads * kRounds, removed);
    EXPECT_EQ(R"([{"instId":0,"instName":"framework.GlobalInstance"},{"instId":2,"instName":"client.observer"},)"
              R"({"instId":3,"instName":"client.target"}])",
              callJson(target, 0, "instanceRegistry_getList").result);
}

/// A sink that holds its first delivery until released.
class HoldingSink : public TaviInterface
{
public:
    void taviHandleMessage(uint64_t const*) override
    {
        std::unique_lock<std::mutex> lock(mutex_);
        entered_ = true;
        changed_.notify_all();
        changed_.wait(lock, [this] { return released_; });
        finished_ = true;
    }
    void waitUntilEntered()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return entered_; });
    }
    void release()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }
    bool finished()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return finished_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool entered_ = false;
    bool released_ = false;
    bool finished_ = false;
};

TEST(GlobalInstanceConcurrency, RemovingAChannelWaitsForDeliveriesOnOtherThreads)
{
    TaviGlobalInstance global;
    HoldingSink sink;
    const uint64_t channelId = global.registerChannel(&sink);
    std::string name = "client.held";
    const uint64_t instId = global.registerInstance(name, channelId, false, &sink);
    const std::vector<uint64_t> notification =
        jsonWords(R"({"jsonrpc":"2.0","method":"instance_ping","params":{"instId":)" + std::to_string(instId) + "}}");

    std::thread deliverer([&] { global.taviHandleMessage(notification.data()); });
    sink.waitUntilEntered();
    bool finishedWhenRemoved = false;
    std::thread remover([&] {
        global.unregisterChannel(channelId);
        // The owner may destroy the sink from here on.
        finishedWhenRemoved = sink.finished();
    });
    // Whether or not the remover has reached its wait by now, it may not
    // return before the delivery has.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    sink.release();
    remover.join();
    deliverer.join();
    EXPECT_TRUE(finishedWhenRemoved);
    EXPECT_FALSE(global.isRegistered(instId));
}

/// Counts what reaches it, from any thread.
class CountingSink : public TaviInterface
{
public:
    void taviHandleMessage(uint64_t const*) override { ++count; }
    std::atomic<uint64_t> count{0};
};

// A connection that goes frees its channel id for the next one. A message
// routed to an instance of the one that went, by a thread that looked the
// instance up just before, must not reach the next connection on that id
// (over TCP: bytes before its handshake answer).
TEST(GlobalInstanceConcurrency, AMessageForAGoneChannelNeverReachesTheNextChannelOnItsId)
{
    TaviGlobalInstance global;
    std::atomic<uint64_t> target{~0ull};
    std::atomic<bool> stop{false};
    std::atomic<uint64_t> sent{0};
    std::thread router([&] {
        while (!stop.load()) {
            const uint64_t instId = target.load();
            if (instId == ~0ull) {
                ++sent;
                continue;
            }
            const std::vector<uint64_t> notification = jsonWords(
                R"({"jsonrpc":"2.0","method":"instance_ping","params":{"instId":)" + std::to_string(instId) + "}}");
            for (int i = 0; i < 10; ++i)
                global.taviHandleMessage(notification.data());
            ++sent;
        }
    });
    uint64_t misrouted = 0;
    uint64_t delivered = 0;
    for (int round = 0; round < 500 && misrouted == 0; ++round) {
        CountingSink leaving;
        const uint64_t channelId = global.registerChannel(&leaving);
        std::string name = "client.leaving";
        target.store(global.registerInstance(name, channelId, false, &leaving));
        // Let the router reach the instance at least once.
        const uint64_t before = sent.load();
        while (sent.load() < before + 1)
            std::this_thread::yield();
        global.unregisterChannel(channelId);
        target.store(~0ull);
        CountingSink next;
        const uint64_t nextId = global.registerChannel(&next);
        ASSERT_EQ(channelId, nextId);
        // Whatever the router had looked up before the removal is delivered
        // by now or never.
        const uint64_t after = sent.load();
        while (sent.load() < after + 2)
            std::this_thread::yield();
        misrouted += next.count.load();
        delivered += leaving.count.load();
        global.unregisterChannel(nextId);
    }
    stop.store(true);
    router.join();
    EXPECT_EQ(0u, misrouted);
    EXPECT_NE(0u, delivered);
}

/// A sink that removes its own channel while it handles a message.
class SelfRemovingSink : public TaviInterface
{
public:
    explicit SelfRemovingSink(TaviGlobalInstance& global) : global_(global), channelId_(global.registerChannel(this)) {}
    void taviHandleMessage(uint64_t const*) override
    {
        if (!removed_) {
            removed_ = true;
            global_.unregisterChannel(channelId_);
        }
    }
    uint64_t channelId() const { return channelId_; }

private:
    TaviGlobalInstance& global_;
    uint64_t channelId_;
    bool removed_ = false;
};

TEST(GlobalInstanceConcurrency, ASinkMayRemoveItsOwnChannelWhileItHandlesAMessage)
{
    TaviGlobalInstance global;
    SelfRemovingSink sink(global);
    std::string name = "client.leaving";
    const uint64_t instId = global.registerInstance(name, sink.channelId(), false, &sink);
    const std::vector<uint64_t> notification =
        jsonWords(R"({"jsonrpc":"2.0","method":"instance_ping","params":{"instId":)" + std::to_string(instId) + "}}");
    global.taviHandleMessage(notification.data());
    EXPECT_FALSE(global.isRegistered(instId));
    RawPeer next(global, nullptr);
    EXPECT_EQ(sink.channelId(), next.channelId());
}

/// Answers "test_work" with a Null result.
struct Worker
{
    void handleWork(TaviIncomingRequest& request)
    {
        request.setVoidResponse();
        instance->sendResponse(request);
    }
    TaviInstance* instance = nullptr;
};

TEST(GlobalInstanceConcurrency, FunctionsComeAndGoOnInstanceZeroWhileOtherThreadsCallIt)
{
    TaviGlobalInstance global;
    Worker worker;
    TaviInstance target(&global, "client.target", kRegisterUnique);
    worker.instance = &target;
    target.registerFunction("test_work", &worker, &Worker::handleWork,
                            R"({"description":"Works.","args":{},"retval":{"type":"Null","description":"Nothing."}})",
                            "Worker");
    const std::string proxy = R"({"name":"test_work","targetInstId":)" + std::to_string(target.getInstId()) + "}";
    std::atomic<bool> stop{false};
    std::atomic<int> answered{0};
    std::vector<std::thread> callers;
    for (int t = 0; t < 3; ++t) {
        callers.emplace_back([&global, &stop, &answered] {
            TaviInstance caller(&global, "client.caller", kRegisterUnique);
            while (!stop.load()) {
                // Unknown or proxied, depending on the moment; answered either way.
                const int32_t work = callJson(caller, 0, "test_work").code;
                const int32_t info = callJson(caller, 0, "instance_getFunctionInfo", R"({"prefix":"test_"})").code;
                if ((work == 0 || work == 0xE110) && info == 0)
                    ++answered;
            }
        });
    }
    TaviInstance registrar(&global, "client.registrar", kRegisterUnique);
    // Until the callers got through a good many calls of each kind.
    for (int round = 0; round < 100000 && answered.load() < 300; ++round) {
        EXPECT_EQ(0, callJson(registrar, 0, "instance_registerProxyFunction", proxy).code);
        EXPECT_EQ(0, callJson(registrar, 0, "instance_unregisterProxyFunction", R"({"name":"test_work"})").code);
    }
    stop.store(true);
    for (std::thread& caller : callers)
        caller.join();
    EXPECT_LE(300, answered.load());
}

/// The simulation engine as the global instance meets it at shutdown: it
/// answers requests made on its own thread (the one that later destroys the
/// global instance) and none from other threads, as its thread is busy in
/// that destructor. Counts those it leaves unanswered.
class EngineOnItsOwnThread : public TaviInterface
{
public:
    explicit EngineOnItsOwnThread(TaviGlobalInstance& global) : global_(global), owner_(std::this_thread::get_id()) {}
    void taviHandleMessage(uint64_t const* message) override
    {
        if (u64json::topByte(message[0]) != 0xE0)
            return;
        if (std::this_thread::get_id() == owner_) {
            TaviIncomingRequest request(message, static_cast<size_t>(message[0] & u64json::kLow48));
            global_.taviHandleMessage(
                request.setErrorResponse(E_function_not_supported_by_instance, "No time here.", std::string()).data());
            return;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        ++unanswered_;
        changed_.notify_all();
    }
    bool waitUntilAskedFromElsewhere()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10), [this] { return unanswered_ != 0; });
    }
    int unanswered()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return unanswered_;
    }

private:
    TaviGlobalInstance& global_;
    std::thread::id const owner_;
    std::mutex mutex_;
    std::condition_variable changed_;
    int unanswered_ = 0;
};

/// A TCP server whose destruction waits for its connection worker, as the
/// real one does: the worker releases the closed client's channel, starting
/// it here unless the test started it before.
class ServerWaitingForItsWorker : public tavi::impl::TaviTcpServerControl
{
public:
    ServerWaitingForItsWorker(std::thread& worker, std::function<void()> release)
        : worker_(worker), release_(std::move(release))
    {
    }
    ~ServerWaitingForItsWorker() override
    {
        if (!worker_.joinable())
            worker_ = std::thread(release_);
        worker_.join();
    }
    uint64_t startServerWithSpec(std::string const&) override { return 7100; }
    uint16_t getPort() const override { return 7100; }
    bool isEventThread() const override { return false; }

private:
    std::thread& worker_;
    std::function<void()> release_;
};

// A debugger's connection closes while the host destroys the global instance
// on the engine's thread: the worker releasing the channel must not wait for
// the engine's time, neither when its call is already waiting as teardown
// starts nor when it asks afterwards. In a child, so that a hang ends in the
// child's alarm instead of the test run's time-out.
TEST(GlobalInstanceConcurrency, ReleasingAChannelDuringTeardownDoesNotWaitForTheEngine)
{
    struct Case
    {
        char const* name;
        bool releaseBeforeTeardown;
        int unansweredAtEnd;
    } const cases[] = {
        {"call already waiting when teardown starts", true, 1},
        {"channel released by the server's destruction", false, 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        const ChildResult result = runInChild([&c] {
            alarm(20);
            setThreadName("test engine");
            auto global = std::make_unique<TaviGlobalInstance>();
            EngineOnItsOwnThread engine(*global);
            std::string engineName = "framework.SimulationEngine";
            global->registerInstance(engineName, global->registerChannel(&engine), false, &engine);
            RawPeer client(*global, nullptr);
            std::string clientName = "client.debugger";
            global->registerInstance(clientName, client.channelId(), false, &client);
            std::thread worker;
            TaviGlobalInstance* const raw = global.get();
            auto release = [raw, &client] {
                setThreadName("test worker");
                raw->unregisterChannel(client.channelId());
                client.forgetChannel();
            };
            global->setTcpServerFactory([&worker, &release](TaviConnectionInterface*) {
                return std::make_unique<ServerWaitingForItsWorker>(worker, release);
            });
            {
                TaviInstance starter(global.get(), "client.starter", kRegisterUnique);
                if (callJson(starter, 0, "tcpServer_start", R"({"connectionSpec":"tcpserver"})").code != 0)
                    _exit(10);
            }
            if (c.releaseBeforeTeardown) {
                worker = std::thread(release);
                if (!engine.waitUntilAskedFromElsewhere())
                    _exit(11);
            }
            global.reset();
            std::printf("unanswered %d\n", engine.unanswered());
            return 0;
        });
        EXPECT_TRUE(result.exited) << "signal " << result.status << "\n" << result.output;
        EXPECT_EQ(0, result.status) << result.output;
        EXPECT_NE(std::string::npos, result.output.find("unanswered " + std::to_string(c.unansweredAtEnd) + "\n"))
            << result.output;
    }
}

// ---- Calls that wait while the simulation is torn down ----

// A call that waits for an instance that will never answer (its thread is
// busy tearing down) waits for ever while the simulation runs, and at most
// the teardown time-out once the teardown has begun: then it is given up
// with E_timeout and a warning. In a child, so that a hang ends in the
// child's alarm instead of the test run's time-out.
TEST(GlobalInstanceConcurrency, ACallWaitsABoundedTimeOnceTheTeardownBegins)
{
    const ChildResult result = runInChild([] {
        alarm(20);
        TaviGlobalInstance global;
        RawPeer silent(global, nullptr);
        std::string silentName = "framework.SimulationEngine";
        const uint64_t silentId = global.registerInstance(silentName, silent.channelId(), false, &silent);
        std::atomic<bool> returned{false};
        int32_t code = 0;
        std::chrono::steady_clock::time_point returnedAt;
        std::thread caller([&] {
            TaviInstance asking(&global, "client.asking", kRegisterUnique);
            code = callJson(asking, silentId, "simulationTime_get").code;
            returnedAt = std::chrono::steady_clock::now();
            returned.store(true);
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        // Longer than the bound, but no teardown yet: still waiting.
        std::printf("waiting before the teardown: %d\n", returned.load() ? 0 : 1);
        auto const teardown = std::chrono::steady_clock::now();
        global.beginTeardown();
        caller.join();
        auto const waited = std::chrono::duration_cast<std::chrono::milliseconds>(returnedAt - teardown).count();
        std::printf("code 0x%X, within the bound and a little: %d\n", static_cast<unsigned>(code),
                    waited >= 1000 && waited < 5000 ? 1 : 0);
        std::fflush(stdout);
        return 0;
    });
    EXPECT_TRUE(result.exited) << "signal " << result.status << "\n" << result.output;
    EXPECT_EQ(0, result.status) << result.output;
    EXPECT_NE(std::string::npos, result.output.find("waiting before the teardown: 1\n")) << result.output;
    char expected[64];
    std::snprintf(expected, sizeof expected, "code 0x%X, within the bound and a little: 1\n",
                  static_cast<unsigned>(E_timeout));
    EXPECT_NE(std::string::npos, result.output.find(expected)) << result.output;
    EXPECT_NE(std::string::npos, result.output.find("simulationTime_get to instance ")) << result.output;
    EXPECT_NE(std::string::npos, result.output.find(" was not answered within 1000 ms of the teardown; given up.\n"))
        << result.output;
}

// ---- Instance 0 while one of its calls waits ----

/// A peer's registration through its own channel: the id it got.
uint64_t registerRawPeer(RawPeer& peer, char const* name)
{
    const TaviTestReply reply =
        peer.call(std::string(R"({"jsonrpc":"2.0","method":"instanceRegistry_registerInstance","params":)") +
                  R"({"instId":0,"instName":")" + name + R"(","uniquify":true,"channelId":)" +
                  std::to_string(peer.channelId()) + R"(},"id":1})");
    return std::stoull(reply.result.substr(reply.result.find(':') + 1));
}

/// The first request a peer received for `method`, waiting for it at most a
/// minute: its words, or none.
std::vector<uint64_t> awaitRequest(RawPeer& peer, std::string const& method)
{
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (std::chrono::steady_clock::now() < deadline) {
        for (std::vector<uint64_t> const& words : peer.received()) {
            if (words.size() > 1 && u64json::topByte(words[0]) == 0xE0 &&
                jsonText(words).find("\"method\":\"" + method + "\"") != std::string::npos)
                return words;
        }
        std::this_thread::yield();
    }
    return {};
}

/// The request a peer received for `method` the `nth` time (from 1),
/// waiting for it at most a minute: its words, or none.
std::vector<uint64_t> awaitNthRequest(RawPeer& peer, std::string const& method, size_t nth)
{
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (std::chrono::steady_clock::now() < deadline) {
        size_t seen = 0;
        for (std::vector<uint64_t> const& words : peer.received()) {
            if (words.size() > 1 && u64json::topByte(words[0]) == 0xE0 &&
                jsonText(words).find("\"method\":\"" + method + "\"") != std::string::npos && ++seen == nth)
                return words;
        }
        std::this_thread::yield();
    }
    return {};
}

/// The number that a request's member `name` holds; ~0 when it has none.
uint64_t numberIn(std::vector<uint64_t> const& words, std::string const& name)
{
    std::string const text = jsonText(words);
    size_t const at = text.find("\"" + name + "\":");
    return at == std::string::npos ? ~0ull : std::stoull(text.substr(at + name.size() + 3));
}

/// Runs `work` on a thread of its own: whether it returned within a minute.
/// A call that never returns is left to the test's end.
struct Bounded
{
    explicit Bounded(std::function<void()> work)
        : thread([this, work = std::move(work)] {
              work();
              std::lock_guard<std::mutex> lock(mutex);
              done = true;
              changed.notify_all();
          })
    {
    }
    ~Bounded()
    {
        if (thread.joinable())
            thread.join();
    }
    bool returned()
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::minutes(1), [this] { return done; });
    }
    std::mutex mutex;
    std::condition_variable changed;
    bool done = false;
    std::thread thread;
};

/// Instance 0 with a debugger (a peer that answers only when the test says)
/// and another client, for calls of instance 0 that wait for the debugger.
/// Instance 0's event functions run one at a time, but one that waits for
/// another instance gives its turn up meanwhile.
struct WaitingInstanceZero : ::testing::Test
{
    TaviGlobalInstance global;
    RawPeer debugger{global, nullptr};
    const uint64_t debuggerId = registerRawPeer(debugger, "client.debugger");
    TaviInstance other{&global, "client.other", kRegisterUnique};

    void answer(std::vector<uint64_t> const& call, char const* result)
    {
        debugger.send(R"({"jsonrpc":"2.0","id":)" + std::to_string(call[1]) + R"(,"result":)" + result + "}");
    }
    /// The evSrcId of instance 0's source `name`.
    std::string sourceId(char const* name)
    {
        const TaviTestReply source =
            callJson(other, 0, "event_getEventSource", std::string(R"({"name":")") + name + "\"}");
        const size_t at = source.result.find("\"evSrcId\":") + 10;
        return source.result.substr(at, source.result.find_first_of(",}", at) - at);
    }
};

TEST_F(WaitingInstanceZero, OtherEventCallsAreAnsweredWhileAProxyStreamWaitsForItsTarget)
{
    TaviEventSourceRecord& proxy = global.getInstance().getEventAddOn()->addEventSource("TEST_PROXY");
    proxy.isProxy = true;
    proxy.proxyTargetInstId = debuggerId;
    proxy.proxyTargetEvSrcId = 0;
    TaviTestReply created;
    Bounded creating([&] {
        created = callJson(other, 0, "eventStream_create",
                           R"({"evSrcId":)" + std::to_string(proxy.evSrcId) + R"(,"ecInstId":)" +
                               std::to_string(debuggerId) + "}");
    });
    std::vector<uint64_t> const call = awaitRequest(debugger, "eventStream_create");
    ASSERT_FALSE(call.empty()) << "the proxy stream's target was not asked";

    TaviTestReply listed;
    Bounded meanwhile([&] { listed = callJson(other, 0, "event_getEventSources"); });
    bool const answeredMeanwhile = meanwhile.returned();
    answer(call, "7");
    ASSERT_TRUE(creating.returned());
    EXPECT_TRUE(answeredMeanwhile) << "instance 0 held by the waiting call";
    EXPECT_EQ(0, listed.code) << listed.message;
    EXPECT_EQ(0, created.code) << created.message;
    EXPECT_EQ("7", created.result);
}

// A proxy stream takes its target's esId on instance 0 too. While the target
// is asked, other clients make streams of instance 0's own sources: the id
// asked for was reserved, and an answer naming an id taken meanwhile is
// given back to the target and asked again above it. The creation succeeds
// whatever the others did meanwhile.
TEST_F(WaitingInstanceZero, AProxyStreamGetsItsTargetsIdWhateverOthersMakeMeanwhile)
{
    TaviEventSourceRecord& proxy = global.getInstance().getEventAddOn()->addEventSource("TEST_PROXY");
    proxy.isProxy = true;
    proxy.proxyTargetInstId = debuggerId;
    proxy.proxyTargetEvSrcId = 0;
    const std::string registry = sourceId("TAVI_INSTANCE_REGISTRY_CHANGED");
    auto makeOwnStream = [&] {
        return callJson(other, 0, "eventStream_create",
                        R"({"evSrcId":)" + registry + R"(,"ecInstId":)" + std::to_string(other.getInstId()) +
                            R"(,"ecFunc":"ec_registry"})");
    };
    struct Case
    {
        char const* name;
        /// The target answers the id asked for, or the one another client
        /// took meanwhile (and then the id asked for the second time).
        bool answersATakenId;
    } const cases[] = {{"the id asked for", false}, {"an id taken meanwhile", true}};
    size_t creates = 0;
    size_t destroys = 0;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        TaviTestReply created;
        Bounded creating([&] {
            created = callJson(other, 0, "eventStream_create",
                               R"({"evSrcId":)" + std::to_string(proxy.evSrcId) + R"(,"ecInstId":)" +
                                   std::to_string(debuggerId) + "}");
        });
        std::vector<uint64_t> call = awaitNthRequest(debugger, "eventStream_create", ++creates);
        ASSERT_FALSE(call.empty()) << "the proxy stream's target was not asked";
        const uint64_t asked = numberIn(call, "minEsId");
        std::vector<uint64_t> own;
        for (int i = 0; i < 3; ++i) {
            const TaviTestReply made = makeOwnStream();
            ASSERT_EQ(0, made.code) << made.message;
            own.push_back(std::stoull(made.result));
        }
        EXPECT_EQ(own.end(), std::find(own.begin(), own.end(), asked)) << "the id asked for was given to another";
        uint64_t expected = asked;
        if (c.answersATakenId) {
            const uint64_t taken = *std::max_element(own.begin(), own.end());
            ASSERT_GT(taken, asked);
            answer(call, std::to_string(taken).c_str());
            std::vector<uint64_t> const given = awaitNthRequest(debugger, "eventStream_destroy", ++destroys);
            ASSERT_FALSE(given.empty()) << "the taken id was not given back";
            EXPECT_EQ(taken, numberIn(given, "esId"));
            answer(given, "null");
            call = awaitNthRequest(debugger, "eventStream_create", ++creates);
            ASSERT_FALSE(call.empty()) << "the target was not asked again";
            expected = numberIn(call, "minEsId");
            EXPECT_GT(expected, taken);
        }
        answer(call, std::to_string(expected).c_str());
        ASSERT_TRUE(creating.returned());
        EXPECT_EQ(0, created.code) << created.message;
        EXPECT_EQ(std::to_string(expected), created.result);
    }
}

// A proxy source unregistered while one of its streams is being made: the
// creation that ends after the source went gives the target's stream back
// and leaves nothing on instance 0; one that ended while the unregistration
// destroyed the source's other streams is destroyed with them.
TEST_F(WaitingInstanceZero, AProxyStreamMadeWhileItsSourceIsUnregisteredIsNotLeftBehind)
{
    TaviEventSourceRecord& proxy = global.getInstance().getEventAddOn()->addEventSource("TEST_PROXY");
    proxy.isProxy = true;
    proxy.proxyTargetInstId = debuggerId;
    proxy.proxyTargetEvSrcId = 0;
    const std::string create =
        R"({"evSrcId":)" + std::to_string(proxy.evSrcId) + R"(,"ecInstId":)" + std::to_string(debuggerId) + "}";
    auto unregister = [&] {
        return callJson(other, 0, "event_unregisterProxyEventSource", R"({"name":"TEST_PROXY"})");
    };

    // Made before: the unregistration destroys it and waits for the target.
    TaviTestReply first;
    Bounded makingFirst([&] { first = callJson(other, 0, "eventStream_create", create); });
    std::vector<uint64_t> const firstCall = awaitNthRequest(debugger, "eventStream_create", 1);
    ASSERT_FALSE(firstCall.empty());
    answer(firstCall, std::to_string(numberIn(firstCall, "minEsId")).c_str());
    ASSERT_TRUE(makingFirst.returned());
    ASSERT_EQ(0, first.code) << first.message;

    // The second creation waits for the target while the unregistration
    // begins; it ends while the unregistration waits for the first stream.
    TaviTestReply second;
    Bounded makingSecond([&] { second = callJson(other, 0, "eventStream_create", create); });
    std::vector<uint64_t> const secondCall = awaitNthRequest(debugger, "eventStream_create", 2);
    ASSERT_FALSE(secondCall.empty());
    TaviTestReply unregistered;
    Bounded unregistering([&] { unregistered = unregister(); });
    std::vector<uint64_t> const firstDestroy = awaitNthRequest(debugger, "eventStream_destroy", 1);
    ASSERT_FALSE(firstDestroy.empty()) << "the unregistration did not destroy the first stream";
    EXPECT_EQ(std::stoull(first.result), numberIn(firstDestroy, "esId"));
    const uint64_t secondId = numberIn(secondCall, "minEsId");
    answer(secondCall, std::to_string(secondId).c_str());
    ASSERT_TRUE(makingSecond.returned());
    answer(firstDestroy, "null");
    std::vector<uint64_t> const secondDestroy = awaitNthRequest(debugger, "eventStream_destroy", 2);
    ASSERT_FALSE(secondDestroy.empty()) << "the stream made meanwhile was left behind";
    EXPECT_EQ(secondId, numberIn(secondDestroy, "esId"));
    answer(secondDestroy, "null");
    ASSERT_TRUE(unregistering.returned());
    EXPECT_EQ(0, unregistered.code) << unregistered.message;

    // Re-registered by hand under the same name, then unregistered while a
    // creation waits: that creation finds its source gone.
    TaviEventSourceRecord& again = global.getInstance().getEventAddOn()->addEventSource("TEST_PROXY");
    again.isProxy = true;
    again.proxyTargetInstId = debuggerId;
    again.proxyTargetEvSrcId = 0;
    TaviTestReply third;
    Bounded makingThird([&] {
        third = callJson(other, 0, "eventStream_create",
                         R"({"evSrcId":)" + std::to_string(again.evSrcId) + R"(,"ecInstId":)" +
                             std::to_string(debuggerId) + "}");
    });
    std::vector<uint64_t> const thirdCall = awaitNthRequest(debugger, "eventStream_create", 3);
    ASSERT_FALSE(thirdCall.empty());
    const TaviTestReply gone = unregister();
    EXPECT_EQ(0, gone.code) << gone.message;
    const uint64_t thirdId = numberIn(thirdCall, "minEsId");
    answer(thirdCall, std::to_string(thirdId).c_str());
    std::vector<uint64_t> const thirdDestroy = awaitNthRequest(debugger, "eventStream_destroy", 3);
    ASSERT_FALSE(thirdDestroy.empty()) << "the target's stream was kept";
    EXPECT_EQ(thirdId, numberIn(thirdDestroy, "esId"));
    answer(thirdDestroy, "null");
    ASSERT_TRUE(makingThird.returned());
    EXPECT_EQ(E_unknown_event_source_id, third.code) << third.message;
    EXPECT_EQ(E_unknown_event_stream_id,
              callJson(other, 0, "eventStream_destroy", R"({"esId":)" + std::to_string(thirdId) + "}").code);
}

// A global event's synchronous callback leaves instance 0 free for its
// debugger, who may destroy the very stream it is called through: the stream
// lives until the callback's answer has come.
TEST_F(WaitingInstanceZero, AGlobalEventsDebuggerMayDestroyItsStreamWhileItsCallbackWaits)
{
    const TaviTestReply stream =
        callJson(other, 0, "eventStream_create",
                 R"({"evSrcId":)" + sourceId("TAVI_INSTANCE_REGISTRY_CHANGED") + R"(,"ecInstId":)" +
                     std::to_string(debuggerId) + R"(,"ecFunc":"ec_registry","syncEc":true})");
    ASSERT_EQ(0, stream.code) << stream.message;
    // A registration sends the event and waits for the debugger's answer.
    Bounded registering([&] { TaviInstance newcomer(&global, "client.newcomer", kRegisterUnique); });
    std::vector<uint64_t> const call = awaitRequest(debugger, "ec_registry");
    ASSERT_FALSE(call.empty()) << "no registry event reached the debugger";

    TaviTestReply destroyed;
    Bounded meanwhile(
        [&] { destroyed = callJson(other, 0, "eventStream_destroy", R"({"esId":)" + stream.result + "}"); });
    bool const answeredMeanwhile = meanwhile.returned();
    answer(call, "null");
    ASSERT_TRUE(registering.returned());
    EXPECT_TRUE(answeredMeanwhile) << "instance 0 held while the event waits";
    EXPECT_EQ(0, destroyed.code) << destroyed.message;
}

// An event buffer of instance 0 is found by the other buffer functions only
// once its streams are made, and no longer once its destruction has begun:
// both wait for the buffer's source, and other requests handled meanwhile
// find no buffer to flush or destroy a second time.
TEST_F(WaitingInstanceZero, ABufferIsFoundOnlyBetweenItsStreamsMadeAndTheirDestruction)
{
    auto buffers = [&](char const* method) { return callJson(other, 0, method, R"({"evBufId":0})").code; };
    TaviTestReply created;
    Bounded creating([&] {
        created = callJson(other, 0, "eventBuffer_create",
                           R"({"eventStreamInfos":[{"sInstId":)" + std::to_string(debuggerId) + R"(,"evSrcId":0}]})");
    });
    std::vector<uint64_t> const create = awaitRequest(debugger, "eventStream_create");
    ASSERT_FALSE(create.empty()) << "the buffer's source was not asked";
    int32_t flushedWhileMade = 0;
    int32_t destroyedWhileMade = 0;
    Bounded whileMade([&] {
        flushedWhileMade = buffers("eventBuffer_flush");
        destroyedWhileMade = buffers("eventBuffer_destroy");
    });
    EXPECT_TRUE(whileMade.returned());
    answer(create, "5");
    ASSERT_TRUE(creating.returned());
    ASSERT_EQ(0, created.code) << created.message;
    EXPECT_EQ(0u, created.result.find(R"({"evBufId":0,)")) << created.result;

    int32_t destroyed = -1;
    Bounded destroying([&] { destroyed = buffers("eventBuffer_destroy"); });
    std::vector<uint64_t> const destroy = awaitRequest(debugger, "eventStream_destroy");
    ASSERT_FALSE(destroy.empty()) << "the buffer's stream was not destroyed";
    int32_t flushedWhileGoing = 0;
    int32_t destroyedWhileGoing = 0;
    Bounded whileGoing([&] {
        flushedWhileGoing = buffers("eventBuffer_flush");
        destroyedWhileGoing = buffers("eventBuffer_destroy");
    });
    EXPECT_TRUE(whileGoing.returned());
    answer(destroy, "null");
    ASSERT_TRUE(destroying.returned());
    EXPECT_EQ(0, destroyed);
    EXPECT_EQ((std::vector<int32_t>{E_unknown_event_buffer_id, E_unknown_event_buffer_id, E_unknown_event_buffer_id,
                                    E_unknown_event_buffer_id}),
              (std::vector<int32_t>{flushedWhileMade, destroyedWhileMade, flushedWhileGoing, destroyedWhileGoing}));
}

// A call of instance 0 that waits for an instance of this process which
// never answers is given up once the teardown has begun, after the teardown
// time-out, as every instance's calls are: the request that made it is
// answered. In a child, so that a hang ends in the child's alarm.
TEST(GlobalInstanceConcurrency, InstanceZerosCallsWaitABoundedTimeOnceTheTeardownBegins)
{
    const ChildResult result = runInChild([] {
        alarm(20);
        TaviGlobalInstance global;
        RawPeer silent(global, nullptr);
        std::string silentName = "test.silent";
        const uint64_t silentId = global.registerInstance(silentName, silent.channelId(), false, &silent);
        TaviInstance asking(&global, "client.asking", kRegisterUnique);
        global.getInstance().setTeardownTimeout(std::chrono::milliseconds(200));
        global.beginTeardown();
        // Instance 0 asks every instance, the silent one included.
        const TaviTestReply reply =
            callJson(asking, 0, "perInstanceExecution_setStateAll", R"({"instanceSet":[],"enable":true})");
        std::printf("answered 0x%X; asked the silent instance: %d\n", static_cast<unsigned>(reply.code),
                    awaitRequest(silent, "perInstanceExecution_setState").empty() ? 0 : 1);
        std::fflush(stdout);
        static_cast<void>(silentId);
        return 0;
    });
    EXPECT_TRUE(result.exited) << "signal " << result.status << "\n" << result.output;
    EXPECT_EQ(0, result.status) << result.output;
    EXPECT_NE(std::string::npos, result.output.find("answered 0x0; asked the silent instance: 1\n")) << result.output;
    EXPECT_NE(std::string::npos, result.output.find("perInstanceExecution_setState to instance ")) << result.output;
    EXPECT_NE(std::string::npos, result.output.find(" was not answered within 200 ms of the teardown; given up.\n"))
        << result.output;
}

}  // namespace tavi_global_instance_concurrency_test
}  // namespace q0lyn
}  // namespace tavi
