/*
 * Exercises the simulation-time add-on from both ends: a fake clock plays the engine behind the
 * run, stop and get delegates, while a second instance calls the add-on and collects its events.
 * Requests travel from the client through the test router to the engine instance, then through the
 * add-on into the fake clock, and answers return the same way. Events go the other way:
 * notifyStateChanged reads the clock and the stream calls the fixture's receive, which stores what
 * arrived. Tests steer by changing the clock's fields before a call, so values must be set before
 * the notice or request that reads them. A test that expects events has to subscribe first.
 */
#include "Framework/tavi/TaviErrorException.h"
#include "Framework/tavi/TaviEventSourceInfo.h"
#include "Framework/tavi/TaviIncomingRequest.h"
#include "Framework/tavi/TaviOutgoingRequest.h"
#include "Framework/tavi/TaviU64JsonReader.h"
#include "Framework/tavi/instance/TaviInstance.h"
#include "Framework/tavi/instance/TaviInstanceAddOns.h"
#include "Framework/tavi/instance/TaviInstanceSimulationTime.h"
#include "Framework/zg/support/DebuggerWait.h"

#include "support/TaviTestRouter.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tavi {
namespace q0lyn {
namespace {
namespace simtime_test {

// Serves as the value get reports when its delegate wrote nothing, as a start value for esId that
// a real id replaces, and as the last element of the trace ranges.
constexpr uint64_t kAllOnes = ~0ull;

/// The engine's side: run, stop and get delegates with a chosen answer.
struct FakeClock
{
    uint64_t ticks = 0;
    uint64_t tickHz = 0;
    bool running = false;
    /// When false, get answers without touching its outputs.
    bool fillOutputs = true;
    // Returned by all three delegates. The counters go up before it is returned, so a failing call
    // still counts: the "run fails" row expects an error and one run.
    TaviErrorCode result = E_ok;
    int runs = 0;
    int stops = 0;
    int gets = 0;

    static TaviErrorCode run(void* context)
    {
        auto* self = static_cast<FakeClock*>(context);
        ++self->runs;
        return self->result;
    }
    static TaviErrorCode stop(void* context)
    {
        auto* self = static_cast<FakeClock*>(context);
        ++self->stops;
        return self->result;
    }
    static TaviErrorCode get(void* context, uint64_t& ticks, uint64_t& tickHz, bool& running)
    {
        auto* self = static_cast<FakeClock*>(context);
        ++self->gets;
        // Leaving the references alone exposes whatever the add-on put in them before the call,
        // which is how a test can see its defaults.
        if (self->fillOutputs) {
            ticks = self->ticks;
            tickHz = self->tickHz;
            running = self->running;
        }
        return self->result;
    }
    // The delegates keep this object's address as their context, so the clock has to stay in place
    // while the add-on can still call it. Later changes to its fields take effect on the next call
    // without installing again.
    void install(TaviInstanceSimulationTime& simulationTime)
    {
        simulationTime.setRunDelegate({this, &run});
        simulationTime.setStopDelegate({this, &stop});
        simulationTime.setGetDelegate({this, &get});
    }
};

/// One event call as the client received it.
struct ReceivedEvent
{
    TaviValueMap fields;
    // The time stamp passed beside the fields, kept apart from the TICKS field so that a test can
    // check both.
    uint64_t time;
};

/// The simulation engine's instance with its simulation-time add-on, and a
/// client instance that calls it and receives its events.
class SimulationTimeTest : public ::testing::Test
{
protected:
    // Runs after the members are constructed, so the add-on attaches to the engine and registers
    // its proxies before it has any delegate.
    void SetUp() override { clock.install(simulationTime); }

    /// Calls `method` on the engine's instance from the client.
    void call(TaviOutgoingRequest& request, char const* method)
    {
        request.beginRequest(method, engine.getInstId());
        // Uses the non-throwing caller so that a failure stays in the request, where the test
        // reads its code and message.
        client.taviCallNoThrow.call(request);
    }

    /// Lets the client receive TAVI_SIMULATION_TIME_EVENT: an event callback
    /// function and a stream on the engine that calls it. Returns the esId.
    uint64_t subscribe()
    {
        // The stream created below finds this callback by its name, so both places must use the
        // same "ec_simTime". The fixture itself is the context that receive casts back.
        client.registerEventCallback({this, &SimulationTimeTest::receive}, "ec_simTime", "Receives time events.",
                                     "Test");
        TaviEventSourceInfo source;
        // The event source id belongs to the engine's instance and has to be looked up by name
        // before a stream can refer to it.
        client.taviCallThrow.event_getEventSource(engine.getInstId(), "TAVI_SIMULATION_TIME_EVENT", source);
        uint64_t esId = kAllOnes;
        client.taviCallThrow.eventStream_create(engine.getInstId(), source.evSrcId, client.getInstId(), nullptr,
                                                "ec_simTime", false, 0, nullptr, false, false, nullptr, 0, false, esId);
        return esId;
    }

    static TaviErrorCode receive(void* context, uint64_t, TaviValueMap const& fields, uint64_t time, uint64_t, bool,
                                 std::string&)
    {
        // The event is stored before the hook runs, so nested events would still be listed in
        // order of arrival. The depth is raised around the hook: an event delivered from inside it
        // would make receiving 2, and deepest would keep that 2 after both calls return.
        auto* self = static_cast<SimulationTimeTest*>(context);
        self->events.push_back({fields, time});
        ++self->receiving;
        self->deepest = std::max(self->deepest, self->receiving);
        if (self->whileReceiving)
            self->whileReceiving();
        --self->receiving;
        return E_ok;
    }

    // Members are built in declaration order and destroyed in reverse. The router comes first
    // because both instances take its address, and the add-on follows the engine whose address and
    // event add-on it takes.
    TaviTestRouter router;
    TaviInstance engine{&router, "framework.SimulationEngine", TaviInstance::THROW_ON_ERROR};
    TaviInstance client{&router, "client", TaviInstance::THROW_ON_ERROR};
    TaviInstanceSimulationTime simulationTime{&engine, engine.getAddOns()->getEventAddOn()};
    FakeClock clock;
    std::vector<ReceivedEvent> events;
    /// Run inside each event the client receives, as a client's handler or
    /// a request served while the event waits would.
    std::function<void()> whileReceiving;
    // Number of receive calls now on the stack; deepest holds the highest value it reached. A
    // deepest of 1 means no event arrived inside another.
    int receiving = 0;
    int deepest = 0;
};

TEST_F(SimulationTimeTest, RequestsAreAnsweredThroughTheDelegates)
{
    struct Case
    {
        char const* name;
        char const* method;
        bool installDelegates;
        TaviErrorCode delegateResult;
        int32_t expectedCode;
        char const* expectedMessage;
        int expectedRuns;
        int expectedStops;
    };
    // A delegate's error code reaches the client unchanged, with a message naming the operation:
    // "run fails" returns E_simulation_running from the delegate and expects that same code.
    // Without a delegate the answer is E_not_implemented and no counter moves.
    const Case cases[] = {
        {"run", "simulationTime_run", true, E_ok, E_ok, "", 1, 0},
        {"stop", "simulationTime_stop", true, E_ok, E_ok, "", 0, 1},
        {"run fails", "simulationTime_run", true, E_simulation_running, E_simulation_running,
         "Failed to run simulation time", 1, 0},
        {"stop fails", "simulationTime_stop", true, E_io_error, E_io_error, "Failed to stop simulation time", 0, 1},
        {"get fails", "simulationTime_get", true, E_io_error, E_io_error, "Failed to get simulation time", 0, 0},
        {"run unset", "simulationTime_run", false, E_ok, E_not_implemented, "Failed to run simulation time", 0, 0},
        {"stop unset", "simulationTime_stop", false, E_ok, E_not_implemented, "Failed to stop simulation time", 0, 0},
        {"get unset", "simulationTime_get", false, E_ok, E_not_implemented, "Failed to get simulation time", 0, 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets its own instance and add-on, because delegates installed for an earlier
        // row would otherwise answer in the rows that need them unset.
        TaviInstance owner(&router, "owner", TaviInstance::THROW_ON_ERROR);
        TaviInstanceSimulationTime addOn(&owner);
        FakeClock fake;
        fake.result = c.delegateResult;
        if (c.installDelegates)
            fake.install(addOn);

        TaviOutgoingRequest request;
        request.beginRequest(c.method, owner.getInstId());
        client.taviCallNoThrow.call(request);

        EXPECT_EQ(c.expectedCode, request.getErrorCode());
        if (c.expectedCode != E_ok) {
            EXPECT_EQ(c.expectedMessage, request.getErrorMessage());
        }
        EXPECT_EQ(c.expectedRuns, fake.runs);
        EXPECT_EQ(c.expectedStops, fake.stops);
    }
}

TEST_F(SimulationTimeTest, GetAnswersTheDelegatesTimeOrAllOnesWhenItLeavesItAlone)
{
    struct Case
    {
        char const* name;
        bool fillOutputs;
        uint64_t ticks;
        uint64_t tickHz;
        bool running;
    };
    // The clock holds the same values in both rows. In "untouched" they are never copied out, so
    // the client must see all ones for both numbers and false for running, not 123456789 and true.
    const Case cases[] = {
        {"filled", true, 123456789, 1000000000, true},
        {"untouched", false, kAllOnes, kAllOnes, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        clock.fillOutputs = c.fillOutputs;
        clock.ticks = 123456789;
        clock.tickHz = 1000000000;
        clock.running = true;

        uint64_t ticks = 0;
        uint64_t tickHz = 0;
        // Starts as the opposite of the expected value, so a call that never writes its output
        // cannot pass by chance.
        bool running = !c.running;
        ASSERT_EQ(E_ok, client.taviCallNoThrow.simulationTime_get(engine.getInstId(), ticks, tickHz, running));
        EXPECT_EQ(c.ticks, ticks);
        EXPECT_EQ(c.tickHz, tickHz);
        EXPECT_EQ(c.running, running);
    }
}

TEST_F(SimulationTimeTest, AttachAsksTheGlobalInstanceToProxyTheFourFunctions)
{
    // The fixture's add-on registered its proxies while the fixture was
    // built; the router answered them with errors, which are ignored.
    const std::vector<std::vector<uint64_t>> calls = router.calls("instance_registerProxyFunction");
    ASSERT_EQ(4u, calls.size());
    char const* const names[] = {"simulationTime_run", "simulationTime_stop", "simulationTime_get",
                                 "simulationTime_notifyStateChanged"};
    // Compares by position, so the order in which the add-on registers its functions is part of
    // what is checked.
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(names[i]);
        // Reads the logged message words back as a request, which gives access to its header and
        // arguments by name.
        TaviIncomingRequest request(calls[i].data(), calls[i].size());
        EXPECT_EQ(0u, request.getDestInstId());
        EXPECT_EQ(engine.getInstId(), request.getCallerInstId());
        EXPECT_EQ(names[i], request.getArgString("name"));
        uint64_t target = 0;
        // The add-on leaves the argument out altogether, so the lookup must report it as absent,
        // not as zero.
        EXPECT_FALSE(request.tryGetArgU64("targetInstId", target));
    }

    // The event proxy needs this explicit call. The count of one below also shows that building
    // the add-on did not register it already.
    simulationTime.registerEventProxy();
    const std::vector<std::vector<uint64_t>> proxies = router.calls("event_registerProxyEventSource");
    ASSERT_EQ(1u, proxies.size());
    TaviIncomingRequest request(proxies[0].data(), proxies[0].size());
    EXPECT_EQ(0u, request.getDestInstId());
    EXPECT_EQ("TAVI_SIMULATION_TIME_EVENT", request.getArgString("name"));
    uint64_t target = 0;
    EXPECT_FALSE(request.tryGetArgU64("targetInstId", target));
}

TEST_F(SimulationTimeTest, FailedProxyRegistrationsAreIgnored)
{
    // The global instance never answers, and waiting for it fails.
    TaviInstance owner(&router, "owner", TaviInstance::THROW_ON_ERROR);
    router.filter = [](uint64_t const* message) { return message[2] != 0; };  // word 2: the destination
    router.processAsyncResult = E_io_error;

    TaviInstanceSimulationTime addOn(&owner, owner.getAddOns()->getEventAddOn());
    addOn.registerEventProxy();
    // Only the filter is lifted. processAsyncResult still reports an error while the run request
    // below is expected to succeed.
    router.filter = nullptr;

    // Ignoring the failures has to leave a working add-on: it is still attached and still passes
    // run to its delegate.
    FakeClock fake;
    fake.install(addOn);
    TaviOutgoingRequest request;
    request.beginRequest("simulationTime_run", owner.getInstId());
    client.taviCallNoThrow.call(request);
    EXPECT_EQ(E_ok, request.getErrorCode());
    EXPECT_EQ(1, fake.runs);
}

TEST_F(SimulationTimeTest, MisuseThrowsItsText)
{
    TaviInstance other(&router, "other", TaviInstance::THROW_ON_ERROR);
    struct Case
    {
        char const* name;
        std::function<void()> misuse;
        char const* text;
    };
    // The first two rows use the fixture's add-on, which already has an instance and an event
    // handler. The others build one that lacks a single step, so the text shows which precondition
    // was checked.
    const Case cases[] = {
        {"second attach", [&] { simulationTime.attachTo(&other); },
         "SimulationTime add-on already attached to TaviInstance"},
        {"second event handler", [&] { simulationTime.setEventHandler(other.getAddOns()->getEventAddOn()); },
         "SimulationTime event handler is already set"},
        {"proxy before attach",
         [&] {
             // Has an event handler but no instance, so the missing attachment is the one thing
             // that can be reported.
             TaviInstanceSimulationTime unattached(nullptr, other.getAddOns()->getEventAddOn());
             unattached.registerEventProxy();
         },
         "SimulationTime object is not attached to an Tavi instance. Call attachTo function before calling this "
         "function."},
        {"proxy before event handler",
         [&] {
             TaviInstanceSimulationTime noEvents(&other);
             noEvents.registerEventProxy();
         },
         "SimulationTime event handler is not set. Call setEventHandler function before calling this function"},
        {"notify before event handler",
         [&] {
             // Has neither instance nor handler; the text expected here is the one about the
             // handler.
             TaviInstanceSimulationTime noEvents;
             noEvents.notifyStateChanged(TaviInstanceSimulationTime::REASON_UNKNOWN);
         },
         "Event handler not set on SimulationTime add-on"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.misuse();
            // Reached when the misuse returns normally. The failure is recorded without ending the
            // loop, so the remaining rows still run.
            ADD_FAILURE() << "no exception";
        } catch (TaviInternalError const& e) {
            EXPECT_EQ(c.text, e.getMessage());
        }
    }
}

TEST_F(SimulationTimeTest, PublishesTheEventSource)
{
    TaviEventSourceInfo source;
    ASSERT_EQ(E_ok,
              client.taviCallNoThrow.event_getEventSource(engine.getInstId(), "TAVI_SIMULATION_TIME_EVENT", source));
    EXPECT_EQ("This event is emitted whenever the simulation time starts or stops progressing.", source.description);
    // Stops the test on a wrong count, since the loop below indexes five elements. The order of
    // the fields is checked as well.
    ASSERT_EQ(5u, source.fields.size());
    char const* const names[] = {"TICKS", "TICK_HZ", "RUNNING", "REASON", "INST_ID"};
    char const* const types[] = {"uint", "uint", "bool", "uint", "uint"};
    const uint64_t sizes[] = {8, 8, 1, 8, 8};
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(names[i], source.fields[i].name);
        EXPECT_EQ(types[i], source.fields[i].type);
        EXPECT_EQ(sizes[i], source.fields[i].size);
    }
    // Index 3 is REASON, the field whose values are named by an enumeration.
    std::vector<TaviEnumElementInfo> const& reasons = source.fields[3].enums;
    ASSERT_EQ(8u, reasons.size());
    char const* const symbols[] = {"UNKNOWN",
                                   "STOP",
                                   "BREAKPOINT",
                                   "EVENT_COUNTER_OVERFLOW",
                                   "STEPPING_COMPLETED",
                                   "REACHED_DEBUGGABLE_STATE",
                                   "EVENT",
                                   "STATE_CHANGED"};
    for (size_t i = 0; i < 8; ++i) {
        SCOPED_TRACE(symbols[i]);
        // Reasons are single bits in the order of the symbols: BREAKPOINT at index 2 is 4, and
        // STATE_CHANGED at index 7 is 128.
        EXPECT_EQ(TaviValue::makeU64(1ull << i), reasons[i].value);
        EXPECT_EQ(symbols[i], reasons[i].symbol);
    }
}

TEST_F(SimulationTimeTest, NotifyStateChangedEmitsTheRunStateToTheClientsStream)
{
    subscribe();
    struct Case
    {
        char const* name;
        bool running;
        uint64_t reason;
        bool sent;
        bool withReason;
    };
    // REASON accompanies an event when the clock is stopped and the reason is not zero; a start
    // omits it even though REASON_UNKNOWN was passed. STATE_CHANGED while running produces no
    // event at all.
    const Case cases[] = {
        {"started", true, TaviInstanceSimulationTime::REASON_UNKNOWN, true, false},
        {"stopped", false, TaviInstanceSimulationTime::REASON_UNKNOWN, true, true},
        {"stopped without reason", false, 0, true, false},
        {"state changed while stopped", false, TaviInstanceSimulationTime::REASON_STATE_CHANGED, true, true},
        {"state changed while running", true, TaviInstanceSimulationTime::REASON_STATE_CHANGED, false, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one stream and one list, so the list is emptied to make the count of one
        // hold for each row.
        events.clear();
        clock.ticks = 5000;
        clock.tickHz = 1000000;
        clock.running = c.running;

        simulationTime.notifyStateChanged(c.reason);

        if (!c.sent) {
            EXPECT_TRUE(events.empty());
            continue;
        }
        ASSERT_EQ(1u, events.size());
        TaviValueMap const& fields = events[0].fields;
        // The event's time stamp is the clock's tick count, the same 5000 that TICKS carries.
        EXPECT_EQ(5000u, events[0].time);
        EXPECT_EQ(TaviValue::makeU64(5000), fields.at("TICKS"));
        EXPECT_EQ(TaviValue::makeU64(1000000), fields.at("TICK_HZ"));
        EXPECT_EQ(TaviValue::makeBool(c.running), fields.at("RUNNING"));
        // Ends the test on a mismatch before the lookup below could ask for a missing field.
        ASSERT_EQ(c.withReason, fields.count("REASON") == 1);
        if (c.withReason) {
            EXPECT_EQ(TaviValue::makeU64(c.reason), fields.at("REASON"));
        }
        // The event source declares INST_ID, but these events do not carry it.
        EXPECT_EQ(0u, fields.count("INST_ID"));
    }
}

// Notices asked for while one is being sent, or while the thread waits for a
// debugger's answer, are not sent then: they are kept and go out as one
// event with the state then and the reason of the last that was not
// STATE_CHANGED, once the thread that serves debuggers sends what was kept.
// The sender in progress does not send them itself: a debugger that keeps
// asking would keep it sending.
TEST_F(SimulationTimeTest, NoticesAskedForWhileOneIsSentOrInAWaitAreKeptAndSentAsOne)
{
    subscribe();
    clock.running = false;
    int asked = 0;
    // Acts on the first event and returns at once on later ones, so the notices it asks for cannot
    // lead to more of them.
    whileReceiving = [&] {
        if (asked++ != 0)
            return;
        // Moves the clock while the first event is being delivered. That event must still show 3,
        // the ticks read before it was sent.
        clock.ticks = 9;
        simulationTime.notifyStateChanged(TaviInstanceSimulationTime::REASON_BREAKPOINT);
        // Asked for after the breakpoint, yet it must not replace it: STATE_CHANGED gives way to a
        // more specific reason already kept.
        simulationTime.notifyStateChanged(TaviInstanceSimulationTime::REASON_STATE_CHANGED);
    };
    clock.ticks = 3;
    simulationTime.notifyStateChanged(TaviInstanceSimulationTime::REASON_UNKNOWN);

    ASSERT_EQ(1u, events.size()) << "the notices asked for inside the first are kept";
    EXPECT_EQ(TaviValue::makeU64(TaviInstanceSimulationTime::REASON_UNKNOWN), events[0].fields.at("REASON"));
    EXPECT_EQ(TaviValue::makeU64(3), events[0].fields.at("TICKS"));
    EXPECT_TRUE(simulationTime.hasPendingNotice());

    // Inside a wait for a debugger nothing kept goes, and a new notice is kept.
    whileReceiving = nullptr;
    {
        // The wait lasts as long as this object, so the braces decide which calls count as made
        // inside it.
        zg::DebuggerWait wait(
            "ec_test", 7, [](void const*) { return false; }, nullptr, false);
        // Must return without sending and without dropping the kept notice, which is sent after
        // the wait.
        simulationTime.sendPendingNotice();
        simulationTime.notifyStateChanged(TaviInstanceSimulationTime::REASON_STATE_CHANGED);
    }
    EXPECT_EQ(1u, events.size()) << "sent inside a wait";

    // Differs from both 3 and 9, so finding 11 in the event proves that the clock is read when the
    // kept notice is sent, not when it was asked for.
    clock.ticks = 11;
    simulationTime.sendPendingNotice();
    EXPECT_EQ(1, deepest) << "an event sent inside another";
    ASSERT_EQ(2u, events.size());
    EXPECT_EQ(TaviValue::makeU64(TaviInstanceSimulationTime::REASON_BREAKPOINT), events[1].fields.at("REASON"));
    EXPECT_EQ(TaviValue::makeU64(11), events[1].fields.at("TICKS"));
    EXPECT_FALSE(simulationTime.hasPendingNotice());
    // The kept notice was used up by the call above, so a repeated call has nothing to send.
    simulationTime.sendPendingNotice();
    EXPECT_EQ(2u, events.size()) << "nothing kept, nothing sent";

    // The next notice is sent on its own again.
    events.clear();
    // Expecting STATE_CHANGED here shows that the earlier BREAKPOINT was cleared with the notice
    // it belonged to.
    simulationTime.notifyStateChanged(TaviInstanceSimulationTime::REASON_STATE_CHANGED);
    ASSERT_EQ(1u, events.size());
    EXPECT_EQ(TaviValue::makeU64(TaviInstanceSimulationTime::REASON_STATE_CHANGED), events[0].fields.at("REASON"));
}

TEST_F(SimulationTimeTest, ClientNotificationWhileStoppedReportsStateChanged)
{
    subscribe();
    clock.ticks = 77;
    // Needed for an event to appear: a state change reported while the clock runs is not sent.
    clock.running = false;

    TaviOutgoingRequest request;
    // The request carries no reason, so the add-on supplies STATE_CHANGED itself, which is the 128
    // expected below.
    call(request, "simulationTime_notifyStateChanged");

    EXPECT_EQ(E_ok, request.getErrorCode());
    ASSERT_EQ(1u, events.size());
    EXPECT_EQ(TaviValue::makeU64(128), events[0].fields.at("REASON"));
    EXPECT_EQ(TaviValue::makeBool(false), events[0].fields.at("RUNNING"));
}

TEST_F(SimulationTimeTest, WithoutEnabledStreamNothingIsAskedOrSent)
{
    const uint64_t esId = subscribe();
    ASSERT_EQ(E_ok, client.taviCallNoThrow.eventStream_disable(engine.getInstId(), esId));
    // Drops the traffic from subscribing and disabling, so that the log shows what the notice
    // alone causes.
    router.clearLog();

    simulationTime.notifyStateChanged(TaviInstanceSimulationTime::REASON_UNKNOWN);

    // The check for an enabled stream comes before the clock is read, so a notice nobody listens
    // to does not reach the get delegate.
    EXPECT_EQ(0, clock.gets);
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(router.log().empty());
}

TEST_F(SimulationTimeTest, NotifyStateChangedSentAsNotificationIsNotAnswered)
{
    TaviOutgoingRequest request;
    request.setResponseExpected(false);
    request.beginRequest("simulationTime_notifyStateChanged", engine.getInstId());
    // Cleared just before sending, so an answer from the engine would show up as a second entry.
    // The test creates no stream, so no event can add one either.
    router.clearLog();

    client.sendRequest(request, false);

    // The notification itself is the only message.
    ASSERT_EQ(1u, router.log().size());
    EXPECT_EQ(0u, router.log()[0][1]);
}

TEST_F(SimulationTimeTest, TicksAspectDecidesByTheEventsTicks)
{
    const uint64_t esId = subscribe();
    TaviOutgoingRequest ranges;
    ranges.beginRequest("eventStream_setTraceRanges", engine.getInstId());
    ranges.params().member("esId").writeU64(esId);
    // With 100 and 200 as bounds, ticks 150 and 100 pass and 300 does not, so the lower bound
    // belongs to the range.
    ranges.params().member("ranges").writeU64Array(std::vector<uint64_t>{100, 200, kAllOnes});
    ranges.params().member("aspect").writeString("TICKS");
    client.taviCallNoThrow.call(ranges);
    ASSERT_EQ(E_ok, ranges.getErrorCode());

    clock.running = false;
    // Going back to 100 after 300 shows that each event is judged by its own ticks: one event
    // outside the range does not silence those after it.
    const uint64_t ticks[] = {150, 300, 100};
    for (uint64_t t : ticks) {
        clock.ticks = t;
        simulationTime.notifyStateChanged(TaviInstanceSimulationTime::REASON_STOP);
    }

    ASSERT_EQ(2u, events.size());
    EXPECT_EQ(TaviValue::makeU64(150), events[0].fields.at("TICKS"));
    EXPECT_EQ(TaviValue::makeU64(100), events[1].fields.at("TICKS"));
}

}  // namespace simtime_test
}  // namespace
}  // namespace q0lyn
}  // namespace tavi
