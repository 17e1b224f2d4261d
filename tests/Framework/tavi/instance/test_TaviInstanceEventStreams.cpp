/*
 * Drives event streams end to end: a bench holds a source, a client and a router, streams are made
 * through eventStream_create, and emitted events come back as callbacks recorded in
 * bench.received. The tests check both sides of that path, what the client receives and what is
 * left in the stream table, the free id list, the source's pending requests and the routed
 * messages. Most calls go through the JSON functions with literal stream ids, which works because
 * a fresh bench hands out 0 first and then counts up. Order matters throughout: a replaced stream
 * factory must be in place before createStream, and a router filter or time-out before the
 * emission it should affect.
 */
#include "Framework/tavi/TaviErrorException.h"
#include "Framework/tavi/TaviIncomingRequest.h"
#include "Framework/tavi/TaviU64JsonKey.h"
#include "Framework/tavi/instance/EventStream.h"
#include "Framework/tavi/instance/TaviEventBroadcaster.h"
#include "Framework/tavi/instance/TaviEventStream.h"
#include "Framework/tavi/instance/TaviFunctionInfo.h"
#include "Framework/tavi/instance/TaviInstanceEvent.h"
#include "Framework/zg/support/DebuggerWait.h"

#include "support/TaviEventTestBench.h"

#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tavi {
namespace q0lyn {
namespace {

// Reduces the received events to their PC values in order of arrival, so a test can compare order
// and filtering in one step. Each received event must carry a PC field, since the lookup uses
// at().
std::vector<uint64_t> receivedPcs(EventBench const& bench)
{
    std::vector<uint64_t> pcs;
    for (ReceivedEvent const& event : bench.received.events)
        pcs.push_back(event.fields.at("PC").convertToU64(~0ull));
    return pcs;
}

TEST(TaviEventStreams, EventsReachTheClientInOrderWithTheirFields)
{
    EventBench bench;
    const uint64_t esId = bench.createStream();
    bench.emit(0x10, 100);
    bench.emit(0x11, 101);
    bench.emit(0x12, 102);
    // ASSERT rather than EXPECT, because the lines below index into the list and would read past
    // its end if events were missing.
    ASSERT_EQ(3u, bench.received.events.size());
    EXPECT_EQ((std::vector<uint64_t>{0x10, 0x11, 0x12}), receivedPcs(bench));
    ReceivedEvent const& second = bench.received.events[1];
    EXPECT_EQ("ec_INST", second.function);
    EXPECT_EQ(esId, second.esId);
    EXPECT_EQ(101u, second.time);
    // The record names the instance that emitted the event, not the client that receives it.
    EXPECT_EQ(bench.sourceId(), second.sInstId);
    EXPECT_FALSE(second.syncEc);
    // The fields follow from the emitted number: 0x11 is 17, which is odd, so FLAG is true and
    // NAME is "n17". The same rule gives false and "n16" for 0x10 below.
    EXPECT_EQ((TaviValueMap{
                  {"PC", TaviValue::makeU64(0x11)}, {"FLAG", TaviValue::makeBool(true)}, {"NAME", TaviValue("n17")}}),
              second.fields);

    // The callback is a notification with its parameters in this order.
    auto const calls = bench.router.calls("ec_INST");
    ASSERT_EQ(3u, calls.size());
    // The top byte of a message's first word tells its kind. A callback that is not waited for
    // carries 0xE1; a synchronous one carries 0xE0 and its answer 0xE2, as later tests check.
    EXPECT_EQ(0xE1u, calls[0][0] >> 56);
    EXPECT_EQ("{\"jsonrpc\":\"2.0\",\"method\":\"ec_INST\",\"params\":{\"instId\":" + std::to_string(bench.clientId()) +
                  ",\"time\":100,\"fields\":{\"PC\":16,\"FLAG\":false,\"NAME\":\"n16\"},\"esId\":0,\"sInstId\":" +
                  std::to_string(bench.sourceId()) + "}}",
              jsonText(calls[0]));
}

TEST(TaviEventStreams, EveryStreamOfASourceGetsEachEvent)
{
    EventBench bench;
    // The client has to offer the second callback name before a stream sends to it.
    bench.received.listen(*bench.client, "ec_second");
    const uint64_t first = bench.createStream();
    const uint64_t second = bench.createStream(R"("ecFunc":"ec_second")");
    bench.emit(1);
    // One emission yields one record per stream, delivered here in the order of their ids.
    ASSERT_EQ(2u, bench.received.events.size());
    EXPECT_EQ("ec_INST", bench.received.events[0].function);
    EXPECT_EQ(first, bench.received.events[0].esId);
    EXPECT_EQ("ec_second", bench.received.events[1].function);
    EXPECT_EQ(second, bench.received.events[1].esId);
}

// Errors of eventStream_create before a stream is made leave the stream table as it was.
TEST(TaviEventStreams, CreateErrors)
{
    // One faulty parameter list with the error code and text expected for it; the label shows up
    // in the trace when a case fails.
    struct Case
    {
        char const* label;
        std::string params;
        int32_t code;
        char const* message;
    };
    EventBench bench;
    // The order of these calls fixes the ids used in the table: INST is 0, GONE was 1 and
    // NO_FACTORY becomes 2. Deleting GONE does not hand its id to the next source, so 1 stays
    // unknown.
    bench.events->addEventSource("GONE");
    bench.events->deleteEventSource("GONE");
    bench.events->addEventSource("NO_FACTORY");
    const std::string client = R"("ecInstId":)" + std::to_string(bench.clientId());
    // Each case breaks one thing and keeps the other arguments valid, so the expected error cannot
    // come from another check. The value 18446744073709551615 is 2^64-1, where adding one to the
    // requested id would wrap to 0 and slip under a limit.
    const Case cases[] = {
        {"ecFunc of two characters", R"("evSrcId":0,"ecFunc":"ec",)" + client, 0xE112,
         "ecFunc must always start with 'ec_'"},
        {"ecFunc without ec_", R"("evSrcId":0,"ecFunc":"xx_INST",)" + client, 0xE112,
         "ecFunc must always start with 'ec_'"},
        {"source id out of range", R"("evSrcId":9,)" + client, 0xE115, "Unknown event source id"},
        {"deleted source", R"("evSrcId":1,)" + client, 0xE115, "Unknown event source id"},
        {"source without stream factory", R"("evSrcId":2,)" + client, 0xE13B, "Failed to create the event stream"},
        {"minEsId above the limit", R"("evSrcId":0,"minEsId":65536,)" + client, 0xE112,
         "minEsId must not be above 65535"},
        {"minEsId near 2^64", R"("evSrcId":0,"minEsId":18446744073709551615,)" + client, 0xE112,
         "minEsId must not be above 65535"},
        {"no ecInstId", R"("evSrcId":0)", 0xE11A, "Missing mandatory argument."},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.label);
        TaviTestReply reply = bench.call("eventStream_create", c.params);
        EXPECT_EQ(c.code, reply.code);
        EXPECT_EQ(c.message, reply.message);
        // Checked after each case, so every case also starts from an empty table and none depends
        // on the ones before it.
        EXPECT_EQ(0u, bench.events->getStreamSlotCount());
        EXPECT_TRUE(bench.events->getFreeStreamIds().empty());
    }
    // A failure after the id was taken gives the id back.
    TaviTestReply reply = bench.call("eventStream_create", R"("evSrcId":0,"options":{"useByteArray":true},)" + client);
    // This failure comes later than those in the table: the stream has already taken id 0 when its
    // options are refused.
    EXPECT_EQ(0xE11B, reply.code);
    EXPECT_EQ("Error setting options for event 'INST': ", reply.message);
    // The slot stays in the table but is empty, and its id is on the free list. No stream remains
    // registered with the source's instance, and the next create gets 0 again.
    EXPECT_EQ(1u, bench.events->getStreamSlotCount());
    EXPECT_EQ(nullptr, bench.events->getStream(0));
    EXPECT_EQ(std::vector<uint64_t>{0}, bench.events->getFreeStreamIds());
    EXPECT_TRUE(bench.inst.empty());
    EXPECT_EQ(0u, bench.createStream());
}

// Traces the choice of ids: three streams take 0 to 2, then a minimum of 10 skips 3 to 9 and puts
// them on the free list. Without a minimum the lowest free id, 3, is used next.
TEST(TaviEventStreams, MinEsIdLeavesTheSkippedIdsFree)
{
    EventBench bench;
    for (int i = 0; i < 3; ++i)
        bench.createStream();
    EXPECT_EQ(10u, bench.createStream(R"("minEsId":10)"));
    EXPECT_EQ((std::vector<uint64_t>{3, 4, 5, 6, 7, 8, 9}), bench.events->getFreeStreamIds());
    EXPECT_EQ(3u, bench.createStream());
    // A free id below minEsId is passed over.
    EXPECT_EQ(7u, bench.createStream(R"("minEsId":7)"));
    // The limit itself is allowed; 65536 is the first value refused.
    EXPECT_EQ(65535u, bench.createStream(R"("minEsId":65535)"));
}

// An empty "ecFunc" counts as not given: it does not run into the check for the "ec_" prefix, and
// the name is built from the source's name instead.
TEST(TaviEventStreams, DefaultCallbackNameIsEcAndTheSourceName)
{
    EventBench bench;
    bench.createStream(R"("ecFunc":"")");
    bench.emit(1);
    ASSERT_EQ(1u, bench.received.events.size());
    EXPECT_EQ("ec_INST", bench.received.events[0].function);
}

TEST(TaviEventStreams, UnknownStreamIds)
{
    EventBench bench;
    const uint64_t esId = bench.createStream();
    bench.call("eventStream_destroy", R"("esId":0)");
    // Only "esId" is passed, even to functions that need more, such as "ranges" or "action". The
    // unknown id must therefore be reported before a missing argument is.
    for (char const* function : {"eventStream_destroy", "eventStream_enable", "eventStream_disable",
                                 "eventStream_getCounter", "eventStream_getState", "eventStream_flush",
                                 "eventStream_setOptions", "eventStream_setTraceRanges", "eventStream_action"}) {
        SCOPED_TRACE(function);
        // Covers three ways for an id to be unknown: a destroyed stream's empty slot, the first id
        // past the table, and the largest 64-bit value.
        for (uint64_t id : {esId, uint64_t(1), ~uint64_t(0)}) {
            TaviTestReply reply = bench.call(function, R"("esId":)" + std::to_string(id));
            EXPECT_EQ(0xE106, reply.code);
            EXPECT_EQ("Unknown event stream id", reply.message);
        }
    }
}

// Enabling is a flag and not a count. Two enables are undone by the first disable, and after two
// disables a single enable is enough, so events 2 and 4 arrive while 1 and 3 do not.
TEST(TaviEventStreams, EnableDisableAndDestroy)
{
    EventBench bench;
    const uint64_t esId = bench.createStream(R"("disable":true)");
    bench.emit(1);
    EXPECT_TRUE(bench.received.events.empty());
    EXPECT_EQ(0, bench.call("eventStream_enable", R"("esId":0)").code);
    EXPECT_EQ(0, bench.call("eventStream_enable", R"("esId":0)").code);
    bench.emit(2);
    EXPECT_EQ(0, bench.call("eventStream_disable", R"("esId":0)").code);
    EXPECT_EQ(0, bench.call("eventStream_disable", R"("esId":0)").code);
    bench.emit(3);
    EXPECT_EQ(0, bench.call("eventStream_enable", R"("esId":0)").code);
    bench.emit(4);
    EXPECT_EQ((std::vector<uint64_t>{2, 4}), receivedPcs(bench));

    EXPECT_EQ(0, bench.call("eventStream_destroy", R"("esId":0)").code);
    EXPECT_EQ(nullptr, bench.events->getStream(esId));
    // Destroying has to take the stream off the source's list as well as out of the table, or the
    // emission below would still reach it.
    EXPECT_TRUE(bench.inst.empty());
    EXPECT_EQ(std::vector<uint64_t>{0}, bench.events->getFreeStreamIds());
    bench.emit(5);
    EXPECT_EQ(2u, bench.received.events.size());
}

TEST(TaviEventStreams, ProgramCounterRanges)
{
    EventBench bench;
    bench.createStream();
    // Ranges come in triples of first value, last value and mask. Here 4096 to 8191 is 0x1000 to
    // 0x1FFF, both ends included, and the mask of all ones compares every bit.
    EXPECT_EQ(
        0,
        bench.call("eventStream_setTraceRanges", R"("esId":0,"ranges":[4096,8191,18446744073709551615],"aspect":":pc")")
            .code);
    // The third argument tells whether the event has a program counter. 0x2000 lies just above the
    // range and 0x0FFF just below it, so both are dropped when they count as program counters.
    bench.emit(0x2000, 1, true);
    bench.emit(0x1800, 2, true);
    bench.emit(0x2000, 3, false);  // no program counter: reported
    bench.emit(0x0FFF, 4, true);
    EXPECT_EQ((std::vector<uint64_t>{0x1800, 0x2000}), receivedPcs(bench));
}

TEST(TaviEventStreams, FieldRangesWithMasks)
{
    EventBench bench;
    bench.createStream();
    // Compared after masking with 0xF0: 0x20..0x3F pass.
    EXPECT_EQ(0, bench.call("eventStream_setTraceRanges", R"("esId":0,"ranges":[32,48,240],"aspect":"PC")").code);
    for (uint64_t pc : {0x1Fu, 0x20u, 0x3Fu, 0x40u, 0x125u})
        bench.emit(pc);
    // 0x125 passes because masking leaves 0x20. 0x1F becomes 0x10 and 0x40 stays 0x40, so both
    // fall outside.
    EXPECT_EQ((std::vector<uint64_t>{0x20, 0x3F, 0x125}), receivedPcs(bench));
    // A Boolean field counts as 0 or 1.
    EXPECT_EQ(0, bench.call("eventStream_setTraceRanges", R"("esId":0,"ranges":[1,1,1],"aspect":"FLAG")").code);
    bench.received.events.clear();
    for (uint64_t pc : {4u, 5u, 6u, 7u})
        bench.emit(pc);
    EXPECT_EQ((std::vector<uint64_t>{5, 7}), receivedPcs(bench));
}

// Ranges must be whole triples over a numeric or Boolean field. Field names are case-sensitive:
// "pc" is unknown although "PC" exists, while ":pc" with the colon selects the event's program
// counter instead of a field.
TEST(TaviEventStreams, TraceRangeErrors)
{
    EventBench bench;
    bench.createStream();
    struct Case
    {
        char const* label;
        char const* params;
        int32_t code;
        char const* message;
    };
    const Case cases[] = {
        {"four words", R"("esId":0,"ranges":[1,2,3,4],"aspect":":pc")", 0xE11B,
         "Failed to set ranges for the given aspect"},
        {"string field", R"("esId":0,"ranges":[1,2,3],"aspect":"NAME")", 0xE11B,
         "Failed to set ranges for the given aspect"},
        {"unknown field", R"("esId":0,"ranges":[1,2,3],"aspect":"pc")", 0xE11B,
         "Failed to set ranges for the given aspect"},
        {"no ranges", R"("esId":0,"aspect":":pc")", 0xE11A, "Missing mandatory argument."},
        {"no aspect", R"("esId":0,"ranges":[1,2,3])", 0xE11A, "Missing mandatory argument."},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.label);
        TaviTestReply reply = bench.call("eventStream_setTraceRanges", c.params);
        EXPECT_EQ(c.code, reply.code);
        EXPECT_EQ(c.message, reply.message);
    }
    // An empty list clears the aspect: every event is reported again.
    EventStream* stream = bench.events->getStream(0);
    // Sets a filter first, so that the clearing call has something to remove; getAspect() shows
    // both states.
    EXPECT_EQ(0, bench.call("eventStream_setTraceRanges", R"("esId":0,"ranges":[1,1,0],"aspect":":pc")").code);
    EXPECT_EQ(":pc", stream->getAspect());
    EXPECT_EQ(0, bench.call("eventStream_setTraceRanges", R"("esId":0,"ranges":[],"aspect":":pc")").code);
    EXPECT_EQ("", stream->getAspect());
    bench.emit(0x99, 1, true);
    EXPECT_EQ(1u, bench.received.events.size());
}

// Three counters see the same three events. Stream 0 starts at 2^64-1, wraps to 0 on event 1 and
// then counts to 2. Stream 1 goes back to its start value at each wrap, so it still reads 2^64-1
// at the end. Stream 2 goes from 5 to 8.
TEST(TaviEventStreams, CounterStreams)
{
    EventBench bench;
    // startVal all ones: the first event overflows.
    bench.createStream(R"("counter":true,"startVal":18446744073709551615,"counterMode":{"overflowTrace":true})");
    bench.createStream(R"("counter":true,"startVal":18446744073709551615,)"
                       R"("counterMode":{"overflowTrace":true,"overflowReload":true})");
    // Without a counterMode this stream counts but reports nothing, which is why id 2 is absent
    // from the list below.
    bench.createStream(R"("counter":true,"startVal":5)");
    for (uint64_t pc = 1; pc <= 3; ++pc)
        bench.emit(pc);
    std::vector<uint64_t> esIds;
    for (ReceivedEvent const& event : bench.received.events)
        esIds.push_back(event.esId);
    // Stream 0 reports its overflow only; stream 1 reloads and overflows every time.
    EXPECT_EQ((std::vector<uint64_t>{0, 1, 1, 1}), esIds);
    EXPECT_EQ("2", bench.call("eventStream_getCounter", R"("esId":0)").result);
    EXPECT_EQ("18446744073709551615", bench.call("eventStream_getCounter", R"("esId":1)").result);
    EXPECT_EQ("8", bench.call("eventStream_getCounter", R"("esId":2)").result);
}

TEST(TaviEventStreams, NonOverflowTraceAndDisableOnOverflow)
{
    EventBench bench;
    // The start value is 2^64-2, so one event fits before the wrap. Overflow tracing is not
    // requested, so the wrapping event itself is not reported either.
    bench.createStream(R"("counter":true,"startVal":18446744073709551614,)"
                       R"("counterMode":{"nonOverflowTrace":true,"overflowDisableTrace":true})");
    for (uint64_t pc = 1; pc <= 4; ++pc)
        bench.emit(pc);
    // Event 1 counts to all ones (reported), event 2 wraps: the stream disables itself.
    EXPECT_EQ(std::vector<uint64_t>{1}, receivedPcs(bench));
    // Events 3 and 4 would be ordinary non-overflow counts again; they are missing because the
    // stream is now disabled.
    EXPECT_FALSE(bench.events->getStream(0)->enabled);
}

TEST(TaviEventStreams, FunctionsTheInProcessStreamDoesNotSupport)
{
    EventBench bench;
    bench.createStream();
    struct Case
    {
        char const* function;
        char const* params;
        int32_t code;
        char const* message;
    };
    // The plain stream refuses these requests, each with its own text. An empty options object has
    // nothing to refuse and succeeds. An action object without "action" fails with 0xEF11, a
    // different code from the stream's own refusal just above it.
    const Case cases[] = {
        {"eventStream_getCounter", R"("esId":0)", 0xE11C, "Not a counter"},
        {"eventStream_flush", R"("esId":0)", 0xE11B, "Failed to flush event stream"},
        {"eventStream_getState", R"("esId":0)", 0xE11B, "Failed to get the current state"},
        {"eventStream_action", R"("esId":0,"action":{"action":"stop"})", 0xE11B, "Error executing action"},
        {"eventStream_setOptions", R"("esId":0,"options":{"a":1})", 0xE11B, "Error setting options"},
        {"eventStream_setOptions", R"("esId":0,"options":{})", 0, ""},
        {"eventStream_action", R"("esId":0,"action":{"esId":0})", 0xEF11, "Unknown object member."},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(std::string(c.function) + " " + c.params);
        TaviTestReply reply = bench.call(c.function, c.params);
        EXPECT_EQ(c.code, reply.code);
        EXPECT_EQ(c.message, reply.message);
    }
}

// emit() may return only once the client has handled the callback, so the flag set inside the
// handler must be visible straight afterwards.
TEST(TaviEventStreams, SynchronousCallbacksWaitForTheAnswer)
{
    EventBench bench;
    bench.createStream(R"("syncEc":true)");
    bool answered = false;
    bench.received.during = [&](ReceivedEvent const&) { answered = true; };
    bench.emit(1);
    ASSERT_EQ(1u, bench.received.events.size());
    EXPECT_TRUE(answered);
    EXPECT_TRUE(bench.received.events[0].syncEc);
    auto const calls = bench.router.calls("ec_INST");
    ASSERT_EQ(1u, calls.size());
    // 0xE0 marks a request that expects an answer, in contrast to the 0xE1 of the notifications.
    EXPECT_EQ(0xE0u, calls[0][0] >> 56);
    // The answer removes the request from the pending list, so nothing is left behind for a later
    // event.
    EXPECT_EQ(0u, bench.source->getPendingRequests().size());
}

TEST(TaviEventStreams, DestroyedFromItsOwnSynchronousCallbackTheStreamLivesUntilItReturns)
{
    EventBench bench;
    CountedStream::Factory factory{&bench.inst};
    // The factory has to be swapped before createStream, since the stream is built by whatever
    // delegate the source holds at that moment.
    bench.events->enhanceEventSource("INST").createDelegate = factory.delegate();
    const uint64_t esId = bench.createStream(R"("syncEc":true)");
    // Starts at -1 so that a callback that never ran cannot be mistaken for one that saw 0 streams
    // destroyed.
    int destroyedDuringCallback = -1;
    bench.received.during = [&](ReceivedEvent const&) {
        EXPECT_EQ(0, bench.call("eventStream_destroy", R"("esId":)" + std::to_string(esId)).code);
        // The table forgets the stream at once, so its id is already unknown to others, while the
        // object must stay alive because its send is still on the call stack.
        EXPECT_EQ(nullptr, bench.events->getStream(esId));
        destroyedDuringCallback = factory.destroyed;
    };
    bench.emit(1);
    EXPECT_EQ(0, destroyedDuringCallback);
    // The deferred destruction has happened by the time emit() returns, and exactly once.
    EXPECT_EQ(1, factory.destroyed);
    bench.received.during = nullptr;
    bench.emit(2);
    EXPECT_EQ(1u, bench.received.events.size());
}

TEST(TaviEventStreams, AStreamEnabledFromACallbackGetsOnlyLaterEvents)
{
    EventBench bench;
    bench.received.listen(*bench.client, "ec_late");
    bench.createStream(R"("syncEc":true)");
    // This stream has the higher id and so comes later in the delivery order. If each stream's
    // enabled state were simply read when its turn came, event 1 would reach it.
    const uint64_t late = bench.createStream(R"("ecFunc":"ec_late","disable":true)");
    bench.received.during = [&](ReceivedEvent const& event) {
        if (event.function == "ec_INST")
            bench.call("eventStream_enable", R"("esId":)" + std::to_string(late));
    };
    bench.emit(1);
    ASSERT_EQ(1u, bench.received.events.size());
    bench.received.during = nullptr;
    bench.emit(2);
    // Event 1 gave one record and event 2 gives two, which makes three; the last is the late
    // stream's first.
    ASSERT_EQ(3u, bench.received.events.size());
    EXPECT_EQ("ec_late", bench.received.events[2].function);
}

/// Records the simulationTime_stop calls that reach it.
struct SimulationStopper
{
    int stops = 0;
    TaviInstance* instance = nullptr;
    // Counts the call and answers it through the engine's own instance. The response must be
    // filled in before it is sent.
    void handleStop(TaviIncomingRequest& request)
    {
        ++stops;
        request.setVoidResponse();
        instance->sendResponse(request);
    }
};

TEST(TaviEventStreams, OverflowStopsTheSimulation)
{
    EventBench bench;
    bench.createStream(R"("counter":true,"startVal":18446744073709551615,"counterMode":{"overflowStopSim":true})");
    // Without the simulation engine's instance the failure reaches the emitter.
    EXPECT_THROW(bench.emit(1), TaviErrorException);

    TaviInstance engine(&bench.router, "framework.SimulationEngine", TaviInstance::THROW_ON_ERROR);
    // The bench's own instances are registered already, and the engine still gets id 1.
    ASSERT_EQ(1u, engine.getInstId());
    SimulationStopper stopper{0, &engine};
    engine.registerFunction("simulationTime_stop", &stopper, &SimulationStopper::handleStop,
                            "{\"description\":\"Stops.\"}", "Test");
    // Set back to all ones so that the next event overflows again, whatever the failed emission
    // left in the counter.
    bench.events->getStream(0)->counterValue = ~0ull;
    bench.emit(2);
    EXPECT_EQ(1, stopper.stops);
    // Stopping the simulation and reporting the overflow are separate modes; only the first was
    // asked for, so the client gets no event.
    EXPECT_TRUE(bench.received.events.empty());
}

/// A stream that keeps the action it was given.
class ActionStream : public TaviEventStream
{
public:
    // The base gets a null pointer; the test that uses this stream never emits an event through
    // it.
    ActionStream() : TaviEventStream(nullptr) {}
    TaviErrorCode action(TaviBreakpointAction const& given) override
    {
        // Keeps a copy, so the test can read the action after the call that carried it has ended.
        last = given;
        return E_ok;
    }
    TaviBreakpointAction last;
};

TEST(TaviEventStreams, ActionsReachTheStream)
{
    EventBench bench;
    // The lambda captures nothing and ignores its context pointer, hence the nullptr. It hands the
    // new stream out through the reference parameter, and the test does not delete it.
    bench.events->enhanceEventSource("INST").createDelegate = EventStreamCreateDelegate(
        nullptr, [](void*, EventStream*& stream, TaviEventSourceRecord&, std::vector<std::string> const&) {
            stream = new ActionStream();
            return E_ok;
        });
    bench.createStream();
    // The cast holds because the delegate above was installed before createStream and makes
    // nothing but ActionStream objects.
    auto* stream = static_cast<ActionStream*>(bench.events->getStream(0));
    // The outer "esId" picks the stream that gets the action; the inner one is part of the action
    // and reaches the stream unchanged as 4.
    EXPECT_EQ(0, bench.call("eventStream_action", R"("esId":0,"action":{"action":"break","esId":4})").code);
    EXPECT_EQ("break", stream->last.action);
    EXPECT_EQ(4u, stream->last.esId);
    // Without "esId" the action reads as esId 0.
    EXPECT_EQ(0, bench.call("eventStream_action", R"("esId":0,"action":{"action":"go"})").code);
    EXPECT_EQ("go", stream->last.action);
    EXPECT_EQ(0u, stream->last.esId);
    // A string where an object is expected is refused with 0xEF10, and the error data names the
    // argument at fault.
    TaviTestReply notAnObject = bench.call("eventStream_action", R"("esId":0,"action":"go")");
    EXPECT_EQ(0xEF10, notAnObject.code);
    EXPECT_EQ("{\"name\":\"action\"}", notAnObject.data);
}

// A client that never answers a synchronous callback holds the emitter only
// until the time-out, with a warning naming the callback.
TEST(TaviEventStreams, UnansweredSynchronousCallbackTimesOut)
{
    EventBench bench;
    bench.events->setSyncCallbackTimeout(std::chrono::milliseconds(30));
    bench.createStream(R"("syncEc":true)");
    std::vector<uint64_t> held;
    // Returning false drops the message. Only answers, marked 0xE2, that are addressed to the
    // source in word 2 are dropped, so the callback itself and the replies to bench.call still
    // pass.
    bench.router.filter = [&](uint64_t const* message) {
        // The client's answer to the callback is lost.
        if ((message[0] >> 56) == 0xE2 && message[2] == bench.sourceId()) {
            // The low 48 bits of the first word give the message length in words. The whole
            // message is copied so that it can be delivered later, when the sender's buffer may be
            // gone.
            held.assign(message, message + (message[0] & 0xFFFFFFFFFFFFull));
            return false;
        }
        return true;
    };
    testing::internal::CaptureStdout();
    bench.emit(1);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ("test.source:Warning:Synchronous callback ec_INST to instance " + std::to_string(bench.clientId()) +
                  " was not answered within 30 ms; the sending thread stops waiting for it.\n",
              out);
    // The client did get the event; only its answer was lost. The time-out must still take the
    // request off the pending list, because the stream uses the same request for its next event.
    EXPECT_EQ(1u, bench.received.events.size());
    EXPECT_EQ(0u, bench.source->getPendingRequests().size());

    // The late answer finds no request waiting and passes without a word,
    // the time-out having said it; the next event is sent with the same
    // request, which has been withdrawn cleanly.
    ASSERT_FALSE(held.empty());
    // The filter would match the held answer too, so it is removed before that answer is
    // delivered.
    bench.router.filter = nullptr;
    testing::internal::CaptureStdout();
    bench.router.taviHandleMessage(held.data());
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
    bench.emit(2);
    EXPECT_EQ(2u, bench.received.events.size());
}

// An event of a message that the thread serves inside its wait for a
// debugger (a memory read that reports a warning) cannot wait for its own
// callback's answer: that wait would nest in the first. The callback is sent
// and not waited for, without a time-out's warning, and its answer passes
// quietly when it comes.
TEST(TaviEventStreams, ASynchronousCallbackRaisedWhileServingInsideAWaitIsSentUnwaited)
{
    EventBench bench;
    // Were it waited for, the emission would take this long and say so.
    bench.events->setSyncCallbackTimeout(std::chrono::seconds(30));
    bench.createStream(R"("syncEc":true)");
    std::vector<uint64_t> held;
    bench.router.filter = [&](uint64_t const* message) {
        if ((message[0] >> 56) == 0xE2 && message[2] == bench.sourceId()) {
            held.assign(message, message + (message[0] & 0xFFFFFFFFFFFFull));
            return false;
        }
        return true;
    };
    testing::internal::CaptureStdout();
    {
        // Sets up the nested state by hand: an outer wait whose condition is never met, and inside
        // it a message being served. The block ends both, the serving first, before the checks
        // below.
        zg::DebuggerWait outer(
            "ec_other", bench.clientId(), [](void const*) { return false; }, nullptr, true);
        zg::DebuggerWait::Serving serving("memory_read", 11);
        EXPECT_TRUE(zg::DebuggerWait::servingInsideWait());
        bench.emit(1);
    }
    EXPECT_FALSE(zg::DebuggerWait::servingInsideWait());
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
    ASSERT_EQ(1u, bench.received.events.size());
    // The record still says it is synchronous; only the sender's waiting is left out.
    EXPECT_TRUE(bench.received.events[0].syncEc);
    // Although nobody waited, the request must not stay pending, or the stream could not use it
    // again for event 2.
    EXPECT_EQ(0u, bench.source->getPendingRequests().size());

    ASSERT_FALSE(held.empty());
    bench.router.filter = nullptr;
    testing::internal::CaptureStdout();
    bench.router.taviHandleMessage(held.data());
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
    // Outside the wait the next one is waited for as ever.
    bool answered = false;
    bench.received.during = [&](ReceivedEvent const&) { answered = true; };
    bench.emit(2);
    // Shows that skipping the wait applied to that one emission and did not switch the stream to
    // unwaited callbacks.
    EXPECT_TRUE(answered);
    EXPECT_EQ(2u, bench.received.events.size());
}

// The answer that comes after the time-out, when the stream that sent the
// callback is gone with its requests, is dropped instead of written into a
// freed request (reported by the address sanitizer build).
TEST(TaviEventStreams, AnAnswerAfterTheTimeOutOutlivesTheStreamSafely)
{
    EventBench bench;
    bench.events->setSyncCallbackTimeout(std::chrono::milliseconds(5));
    const uint64_t esId = bench.createStream(R"("syncEc":true)");
    std::vector<uint64_t> held;
    bench.router.filter = [&](uint64_t const* message) {
        if ((message[0] >> 56) == 0xE2 && message[2] == bench.sourceId()) {
            held.assign(message, message + (message[0] & 0xFFFFFFFFFFFFull));
            return false;
        }
        return true;
    };
    testing::internal::CaptureStdout();
    bench.emit(1);
    EXPECT_EQ("test.source:Warning:Synchronous callback ec_INST to instance " + std::to_string(bench.clientId()) +
                  " was not answered within 5 ms; the sending thread stops waiting for it.\n",
              testing::internal::GetCapturedStdout());
    ASSERT_FALSE(held.empty());
    bench.router.filter = nullptr;
    // The stream has to be gone before the held answer is delivered; the other order would only
    // repeat the plain time-out case.
    EXPECT_EQ(0, bench.call("eventStream_destroy", R"("esId":)" + std::to_string(esId)).code);
    EXPECT_EQ(nullptr, bench.events->getStream(esId));

    testing::internal::CaptureStdout();
    bench.router.taviHandleMessage(held.data());
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
    EXPECT_EQ(0u, bench.source->getPendingRequests().size());
}

// A record sent in the caller's own request (without the no-wait flag) whose
// wait fails leaves the emitter with the failure in lastError(); the request,
// withdrawn by the failed wait, is not waited for again.
TEST(TaviEventStreams, AFailedWaitInTheCallersRequestReturnsToTheEmitter)
{
    EventBench bench;
    bench.createStream(R"("syncEc":true)");
    bench.router.filter = [&](uint64_t const* message) {
        return (message[0] >> 56) != 0xE2 || message[2] != bench.sourceId();
    };
    // Makes the wait end with an error instead of a time-out while the answer is being held back
    // by the filter.
    bench.router.processAsyncResult = E_operation_interrupted;
    EventStream* stream = bench.events->getStream(0);
    // The request lives on this function's stack, so a failed wait must withdraw it: a pending
    // entry left behind would point to a dead object after the test returns.
    TaviOutgoingRequest request;
    // A record is built in a fixed order: begin it with the request and the time, add the fields,
    // then finish it.
    stream->beginEventRecord(request, 5);
    stream->addFieldU64(TaviU64JsonKey("PC"), 3);
    stream->sendEventRecord(true);
    EXPECT_EQ(1u, bench.received.events.size());
    EXPECT_EQ(0u, bench.source->getPendingRequests().size());
    EXPECT_EQ("TaviErrorException(errorCode=E_operation_interrupted)", bench.source->lastError());
    bench.router.filter = nullptr;
}

// Once a stream has sent, each event reuses the stream's request and its words.
TEST(TaviEventStreams, EmittingReusesTheRequestWords)
{
    EventBench bench;
    bench.createStream();
    // The first event lets the request allocate its words, so the pointers are taken only after
    // it.
    bench.emit(1);
    EventStream* stream = bench.events->getStream(0);
    TaviOutgoingRequest* request = stream->getRequest();
    uint64_t const* words = request->getRequestWords().data();
    for (uint64_t pc = 2; pc < 100; ++pc) {
        bench.emit(pc);
        // ASSERT stops at the first event that moves the request or its buffer. An unchanged
        // data() pointer shows that the words were not reallocated.
        ASSERT_EQ(request, stream->getRequest());
        ASSERT_EQ(words, request->getRequestWords().data());
    }
    // One event before the loop and 98 inside it, for pc 2 to 99.
    EXPECT_EQ(99u, bench.received.events.size());
}

// A record finished without sending is left to the caller, who sends it later.
TEST(TaviEventStreams, RecordFinishedWithoutSending)
{
    EventBench bench;
    bench.createStream();
    EventStream* stream = bench.events->getStream(0);
    TaviOutgoingRequest request;
    EXPECT_EQ("", stream->beginEventRecord(request, 5));
    stream->addFieldU64(TaviU64JsonKey("PC"), 3);
    // With false the record is closed but stays in the caller's request, so the client has seen
    // nothing until sendRequest below.
    stream->sendEventRecord(false);
    EXPECT_TRUE(bench.received.events.empty());
    bench.source->sendRequest(request, false);
    ASSERT_EQ(1u, bench.received.events.size());
    EXPECT_EQ(5u, bench.received.events[0].time);
    // PC is the only field because the record was built by hand; FLAG and NAME are added by the
    // bench's emit(), not by the stream.
    EXPECT_EQ((TaviValueMap{{"PC", TaviValue::makeU64(3)}}), bench.received.events[0].fields);
}

}  // namespace
}  // namespace q0lyn
}  // namespace tavi
