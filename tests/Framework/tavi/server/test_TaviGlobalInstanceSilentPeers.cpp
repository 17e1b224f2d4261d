// Requests whose handling asks other instances, among them peers that never
// answer and the asking peer itself (a debugger that reads nothing until its
// request is answered): every one is answered within the answer bound, and
// the asker's next request too.
#include "Framework/tavi/TaviIncomingRequest.h"
#include "Framework/tavi/TaviU64Json.h"
#include "Framework/tavi/TaviU64JsonWriter.h"
#include "Framework/tavi/instance/TaviInstance.h"
#include "Framework/tavi/instance/TaviInstanceEvent.h"
#include "Framework/tavi/instance/TaviRequestOrigin.h"
#include "Framework/tavi/server/TaviGlobalInstance.h"

#include "support/GlobalTestSupport.h"

#include <atomic>
#include <chrono>
#include <future>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tavi {
namespace q0lyn {
namespace tavi_global_instance_silent_peers_test {

using ::testing::HasSubstr;
using ::testing::Not;

using Clock = std::chrono::steady_clock;
/// The answer bound of the instances here, shorter than the product's for speed.
constexpr std::chrono::milliseconds kBound{300};
/// A request not answered by then counts as never answered.
constexpr std::chrono::seconds kNever{30};

constexpr TaviU64JsonKey kEnable("enable");

/// A peer on a connection of its own that answers the requests whose
/// function it has an answer for (a result as JSON text, "null" for none)
/// and keeps every other one unanswered, as a debugger that does not serve
/// the server's requests does.
class ScriptedPeer : public RawPeer
{
public:
    ScriptedPeer(TaviGlobalInstance& global, TaviRequestOrigin const* origin) : RawPeer(global, origin), global_(global)
    {
    }

    void answer(std::string const& method, std::string const& resultJson)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        answers_[method] = resultJson;
    }
    void stopAnswering()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        answers_.clear();
    }
    /// The functions of the requests it was sent, in order.
    std::vector<std::string> asked()
    {
        std::vector<std::string> methods;
        for (std::vector<uint64_t> const& words : received()) {
            if (u64json::topByte(words[0]) == 0xE0)
                methods.emplace_back(TaviIncomingRequest(words.data(), words.size()).getMethodName());
        }
        return methods;
    }

    void taviHandleMessage(uint64_t const* message) override
    {
        RawPeer::taviHandleMessage(message);
        if (u64json::topByte(message[0]) != 0xE0)
            return;
        TaviIncomingRequest request(message, message[0] & u64json::kLow48);
        std::string result;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            auto found = answers_.find(std::string(request.getMethodName()));
            if (found == answers_.end())
                return;
            result = found->second;
        }
        if (result == "null") {
            request.setVoidResponse();
        } else {
            std::vector<uint64_t> const words = jsonWords(result);
            request.beginResult().writeRawValue(words.data());
            request.finishResponse();
        }
        global_.taviHandleMessage(request.getResponse().data());
    }

private:
    TaviGlobalInstance& global_;
    std::mutex mutex_;
    std::map<std::string, std::string> answers_;
};

/// An instance of this process with per-instance execution control.
struct ExecutionControlled
{
    ExecutionControlled(TaviGlobalInstance& global, std::string const& name)
        : instance(&global, name, TaviInstance::THROW_ON_ERROR)
    {
        instance.registerFunction("perInstanceExecution_setState", this, &ExecutionControlled::setState,
                                  "{description:'set'}", "test");
        instance.registerFunction("perInstanceExecution_getState", this, &ExecutionControlled::getState,
                                  "{description:'get'}", "test");
    }
    void setState(TaviIncomingRequest& request)
    {
        request.tryGetArgBool(kEnable, enabled);
        request.setVoidResponse();
        instance.sendResponse(request);
    }
    void getState(TaviIncomingRequest& request)
    {
        TaviU64JsonWriter& writer = request.beginResult();
        TaviU64JsonScope object = writer.beginObject();
        object.member(kEnable).writeBool(enabled);
        object.endObject();
        instance.sendResponse(request);
    }

    TaviInstance instance;
    bool enabled = false;
};

struct Answer
{
    bool answered = false;
    TaviTestReply reply;
    Clock::duration took{};
};

struct SilentPeersTest : ::testing::Test
{
    TaviGlobalInstance global;
    TaviRequestOrigin loopback{"127.0.0.1:4000", true, ~0ull, nullptr};
    ScriptedPeer asker{global, &loopback};
    uint64_t askerId = 0;
    /// A component with an event add-on.
    TaviInstance component{&global, "component.timer", TaviInstance::THROW_ON_ERROR};
    TaviInstanceEvent componentEvents{&component};
    uint64_t requestCounter = 0;

    SilentPeersTest()
    {
        global.getInstance().setAnswerBound(kBound);
        component.setAnswerBound(kBound);
        // A request never answered is given up this soon once the teardown
        // has begun, each of its calls as well.
        global.getInstance().setTeardownTimeout(kBound);
        component.setTeardownTimeout(kBound);
        askerId = registerPeer(asker, "client.asker");
    }

    /// The peer registers an instance over its connection; its id.
    uint64_t registerPeer(RawPeer& peer, std::string const& name)
    {
        TaviTestReply const reply =
            peer.call(R"({"jsonrpc":"2.0","method":"instanceRegistry_registerInstance","params":{"instId":0,)"
                      R"("instName":")" +
                      name + R"(","channelId":)" + std::to_string(peer.channelId()) + R"(},"id":1})");
        EXPECT_EQ(0, reply.code) << reply.message;
        return std::stoull(reply.result.substr(reply.result.find(':') + 1));
    }

    /// `method` on `dest` with the params members given as JSON text (may be
    /// empty) from the peer's instance `caller`, on a thread of its own. A
    /// request that is not answered within kNever fails the test; the
    /// teardown then gives its wait up, so that the thread ends.
    Answer call(RawPeer& peer, uint64_t caller, uint64_t dest, std::string const& method,
                std::string const& params = std::string())
    {
        std::string const request = R"({"jsonrpc":"2.0","method":")" + method + R"(","params":{"instId":)" +
                                    std::to_string(dest) + (params.empty() ? "" : ",") + params + R"(},"id":)" +
                                    std::to_string(caller << 32 | ++requestCounter) + "}";
        Answer answer;
        std::promise<void> done;
        auto const began = Clock::now();
        std::thread thread([&] {
            answer.reply = peer.call(request);
            answer.took = Clock::now() - began;
            done.set_value();
        });
        answer.answered = done.get_future().wait_for(kNever) == std::future_status::ready;
        if (!answer.answered)
            global.beginTeardown();
        thread.join();
        EXPECT_TRUE(answer.answered) << method << " was never answered";
        return answer;
    }
    Answer ask(uint64_t dest, std::string const& method, std::string const& params = std::string())
    {
        return call(asker, askerId, dest, method, params);
    }
    /// The asker's next request is served as well.
    void expectServedAfterwards()
    {
        Answer const next = ask(0, "instanceRegistry_getInstanceInfoByName", R"("instName":"component.timer")");
        EXPECT_EQ(0, next.reply.code) << next.reply.message;
    }
};

TEST_F(SilentPeersTest, AListWithPropertiesGivesTheAskersOwnEntriesUnaskedAndEndsOnAPeerThatDoesNotAnswer)
{
    uint64_t const view = registerPeer(asker, "client.asker.view");
    std::string const own = std::to_string(askerId);
    std::string const second = std::to_string(view);

    Answer const alone = ask(0, "instanceRegistry_getList", R"("getProperties":true)");
    ASSERT_EQ(0, alone.reply.code) << alone.reply.message;
    EXPECT_THAT(alone.reply.result,
                HasSubstr(R"({"instId":)" + own + R"(,"instName":"client.asker","properties":{"instId":)" + own +
                          R"(,"instName":"client.asker"}})"));
    EXPECT_THAT(alone.reply.result,
                HasSubstr(R"({"instId":)" + second + R"(,"instName":"client.asker.view","properties":{"instId":)" +
                          second + R"(,"instName":"client.asker.view"}})"));
    // This process's instances are asked, and answer what they hold.
    EXPECT_THAT(alone.reply.result, HasSubstr(R"("instName":"component.timer","properties":{)"));
    EXPECT_THAT(alone.reply.result, HasSubstr(R"("componentName":"TaviGlobalInstance")"));
    EXPECT_EQ(std::vector<std::string>{}, asker.asked());

    // An instance of this process asking lists itself as it answers.
    TaviInstance local(&global, "client.local", TaviInstance::THROW_ON_ERROR);
    TaviTestReply const inProcess =
        callJson(local, 0, "instanceRegistry_getList", R"({"prefix":"client.local","getProperties":true})");
    EXPECT_THAT(inProcess.result, HasSubstr(R"("pid":)"));

    struct Case
    {
        char const* label;
        char const* answer;
        int32_t code;
    } const cases[] = {
        {"a peer that never answers", nullptr, 0xE131},
        {"a peer that answers null", "null", 0xEF10},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.label);
        ScriptedPeer other(global, &loopback);
        registerPeer(other, "client.other");
        if (c.answer != nullptr)
            other.answer("instance_getProperties", c.answer);
        Answer const list = ask(0, "instanceRegistry_getList", R"("getProperties":true)");
        EXPECT_EQ(c.code, list.reply.code);
        EXPECT_EQ("error while getting properties", list.reply.message);
        EXPECT_EQ(std::vector<std::string>{"instance_getProperties"}, other.asked());
        EXPECT_LT(list.took, kNever);
        expectServedAfterwards();
    }
    EXPECT_EQ(std::vector<std::string>{}, asker.asked());
}

TEST_F(SilentPeersTest, FunctionsForEveryInstanceLeaveTheAskerOutAndAskAPeerThatDoesNotAnswerOnce)
{
    ScriptedPeer silent(global, &loopback);
    uint64_t const first = registerPeer(silent, "client.silent");
    uint64_t const second = registerPeer(silent, "client.silent.view");
    ExecutionControlled core(global, "component.core");  // registered after the silent peer's
    std::string const coreId = std::to_string(core.instance.getInstId());

    Answer const set = ask(0, "perInstanceExecution_setStateAll", R"("instanceSet":[)" + coreId + R"(],"enable":true)");
    EXPECT_EQ("null", set.reply.result) << set.reply.message;
    EXPECT_TRUE(core.enabled);
    Answer const get = ask(0, "perInstanceExecution_getStateAll");
    EXPECT_THAT(get.reply.result, HasSubstr(R"("enabledSet":[)" + coreId + "]"));
    for (uint64_t peerInstance : {askerId, first, second})
        EXPECT_THAT(get.reply.result, Not(HasSubstr(std::to_string(peerInstance))));
    // One wait for the silent connection in each, not one per instance.
    EXPECT_EQ((std::vector<std::string>{"perInstanceExecution_setState", "perInstanceExecution_getState"}),
              silent.asked());
    EXPECT_EQ(std::vector<std::string>{}, asker.asked());
    expectServedAfterwards();
}

TEST_F(SilentPeersTest, RequestsThatAskTheirSenderBackAreAnsweredWithinTheBound)
{
    std::string const own = std::to_string(askerId);
    uint64_t const timer = component.getInstId();
    struct Case
    {
        char const* label;
        uint64_t dest;
        char const* method;
        std::string params;
        char const* asked;
        int32_t code;
        char const* expected;  // the error message, or a part of the result
    } const cases[] = {
        {"a reverse ping of instance 0", 0, "instance_ping2", R"("recursive":1,"nCalls":100)", "instance_ping2", 0,
         R"("numCallsOk":0,"errors":[57649])"},
        {"a reverse ping of a component", timer, "instance_ping2", R"("recursive":1,"nCalls":100)", "instance_ping2", 0,
         R"("numCallsOk":0,"errors":[57649])"},
        {"a proxy function on the caller", timer, "instance_registerProxyFunction", R"("name":"dbg_step")",
         "instance_getFunctionInfo", 0xE131, "error getting function info for proxy function"},
        {"a proxy event source on the caller, on instance 0", 0, "event_registerProxyEventSource",
         R"("name":"DBG_EVENT")", "event_getEventSource", 0xE131, "Not answered by the caller's deadline"},
        {"a proxy event source on the caller, on a component", timer, "event_registerProxyEventSource",
         R"("name":"DBG_EVENT")", "event_getEventSource", 0xE131, "Not answered by the caller's deadline"},
        {"an event buffer of the caller's own source", timer, "eventBuffer_create",
         R"("eventStreamInfos":[{"sInstId":)" + own + R"(,"evSrcId":0}])", "eventStream_create", 0xE131,
         "Not answered by the caller's deadline"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.label);
        size_t const before = asker.asked().size();
        Answer const answer = ask(c.dest, c.method, c.params);
        EXPECT_EQ(c.code, answer.reply.code) << answer.reply.message;
        if (c.code == 0)
            EXPECT_THAT(answer.reply.result, HasSubstr(c.expected));
        else
            EXPECT_EQ(c.expected, answer.reply.message);
        // Asked once: a reverse ping ends at the first call that runs out.
        std::vector<std::string> const asked = asker.asked();
        EXPECT_EQ(std::vector<std::string>{c.asked}, std::vector<std::string>(asked.begin() + before, asked.end()));
        expectServedAfterwards();
    }
}

TEST_F(SilentPeersTest, StreamFunctionsOnAProxySourceWhoseTargetStopsAnsweringEndWithinTheBound)
{
    ScriptedPeer target(global, &loopback);
    uint64_t const targetId = registerPeer(target, "client.target");
    target.answer("event_getEventSource", R"({"name":"DBG_EVENT","fields":[],"evSrcId":0})");
    target.answer("eventStream_create", "7");
    uint64_t const timer = component.getInstId();
    Answer const proxy = ask(timer, "event_registerProxyEventSource",
                             R"("name":"DBG_EVENT","targetInstId":)" + std::to_string(targetId));
    ASSERT_EQ(0, proxy.reply.code) << proxy.reply.message;
    std::string const create = R"("evSrcId":0,"ecInstId":)" + std::to_string(askerId);
    Answer const made = ask(timer, "eventStream_create", create);
    ASSERT_EQ("7", made.reply.result) << made.reply.message;
    target.stopAnswering();

    struct Case
    {
        char const* method;
        char const* params;
    } const cases[] = {
        {"eventStream_enable", R"("esId":7)"},
        {"eventStream_disable", R"("esId":7)"},
        {"eventStream_getCounter", R"("esId":7)"},
        {"eventStream_getState", R"("esId":7)"},
        {"eventStream_setOptions", R"("esId":7,"options":{})"},
        {"eventStream_setTraceRanges", R"("esId":7,"ranges":[],"aspect":"PC")"},
        {"eventStream_flush", R"("esId":7)"},
        {"eventStream_destroy", R"("esId":7)"},
        {"eventStream_create", nullptr},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.method);
        size_t const before = target.asked().size();
        Answer const answer = ask(timer, c.method, c.params != nullptr ? c.params : create);
        EXPECT_EQ(0xE131, answer.reply.code) << answer.reply.message;
        std::vector<std::string> const asked = target.asked();
        EXPECT_EQ(std::vector<std::string>{c.method}, std::vector<std::string>(asked.begin() + before, asked.end()));
        expectServedAfterwards();
    }
}

}  // namespace tavi_global_instance_silent_peers_test
}  // namespace q0lyn
}  // namespace tavi
