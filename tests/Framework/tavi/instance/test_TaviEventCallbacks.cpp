/*
 * Sends hand-written JSON event calls through a test router to an instance and checks what its
 * callbacks receive, what goes back as the answer, and what lands in the router's log or on
 * standard output. A recorder stands behind the delegate under test: it keeps the arguments of the
 * latest call and returns whatever answer the test has set. Calls run to completion before the
 * reply comes back, so a test sets the recorder first, makes the call, and reads it afterwards.
 * Later tests turn to callbacks that the instance provides itself, for simulation time and
 * registry changes, including several callbacks sharing one event stream.
 */
#include "Framework/tavi/TaviErrorException.h"
#include "Framework/tavi/TaviIncomingRequest.h"
#include "Framework/tavi/instance/TaviDelegate.h"
#include "Framework/tavi/instance/TaviInstance.h"

#include "support/TaviTestMessages.h"
#include "support/TaviTestRouter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

namespace tavi {
namespace q0lyn {
namespace {

/// What an event-callback delegate received, and what it answers.
struct Recorder
{
    int calls = 0;
    uint64_t esId = 0, time = 0, sInstId = 0;
    // Starts true so that a call without the argument visibly sets it to false.
    bool syncEc = true;
    TaviValueMap fields;
    TaviErrorCode answer = E_ok;
    std::string answerText;
    // Runs inside the callback, after the arguments are stored; it may throw or destroy the
    // instance being called.
    std::function<void()> during;

    TaviErrorCode onEvent(uint64_t es, TaviValueMap const& f, uint64_t t, uint64_t s, bool sync, std::string& text)
    {
        ++calls;
        esId = es;
        fields = f;
        time = t;
        sInstId = s;
        syncEc = sync;
        text = answerText;
        if (during)
            during();
        // Read after `during`, which may have destroyed the instance; this still works because the
        // recorder belongs to the test, not to the instance.
        return answer;
    }
    // Binds this object's address, so the recorder must stay where it is for as long as the
    // delegate may be called.
    TaviEventCallbackDelegate delegate() { return TaviEventCallbackDelegate::bind<Recorder, &Recorder::onEvent>(this); }
};

// Splices `params` in as raw JSON, so it must be a complete object. With "f" and "{}" the result
// is {"jsonrpc":"2.0","method":"f","params":{},"id":21}; a notification ends right after the
// params and has no id, so nothing can answer it.
std::string eventCall(char const* function, char const* params, bool notification = false)
{
    return std::string(R"({"jsonrpc":"2.0","method":")") + function + R"(","params":)" + params +
           (notification ? "}" : R"(,"id":21})");
}

class TaviEventCallbackTest : public ::testing::Test
{
protected:
    // Declared before the instance so that it is destroyed after it: an instance that is still
    // registered sends its unregister call through the router when it ends.
    TaviTestRouter router;
    std::unique_ptr<TaviInstance> instance =
        std::make_unique<TaviInstance>(&router, "test.listener", TaviInstance::THROW_ON_ERROR);
    Recorder recorder;

    void SetUp() override { instance->registerEventCallback(recorder.delegate(), "ec_test", "Test events.", "Test"); }
};

TEST(TaviDelegate, UnsetAnswersNotImplemented)
{
    // A default-constructed delegate can be called and returns a code; the notification test below
    // relies on that.
    TaviDelegate<int> unset;
    EXPECT_FALSE(unset.isSet());
    EXPECT_EQ(E_not_implemented, unset(1));
    Recorder recorder;
    TaviEventCallbackDelegate bound = recorder.delegate();
    EXPECT_TRUE(bound.isSet());
    std::string text;
    EXPECT_EQ(E_ok, bound(1, {}, 2, 3, false, text));
    EXPECT_EQ(1, recorder.calls);
}

TEST_F(TaviEventCallbackTest, TheDelegateGetsTheArgumentsAndAnswersTheCall)
{
    // Leaves out syncEc, the one optional argument here, which must reach the delegate as false.
    // E_ok is answered with a null result.
    TaviTestReply reply = router.callJson(
        eventCall("ec_test", R"({"instId":2,"esId":4,"fields":{"PC":16,"NAME":"x"},"time":99,"sInstId":5})"));
    EXPECT_EQ(0, reply.code);
    EXPECT_EQ("null", reply.result);
    EXPECT_EQ(1, recorder.calls);
    EXPECT_EQ(4u, recorder.esId);
    EXPECT_EQ(99u, recorder.time);
    EXPECT_EQ(5u, recorder.sInstId);
    EXPECT_FALSE(recorder.syncEc);
    EXPECT_EQ(TaviValue::makeU64(16), recorder.fields.at("PC"));
    EXPECT_EQ(TaviValue::makeString("x"), recorder.fields.at("NAME"));

    router.callJson(eventCall("ec_test", R"({"instId":2,"esId":4,"fields":{},"time":99,"sInstId":5,"syncEc":true})"));
    EXPECT_TRUE(recorder.syncEc);

    // A code other than E_ok turns the answer into an error, with the delegate's text as its
    // message.
    recorder.answer = E_io_error;
    recorder.answerText = "no disk";
    reply = router.callJson(eventCall("ec_test", R"({"instId":2,"esId":4,"fields":{},"time":1,"sInstId":5})"));
    EXPECT_EQ(E_io_error, reply.code);
    EXPECT_EQ("no disk", reply.message);
}

TEST_F(TaviEventCallbackTest, AMissingArgumentIsAnsweredWithoutCallingTheDelegate)
{
    // The cases leave out esId, fields, time and sInstId in turn. instId stays in, since the call
    // has to reach the instance.
    char const* const cases[] = {
        R"({"instId":2,"fields":{},"time":1,"sInstId":5})",
        R"({"instId":2,"esId":4,"time":1,"sInstId":5})",
        R"({"instId":2,"esId":4,"fields":{},"sInstId":5})",
        R"({"instId":2,"esId":4,"fields":{},"time":1})",
    };
    for (char const* params : cases) {
        SCOPED_TRACE(params);
        const TaviTestReply reply = router.callJson(eventCall("ec_test", params));
        EXPECT_EQ(E_missing_mandatory_argument, reply.code);
        EXPECT_EQ("Missing mandatory argument.", reply.message);
    }
    // Checked after the loop, so it covers the four cases together.
    EXPECT_EQ(0, recorder.calls);
}

TEST_F(TaviEventCallbackTest, AFailingNotificationIsLoggedAndNotAnswered)
{
    // Registering an unset delegate is accepted; the failure shows when the event is called. The
    // delegate sets no text, so the logged line ends right after the colon.
    instance->registerEventCallback("ec_unset", "Nobody listens.", TaviEventCallbackDelegate(), "Test");
    router.clearLog();
    ::testing::internal::CaptureStdout();
    router.call(jsonWords(eventCall("ec_unset", R"({"instId":2,"esId":4,"fields":{},"time":1,"sInstId":5})", true)));
    EXPECT_EQ("test.listener:Error:ec_unset returned E_not_implemented: \n", ::testing::internal::GetCapturedStdout());
    // The one entry is the call itself; an answer would be a second.
    EXPECT_EQ(1u, router.log().size());
}

TEST_F(TaviEventCallbackTest, ADelegateThatThrowsIsReportedOnTheStandardOutput)
{
    recorder.during = [] { throw std::runtime_error("bad event"); };
    const std::string call = eventCall("ec_test", R"({"instId":2,"esId":4,"fields":{},"time":1,"sInstId":5})");
    ::testing::internal::CaptureStdout();
    const TaviTestReply reply = router.callJson(call);
    // The exception is reported twice: here with the whole call, and in the reply through the
    // function decoder, whose name prefixes the message.
    EXPECT_EQ("Exception caught in event callback ec_test: bad event\nCall was: " + jsonText(jsonWords(call), 3) + "\n",
              ::testing::internal::GetCapturedStdout());
    EXPECT_EQ(E_internal_error, reply.code);
    EXPECT_EQ("TaviFunctionDecoder::taviHandleRequest(): handler failed: bad event", reply.message);
}

TEST_F(TaviEventCallbackTest, DestroyedInsideItsDelegateTheInstanceAnswersAtOnceAndThenNothingMore)
{
    // Destroys the instance while its own callback is still on the stack.
    recorder.during = [this] { instance.reset(); };
    router.clearLog();
    const TaviTestReply reply =
        router.callJson(eventCall("ec_test", R"({"instId":2,"esId":4,"fields":{},"time":1,"sInstId":5})"));
    EXPECT_EQ(0, reply.code);
    EXPECT_EQ("null", reply.result);
    // Word 1 of a message holds its id, and 21 is the id that eventCall gives. A second answer,
    // sent once the delegate had returned, would make the count 3.
    size_t answers = 0;
    for (auto const& words : router.log())
        answers += words[1] == 21 ? 1 : 0;
    EXPECT_EQ(2u, answers);  // the call and one answer
    EXPECT_EQ(1u, router.calls("instanceRegistry_unregisterInstance").size());
}

TEST_F(TaviEventCallbackTest, AfterShutdownLeaveTheInstanceLeavesQuietly)
{
    router.emitEvent("TAVI_SHUTDOWN_LEAVE", {});
    EXPECT_FALSE(instance->isRegistered());
    // Cleared after the shutdown event, so that the check sees just what the destructor sends.
    router.clearLog();
    instance.reset();
    EXPECT_TRUE(router.log().empty());
}

TEST_F(TaviEventCallbackTest, SimulationTimeEventsKeepTheRunState)
{
    // All start true, so reading false proves that getRunState writes each of them.
    bool running = true, hasRun = true, hasStopped = true;
    instance->getRunState(running, hasRun, hasStopped);
    EXPECT_FALSE(running || hasRun || hasStopped);
    struct Case
    {
        // The cases build on one another, so their order matters: running sets hasRun, stopping
        // adds hasStopped and keeps hasRun, and an event without RUNNING leaves the stopped state
        // as it was.
        char const* fields;
        bool running, hasRun, hasStopped;
    } const cases[] = {
        {R"({"RUNNING":true})", true, true, false},
        {R"({"RUNNING":false})", false, true, true},
        {"{}", false, true, true},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.fields);
        const TaviTestReply reply = router.callJson(eventCall(
            "ec_TaviInstance_TAVI_SIMULATION_TIME_EVENT",
            (std::string(R"({"instId":2,"esId":1,"time":5,"sInstId":1,"fields":)") + c.fields + "}").c_str()));
        EXPECT_EQ(0, reply.code);
        instance->getRunState(running, hasRun, hasStopped);
        EXPECT_EQ(c.running, running);
        EXPECT_EQ(c.hasRun, hasRun);
        EXPECT_EQ(c.hasStopped, hasStopped);
    }
}

TEST_F(TaviEventCallbackTest, RegistryChangedCallbacksAllRunAndTheirWorstCodeIsAnswered)
{
    std::vector<std::string> seen;
    instance->addInstanceRegistryChangedCallback(
        [&seen](uint64_t, TaviValueMap const& fields, uint64_t, uint64_t, bool, std::string&) {
            seen.push_back(fields.at("EVENT").getAsString() + " " + fields.at("INST_NAME").getAsString());
            return E_ok;
        });
    // One stream exists before any callback is added, hence the subtraction. With none logged, the
    // unsigned result would wrap and the check would still fail.
    EXPECT_EQ(1u, router.calls("eventStream_create").size() - 1);  // one more stream, on first use only
    {
        // The scope makes both changes: construction announces "added", the closing brace
        // "removed".
        TaviInstance other(&router, "test.other", 0);
    }
    // The outer parentheses keep the macro from splitting its arguments at the commas inside the
    // braces.
    EXPECT_EQ((std::vector<std::string>{"added test.other", "removed test.other"}), seen);

    struct Case
    {
        char const* label;
        TaviErrorCode first;
        bool secondThrows;
        // An error must survive a later success, and a throw counts as E_internal_error, which
        // outranks E_io_error. The second case also shows that a failing callback does not stop
        // the next one from running.
        TaviErrorCode expected;
    } const cases[] = {
        {"an error then success", E_io_error, false, E_io_error},
        {"an error then a throw", E_io_error, true, E_internal_error},
        {"success then success", E_ok, false, E_ok},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh router and listener for each case, so callbacks do not pile up; the listener
        // again gets instance id 2, which the call below names.
        TaviTestRouter localRouter;
        TaviInstance listener(&localRouter, "test.listener", 0);
        listener.addInstanceRegistryChangedCallback(
            [&c](uint64_t, TaviValueMap const&, uint64_t, uint64_t, bool, std::string&) { return c.first; });
        listener.addInstanceRegistryChangedCallback(
            [&c](uint64_t, TaviValueMap const&, uint64_t, uint64_t, bool, std::string&) -> TaviErrorCode {
                if (c.secondThrows)
                    throw TaviInternalError("callback failed");
                return E_ok;
            });
        // Two callbacks were added, yet they share one stream.
        EXPECT_EQ(1u, localRouter.calls("eventStream_create").size() - 1);
        ::testing::internal::CaptureStdout();
        const TaviTestReply reply = localRouter.callJson(eventCall(
            "ec_TaviInstance_TAVI_INSTANCE_REGISTRY_CHANGED",
            R"({"instId":2,"esId":2,"time":0,"sInstId":0,"fields":{"EVENT":"added","INST_ID":3,"INST_NAME":"x"}})"));
        const std::string out = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(c.expected, reply.code);
        EXPECT_EQ(c.expected == E_ok ? ""
                                     : "test.listener:Warning:Bad status from one or more callback functions for "
                                       "TAVI_INSTANCE_REGISTRY_CHANGED event\n",
                  out);
    }
}

TEST_F(TaviEventCallbackTest, ARegistryChangedStreamThatCannotBeMadeThrowsButKeepsTheCallback)
{
    // Set after the fixture has built its instance, so it affects just the stream requested below.
    router.eventStreamCreateError = E_error_creating_event_stream;
    int calls = 0;
    EXPECT_THROW(instance->addInstanceRegistryChangedCallback(
                     [&calls](uint64_t, TaviValueMap const&, uint64_t, uint64_t, bool, std::string&) {
                         ++calls;
                         return E_ok;
                     }),
                 TaviErrorExceptionRequest);
    // All bits set means that there is no stream.
    EXPECT_EQ(~0ull, instance->getRegistryChangedStreamId());
    // With no stream to deliver the event, the test calls the function directly to show that the
    // callback stayed registered despite the throw.
    router.callJson(eventCall("ec_TaviInstance_TAVI_INSTANCE_REGISTRY_CHANGED",
                              R"({"instId":2,"esId":2,"time":0,"sInstId":0,"fields":{}})"));
    EXPECT_EQ(1, calls);
}

TEST_F(TaviEventCallbackTest, RegisteringACallbackNameTwiceThrows)
{
    // The name alone decides: a different description does not make it a new callback.
    EXPECT_THROW(instance->registerEventCallback(recorder.delegate(), "ec_test", "Again.", "Test"), TaviInternalError);
}

}  // namespace
}  // namespace q0lyn
}  // namespace tavi
