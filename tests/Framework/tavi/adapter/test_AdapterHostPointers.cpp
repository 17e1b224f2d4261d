// The client calls the component adapter makes (registry list and lookup,
// host pointers) and the rule that host pointers never cross a connection.

#include "Framework/tavi/TaviErrorException.h"
#include "Framework/tavi/TaviIncomingRequest.h"
#include "Framework/tavi/TaviOutgoingRequest.h"
#include "Framework/tavi/TaviProtocolRecords.h"
#include "Framework/tavi/TaviU64JsonWriter.h"
#include "Framework/tavi/instance/TaviCallStub.h"
#include "Framework/tavi/instance/TaviInstance.h"
#include "Framework/tavi/instance/TaviRequestOrigin.h"

#include "support/TaviTestMessages.h"
#include "support/TaviTestRouter.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tavi {
namespace q0lyn {
namespace {
namespace adapter_host_pointer_test {

constexpr TaviU64JsonKey kGetProperties("getProperties");
constexpr TaviU64JsonKey kInstIdKey("instId");
constexpr TaviU64JsonKey kInstNameKey("instName");
constexpr TaviU64JsonKey kPropertiesKey("properties");

/// How the fake registry on instance 0 answers instanceRegistry_getList.
enum class Registry
{
    WithProperties,     ///< honours getProperties
    IgnoresProperties,  ///< answers without properties whatever is asked
    RefusesProperties   ///< E_unsupported_argument_name when getProperties is given
};

/// A caller and two instances with properties behind a router whose
/// instance 0 answers instanceRegistry_getList from those two.
class RegistryCallTest : public ::testing::Test
{
protected:
    // Installs the registry handler. It captures this and reads `registry` on each request, so a
    // test can switch the behaviour between calls without installing it again.
    void SetUp() override
    {
        first.properties["kind"] = TaviValue::makeString("uart");
        second.properties["kind"] = TaviValue::makeString("timer");
        router.instance0Handler = [this](TaviIncomingRequest& request) {
            // Returning false leaves every other method unhandled here; instance_getProperties,
            // for one, is answered by the instances themselves.
            if (request.getMethodName() != "instanceRegistry_getList")
                return false;
            // The result of tryGetArgBool is not looked at, so this initial false stands for a
            // request that lacks the argument.
            bool getProperties = false;
            request.tryGetArgBool(kGetProperties, getProperties);
            // The refusal depends on the flag being true, so a second request without it succeeds.
            // The client's fallback relies on that.
            if (getProperties && registry == Registry::RefusesProperties) {
                request.setErrorResponse(E_unsupported_argument_name, "unknown argument getProperties", std::string());
                return true;
            }
            TaviU64JsonWriter& writer = request.beginResult();
            TaviU64JsonScope array = writer.beginArray();
            // The order here fixes the order of the reply: the tests expect the uart at index 0
            // and the timer at index 1.
            for (TaviInstance* instance : {&first, &second}) {
                TaviU64JsonScope object = writer.beginObject();
                object.member(kInstIdKey).writeU64(instance->getInstId());
                object.member(kInstNameKey).writeString(instance->getInstName());
                if (getProperties && registry == Registry::WithProperties)
                    object.addValueMapMember(kPropertiesKey, instance->properties);
                // The object has to be closed before the array counts it as an element, and the
                // array is closed after the last one.
                object.endObject();
                array.incrementCount();
            }
            array.endArray();
            return true;
        };
    }

    // Declared before the instances, so it is destroyed after them; they hold a pointer to it.
    TaviTestRouter router;
    TaviInstance caller{&router, "test.caller", TaviInstance::THROW_ON_ERROR};
    TaviInstance first{&router, "component.top.uart", TaviInstance::THROW_ON_ERROR};
    TaviInstance second{&router, "component.top.timer", TaviInstance::THROW_ON_ERROR};
    Registry registry = Registry::WithProperties;
};

// Compares the exact JSON parameters sent: an empty prefix and a false getProperties are left out
// of the request instead of being sent as default values.
TEST_F(RegistryCallTest, GetListSendsPrefixAndGetPropertiesOnlyWhenGiven)
{
    struct Case
    {
        char const* prefix;
        bool getProperties;
        char const* params;
    } const cases[] = {
        {"", false, R"({"instId":0})"},
        {"component", false, R"({"instId":0,"prefix":"component"})"},
        {"", true, R"({"instId":0,"getProperties":true})"},
        {"component.top", true, R"({"instId":0,"prefix":"component.top","getProperties":true})"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.params);
        router.clearLog();
        // The list starts with five entries, so a call that appended to it would end with seven.
        // The size check of two shows that old content is replaced.
        std::vector<TaviInstanceInfo> list(5);
        ASSERT_EQ(E_ok, caller.taviCallNoThrow.instanceRegistry_getList(list, c.prefix, c.getProperties));
        EXPECT_EQ(std::vector<std::string>{c.params}, router.paramsOfCalls("instanceRegistry_getList"));
        ASSERT_EQ(2u, list.size());
        EXPECT_EQ("component.top.uart", list[0].instName);
        EXPECT_EQ(first.getInstId(), list[0].instId);
        // With getProperties false both sides become the empty string, which keeps at() from
        // throwing on a map without "kind".
        EXPECT_EQ(c.getProperties ? "uart" : "", c.getProperties ? list[0].properties.at("kind").toString() : "");
        EXPECT_EQ(c.getProperties, !list[1].properties.empty());
    }
}

// The caller gets the same properties from all three registries; what differs is the number of
// calls. A registry that ignores the flag costs one extra instance_getProperties call per
// instance, and one that refuses it also costs a second list call: 2 list calls and 2 property
// calls for two instances.
TEST_F(RegistryCallTest, PropertiesArriveFromEveryKindOfRegistryAndStubKind)
{
    struct Case
    {
        Registry registry;
        bool throwing;
        size_t listCalls;
        size_t propertyCalls;
    } const cases[] = {
        {Registry::WithProperties, false, 1, 0},    {Registry::WithProperties, true, 1, 0},
        {Registry::IgnoresProperties, false, 1, 2}, {Registry::IgnoresProperties, true, 1, 2},
        {Registry::RefusesProperties, false, 2, 2}, {Registry::RefusesProperties, true, 2, 2},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(::testing::Message() << "registry " << static_cast<int>(c.registry) << " throwing " << c.throwing);
        // The log is cleared for each case because the call counts below are absolute.
        router.clearLog();
        registry = c.registry;
        std::vector<TaviInstanceInfo> list;
        TaviCallStub& stub = c.throwing ? caller.taviCallThrow : caller.taviCallNoThrow;
        // The throwing stub also has to return E_ok with the refusing registry: the first refusal
        // is handled inside the call and does not reach the caller as an exception.
        ASSERT_EQ(E_ok, stub.instanceRegistry_getList(list, "component", true));
        ASSERT_EQ(2u, list.size());
        EXPECT_EQ("uart", list[0].properties.at("kind").toString());
        EXPECT_EQ("timer", list[1].properties.at("kind").toString());
        EXPECT_EQ(c.listCalls, router.calls("instanceRegistry_getList").size());
        EXPECT_EQ(c.propertyCalls, router.calls("instance_getProperties").size());
        if (c.registry == Registry::RefusesProperties) {
            // The second list call drops getProperties but keeps the prefix; without the prefix
            // the fallback could return instances that were not asked for.
            EXPECT_EQ(R"({"instId":0,"prefix":"component"})", router.paramsOfCalls("instanceRegistry_getList").at(1));
        }
    }
}

// The fallback's property calls are not optional: one instance that cannot answer makes the whole
// list call fail with that instance's code.
TEST_F(RegistryCallTest, AFailingPropertyCallEndsTheListCallWithItsCode)
{
    registry = Registry::RefusesProperties;
    // The second instance loses the function, not the first, so the failure comes after one
    // property call has succeeded.
    second.functionDecoder.unregisterFunction("instance_getProperties");
    std::vector<TaviInstanceInfo> list;
    EXPECT_EQ(E_function_not_supported_by_instance, caller.taviCallNoThrow.instanceRegistry_getList(list, "", true));
    // Both calls are logged: the successful one to the first instance and the failed one to the
    // second.
    EXPECT_EQ(2u, router.calls("instance_getProperties").size());
    EXPECT_THROW(caller.taviCallThrow.instanceRegistry_getList(list, "", true), TaviErrorException);
}

TEST_F(RegistryCallTest, GetInstanceInfoByNameReadsTheRecordOrAnswersTheError)
{
    // Replaces the handler from SetUp, so instanceRegistry_getList is not answered by it in this
    // test.
    router.instance0Handler = [this](TaviIncomingRequest& request) {
        if (request.getMethodName() != "instanceRegistry_getInstanceInfoByName")
            return false;
        if (request.getArgString(kInstNameKey) != "component.top.uart") {
            request.setErrorResponse(E_unknown_instance_name, "no such instance", std::string());
            return true;
        }
        TaviU64JsonScope object = request.beginResult().beginObject();
        object.member(kInstIdKey).writeU64(first.getInstId());
        object.member(kInstNameKey).writeString("component.top.uart");
        object.endObject();
        return true;
    };
    TaviInstanceInfo info;
    ASSERT_EQ(E_ok, caller.taviCallNoThrow.instanceRegistry_getInstanceInfoByName(info, "component.top.uart"));
    EXPECT_EQ(first.getInstId(), info.instId);
    EXPECT_EQ("component.top.uart", info.instName);
    EXPECT_EQ(std::vector<std::string>{R"({"instId":0,"instName":"component.top.uart"})"},
              router.paramsOfCalls("instanceRegistry_getInstanceInfoByName"));

    TaviInstanceInfo untouched;
    // 77 is a marker: still finding it after the failed lookup shows that the error path leaves
    // the caller's record alone.
    untouched.instId = 77;
    EXPECT_EQ(E_unknown_instance_name,
              caller.taviCallNoThrow.instanceRegistry_getInstanceInfoByName(untouched, "component.none"));
    EXPECT_EQ(77u, untouched.instId);
    EXPECT_THROW(caller.taviCallThrow.instanceRegistry_getInstanceInfoByName(untouched, "component.none"),
                 TaviErrorException);
}

/// An instance whose instance_getCppInterfaceTaviInstance answers `answer`,
/// from inside a connection's origin scope when `fromPeer` is set; without
/// `answers` it has no such function.
class ForgedInstance
{
public:
    // Starts from the genuine record, copied into `answer`, so a test can alter one field and
    // leave the rest valid. The function is then removed, which makes its name free for answers()
    // and leaves the instance without it until answers() is called.
    explicit ForgedInstance(TaviTestRouter& router) : instance(&router, "component.top.forged", 0)
    {
        answer = instance.getCppInterfaces().at("TaviInstance");
        instance.functionDecoder.unregisterFunction("instance_getCppInterfaceTaviInstance");
    }
    void answers()
    {
        instance.registerFunction("instance_getCppInterfaceTaviInstance", this, &ForgedInstance::handle, "{}", "Test");
    }

    TaviInstance instance;
    TaviCppInterfacePointer answer;
    // Read on each request, so it may be set after answers() has registered the handler.
    bool fromPeer = false;

private:
    // Writes the record before the origin scope opens, so the pointer is in the reply; just the
    // sending happens inside the scope. The client thus receives a complete record and has to
    // reject it because of where the answer came from. `peer` is declared before the scope that
    // points to it and so outlives it.
    void handle(TaviIncomingRequest& request)
    {
        request.beginResult().writeCppInterfacePointer(answer);
        TaviRequestOrigin peer;
        peer.peerAddress = "127.0.0.1:40000";
        peer.loopback = true;
        TaviRequestOriginScope scope(fromPeer ? &peer : nullptr);
        instance.sendResponse(request);
    }
};

// Changes one property of a genuine answer per case. Type hash, size, process id, type name and
// origin must each be enough on its own to reject the pointer, and the untouched record must be
// accepted.
TEST(AdapterHostPointerTest, OnlyAnAnswerOfThisProcessAndBuildGivesTheInstance)
{
    struct Case
    {
        char const* what;
        // A plain function pointer is enough because none of the lambdas captures anything.
        void (*change)(TaviCppInterfacePointer&);
        bool fromPeer;
        TaviErrorCode code;
    } const cases[] = {
        {"genuine", [](TaviCppInterfacePointer&) {}, false, E_ok},
        {"other type hash", [](TaviCppInterfacePointer& p) { p.typeIdHashCode ^= 1; }, false, E_not_compatible},
        {"other size", [](TaviCppInterfacePointer& p) { p.sizeOf += 8; }, false, E_not_compatible},
        {"other process", [](TaviCppInterfacePointer& p) { p.pid += 1; }, false, E_not_compatible},
        {"other type name", [](TaviCppInterfacePointer& p) { p.typeIdName += "2"; }, false, E_not_compatible},
        {"answered over a connection", [](TaviCppInterfacePointer&) {}, true, E_not_compatible},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own router and instances, so an altered record cannot carry over to
        // the next case.
        TaviTestRouter router;
        TaviInstance caller(&router, "test.caller", TaviInstance::THROW_ON_ERROR);
        ForgedInstance forged(router);
        forged.answers();
        c.change(forged.answer);
        forged.fromPeer = c.fromPeer;
        for (TaviCallStub* stub : {&caller.taviCallNoThrow, &caller.taviCallThrow}) {
            // The address 1 is a marker that is not dereferenced. Since it is not null, the check
            // for nullptr below proves that a rejected answer clears the output pointer.
            auto* found = reinterpret_cast<TaviInstance*>(uintptr_t(1));
            // Both stubs return E_not_compatible as a code. Even the throwing stub does not throw
            // for a rejected pointer, unlike for the error reply in the next test.
            EXPECT_EQ(c.code, stub->getCppInterfaceTaviInstance(forged.instance.getInstId(), found));
            EXPECT_EQ(c.code == E_ok ? &forged.instance : nullptr, found);
        }
    }
}

TEST(AdapterHostPointerTest, AnInstanceWithoutTheFunctionAnswersItsErrorOrThrows)
{
    TaviTestRouter router;
    TaviInstance caller(&router, "test.caller", TaviInstance::THROW_ON_ERROR);
    ForgedInstance forged(router);
    // Starts at a valid instance so that the null check shows the failed call cleared it.
    TaviInstance* found = &caller;
    EXPECT_EQ(E_function_not_supported_by_instance,
              caller.taviCallNoThrow.getCppInterfaceTaviInstance(forged.instance.getInstId(), found));
    EXPECT_EQ(nullptr, found);
    EXPECT_THROW(caller.taviCallThrow.getCppInterfaceTaviInstance(forged.instance.getInstId(), found),
                 TaviErrorException);
}

// The interface name is appended to "instance_getCppInterface" to form the method called, so
// "Widget" reaches instance_getCppInterfaceWidget, which publishCppInterface made available on the
// target.
TEST(AdapterHostPointerTest, GetCppInterfaceReadsEveryMemberOfThePublishedRecord)
{
    TaviTestRouter router;
    TaviInstance caller(&router, "test.caller", TaviInstance::THROW_ON_ERROR);
    TaviInstance target(&router, "test.target", TaviInstance::THROW_ON_ERROR);
    // The published type is int, not a type named Widget: the record's type name, hash and size
    // describe the C++ type of the pointer, while "Widget" is just the name it is published under.
    int widget = 0;
    target.publishCppInterface("Widget", &widget, "A widget.");
    TaviOutgoingRequest request;
    TaviCppInterfacePointer pointer;
    ASSERT_EQ(E_ok, caller.taviCallNoThrow.instance_getCppInterface(request, target.getInstId(), pointer, "Widget"));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(&widget), pointer.pointer);
    EXPECT_EQ("int", pointer.typeIdName);
    EXPECT_EQ(typeid(int).hash_code(), pointer.typeIdHashCode);
    EXPECT_EQ(sizeof(int), pointer.sizeOf);
    EXPECT_NE(0u, pointer.pid);
    EXPECT_EQ(1u, router.calls("instance_getCppInterfaceWidget").size());

    TaviOutgoingRequest other;
    // An interface that was not published has no function on the target, so the answer is an
    // unsupported function rather than a null pointer.
    EXPECT_EQ(E_function_not_supported_by_instance, caller.taviCallNoThrow.instance_getCppInterface(
                                                        other, target.getInstId(), pointer, "ComponentTraceInterface"));
}

// Checks the answering side, where the earlier tests check the receiving one: the request is plain
// JSON handled inside an origin scope, so the refusal cannot come from the client stub.
TEST(AdapterHostPointerTest, HostPointersAreRefusedToRequestsFromAConnection)
{
    TaviTestRouter router;
    TaviInstance target(&router, "test.target", TaviInstance::THROW_ON_ERROR);
    const std::string request =
        R"({"jsonrpc":"2.0","method":"instance_getCppInterfaceTaviInstance","params":{"instId":)" +
        std::to_string(target.getInstId()) + R"(},"id":9})";
    struct Case
    {
        bool loopback;
        bool overConnection;
        int32_t code;
    } const cases[] = {{false, false, E_ok}, {true, true, E_not_compatible}, {false, true, E_not_compatible}};
    for (Case const& c : cases) {
        SCOPED_TRACE(::testing::Message() << "connection " << c.overConnection << " loopback " << c.loopback);
        TaviRequestOrigin peer;
        peer.peerAddress = c.loopback ? "127.0.0.1:50000" : "10.0.0.7:50000";
        peer.loopback = c.loopback;
        // A null origin means the request was made within the process. The scope has to be alive
        // while callJson runs, since it is what marks the request as coming from the peer.
        TaviRequestOriginScope scope(c.overConnection ? &peer : nullptr);
        const TaviTestReply reply = router.callJson(request);
        EXPECT_EQ(c.code, reply.code);
        if (c.code != E_ok) {
            EXPECT_EQ("host pointers are only given to callers in this process", reply.message);
            // The refusal carries no result at all, so no address leaks out alongside the error.
            EXPECT_EQ("", reply.result);
        }
    }
}

}  // namespace adapter_host_pointer_test
}  // namespace
}  // namespace q0lyn
}  // namespace tavi
