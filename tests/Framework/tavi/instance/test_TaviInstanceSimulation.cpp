#include "Framework/tavi/TaviErrorException.h"
#include "Framework/tavi/TaviEventSourceInfo.h"
#include "Framework/tavi/TaviIncomingRequest.h"
#include "Framework/tavi/TaviOutgoingRequest.h"
#include "Framework/tavi/TaviU64Json.h"
#include "Framework/tavi/TaviU64JsonReader.h"
#include "Framework/tavi/instance/EventStream.h"
#include "Framework/tavi/instance/TaviFunctionInfo.h"
#include "Framework/tavi/instance/TaviInstance.h"
#include "Framework/tavi/instance/TaviInstanceAddOns.h"
#include "Framework/tavi/instance/TaviInstanceEvent.h"
#include "Framework/tavi/instance/TaviInstanceSimulation.h"
#include "Framework/zg/support/LockOrder.h"

#include "support/TaviEventTestBench.h"
#include "support/TaviTestMessages.h"
#include "support/TaviTestRouter.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace tavi {
namespace q0lyn {

/// The add-on's lock, for planting the fault of holding it across a delegate.
struct TaviInstanceSimulationTestAccess
{
    // Hands out a reference to the add-on's own mutex, so that a test locks the very object the
    // add-on locks for its requests.
    static zg::OrderedMutex& lock(TaviInstanceSimulation& addOn) { return addOn.mutex_; }
};

namespace {
namespace simulation_test {

using Sim = TaviInstanceSimulation;

/// The engine's side of the add-on: every delegate records its calls and
/// answers a chosen code.
struct FakeEngine
{
    // The chosen answers default to success, so a test sets just the code it is about.
    TaviErrorCode instantiateResult = E_ok;
    std::vector<TaviInstantiationError> instantiateErrors;
    TaviErrorCode resetResult = E_ok;
    TaviErrorCode shutdownResult = E_ok;
    /// What the parameter-info delegate puts into the list.
    std::vector<TaviResourceInfo> parameters;
    /// Codes of the parameter-value delegate by parameter name (E_ok when absent).
    std::map<std::string, TaviErrorCode> refuse;

    // Counters and recorded arguments build up until a test clears them or assigns a fresh
    // FakeEngine, so a loop over cases has to reset them before each call.
    int instantiates = 0;
    int shutdowns = 0;
    int parameterQueries = 0;
    std::vector<Sim::ResetOptions> resets;
    std::vector<Sim::InstantiationParameterValue> values;

    // The delegates are plain static functions; the object they work on comes back to them as the
    // context pointer that install() stored.
    static TaviErrorCode instantiate(void* context, TaviInstantiationResult& result)
    {
        auto* self = static_cast<FakeEngine*>(context);
        ++self->instantiates;
        // The errors are handed over whatever the result code is, which lets a case combine E_ok
        // with a warning.
        result.errors = self->instantiateErrors;
        return self->instantiateResult;
    }
    static TaviErrorCode reset(void* context, Sim::ResetOptions const& options)
    {
        auto* self = static_cast<FakeEngine*>(context);
        self->resets.push_back(options);
        return self->resetResult;
    }
    static TaviErrorCode requestShutdown(void* context)
    {
        auto* self = static_cast<FakeEngine*>(context);
        ++self->shutdowns;
        return self->shutdownResult;
    }
    // Replaces the content of the list, whereas AppendingDelegate adds to it. It answers E_ok in
    // each case, so failures of this delegate are not covered by this class.
    static TaviErrorCode getParameterInfo(void* context, std::vector<TaviResourceInfo>& list)
    {
        auto* self = static_cast<FakeEngine*>(context);
        ++self->parameterQueries;
        list = self->parameters;
        return E_ok;
    }
    static TaviErrorCode setParameterValue(void* context, Sim::InstantiationParameterValue const& value)
    {
        auto* self = static_cast<FakeEngine*>(context);
        // Recorded before the refusal is looked up, so refused values are seen in `values` too.
        // The tests rely on this to show that a refusal does not stop the later values.
        self->values.push_back(value);
        auto it = self->refuse.find(value.name);
        return it == self->refuse.end() ? E_ok : it->second;
    }

    // Binds every delegate to the address of this object. The object must therefore stay where it
    // is for as long as the add-on may call it; assigning new content to it is fine, since the
    // address does not change.
    void install(Sim& simulation)
    {
        simulation.setInstantiateDelegate({this, &instantiate});
        simulation.setResetDelegate({this, &reset});
        simulation.setRequestShutdownDelegate({this, &requestShutdown});
        simulation.setGetInstantiationParameterInfoDelegate({this, &getParameterInfo});
        simulation.setSetInstantiationParameterValueDelegate({this, &setParameterValue});
    }
};

// Builds a 32-bit parameter with only a name. The cname stays empty, which is why the expected
// JSON of the parameter-info test shows "cname":"" and "bitWidth":32.
TaviResourceInfo parameter(std::string const& name)
{
    TaviResourceInfo info;
    info.name = name;
    info.bitWidth = 32;
    info.isParameter = true;
    return info;
}

/// The engine's instance "framework.SimulationEngine" (id 1) with its
/// simulation add-on set up as the engine does, and a client instance.
class SimulationTest : public ::testing::Test
{
protected:
    // The event handler has to be set before the proxies are registered, since
    // registerSimPhaseEventProxies() throws without one. The add-on is already attached to the
    // engine by its constructor, which is the other precondition of that call.
    void SetUp() override
    {
        simulation.setEventHandler(engine.getAddOns()->getEventAddOn());
        simulation.registerSimPhaseEventProxies();
        fake.install(simulation);
    }
    // Takes the requests back from the client before `pending` frees them. `pending` is declared
    // after `client` and so is destroyed first, which would leave the client with requests that no
    // longer exist.
    void TearDown() override
    {
        for (auto& request : pending)
            client.getPendingRequests().withdraw(request.get());
    }

    /// Calls `method` on the engine as the test driver; params are JSON
    /// object members after instId.
    TaviTestReply call(std::string const& method, std::string const& params = std::string())
    {
        // The comma is added only when there are params, so an empty string still gives valid
        // JSON. The id is raised before use: with callId starting at 100, the first call of a test
        // has id 101.
        return router.callJson(R"({"jsonrpc":"2.0","method":")" + method + R"(","params":{"instId":1)" +
                               (params.empty() ? "" : ",") + params + R"(},"id":)" + std::to_string(++callId) + "}");
    }
    /// simulation_waitForInstantiation from the client without waiting for the answer.
    TaviOutgoingRequest& startWait()
    {
        // Each request is held by its own unique_ptr, so the reference returned here stays valid
        // when a later call makes the vector grow.
        pending.push_back(std::make_unique<TaviOutgoingRequest>(true));
        TaviOutgoingRequest& request = *pending.back();
        request.beginRequest("simulation_waitForInstantiation", engine.getInstId());
        client.sendRequest(request, false);
        return request;
    }
    bool answered(TaviOutgoingRequest& request) { return client.getPendingRequests().hasResponse(request); }
    // Notifies both `first` and `last` and everything between them. The time is derived from the
    // phase, for example 1005 for phase 5, so a received event tells which phase caused it.
    void notifyPhases(uint32_t first, uint32_t last)
    {
        for (uint32_t phase = first; phase <= last; ++phase)
            simulation.notifySimPhase(1000 + phase, phase);
    }
    /// The responses that reached the test driver (instance 0) in the router's log.
    std::vector<std::vector<uint64_t>> responsesToDriver() const
    {
        std::vector<std::vector<uint64_t>> responses;
        for (auto const& words : router.log()) {
            // In a logged response, word 1 is the request id and word 2 the receiving instance;
            // the top byte of word 0 tells responses from the other messages in the log.
            if (u64json::topByte(words[0]) == 0xE2 && words[2] == 0)
                responses.push_back(words);
        }
        return responses;
    }

    // The order of these members matters. The router comes first because the instances are built
    // on it, and it is destroyed last; the engine precedes the client so that it gets id 1, which
    // call() writes into its requests; the add-on follows the engine it attaches to.
    TaviTestRouter router;
    TaviInstance engine{&router, "framework.SimulationEngine", TaviInstance::THROW_ON_ERROR};
    TaviInstance client{&router, "client", TaviInstance::THROW_ON_ERROR};
    Sim simulation{&engine};
    FakeEngine fake;
    std::vector<std::unique_ptr<TaviOutgoingRequest>> pending;
    uint64_t callId = 100;
};

// Two requests are queued, phases 0 to 10 must leave both unanswered, and phase 11 must answer
// both and empty the waiting list.
TEST_F(SimulationTest, WaitForInstantiationIsAnsweredOnlyAfterTheInitialResetLeavePhase)
{
    TaviOutgoingRequest& first = startWait();
    TaviOutgoingRequest& second = startWait();
    EXPECT_EQ(2u, simulation.getWaitingRequestCount());

    notifyPhases(0, 10);
    EXPECT_FALSE(answered(first));
    EXPECT_FALSE(answered(second));
    EXPECT_FALSE(simulation.isInstantiated());

    // Phase 11 is notified by its name and on its own, so that the checks before and after it
    // differ by this single call.
    simulation.notifySimPhase(1011, Sim::TAVI_SIM_PHASE_INITIAL_RESET_LEAVE);
    ASSERT_TRUE(answered(first));
    ASSERT_TRUE(answered(second));
    EXPECT_TRUE(simulation.isInstantiated());
    EXPECT_EQ(0u, simulation.getWaitingRequestCount());
    for (TaviOutgoingRequest* request : {&first, &second}) {
        // Sending an already answered request again does not wait; it returns true and makes the
        // result readable.
        ASSERT_TRUE(client.sendRequest(*request, false));
        // Starts as the number 1, so that the Null found afterwards must have come from the
        // response and not from an untouched variable.
        TaviValue result = TaviValue::makeU64(1);
        request->getResultReader().readValue(result);
        EXPECT_EQ(TaviValue::Null, result.getType());
    }

    // From now on the answer comes at once.
    const TaviTestReply later = call("simulation_waitForInstantiation");
    // The answer is no longer E_no_response_yet: once instantiated, the add-on does not queue the
    // request.
    EXPECT_EQ(E_ok, later.code);
    EXPECT_EQ("null", later.result);
}

TEST_F(SimulationTest, PhasesWithoutStreamsSendNothingButTheInitialResetLeaveReleasesTheWaiters)
{
    TaviOutgoingRequest& waiting = startWait();
    // Drops the registrations of the set-up and the waiting request itself, so that what is logged
    // from here on was caused by the phases.
    router.clearLog();

    notifyPhases(0, 12);

    // The one message: the answer to the waiting request, from the engine.
    const std::vector<std::vector<uint64_t>> log = router.log();
    // Thirteen phases are notified with no stream open, so no event message may appear. ASSERT is
    // needed because the next checks index into log[0].
    ASSERT_EQ(1u, log.size());
    EXPECT_EQ(0xE2u, u64json::topByte(log[0][0]));
    EXPECT_EQ(waiting.getRequestId(), log[0][1]);
    EXPECT_EQ(client.getInstId(), log[0][2]);
    EXPECT_EQ(0u, log[0][3]);
    EXPECT_TRUE(answered(waiting));
}

// Covers the limit of the waiting list and the case of a request without an id, which has nobody
// to answer and must not take a place in the list.
TEST_F(SimulationTest, WaitingRequestsAreBoundedAndNotificationsDoNotWait)
{
    const std::string notification =
        R"({"jsonrpc":"2.0","method":"simulation_waitForInstantiation","params":{"instId":1}})";
    // Sent through router.call() because the JSON carries no id; the count of waiting requests is
    // the only thing to check afterwards.
    router.call(jsonWords(notification));
    EXPECT_EQ(0u, simulation.getWaitingRequestCount());

    for (size_t i = 0; i < Sim::kMaxWaitingRequests; ++i) {
        const TaviTestReply reply = call("simulation_waitForInstantiation");
        // E_no_response_yet is how a queued request shows here, so each round must add one entry
        // until the list holds kMaxWaitingRequests.
        ASSERT_EQ(E_no_response_yet, reply.code) << "request " << i;
    }
    EXPECT_EQ(1024u, simulation.getWaitingRequestCount());

    // The request after the 1024th is refused at once with an error. It must neither push out an
    // older one nor be added, so the count stays at 1024.
    const TaviTestReply refused = call("simulation_waitForInstantiation");
    EXPECT_EQ(E_index_out_of_range, refused.code);
    EXPECT_EQ("Too many requests are waiting for the simulation to be instantiated (at most 1024).", refused.message);
    EXPECT_EQ(1024u, simulation.getWaitingRequestCount());

    router.clearLog();
    simulation.notifySimPhase(0, Sim::TAVI_SIM_PHASE_INITIAL_RESET_LEAVE);
    const std::vector<std::vector<uint64_t>> responses = responsesToDriver();
    // The refused request was answered before the log was cleared, so exactly the queued ones are
    // expected here.
    ASSERT_EQ(1024u, responses.size());
    // A set drops duplicates: 1024 responses with 1024 different ids mean that no request was
    // answered twice and none was left out.
    std::set<uint64_t> ids;
    for (auto const& response : responses) {
        EXPECT_EQ(0u, response[3]);
        ids.insert(response[1]);
    }
    EXPECT_EQ(1024u, ids.size());
}

// Races the change to "instantiated" against arriving requests. A request that finds the phase not
// yet reached but joins the list after it was emptied would never be answered, and its id would be
// absent below.
TEST_F(SimulationTest, NoWaitingRequestIsLostWhileTheInitialResetLeavePhaseIsNotified)
{
    // Requests keep arriving on this thread while the simulation thread
    // notifies phase 11: each is answered exactly once, either from the list
    // or at once.
    constexpr int kRequests = 400;
    router.clearLog();
    // Holds the simulation thread back until some requests are queued, so that both ways of
    // answering have a chance to occur.
    std::atomic<bool> go{false};
    std::thread simulationThread([&] {
        while (!go.load())
            std::this_thread::yield();
        simulation.notifySimPhase(0, Sim::TAVI_SIM_PHASE_INITIAL_RESET_LEAVE);
    });
    for (int i = 0; i < kRequests; ++i) {
        // With 400 requests the flag goes up at i = 100. Ids 101 to 200 are then surely waiting,
        // while the following requests compete with the notification.
        if (i == kRequests / 4)
            go = true;
        // The reply is ignored on purpose: whether it is immediate or still to come depends on the
        // timing, and in both cases the response ends up in the router's log.
        call("simulation_waitForInstantiation");
    }
    // The log is read only after the join, when no further response can come from the simulation
    // thread.
    simulationThread.join();

    // A multiset keeps duplicates, so a request answered both from the list and at once would be
    // counted twice.
    std::multiset<uint64_t> ids;
    for (auto const& response : responsesToDriver())
        ids.insert(response[1]);
    EXPECT_EQ(static_cast<size_t>(kRequests), ids.size());
    // The fixture's ids start at 101, so the 400 requests of this test have the ids 101 to 500.
    for (uint64_t id = 101; id <= 100 + kRequests; ++id)
        EXPECT_EQ(1u, ids.count(id)) << "request id " << id;
}

// Checks which functions the engine offers on either side of the end of the phase, both in its
// function decoder and in the messages that tell the router about the change.
TEST_F(SimulationTest, InstantiationFunctionsGiveWayToResetWhenThePhaseEnds)
{
    struct Expectation
    {
        char const* method;
        bool before;
        bool after;
    };
    // Two functions are offered throughout, three disappear with the end of the phase, and
    // simulation_reset takes their place.
    const Expectation functions[] = {
        {"simulation_getInstantiationParameterInfo", true, false},
        {"simulation_setInstantiationParameterValues", true, false},
        {"simulation_instantiate", true, false},
        {"simulation_requestShutdown", true, true},
        {"simulation_waitForInstantiation", true, true},
        {"simulation_reset", false, true},
    };
    auto check = [&](bool finished) {
        for (Expectation const& f : functions) {
            SCOPED_TRACE(std::string(f.method) + (finished ? " after" : " before"));
            const bool expected = finished ? f.after : f.before;
            EXPECT_EQ(expected, engine.functionDecoder.isRegistered(f.method));
            // An offered function is not called, because a call could have effects:
            // simulation_instantiate, for one, would end the phase before the test does.
            if (expected)
                continue;
            // The same params serve all the functions, since the decoder refuses an unknown
            // function whatever its arguments are.
            const TaviTestReply reply = call(f.method, R"("data":[])");
            EXPECT_EQ(E_function_not_supported_by_instance, reply.code);
            EXPECT_EQ(std::string("TaviFunctionDecoder::taviHandleRequest(): Function '") + f.method +
                          "' not supported by instance instId=1",
                      reply.message);
        }
    };
    check(false);
    // Gives the add-on a kept list, so that finding it empty later shows that the end of the phase
    // dropped it.
    simulation.setParameterList({parameter("component.a.p")});
    router.clearLog();

    simulation.finishInstantiationPhase();

    check(true);
    EXPECT_TRUE(simulation.getParameterList().empty());
    std::vector<std::string> unregistered;
    // Each function that goes away is also withdrawn at instance 0, in the order in which it was
    // registered.
    for (auto const& words : router.calls("instance_unregisterProxyFunction")) {
        TaviIncomingRequest request(words.data(), words.size());
        EXPECT_EQ(0u, request.getDestInstId());
        unregistered.push_back(request.getArgString("name"));
    }
    EXPECT_EQ((std::vector<std::string>{"simulation_getInstantiationParameterInfo",
                                        "simulation_setInstantiationParameterValues", "simulation_instantiate"}),
              unregistered);
    const std::vector<std::vector<uint64_t>> registered = router.calls("instance_registerProxyFunction");
    // Functions that stay available must not be registered a second time, so reset is the only new
    // one.
    ASSERT_EQ(1u, registered.size());
    TaviIncomingRequest proxy(registered[0].data(), registered[0].size());
    EXPECT_EQ("simulation_reset", proxy.getArgString("name"));

    // A second end of the phase changes nothing.
    router.clearLog();
    // Ending the phase has to be repeatable: a repeated registration or withdrawal would show up
    // in the log cleared just before.
    simulation.finishInstantiationPhase();
    EXPECT_TRUE(router.log().empty());
    check(true);
}

// The end of the phase cannot be undone on an add-on, so every case gets its own router, instance
// and add-on.
TEST_F(SimulationTest, InstantiateAnswersTheResultAndEndsThePhaseOnlyOnSuccess)
{
    struct Case
    {
        char const* name;
        bool installDelegates;
        TaviErrorCode delegateResult;
        std::vector<TaviInstantiationError> errors;
        char const* result;
        bool finished;
    };
    // A failed instantiation is told by "success":false in the result and not by the code of the
    // reply. An empty parameterName is left out of the JSON, as the failure case shows, and a
    // warning does not turn success into failure.
    const Case cases[] = {
        {"success", true, E_ok, {}, R"({"success":true,"errors":[]})", true},
        {"success with a warning",
         true,
         E_ok,
         {{"warning", "W_x", "odd", "component.a.p"}},
         R"({"success":true,"errors":[{"code":"W_x","message":"odd","parameterName":"component.a.p",)"
         R"("severity":"warning"}]})",
         true},
        {"failure",
         true,
         E_type_mismatch,
         {{"error", "E_type_mismatch", "bad", ""}},
         R"({"success":false,"errors":[{"code":"E_type_mismatch","message":"bad","severity":"error"}]})",
         false},
        {"no delegate", false, E_ok, {}, R"({"success":false,"errors":[]})", false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        TaviTestRouter ownRouter;
        TaviInstance owner(&ownRouter, "framework.SimulationEngine", TaviInstance::THROW_ON_ERROR);
        Sim addOn(&owner);
        FakeEngine engineSide;
        engineSide.instantiateResult = c.delegateResult;
        engineSide.instantiateErrors = c.errors;
        // Without this step the add-on has no instantiate delegate, which must count as a failure
        // with an empty error list.
        if (c.installDelegates)
            engineSide.install(addOn);

        const TaviTestReply reply =
            ownRouter.callJson(R"({"jsonrpc":"2.0","method":"simulation_instantiate","params":{"instId":1},"id":7})");

        // E_ok is expected for the failing cases too, because the request itself was handled.
        EXPECT_EQ(E_ok, reply.code);
        EXPECT_EQ(c.result, reply.result);
        EXPECT_EQ(c.finished, addOn.isInstantiationPhaseFinished());
        // After a failure simulation_instantiate has to stay registered, so that a client can
        // correct its parameters and try again.
        EXPECT_EQ(!c.finished, owner.functionDecoder.isRegistered("simulation_instantiate"));
        EXPECT_EQ(c.finished, owner.functionDecoder.isRegistered("simulation_reset"));
    }
}

// A prefix matches the whole name or a part of it that ends at a dot. "component.root.ram" thus
// finds itself and "component.root.ram.bank0", but not "component.root.ramdevice", although that
// begins with the same letters.
TEST_F(SimulationTest, ParameterInfoMatchesWholeParts)
{
    fake.parameters = {parameter("component.root.ram"), parameter("component.root.ram.bank0"),
                       parameter("component.root.ramdevice")};
    struct Case
    {
        char const* params;
        std::vector<std::string> names;
    };
    // An empty prefix and a missing one both give the whole list; a prefix that matches nothing
    // gives an empty list and no error.
    const Case cases[] = {
        {R"("prefix":"component.root.ram")", {"component.root.ram", "component.root.ram.bank0"}},
        {R"("prefix":"component.root.ram.bank0")", {"component.root.ram.bank0"}},
        {R"("prefix":"component.root.r")", {}},
        {R"("prefix":"nothing")", {}},
        {R"("prefix":"")", {"component.root.ram", "component.root.ram.bank0", "component.root.ramdevice"}},
        {"", {"component.root.ram", "component.root.ram.bank0", "component.root.ramdevice"}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.params);
        const TaviTestReply reply = call("simulation_getInstantiationParameterInfo", c.params);
        ASSERT_EQ(E_ok, reply.code) << reply.message;
        std::vector<TaviResourceInfo> listed;
        // Kept in a variable because the reader gets just a pointer and a length, so the words
        // have to outlive the reading.
        const std::vector<uint64_t> words = jsonWords(reply.result);
        TaviU64JsonReader(words.data(), words.size()).readResourceInfoList(listed);
        std::vector<std::string> names;
        for (TaviResourceInfo const& info : listed)
            names.push_back(info.name);
        EXPECT_EQ(c.names, names);
    }
    // Instantiation parameters are written without rscId.
    EXPECT_EQ(R"([{"name":"component.root.ram.bank0","cname":"","bitWidth":32,"parameterInfo":{}}])",
              call("simulation_getInstantiationParameterInfo", R"("prefix":"component.root.ram.bank0")").result);
}

// Sends the same query three times in each mode and counts how often the delegate was asked.
TEST_F(SimulationTest, ParameterListModeDecidesHowOftenTheDelegateIsAsked)
{
    struct Case
    {
        char const* name;
        uint32_t mode;
        int queries;
        uint32_t modeAfter;
        size_t keptAfter;
    };
    // kAskOnce is left after its first answer: the list is kept and the mode becomes kUseKeptList,
    // so three queries cost one delegate call. kAskEveryTime costs three and keeps nothing.
    const Case cases[] = {
        {"ask every time", Sim::kAskEveryTime, 3, Sim::kAskEveryTime, 0},
        {"ask once", Sim::kAskOnce, 1, Sim::kUseKeptList, 2},
        {"use the kept list", Sim::kUseKeptList, 0, Sim::kUseKeptList, 2},
    };
    fake.parameters = {parameter("component.a.p"), parameter("component.b.q")};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        fake.parameterQueries = 0;
        // Only kUseKeptList starts with a list. The other modes start with an empty one, since the
        // add-on is shared by the cases and would otherwise still hold what the case before it
        // left.
        simulation.setParameterList(c.mode == Sim::kUseKeptList ? fake.parameters : std::vector<TaviResourceInfo>());
        simulation.setParameterListMode(c.mode);
        for (int i = 0; i < 3; ++i) {
            const TaviTestReply reply = call("simulation_getInstantiationParameterInfo");
            ASSERT_EQ(E_ok, reply.code);
            std::vector<TaviResourceInfo> listed;
            const std::vector<uint64_t> words = jsonWords(reply.result);
            TaviU64JsonReader(words.data(), words.size()).readResourceInfoList(listed);
            // Both parameters must be listed by each query, wherever the list came from in that
            // round.
            EXPECT_EQ(2u, listed.size());
        }
        EXPECT_EQ(c.queries, fake.parameterQueries);
        EXPECT_EQ(c.modeAfter, simulation.getParameterListMode());
        EXPECT_EQ(c.keptAfter, simulation.getParameterList().size());
    }
}

// A missing delegate counts as "no parameters" and not as an error, unlike the shutdown, reset and
// parameter-value delegates, whose absence answers E_not_implemented.
TEST(SimulationParameterInfo, WithoutDelegateTheListIsEmpty)
{
    TaviTestRouter router;
    TaviInstance owner(&router, "framework.SimulationEngine", TaviInstance::THROW_ON_ERROR);
    Sim addOn(&owner);
    const TaviTestReply reply = router.callJson(
        R"({"jsonrpc":"2.0","method":"simulation_getInstantiationParameterInfo","params":{"instId":1},"id":3})");
    EXPECT_EQ(E_ok, reply.code);
    EXPECT_EQ("[]", reply.result);
}

/// A parameter-info delegate as the engine's: it appends its parameters to
/// the list it is given. `during`, when set, runs inside every call, given
/// the number of calls before it; any thread may call.
struct AppendingDelegate
{
    std::vector<TaviResourceInfo> parameters{parameter("component.a.p"), parameter("component.b.q")};
    std::function<void(int call)> during;
    // Atomic because queries on different threads may be inside the delegate at the same moment.
    std::atomic<int> calls{0};

    static TaviErrorCode fill(void* context, std::vector<TaviResourceInfo>& list)
    {
        auto* self = static_cast<AppendingDelegate*>(context);
        // The old value is taken in the same step as the increment, so the first call sees 0 and
        // no two calls get the same number.
        int const call = self->calls++;
        if (self->during)
            self->during(call);
        // Appending makes sharing visible: if two overlapping calls were given the same list, it
        // would end up with four names instead of two.
        list.insert(list.end(), self->parameters.begin(), self->parameters.end());
        return E_ok;
    }
};

// Sends no prefix, so the reply lists every parameter. The id is up to the caller, since nested
// and parallel requests must be told apart.
std::string parameterInfoRequest(uint64_t id)
{
    return R"({"jsonrpc":"2.0","method":"simulation_getInstantiationParameterInfo","params":{"instId":1},"id":)" +
           std::to_string(id) + "}";
}

/// The names of the parameters in a simulation_getInstantiationParameterInfo
/// reply; none for a reply without result.
std::vector<std::string> listedNames(TaviTestReply const& reply)
{
    if (reply.result.empty())
        return {};
    std::vector<TaviResourceInfo> listed;
    const std::vector<uint64_t> words = jsonWords(reply.result);
    TaviU64JsonReader(words.data(), words.size()).readResourceInfoList(listed);
    std::vector<std::string> names;
    for (TaviResourceInfo const& info : listed)
        names.push_back(info.name);
    return names;
}

std::vector<std::string> namesOf(std::vector<TaviResourceInfo> const& list)
{
    std::vector<std::string> names;
    for (TaviResourceInfo const& info : list)
        names.push_back(info.name);
    return names;
}

/// Runs `work` on a thread of its own and waits a minute at most for it to
/// return: false when it has not (it deadlocked). The thread is then left
/// behind with what `work` holds, so that nothing it uses goes away.
bool returnsInTime(std::function<void()> work)
{
    // Shared with the thread, so that the promise still exists if the thread gets to set it after
    // this function has returned false.
    auto returned = std::make_shared<std::promise<void>>();
    std::future<void> done = returned->get_future();
    std::thread thread([work = std::move(work), returned] {
        work();
        returned->set_value();
    });
    if (done.wait_for(std::chrono::minutes(1)) != std::future_status::ready) {
        // Destroying a std::thread that is neither joined nor detached calls std::terminate, so
        // the stuck thread has to be let go first.
        thread.detach();
        return false;
    }
    thread.join();
    return true;
}

// The delegate of an outer query sends a second request to the same add-on from its own thread. If
// the add-on held its lock while calling the delegate, the inner request would wait for its own
// thread, and returnsInTime() would report it.
TEST(SimulationParameterInfo, RequestsServedWhileTheDelegateWaitsAreAnsweredAndTheListIsKeptOnce)
{
    // While the engine collects the parameters, its thread serves queued
    // requests of the add-on, each of which takes the add-on's lock.
    struct Case
    {
        char const* method;
        int32_t code;
        std::vector<std::string> names;
        size_t waiting;  ///< requests waiting for the instantiation afterwards
    };
    const std::vector<std::string> both = {"component.a.p", "component.b.q"};
    // The inner request is either queued, leaving one waiting entry and no names, or is itself a
    // parameter query that has to list both parameters while the outer one is still open.
    const Case cases[] = {
        {"simulation_waitForInstantiation", E_no_response_yet, {}, 1},
        {"simulation_getInstantiationParameterInfo", E_ok, both, 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.method);
        struct Scene
        {
            TaviTestRouter router;
            TaviInstance owner{&router, "framework.SimulationEngine", TaviInstance::THROW_ON_ERROR};
            Sim addOn{&owner};
            AppendingDelegate delegate;
            TaviTestReply outer;
            TaviTestReply inner;
        };
        // Shared ownership lets the scene live on with a thread that never returns; a local object
        // would be destroyed under it.
        auto scene = std::make_shared<Scene>();
        scene->addOn.setGetInstantiationParameterInfoDelegate({&scene->delegate, &AppendingDelegate::fill});
        scene->addOn.setParameterListMode(Sim::kAskOnce);
        // The callback stored inside the scene uses this plain pointer. If it captured the
        // shared_ptr, the scene would own itself and never be freed.
        Scene* s = scene.get();
        const std::string method = c.method;
        s->delegate.during = [s, method](int call) {
            // Only the first delegate call sends the inner request. An inner parameter query calls
            // the delegate again, as no list is kept yet, and without this condition the calls
            // would nest without end.
            if (call == 0) {
                s->inner = s->router.callJson(R"({"jsonrpc":"2.0","method":")" + method +
                                              R"(","params":{"instId":1},"id":8})");
            }
        };

        // The lambda holds a copy of the shared_ptr, and this is the copy that a thread left
        // behind keeps. The test stops here on a timeout, since the replies may still be written
        // by that thread.
        ASSERT_TRUE(returnsInTime([scene] { scene->outer = scene->router.callJson(parameterInfoRequest(7)); }));

        EXPECT_EQ(E_ok, s->outer.code) << s->outer.message;
        EXPECT_EQ(both, listedNames(s->outer));
        EXPECT_EQ(c.code, s->inner.code) << s->inner.message;
        EXPECT_EQ(c.names, listedNames(s->inner));
        EXPECT_EQ(c.waiting, s->addOn.getWaitingRequestCount());
        EXPECT_EQ(Sim::kUseKeptList, s->addOn.getParameterListMode());
        // With the inner parameter query both calls have filled a list by now. The kept one must
        // hold the two names once, so a later result may not be added to an earlier one.
        EXPECT_EQ(both, namesOf(s->addOn.getParameterList()));
        // The number of calls differs between the cases, as an inner parameter query asks the
        // delegate as well. What matters is that the next query does not raise it.
        int const asked = s->delegate.calls.load();
        EXPECT_EQ(both, listedNames(s->router.callJson(parameterInfoRequest(9))));
        EXPECT_EQ(asked, s->delegate.calls.load());
    }
}

// Makes two queries overlap inside the delegate and checks that both get the full list, while the
// add-on ends up with one copy of it.
TEST_F(SimulationTest, QueriesAskingAtOnceAllAnswerTheWholeListAndOneIsKept)
{
    // The first asker waits inside the delegate until the second is in it too.
    std::mutex mutex;
    std::condition_variable arrived;
    int inside = 0;
    std::atomic<int> met{0};
    AppendingDelegate delegate;
    delegate.during = [&](int) {
        std::unique_lock<std::mutex> lock(mutex);
        ++inside;
        arrived.notify_all();
        // The predicate also covers the second asker, which finds inside == 2 and goes on without
        // waiting. If the add-on let only one query into the delegate at a time, the first would
        // give up after a minute, and the test would fail instead of hanging.
        if (arrived.wait_for(lock, std::chrono::minutes(1), [&] { return inside >= 2; }))
            ++met;
    };
    simulation.setGetInstantiationParameterInfoDelegate({&delegate, &AppendingDelegate::fill});
    simulation.setParameterListMode(Sim::kAskOnce);

    TaviTestReply replies[2];
    // Each thread writes its own element of `replies`, and they are read only after the join, so
    // the array needs no lock.
    std::thread second([&] { replies[1] = router.callJson(parameterInfoRequest(12)); });
    replies[0] = router.callJson(parameterInfoRequest(11));
    second.join();

    // Both askers have to see each other; a smaller number means that the calls came one after the
    // other and the rest of the test proved nothing about overlap.
    EXPECT_EQ(2, met.load());
    const std::vector<std::string> both = {"component.a.p", "component.b.q"};
    for (TaviTestReply const& reply : replies) {
        EXPECT_EQ(E_ok, reply.code) << reply.message;
        EXPECT_EQ(both, listedNames(reply));
    }
    EXPECT_EQ(Sim::kUseKeptList, simulation.getParameterListMode());
    EXPECT_EQ(both, namesOf(simulation.getParameterList()));
    EXPECT_EQ(both, listedNames(call("simulation_getInstantiationParameterInfo")));
    // Still the two calls from the overlap: the third query was answered from the kept list.
    EXPECT_EQ(2, delegate.calls.load());
}

// Refusals are collected, not acted on one by one: the message names each refused value with its
// code, and the reply carries the code of the first refused one in the order of the data.
TEST_F(SimulationTest, SetParameterValuesReportsTheValuesTheDelegateRefused)
{
    const std::string data = R"("data":[{"name":"component.a.x","value":5},{"name":"component.a.s","value":"t"},)"
                             R"({"name":"component.b.y","value":true}])";
    struct Case
    {
        char const* name;
        std::map<std::string, TaviErrorCode> refuse;
        int32_t code;
        char const* message;
    };
    // In the case with two refusals x comes before y in the data, so x's E_unknown_resource_name
    // is the answer. A code without a name is written in hexadecimal, as 0x12345 is.
    const Case cases[] = {
        {"all accepted", {}, E_ok, ""},
        {"one refused",
         {{"component.a.s", E_type_mismatch}},
         E_type_mismatch,
         "Failed to set instantiation parameter values: component.a.s (E_type_mismatch)"},
        {"two refused, the first code answers",
         {{"component.a.x", E_unknown_resource_name}, {"component.b.y", E_type_mismatch}},
         E_unknown_resource_name,
         "Failed to set instantiation parameter values: component.a.x (E_unknown_resource_name), component.b.y "
         "(E_type_mismatch)"},
        {"unknown code",
         {{"component.b.y", static_cast<TaviErrorCode>(0x12345)}},
         0x12345,
         "Failed to set instantiation parameter values: component.b.y (unknown error code 0x12345)"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // The recorded values would otherwise add up over the cases and break the count of three.
        fake.values.clear();
        fake.refuse = c.refuse;

        const TaviTestReply reply = call("simulation_setInstantiationParameterValues", data);

        EXPECT_EQ(c.code, reply.code);
        EXPECT_EQ(c.message, reply.message);
        if (c.code == E_ok) {
            EXPECT_EQ("null", reply.result);
        }
        // Every value reaches the delegate, in order, also after a refusal.
        ASSERT_EQ(3u, fake.values.size());
        EXPECT_EQ("component.a.x", fake.values[0].name);
        // The type of each JSON value has to survive the way to the delegate: a number arrives as
        // an unsigned integer, a text as a string and true as a boolean.
        EXPECT_EQ(TaviValue::makeU64(5), fake.values[0].value);
        EXPECT_EQ("component.a.s", fake.values[1].name);
        EXPECT_EQ(TaviValue("t"), fake.values[1].value);
        EXPECT_EQ("component.b.y", fake.values[2].name);
        EXPECT_EQ(TaviValue::makeBool(true), fake.values[2].value);
    }
}

// Malformed data ends the request with an error, but elements read before the bad one have already
// been handed to the delegate.
TEST_F(SimulationTest, SetParameterValuesRefusesMalformedData)
{
    struct Case
    {
        char const* name;
        char const* params;
        int32_t code;
        char const* message;
        size_t delivered;
    };
    // In "element without value" the first element is complete and is delivered, the second lacks
    // its value, so one delivery is expected along with the error. An empty array is valid and
    // delivers nothing.
    const Case cases[] = {
        {"no data", "", E_missing_mandatory_argument, "Missing mandatory argument.", 0},
        {"data not an array", R"("data":{"name":"a","value":1})", E_argument_type_mismatch, "", 0},
        {"element without value", R"("data":[{"name":"a","value":1},{"name":"b"}])", E_unknown_member,
         "Unknown object member.", 1},
        {"element without name", R"("data":[{"value":1}])", E_unknown_member, "Unknown object member.", 0},
        {"element not an object", R"("data":[3])", E_argument_type_mismatch, "", 0},
        {"empty data", R"("data":[])", E_ok, "", 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        fake.values.clear();
        const TaviTestReply reply = call("simulation_setInstantiationParameterValues", c.params);
        EXPECT_EQ(c.code, reply.code);
        // An empty text in the table means that the message is not compared in that case.
        if (c.message[0] != '\0') {
            EXPECT_EQ(c.message, reply.message);
        }
        EXPECT_EQ(c.delivered, fake.values.size());
    }
}

// With no delegate each value is refused with E_not_implemented, and the reply takes the same form
// as for values that a delegate refused.
TEST(SimulationParameterValues, WithoutDelegateEveryValueIsRefused)
{
    TaviTestRouter router;
    TaviInstance owner(&router, "framework.SimulationEngine", TaviInstance::THROW_ON_ERROR);
    Sim addOn(&owner);
    const TaviTestReply reply = router.callJson(
        R"({"jsonrpc":"2.0","method":"simulation_setInstantiationParameterValues","params":{"instId":1,)"
        R"("data":[{"name":"component.a.x","value":1},{"name":"component.a.y","value":2}]},"id":3})");
    EXPECT_EQ(E_not_implemented, reply.code);
    EXPECT_EQ("Failed to set instantiation parameter values: component.a.x (E_not_implemented), component.a.y "
              "(E_not_implemented)",
              reply.message);
}

// The delegate's code is passed on unchanged as the code of the reply, with a fixed message added
// when it is not E_ok.
TEST_F(SimulationTest, ShutdownAndResetAnswerTheDelegatesCode)
{
    // Needed because simulation_reset is not registered before the phase has ended.
    simulation.finishInstantiationPhase();
    struct Case
    {
        char const* name;
        char const* method;
        char const* params;
        TaviErrorCode delegateResult;
        int32_t code;
        char const* message;
        int shutdowns;
        std::vector<bool> resets;  ///< allowPartialReset of each reset call
    };
    // Leaving out allowPartialReset reaches the delegate as false, the same as giving it as false.
    // A refused call still counts as one call, since the delegate itself did the refusing.
    const Case cases[] = {
        {"shutdown", "simulation_requestShutdown", "", E_ok, E_ok, "", 1, {}},
        {"shutdown refused",
         "simulation_requestShutdown",
         "",
         E_io_error,
         E_io_error,
         "Failed to request shutdown.",
         1,
         {}},
        {"full reset", "simulation_reset", "", E_ok, E_ok, "", 0, {false}},
        {"partial reset", "simulation_reset", R"("allowPartialReset":true)", E_ok, E_ok, "", 0, {true}},
        {"full reset not supported",
         "simulation_reset",
         R"("allowPartialReset":false)",
         E_full_reset_not_supported,
         E_full_reset_not_supported,
         "Failed to reset simulation.",
         0,
         {false}},
        {"reset while running",
         "simulation_reset",
         "",
         E_simulation_running,
         E_simulation_running,
         "Failed to reset simulation.",
         0,
         {false}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the counters and the recorded resets of the case before. The delegates point to
        // `fake` itself, so they remain valid across this assignment.
        fake = FakeEngine();
        // Both results are set although a case calls one method; the counts below show which of
        // the two delegates was reached.
        fake.shutdownResult = c.delegateResult;
        fake.resetResult = c.delegateResult;
        fake.install(simulation);

        const TaviTestReply reply = call(c.method, c.params);

        EXPECT_EQ(c.code, reply.code);
        EXPECT_EQ(c.message, reply.message);
        EXPECT_EQ(c.shutdowns, fake.shutdowns);
        std::vector<bool> resets;
        for (Sim::ResetOptions const& options : fake.resets)
            resets.push_back(options.allowPartialReset);
        EXPECT_EQ(c.resets, resets);
    }
}

TEST(SimulationDelegates, UnsetDelegatesAnswerNotImplemented)
{
    TaviTestRouter router;
    TaviInstance owner(&router, "framework.SimulationEngine", TaviInstance::THROW_ON_ERROR);
    Sim addOn(&owner);
    // Makes simulation_reset available; otherwise the decoder would refuse the call before the
    // add-on could notice the missing delegate.
    addOn.finishInstantiationPhase();
    const std::pair<char const*, char const*> cases[] = {
        {"simulation_requestShutdown", "Failed to request shutdown."},
        {"simulation_reset", "Failed to reset simulation."},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.first);
        const TaviTestReply reply = router.callJson(std::string(R"({"jsonrpc":"2.0","method":")") + c.first +
                                                    R"(","params":{"instId":1},"id":3})");
        EXPECT_EQ(E_not_implemented, reply.code);
        EXPECT_EQ(c.second, reply.message);
    }
}

// One stream is opened on one phase, thirteen phases are notified, and a single event may arrive.
TEST_F(SimulationTest, PhaseEventsReachTheClientsStream)
{
    EventRecorder received;
    // The client has to listen before the stream exists, so that no event can come in without a
    // receiver.
    received.listen(client, "ec_phase");
    TaviEventSourceInfo source;
    ASSERT_EQ(E_ok, client.taviCallNoThrow.event_getEventSource(engine.getInstId(), "TAVI_SIM_PHASE_INIT", source));
    EXPECT_EQ("Called as part of the init() phase of the initialization of all components. A component would "
              "typically initialize itself here. Other components may or may not be initialized yet (in the sense of "
              "init()).",
              source.description);
    EXPECT_TRUE(source.fields.empty());
    // Starts with a value the call is expected to overwrite; the received event must carry the id
    // that was returned here.
    uint64_t esId = ~0ull;
    ASSERT_EQ(E_ok, client.taviCallNoThrow.eventStream_create(engine.getInstId(), source.evSrcId, client.getInstId(),
                                                              nullptr, "ec_phase", false, 0, nullptr, false, false,
                                                              nullptr, 0, false, esId));

    notifyPhases(0, 12);

    ASSERT_EQ(1u, received.events.size());
    EXPECT_EQ(esId, received.events[0].esId);
    EXPECT_EQ(1005u, received.events[0].time);
    // The time 1005 is that of phase 5 in notifyPhases(), so the event comes from
    // TAVI_SIM_PHASE_INIT and no other phase. Phase events carry no fields.
    EXPECT_TRUE(received.events[0].fields.empty());
    EXPECT_EQ(1u, simulation.getPhaseBroadcaster(Sim::TAVI_SIM_PHASE_INIT)->size());
}

// Looks at what the set-up of the fixture sent to the router: the event sources in the order of
// the phase index and the functions in the order of their registration.
TEST_F(SimulationTest, PhaseSourcesArePublishedInOrderAndProxied)
{
    TaviInstanceEvent* events = engine.getAddOns()->getEventAddOn();
    std::vector<std::string> proxied;
    for (auto const& words : router.calls("event_registerProxyEventSource")) {
        TaviIncomingRequest request(words.data(), words.size());
        EXPECT_EQ(0u, request.getDestInstId());
        uint64_t target = 0;
        // The proxy registrations name no target instance, so the argument has to be absent and
        // not merely zero.
        EXPECT_FALSE(request.tryGetArgU64("targetInstId", target));
        proxied.push_back(request.getArgString("name"));
    }
    ASSERT_EQ(20u, proxied.size());
    for (uint32_t phase = 0; phase < 20; ++phase) {
        SCOPED_TRACE(phase);
        // The position in the log must equal the phase index, so a change in the order of the
        // phases is noticed here as well as by the three fixed names below.
        EXPECT_EQ(Sim::getSimPhaseName(phase), proxied[phase]);
        ASSERT_TRUE(events->hasEventSource(Sim::getSimPhaseName(phase)));
    }
    EXPECT_EQ("TAVI_SIM_PHASE_INITIAL_PLUGIN_LOADING_COMPLETE", proxied[0]);
    EXPECT_EQ("TAVI_SIM_PHASE_INITIAL_RESET_LEAVE", proxied[11]);
    EXPECT_EQ("TAVI_SIM_PHASE_TERMINATE_LEAVE", proxied[19]);

    std::vector<std::string> functions;
    for (auto const& words : router.calls("instance_registerProxyFunction")) {
        TaviIncomingRequest request(words.data(), words.size());
        functions.push_back(request.getArgString("name"));
    }
    // simulation_reset is not in this list, because it is registered only when the instantiation
    // phase ends.
    EXPECT_EQ((std::vector<std::string>{"simulation_getInstantiationParameterInfo",
                                        "simulation_setInstantiationParameterValues", "simulation_instantiate",
                                        "simulation_requestShutdown", "simulation_waitForInstantiation"}),
              functions);
}

// The instance outlives the add-on here. Its functions, event sources and streams led to the
// add-on, so requests for them must be answered with errors once it is gone.
TEST(SimulationLifetime, DestroyedBeforeItsInstanceTheAddOnLeavesNothingToCallBack)
{
    TaviTestRouter router;
    TaviInstance owner(&router, "framework.SimulationEngine", TaviInstance::THROW_ON_ERROR);
    TaviInstance client(&router, "client", TaviInstance::THROW_ON_ERROR);
    EventRecorder received;
    received.listen(client, "ec_phase");
    // Held by a unique_ptr so that the test can choose the moment of destruction while the
    // instance goes on.
    auto addOn = std::make_unique<Sim>(&owner);
    addOn->setEventHandler(owner.getAddOns()->getEventAddOn());
    // Brings simulation_reset into play, so that the destructor has this function to withdraw too.
    addOn->finishInstantiationPhase();
    TaviEventSourceInfo init;
    ASSERT_EQ(E_ok, client.taviCallNoThrow.event_getEventSource(1, "TAVI_SIM_PHASE_INIT", init));
    // The flag creates the stream disabled. One stream of each kind is needed, because enabling
    // and disabling take different paths after the add-on has gone.
    auto createStream = [&](bool disable, uint64_t& esId) {
        return client.taviCallNoThrow.eventStream_create(1, init.evSrcId, client.getInstId(), nullptr, "ec_phase",
                                                         false, 0, nullptr, disable, false, nullptr, 0, false, esId);
    };
    uint64_t enabled = ~0ull;
    uint64_t disabled = ~0ull;
    ASSERT_EQ(E_ok, createStream(false, enabled));
    ASSERT_EQ(E_ok, createStream(true, disabled));

    // Destroys the add-on while one stream is enabled and the other disabled; both streams stay
    // known to the instance.
    addOn.reset();

    for (char const* method : {"simulation_requestShutdown", "simulation_waitForInstantiation", "simulation_reset"}) {
        SCOPED_TRACE(method);
        const TaviTestReply reply = router.callJson(std::string(R"({"jsonrpc":"2.0","method":")") + method +
                                                    R"(","params":{"instId":1},"id":3})");
        EXPECT_EQ(E_function_not_supported_by_instance, reply.code);
    }
    // Enabling would need the add-on and therefore fails. Disabling the stream that was active
    // still succeeds, but afterwards it cannot be enabled again either.
    EXPECT_EQ(E_error_enabling_event_stream, client.taviCallNoThrow.eventStream_enable(1, disabled));
    EXPECT_EQ(E_ok, client.taviCallNoThrow.eventStream_disable(1, enabled));
    EXPECT_EQ(E_error_enabling_event_stream, client.taviCallNoThrow.eventStream_enable(1, enabled));
    uint64_t late = ~0ull;
    // The source id obtained earlier is still accepted, yet no new stream can be made for it,
    // hence E_not_implemented.
    EXPECT_EQ(E_not_implemented, createStream(false, late));
    EXPECT_TRUE(received.events.empty());
}

// Index 20 is the number of phases and still has a name and a description, although
// notifySimPhase() refuses it. From 21 up to the largest uint32_t both functions give the same
// fixed text, so no index reads beyond their tables.
TEST(SimulationPhaseTexts, NamesAndDescriptionsByIndex)
{
    struct Case
    {
        uint32_t phase;
        char const* name;
        char const* description;
    };
    const Case cases[] = {
        {9, "TAVI_SIM_PHASE_INITIAL_RESET_ENTER", "Called just before TAVI_SIM_INITIAL_PHASE_RESET."},
        {10, "TAVI_SIM_PHASE_INITIAL_RESET",
         "Called as part of the the very first reset() phase of components. This is just called once after init()."},
        {19, "TAVI_SIM_PHASE_TERMINATE_LEAVE",
         "Called just after TAVI_SIM_PHASE_LEAVE. As components may already have freed their resources it is not "
         "safe to access other components from this callback."},
        {20, "TAVI_SIM_PHASE_NUM", "This is the total number of simulation phases."},
        {21, "Invalid simulation phase", "Invalid simulation phase"},
        {0xFFFFFFFF, "Invalid simulation phase", "Invalid simulation phase"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.phase);
        // STREQ compares the characters; EXPECT_EQ on two char pointers would compare addresses.
        EXPECT_STREQ(c.name, Sim::getSimPhaseName(c.phase));
        EXPECT_STREQ(c.description, Sim::getSimPhaseDescription(c.phase));
    }
}

// Every wrong use has to throw a TaviInternalError with its own text. The fixture's add-on is
// already attached and has an event handler, so a second attempt at either is enough to provoke
// two of the errors.
TEST_F(SimulationTest, MisuseThrowsItsText)
{
    TaviInstance other(&router, "other", TaviInstance::THROW_ON_ERROR);
    struct Case
    {
        char const* name;
        std::function<void()> misuse;
        char const* text;
    };
    const Case cases[] = {
        {"attach to null", [&] { Sim().attachTo(nullptr); }, "Cannot attach to a nullptr Tavi instance"},
        {"second attach", [&] { simulation.attachTo(&other); },
         "TaviInstanceSimulation object already attached to an Tavi instance."},
        {"second event handler", [&] { simulation.setEventHandler(other.getAddOns()->getEventAddOn()); },
         "Simulation event handler is already set"},
        {"proxies before attach",
         [&] {
             // The event handler is set on purpose, so that the missing instance is the only
             // reason left to throw.
             Sim unattached;
             unattached.setEventHandler(other.getAddOns()->getEventAddOn());
             unattached.registerSimPhaseEventProxies();
         },
         "TaviInstanceSimulation object is not attached to an Tavi instance. Call attachTo function before calling "
         "this function."},
        {"proxies before event handler",
         [&] {
             // The reverse of the case before: attached to an instance, but without an event
             // handler.
             TaviInstance third(&router, "third", TaviInstance::THROW_ON_ERROR);
             Sim noEvents(&third);
             noEvents.registerSimPhaseEventProxies();
         },
         "Simulation event handler is not set. Call setEventHandler function before calling this function"},
        {"phase 20", [&] { simulation.notifySimPhase(0, 20); }, "Invalid simulation phase"},
        {"phase before event handler", [&] { Sim().notifySimPhase(0, Sim::TAVI_SIM_PHASE_INIT); },
         "TaviInstanceSimulation has not been set up to emit events."},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.misuse();
            // Reached only when the call returned normally. An exception of another type is not
            // caught here and fails the test through the test framework.
            ADD_FAILURE() << "no exception";
        } catch (TaviInternalError const& e) {
            EXPECT_EQ(c.text, e.getMessage());
        }
    }
}

// The factory is a static function that gets the add-on as its context. For a source id that
// belongs to none of the phases it must return an error and leave the stream pointer null, so that
// a caller cannot take up a half-made stream.
TEST_F(SimulationTest, StreamFactoryRefusesSourcesThatAreNoPhaseOfTheAddOn)
{
    TaviEventSourceRecord foreign;
    foreign.evSrcId = 999;
    EventStream* stream = nullptr;
    EXPECT_EQ(E_unknown_event_source_id, Sim::createSimPhaseEventStream(&simulation, stream, foreign, {}));
    EXPECT_EQ(nullptr, stream);
}

// The logged line starts with the name of the instance and gives the phase by name, not by number.
TEST_F(SimulationTest, VerboseNotificationLogsThePhase)
{
    simulation.setVerbosity(1);
    ::testing::internal::CaptureStdout();
    // Runs between the start of the capture and its end, so the output compared below is that of
    // this one notification.
    simulation.notifySimPhase(0, Sim::TAVI_SIM_PHASE_START_OF_SIMULATION);
    EXPECT_EQ("framework.SimulationEngine:Info:TaviInstanceSimulation::notifySimPhase(TAVI_SIM_PHASE_START_OF_"
              "SIMULATION)\n",
              ::testing::internal::GetCapturedStdout());
}

// Reads the descriptions the way a client would, through a request to the engine.
TEST_F(SimulationTest, FunctionInfoDescribesArgumentsAndResults)
{
    simulation.finishInstantiationPhase();
    TaviFunctionInfoMap functions;
    ASSERT_EQ(E_ok, client.taviCallNoThrow.instance_getFunctionInfo(engine.getInstId(), functions, "simulation_"));
    // The prefix selects the add-on's functions. After the end of the phase these are shutdown,
    // waiting and reset; without ending it, simulation_reset would be absent and at() would throw.
    ASSERT_EQ(3u, functions.size());
    TaviFunctionInfo const& reset = functions.at("simulation_reset");
    EXPECT_EQ("Null", reset.retval.type);
    EXPECT_EQ("Function has no return value.", reset.retval.description);
    EXPECT_EQ("Boolean", reset.args.at("allowPartialReset").type);
    EXPECT_TRUE(reset.args.at("allowPartialReset").optional);
    // The default must agree with what the add-on does when the argument is absent, which the
    // reset cases check by finding false at the delegate.
    EXPECT_EQ(TaviValue::makeBool(false), reset.args.at("allowPartialReset").defval);
    EXPECT_EQ("Clients should omit this argument or specify 0 because this is a global function.",
              reset.args.at("instId").description);
    EXPECT_TRUE(reset.args.at("instId").optional);
}

// Compares the whole text, including its line breaks, since clients get it as it is. The phase is
// not ended here, because the function would then no longer be registered.
TEST(SimulationFunctionInfo, ParameterInfoResultDescriptionHasFiveLines)
{
    TaviTestRouter router;
    TaviInstance owner(&router, "framework.SimulationEngine", TaviInstance::THROW_ON_ERROR);
    Sim addOn(&owner);
    TaviFunctionInfoMap functions;
    ASSERT_EQ(E_ok, owner.taviCallNoThrow.instance_getFunctionInfo(1, functions, "simulation_get"));
    TaviFunctionInfo const& info = functions.at("simulation_getInstantiationParameterInfo");
    EXPECT_EQ("ResourceInfo[]", info.retval.type);
    EXPECT_EQ(
        "List of meta information for instantiation parameters as an array of ResourceInfo objects. The semantics of "
        "these ResourceInfo entries differ slightly from instance-specific ResourceInfo entries:\n - The list of "
        "instantiation parameters is global and an association with a specific future instance is only implied by "
        "its hierarchical name.\n - ResourceInfo.rscId is missing. (Instantiation parameters are identified by their "
        "hierarchical name.)\n - ResourceInfo.name contains the hierarchical name of the instantiation parameter, "
        "with the format <instance_path>.<parameter_name>\n - ResourceInfo.cname is missing. Instantiation "
        "parameters do not have valid C identifiers and are always identified by their 'name' string.",
        info.retval.description);
    EXPECT_EQ("String", info.args.at("prefix").type);
}

// The add-on's lock held across its parameter delegate, which waits for
// other threads (the engine's waits for the simulation thread, which serves
// this add-on's requests meanwhile): the delegate's wait ends the process,
// also when its call is answered at once, and so does the add-on's request
// that the waiting thread serves itself, which would otherwise wait for the
// lock its own thread holds (the lock is a leaf: its request's dispatch is
// refused first).
TEST(SimulationLockDeathTest, TheAddOnsLockHeldAcrossItsParameterDelegateEndsTheProcessNamingIt)
{
    // Without the checks nothing would end the process, and the second case would lock up on its
    // own lock, so the test is skipped.
    if (!MERIDAN_LOCK_CHECKS)
        GTEST_SKIP() << "this build does not check the lock discipline (MERIDAN_LOCK_CHECKS=0)";
    struct Scene
    {
        TaviTestRouter router;
        TaviInstance engine{&router, "framework.SimulationEngine", TaviInstance::THROW_ON_ERROR};
        TaviInstance client{&router, "client", TaviInstance::THROW_ON_ERROR};
        Sim addOn{&engine};
        AppendingDelegate delegate;
    };
    struct Case
    {
        char const* what;
        // What the delegate does while the lock is held; each entry must trip a different check.
        std::function<void(Scene&)> wait;
        char const* message;
    };
    const Case cases[] = {
        {"a call of the delegate, answered at once",
         [](Scene& scene) {
             // The client answers this ping directly, so nothing would really block. The process
             // must end all the same, because the check looks at the lock held and not at how long
             // the wait lasts.
             TaviValue result;
             scene.engine.taviCallNoThrow.instance_ping(scene.client.getInstId(), nullptr, result);
         },
         "FATAL ERROR: the thread waits for the response to a request while it holds lock \"TaviInstanceSimulation\""},
        {"a request of the add-on served while the delegate waits",
         [](Scene& scene) { scene.router.callJson(parameterInfoRequest(8)); },
         "FATAL ERROR: lock \"TaviFunctionDecoder functions\" taken while lock \"TaviInstanceSimulation\" is held, "
         "against the lock order"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // The statement runs in a child process, whose error output must match the message. The
        // scene is built inside it, so the parent is left without threads or locks from the case.
        EXPECT_DEATH(
            {
                Scene scene;
                scene.delegate.during = [&](int) {
                    // Takes the lock for as long as the wait runs. This works because the add-on
                    // does not hold it when it calls the delegate; otherwise the thread would
                    // already be stopped here.
                    std::lock_guard<zg::OrderedMutex> held(TaviInstanceSimulationTestAccess::lock(scene.addOn));
                    c.wait(scene);
                };
                scene.addOn.setGetInstantiationParameterInfoDelegate(
                    Sim::GetInstantiationParameterInfoDelegate(&scene.delegate, &AppendingDelegate::fill));
                scene.router.callJson(parameterInfoRequest(7));
            },
            c.message);
    }
}

}  // namespace simulation_test
}  // namespace
}  // namespace q0lyn
}  // namespace tavi
