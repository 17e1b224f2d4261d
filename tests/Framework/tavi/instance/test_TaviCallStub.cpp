#include "Framework/tavi/TaviErrorException.h"
#include "Framework/tavi/TaviIncomingRequest.h"
#include "Framework/tavi/TaviOutgoingRequest.h"
#include "Framework/tavi/TaviProtocolRecords.h"
#include "Framework/tavi/instance/TaviCallStub.h"
#include "Framework/tavi/instance/TaviInstance.h"

#include "support/TaviTestMessages.h"
#include "support/TaviTestRouter.h"

#include <gtest/gtest.h>

namespace tavi {
namespace q0lyn {
namespace {

constexpr uint64_t kNone = ~0ull;

/// Two instances that call each other: a (id 2) and b (id 3).
class TaviTwoInstances : public ::testing::Test
{
protected:
    TaviTestRouter router;
    TaviInstance a{&router, "test.a", TaviInstance::THROW_ON_ERROR};
    TaviInstance b{&router, "test.b", TaviInstance::THROW_ON_ERROR};
};

TEST_F(TaviTwoInstances, PingAnswersItsPayload)
{
    struct Case
    {
        char const* params;
        char const* result;
    } const cases[] = {
        {R"({"instId":2})", "null"},
        {R"({"instId":2,"payload":42})", "42"},
        {R"({"instId":2,"payload":{"k":[1,"x"]}})", R"({"k":[1,"x"]})"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.params);
        const TaviTestReply reply = router.callJson(
            std::string(R"({"jsonrpc":"2.0","method":"instance_ping","params":)") + c.params + R"(,"id":1})");
        EXPECT_EQ(0, reply.code) << reply.message;
        EXPECT_EQ(c.result, reply.result);
    }
}

struct Ping2Case
{
    char const* label;
    bool payload;
    uint64_t recursive;
    uint64_t nCalls;
    uint64_t seqNr;
    uint64_t numCallsOk;
    size_t reverseCalls;  ///< calls that b makes back to a
};

TEST_F(TaviTwoInstances, Ping2BetweenTwoHealthyInstances)
{
    const Ping2Case cases[] = {
        {"no arguments", false, kNone, kNone, kNone, kNone, 0}, {"reverse ping three times", false, 1, 3, 0, 3, 3},
        {"reverse ping with payload", true, 1, 2, kNone, 2, 2}, {"no reverse call", false, 1, 0, kNone, 0, 0},
        {"two levels", false, 2, kNone, kNone, 2, 1},           {"the deepest allowed", true, 64, kNone, kNone, 64, 32},
    };
    for (Ping2Case const& c : cases) {
        SCOPED_TRACE(c.label);
        router.clearLog();
        const TaviValue payload = TaviValue::makeString("abc");
        TaviOutgoingRequest request;
        TaviPingResult result;
        ASSERT_EQ(E_ok, a.taviCall->instance_ping2(request, b.getInstId(), c.payload ? &payload : nullptr, c.recursive,
                                                   c.nCalls, c.seqNr, result));
        EXPECT_EQ(c.payload ? payload : TaviValue(), result.payload);
        EXPECT_EQ(c.seqNr, result.seqNr);
        EXPECT_EQ(c.recursive, result.recursive);
        EXPECT_EQ(c.numCallsOk, result.numCallsOk);
        EXPECT_TRUE(result.errors.empty());
        EXPECT_EQ(c.reverseCalls, router.paramsOfCalls("instance_ping2", a.getInstId()).size());
    }
    // The reverse calls of the three-call case: seqNr counts, recursive is absent.
    router.clearLog();
    TaviOutgoingRequest request;
    TaviPingResult result;
    a.taviCall->instance_ping2(request, b.getInstId(), nullptr, 1, 3, 0, result);
    EXPECT_EQ((std::vector<std::string>{R"({"instId":2,"seqNr":0})", R"({"instId":2,"seqNr":1})",
                                        R"({"instId":2,"seqNr":2})"}),
              router.paramsOfCalls("instance_ping2", a.getInstId()));
    EXPECT_EQ(R"({"instId":3,"recursive":1,"nCalls":3,"seqNr":0})", router.paramsOfCalls("instance_ping2", 3).at(0));
}

/// Answers instance_ping2 with a String payload, whatever was sent.
struct Liar
{
    TaviInstance* instance;
    void ping2(TaviIncomingRequest& request)
    {
        TaviPingResult result;
        result.payload = TaviValue::makeString("7");
        request.beginResult().writePingResult(result);
        instance->sendResponse(request);
    }
};

TEST_F(TaviTwoInstances, Ping2RecordsFailedAndWrongReverseCalls)
{
    TaviInstance liar(&router, "test.liar", TaviInstance::THROW_ON_ERROR);
    Liar handler{&liar};
    liar.functionDecoder.unregisterFunction("instance_ping2");
    liar.registerFunction("instance_ping2", &handler, &Liar::ping2, "{description:'lies'}", "Liar");

    const TaviValue seven = TaviValue::makeU64(7);
    TaviOutgoingRequest request;
    TaviPingResult result;
    ASSERT_EQ(E_ok, liar.taviCall->instance_ping2(request, b.getInstId(), &seven, 1, 2, kNone, result));
    EXPECT_EQ(0u, result.numCallsOk);
    EXPECT_EQ((std::vector<uint64_t>{E_io_error, E_io_error}), result.errors);

    // The test driver (caller 0) answers no instance_ping2: without payload
    // the failure's own code is recorded, with one E_io_error.
    struct Case
    {
        char const* params;
        char const* result;
    } const cases[] = {
        {R"({"instId":3,"recursive":1})", R"({"recursive":1,"numCallsOk":0,"errors":[57616]})"},
        {R"({"instId":3,"recursive":1,"payload":true})",
         R"({"payload":true,"recursive":1,"numCallsOk":0,"errors":[57622]})"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.params);
        EXPECT_EQ(c.result, router
                                .callJson(std::string(R"({"jsonrpc":"2.0","method":"instance_ping2","params":)") +
                                          c.params + R"(,"id":1})")
                                .result);
    }
}

TEST_F(TaviTwoInstances, Ping2RefusesUnboundedWork)
{
    struct Case
    {
        char const* params;
        char const* message;
    } const cases[] = {
        {R"({"instId":3,"recursive":65})", "instance_ping2(): recursive must not be greater than 64"},
        {R"({"instId":3,"recursive":1,"nCalls":1000001})", "instance_ping2(): nCalls must not be greater than 1000000"},
        {R"({"instId":3,"recursive":2,"nCalls":18446744073709551614})",
         "instance_ping2(): nCalls must not be greater than 1000000"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.params);
        router.clearLog();
        const TaviTestReply reply = router.callJson(
            std::string(R"({"jsonrpc":"2.0","method":"instance_ping2","params":)") + c.params + R"(,"id":1})");
        EXPECT_EQ(E_unsupported_argument_value, reply.code);
        EXPECT_EQ(c.message, reply.message);
        EXPECT_EQ(2u, router.log().size());  // the call and its answer, no reverse call
    }
}

TEST_F(TaviTwoInstances, EventStreamCreateWritesOnlyWhatIsGiven)
{
    TaviEventCounterMode noFlags;
    TaviEventCounterMode someFlags;
    someFlags.overflowReload = true;
    someFlags.nonOverflowTrace = true;
    const std::vector<std::string> fields = {"PC", "INST"};
    const TaviValueMap options = {{"useByteArray", TaviValue::makeBool(true)}};
    struct Case
    {
        char const* label;
        std::vector<std::string> const* fields;
        bool counter;
        uint64_t startVal;
        TaviEventCounterMode const* counterMode;
        bool disable, syncEc;
        TaviValueMap const* options;
        uint64_t minEsId;
        bool isProxy;
        char const* params;
    } const cases[] = {
        {"minimal", nullptr, false, 0, nullptr, false, false, nullptr, 0, false,
         R"({"instId":3,"evSrcId":4,"ecInstId":2,"ecFunc":"ec_x"})"},
        {"empty counter mode", nullptr, false, 0, &noFlags, false, false, nullptr, 0, false,
         R"({"instId":3,"evSrcId":4,"ecInstId":2,"ecFunc":"ec_x","counterMode":{}})"},
        {"everything", &fields, true, 10, &someFlags, true, true, &options, 100, true,
         R"({"instId":3,"evSrcId":4,"ecInstId":2,"fields":["PC","INST"],"ecFunc":"ec_x","counter":true,)"
         R"("startVal":10,"counterMode":{"overflowReload":true,"nonOverflowTrace":true},"disable":true,)"
         R"("syncEc":true,"options":{"useByteArray":true},"minEsId":100,"isProxy":true})"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.label);
        router.clearLog();
        uint64_t esId = 5;
        // b has no event add-on: the call fails, the request is what counts.
        EXPECT_EQ(E_function_not_supported_by_instance,
                  a.taviCallNoThrow.eventStream_create(b.getInstId(), 4, a.getInstId(), c.fields, "ec_x", c.counter,
                                                       c.startVal, c.counterMode, c.disable, c.syncEc, c.options,
                                                       c.minEsId, c.isProxy, esId));
        EXPECT_EQ(5u, esId);
        EXPECT_EQ((std::vector<std::string>{c.params}), router.paramsOfCalls("eventStream_create", b.getInstId()));
    }
}

TEST_F(TaviTwoInstances, StubsOfInstanceZeroReadTheirResults)
{
    router.instance0Handler = [](TaviIncomingRequest& request) {
        const std::string method(request.getMethodName());
        std::string spec;
        if (method == "tcpServer_start" && request.tryGetArgString("connectionSpec", spec)) {
            TaviU64JsonWriter& w = request.beginResult();
            TaviU64JsonScope object = w.beginObject();
            if (spec == "with port")
                object.member("port").writeU64(7100);
            object.endObject();
            return true;
        }
        if (method == "simulationTime_get") {
            TaviU64JsonWriter& w = request.beginResult();
            TaviU64JsonScope object = w.beginObject();
            object.member("ticks").writeU64(1000);
            object.member("tickHz").writeU64(100);
            object.member("running").writeBool(true);
            object.endObject();
            return true;
        }
        if (method == "tcpServer_start" || method == "tcpServer_getPort") {
            request.beginResult().writeU64(0x10000 | 7101);
            return true;
        }
        return false;
    };
    uint64_t port = 0;
    EXPECT_EQ(E_ok, a.taviCall->tcpServer_start("without port", port));
    EXPECT_EQ(kNone, port);
    EXPECT_EQ(E_ok, a.taviCall->tcpServer_start("with port", port));
    EXPECT_EQ(7100u, port);
    EXPECT_EQ(E_ok, a.taviCall->tcpServer_start(7100, 7163, port));
    EXPECT_EQ(0x10000u | 7101, port);
    EXPECT_EQ((std::vector<std::string>{R"({"instId":0,"minPort":7100,"maxPort":7163})"}),
              std::vector<std::string>{router.paramsOfCalls("tcpServer_start", 0).back()});
    port = 0;
    EXPECT_EQ(E_ok, a.taviCall->tcpServer_getPort(port));
    EXPECT_EQ(7101u, port & 0xFFFF);

    uint64_t ticks = 0, tickHz = 0;
    bool running = false;
    EXPECT_EQ(E_ok, a.taviCall->simulationTime_get(0, ticks, tickHz, running));
    EXPECT_EQ(1000u, ticks);
    EXPECT_EQ(100u, tickHz);
    EXPECT_TRUE(running);
}

TEST_F(TaviTwoInstances, AResultOfTheWrongFormFailsEvenTheNonThrowingStub)
{
    router.instance0Handler = [](TaviIncomingRequest& request) {
        TaviU64JsonWriter& w = request.beginResult();
        TaviU64JsonScope object = w.beginObject();
        object.member("ticks").writeU64(1000);
        object.endObject();
        return true;
    };
    uint64_t ticks = 1, tickHz = 2;
    bool running = false;
    try {
        a.taviCallNoThrow.simulationTime_get(0, ticks, tickHz, running);
        FAIL() << "no exception";
    } catch (TaviErrorUnknownMember const& e) {
        EXPECT_EQ(E_unknown_member, e.getErrorCode());
        EXPECT_EQ(R"({name:"tickHz"})", e.getData());
    }
    EXPECT_EQ(1u, ticks);
    EXPECT_EQ(2u, tickHz);
}

TEST_F(TaviTwoInstances, SmallStubsSendTheirMembers)
{
    TaviFunctionInfoMap functions;
    a.taviCall->instance_getFunctionInfo(b.getInstId(), functions, "");
    a.taviCallNoThrow.eventStream_action(b.getInstId(), 9, TaviBreakpointAction{"stop", kNone});
    a.taviCallNoThrow.eventStream_action(b.getInstId(), 9, TaviBreakpointAction{"stop", 12});
    a.taviCallNoThrow.eventStream_enable(b.getInstId(), 9);
    a.taviCallNoThrow.eventStream_disable(b.getInstId(), 9);
    EXPECT_EQ((std::vector<std::string>{R"({"instId":3})"}), router.paramsOfCalls("instance_getFunctionInfo", 3));
    EXPECT_EQ((std::vector<std::string>{R"({"instId":3,"esId":9,"action":{"action":"stop"}})",
                                        R"({"instId":3,"esId":9,"action":{"action":"stop","esId":12}})"}),
              router.paramsOfCalls("eventStream_action", 3));
    EXPECT_EQ((std::vector<std::string>{R"({"instId":3,"esId":9})"}), router.paramsOfCalls("eventStream_enable", 3));
    EXPECT_EQ((std::vector<std::string>{R"({"instId":3,"esId":9})"}), router.paramsOfCalls("eventStream_disable", 3));
}

}  // namespace
}  // namespace q0lyn
}  // namespace tavi
