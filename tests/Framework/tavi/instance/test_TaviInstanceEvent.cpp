/*
 * Checks an event add-on attached to a TAVI instance: which functions it publishes, how its table
 * of event sources behaves, and what it cleans up when a client or the add-on itself goes away.
 * Most tests drive an EventBench, in which the source INST holds evSrcId 0, and send requests as a
 * client would, then compare the reply or look into the add-on's tables. Ids are positions in
 * those tables, so the order of the add and create calls decides the numbers expected later.
 * Clean-up tests destroy an instance or the add-on and check which streams and buffers remain.
 */
#include "Framework/tavi/TaviErrorException.h"
#include "Framework/tavi/instance/EventStream.h"
#include "Framework/tavi/instance/TaviEventBuffer.h"
#include "Framework/tavi/instance/TaviEventStream.h"
#include "Framework/tavi/instance/TaviInstanceEvent.h"

#include "support/TaviEventTestBench.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tavi {
namespace q0lyn {
namespace {

// Every name here has to be registered while an add-on is attached and has to be gone once it is
// destroyed; both loops of the publishing test walk this list.
std::string const kPublished[] = {
    "event_getEventSources",
    "event_getEventSource",
    "event_registerProxyEventSource",
    "event_unregisterProxyEventSource",
    "eventStream_create",
    "eventStream_destroy",
    "eventStream_enable",
    "eventStream_disable",
    "eventStream_getCounter",
    "eventStream_setTraceRanges",
    "eventStream_getState",
    "eventStream_flush",
    "eventStream_setOptions",
    "eventStream_action",
    "eventBuffer_create",
    "eventBuffer_flush",
    "eventBuffer_destroy",
    "ec_eventBuffer",
};

TEST(TaviInstanceEvent, WithoutInstanceNothingIsRegistered)
{
    // Without an instance there is nowhere to register functions, yet the table of sources still
    // works: the first source added gets id 0.
    TaviInstanceEvent events(nullptr);
    EXPECT_EQ("unattached TaviInstanceEvent", events.getLogger().getName());
    EXPECT_EQ(nullptr, events.getInstance());
    EXPECT_EQ(0u, events.addEventSource("A").evSrcId);
}

TEST(TaviInstanceEvent, AttachingPublishesTheFunctionsWithTheirInformation)
{
    TaviTestRouter router;
    TaviInstance instance(&router, "test.events", TaviInstance::THROW_ON_ERROR);
    {
        // The inner scope ends the add-on's life before the instance's, so that the loop after it
        // can ask the instance what is still registered.
        TaviInstanceEvent events(&instance);
        EXPECT_EQ("test.events", events.getLogger().getName());
        TaviValue info;
        for (std::string const& name : kPublished) {
            SCOPED_TRACE(name);
            ASSERT_TRUE(instance.functionDecoder.getFunctionInfo(name, info));
            EXPECT_EQ(TaviValue::Object, info.getType());
        }
        ASSERT_TRUE(instance.functionDecoder.getFunctionInfo("eventStream_create", info));
        const std::string create = jsonText(info.getWords());
        // A find result of 0 means the text starts with this description; the later npos checks
        // only ask that a part occurs somewhere.
        EXPECT_EQ(0u, create.find("{\"description\":\"Creates a new event stream and returns its esId."));
        EXPECT_NE(std::string::npos, create.find("\"minEsId\":{\"description\":"));
        ASSERT_TRUE(instance.functionDecoder.getFunctionInfo("ec_eventBuffer", info));
        const std::string callback = jsonText(info.getWords());
        EXPECT_EQ(0u, callback.find("{\"description\":\"Event buffer ingress port.\""));

        // A second event add-on stops at the first name and leaves the first one's functions alone.
        try {
            // The constructor throws, so the destructor of this object never runs. Whatever the
            // failed construction undoes must be limited to its own registrations, or the first
            // add-on would lose functions it still serves.
            TaviInstanceEvent second(&instance);
            ADD_FAILURE() << "no exception";
        } catch (TaviInternalError const& e) {
            EXPECT_EQ("TaviFunctionDecoder::registerFunction(event_getEventSources): function is already registered",
                      e.getMessage());
        }
        EXPECT_TRUE(instance.functionDecoder.isRegistered("event_getEventSources"));
    }
    // The add-on takes its functions with it.
    for (std::string const& name : kPublished)
        EXPECT_FALSE(instance.functionDecoder.isRegistered(name)) << name;
}

TEST(TaviInstanceEvent, ListingsAndHiddenSources)
{
    EventBench bench;
    // INST already has id 0, so HIDDEN gets 1 and PLAIN gets 2. The second argument keeps the
    // source out of the listing, and the empty field description is left out of the JSON
    // altogether.
    bench.events->addEventSource("HIDDEN", true).addField("X", "uint", 4, "");
    bench.events->addEventSource("PLAIN");
    TaviTestReply all = bench.call("event_getEventSources");
    ASSERT_EQ(0, all.code);
    // The gap between evSrcId 0 and 2 is the hidden source: it is skipped in the listing but keeps
    // its number.
    EXPECT_EQ("[{\"name\":\"INST\",\"fields\":[{\"name\":\"PC\",\"type\":\"uint\",\"size\":8,\"description\":"
              "\"Program counter.\"},{\"name\":\"FLAG\",\"type\":\"bool\",\"size\":1},{\"name\":\"NAME\",\"type\":"
              "\"string\",\"size\":0}],\"evSrcId\":0,\"description\":\"Instructions.\"},"
              "{\"name\":\"PLAIN\",\"fields\":[],\"evSrcId\":2}]",
              all.result);
    // Hidden only means unlisted; a client that knows the name still gets the full record.
    TaviTestReply hidden = bench.call("event_getEventSource", R"("name":"HIDDEN")");
    EXPECT_EQ("{\"name\":\"HIDDEN\",\"fields\":[{\"name\":\"X\",\"type\":\"uint\",\"size\":4}],\"evSrcId\":1}",
              hidden.result);
    TaviTestReply plain = bench.call("event_getEventSource", R"("name":"PLAIN")");
    EXPECT_EQ("{\"name\":\"PLAIN\",\"fields\":[],\"evSrcId\":2}", plain.result);

    // A request without a name is answered with an argument error, which differs from the 0xE104
    // given for a name that is not known.
    TaviTestReply missing = bench.call("event_getEventSource");
    EXPECT_EQ(0xE11A, missing.code);
    EXPECT_EQ("Missing mandatory argument.", missing.message);
}

TEST(TaviInstanceEvent, DeletedSourcesKeepTheirIds)
{
    EventBench bench;
    bench.events->addEventSource("A");
    // The return value is the id the source had, 1 here because INST holds 0.
    EXPECT_EQ(1u, bench.events->deleteEventSource("A"));
    EXPECT_FALSE(bench.events->hasEventSource("A"));
    TaviTestReply reply = bench.call("event_getEventSource", R"("name":"A")");
    EXPECT_EQ(0xE104, reply.code);
    EXPECT_EQ("Unknown event source", reply.message);
    // The new A takes id 2, not the 1 just given up, so a client still holding the old id cannot
    // end up on a different source.
    EXPECT_EQ(2u, bench.events->addEventSource("A").evSrcId);
    // The record of a deleted source stays in its slot with exists cleared, so the pointer
    // returned for id 1 is not null and callers have to look at the flag.
    EXPECT_FALSE(bench.events->getEventSource(1)->exists);
    // Looking up by name has to lead to the new record and not to the dead one that once had the
    // same name.
    EXPECT_EQ(2u, bench.events->enhanceEventSource("A").evSrcId);
}

TEST(TaviInstanceEvent, RenamingOntoAnExistingSourceDeletesIt)
{
    EventBench bench;
    bench.events->addEventSource("B");
    // INST keeps id 0 under its new name, while the former B at id 1 is marked as no longer
    // existing. The name B therefore leads to the fields of INST afterwards.
    bench.events->renameEventSource("INST", "B");
    EXPECT_FALSE(bench.events->hasEventSource("INST"));
    EXPECT_FALSE(bench.events->getEventSource(1)->exists);
    TaviTestReply reply = bench.call("event_getEventSource", R"("name":"B")");
    EXPECT_EQ(0u, reply.result.find("{\"name\":\"B\",\"fields\":[{\"name\":\"PC\""));
    EXPECT_NE(std::string::npos, reply.result.find("\"evSrcId\":0"));
    // The renamed source keeps its factory: streams on it still work.
    EXPECT_EQ(0u, bench.createStream());
}

TEST(TaviInstanceEvent, ProgrammingErrorsOfEventOwners)
{
    EventBench bench;
    // These calls come from code that owns the add-on, not from a client, so a wrong name is
    // raised as TaviInternalError instead of being answered with an error code.
    struct Case
    {
        char const* label;
        std::function<void()> call;
        char const* message;
    };
    const Case cases[] = {
        {"enhance", [&] { bench.events->enhanceEventSource("X"); }, "enhanceEventSource(X): Unknown event source"},
        {"delete", [&] { bench.events->deleteEventSource("X"); },
         "Internal Error: Unknown event in deleteEventSource, instance name = test.source, event name = X"},
        {"rename", [&] { bench.events->renameEventSource("X", "Y"); }, "renameEventSource(X, Y): Unknown event source"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.label);
        try {
            c.call();
            // Reaching this line means that the call accepted an unknown name; without it a case
            // that throws nothing would pass unnoticed.
            ADD_FAILURE() << "no exception";
        } catch (TaviInternalError const& e) {
            EXPECT_EQ(c.message, e.getMessage());
        }
    }
}

TEST(TaviInstanceEvent, DefaultFactoryIsCopiedIntoLaterSources)
{
    EventBench bench;
    EventStreamCreateDelegate factory = TaviEventStream::makeCreateDelegate(&bench.inst);
    bench.events->setDefaultStreamCreateDelegate(factory);
    // Only the source added after the default was set is looked at; it must carry the same context
    // and function pair, since both parts are needed to call the factory.
    TaviEventSourceRecord& later = bench.events->addEventSource("LATER");
    EXPECT_EQ(factory.context, later.createDelegate.context);
    EXPECT_EQ(factory.function, later.createDelegate.function);
}

// A client that leaves the registry takes its streams and buffers with it,
// once this add-on has handled an eventStream_create.
TEST(TaviInstanceEvent, StreamsAndBuffersOfAnUnregisteredClientGo)
{
    EventBench bench;
    auto other = std::make_unique<TaviInstance>(&bench.router, "test.other", TaviInstance::THROW_ON_ERROR);
    const uint64_t otherId = other->getInstId();
    const std::string ec = R"("evSrcId":0,"ecInstId":)";
    // Streams 0 and 2 belong to the other client and stream 1 to the bench, so the clean-up has to
    // pick its victims from both sides of one that must survive.
    ASSERT_EQ(0, bench.call("eventStream_create", ec + std::to_string(otherId)).code);
    ASSERT_EQ(1u, bench.createStream());
    ASSERT_EQ(0, bench.call("eventStream_create", ec + std::to_string(otherId)).code);
    // Buffer 0 names the other instance as receiver of its callbacks, which is what ties it to
    // that client; buffer 1 names nobody and has to stay.
    ASSERT_EQ(0,
              bench.call("eventBuffer_create", R"("eventStreamInfos":[],"ebcInstId":)" + std::to_string(otherId)).code);
    ASSERT_EQ(0, bench.call("eventBuffer_create", R"("eventStreamInfos":[])").code);
    EXPECT_TRUE(bench.events->isRegistrySubscribed());

    // Destroying the instance takes it out of the registry, and the add-on reacts within this
    // call, so the results can be checked right after it.
    other.reset();
    EXPECT_EQ(nullptr, bench.events->getStream(0));
    EXPECT_NE(nullptr, bench.events->getStream(1));
    EXPECT_EQ(nullptr, bench.events->getStream(2));
    // The freed ids 0 and 2 can be handed out again, and the source's own list shrinks to the one
    // stream left.
    EXPECT_EQ((std::vector<uint64_t>{0, 2}), bench.events->getFreeStreamIds());
    EXPECT_EQ(1u, bench.inst.size());
    EXPECT_EQ(nullptr, bench.events->getEventBuffer(0));
    EXPECT_NE(nullptr, bench.events->getEventBuffer(1));
}

TEST(TaviInstanceEvent, AnAddOnWithOnlyBuffersIsNotSubscribed)
{
    EventBench bench;
    auto other = std::make_unique<TaviInstance>(&bench.router, "test.other", TaviInstance::THROW_ON_ERROR);
    // The list of stream infos is empty, so no eventStream_create is ever handled and the add-on
    // does not start to watch the registry. The buffer consequently outlives the client it calls.
    ASSERT_EQ(
        0,
        bench.call("eventBuffer_create", R"("eventStreamInfos":[],"ebcInstId":)" + std::to_string(other->getInstId()))
            .code);
    other.reset();
    EXPECT_FALSE(bench.events->isRegistrySubscribed());
    EXPECT_NE(nullptr, bench.events->getEventBuffer(0));
}

// One buffer whose streams cannot be destroyed does not stop the clean-up
// of the client's other buffers.
TEST(TaviInstanceEvent, RegistryCleanUpGoesOnPastAFailingBuffer)
{
    EventBench bench;
    auto other = std::make_unique<TaviInstance>(&bench.router, "test.other", TaviInstance::THROW_ON_ERROR);
    const std::string otherId = std::to_string(other->getInstId());
    // The buffers' streams deliver to test.source, which owns the buffers; only the buffer
    // callback goes to the other client. These streams can therefore disappear only along with
    // their buffers.
    const std::string infos = R"("eventStreamInfos":[{"sInstId":)" + std::to_string(bench.sourceId()) +
                              R"(,"evSrcId":0}],"ebcInstId":)" + otherId;
    // This stream gets esId 0, so the two buffers created next own streams 1 and 2.
    ASSERT_EQ(0, bench.call("eventStream_create", R"("evSrcId":0,"ecInstId":)" + otherId).code);
    ASSERT_EQ(0, bench.call("eventBuffer_create", infos).code);
    ASSERT_EQ(0, bench.call("eventBuffer_create", infos).code);
    // The first buffer's stream (esId 1) disappears behind its back.
    ASSERT_EQ(0, bench.call("eventStream_destroy", R"("esId":1)").code);

    testing::internal::CaptureStdout();
    other.reset();
    const std::string out = testing::internal::GetCapturedStdout();
    // Two warnings are expected for the one failure: the first names the stream that could not be
    // destroyed, the second the buffer and the client being cleaned up.
    EXPECT_NE(std::string::npos,
              out.find("test.source:Warning:Failed to destroy event stream 1 on instance " +
                       std::to_string(bench.sourceId()) + " of event buffer 0: Unknown event stream id\n"));
    EXPECT_NE(std::string::npos,
              out.find("test.source:Warning:Failed to destroy the event streams of event buffer 0 while removing it "
                       "for unregistered instance " +
                       otherId + ": Unknown event stream id\n"));
    EXPECT_EQ(nullptr, bench.events->getEventBuffer(0));
    EXPECT_EQ(nullptr, bench.events->getEventBuffer(1));
    // Stream 2 belongs to the second buffer, so an empty table shows that the clean-up really went
    // on after the first buffer failed.
    for (uint64_t esId = 0; esId < bench.events->getStreamSlotCount(); ++esId)
        EXPECT_EQ(nullptr, bench.events->getStream(esId)) << esId;
}

TEST(TaviInstanceEvent, FailedRegistrySubscriptionIsLoggedOnce)
{
    EventBench bench;
    // The error hits only the add-on's own subscription to registry changes; the streams asked for
    // by the client are still created, as the last check shows for stream 1.
    bench.router.eventStreamCreateError = E_internal_error;
    testing::internal::CaptureStdout();
    bench.createStream();
    bench.createStream();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(0u, out.find("test.source:Warning:Failed to create TAVI_INSTANCE_REGISTRY_CHANGED event stream. "
                           "GlobalInstance returned "));
    EXPECT_NE(std::string::npos, out.find(". This instance will not be able to automatically destroy event streams "
                                          "for instances that are unregistered.\n"));
    // The first and the last occurrence being at the same place proves that the second create did
    // not log the warning again.
    EXPECT_EQ(out.find("Failed to create"), out.rfind("Failed to create"));
    EXPECT_NE(nullptr, bench.events->getStream(1));
}

TEST(TaviInstanceEvent, DestroyedWhileAStreamSendsTheStreamGoesWhenTheSendReturns)
{
    EventBench bench;
    CountedStream::Factory factory{&bench.inst};
    bench.events->enhanceEventSource("INST").createDelegate = factory.delegate();
    // Stream 0 uses a synchronous callback, so the emit below is still inside this stream while
    // the receiver runs; stream 1 is idle at that moment.
    bench.createStream(R"("syncEc":true)");
    bench.createStream();
    // Stays at -1 if the callback never runs, which keeps that case apart from a count of zero
    // destroyed streams.
    int destroyedDuringCallback = -1;
    bench.received.during = [&](ReceivedEvent const& event) {
        if (event.esId != 0)
            return;
        // Freeing stream 0 here would pull the object away from under its own send further up the
        // call stack, so its destruction has to wait until the send has returned.
        bench.events.reset();
        destroyedDuringCallback = factory.destroyed;
    };
    bench.emit(1);
    // The idle stream went at once, the sending one after its callback.
    EXPECT_EQ(1, destroyedDuringCallback);
    EXPECT_EQ(2, factory.destroyed);
    // Stream 1 was destroyed before its turn came, so the same emit must not deliver to it even
    // though it was listed when the emit began.
    EXPECT_EQ(1u, bench.received.events.size());
    EXPECT_TRUE(bench.inst.empty());
}

}  // namespace
}  // namespace q0lyn
}  // namespace tavi
