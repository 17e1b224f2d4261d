#include "Framework/tavi/TaviErrorException.h"
#include "Framework/tavi/TaviIncomingRequest.h"
#include "Framework/tavi/TaviInstantiationResult.h"
#include "Framework/tavi/TaviOutgoingRequest.h"
#include "Framework/tavi/TaviResourceInfo.h"
#include "Framework/tavi/TaviU64JsonWriter.h"
#include "Framework/tavi/instance/TaviCallStub.h"
#include "Framework/tavi/instance/TaviInstance.h"
#include "Framework/tavi/instance/TaviInstanceResource.h"
#include "Framework/tavi/instance/TaviInstructionCounters.h"

#include "support/TaviTestMessages.h"
#include "support/TaviTestRouter.h"

#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace tavi {
namespace q0lyn {
namespace {
namespace clientcall_test {

constexpr uint64_t kNone = ~0ull;

/// An instance that answers resource_getList and resource_read from tables:
/// the resource list (or `listError`), the value words by rscId, and the
/// rscIds whose read fails with E_error_reading_resource.
class FakeResourceInstance
{
public:
    FakeResourceInstance(TaviTestRouter& router, std::string const& name)
        : instance(&router, name, TaviInstance::THROW_ON_ERROR)
    {
        instance.registerFunction("resource_getList", this, &FakeResourceInstance::handleGetList, "{}", "Test");
        instance.registerFunction("resource_read", this, &FakeResourceInstance::handleRead, "{}", "Test");
    }

    TaviResourceInfo& addCounter(std::string const& name, TaviValue const& tag, std::vector<uint64_t> value)
    {
        TaviResourceInfo& info = resources.emplace_back();
        info.rscId = resources.size() - 1;
        info.name = name;
        info.cname = name;
        info.bitWidth = 64;
        info.tags["isInstructionCounter"] = tag;
        values[info.rscId] = std::move(value);
        return info;
    }

    TaviInstance instance;
    int32_t listError = 0;
    std::vector<TaviResourceInfo> resources;
    std::map<uint64_t, std::vector<uint64_t>> values;
    std::set<uint64_t> failingReads;
    std::vector<uint64_t> reads;

private:
    void handleGetList(TaviIncomingRequest& request)
    {
        if (listError != 0) {
            request.setErrorResponse(listError, "no list", std::string());
        } else {
            TaviU64JsonWriter& w = request.beginResult();
            TaviU64JsonScope array = w.beginArray();
            for (TaviResourceInfo const& info : resources) {
                w.writeResourceInfo(info);
                array.incrementCount();
            }
            array.endArray();
        }
        instance.sendResponse(request);
    }
    void handleRead(TaviIncomingRequest& request)
    {
        std::vector<uint64_t> ids;
        request.getArgU64Array("rscIds", ids);
        reads.insert(reads.end(), ids.begin(), ids.end());
        if (failingReads.count(ids.at(0)) != 0) {
            request.setErrorResponse(E_error_reading_resource, "read failed", std::string());
        } else {
            TaviU64JsonWriter& w = request.beginResult();
            TaviU64JsonScope object = w.beginObject();
            object.member("data").writeU64Array(values[ids.at(0)]);
            object.endObject();
        }
        instance.sendResponse(request);
    }
};

/// The calling instance (id 2) and a target with the real resource add-on
/// (id 3): group "Simulation" with INSTRUCTIONS (a counter worth 1000),
/// CYCLES (also tagged a counter, worth 5) and the register PC with
/// breakpoints on writes; group "Core" with the parameter FREQ.
class ClientCallTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        resources.beginResourceGroup("Simulation", "Simulation counters");
        TaviResourceEntry& instructions = resources.addResource("", "INSTRUCTIONS", "Instructions executed");
        instructions.bitWidth = 64;
        instructions.tags["isInstructionCounter"] = TaviValue::makeBool(true);
        TaviResourceEntry& cycles = resources.addResource("", "CYCLES", "");
        cycles.bitWidth = 64;
        cycles.tags["isInstructionCounter"] = TaviValue::makeBool(true);
        TaviResourceEntry& pc = resources.addResource("", "PC", "Program counter");
        pc.bitWidth = 32;
        pc.isRegister = true;
        pc.registerInfo.breakpointSupport = "w";
        pc.registerInfo.canonicalRn = 15;
        pc.registerInfo.hasCanonicalRn = true;
        resources.beginResourceGroup("Core", "Core parameters");
        TaviResourceEntry& freq = resources.addResource("", "FREQ", "Clock");
        freq.bitWidth = 64;
        freq.isParameter = true;
        freq.parameterInfo.defaultData = {100};
        freq.parameterInfo.initOnly = true;
        freq.enums = {{TaviValue::makeU64(100), "SLOW", ""}, {TaviValue::makeU64(200), "FAST", "twice"}};
        for (size_t i = 0; i < resources.getResourceCount(); ++i)
            resources.getResource(i).readDelegate = {this, &ClientCallTest::readValue};
    }

    static TaviErrorCode readValue(void* context, TaviResourceEntry const& entry, TaviResourceReadResult& result)
    {
        auto* self = static_cast<ClientCallTest*>(context);
        result.data.push_back(self->values[entry.rscId]);
        return E_ok;
    }

    TaviTestRouter router;
    TaviInstance caller{&router, "test.caller", TaviInstance::THROW_ON_ERROR};
    TaviInstance target{&router, "test.target", TaviInstance::THROW_ON_ERROR};
    TaviInstanceResource resources{&target};
    std::map<uint64_t, uint64_t> values{{0, 1000}, {1, 5}, {2, 0x8000}, {3, 100}};
};

TEST_F(ClientCallTest, ResourceGetListSendsOnlyTheMembersGiven)
{
    struct Case
    {
        char const* name;
        uint64_t rscId;
        char const* group;
        char const* params;
        std::vector<std::string> listed;
    };
    const Case cases[] = {
        {"everything", kNone, "", R"({"instId":3})", {"INSTRUCTIONS", "CYCLES", "PC", "FREQ"}},
        {"one resource", 2, "", R"({"instId":3,"rscId":2})", {"PC"}},
        {"one group", kNone, "Core", R"({"instId":3,"group":"Core"})", {"FREQ"}},
        {"resource in group", 1, "Simulation", R"({"instId":3,"rscId":1,"group":"Simulation"})", {"CYCLES"}},
        {"resource 0 is sent", 0, "", R"({"instId":3,"rscId":0})", {"INSTRUCTIONS"}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        router.clearLog();
        std::vector<TaviResourceInfo> listed;
        ASSERT_EQ(E_ok, caller.taviCallNoThrow.resource_getList(target.getInstId(), listed, c.rscId, c.group));
        EXPECT_EQ((std::vector<std::string>{c.params}), router.paramsOfCalls("resource_getList", target.getInstId()));
        std::vector<std::string> names;
        for (TaviResourceInfo const& info : listed)
            names.push_back(info.name);
        EXPECT_EQ(c.listed, names);
    }
}

TEST_F(ClientCallTest, ResourceGetListReadsBackWhatTheAddOnPublishes)
{
    // Five entries before, four resources answered: four entries after, each
    // equal to the add-on's record (parts, flags and defaults included).
    std::vector<TaviResourceInfo> listed(5);
    listed[4].name = "stale";
    ASSERT_EQ(E_ok, caller.taviCallNoThrow.resource_getList(target.getInstId(), listed, kNone, ""));
    ASSERT_EQ(4u, listed.size());
    for (size_t i = 0; i < listed.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(static_cast<TaviResourceInfo const&>(resources.getResource(i)) == listed[i]);
    }
    // No parts: both flags false, the parts at their defaults.
    EXPECT_FALSE(listed[0].isParameter);
    EXPECT_FALSE(listed[0].isRegister);
    EXPECT_TRUE(listed[0].parameterInfo == TaviParameterInfo());
    EXPECT_EQ("?", listed[0].registerInfo.breakpointSupport);
    EXPECT_EQ("w", listed[2].registerInfo.breakpointSupport);
    EXPECT_TRUE(listed[3].isParameter);
    EXPECT_TRUE(listed[3].parameterInfo.initOnly);
}

TEST_F(ClientCallTest, ResourceGetListErrorsLeaveTheListAlone)
{
    std::vector<TaviResourceInfo> listed(2);
    listed[0].name = "kept";
    EXPECT_EQ(E_unknown_resource_group,
              caller.taviCallNoThrow.resource_getList(target.getInstId(), listed, kNone, "Nothing"));
    ASSERT_EQ(2u, listed.size());
    EXPECT_EQ("kept", listed[0].name);
    EXPECT_EQ(E_unknown_resource_id, caller.taviCallNoThrow.resource_getList(target.getInstId(), listed, 99, ""));
    EXPECT_THROW(caller.taviCallThrow.resource_getList(target.getInstId(), listed, 99, ""), TaviErrorExceptionRequest);
    EXPECT_EQ(2u, listed.size());
}

TEST_F(ClientCallTest, ResourceReadReadsOneResource)
{
    TaviOutgoingRequest request;
    TaviResourceReadResult result;
    ASSERT_EQ(E_ok, caller.taviCallNoThrow.resource_read(request, target.getInstId(), result, 2));
    EXPECT_EQ((std::vector<uint64_t>{0x8000}), result.data);
    EXPECT_TRUE(result.strings.empty() && result.undefinedBits.empty() && result.error.empty());
    EXPECT_EQ((std::vector<std::string>{R"({"instId":3,"rscIds":[2]})"}),
              router.paramsOfCalls("resource_read", target.getInstId()));

    // The record now holds request and response: it is parsed as it stands,
    // whatever the arguments say, and nothing is sent.
    router.clearLog();
    TaviResourceReadResult again;
    ASSERT_EQ(E_ok, caller.taviCallNoThrow.resource_read(request, 77, again, 0));
    EXPECT_EQ((std::vector<uint64_t>{0x8000}), again.data);
    EXPECT_TRUE(router.log().empty());
}

TEST_F(ClientCallTest, ResourceReadSendsARequestBuiltByTheCaller)
{
    TaviOutgoingRequest request;
    request.beginRequest("resource_read", target.getInstId());
    request.params().member("rscIds").writeU64Array(std::vector<uint64_t>{0, 1});
    TaviResourceReadResult result;
    ASSERT_EQ(E_ok, caller.taviCallNoThrow.resource_read(request, 99, result, 3));
    EXPECT_EQ((std::vector<uint64_t>{1000, 5}), result.data);
}

TEST_F(ClientCallTest, ResourceReadFailuresAreCodesOrThrowAndKeepTheResult)
{
    TaviResourceReadResult result;
    result.data = {42};
    TaviOutgoingRequest request;
    EXPECT_EQ(E_unknown_resource_id, caller.taviCallNoThrow.resource_read(request, target.getInstId(), result, 99));
    EXPECT_EQ((std::vector<uint64_t>{42}), result.data);
    TaviOutgoingRequest second;
    EXPECT_THROW(caller.taviCallThrow.resource_read(second, target.getInstId(), result, 99), TaviErrorExceptionRequest);
    TaviOutgoingRequest third;
    EXPECT_EQ(E_unknown_instance_id, caller.taviCallNoThrow.resource_read(third, 40, result, 0));
    EXPECT_EQ((std::vector<uint64_t>{42}), result.data);
}

TEST_F(ClientCallTest, PluginLoadAsksTheGlobalInstanceAndReadsTheInstances)
{
    int32_t answerCode = 0;
    router.instance0Handler = [&answerCode](TaviIncomingRequest& request) {
        if (request.getMethodName() != "plugin_load")
            return false;
        if (answerCode != 0) {
            request.setErrorResponse(answerCode, "cannot load", std::string());
            return true;
        }
        TaviU64JsonWriter& w = request.beginResult();
        TaviU64JsonScope array = w.beginArray();
        {
            TaviU64JsonScope a = w.beginObject();
            a.member("instId").writeU64(4);
            a.member("instName").writeString("plugin.a");
        }
        array.incrementCount();
        {
            TaviU64JsonScope b = w.beginObject();
            b.member("instId").writeU64(5);
            b.member("instName").writeString("plugin.b");
            b.member("properties").writeValueMap({{"version", TaviValue("1.0")}});
        }
        array.incrementCount();
        array.endArray();
        return true;
    };
    std::vector<TaviInstanceInfo> loaded(3);
    ASSERT_EQ(E_ok, caller.taviCallNoThrow.plugin_load(loaded, "/opt/plugins/trace.so"));
    EXPECT_EQ((std::vector<std::string>{R"({"instId":0,"path":"/opt/plugins/trace.so"})"}),
              router.paramsOfCalls("plugin_load", 0));
    ASSERT_EQ(2u, loaded.size());
    EXPECT_EQ(4u, loaded[0].instId);
    EXPECT_EQ("plugin.a", loaded[0].instName);
    EXPECT_TRUE(loaded[0].properties.empty());
    EXPECT_EQ(5u, loaded[1].instId);
    EXPECT_EQ(TaviValue("1.0"), loaded[1].properties.at("version"));

    answerCode = E_error_loading_dso;
    EXPECT_EQ(E_error_loading_dso, caller.taviCallNoThrow.plugin_load(loaded, "/missing.so"));
    EXPECT_EQ(2u, loaded.size());
}

/// A plug-in instance that records what plugin_instantiate received and
/// answers `answer` (words of the result value), or `code` when not 0.
class FakePlugin
{
public:
    FakePlugin(TaviTestRouter& router, std::string const& name) : instance(&router, name, TaviInstance::THROW_ON_ERROR)
    {
        instance.registerFunction("plugin_instantiate", this, &FakePlugin::handleInstantiate, "{}", "Test");
    }

    TaviInstance instance;
    std::string answer;
    int32_t code = 0;

private:
    void handleInstantiate(TaviIncomingRequest& request)
    {
        if (code != 0) {
            request.setErrorResponse(code, "invalid", std::string());
        } else {
            const std::vector<uint64_t> words = jsonWords(answer);
            request.beginResult().appendWords(words.data(), words.size());
        }
        instance.sendResponse(request);
    }
};

TEST_F(ClientCallTest, PluginInstantiateSendsNameAndValuesAndReadsTheResult)
{
    FakePlugin plugin(router, "plugin.trace");
    plugin.answer = R"({"success":false,"errors":[{"code":"E_type_mismatch","message":"not a number",)"
                    R"("parameterName":"depth","severity":"error"},{"severity":"warning","code":"W1","message":"m"}]})";
    const TaviNameValueList values = {{"depth", TaviValue("deep")}, {"enabled", TaviValue::makeBool(true)}};
    TaviInstantiationResult result;
    result.success = true;
    result.errors.resize(4);

    ASSERT_EQ(E_ok,
              caller.taviCallNoThrow.plugin_instantiate(plugin.instance.getInstId(), result, values, "trace.one"));

    EXPECT_EQ((std::vector<std::string>{R"({"instId":4,"instName":"trace.one","paramValues":[{"name":"depth",)"
                                        R"("value":"deep"},{"name":"enabled","value":true}]})"}),
              router.paramsOfCalls("plugin_instantiate", plugin.instance.getInstId()));
    EXPECT_FALSE(result.success);
    ASSERT_EQ(2u, result.errors.size());
    EXPECT_EQ("error", result.errors[0].severity);
    EXPECT_EQ("E_type_mismatch", result.errors[0].code);
    EXPECT_EQ("not a number", result.errors[0].message);
    EXPECT_EQ("depth", result.errors[0].parameterName);
    EXPECT_EQ("warning", result.errors[1].severity);
    EXPECT_EQ("", result.errors[1].parameterName);

    plugin.code = E_invalid_plugin;
    EXPECT_EQ(E_invalid_plugin, caller.taviCallNoThrow.plugin_instantiate(plugin.instance.getInstId(), result, {}, ""));
    EXPECT_EQ(2u, result.errors.size());
}

TEST_F(ClientCallTest, MalformedResultsThrowFromEitherStubAndLeaveTheOutput)
{
    FakePlugin plugin(router, "plugin.bad");
    struct Case
    {
        char const* answer;
        char const* member;
    };
    const Case cases[] = {
        {R"({"errors":[]})", R"({name:"success"})"},
        {R"({"success":true})", R"({name:"errors"})"},
        {R"({"success":true,"errors":[{"code":"c","message":"m"}]})", R"({name:"severity"})"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.answer);
        plugin.answer = c.answer;
        TaviInstantiationResult result;
        result.errors.resize(1);
        try {
            caller.taviCallNoThrow.plugin_instantiate(plugin.instance.getInstId(), result, {}, "x");
            ADD_FAILURE() << "no exception";
        } catch (TaviErrorUnknownMember const& e) {
            EXPECT_EQ(c.member, e.getData());
        }
        EXPECT_EQ(1u, result.errors.size());
    }
}

/// readInstructionCounters over the fixture's target and fake instances
/// that the registry lists.
class InstructionCounterTest : public ClientCallTest
{
protected:
    void SetUp() override
    {
        ClientCallTest::SetUp();
        router.instance0Handler = [this](TaviIncomingRequest& request) {
            if (request.getMethodName() != "instanceRegistry_getList")
                return false;
            if (registryError != 0) {
                request.setErrorResponse(registryError, "no registry", std::string());
                return true;
            }
            TaviU64JsonWriter& w = request.beginResult();
            TaviU64JsonScope array = w.beginArray();
            for (uint64_t instId : listed) {
                TaviU64JsonScope object = w.beginObject();
                object.member("instId").writeU64(instId);
                object.member("instName").writeString(router.getInstanceName(instId));
                object.endObject();
                array.incrementCount();
            }
            array.endArray();
            return true;
        };
    }

    int32_t registryError = 0;
    std::vector<uint64_t> listed;
};

TEST_F(InstructionCounterTest, TotalsTheFirstCounterOfEveryInstance)
{
    // target (3): INSTRUCTIONS 1000 counts, CYCLES is never read.
    // failing (4): its first counter fails to read; its second is not tried.
    FakeResourceInstance failing(router, "test.failing");
    failing.addCounter("C0", TaviValue::makeBool(true), {7});
    failing.addCounter("C1", TaviValue::makeBool(true), {8});
    failing.failingReads = {0};
    // wrapping (5): a counter tagged by a number, near 2^64: the total wraps.
    FakeResourceInstance wrapping(router, "test.wrapping");
    wrapping.addCounter("UNTAGGED", TaviValue::makeBool(false), {1});
    wrapping.addCounter("BIG", TaviValue::makeU64(1), {~0ull - 499, 3});
    // empty (6): its counter answers no word.
    FakeResourceInstance empty(router, "test.empty");
    empty.addCounter("NONE", TaviValue("true"), {});
    // noGroup (7): resource_getList fails.
    FakeResourceInstance noGroup(router, "test.nogroup");
    noGroup.listError = E_unknown_resource_group;
    noGroup.addCounter("X", TaviValue::makeBool(true), {1000000});
    listed = {0,
              caller.getInstId(),
              target.getInstId(),
              failing.instance.getInstId(),
              wrapping.instance.getInstId(),
              empty.instance.getInstId(),
              noGroup.instance.getInstId()};

    // 1000 + (2^64 - 500), modulo 2^64.
    uint64_t count = 99;
    EXPECT_EQ(500u, readInstructionCounters(caller, &count));
    EXPECT_EQ(2u, count);

    EXPECT_EQ((std::vector<std::string>{R"({"instId":3,"group":"Simulation"})"}),
              router.paramsOfCalls("resource_getList", target.getInstId()));
    EXPECT_EQ((std::vector<std::string>{R"({"instId":3,"rscIds":[0]})"}),
              router.paramsOfCalls("resource_read", target.getInstId()));
    EXPECT_EQ((std::vector<uint64_t>{0}), failing.reads);
    EXPECT_EQ((std::vector<uint64_t>{1}), wrapping.reads);
    EXPECT_EQ((std::vector<uint64_t>{0}), empty.reads);
    EXPECT_TRUE(noGroup.reads.empty());
    EXPECT_EQ((std::vector<std::string>{R"({"instId":0})"}), router.paramsOfCalls("instanceRegistry_getList", 0));

    // Without a count output.
    EXPECT_EQ(500u, readInstructionCounters(caller));
}

TEST_F(InstructionCounterTest, WithoutTheInstanceListTheTotalIsZeroAndTheCountStays)
{
    registryError = E_unknown_instance_id;
    listed = {target.getInstId()};
    uint64_t count = 77;
    EXPECT_EQ(0u, readInstructionCounters(caller, &count));
    EXPECT_EQ(77u, count);
    EXPECT_TRUE(router.calls("resource_getList").empty());
}

TEST_F(InstructionCounterTest, AnInstanceWithoutCountersCountsNothing)
{
    listed = {caller.getInstId()};
    uint64_t count = 5;
    EXPECT_EQ(0u, readInstructionCounters(caller, &count));
    EXPECT_EQ(0u, count);
}

TEST_F(InstructionCounterTest, AMalformedResourceListThrows)
{
    FakeResourceInstance broken(router, "test.broken");
    broken.addCounter("C", TaviValue::makeBool(true), {1});
    listed = {broken.instance.getInstId()};
    // A list whose element lacks the mandatory "bitWidth".
    broken.instance.functionDecoder.unregisterFunction("resource_getList");
    struct Answer
    {
        TaviInstance* instance;
        void handle(TaviIncomingRequest& request)
        {
            const std::vector<uint64_t> words = jsonWords(R"([{"name":"C","cname":"C"}])");
            request.beginResult().appendWords(words.data(), words.size());
            instance->sendResponse(request);
        }
    } answer{&broken.instance};
    broken.instance.registerFunction("resource_getList", &answer, &Answer::handle, "{}", "Test");
    uint64_t count = 3;
    EXPECT_THROW(readInstructionCounters(caller, &count), TaviErrorUnknownMember);
    EXPECT_EQ(3u, count);
}

}  // namespace clientcall_test
}  // namespace
}  // namespace q0lyn
}  // namespace tavi
