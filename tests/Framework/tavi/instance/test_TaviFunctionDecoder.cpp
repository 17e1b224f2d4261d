/*
 * Feeds an instance's function decoder with JSON-RPC messages and checks the reply or the printed
 * log line. Messages take two paths: word arrays handed straight to taviHandleMessage(), with the
 * reply read back from the router's log, and callJson(), which goes through the router and returns
 * a parsed reply. A failing request with an id gets an error reply; a notification can only leave
 * a log line, so stdout is captured for it. The instance under test has id 2, on which the request
 * texts rely.
 */
#include "Framework/tavi/TaviErrorException.h"
#include "Framework/tavi/TaviIncomingRequest.h"
#include "Framework/tavi/instance/TaviFunctionDecoder.h"
#include "Framework/tavi/instance/TaviInstance.h"

#include "support/TaviTestMessages.h"
#include "support/TaviTestRouter.h"

#include <cstdlib>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdexcept>

namespace tavi {
namespace q0lyn {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

/// Handlers with odd behaviour, registered on an instance under test.
struct Handlers
{
    TaviInstance* instance = nullptr;
    int calls = 0;

    void answerTrue(TaviIncomingRequest& request)
    {
        ++calls;
        request.beginResult().writeBool(true);
        instance->sendResponse(request);
    }
    // Throws before any result is begun, so the request is still unanswered and the decoder has to
    // make a reply out of the exception.
    void throwRuntimeError(TaviIncomingRequest&)
    {
        ++calls;
        throw std::runtime_error("disk on fire");
    }
};

/// One instance, "test.target" (id 2), on a router; the test is caller 0.
class TaviFunctionDecoderTest : public ::testing::Test
{
protected:
    TaviTestRouter router;
    // Declared after the router, so it is built later and destroyed earlier; its destructor still
    // sends calls through the router.
    TaviInstance instance{&router, "test.target", TaviInstance::THROW_ON_ERROR};
    Handlers handlers;

    // Runs before the test body, so answerTrue() cannot meet a null instance when it sends its
    // reply.
    void SetUp() override { handlers.instance = &instance; }

    /// The words the router saw last.
    std::vector<uint64_t> lastLogged() const
    {
        // An empty log gives an empty vector, so a test that indexes the result needs a reply to
        // have been logged.
        auto log = router.log();
        return log.empty() ? std::vector<uint64_t>() : log.back();
    }
};

TEST_F(TaviFunctionDecoderTest, UnknownFunctionIsAnsweredOrLoggedForANotification)
{
    // The params name instance 7 although the decoder belongs to instance 2. Direct delivery skips
    // the router, and the error text shows that the id comes from the message.
    const std::vector<uint64_t> request =
        jsonWords(R"({"jsonrpc":"2.0","method":"no_such_function","params":{"instId":7},"id":5})");
    // Drops the registration traffic, so that a missing reply shows as an empty log and not as an
    // older message.
    router.clearLog();
    instance.functionDecoder.taviHandleMessage(request.data());
    TaviTestReply reply = parseReply(lastLogged());
    EXPECT_EQ(0xE110, reply.code);
    EXPECT_EQ("TaviFunctionDecoder::taviHandleRequest(): Function 'no_such_function' not supported by instance "
              "instId=7",
              reply.message);
    EXPECT_EQ("", reply.data);

    const std::vector<uint64_t> notification =
        jsonWords(R"({"jsonrpc":"2.0","method":"no_such_function","params":{"instId":7}})");
    router.clearLog();
    ::testing::internal::CaptureStdout();
    instance.functionDecoder.taviHandleMessage(notification.data());
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(router.log().empty());
    EXPECT_EQ("test.target:Error:Caught exception in TaviFunctionDecoder::taviHandleRequest(): "
              "TaviErrorExceptionString(errorCode=E_function_not_supported_by_instance, "
              "message=TaviFunctionDecoder::taviHandleRequest(): Function 'no_such_function' not supported by "
              "instance instId=7)\nCall was: " +
                  jsonText(notification, 3) + "\n",
              out);
}

TEST_F(TaviFunctionDecoderTest, ResponsesGoToThePendingRequestsAndOtherWordsAreDroppedWithALogLine)
{
    // No request was sent with this id; 99 is 0x63, which the warning prints as sixteen hex
    // digits.
    const std::vector<uint64_t> response = jsonWords(R"({"jsonrpc":"2.0","id":99,"result":null})");
    ::testing::internal::CaptureStdout();
    instance.functionDecoder.taviHandleMessage(response.data());
    EXPECT_EQ("test.target:Warning:TaviPendingRequestSet: Received response with request id 0x0000000000000063 but "
              "no such request is waiting for a response (numPendingRequests=0).\n",
              ::testing::internal::GetCapturedStdout());

    // A lone Null word is neither a request nor a response. The pending request set rejects it
    // with a TaviInternalError, which the decoder catches and logs, so nothing is thrown at the
    // caller of taviHandleMessage().
    const uint64_t nullWord = 0xCD00000000000000ull;
    ::testing::internal::CaptureStdout();
    instance.functionDecoder.taviHandleMessage(&nullWord);
    EXPECT_EQ("test.target:Error:TaviFunctionDecoder::taviHandleMessage(): dropped message: "
              "TaviInternalError(errorCode=E_internal_error, message=TaviPendingRequestSet::taviHandleMessage() must "
              "only be called with responses.)\n",
              ::testing::internal::GetCapturedStdout());
}

TEST_F(TaviFunctionDecoderTest, MalformedRequestsAreAnsweredWhenTheyCanBe)
{
    // A request from caller 0 (id 4) whose method word is Null instead of a string.
    std::vector<uint64_t> request = jsonWords(R"({"jsonrpc":"2.0","method":"x","params":{"instId":2},"id":4})");
    // Guards the patch below: word 3 must be the method string, here "x" with ASCII code 0x78, or
    // the test would damage some other word.
    ASSERT_EQ(0x2000000000007801ull, request[3]);
    request[3] = 0xCD00000000000000ull;
    router.clearLog();
    instance.functionDecoder.taviHandleMessage(request.data());
    const TaviTestReply reply = parseReply(lastLogged());
    EXPECT_EQ(-177, reply.code);
    EXPECT_EQ("Received malformatted request. Expecting optional id (NumberU64), mandatory method (String), optional "
              "params (Object).",
              reply.message);
    // Although the method is unreadable, the reply keeps the request id in word 1 and is addressed
    // in word 2 to instance 0, the caller found in the upper 32 bits of that id.
    EXPECT_EQ(4u, lastLogged()[1]);
    EXPECT_EQ(0u, lastLogged()[2]);

    // The same as a notification, and a header too short to hold an id: log lines only.
    std::vector<uint64_t> notification = request;
    // Swaps just the top byte of the header for 0xE1 and keeps the lower 56 bits as they were in
    // the request.
    notification[0] = (notification[0] & ~(0xFFull << 56)) | 0xE100000000000000ull;
    notification[1] = 0;
    // Holds exactly two words, so looking for a method in word 3 would read past the array.
    const uint64_t stub[2] = {0xE020000000000002ull, 0x0000000200000001ull};
    struct Case
    {
        char const* label;
        uint64_t const* words;
        size_t count;
    } const cases[] = {{"notification", notification.data(), notification.size()}, {"two words", stub, 2}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.label);
        router.clearLog();
        ::testing::internal::CaptureStdout();
        instance.functionDecoder.taviHandleMessage(c.words);
        const std::string out = ::testing::internal::GetCapturedStdout();
        EXPECT_TRUE(router.log().empty());
        EXPECT_EQ("test.target:Error:Caught exception in TaviFunctionDecoder::taviHandleRequest(): "
                  "TaviErrorExceptionCString(errorCode=E_malformatted_request, message=Received malformatted request. "
                  "Expecting optional id (NumberU64), mandatory method (String), optional params (Object).)\nCall "
                  "was: " +
                      jsonText(c.words, c.count, 3) + "\n",
                  out);
    }
}

TEST_F(TaviFunctionDecoderTest, AHandlerThatThrowsSomethingElseIsAnsweredWithAnInternalError)
{
    instance.registerFunction("test_fail", &handlers, &Handlers::throwRuntimeError, "{description:'fails'}", "Test");
    const TaviTestReply reply =
        router.callJson(R"({"jsonrpc":"2.0","method":"test_fail","params":{"instId":2},"id":3})");
    EXPECT_EQ(1, handlers.calls);
    // A standard exception brings no Tavi error code, so it is reported under 0xEF00 with its
    // what() text after a fixed prefix.
    EXPECT_EQ(0xEF00, reply.code);
    EXPECT_EQ("TaviFunctionDecoder::taviHandleRequest(): handler failed: disk on fire", reply.message);
}

TEST_F(TaviFunctionDecoderTest, RegistrationRefusesADuplicateAndAnInfoThatDoesNotParse)
{
    try {
        // The instance registers instance_ping itself when it is built, and "{}" is valid JSON, so
        // the name is what gets refused.
        instance.registerFunction("instance_ping", &handlers, &Handlers::answerTrue, "{}", "Test");
        FAIL() << "no exception";
    } catch (TaviInternalError const& e) {
        EXPECT_EQ("TaviFunctionDecoder::registerFunction(instance_ping): function is already registered",
                  e.getMessage());
    }

    ::testing::internal::CaptureStdout();
    // The object is never closed. The log line carries the owner name given here, not the
    // instance's name, and an exception is thrown as well.
    EXPECT_THROW(instance.registerFunction("test_bad", &handlers, &Handlers::answerTrue, "{description:", "BadOwner"),
                 TaviErrorException);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_THAT(out, StartsWith("BadOwner:Error:Error while parsing FunctionInfo JSON for function 'test_bad':\n"
                                "TaviErrorJsonParseError(errorCode=E_json_parse_error"));
    // A refused info must not leave the name behind, or it would count as registered and block a
    // second attempt.
    EXPECT_FALSE(instance.functionDecoder.isRegistered("test_bad"));
}

// One query and its outcome: with code 0 the result is the JSON text of a boolean, with an error
// code it is empty.
struct CheckCase
{
    char const* label;
    char const* functions;  ///< the "functions" argument as JSON text; null: absent
    int32_t code;
    char const* result;
};

TEST_F(TaviFunctionDecoderTest, CheckFunctionSupport)
{
    instance.registerFunction("test_noargs", &handlers, &Handlers::answerTrue, "{description:'no args listed'}",
                              "Test");
    // An unknown function or argument is a valid question with the answer false, whereas a badly
    // shaped query is an error. One unknown entry makes the whole answer false, as with
    // instance_ping plus no_such; the empty list is true because nothing in it is unsupported.
    const CheckCase cases[] = {
        {"empty list", "[]", 0, "true"},
        {"unknown function", R"([{"name":"instance_ping"},{"name":"no_such"}])", 0, "false"},
        {"known arguments", R"([{"name":"instance_ping","args":["payload","instId"]}])", 0, "true"},
        {"unknown argument", R"([{"name":"instance_ping","args":["payload","bogus"]}])", 0, "false"},
        {"function without args", R"([{"name":"test_noargs"}])", 0, "true"},
        {"args for a function without args", R"([{"name":"test_noargs","args":["x"]}])", 0xEF11, ""},
        {"element without name", R"([{"args":[]}])", 0xEF11, ""},
        {"element not an object", R"(["instance_ping"])", 0xEF10, ""},
        {"functions not an array", "7", 0xE12C, ""},
        {"functions absent", nullptr, 0xE11A, ""},
    };
    for (CheckCase const& c : cases) {
        SCOPED_TRACE(c.label);
        std::string request = R"({"jsonrpc":"2.0","method":"instance_checkFunctionSupport","params":{"instId":2)";
        // Null leaves the key out altogether, which yields 0xE11A, while a present value of the
        // wrong type, such as 7, yields 0xE12C.
        if (c.functions != nullptr)
            request += std::string(R"(,"functions":)") + c.functions;
        request += R"(},"id":11})";
        const TaviTestReply reply = router.callJson(request);
        EXPECT_EQ(c.code, reply.code) << reply.message;
        EXPECT_EQ(c.result, reply.result);
    }
}

TEST_F(TaviFunctionDecoderTest, GetFunctionInfoSelectsByPrefix)
{
    TaviInstance client(&router, "test.client", TaviInstance::THROW_ON_ERROR);
    TaviFunctionInfoMap functions;
    ASSERT_EQ(E_ok, client.taviCall->instance_getFunctionInfo(2, functions, "instance_ping"));
    // The prefix also matches the longer name instance_ping2. The size is asserted because begin()
    // and rbegin() must not be dereferenced on an empty map.
    ASSERT_EQ(2u, functions.size());
    EXPECT_EQ("instance_ping", functions.begin()->first);
    EXPECT_EQ("instance_ping2", functions.rbegin()->first);
    EXPECT_EQ("Value", functions.begin()->second.retval.type);
    EXPECT_TRUE(functions.begin()->second.args.at("payload").optional);

    EXPECT_EQ("{}", router
                        .callJson(R"({"jsonrpc":"2.0","method":"instance_getFunctionInfo","params":)"
                                  R"({"instId":2,"prefix":"zzz"},"id":12})")
                        .result);
}

// The name exists but belongs to an ordinary function, so the call must fail because of the kind
// of function and leave it in place.
TEST_F(TaviFunctionDecoderTest, UnregisterProxyFunctionLeavesOrdinaryFunctionsAlone)
{
    const TaviTestReply reply = router.callJson(R"({"jsonrpc":"2.0","method":"instance_unregisterProxyFunction",)"
                                                R"("params":{"instId":2,"name":"instance_ping"},"id":13})");
    EXPECT_EQ(0xE127, reply.code);
    EXPECT_EQ("function was not previously registered as proxy function", reply.message);
    EXPECT_TRUE(instance.functionDecoder.isRegistered("instance_ping"));
}

struct ArgumentCheckCase
{
    char const* value;  ///< TAVI_CHECK_UNSUPPORTED_ARGUMENTS; null: unset
    bool checks;
};

class TaviUnsupportedArgumentCheck : public ::testing::TestWithParam<ArgumentCheckCase>
{
protected:
    void SetUp() override
    {
        // Done before the test body builds its instance, so the value is in place whenever it is
        // read. The variable may be inherited from the shell: the null case therefore unsets it,
        // and the final 1 lets setenv() replace it.
        if (GetParam().value != nullptr)
            setenv("TAVI_CHECK_UNSUPPORTED_ARGUMENTS", GetParam().value, 1);
        else
            unsetenv("TAVI_CHECK_UNSUPPORTED_ARGUMENTS");
    }
    // The environment belongs to the whole process, so a value left here would reach later tests.
    void TearDown() override { unsetenv("TAVI_CHECK_UNSUPPORTED_ARGUMENTS"); }
};

TEST_P(TaviUnsupportedArgumentCheck, ExtraArgumentsAreRefusedOnlyWhenTheVariableIsANonZeroNumber)
{
    TaviTestRouter router;
    TaviInstance instance(&router, "test.target", TaviInstance::THROW_ON_ERROR);
    const TaviTestReply listed =
        router.callJson(R"({"jsonrpc":"2.0","method":"instance_ping","params":{"instId":2,"payload":5},"id":1})");
    EXPECT_EQ(0, listed.code);
    EXPECT_EQ("5", listed.result);

    const TaviTestReply extra = router.callJson(
        R"({"jsonrpc":"2.0","method":"instance_ping","params":{"instId":2,"payload":5,"foo":1},"id":2})");
    if (GetParam().checks) {
        EXPECT_EQ(0xE111, extra.code);
        EXPECT_EQ("Unsupported argument", extra.message);
        EXPECT_EQ(R"({"name":"foo"})", extra.data);
    } else {
        // With the check off, foo is ignored and ping echoes the payload as before.
        EXPECT_EQ(0, extra.code);
        EXPECT_EQ("5", extra.result);
    }
}

// "yes" is no number and counts like 0, while "0x10" is read as hexadecimal 16 and turns the check
// on.
INSTANTIATE_TEST_SUITE_P(Values, TaviUnsupportedArgumentCheck,
                         ::testing::Values(ArgumentCheckCase{nullptr, false}, ArgumentCheckCase{"0", false},
                                           ArgumentCheckCase{"yes", false}, ArgumentCheckCase{"1", true},
                                           ArgumentCheckCase{"0x10", true}));

}  // namespace
}  // namespace q0lyn
}  // namespace tavi
