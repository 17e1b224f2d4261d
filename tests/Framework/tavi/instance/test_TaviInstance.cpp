/*
 * Builds instances on a test router and checks what construction, registration, calls and
 * destruction leave in the instance, in the router and on stdout. Construction with a name takes a
 * channel, registers the name and subscribes to TAVI_SHUTDOWN_LEAVE; destruction undoes this, and
 * a later instance that gets the same channel id proves the channel was returned. Ids are
 * predictable because routers are not shared between tests: the first instance gets id 2 and
 * channel 0. Lost messages are simulated with router.filter, which drops a message by returning
 * false.
 */
#include "Framework/tavi/TaviErrorException.h"
#include "Framework/tavi/TaviOutgoingRequest.h"
#include "Framework/tavi/instance/TaviCallDeadline.h"
#include "Framework/tavi/instance/TaviInstance.h"
#include "Framework/zg/support/OSProcess.h"

#include "support/TaviTestMessages.h"
#include "support/TaviTestRouter.h"

#include <chrono>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tavi {
namespace q0lyn {
namespace {

// Returns the names in the map's own order, so that a comparison also catches an entry too many.
std::vector<std::string> keys(TaviValueMap const& map)
{
    std::vector<std::string> names;
    for (auto const& entry : map)
        names.push_back(entry.first);
    return names;
}

TEST(TaviInstance, AnUnnamedInstanceStaysUnregistered)
{
    TaviTestRouter router;
    // An empty name is not an error, even under THROW_ON_ERROR: nothing is sent, no channel is
    // taken, and instId and instName stay out of the properties.
    TaviInstance instance(&router, "", TaviInstance::THROW_ON_ERROR);
    EXPECT_FALSE(instance.isRegistered());
    // ~0ull stands for no channel, since 0 is a valid channel id.
    EXPECT_EQ(~0ull, instance.getChannelId());
    EXPECT_EQ((std::vector<std::string>{"pid", "taviU64JsonVersion"}), keys(instance.properties));
    EXPECT_EQ(TaviValue::makeS64(1), instance.properties.at("taviU64JsonVersion"));
    EXPECT_EQ(TaviValue::makeU64(os_get_process_id()), instance.properties.at("pid"));
    EXPECT_TRUE(router.log().empty());
}

TEST(TaviInstance, RegistrationFillsIdNameAndProperties)
{
    TaviTestRouter router;
    TaviInstance instance(&router, "test.first", TaviInstance::THROW_ON_ERROR);
    EXPECT_TRUE(instance.isRegistered());
    EXPECT_EQ(2u, instance.getInstId());
    EXPECT_EQ("test.first", instance.getInstName());
    EXPECT_EQ(0u, instance.getChannelId());
    EXPECT_EQ(TaviValue::makeString("test.first"), instance.properties.at("instName"));
    EXPECT_EQ(TaviValue::makeU64(2), instance.properties.at("instId"));
    // The instance id shifted into the upper 32 bits: 2 << 32 is 0x200000000. The lower half stays
    // free for numbering the instance's requests.
    EXPECT_EQ(0x0000000200000000ull, instance.getInstIdPart());
    // The flag picks the interface behind taviCall: THROW_ON_ERROR selects the throwing one,
    // UNIQUIFY alone the other.
    EXPECT_EQ(&instance.taviCallThrow, instance.taviCall);
    EXPECT_EQ(
        R"({"instId":2,"instName":"test.first","pid":)" + std::to_string(os_get_process_id()) +
            R"(,"taviU64JsonVersion":1})",
        router.callJson(R"({"jsonrpc":"2.0","method":"instance_getProperties","params":{"instId":2},"id":1})").result);
    ASSERT_EQ(1u, router.streams().size());
    EXPECT_EQ("TAVI_SHUTDOWN_LEAVE", router.streams()[0].source);
    EXPECT_EQ("ec_TaviInstance_TAVI_SHUTDOWN_LEAVE", router.streams()[0].ecFunc);
    EXPECT_EQ(2u, router.streams()[0].ecInstId);
}

TEST(TaviInstance, UniquifiedNamesReachPropertiesButNotTheLogger)
{
    TaviTestRouter router;
    TaviInstance first(&router, "client.debugger", TaviInstance::UNIQUIFY);
    TaviInstance second(&router, "client.debugger", TaviInstance::UNIQUIFY);
    EXPECT_TRUE(second.isRegistered());
    // The plain name is held by first, so _1 is added. The logger keeps the name passed to the
    // constructor, so log lines lack the suffix.
    EXPECT_EQ("client.debugger_1", second.instanceInfo.instName);
    EXPECT_EQ(TaviValue::makeString("client.debugger_1"), second.properties.at("instName"));
    EXPECT_EQ("client.debugger", second.getLogger().getName());
    EXPECT_EQ(&second.taviCallNoThrow, second.taviCall);
}

TEST(TaviInstance, AFailedRegistrationGivesBackItsChannel)
{
    TaviTestRouter router;
    TaviInstance first(&router, "test.dup", 0);
    try {
        // Fails inside the constructor, so no instance remains whose destruction could return the
        // channel; it has to be free again all the same.
        TaviInstance second(&router, "test.dup", TaviInstance::THROW_ON_ERROR);
        FAIL() << "no exception";
    } catch (TaviErrorExceptionString const& e) {
        EXPECT_EQ(E_instance_already_registered, e.getErrorCode());
        EXPECT_EQ("Failed to register instance 'test.dup'.", e.getMessage());
        EXPECT_EQ("", e.getData());
    }
    // Without THROW_ON_ERROR the constructor returns normally, the failure shows in the object's
    // state, and registerInstance() can be tried again on the same object.
    TaviInstance third(&router, "test.dup", 0);
    EXPECT_FALSE(third.isRegistered());
    EXPECT_EQ(~0ull, third.getChannelId());
    EXPECT_EQ(TaviInstance::kNoInstIdPart, third.getInstIdPart());
    EXPECT_EQ(E_instance_already_registered, third.registerInstance("test.dup", 0));
    // Both failed channels were given back: the next one reuses id 1.
    EXPECT_EQ(E_ok, third.registerInstance("test.other", 0));
    // Channel 0 still belongs to first, so 1 is the lowest free id; a channel kept by a failed
    // attempt would push this higher.
    EXPECT_EQ(1u, third.getChannelId());
}

TEST(TaviInstance, RegistrationWithoutConnection)
{
    // Construction accepts a null router. Registration and calls then report E_not_connected, as a
    // return value or, under THROW_ON_ERROR, as an exception.
    TaviInstance instance(nullptr, "test.lonely", 0);
    EXPECT_FALSE(instance.isRegistered());
    EXPECT_EQ(E_not_connected, instance.registerInstance("test.lonely", 0));
    try {
        instance.registerInstance("test.lonely", TaviInstance::THROW_ON_ERROR);
        FAIL() << "no exception";
    } catch (TaviErrorExceptionString const& e) {
        EXPECT_EQ(E_not_connected, e.getErrorCode());
        EXPECT_EQ("Failed to register instance 'test.lonely' (no connection interface).", e.getMessage());
    }
    TaviValue result;
    EXPECT_EQ(E_not_connected, instance.taviCallNoThrow.instance_ping(0, nullptr, result));
}

TEST(TaviInstance, ListsItsFunctionsAfterRegistration)
{
    TaviTestRouter router;
    TaviInstance instance(&router, "test.listed", 0);
    TaviInstance client(&router, "test.client", 0);
    TaviFunctionInfoMap functions;
    ASSERT_EQ(E_ok, client.taviCallThrow.instance_getFunctionInfo(instance.getInstId(), functions, ""));
    std::vector<std::string> names;
    for (auto const& f : functions)
        names.push_back(f.first);
    // The empty prefix selects everything, and the match is exact and ordered, so a built-in
    // function added to or removed from TaviInstance has to be reflected here.
    EXPECT_THAT(names, ::testing::ElementsAre(
                           "ec_TaviInstance_TAVI_INSTANCE_REGISTRY_CHANGED", "ec_TaviInstance_TAVI_SHUTDOWN_LEAVE",
                           "ec_TaviInstance_TAVI_SIMULATION_TIME_EVENT", "instance_checkFunctionSupport",
                           "instance_getCppInterfaceTaviInstance", "instance_getFunctionInfo", "instance_getProperties",
                           "instance_ping", "instance_ping2", "instance_registerProxyFunction",
                           "instance_unregisterProxyFunction"));
    EXPECT_EQ("Keep track of run state.", functions.at("ec_TaviInstance_TAVI_SIMULATION_TIME_EVENT").description);
    EXPECT_TRUE(functions.at("ec_TaviInstance_TAVI_SIMULATION_TIME_EVENT").args.at("syncEc").optional);
    EXPECT_EQ("Null", functions.at("ec_TaviInstance_TAVI_SIMULATION_TIME_EVENT").retval.type);
    EXPECT_THAT(functions.at("instance_getCppInterfaceTaviInstance").description,
                ::testing::StartsWith("Get a host pointer to the C++ tavi::TaviInstance implementing an instance. "
                                      "This is an exotic function which should generally not be used.\nThis"));
}

TEST(TaviInstance, AShutdownLeaveStreamThatCannotBeMadeOnlyWarns)
{
    TaviTestRouter router;
    // Must be set before the instance is built, because the stream is created during construction.
    // Even under THROW_ON_ERROR this failure only warns: the instance stays registered, with ~0ull
    // as its stream id.
    router.eventStreamCreateError = E_error_creating_event_stream;
    ::testing::internal::CaptureStdout();
    TaviInstance instance(&router, "test.warned", TaviInstance::THROW_ON_ERROR);
    EXPECT_EQ("test.warned:Warning:Failed to create event stream for global event TAVI_SHUTDOWN_LEAVE. This may lead "
              "to problems if this instance is still registered when the Tavi system shuts down.\n",
              ::testing::internal::GetCapturedStdout());
    EXPECT_TRUE(instance.isRegistered());
    EXPECT_EQ(~0ull, instance.getShutdownLeaveStreamId());
}

TEST(TaviInstance, DestructionGivesUpStreamIdAndChannel)
{
    TaviTestRouter router;
    auto instance = std::make_unique<TaviInstance>(&router, "test.going", 0);
    const uint64_t id = instance->getInstId();
    const uint64_t esId = instance->getShutdownLeaveStreamId();
    router.clearLog();
    instance.reset();
    auto const log = router.log();
    // The stream goes first, while the instance is still in the registry and can receive the
    // answer; unregistering follows. Both request ids are 2 << 32 plus a running number:
    // 8589934592 + 3 and 8589934592 + 4.
    ASSERT_EQ(4u, log.size());
    EXPECT_EQ(R"({"jsonrpc":"2.0","id":8589934595,"method":"eventStream_destroy","params":{"instId":0,"esId":)" +
                  std::to_string(esId) + "}}",
              jsonText(log[0]));
    EXPECT_EQ(R"({"jsonrpc":"2.0","id":8589934596,"method":"instanceRegistry_unregisterInstance",)"
              R"("params":{"instId":0,"aInstId":2}})",
              jsonText(log[2]));
    EXPECT_FALSE(router.isRegistered(id));
    EXPECT_TRUE(router.streams().empty());
    // The channel was given back too.
    TaviInstance next(&router, "test.next", 0);
    EXPECT_EQ(0u, next.getChannelId());
}

TEST(TaviInstance, TeardownCallsThatGetNoAnswerWaitABoundedTime)
{
    // The instance's calls are lost, as answers are when its id is gone from
    // the registry: the first call of the destruction runs out, the next call
    // to the same instance is not made, and the channel is given back all
    // the same.
    TaviTestRouter router;
    auto instance = std::make_unique<TaviInstance>(&router, "test.forsaken", 0);
    const uint64_t id = instance->getInstId();
    instance->setTeardownTimeout(std::chrono::milliseconds(50));
    router.clearLog();
    // Word 1 holds the request id, whose upper half is the sender: 8589934595 >> 32 is 2, the id
    // of this instance. Whatever carries that sender is dropped.
    router.filter = [id](uint64_t const* message) { return (message[1] >> 32) != id; };
    testing::internal::CaptureStdout();
    instance.reset();
    const std::string out = testing::internal::GetCapturedStdout();
    // A single warning shows that the unregister call was skipped and not waited for in turn.
    EXPECT_EQ("test.forsaken:Warning:eventStream_destroy to instance 0 was not answered within 50 ms while tearing "
              "down; no further teardown call goes there.\n",
              out);
    EXPECT_TRUE(router.log().empty());
    router.filter = nullptr;
    TaviInstance next(&router, "test.next", 0);
    EXPECT_EQ(0u, next.getChannelId());
}

TEST(TaviInstance, ACallGivesUpAtTheCallingThreadsDeadline)
{
    // The request is lost on its way, as a peer's answer may never come. The
    // call gives up at the deadline of its thread, also on a thread that
    // delivers a message queue; a call answered as it is sent still succeeds
    // after the deadline, and an inner scope does not extend it.
    for (int const queue : {E_current_thread_does_not_have_a_message_queue, E_ok}) {
        SCOPED_TRACE(queue);
        TaviTestRouter router;
        router.processAsyncResult = queue;
        TaviInstance caller(&router, "test.caller", 0);
        TaviInstance target(&router, "test.target", 0);
        // Ids are given out in order, so caller is 2 and target is 3, the number in the expected
        // warning.
        uint64_t const lost = target.getInstId();
        // Looks at word 2, the receiver, so requests to target are lost while the caller can still
        // reach itself.
        router.filter = [lost](uint64_t const* message) { return message[2] != lost; };
        TaviValueMap properties;
        testing::internal::CaptureStdout();
        auto const start = std::chrono::steady_clock::now();
        {
            // Both deadlines are absolute and count from start. The earlier one wins, so the inner
            // hour leaves the outer 200 ms in force.
            TaviCallDeadlineScope outer(start + std::chrono::milliseconds(200));
            TaviCallDeadlineScope inner(start + std::chrono::hours(1));
            EXPECT_EQ(E_timeout, caller.taviCallNoThrow.instance_getProperties(lost, properties));
            EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
            // The deadline has passed by now, but this call goes to the caller itself and is
            // answered while being sent, so it has nothing to wait for.
            EXPECT_EQ(E_ok, caller.taviCallNoThrow.instance_getProperties(caller.getInstId(), properties));
        }
        std::string const out = testing::internal::GetCapturedStdout();
        EXPECT_THAT(caller.lastError(), testing::HasSubstr("Not answered by the caller's deadline"));
        // The measured wait varies from run to run, so the pattern accepts any number of
        // milliseconds.
        EXPECT_THAT(out, testing::MatchesRegex("test.caller:Warning:instance_getProperties to instance 3 was not "
                                               "answered within [0-9]+ ms, by the calling thread's deadline; given "
                                               "up.\n"));
        // The abandoned request must leave the pending set, or it would stay there with no answer
        // to remove it.
        EXPECT_EQ(0u, caller.getPendingRequests().size());
        // Needed before the instances go out of scope: the filter also drops answers addressed to
        // target, so its teardown calls would wait until their timeout.
        router.filter = nullptr;
    }
}

struct Widget
{
    int value = 7;
};

TEST(TaviInstance, PublishedInterfacesAnswerTheirPointer)
{
    TaviTestRouter router;
    TaviInstance instance(&router, "test.owner", 0);
    Widget widget;
    // A null pointer publishes nothing, so the name stays free for the real widget. The template
    // argument is spelled out because nullptr gives no type to deduce.
    instance.publishCppInterface<Widget>("Widget", nullptr, "none");
    EXPECT_FALSE(instance.functionDecoder.isRegistered("instance_getCppInterfaceWidget"));
    instance.publishCppInterface("Widget", &widget, "A widget.");
    // A name can be published once, even if the second pointer has another type; the entry checked
    // next still points to widget.
    EXPECT_THROW(instance.publishCppInterface("Widget", &instance, "again"), TaviInternalError);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(&widget), instance.getCppInterfaces().at("Widget").pointer);

    struct Case
    {
        char const* method;
        uint64_t pointer;
        char const* type;
        uint64_t size;
    } const cases[] = {
        {"instance_getCppInterfaceTaviInstance", reinterpret_cast<uintptr_t>(&instance), "tavi::q0lyn::TaviInstance",
         sizeof(TaviInstance)},
        {"instance_getCppInterfaceWidget", reinterpret_cast<uintptr_t>(&widget),
         "tavi::q0lyn::(anonymous namespace)::Widget", sizeof(Widget)},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.method);
        const TaviTestReply reply = router.callJson(std::string(R"({"jsonrpc":"2.0","method":")") + c.method +
                                                    R"(","params":{"instId":2},"id":3})");
        ASSERT_EQ(0, reply.code) << reply.message;
        // The hash code depends on the C++ implementation, so the reply is matched before and
        // after it and its value is left open.
        EXPECT_THAT(reply.result, ::testing::StartsWith(R"({"pointer":)" + std::to_string(c.pointer) +
                                                        R"(,"typeIdName":")" + c.type + R"(","typeIdHashCode":)"));
        // The pid belongs to the answer because the pointer has a meaning only inside that
        // process.
        EXPECT_THAT(reply.result, ::testing::EndsWith(R"(,"sizeof":)" + std::to_string(c.size) + R"(,"pid":)" +
                                                      std::to_string(os_get_process_id()) + "}"));
    }
}

}  // namespace
}  // namespace q0lyn
}  // namespace tavi
