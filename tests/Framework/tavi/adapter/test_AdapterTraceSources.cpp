// A component's trace sources as event sources of its Tavi instance: what
// the adapter publishes, and the event streams a debugger makes on them.

#include "Framework/tavi/adapter/RUVOEventStream.h"
#include "Framework/tavi/adapter/VOKATaviComponentAdapter.h"
#include "Framework/tavi/instance/TaviInstance.h"
#include "Framework/tavi/instance/TaviInstanceEvent.h"
#include "Framework/trace/sources/ComponentTrace.h"
#include "Framework/trace/sources/EventSource.h"

#include "support/TaviTestMessages.h"
#include "support/TaviTestRouter.h"
#include "tests/support/FakeTraceSystem.h"
#include "tests/support/ManualScheduler.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using tavi::q0lyn::TaviInstance;
using tavi::q0lyn::TaviTestReply;

/// A component on the test router ("component.cpu") with one trace source
/// INSN, adapted with a scheduler whose time the test moves; the test asks
/// as a debugger and the events go to instance "test.client".
class AdapterTraceSourcesTest : public ::testing::Test
{
protected:
    // The sources outlive the instances: the event add-on disables the
    // streams, which unregister from the sources' event classes.
    tavi::q0lyn::TaviTestRouter router;
    zg_test::ManualScheduler scheduler;
    zg::ComponentTrace trace;
    // The template arguments follow the order of the addField calls in the constructor. WIDE is a
    // 16-byte field and takes two uint64_t arguments, the low word first, so six arguments fill
    // five fields.
    zg::EventSource<uint64_t, int32_t, uint64_t, uint64_t, zg::TraceBytes, char const*> insn{"INSN", "Instructions."};
    TaviInstance component{&router, "component.cpu", TaviInstance::THROW_ON_ERROR};
    TaviInstance client{&router, "test.client", TaviInstance::THROW_ON_ERROR};
    std::unique_ptr<tavi::q0lyn::TaviInstanceEvent> clientEvents;
    std::unique_ptr<VOKATaviComponentAdapter> adapter;
    // Incremented before use, so the first request that call() builds has id 101.
    uint64_t callId = 100;

    AdapterTraceSourcesTest()
    {
        // The last two numbers are the field's size in bytes and its largest size. PC has the
        // fixed size 8, while a size of 0 makes DATA a variable field of up to 8 bytes and NAME a
        // string of up to 16.
        insn.addField("PC", "Program counter.", RUVO::v1::kFieldUnsigned, 8, 0);
        insn.addField("DELTA", "", RUVO::v1::kFieldSigned, 4, 0);
        insn.addField("WIDE", "", RUVO::v1::kFieldUnsigned, 16, 0);
        insn.addField("DATA", "", RUVO::v1::kFieldUnsigned, 0, 8);
        insn.addField("NAME", "", RUVO::v1::kFieldString, 0, 16);
        // Added before the adapter exists, so INSN is published when the adapter is made. As the
        // first source it has evSrcId 0, which the tests pass to createStream().
        trace.addTraceSource(&insn);
        // Answers the event callbacks ec_INSN with E_ok and owns event buffers.
        client.registerEventCallback(tavi::q0lyn::TaviEventCallbackDelegate(
                                         nullptr, [](void*, uint64_t, tavi::q0lyn::TaviValueMap const&, uint64_t,
                                                     uint64_t, bool, std::string&) { return tavi::q0lyn::E_ok; }),
                                     "ec_INSN", "Test events.", "AdapterTraceSourcesTest");
        clientEvents = std::make_unique<tavi::q0lyn::TaviInstanceEvent>(&client);
        // Needs the finished trace and the event add-on of neither test object: it gets the
        // component instance, the trace to search for interfaces and the scheduler that stamps the
        // events.
        adapter = std::make_unique<VOKATaviComponentAdapter>(&component, &trace, &scheduler, nullptr);
    }
    // Members are destroyed in reverse order, which would take the adapter away before
    // clientEvents. Resetting here ends the client's event add-on, with its buffers, while the
    // adapter, both instances and the source are still alive.
    ~AdapterTraceSourcesTest() override { clientEvents.reset(); }

    tavi::q0lyn::TaviInstanceEvent& events() { return *component.getEventAddOn(); }

    // Sends one request to an instance through the router and returns its reply. `params` is the
    // bare text of further members, without braces: for instance 7 and "esId":0 the params object
    // becomes {"instId":7,"esId":0}. With empty `params` the comma is left out too, since the JSON
    // would not parse with it.
    TaviTestReply call(uint64_t instId, std::string const& method, std::string const& params = std::string())
    {
        return router.callJson(R"({"jsonrpc":"2.0","method":")" + method + R"(","params":{"instId":)" +
                               std::to_string(instId) + (params.empty() ? "" : ",") + params + R"(},"id":)" +
                               std::to_string(++callId) + "}");
    }
    /// eventStream_create on the component for the client with `extra`
    /// arguments.
    TaviTestReply createStream(uint64_t evSrcId, std::string const& extra = std::string())
    {
        // Without "ecFunc" in `extra` the events of INSN go to ec_INSN, the callback registered on
        // the client. A source of another name has to pass "ecFunc" to reach it.
        return call(component.getInstId(), "eventStream_create",
                    R"("evSrcId":)" + std::to_string(evSrcId) + R"(,"ecInstId":)" + std::to_string(client.getInstId()) +
                        (extra.empty() ? "" : ",") + extra);
    }
    void fire(uint64_t pc, int32_t delta, char const* name)
    {
        // WIDE and DATA are the same in each record, so the expected texts can share constants. In
        // memory WIDE is the bytes 01 to 10 (hex) in rising order, as its two words are
        // little-endian.
        static uint8_t const data[3] = {0xAA, 0xBB, 0xCC};
        insn.fire(pc, delta, 0x0807060504030201ull, 0x100F0E0D0C0B0A09ull, zg::TraceBytes{data, 3}, name);
    }
    /// The event callbacks the client received, as JSON text.
    std::vector<std::string> received(char const* function = "ec_INSN")
    {
        std::vector<std::string> texts;
        for (auto const& message : router.calls(function))
            texts.push_back(tavi::q0lyn::jsonText(message));
        return texts;
    }
    // Start of an expected event up to the client's instId. A test appends "time" and "fields" and
    // then tail(), so the comparison also fixes the order of the members.
    std::string head() const
    {
        return R"({"jsonrpc":"2.0","method":"ec_INSN","params":{"instId":)" + std::to_string(client.getInstId());
    }
    std::string tail(uint64_t esId = 0) const
    {
        // The two braces close "params" and the request itself.
        return R"(,"esId":)" + std::to_string(esId) + R"(,"sInstId":)" + std::to_string(component.getInstId()) + "}}";
    }
};

TEST_F(AdapterTraceSourcesTest, EventsCarryTheRequestedFieldsAtTheTimeOfTheirRecord)
{
    // The names are asked for in another order than the source declares them. The events below
    // still list PC, WIDE, DATA, NAME, the order of the source, and leave out DELTA, which was not
    // requested.
    ASSERT_EQ(0, createStream(0, R"("fields":["NAME","PC","WIDE","DATA"])").code);
    EXPECT_TRUE(insn.isEnabled());
    scheduler.advanceTo(500);
    fire(0x8000, -2, "add");
    scheduler.advanceTo(750);
    fire(0x8004, 3, "a_long_instruction");

    // Integers wider than a word or of variable size as words from now on.
    ASSERT_EQ(
        0, call(component.getInstId(), "eventStream_setOptions", R"("esId":0,"options":{"useByteArray":false})").code);
    // The scheduler has not moved since the second record, so this event carries time 750 as well.
    fire(0x8008, 0, "");

    // The test's JSON shows a byte array's words: 0xCB00000000000010 (16
    // bytes) and the bytes; NAME holds 15 characters and its zero.
    std::string const kWideBytes = "[14627691589699371024,578437695752307201,1157159078456920585]";
    // The low digits of the first number are the byte count 3. The bytes AA BB CC are packed
    // lowest first into 0xCCBBAA, which is 13417386.
    std::string const kDataBytes = "[14627691589699371011,13417386]";

    // In the third event the plain word array no longer tells how many bytes count, so DATA is
    // preceded by DATA__size. WIDE has a fixed size and needs no such member.
    EXPECT_EQ((std::vector<std::string>{
                  head() + R"(,"time":500,"fields":{"PC":32768,"WIDE":{"__u8a":)" + kWideBytes +
                      R"(},)"
                      R"("DATA":{"__u8a":)" +
                      kDataBytes + R"(},"NAME":"add"})" + tail(),
                  head() + R"(,"time":750,"fields":{"PC":32772,"WIDE":{"__u8a":)" + kWideBytes +
                      R"(},)"
                      R"("DATA":{"__u8a":)" +
                      kDataBytes + R"(},"NAME":"a_long_instruct"})" + tail(),
                  head() +
                      R"(,"time":750,"fields":{"PC":32776,"WIDE":[578437695752307201,1157159078456920585],)"
                      R"("DATA__size":3,"DATA":[13417386],"NAME":""})" +
                      tail()}),
              received());
}

TEST_F(AdapterTraceSourcesTest, StreamsThatCannotBeMade)
{
    // A source on the instance that the component's trace does not know,
    // made with the factory the adapter installed.
    events().addEventSource("GHOST");
    struct Case
    {
        char const* label;
        uint64_t evSrcId;
        char const* extra;
        int32_t code;
    };
    // In the first case PC is valid, but the one unknown name is enough to refuse the whole
    // stream. In the second, evSrcId 1 is GHOST, the source added after INSN.
    Case const cases[] = {
        {"a field the source does not have", 0, R"("fields":["PC","PCX"])", tavi::q0lyn::E_unknown_event_field},
        {"a source the component does not have", 1, "", tavi::q0lyn::E_internal_error},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.label);
        TaviTestReply const reply = createStream(c.evSrcId, c.extra);
        EXPECT_EQ(c.code, reply.code);
        // A refused creation must leave nothing behind: id 0, which the first stream would get,
        // stays empty, and INSN has no callback registered that would keep it enabled.
        EXPECT_EQ(nullptr, events().getStream(0));
        EXPECT_FALSE(insn.isEnabled());
    }
}

TEST_F(AdapterTraceSourcesTest, SourcesAddedLaterGetStreamsFromTheAdapter)
{
    zg::EventSource<uint32_t> irq("IRQ", "Interrupts.");
    irq.addField("LINE", "", RUVO::v1::kFieldUnsigned, 4, 0);
    // The adapter already exists here, so the new source has to reach the instance through the
    // adapter's link to the trace, not through the scan at its construction.
    trace.addTraceSource(&irq);
    ASSERT_TRUE(events().hasEventSource("IRQ"));
    // The id is read from the source's record rather than assumed. "ecFunc" is given because the
    // client has a callback for ec_INSN and none for IRQ.
    TaviTestReply const reply = createStream(events().enhanceEventSource("IRQ").evSrcId, R"("ecFunc":"ec_INSN")");
    ASSERT_EQ(0, reply.code) << reply.message;
    // The cast tells a stream made by the adapter's factory from a plain stream, which would exist
    // but never be connected to the trace source.
    EXPECT_NE(nullptr, dynamic_cast<RUVOEventStream*>(events().getStream(0)));
    scheduler.advanceTo(3);
    irq.fire(17);
    EXPECT_EQ(std::vector<std::string>{head() + R"(,"time":3,"fields":{"LINE":17})" + tail()}, received());
    // The stream goes before the source.
    ASSERT_EQ(0, call(component.getInstId(), "eventStream_destroy", R"("esId":0)").code);
}

TEST_F(AdapterTraceSourcesTest, DisablingOrDestroyingAStreamUnregistersIt)
{
    ASSERT_EQ(0, createStream(0, R"("fields":["PC"])").code);
    ASSERT_TRUE(insn.isEnabled());
    ASSERT_EQ(0, call(component.getInstId(), "eventStream_disable", R"("esId":0)").code);
    EXPECT_FALSE(insn.isEnabled());
    // Fired while the stream is disabled: the record is lost, not kept for the time after
    // enabling.
    fire(1, 0, "");
    ASSERT_EQ(0, call(component.getInstId(), "eventStream_enable", R"("esId":0)").code);
    EXPECT_TRUE(insn.isEnabled());
    fire(2, 0, "");
    ASSERT_EQ(0, call(component.getInstId(), "eventStream_destroy", R"("esId":0)").code);
    EXPECT_FALSE(insn.isEnabled());
    fire(3, 0, "");
    // Of the PC values 1, 2 and 3 just 2 was fired while the stream was enabled. Its time is 0
    // because the scheduler never moved.
    EXPECT_EQ(std::vector<std::string>{head() + R"(,"time":0,"fields":{"PC":2})" + tail()}, received());
}

TEST_F(AdapterTraceSourcesTest, TraceRangesTestTheSignedValueOfAField)
{
    ASSERT_EQ(0, createStream(0, R"("fields":["DELTA"])").code);
    // DELTA from -4 to 4: as words, 0xFFFFFFFFFFFFFFFC to 4 does not order,
    // so two ranges.
    ASSERT_EQ(0, call(component.getInstId(), "eventStream_setTraceRanges",
                      R"("esId":0,"aspect":"DELTA","ranges":[0,4,18446744073709551615,)"
                      R"(18446744073709551612,18446744073709551615,18446744073709551615])")
                     .code);
    // Both ends of the two ranges and their neighbours: -5 is 2^64-5, just below the second range
    // and far above the first, while 5 and 1000 lie between the two.
    for (int32_t delta : {-5, -4, 0, 4, 5, 1000})
        fire(0, delta, "");
    EXPECT_EQ((std::vector<std::string>{head() + R"(,"time":0,"fields":{"DELTA":-4})" + tail(),
                                        head() + R"(,"time":0,"fields":{"DELTA":0})" + tail(),
                                        head() + R"(,"time":0,"fields":{"DELTA":4})" + tail()}),
              received());
}

// Buffered events are sent when the buffer is flushed, long after their
// records: they keep the time of the record.
TEST_F(AdapterTraceSourcesTest, BufferedEventsKeepTheTimeOfTheirRecord)
{
    // The buffer lives on the client, which is told the component's instance id and the name of
    // the source and sets up the stream itself.
    TaviTestReply const created = call(client.getInstId(), "eventBuffer_create",
                                       R"("eventStreamInfos":[{"sInstId":)" + std::to_string(component.getInstId()) +
                                           R"(,"evSrcName":"INSN","fields":["PC"]}])");
    ASSERT_EQ(0, created.code) << created.message;
    scheduler.advanceTo(5);
    fire(10, 0, "");
    scheduler.advanceTo(9);
    fire(11, 0, "");
    scheduler.advanceTo(100);
    ASSERT_EQ(0, call(client.getInstId(), "eventBuffer_flush", R"("evBufId":0)").code);
    // The flush comes at time 100, yet the events say 5 and 9. Both refer to the single entry of
    // eventStreamInfos by esInfoId 0.
    EXPECT_EQ(std::vector<std::string>{R"({"jsonrpc":"2.0","method":"ebc_default","params":{"instId":0,"sInstId":)" +
                                       std::to_string(client.getInstId()) +
                                       R"(,"evBufId":0,"reason":"flush","events":[)"
                                       R"({"fields":{"PC":10},"time":5,"esInfoId":0},)"
                                       R"({"fields":{"PC":11},"time":9,"esInfoId":0}]}})"},
              received("ebc_default"));
    ASSERT_EQ(0, call(client.getInstId(), "eventBuffer_destroy", R"("evBufId":0)").code);
}

/// A component object that offers no interface at all.
class NoInterfaces : public vexal::Plexon
{
public:
    vexal::Plexon* ObtainInterface(char const*, uint32_t, uint32_t*) override { return nullptr; }
};

// The trace interface as a host pointer, also for a trace interface that is
// no component trace of ours (whose sources are then not published); an
// instance adapted without one has no such function.
TEST(AdapterTraceInterface, HostPointer)
{
    tavi::q0lyn::TaviTestRouter router;
    zg::ComponentTrace ours;
    zg::EventSource<uint32_t> source("SRC", "");
    ours.addTraceSource(&source);
    zg_test::TestComponent foreign;
    // This source lives in a trace object that is not a zg::ComponentTrace, so the adapter can
    // hand out the interface pointer but does not publish FOREIGN.
    foreign.sources.push_back(std::make_unique<zg_test::TestSource>("FOREIGN", "", std::vector<zg_test::FieldRow>{}));
    NoInterfaces none;
    struct Case
    {
        char const* label;
        vexal::Plexon* object;
        RUVO::v1::ComponentTraceInterface* trace;
        char const* source;
        bool published;
    };
    Case const cases[] = {
        {"component trace", &ours, &ours, "SRC", true},
        {"another trace interface", &foreign, &foreign, "FOREIGN", false},
        {"no trace interface", &none, nullptr, nullptr, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.label);
        // Made anew in each round, so the name "component.x" is free again. The adapter is
        // declared after the instance it refers to and is destroyed first.
        TaviInstance instance(&router, "component.x", TaviInstance::THROW_ON_ERROR);
        VOKATaviComponentAdapter adapter(&instance, c.object, nullptr, nullptr);
        std::string const id = std::to_string(instance.getInstId());
        TaviTestReply const pointer = router.callJson(
            R"({"jsonrpc":"2.0","method":"instance_getCppInterfaceComponentTraceInterface","params":{"instId":)" + id +
            R"(},"id":1})");
        if (c.trace != nullptr) {
            ASSERT_EQ(0, pointer.code) << pointer.message;
            // c.trace has the interface type, so the expected address is that of the interface
            // part of the object, which may differ from the address of the whole object. The pid
            // matters because a raw pointer has a meaning in its own process alone.
            EXPECT_EQ(R"({"pointer":)" + std::to_string(reinterpret_cast<uintptr_t>(c.trace)) +
                          R"(,"typeIdName":"RUVO::v1::ComponentTraceInterface","typeIdHashCode":)" +
                          std::to_string(typeid(RUVO::v1::ComponentTraceInterface).hash_code()) + R"(,"sizeof":)" +
                          std::to_string(sizeof(RUVO::v1::ComponentTraceInterface)) + R"(,"pid":)" +
                          std::to_string(getpid()) + "}",
                      pointer.result);
        } else {
            EXPECT_EQ(0xE110, pointer.code);
        }
        if (c.source == nullptr)
            continue;
        // Asks for the source by name: the lookup succeeds for SRC and must fail for FOREIGN.
        TaviTestReply const listed =
            router.callJson(R"({"jsonrpc":"2.0","method":"event_getEventSource","params":{"instId":)" + id +
                            R"(,"name":")" + c.source + R"("},"id":2})");
        EXPECT_EQ(c.published, listed.code == 0) << listed.message;
    }
}

}  // namespace
