/*
 * Tests functions that one instance registers as a proxy for another, and the writer and readers
 * of function descriptions. In the fixture both instances share one router. The target asks the
 * proxy to take on a name, a JSON call addressed to the proxy is forwarded to the target, and the
 * router's log shows both hops. The remaining tests need no router: they write a description to
 * words and read it back, or feed malformed JSON to the map reader and check which name the
 * exception carries.
 */
#include "Framework/tavi/TaviErrorException.h"
#include "Framework/tavi/TaviIncomingRequest.h"
#include "Framework/tavi/TaviU64JsonReader.h"
#include "Framework/tavi/TaviU64JsonWriter.h"
#include "Framework/tavi/instance/TaviFunctionInfo.h"
#include "Framework/tavi/instance/TaviInstance.h"

#include "support/TaviTestMessages.h"
#include "support/TaviTestRouter.h"

#include <gtest/gtest.h>

namespace tavi {
namespace q0lyn {
namespace {

/// A function implemented by the target: answers the instId it was called with.
struct Echo
{
    TaviInstance* instance;
    void echo(TaviIncomingRequest& request)
    {
        // Returning the received instId makes the forwarding visible in the reply: a call sent
        // with instId 2 answers 3 once the proxy has rewritten the argument.
        request.beginResult().writeU64(request.getArgU64("instId"));
        instance->sendResponse(request);
    }
};

// The tests compare parts of this text literally after it has passed through the proxy, such as
// the default 'fast' and the description 'How.', so change both together.
constexpr char const kEchoInfo[] =
    "{description:'Answers instId.',args:{instId:{type:'NumberU64',description:'Target.'},"
    "mode:{type:'String',description:'How.',optional:true,defval:'fast'}},retval:{type:'NumberU64'}}";

/// A proxy instance (id 2) that forwards to a target instance (id 3).
class TaviProxyTest : public ::testing::Test
{
protected:
    // Declaration order matters: the instances take the router's address, so it must be built
    // first and destroyed last, and the proxy must register before the target to get id 2, which
    // the tests write out as a number.
    TaviTestRouter router;
    TaviInstance proxy{&router, "test.proxy", TaviInstance::THROW_ON_ERROR};
    TaviInstance target{&router, "test.target", TaviInstance::THROW_ON_ERROR};
    Echo echo{&target};

    void SetUp() override
    {
        // The longer name begins with both "test_echo" and "test_echoLong", so a lookup that
        // accepted a mere prefix would show up in the tests.
        target.registerFunction("test_echoLonger", &echo, &Echo::echo, kEchoInfo, "Echo");
        target.registerFunction("test_echo", &echo, &Echo::echo, kEchoInfo, "Echo");
    }

    /// instance_registerProxyFunction on the proxy, as the target would call it.
    TaviErrorCode registerProxy(std::string const& name, uint64_t targetId = ~0ull)
    {
        // Left at ~0ull, targetId makes the caller the destination, here instance 3. The
        // non-throwing stub returns failures as codes, although the target was created with
        // THROW_ON_ERROR.
        return target.taviCallNoThrow.instance_registerProxyFunction(proxy.getInstId(), name, targetId);
    }
};

TEST_F(TaviProxyTest, AProxyForwardsCallsToItsTarget)
{
    ASSERT_EQ(E_ok, registerProxy("test_echo")) << target.lastError();
    EXPECT_TRUE(proxy.functionDecoder.isRegistered("test_echo"));

    router.clearLog();
    const TaviTestReply reply =
        router.callJson(R"({"jsonrpc":"2.0","method":"test_echo","params":{"instId":2,"mode":"slow"},"id":77})");
    EXPECT_EQ(0, reply.code);
    EXPECT_EQ("3", reply.result);
    auto const forwarded = router.calls("test_echo");
    // The log holds the call to the proxy first and the forwarded one second; the latter keeps
    // request id 77 and the mode, and only instId changes from 2 to 3.
    ASSERT_EQ(2u, forwarded.size());
    EXPECT_EQ(R"({"jsonrpc":"2.0","id":77,"method":"test_echo","params":{"instId":3,"mode":"slow"}})",
              jsonText(forwarded[1]));

    // The proxy describes the function as the target does.
    TaviFunctionInfoMap functions;
    ASSERT_EQ(E_ok, target.taviCall->instance_getFunctionInfo(proxy.getInstId(), functions, "test_echo"));
    ASSERT_EQ(1u, functions.size());
    TaviFunctionInfo const& info = functions.at("test_echo");
    EXPECT_EQ("Answers instId.", info.description);
    EXPECT_EQ("NumberU64", info.retval.type);
    ASSERT_EQ(2u, info.args.size());
    EXPECT_EQ("How.", info.args.at("mode").description);
    EXPECT_TRUE(info.args.at("mode").optional);
    EXPECT_EQ(TaviValue::makeString("fast"), info.args.at("mode").defval);

    // Unregistered, the name is gone from the proxy.
    EXPECT_EQ(E_ok, target.taviCall->instance_unregisterProxyFunction(2, "test_echo"));
    EXPECT_EQ(0xE110, router.callJson(R"({"jsonrpc":"2.0","method":"test_echo","params":{"instId":2},"id":78})").code);
}

TEST_F(TaviProxyTest, RegistrationErrors)
{
    // This first registration has to succeed, or the "registered twice" case below would not meet
    // a duplicate.
    ASSERT_EQ(E_ok, registerProxy("test_echo"));
    struct Case
    {
        char const* label;
        char const* name;
        uint64_t targetId;
        TaviErrorCode code;
        char const* message;
        // Shows how far a registration got: 0 when the proxy refuses the name itself, 1 when it
        // had to ask the target about it.
        size_t infoCalls;  ///< instance_getFunctionInfo calls it makes
    } const cases[] = {
        {"a name the proxy implements", "instance_ping", ~0ull, E_function_already_registered,
         "function was already registered, either as a proxy or a non-proxy function", 0},
        {"a proxy registered twice", "test_echo", ~0ull, E_function_already_registered,
         "function was already registered, either as a proxy or a non-proxy function", 0},
        {"only a longer name in the target", "test_echoLong", ~0ull, E_unknown_function_name,
         "proxy function test_echoLong not known in target instance", 1},
        {"an unknown target", "test_other", 9, E_unknown_instance_id, "error getting function info for proxy function",
         1},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.label);
        // Without this the info calls would add up over the cases: the last one would count 2
        // instead of 1.
        router.clearLog();
        EXPECT_EQ(c.code, registerProxy(c.name, c.targetId));
        EXPECT_NE(std::string::npos, target.lastError().find(c.message)) << target.lastError();
        EXPECT_EQ(c.infoCalls, router.calls("instance_getFunctionInfo").size());
    }
    // A registration that fails after asking the target must not leave the name behind in the
    // proxy.
    EXPECT_FALSE(proxy.functionDecoder.isRegistered("test_echoLong"));
    EXPECT_FALSE(proxy.functionDecoder.isRegistered("test_other"));
}

TEST(TaviFunctionInfo, WritersLeaveOutWhatIsNotSet)
{
    TaviFunctionInfo info;
    info.retval.type = "Null";
    // This reference is used again after args["a"] is inserted and at the end of the test, so args
    // must be a container whose insertions keep references valid.
    TaviArgumentInfo& full = info.args["b"];
    full.type = "String";
    full.description = "B.";
    full.optional = true;
    full.defval = TaviValue::makeString("x");
    full.enums.push_back(TaviEnumElementInfo{TaviValue::makeString("x"), "X", ""});
    info.args["a"].type = "NumberU64";
    TaviU64JsonWriter writer;
    // The function's own description is written even when empty, because the reader rejects a
    // function without that member; for arguments and enum elements an empty description is left
    // out.
    writeFunctionInfo(writer, info);
    EXPECT_EQ(R"({"description":"","args":{"a":{"type":"NumberU64"},"b":{"type":"String","description":"B.",)"
              R"("enums":[{"value":"x","symbol":"X"}],"optional":true,"defval":"x"}},"retval":{"type":"Null"}})",
              jsonText(writer.toVector()));

    TaviU64JsonReader reader(writer.data(), writer.size());
    TaviFunctionInfo back;
    readFunctionInfo(reader, back);
    EXPECT_EQ(2u, back.args.size());
    EXPECT_EQ(full.enums, back.args.at("b").enums);
    EXPECT_EQ(TaviValue::makeString("x"), back.args.at("b").defval);
}

TEST(TaviFunctionInfo, TheMapReaderNamesTheFunctionOfAMismatch)
{
    struct Case
    {
        char const* text;
        int32_t code;
        // A missing member is reported by its own name, a wrong type by the function's: the 7
        // given for argument x still yields "f".
        char const* data;
    } const cases[] = {
        {R"({"f":{"args":{},"retval":{"type":"Null"}}})", E_unknown_member, R"({name:"description"})"},
        {R"({"f":{"description":"d","retval":{"type":"Null"}}})", E_unknown_member, R"({name:"args"})"},
        {R"({"f":{"description":"d","args":{}}})", E_unknown_member, R"({name:"retval"})"},
        {R"({"f":{"description":5,"args":{},"retval":{"type":"Null"}}})", E_type_mismatch, R"({name:"f"})"},
        {R"({"f":{"description":"d","args":{"x":7},"retval":{"type":"Null"}}})", E_type_mismatch, R"({name:"f"})"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text);
        const std::vector<uint64_t> words = jsonWords(c.text);
        TaviU64JsonReader reader(words.data(), words.size());
        TaviFunctionInfoMap functions = {{"old", TaviFunctionInfo()}};
        try {
            readFunctionInfoMap(reader, functions);
            FAIL() << "no exception";
        } catch (TaviErrorExceptionString const& e) {
            EXPECT_EQ(c.code, e.getErrorCode());
            EXPECT_EQ(c.data, e.getData());
        }
    }
}

}  // namespace
}  // namespace q0lyn
}  // namespace tavi
