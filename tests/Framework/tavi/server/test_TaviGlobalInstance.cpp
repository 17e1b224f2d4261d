// The global instance's registry, channels and routing.
#include "Framework/tavi/TaviErrorException.h"
#include "Framework/tavi/TaviOutgoingRequest.h"
#include "Framework/tavi/TaviU64JsonWriter.h"
#include "Framework/tavi/instance/TaviEventBroadcaster.h"
#include "Framework/tavi/instance/TaviEventStream.h"
#include "Framework/tavi/instance/TaviInstance.h"
#include "Framework/tavi/instance/TaviInstanceAddOns.h"
#include "Framework/tavi/instance/TaviInstanceEvent.h"
#include "Framework/tavi/instance/TaviRegistration.h"
#include "Framework/tavi/instance/TaviRequestOrigin.h"
#include "Framework/tavi/server/TaviGlobalInstance.h"

#include "support/GlobalTestSupport.h"
#include "tests/support/ChildProcess.h"

#include <cstdlib>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace tavi {
namespace q0lyn {
namespace tavi_global_instance_test {

using ::testing::HasSubstr;

// The caller takes id 2, since 0 is the global instance and 1 is kept for the engine, so the first
// instance a test adds gets 3. Members are destroyed in reverse order, so the caller leaves before
// the global instance it is registered with.
struct GlobalInstanceTest : ::testing::Test
{
    TaviGlobalInstance global;
    TaviInstance caller{&global, "client.caller", TaviInstance::THROW_ON_ERROR};

    TaviTestReply list(std::string const& params = std::string())
    {
        return callJson(caller, 0, "instanceRegistry_getList", params);
    }
};

TEST(GlobalInstanceRegistry, StartsWithInstanceZeroAndKeepsIdOneForTheEngine)
{
    TaviGlobalInstance global;
    TaviInstance first(&global, "client.first", TaviInstance::THROW_ON_ERROR);
    TaviInstance engine(&global, "framework.SimulationEngine", TaviInstance::THROW_ON_ERROR);
    // The client registers first and still gets 2, not 1. The list below is in the order of the
    // ids, not of registration: the engine came last and stands second.
    EXPECT_EQ(2u, first.getInstId());
    EXPECT_EQ(1u, engine.getInstId());
    EXPECT_EQ(
        R"([{"instId":0,"instName":"framework.GlobalInstance"},{"instId":1,"instName":"framework.SimulationEngine"},)"
        R"({"instId":2,"instName":"client.first"}])",
        callJson(first, 0, "instanceRegistry_getList").result);
}

TEST_F(GlobalInstanceTest, UniquifyAppendsTheFirstFreeCounter)
{
    auto a = std::make_unique<TaviInstance>(&global, "client.dbg", kRegisterUnique);
    auto b = std::make_unique<TaviInstance>(&global, "client.dbg", kRegisterUnique);
    auto c = std::make_unique<TaviInstance>(&global, "client.dbg", kRegisterUnique);
    EXPECT_EQ("client.dbg", a->getInstName());
    EXPECT_EQ("client.dbg_1", b->getInstName());
    EXPECT_EQ("client.dbg_2", c->getInstName());
    EXPECT_EQ(3u, a->getInstId());  // client.caller holds 2
    // This frees "client.dbg_1" while "client.dbg_2" is still taken. The next name is the lowest
    // free counter, so d becomes "client.dbg_1" and not "client.dbg_3".
    b.reset();
    TaviInstance d(&global, "client.dbg", kRegisterUnique);
    EXPECT_EQ("client.dbg_1", d.getInstName());

    // The request gives no uniquify, which then counts as false, so a taken name is refused
    // instead of changed. The channel is the caller's own and valid, which leaves the name as the
    // one reason for the error.
    const TaviTestReply taken =
        callJson(caller, 0, "instanceRegistry_registerInstance",
                 R"({"instName":"client.dbg","channelId":)" + std::to_string(caller.getChannelId()) + "}");
    EXPECT_EQ(0xE10F, taken.code);
    EXPECT_EQ(R"(instance "client.dbg" already registered and uniquify=false)", taken.message);
}

TEST_F(GlobalInstanceTest, FreedIdsAreGivenOutLastInFirstOutAndIdOneOnlyToTheEngine)
{
    std::vector<std::unique_ptr<TaviInstance>> instances;
    for (int i = 0; i < 6; ++i)
        instances.push_back(std::make_unique<TaviInstance>(&global, "client.n", kRegisterUnique));
    ASSERT_EQ(3u, instances[0]->getInstId());
    ASSERT_EQ(8u, instances[5]->getInstId());
    // Index i holds id i + 3. Ids 5 and then 7 are freed, and the one freed last is given out
    // first: the next two instances get 7 and then 5.
    instances[2].reset();  // id 5
    instances[4].reset();  // id 7
    TaviInstance first(&global, "client.again", kRegisterUnique);
    TaviInstance second(&global, "client.again", kRegisterUnique);
    EXPECT_EQ(7u, first.getInstId());
    EXPECT_EQ(5u, second.getInstId());

    auto engine = std::make_unique<TaviInstance>(&global, "framework.SimulationEngine", kRegisterUnique);
    ASSERT_EQ(1u, engine->getInstId());
    engine.reset();
    // Both freed ids are in use again and the engine has just given up id 1. The new instance gets
    // 9, the next id never used, because id 1 is not put among those given to others.
    TaviInstance other(&global, "client.other", kRegisterUnique);
    EXPECT_EQ(9u, other.getInstId());
    TaviInstance engineAgain(&global, "framework.SimulationEngine", kRegisterUnique);
    EXPECT_EQ(1u, engineAgain.getInstId());
}

TEST_F(GlobalInstanceTest, ListsByHierarchicalPrefix)
{
    TaviInstance ram(&global, "component.root.ram", kRegisterUnique);
    TaviInstance bank(&global, "component.root.ram.bank0", kRegisterUnique);
    TaviInstance device(&global, "component.root.ramdevice", kRegisterUnique);
    // The prefix matches whole parts between dots: it takes the name itself and what lies below
    // it. "component.root.ramdevice" starts with the same letters but is a different part, so it
    // is left out.
    EXPECT_EQ(R"([{"instId":3,"instName":"component.root.ram"},{"instId":4,"instName":"component.root.ram.bank0"}])",
              list(R"({"prefix":"component.root.ram"})").result);
    EXPECT_EQ("[]", list(R"({"prefix":"client.nobody"})").result);
    const TaviTestReply withProperties = list(R"({"prefix":"component.root.ramdevice","getProperties":true})");
    EXPECT_THAT(withProperties.result, HasSubstr(R"("instName":"component.root.ramdevice","properties":{)"));
    EXPECT_THAT(withProperties.result, HasSubstr(R"("instId":5,"instName":"component.root.ramdevice")"));
    // A prefix of the wrong type is an error, whereas one that matches nothing gives an empty
    // list.
    EXPECT_EQ(0xEF10, list(R"({"prefix":7})").code);
}

TEST_F(GlobalInstanceTest, InstanceZeroReportsItsProperties)
{
    const TaviTestReply reply = callJson(caller, 0, "instance_getProperties");
    ASSERT_EQ(0, reply.code);
    // The properties are looked for one by one, so the test does not depend on their order or on
    // what else the reply holds.
    for (char const* property : {R"("componentName":"TaviGlobalInstance")", R"("instId":0)",
                                 R"("instName":"framework.GlobalInstance")", R"("version":"11.23.1")"})
        EXPECT_THAT(reply.result, HasSubstr(property));
}

TEST_F(GlobalInstanceTest, LooksInstancesUpByIdAndName)
{
    EXPECT_EQ(R"({"instId":2,"instName":"client.caller"})",
              callJson(caller, 0, "instanceRegistry_getInstanceInfoByInstId", R"({"aInstId":2})").result);
    EXPECT_EQ(R"({"instId":2,"instName":"client.caller"})",
              callJson(caller, 0, "instanceRegistry_getInstanceInfoByName", R"({"instName":"client.caller"})").result);
}

// One request and the answer expected to it: dest is the instance it is routed to, and message is
// compared as a whole, so a change of wording fails the test.
struct ErrorCase
{
    char const* what;
    uint64_t dest;
    char const* method;
    char const* params;
    int32_t code;
    char const* message;
};

TEST_F(GlobalInstanceTest, AnswersErrorsWithTheirCodesAndTexts)
{
    // 0xE100 comes with two texts. Routing gives the first when dest itself is not registered,
    // such as 9 or 1000. The registry's functions give the other when the request did reach
    // instance 0 but its aInstId, here 7, is unknown.
    const ErrorCase cases[] = {
        {"free id", 9, "instance_ping", "", 0xE100,
         "unknown instance id in taviHandleMessage(), instance id not registered in instance registry"},
        {"id beyond the table", 1000, "instance_ping", "", 0xE100,
         "unknown instance id in taviHandleMessage(), instance id not registered in instance registry"},
        {"unknown function", 0, "instance_noSuchFunction", "", 0xE110,
         "TaviFunctionDecoder::taviHandleRequest(): Function 'instance_noSuchFunction' not supported by instance "
         "instId=0"},
        {"missing argument", 0, "instanceRegistry_getInstanceInfoByInstId", "", 0xE11A, "Missing mandatory argument."},
        {"missing Boolean", 0, "perInstanceExecution_setStateAll", R"({"instanceSet":[]})", 0xE11A,
         "Missing mandatory argument."},
        {"unknown id", 0, "instanceRegistry_getInstanceInfoByInstId", R"({"aInstId":7})", 0xE100,
         "instance with this id is not registered in the instance registry"},
        {"unknown name", 0, "instanceRegistry_getInstanceInfoByName", R"({"instName":"client.none"})", 0xE12F,
         "instance with this name is not registered in the instance registry"},
        {"unregister unknown", 0, "instanceRegistry_unregisterInstance", R"({"aInstId":7})", 0xE100,
         "instance with this id is not registered in the instance registry"},
        {"unregister instance 0", 0, "instanceRegistry_unregisterInstance", R"({"aInstId":0})", 0xE112,
         "the global instance cannot be unregistered"},
    };
    for (ErrorCase const& c : cases) {
        SCOPED_TRACE(c.what);
        const TaviTestReply reply = callJson(caller, c.dest, c.method, c.params);
        EXPECT_EQ(c.code, reply.code);
        EXPECT_EQ(c.message, reply.message);
    }
    // The refused unregistrations must have left the registry as it was, so the caller still holds
    // id 2.
    EXPECT_EQ("client.caller", global.getInstanceName(2));
}

TEST_F(GlobalInstanceTest, LogsMessagesToUnknownInstancesAndAnswersOnlyRequests)
{
    RawPeer peer(global, nullptr);
    const TaviTestReply registered = peer.call(
        R"({"jsonrpc":"2.0","method":"instanceRegistry_registerInstance","params":{"instId":0,"instName":"client.raw",)"
        R"("channelId":)" +
        std::to_string(peer.channelId()) + R"(},"id":1})");
    ASSERT_EQ(R"({"instId":3,"instName":"client.raw"})", registered.result);
    ::testing::internal::CaptureStdout();
    // Without an "id" member the message is a notification, which gets no answer even when its
    // destination is unknown.
    peer.send(R"({"jsonrpc":"2.0","method":"instance_ping","params":{"instId":42}})");
    const size_t afterNotification = peer.received().size();
    const TaviTestReply answered =
        peer.call(R"({"jsonrpc":"2.0","method":"instance_ping","params":{"instId":42},"id":12884901890})");
    const std::string output = ::testing::internal::GetCapturedStdout();
    // The one message received so far is the answer to the registration. The notification added
    // none, but it did add one of the two log lines counted below.
    EXPECT_EQ(1u, afterNotification);
    EXPECT_EQ(0xE100, answered.code);
    EXPECT_EQ(2, countOf(output, "TaviGI:Error:TaviGlobalInstance::taviHandleMessage(): unknown instance id 42\n"));
}

// A message for an instance that has left, routed as meant for its
// registration (a callback to it, an answer done for its request), is the
// ordinary end of its peer: a request is still answered E_unknown_instance_id,
// and nothing is logged. A live peer's request to an unknown id is its
// fault, with the error line.
TEST(GlobalInstanceRouting, SaysNothingOfMessagesForAnInstanceThatHasLeft)
{
    TaviGlobalInstance global;
    TaviInstance caller(&global, "client.caller", TaviInstance::THROW_ON_ERROR);
    auto registerPeer = [](RawPeer& peer) {
        const TaviTestReply reply =
            peer.call(R"({"jsonrpc":"2.0","method":"instanceRegistry_registerInstance","params":{"instId":0,)"
                      R"("instName":"client.peer","uniquify":true,"channelId":)" +
                      std::to_string(peer.channelId()) + R"(},"id":1})");
        // The result starts with {"instId": and the number, so the digits after the first colon
        // are the id. std::stoull stops at the comma that follows.
        return std::stoull(reply.result.substr(reply.result.find(':') + 1));
    };
    RawPeer live(global, nullptr);
    const uint64_t liveId = registerPeer(live);
    auto leaving = std::make_unique<RawPeer>(global, nullptr);
    const uint64_t leftId = registerPeer(*leaving);
    // The caller has 2 and the live peer 3. The last case below has "unknown instance id 4"
    // written into its expected log line, so it depends on this id.
    ASSERT_EQ(4u, leftId);
    // The shared pointer keeps the registration object alive after its peer has gone, which lets
    // the cases below name the instance that left and not just its number.
    std::shared_ptr<TaviRegistration const> const left = global.getRegistration(leftId);
    leaving.reset();
    ASSERT_FALSE(left->isCurrent());
    TaviRequestOrigin origin;
    origin.peerAddress = "127.0.0.1:40000";
    origin.loopback = true;
    // Requests from the live peer carry a registration that is still current. That sets them apart
    // from the departed origin used in the third case.
    origin.callerRegistration = global.getRegistration(liveId);
    live.setOrigin(&origin);

    // send returns the error code of the answer, or 0 where no answer is expected. logged is
    // compared with the whole captured output, so an empty string means that nothing at all may be
    // printed.
    struct Case
    {
        char const* what;
        std::function<int32_t()> send;
        int32_t code;
        char const* logged;
    };
    Case const cases[] = {
        {"a callback meant for the instance that left",
         [&] {
             // While the scope lives, what this thread sends counts as meant for that
             // registration, so the router can tell a late callback from a wrong id.
             TaviIntendedRegistrationScope scope(left.get());
             return callJson(caller, leftId, "ec_tick", R"({"fields":{}})").code;
         },
         0xE100, ""},
        {"a notification meant for it",
         [&] {
             TaviIntendedRegistrationScope scope(left.get());
             TaviOutgoingRequest notification;
             // A one-way request has no answer that could carry an error, so silence in the log is
             // all there is to check.
             notification.beginOneWayRequest("ec_tick", leftId);
             caller.sendRequest(notification, false);
             return 0;
         },
         0, ""},
        {"the answer to a request it made",
         [&] {
             TaviRequestOrigin departed;
             departed.callerRegistration = left;
             TaviRequestOriginScope scope(&departed);
             TaviU64JsonWriter response;
             TaviU64JsonScope body = response.beginResponse(leftId);
             // The second word holds the id of the request being answered, with the requester's
             // instance id in its upper 32 bits: for instance 4 this is 4 * 2^32 + 9 =
             // 17179869193.
             response[1] = leftId << 32 | 9;
             body.finishResponse();
             // The response goes straight to the router, as if instance 0 had finished the request
             // after the peer had gone. With the departed origin in force this is not logged.
             global.taviHandleMessage(response.data());
             return 0;
         },
         0, ""},
        {"a live peer's request to an id never given",
         [&] {
             return live
                 .call(R"({"jsonrpc":"2.0","method":"instance_ping","params":{"instId":42},"id":)" +
                       std::to_string(liveId << 32 | 5) + "}")
                 .code;
         },
         0xE100, "TaviGI:Error:TaviGlobalInstance::taviHandleMessage(): unknown instance id 42\n"},
        {"a live peer's request to the instance that left",
         [&] {
             // The destination is the same id 4 as in the first case, but no scope says whom the
             // message is meant for and the sender is live. It is therefore logged like an id that
             // was never given.
             return live
                 .call(R"({"jsonrpc":"2.0","method":"instance_ping","params":{"instId":)" + std::to_string(leftId) +
                       R"(},"id":)" + std::to_string(liveId << 32 | 6) + "}")
                 .code;
         },
         0xE100, "TaviGI:Error:TaviGlobalInstance::taviHandleMessage(): unknown instance id 4\n"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        ::testing::internal::CaptureStdout();
        // The code is kept and compared later, because the capture has to be ended and read before
        // the next case starts its own.
        const int32_t code = c.send();
        EXPECT_EQ(c.logged, ::testing::internal::GetCapturedStdout());
        EXPECT_EQ(c.code, code);
    }
}

TEST(GlobalInstanceRegistry, ARegistrationOnAChannelThatIsNoneRegistersNothing)
{
    TaviGlobalInstance global;
    RawPeer peer(global, nullptr);
    ::testing::internal::CaptureStdout();
    peer.send(R"({"jsonrpc":"2.0","method":"instanceRegistry_registerInstance","params":{"instId":0,)"
              R"("instName":"client.lost","channelId":99},"id":1})");
    const std::string output = ::testing::internal::GetCapturedStdout();
    EXPECT_THAT(output, HasSubstr("TaviGI:Error:TaviGlobalInstance::instanceRegistry_registerInstance(): channelId "
                                  "is not a valid channel\n"));
    // Id 2 would have been the first one given, and an empty name means that nobody holds it.
    EXPECT_EQ("", global.getInstanceName(2));
    // The answer would have gone to the channel named in the request. As 99 is none, the peer
    // hears nothing, and the log line is the one sign of the failure.
    EXPECT_TRUE(peer.received().empty());
}

TEST(GlobalInstanceRouting, RefusesWordsThatStartNoMessage)
{
    TaviGlobalInstance global;
    const uint64_t words[] = {0x1000000000000003ull, 0, 0};
    try {
        // This call comes straight from the test, so the error reaches it as an exception and not
        // as an answer on a channel.
        global.taviHandleMessage(words);
        FAIL() << "no exception";
    } catch (TaviErrorException const& e) {
        EXPECT_EQ(-176, e.getErrorCode());
    }
}

// The same unknown id gives different codes: 0xEF00 when the channel's interface is asked for,
// 0xE12A when the channel is to be removed. Code that tells errors apart by number has to know
// both.
TEST(GlobalInstanceChannels, ReportsChannelIdsThatNameNoChannel)
{
    TaviGlobalInstance global;
    try {
        global.getChannelInterface(17);
        FAIL() << "no exception";
    } catch (TaviErrorException const& e) {
        EXPECT_EQ(0xEF00, e.getErrorCode());
        EXPECT_EQ("Invalid channelId", e.getMessage());
    }
    try {
        global.unregisterChannel(17);
        FAIL() << "no exception";
    } catch (TaviErrorException const& e) {
        EXPECT_EQ(0xE12A, e.getErrorCode());
    }
}

TEST(GlobalInstanceChannels, RemovingAChannelRemovesItsInstancesAndFreesItsId)
{
    TaviGlobalInstance global;
    RegistryObserver observer(global, "client.observer");
    RawPeer peer(global, nullptr);
    for (char const* name : {"client.x", "client.y", "client.z"}) {
        peer.call(std::string(R"({"jsonrpc":"2.0","method":"instanceRegistry_registerInstance","params":)") +
                  R"({"instId":0,"instName":")" + name + R"(","channelId":)" + std::to_string(peer.channelId()) +
                  R"(},"id":1})");
    }
    // This drops the three "added" events, so the comparison below sees just what the removal of
    // the channel causes.
    observer.clear();
    const uint64_t channelId = peer.channelId();
    global.unregisterChannel(channelId);
    // The test has removed the channel itself, so the peer must let go of its id: unregistering an
    // id that names no channel throws, and the same id is given to another peer below.
    peer.forgetChannel();
    // The observer holds id 2, so the peer's instances are 3, 4 and 5. One removal of the channel
    // reports them one by one, in the order of their ids.
    EXPECT_EQ((std::vector<std::string>{"removed 3 client.x", "removed 4 client.y", "removed 5 client.z"}),
              observer.events());
    RawPeer next(global, nullptr);
    EXPECT_EQ(channelId, next.channelId());
}

TEST(GlobalInstanceChannels, TellsConnectionsWhichInstancesTheirPeersSpeakFor)
{
    TaviGlobalInstance global;
    RawPeer peer(global, nullptr);
    RawPeer other(global, nullptr);
    // A channel by itself speaks for nobody: it is the registration below that ties an instance to
    // it.
    EXPECT_FALSE(global.hasInstancesOnChannel(peer.channelId()));
    peer.call(R"({"jsonrpc":"2.0","method":"instanceRegistry_registerInstance","params":{"instId":0,)"
              R"("instName":"client.peer","channelId":)" +
              std::to_string(peer.channelId()) + R"(},"id":1})");
    EXPECT_TRUE(global.hasInstancesOnChannel(peer.channelId()));
    // No other instance was registered before, so the peer's is number 2.
    EXPECT_TRUE(global.isInstanceOnChannel(2, peer.channelId()));
    EXPECT_FALSE(global.isInstanceOnChannel(2, other.channelId()));
    // Instance 0 exists but is not reached through a peer's channel, so a peer cannot pass for it.
    EXPECT_FALSE(global.isInstanceOnChannel(0, peer.channelId()));
    EXPECT_FALSE(global.hasInstancesOnChannel(other.channelId()));
    global.unregisterChannel(peer.channelId());
    peer.forgetChannel();
    // The peer no longer knows its channel id, so the number is written out: channel ids of a new
    // global instance start at 1, as the log test below shows. Instance 2 went with its channel.
    EXPECT_FALSE(global.isInstanceOnChannel(2, 1));
}

/// A proxy that records what it forwards and delivers it.
struct RecordingProxy : TaviProxyInterface
{
    std::vector<uint64_t> destinations;
    // The destination is noted before the message is passed on, so a response sent during the
    // delivery is listed after its request. Passing it on within the call means that nothing is
    // left for processAsyncMessages().
    void forwardMessage(TaviInterface* sink, uint64_t destInstId, uint64_t const* message) override
    {
        destinations.push_back(destInstId);
        sink->taviHandleMessage(message);
    }
    int processAsyncMessages(bool) override { return E_ok; }
};

TEST_F(GlobalInstanceTest, AnInstalledProxyDeliversToOtherInstancesAndNullRestoresTheDefault)
{
    // The target gets id 3, after the fixture's caller with 2.
    TaviInstance target(&global, "client.target", kRegisterUnique);
    RecordingProxy proxy;
    global.setProxyInterface(&proxy);
    EXPECT_EQ(0, callJson(caller, 3, "instance_ping").code);
    EXPECT_EQ(0, callJson(caller, 0, "instance_ping").code);
    EXPECT_EQ(0, global.processAsyncMessages(false));
    // The proxy is a local that is destroyed before target and before the fixture's instances. It
    // has to be taken out first, or messages sent while those leave could reach a dead object.
    global.setProxyInterface(nullptr);
    // This ping must still succeed but leave no trace in destinations, which is compared after it.
    EXPECT_EQ(0, callJson(caller, 3, "instance_ping").code);
    // The request to 3, its response and the response of instance 0, which
    // instance 0 answered without the proxy.
    EXPECT_EQ((std::vector<uint64_t>{3, 2, 2}), proxy.destinations);
    // Without a proxy there is nothing to process messages with, and the call says so. The 0 above
    // therefore came from the proxy.
    EXPECT_EQ(0xE145, global.processAsyncMessages(true));
}

TEST(GlobalInstanceLog, TracesEveryMessageWhenAsked)
{
    // The variable is set before the global instance is made, so that the trace includes the
    // registration of the first client.
    setenv("TAVI_GLOBAL_INSTANCE_LOG_MESSAGES", "1", 1);
    ::testing::internal::CaptureStdout();
    {
        TaviGlobalInstance global;
        TaviInstance caller(&global, "client.log", TaviInstance::THROW_ON_ERROR);
        callJson(caller, 0, "instance_ping", R"({"payload":5})");
        callJson(caller, 0, "instanceRegistry_getInstanceInfoByInstId", R"({"aInstId":9})");
    }
    // Both instances were destroyed at the end of the block, which puts the lines about
    // unregistering into the captured text as well.
    const std::string output = ::testing::internal::GetCapturedStdout();
    // The environment belongs to the whole process, so a variable left set would make later tests
    // trace their messages too.
    unsetenv("TAVI_GLOBAL_INSTANCE_LOG_MESSAGES");
    // REQ and RES lines belong together by their number: 0 is the registration, 3 the ping and 4
    // the failed lookup. The sender of request 0 is blank because it has no id or name yet. Each
    // line is searched for separately, so their order is not checked.
    for (char const* line : {
             "TaviGlobalInstance: registered new instance 'client.log' with instId=2\n",
             "TaviGI:REQ:0: -> framework.GlobalInstance instanceRegistry_registerInstance(instId:0, "
             "instName:\"client.log\", channelId:1)\n",
             "TaviGI:RES:0: framework.GlobalInstance <- result={instId:2, instName:\"client.log\"}\n",
             "TaviGI:REQ:3: client.log -> framework.GlobalInstance instance_ping(instId:0, payload:5)\n",
             "TaviGI:RES:3: client.log <- result=5\n",
             "TaviGI:RES:4: client.log <- error.code=E_unknown_instance_id (0xe100), error.message=instance with this "
             "id is not registered in the instance registry\n",
         })
        EXPECT_THAT(output, HasSubstr(line));
    // These two lines are searched for as one text, so nothing may be printed between entering and
    // leaving the function.
    EXPECT_THAT(output, HasSubstr("TaviGlobalInstance:unregisterInstanceAndGenerateEvent entered with aInstId=2\n"
                                  "TaviGlobalInstance:unregisterInstanceAndGenerateEvent exit\n"));
}

TEST(GlobalInstanceEvents, AnsweringAnEventCallbackMayUseTheRegistry)
{
    TaviGlobalInstance global;
    TaviInstance observer(&global, "client.observer", TaviInstance::THROW_ON_ERROR);
    std::vector<std::string> seen;
    observer.addInstanceRegistryChangedCallback(
        [&](uint64_t, TaviValueMap const& fields, uint64_t, uint64_t, bool, std::string&) {
            // Runs inside the registration that the event reports.
            const uint64_t instId = fields.at("INST_ID").convertToU64(0);
            // The lookup is made twice, once for its message and once for its result, and one of
            // the two is empty. On "added" the instance is already found, giving a result; on
            // "removed" it is already gone, giving the error text. A plain lock held while the
            // event is sent would make these calls hang.
            seen.push_back(fields.at("EVENT").toString() + " " +
                           callJson(observer, 0, "instanceRegistry_getInstanceInfoByInstId",
                                    R"({"aInstId":)" + std::to_string(instId) + "}")
                               .message +
                           callJson(observer, 0, "instanceRegistry_getInstanceInfoByInstId",
                                    R"({"aInstId":)" + std::to_string(instId) + "}")
                               .result);
            return E_ok;
        });
    {
        // The instance lives just for this block: its constructor causes the "added" event and its
        // destructor the "removed" one, both before the comparison below.
        TaviInstance added(&global, "client.added", TaviInstance::THROW_ON_ERROR);
    }
    EXPECT_EQ((std::vector<std::string>{
                  R"(added {"instId":3,"instName":"client.added"})",
                  "removed instance with this id is not registered in the instance registry",
              }),
              seen);
}

TEST(GlobalInstanceEvents, EveryStreamButTheRemovedInstancesOwnGetsTheRemovedEvent)
{
    TaviGlobalInstance global;
    // The watcher takes id 2, so the peer that registers next is instance 3, the number used in
    // the requests below.
    RegistryObserver watcher(global, "client.watcher");
    RawPeer leaving(global, nullptr);
    leaving.call(R"({"jsonrpc":"2.0","method":"instanceRegistry_registerInstance","params":{"instId":0,)"
                 R"("instName":"client.leaving","channelId":)" +
                 std::to_string(leaving.channelId()) + R"(},"id":1})");
    const TaviTestReply stream =
        leaving.call(R"({"jsonrpc":"2.0","method":"eventStream_create","params":{"instId":0,"evSrcId":0,)"
                     R"("ecInstId":3,"ecFunc":"ec_registry"},"id":12884901889})");
    ASSERT_EQ(0, stream.code);
    // The peer's count is taken after its stream exists. From here on a "removed" event sent to
    // that stream would show as a second new message beside the answer.
    const size_t before = leaving.received().size();
    // The instance unregisters itself: it is answered, although it can no
    // longer be routed to, and its own stream gets no event.
    const TaviTestReply removed =
        leaving.call(R"({"jsonrpc":"2.0","method":"instanceRegistry_unregisterInstance","params":{"instId":0,)"
                     R"("aInstId":3},"id":12884901890})");
    // The params hold two ids: instId is the destination, here instance 0, and aInstId the
    // instance to remove, here the sender itself.
    EXPECT_EQ(0, removed.code);
    EXPECT_EQ(before + 1, leaving.received().size());
    EXPECT_EQ((std::vector<std::string>{"added 3 client.leaving", "removed 3 client.leaving"}), watcher.events());
}

TEST(GlobalInstanceEvents, CallbacksGoOnlyToRegisteredInstances)
{
    TaviGlobalInstance global;
    TaviInstance caller(&global, "client.caller", TaviInstance::THROW_ON_ERROR);
    const TaviTestReply refused =
        callJson(caller, 0, "eventStream_create", R"({"evSrcId":0,"ecInstId":77,"ecFunc":"ec_x"})");
    // The id is checked when the stream is created, not when the first event is sent. The second
    // request differs just in its ecInstId, 2 instead of 77, and is accepted.
    EXPECT_EQ(0xE108, refused.code);
    EXPECT_EQ("ecInstId is not registered in the instance registry: event callbacks go only to registered instances",
              refused.message);
    EXPECT_EQ(0, callJson(caller, 0, "eventStream_create", R"({"evSrcId":0,"ecInstId":2,"ecFunc":"ec_x"})").code);
}

TEST(GlobalInstanceEvents, CallbacksNeverReachALaterHolderOfTheId)
{
    TaviGlobalInstance global;
    TaviInstance source(&global, "component.source", TaviInstance::THROW_ON_ERROR);
    TaviEventBroadcaster ticks;
    // The source is added to the instance's own event add-on, so the streams below are created at
    // instance 2 and not at the global instance.
    TaviEventSourceRecord& record = source.getAddOns()->getEventAddOn()->addEventSource("TICK");
    record.addField("N", "uint", 8, "Number of the tick.");
    record.createDelegate = TaviEventStream::makeCreateDelegate(&ticks);
    // Sends one event with a single field to the streams of ticks. It is called once for the first
    // holder of the id and once after that holder has been replaced.
    auto tick = [&ticks] {
        ticks.beginEvent(0);
        ticks.addFieldU64(TaviU64JsonKey("N"), 1);
        ticks.sendEvent();
    };
    auto registerPeer = [](RawPeer& peer) {
        const TaviTestReply reply =
            peer.call(R"({"jsonrpc":"2.0","method":"instanceRegistry_registerInstance","params":{"instId":0,)"
                      R"("instName":"client.peer","uniquify":true,"channelId":)" +
                      std::to_string(peer.channelId()) + R"(},"id":1})");
        return std::stoull(reply.result.substr(reply.result.find(':') + 1));
    };
    // Counts the callbacks among what a peer has received. Other messages, such as the answer to
    // its registration, do not count; the comparison adds 1 or 0.
    auto callbacks = [](RawPeer& peer) {
        size_t count = 0;
        for (std::vector<uint64_t> const& message : peer.received())
            count += jsonText(message).find(R"("method":"ec_tick")") != std::string::npos;
        return count;
    };

    auto leaving = std::make_unique<RawPeer>(global, nullptr);
    const uint64_t id = registerPeer(*leaving);
    ASSERT_EQ(0, leaving
                     ->call(R"({"jsonrpc":"2.0","method":"eventStream_create","params":{"instId":)" +
                            std::to_string(source.getInstId()) + R"(,"evSrcId":0,"ecInstId":)" + std::to_string(id) +
                            R"(,"ecFunc":"ec_tick"},"id":)" + std::to_string(id << 32 | 2) + "}")
                     .code);
    tick();
    EXPECT_EQ(1u, callbacks(*leaving));
    // The registration has to be fetched while the peer is still there: afterwards the same id
    // leads to the next holder or to none.
    std::shared_ptr<TaviRegistration const> const old = global.getRegistration(id);
    leaving.reset();

    RawPeer next(global, nullptr);
    // The whole test depends on this reuse: the id freed last is given out first, so the new peer
    // gets the very id that the old stream still names.
    ASSERT_EQ(id, registerPeer(next));
    // The stream made for the earlier peer would call "ec_tick" at this id. It must notice that
    // its instance has gone, although the number is registered again.
    tick();
    EXPECT_EQ(0u, callbacks(next));
    // However late the sender checks, the router delivers nothing meant for
    // the earlier holder: a request is answered as one to an unknown id.
    TaviTestReply late;
    {
        // This does by hand what a sender would do that checked too early: it sends with the old
        // registration in mind to an id that is in use again.
        TaviIntendedRegistrationScope scope(old.get());
        late = callJson(source, id, "ec_tick", R"({"fields":{}})");
    }
    EXPECT_EQ(0xE100, late.code);
    EXPECT_EQ(1u, next.received().size());  // the answer to its registration
    {
        // The opposite case: with the current registration in the scope the same kind of message
        // is delivered. The refusal above thus came from the old registration and not from the
        // scope as such.
        std::shared_ptr<TaviRegistration const> const current = global.getRegistration(id);
        TaviIntendedRegistrationScope scope(current.get());
        TaviOutgoingRequest notification;
        notification.beginOneWayRequest("ec_tick", id);
        source.sendRequest(notification, false);
    }
    EXPECT_EQ(1u, callbacks(next));

    // Nor does a stream or buffer begin for an instance that is not registered.
    const std::string unknown = std::to_string(id + 1000);
    // This request goes to the source and not to instance 0, so the check on the callback's target
    // holds for ordinary instances too.
    const TaviTestReply stream =
        callJson(source, source.getInstId(), "eventStream_create", R"({"evSrcId":0,"ecInstId":)" + unknown + "}");
    EXPECT_EQ(0xE108, stream.code);
    EXPECT_EQ("ecInstId is not registered in the instance registry: event callbacks go only to registered instances",
              stream.message);
    // A buffer has a target of its own, ebcInstId, which is checked in the same way. Its stream
    // info names a valid source, so the unknown target is the one reason for refusal.
    const TaviTestReply buffer = callJson(source, source.getInstId(), "eventBuffer_create",
                                          R"({"eventStreamInfos":[{"sInstId":)" + std::to_string(source.getInstId()) +
                                              R"(,"evSrcId":0}],"ebcInstId":)" + unknown + "}");
    EXPECT_EQ(0xE108, buffer.code);
    EXPECT_EQ("ebcInstId is not registered in the instance registry: event callbacks go only to registered instances",
              buffer.message);
}

TEST(GlobalInstanceEvents, PublishesTheFourGlobalSources)
{
    TaviGlobalInstance global;
    TaviInstance caller(&global, "client.caller", TaviInstance::THROW_ON_ERROR);
    const TaviTestReply registry =
        callJson(caller, 0, "event_getEventSource", R"({"name":"TAVI_INSTANCE_REGISTRY_CHANGED"})");
    ASSERT_EQ(0, registry.code);
    EXPECT_THAT(registry.result, HasSubstr(R"("name":"INST_NAME","type":"string","size":1)"));
    // The description is itself a string within the JSON text, so its quotes appear with
    // backslashes. The raw literal holds them just as they are sent.
    EXPECT_THAT(registry.result, HasSubstr(R"(Must be one of \"added\" or \"removed\")"));
    // The registry source above is the first of the four. For these three it is enough that a
    // lookup by name succeeds.
    for (char const* source : {"TAVI_SHUTDOWN_ENTER", "TAVI_SHUTDOWN_LEAVE", "TAVI_LOG_MESSAGE"}) {
        SCOPED_TRACE(source);
        EXPECT_EQ(0, callJson(caller, 0, "event_getEventSource", std::string(R"({"name":")") + source + "\"}").code);
    }
}

}  // namespace tavi_global_instance_test
}  // namespace q0lyn
}  // namespace tavi
