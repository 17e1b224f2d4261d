/*
 * Covers event sources that one instance offers on behalf of another. test.proxy registers INST of
 * test.source, and a stream created on the proxy makes a real stream on the source under the same
 * esId; the real one sends the events, while the proxy keeps an entry used to forward later calls.
 * Since both tables must agree on the id, many tests fill one of them first and check which number
 * comes out. The rest cover what happens when the two sides disagree, when streams or the target
 * vanish, and the call stub used for such requests.
 */
#include "Framework/tavi/TaviErrorException.h"
#include "Framework/tavi/TaviOutgoingRequest.h"
#include "Framework/tavi/instance/EventStream.h"
#include "Framework/tavi/instance/TaviEventStreamCallStub.h"
#include "Framework/tavi/instance/TaviInstanceEvent.h"

#include "support/TaviEventTestBench.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace tavi {
namespace q0lyn {
namespace {

/// The bench plus "test.proxy", whose event add-on offers INST of
/// test.source as a proxy event source.
class TaviEventProxyTest : public ::testing::Test
{
protected:
    EventBench bench;
    // The order of these members matters: the proxy needs the bench's router, and the add-on needs
    // the proxy instance.
    std::unique_ptr<TaviInstance> proxy =
        std::make_unique<TaviInstance>(&bench.router, "test.proxy", TaviInstance::THROW_ON_ERROR);
    std::unique_ptr<TaviInstanceEvent> proxyEvents = std::make_unique<TaviInstanceEvent>(proxy.get());

    // Releases the add-on first, while the instance that holds its registered functions is still
    // alive.
    ~TaviEventProxyTest() override { proxyEvents.reset(); }

    uint64_t proxyId() const { return proxy->getInstId(); }
    TaviTestReply registerProxy(std::string const& name)
    {
        return bench.call(proxyId(), "event_registerProxyEventSource",
                          R"("name":")" + name + R"(","targetInstId":)" + std::to_string(bench.sourceId()));
    }
    /// eventStream_create on the proxy for the client; the reply.
    TaviTestReply createProxyStream(uint64_t evSrcId, std::string const& extra = std::string())
    {
        // evSrcId is the proxy's own number for the source, which may differ from the number at
        // the target. The events go to the client, not to the proxy.
        return bench.call(proxyId(), "eventStream_create",
                          R"("evSrcId":)" + std::to_string(evSrcId) + R"(,"ecInstId":)" +
                              std::to_string(bench.clientId()) + (extra.empty() ? "" : ",") + extra);
    }
};

TEST_F(TaviEventProxyTest, AProxySourceIsACopyOfTheTargetsUnderItsOwnId)
{
    // LOCAL takes id 0 on the proxy, so the copy of INST gets 1 although INST is 0 at the target.
    // Without this the two ids would be equal and a mix-up would not show.
    proxyEvents->addEventSource("LOCAL");
    ASSERT_EQ(0, registerProxy("INST").code);
    TaviTestReply listed = bench.call(proxyId(), "event_getEventSource", R"("name":"INST")");
    EXPECT_EQ("{\"name\":\"INST\",\"fields\":[{\"name\":\"PC\",\"type\":\"uint\",\"size\":8,\"description\":"
              "\"Program counter.\"},{\"name\":\"FLAG\",\"type\":\"bool\",\"size\":1},{\"name\":\"NAME\",\"type\":"
              "\"string\",\"size\":0}],\"evSrcId\":1,\"description\":\"Instructions.\"}",
              listed.result);
    TaviEventSourceRecord const* record = proxyEvents->getEventSource(1);
    EXPECT_TRUE(record->isProxy);
    // The record keeps the target's instance and id next to its own, as later requests have to be
    // translated from one to the other.
    EXPECT_EQ(bench.sourceId(), record->proxyTargetInstId);
    EXPECT_EQ(0u, record->proxyTargetEvSrcId);
}

TEST_F(TaviEventProxyTest, RegistrationErrors)
{
    proxyEvents->addEventSource("LOCAL");
    ASSERT_EQ(0, registerProxy("INST").code);
    struct Case
    {
        char const* name;
        int32_t code;
        std::string message;
    };
    const std::string ownId = std::to_string(proxyId());
    // A name is refused whether a local source or an earlier proxy registration holds it. For NOPE
    // the name is free here, and the error comes from asking the target.
    const Case cases[] = {
        {"LOCAL", 0xE150, "Event already registered with instance Id = " + ownId},
        {"INST", 0xE150, "Event already registered with instance Id = " + ownId},
        {"NOPE", 0xE104, "Unknown event source"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        TaviTestReply reply = registerProxy(c.name);
        EXPECT_EQ(c.code, reply.code);
        EXPECT_EQ(c.message, reply.message);
    }
    // A failed registration must leave neither the name nor an id behind: LOCAL and INST hold 0
    // and 1, so slot 2 still does not exist.
    EXPECT_FALSE(proxyEvents->hasEventSource("NOPE"));
    EXPECT_EQ(nullptr, proxyEvents->getEventSource(2));

    // Without targetInstId the caller implements the source; caller 0 has no INST.
    TaviTestReply implicit = bench.call(proxyId(), "event_registerProxyEventSource", R"("name":"OTHER")");
    EXPECT_EQ(0xE104, implicit.code);
}

TEST_F(TaviEventProxyTest, ProxyStreamsShareTheEsIdAndReportTheProxyAsSource)
{
    ASSERT_EQ(0, registerProxy("INST").code);
    // The proxy's own table has 5 slots (4 taken), the source's none.
    proxyEvents->addEventSource("LOCAL").createDelegate = TaviEventStream::makeCreateDelegate(nullptr);
    // A minEsId of 4 creates the slots 0 to 4 and takes the last, so the proxy's table and the
    // source's are of different length when the proxy stream is made.
    ASSERT_EQ(0, bench
                     .call(proxyId(), "eventStream_create",
                           R"("evSrcId":1,"minEsId":4,"ecInstId":)" + std::to_string(bench.clientId()))
                     .code);
    TaviTestReply created = createProxyStream(0, R"("minEsId":2)");
    ASSERT_EQ(0, created.code) << created.message;
    EXPECT_EQ("2", created.result);
    ASSERT_NE(nullptr, bench.events->getStream(2));
    // The real stream sends directly to the client but has to name the proxy as the source,
    // because that is the instance the client asked.
    EXPECT_EQ(proxyId(), bench.events->getStream(2)->sInstIdOverride);
    EventStream const* local = proxyEvents->getStream(2);
    ASSERT_NE(nullptr, local);
    EXPECT_TRUE(local->isProxy);
    // The proxy's entry never sends by itself; if it were enabled, it would look like a second
    // active stream for the same events.
    EXPECT_FALSE(local->enabled);
    // With 2 and 4 taken, 0, 1 and 3 are free on the proxy. The source has grown only to 3 slots,
    // of which 2 is in use.
    EXPECT_EQ((std::vector<uint64_t>{0, 1, 3}), proxyEvents->getFreeStreamIds());
    EXPECT_EQ((std::vector<uint64_t>{0, 1}), bench.events->getFreeStreamIds());
    EXPECT_EQ(std::vector<uint64_t>{2}, proxyEvents->getEventSource(0)->proxyStreamIds);

    // Emitted at the source, received once by the client, and labelled with the proxy's instance
    // id and the shared esId.
    bench.emit(0x40);
    ASSERT_EQ(1u, bench.received.events.size());
    EXPECT_EQ(proxyId(), bench.received.events[0].sInstId);
    EXPECT_EQ(2u, bench.received.events[0].esId);
}

// The target is asked for the lowest id free on the proxy, so that the ids
// of destroyed streams are taken again however many are made; an answer
// naming an id the proxy holds (for a stream the target does not have) is
// destroyed on the target and asked again above it.
TEST_F(TaviEventProxyTest, AProxyStreamTakesTheLowestIdFreeOnTheProxy)
{
    ASSERT_EQ(0, registerProxy("INST").code);
    // Made and destroyed over and over, a proxy stream takes the same id
    // again, and neither table grows.
    for (int round = 0; round < 1000; ++round) {
        TaviTestReply made = createProxyStream(0);
        ASSERT_EQ("0", made.result) << "round " << round << ": " << made.message;
        ASSERT_EQ(0, bench.call(proxyId(), "eventStream_destroy", R"("esId":0)").code);
    }
    EXPECT_EQ(1u, proxyEvents->getStreamSlotCount());
    EXPECT_EQ(1u, bench.events->getStreamSlotCount());

    // The proxy holds 1 for a stream of its own, the target 0 for one of its
    // own: asked for 0 or above, the target answers 1.
    proxyEvents->addEventSource("LOCAL").createDelegate = TaviEventStream::makeCreateDelegate(nullptr);
    const std::string client = std::to_string(bench.clientId());
    // These steps set up the clash: a proxy stream takes 0 on both sides, a local stream takes 1
    // on the proxy alone, then 0 is given up on both sides and taken by the source for a stream of
    // its own.
    ASSERT_EQ("0", createProxyStream(0).result);
    ASSERT_EQ("1", bench.call(proxyId(), "eventStream_create", R"("evSrcId":1,"ecInstId":)" + client).result);
    ASSERT_EQ(0, bench.call(proxyId(), "eventStream_destroy", R"("esId":0)").code);
    ASSERT_EQ(0u, bench.createStream());
    // Empties the log, so that the comparisons below see only the requests caused by the next
    // create.
    bench.router.clearLog();
    // The proxy has 0 free and asks for it, but the target's lowest free id is 1, which LOCAL
    // holds on the proxy. That stream is destroyed, the target is asked for 2 or above, and 2 is
    // free on both sides.
    TaviTestReply created = createProxyStream(0);
    ASSERT_EQ(0, created.code) << created.message;
    EXPECT_EQ("2", created.result);
    const std::string target = R"({"instId":)" + std::to_string(bench.sourceId());
    // The first request carries no minEsId because the minimum is 0; the second one names 2, the
    // id after the rejected answer.
    EXPECT_EQ(
        (std::vector<std::string>{target + R"(,"evSrcId":0,"ecInstId":)" + client + R"(,"isProxy":true})",
                                  target + R"(,"evSrcId":0,"ecInstId":)" + client + R"(,"minEsId":2,"isProxy":true})"}),
        bench.router.paramsOfCalls("eventStream_create", bench.sourceId()));
    EXPECT_EQ(std::vector<std::string>{target + R"(,"esId":1})"},
              bench.router.paramsOfCalls("eventStream_destroy", bench.sourceId()));
    EXPECT_EQ(std::vector<uint64_t>{2}, proxyEvents->getEventSource(0)->proxyStreamIds);
    EXPECT_EQ(std::vector<uint64_t>{0}, proxyEvents->getFreeStreamIds());
    EXPECT_NE(nullptr, bench.events->getStream(2));
    // The rejected stream 1 must not stay at the target, where nobody would know about it and it
    // would go on sending.
    EXPECT_EQ(nullptr, bench.events->getStream(1));

    // So it stays: every further create meets an answer the proxy holds
    // first, and is made all the same, over and over, with neither table
    // growing past one slot more.
    for (int round = 0; round < 1000; ++round) {
        TaviTestReply made = createProxyStream(0);
        ASSERT_EQ(0, made.code) << "round " << round << ": " << made.message;
        ASSERT_EQ(0, bench.call(proxyId(), "eventStream_destroy", R"("esId":)" + made.result).code);
    }
    EXPECT_EQ(4u, proxyEvents->getStreamSlotCount());
    EXPECT_EQ(4u, bench.events->getStreamSlotCount());
    EXPECT_EQ(std::vector<uint64_t>{2}, proxyEvents->getEventSource(0)->proxyStreamIds);
}

TEST_F(TaviEventProxyTest, StreamCallsAreForwardedToTheImplementingInstance)
{
    ASSERT_EQ(0, registerProxy("INST").code);
    ASSERT_EQ("0", createProxyStream(0, R"("counter":true,"startVal":5,"disable":true)").result);
    // Looks at the stream on the source itself, so the checks show that a call to the proxy has an
    // effect there and not just on the proxy's entry.
    EventStream* real = bench.events->getStream(0);
    ASSERT_NE(nullptr, real);
    EXPECT_FALSE(real->enabled);

    // The stream was created disabled, so it has to be enabled through the proxy before the two
    // events below can count.
    EXPECT_EQ(0, bench.call(proxyId(), "eventStream_enable", R"("esId":0)").code);
    EXPECT_TRUE(real->enabled);
    bench.emit(1);
    bench.emit(2);
    // The counter starts at 5 and two events make 7; the number is kept by the real stream and
    // only passed on.
    EXPECT_EQ("7", bench.call(proxyId(), "eventStream_getCounter", R"("esId":0)").result);
    EXPECT_EQ(0,
              bench.call(proxyId(), "eventStream_setTraceRanges", R"("esId":0,"ranges":[1,2,3],"aspect":"PC")").code);
    EXPECT_EQ("PC", real->getAspect());
    EXPECT_EQ(0, bench.call(proxyId(), "eventStream_disable", R"("esId":0)").code);
    EXPECT_FALSE(real->enabled);

    // The implementing instance's errors reach the client unchanged.
    struct Case
    {
        char const* function;
        char const* params;
        int32_t code;
        char const* message;
    };
    // Each of these requests is valid for the proxy and refused by the real stream. For the ranges
    // that is the single value 1, whereas the three values above were accepted.
    const Case cases[] = {
        {"eventStream_flush", R"("esId":0)", 0xE11B, "Failed to flush event stream"},
        {"eventStream_getState", R"("esId":0)", 0xE11B, "Failed to get the current state"},
        {"eventStream_action", R"("esId":0,"action":{"action":"x"})", 0xE11B, "Error executing action"},
        {"eventStream_setOptions", R"("esId":0,"options":{"a":true})", 0xE11B, "Error setting options"},
        {"eventStream_setTraceRanges", R"("esId":0,"ranges":[1],"aspect":"PC")", 0xE11B,
         "Failed to set ranges for the given aspect"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.function);
        TaviTestReply reply = bench.call(proxyId(), c.function, c.params);
        EXPECT_EQ(c.code, reply.code);
        EXPECT_EQ(c.message, reply.message);
    }
}

TEST_F(TaviEventProxyTest, DestroyingAProxyStreamDestroysTheRealOneFirst)
{
    ASSERT_EQ(0, registerProxy("INST").code);
    ASSERT_EQ("0", createProxyStream(0).result);
    // The real stream is gone already: the proxy stream stays.
    ASSERT_EQ(0, bench.call("eventStream_destroy", R"("esId":0)").code);
    // The target no longer knows the stream, so its error is returned and the proxy keeps its
    // entry. Removing the entry first would leave no way to reach a real stream whose destruction
    // had failed.
    TaviTestReply failed = bench.call(proxyId(), "eventStream_destroy", R"("esId":0)");
    EXPECT_EQ(0xE106, failed.code);
    EXPECT_EQ("Unknown event stream id", failed.message);
    EXPECT_NE(nullptr, proxyEvents->getStream(0));

    // Id 0 is free again at the target but still held by the stale entry on the proxy, so the next
    // stream gets 1 on both sides.
    ASSERT_EQ("1", createProxyStream(0).result);
    EXPECT_EQ(0, bench.call(proxyId(), "eventStream_destroy", R"("esId":1)").code);
    EXPECT_EQ(nullptr, proxyEvents->getStream(1));
    EXPECT_EQ(nullptr, bench.events->getStream(1));
    // Only the id whose destruction succeeded leaves the list of the source; the stale 0 remains
    // in it.
    EXPECT_EQ(std::vector<uint64_t>{0}, proxyEvents->getEventSource(0)->proxyStreamIds);
}

TEST_F(TaviEventProxyTest, UnregisteringDestroysTheOpenStreamsAndTheSource)
{
    ASSERT_EQ(0, registerProxy("INST").code);
    ASSERT_EQ("0", createProxyStream(0).result);
    ASSERT_EQ("1", createProxyStream(0).result);
    EXPECT_EQ(2u, bench.inst.size());
    EXPECT_EQ(0, bench.call(proxyId(), "event_unregisterProxyEventSource", R"("name":"INST")").code);
    // The client never asked for its streams to be destroyed; unregistering does it, since nobody
    // could forward calls to them once the source is gone.
    EXPECT_TRUE(bench.inst.empty());
    EXPECT_EQ(nullptr, bench.events->getStream(0));
    EXPECT_EQ(nullptr, bench.events->getStream(1));
    EXPECT_EQ(nullptr, proxyEvents->getStream(0));
    EXPECT_EQ(nullptr, proxyEvents->getStream(1));
    TaviTestReply gone = bench.call(proxyId(), "event_getEventSource", R"("name":"INST")");
    EXPECT_EQ(0xE104, gone.code);
    EXPECT_EQ("Unknown event source", gone.message);
}

// A stream already gone (destroyed meanwhile through the proxy, or its real
// stream at the target) is no failure of the unregistration: another
// request's work is not answered as this one's error.
TEST_F(TaviEventProxyTest, UnregisteringPassesOverStreamsAlreadyGone)
{
    ASSERT_EQ(0, registerProxy("INST").code);
    ASSERT_EQ("0", createProxyStream(0).result);
    ASSERT_EQ("1", createProxyStream(0).result);
    // Stream 0 is removed behind the proxy's back, so the proxy will be told that the stream is
    // unknown when it tries to destroy it.
    ASSERT_EQ(0, bench.call("eventStream_destroy", R"("esId":0)").code);
    TaviTestReply reply = bench.call(proxyId(), "event_unregisterProxyEventSource", R"("name":"INST")");
    EXPECT_EQ(0, reply.code) << reply.message;
    // Stream 1 comes after the one that was already gone, which shows that the loop did not stop
    // there.
    EXPECT_EQ(nullptr, bench.events->getStream(1));
    EXPECT_EQ(nullptr, proxyEvents->getStream(0));
    EXPECT_FALSE(proxyEvents->hasEventSource("INST"));
}

// A real stream that cannot be destroyed (its instance is gone) does not stop
// the others and is reported; the proxy streams go with their source all the
// same, so that a later call on one answers as for any stream that is gone.
TEST_F(TaviEventProxyTest, UnregisteringGoesOnPastAFailedStreamReportsItAndLeavesNoOrphan)
{
    ASSERT_EQ(0, registerProxy("INST").code);
    ASSERT_EQ("0", createProxyStream(0).result);
    ASSERT_EQ("1", createProxyStream(0).result);
    // Read while the source instance still exists.
    uint64_t const target = bench.sourceId();
    // The add-on goes before the instance it is attached to. From here on every request of the
    // proxy to its target fails, which is a different case from a stream the target does not know.
    bench.events.reset();
    bench.source.reset();
    TaviTestReply reply = bench.call(proxyId(), "event_unregisterProxyEventSource", R"("name":"INST")");
    // The failure is reported to the caller, but the source has been removed all the same, so
    // repeating the request would only find an unknown name.
    EXPECT_EQ(0xE100, reply.code) << "the last failure: " << target << " is gone";
    EXPECT_FALSE(proxyEvents->hasEventSource("INST"));
    // The answer is 0xE106 from the proxy's own table and not the 0xE100 of a vanished instance,
    // which proves that nothing is forwarded through a leftover entry.
    for (char const* method : {"eventStream_getCounter", "eventStream_getState", "eventStream_destroy"}) {
        SCOPED_TRACE(method);
        TaviTestReply later = bench.call(proxyId(), method, R"("esId":1)");
        EXPECT_EQ(0xE106, later.code);
        EXPECT_EQ("Unknown event stream id", later.message);
    }
}

TEST_F(TaviEventProxyTest, UnregistrationErrors)
{
    proxyEvents->addEventSource("LOCAL");
    const std::string ownId = std::to_string(proxyId());
    // Both errors use 0xE104; only the message tells a name that does not exist from one that
    // exists but is no proxy source.
    TaviTestReply unknown = bench.call(proxyId(), "event_unregisterProxyEventSource", R"("name":"NOPE")");
    EXPECT_EQ(0xE104, unknown.code);
    EXPECT_EQ("Event is unknown to instance ID = " + ownId, unknown.message);
    TaviTestReply local = bench.call(proxyId(), "event_unregisterProxyEventSource", R"("name":"LOCAL")");
    EXPECT_EQ(0xE104, local.code);
    EXPECT_EQ("Event is not registered with instance ID = " + ownId, local.message);
    // A refused request must not remove the source, since a local one belongs to the owner of the
    // add-on.
    EXPECT_TRUE(proxyEvents->hasEventSource("LOCAL"));
}

TEST_F(TaviEventProxyTest, StreamIdsOfProxyStreamsAreBounded)
{
    ASSERT_EQ(0, registerProxy("INST").code);
    // 65536 is the first value above the limit. The source's table is still empty afterwards, so
    // the request was refused before the target made a stream.
    TaviTestReply tooLarge = createProxyStream(0, R"("minEsId":65536)");
    EXPECT_EQ(0xE112, tooLarge.code);
    EXPECT_EQ("minEsId must not be above 65535", tooLarge.message);
    EXPECT_EQ(0u, bench.events->getStreamSlotCount());

    // A target that answers an id beyond the limit gets its stream destroyed
    // and the proxy's table is not sized from it.
    bench.router.filter = [&](uint64_t const* message) {
        // Picks the target's answer on its way to the proxy and replaces the esId 0 with 70000.
        // Returning true lets the altered message through.
        if ((message[0] >> 56) == 0xE2 && message[2] == proxyId() && message[4] == 0)
            const_cast<uint64_t*>(message)[4] = 70000;
        return true;
    };
    TaviTestReply answer = createProxyStream(0);
    // The filter is taken away before the checks, so that later messages pass unchanged.
    bench.router.filter = nullptr;
    EXPECT_EQ(0xEF00, answer.code);
    EXPECT_EQ("Error: Target event stream Id is above the limit of 65535", answer.message);
    // Sizing the table from the answer would have created 70001 slots for a single stream.
    EXPECT_EQ(0u, proxyEvents->getStreamSlotCount());
    EXPECT_TRUE(proxyEvents->getEventSource(0)->proxyStreamIds.empty());
}

TEST_F(TaviEventProxyTest, ATargetIdBelowTheMinimumIsRefused)
{
    ASSERT_EQ(0, registerProxy("INST").code);
    bench.router.filter = [&](uint64_t const* message) {
        // The target really answers 3, as asked; the filter turns it into 1, which is a valid id
        // as such but below the minimum the client set.
        if ((message[0] >> 56) == 0xE2 && message[2] == proxyId() && message[4] == 3)
            const_cast<uint64_t*>(message)[4] = 1;
        return true;
    };
    TaviTestReply answer = createProxyStream(0, R"("minEsId":3)");
    bench.router.filter = nullptr;
    EXPECT_EQ(0xEF00, answer.code);
    EXPECT_EQ("Error: Target event stream Id is less than the minimum requested", answer.message);
    // The refused id must not appear in the proxy's table, or the client would have a stream there
    // that it was never told about.
    EXPECT_EQ(nullptr, proxyEvents->getStream(1));
}

TEST(TaviEventStreamCallStub, RequestsAndResults)
{
    EventBench bench;
    bench.createStream(R"("counter":true,"startVal":41)");
    bench.emit(1);
    // This stub returns error codes, so the calls below can be compared directly; the one at the
    // end is built on the throwing interface instead.
    TaviEventStreamCallStub stub(bench.client->taviCallNoThrow);
    uint64_t counter = 0;
    EXPECT_EQ(E_ok, stub.eventStream_getCounter(bench.sourceId(), counter, 0));
    // The start value of 41 and one event make 42, written into the variable passed in.
    EXPECT_EQ(42u, counter);
    EXPECT_EQ(E_not_supported_for_event_source, stub.eventStream_flush(bench.sourceId(), 0));
    // The map is filled beforehand to show that a failed getState leaves the caller's content as
    // it was.
    TaviValueMap state{{"kept", TaviValue::makeU64(1)}};
    EXPECT_EQ(E_not_supported_for_event_source, stub.eventStream_getState(bench.sourceId(), 0, state));
    EXPECT_EQ(1u, state.size());
    // An empty set of options is accepted by the stream, while the proxy test above gets an error
    // for one with an entry.
    EXPECT_EQ(E_ok, stub.eventStream_setOptions(bench.sourceId(), 0, {}));

    TaviOutgoingRequest request;
    // With a request passed in, the stub writes the message into the caller's object, so it can be
    // inspected or sent again.
    EXPECT_EQ(E_ok, stub.eventStream_setTraceRanges(request, bench.sourceId(), 0, {1, 2, 3}, ":pc"));
    EXPECT_EQ("{\"jsonrpc\":\"2.0\",\"id\":" + std::to_string(request.getRequestId()) +
                  ",\"method\":\"eventStream_setTraceRanges\",\"params\":{\"instId\":" +
                  std::to_string(bench.sourceId()) + ",\"esId\":0,\"ranges\":[1,2,3],\"aspect\":\":pc\"}}",
              jsonText(request.getRequestWords().toVector()));
    // Sent again, the request keeps its message.
    const size_t words = request.getRequestWords().size();
    // Drops the earlier answer so that the same request can be sent a second time.
    request.forgetResponse();
    // The message is already built, so the empty ranges and the aspect given here are ignored: the
    // length stays the same and the stream still has :pc.
    EXPECT_EQ(E_ok, stub.eventStream_setTraceRanges(request, bench.sourceId(), 0, {}, "other"));
    EXPECT_EQ(words, request.getRequestWords().size());
    EXPECT_EQ(":pc", bench.events->getStream(0)->getAspect());

    TaviEventStreamCallStub throwing(bench.client->taviCallThrow);
    // The same unsupported flush that returned a code above now arrives as an exception, so the
    // choice of call interface decides how errors reach the caller.
    EXPECT_THROW(throwing.eventStream_flush(bench.sourceId(), 0), TaviErrorExceptionRequest);
}

}  // namespace
}  // namespace q0lyn
}  // namespace tavi
