// Whether a call of the event add-on may wait for another instance, judged
// by what it names: a thread that waits for a debugger serves meanwhile only
// what never waits.
#include "Framework/tavi/instance/TaviEventBuffer.h"
#include "Framework/tavi/instance/TaviFunctionDecoder.h"
#include "Framework/tavi/instance/TaviInstance.h"
#include "Framework/tavi/instance/TaviInstanceEvent.h"

#include "support/TaviEventTestBench.h"
#include "support/TaviTestMessages.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace tavi {
namespace q0lyn {
namespace {

/// The bench's source with a plain and a synchronous stream of INST and an
/// asynchronous and a synchronous buffer over INST, beside "test.proxy",
/// whose add-on offers INST of the source as the proxy source 1 (with one
/// proxy stream) beside a source of its own, LOCAL.
class TaviEventWaitsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // LOCAL goes in first so that it takes source id 0 and the proxy for INST, registered
        // next, takes id 1. The table of cases writes both ids as literals, so with the two steps
        // swapped the proxy cases would name the wrong source.
        proxyEvents->addEventSource("LOCAL");
        ASSERT_EQ(0, bench
                         .call(proxy->getInstId(), "event_registerProxyEventSource",
                               R"("name":"INST","targetInstId":)" + std::to_string(bench.sourceId()))
                         .code);
        TaviTestReply const made = bench.call(proxy->getInstId(), "eventStream_create",
                                              R"("evSrcId":1,"ecInstId":)" + std::to_string(bench.clientId()));
        // This stops SetUp before std::stoull, which would throw on an empty or non-numeric
        // result. After a fatal failure here GoogleTest skips the test body, so no case is judged
        // with a proxyStream of 0.
        ASSERT_EQ(0, made.code) << made.message;
        proxyStream = std::stoull(made.result);
        plainStream = bench.createStream();
        syncStream = bench.createStream(R"("syncEc":true)");
        ASSERT_NE(~0ull, syncStream);
        asyncBuffer = makeBuffer("");
        syncBuffer = makeBuffer(R"(,"syncEbc":true)");
    }
    // The add-on was built on the raw pointer proxy.get(), so it has to go while the proxy
    // instance still exists. Here that happens before any member of the fixture is destroyed.
    void TearDown() override { proxyEvents.reset(); }

    // Creates a buffer over source 0 of the bench's source, with the bench's client as receiver.
    // `extra` is pasted in behind the last member, so it must be empty or start with a comma, as
    // R"(,"syncEbc":true)" does.
    uint64_t makeBuffer(std::string const& extra)
    {
        TaviTestReply const made = bench.call(
            "eventBuffer_create", R"("eventStreamInfos":[{"sInstId":)" + std::to_string(bench.sourceId()) +
                                      R"(,"evSrcId":0}],"ebcInstId":)" + std::to_string(bench.clientId()) + extra);
        EXPECT_EQ(0, made.code) << made.message;
        // The answer is an object, not a bare number: the text after its first colon is parsed,
        // and stoull stops at the first character that is no digit. The id must therefore be the
        // first member. A failed call gives ~0ull, because a function that returns a value can't
        // use ASSERT_EQ.
        return made.code == 0 ? std::stoull(made.result.substr(made.result.find(':') + 1)) : ~0ull;
    }
    /// Whether `instance` judges the call of `method` with `params` (JSON
    /// members after instId) never to wait.
    bool neverWaits(TaviInstance& instance, std::string const& method, std::string const& params)
    {
        // The request is encoded just as a real call would be. The comma after instId depends on
        // `params`: with none, the params are {"instId":N}, since a trailing comma would not be
        // valid JSON.
        std::vector<uint64_t> const words =
            jsonWords(R"({"jsonrpc":"2.0","method":")" + method + R"(","params":{"instId":)" +
                      std::to_string(instance.getInstId()) + (params.empty() ? "" : ",") + params + R"(},"id":9})");
        // The words go straight to the decoder of `instance`, not through the router. The call is
        // judged and not carried out, so a destroy request leaves its stream in place.
        return instance.functionDecoder.neverWaits(words.data());
    }
    std::string id(uint64_t value) { return std::to_string(value); }

    // Declared before the proxy, because the proxy's initializer takes the address of
    // bench.router. Members are destroyed in reverse order, so the router also outlives the proxy.
    EventBench bench;
    std::unique_ptr<TaviInstance> proxy =
        std::make_unique<TaviInstance>(&bench.router, "test.proxy", TaviInstance::THROW_ON_ERROR);
    std::unique_ptr<TaviInstanceEvent> proxyEvents = std::make_unique<TaviInstanceEvent>(proxy.get());
    uint64_t proxyStream = 0;
    uint64_t plainStream = 0;
    uint64_t syncStream = 0;
    uint64_t asyncBuffer = 0;
    uint64_t syncBuffer = 0;
};

TEST_F(TaviEventWaitsTest, ACallIsJudgedByWhatItNames)
{
    TaviInstance& source = *bench.source;
    // The buffers are looked up for the ids of the streams they made for themselves. An
    // ec_eventBuffer call names such a stream by esId, and that decides which buffer the event
    // would fill.
    TaviEventBuffer const* sync = bench.events->getEventBuffer(syncBuffer);
    TaviEventBuffer const* async = bench.events->getEventBuffer(asyncBuffer);
    ASSERT_TRUE(sync != nullptr && async != nullptr);
    std::string const self = id(bench.sourceId());
    struct Case
    {
        char const* what;
        // A reference, because the cases run against two instances: the same evSrcId 1 or esId
        // means something different at the source and at the proxy.
        TaviInstance& instance;
        std::string method;
        std::string params;
        bool neverWaits;
    };
    // Ids such as 9, 99, 42 and 77 name nothing, and such a call is expected not to wait because
    // it is answered with an error at once. An argument that can't be read gives false instead:
    // what it names is unknown, so waiting can't be ruled out. For a buffer one doubtful entry is
    // enough: {own source, client's source} gives false although the first entry alone gives true.
    Case const cases[] = {
        {"a stream of a source of its own", source, "eventStream_create", R"("evSrcId":0,"ecInstId":5)", true},
        {"a stream of an unknown source: answered at once", source, "eventStream_create", R"("evSrcId":9)", true},
        {"a stream of a proxy source: made by its target", *proxy, "eventStream_create", R"("evSrcId":1)", false},
        {"a stream of the proxy's own source", *proxy, "eventStream_create", R"("evSrcId":0)", true},
        {"enabling a plain stream", source, "eventStream_enable", R"("esId":)" + id(plainStream), true},
        {"enabling an unknown stream", source, "eventStream_enable", R"("esId":99)", true},
        {"destroying a plain stream", source, "eventStream_destroy", R"("esId":)" + id(plainStream), true},
        {"destroying a proxy stream: at its target", *proxy, "eventStream_destroy", R"("esId":)" + id(proxyStream),
         false},
        {"a proxy stream's counter", *proxy, "eventStream_getCounter", R"("esId":)" + id(proxyStream), false},
        {"a proxy stream's options", *proxy, "eventStream_setOptions", R"("esId":)" + id(proxyStream), false},
        {"flushing a plain stream", source, "eventStream_flush", R"("esId":)" + id(plainStream), true},
        {"flushing a synchronous stream: its callbacks wait", source, "eventStream_flush",
         R"("esId":)" + id(syncStream), false},
        {"an action on a synchronous stream", source, "eventStream_action", R"("esId":)" + id(syncStream), false},
        {"disabling a synchronous stream", source, "eventStream_disable", R"("esId":)" + id(syncStream), true},
        {"flushing an asynchronous buffer", source, "eventBuffer_flush", R"("evBufId":)" + id(asyncBuffer), true},
        {"flushing a synchronous buffer: its callback waits", source, "eventBuffer_flush",
         R"("evBufId":)" + id(syncBuffer), false},
        {"flushing an unknown buffer", source, "eventBuffer_flush", R"("evBufId":42)", true},
        {"destroying a buffer of its own streams", source, "eventBuffer_destroy", R"("evBufId":)" + id(syncBuffer),
         true},
        {"a buffer of its own sources", source, "eventBuffer_create",
         R"("eventStreamInfos":[{"sInstId":)" + self + R"(,"evSrcId":0}])", true},
        {"a buffer of nothing", source, "eventBuffer_create", R"("eventStreamInfos":[])", true},
        {"a buffer of another instance's source", source, "eventBuffer_create",
         R"("eventStreamInfos":[{"sInstId":)" + self + R"(,"evSrcId":0},{"sInstId":)" + id(bench.clientId()) +
             R"(,"evSrcId":0}])",
         false},
        {"a buffer of a source looked up by name", source, "eventBuffer_create",
         R"("eventStreamInfos":[{"sInstId":)" + self + R"(,"evSrcName":"INST"}])", false},
        {"a buffer of a proxy source", *proxy, "eventBuffer_create",
         R"("eventStreamInfos":[{"sInstId":)" + id(proxy->getInstId()) + R"(,"evSrcId":1}])", false},
        {"an event filling a synchronous buffer", source, "ec_eventBuffer",
         R"("sInstId":)" + self + R"(,"esId":)" + id(sync->streams[0].esId), false},
        {"an event for an asynchronous buffer", source, "ec_eventBuffer",
         R"("sInstId":)" + self + R"(,"esId":)" + id(async->streams[0].esId), true},
        {"a stray event", source, "ec_eventBuffer", R"("sInstId":)" + self + R"(,"esId":77)", true},
        {"registering a proxy: asks its target", *proxy, "event_registerProxyEventSource", R"("name":"X")", false},
        {"unregistering a proxy with a stream", *proxy, "event_unregisterProxyEventSource", R"("name":"INST")", false},
        {"unregistering what is no proxy", *proxy, "event_unregisterProxyEventSource", R"("name":"LOCAL")", true},
        {"an argument that cannot be read", source, "eventBuffer_flush", R"("evBufId":"one")", false},
        {"listing the sources", source, "event_getEventSources", "", true},
    };
    // The order of the cases doesn't matter, because judging changes nothing: proxyStream is named
    // by a destroy case, yet later cases still rely on its existence.
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.neverWaits, neverWaits(c.instance, c.method, c.params));
    }
    // Once the proxy's stream is gone, unregistering the proxy asks no one.
    ASSERT_EQ(0, bench.call(proxy->getInstId(), "eventStream_destroy", R"("esId":)" + id(proxyStream)).code);
    // The same request gave false in the table. The judgement follows the present state of the
    // add-on and not just the method and its arguments, so an answer must not be kept for later
    // calls.
    EXPECT_TRUE(neverWaits(*proxy, "event_unregisterProxyEventSource", R"("name":"INST")"));
}

// The functions every instance has are judged the same way: those that ask
// another instance may wait.
TEST_F(TaviEventWaitsTest, AnInstancesOwnFunctionsAreJudgedByWhatTheyAsk)
{
    TaviInstance& source = *bench.source;
    struct Case
    {
        char const* what;
        std::string method;
        std::string params;
        bool neverWaits;
    };
    // The same method can fall on either side: instance_ping2 with "recursive":3 may wait for its
    // caller, with 0 or without the member it never does. The two ec_ callbacks differ too, so a
    // name prefix doesn't settle the question.
    Case const cases[] = {
        {"a ping", "instance_ping2", R"("payload":1)", true},
        {"a ping that calls its caller back", "instance_ping2", R"("recursive":3)", false},
        {"a ping of no recursion", "instance_ping2", R"("recursive":0)", true},
        {"a proxy function: asks its target for its information", "instance_registerProxyFunction",
         R"("fName":"x_y","targetInstId":5)", false},
        {"the information of a function", "instance_getFunctionInfo", R"("fName":"instance_ping")", true},
        {"the properties", "instance_getProperties", "", true},
        {"the registry's change: its callbacks clean up, asking others",
         "ec_TaviInstance_TAVI_INSTANCE_REGISTRY_CHANGED", R"("sInstId":0,"esId":0)", false},
        {"the simulation's time", "ec_TaviInstance_TAVI_SIMULATION_TIME_EVENT", R"("sInstId":1,"esId":0)", true},
    };
    // The bench's source is used for all cases here, since these functions belong to the instance
    // itself and need no proxy.
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.neverWaits, neverWaits(source, c.method, c.params));
    }
}

}  // namespace
}  // namespace q0lyn
}  // namespace tavi
