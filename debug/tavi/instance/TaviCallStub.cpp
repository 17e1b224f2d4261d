#include "debug/tavi/instance/TaviCallStub.h"

#include "debug/tavi/TaviErrorException.h"
#include "debug/tavi/TaviEventSourceInfo.h"
#include "debug/tavi/TaviOutgoingRequest.h"
#include "debug/tavi/TaviProtocolRecords.h"
#include "debug/tavi/TaviU64JsonReader.h"
#include "debug/tavi/TaviU64JsonWriter.h"
#include "debug/tavi/instance/TaviInstance.h"

namespace tavi {
namespace q0lyn {

namespace {

constexpr TaviU64JsonKey kAction("action");
constexpr TaviU64JsonKey kAInstId("aInstId");
constexpr TaviU64JsonKey kChannelId("channelId");
constexpr TaviU64JsonKey kConnectionSpec("connectionSpec");
constexpr TaviU64JsonKey kCounter("counter");
constexpr TaviU64JsonKey kCounterMode("counterMode");
constexpr TaviU64JsonKey kDisable("disable");
constexpr TaviU64JsonKey kEcFunc("ecFunc");
constexpr TaviU64JsonKey kEcInstId("ecInstId");
constexpr TaviU64JsonKey kEsId("esId");
constexpr TaviU64JsonKey kEvSrcId("evSrcId");
constexpr TaviU64JsonKey kFields("fields");
constexpr TaviU64JsonKey kInstId("instId");
constexpr TaviU64JsonKey kInstName("instName");
constexpr TaviU64JsonKey kIsProxy("isProxy");
constexpr TaviU64JsonKey kMaxPort("maxPort");
constexpr TaviU64JsonKey kMinEsId("minEsId");
constexpr TaviU64JsonKey kMinPort("minPort");
constexpr TaviU64JsonKey kName("name");
constexpr TaviU64JsonKey kNCalls("nCalls");
constexpr TaviU64JsonKey kOptions("options");
constexpr TaviU64JsonKey kPayload("payload");
constexpr TaviU64JsonKey kPort("port");
constexpr TaviU64JsonKey kPrefix("prefix");
constexpr TaviU64JsonKey kProperties("properties");
constexpr TaviU64JsonKey kRecursive("recursive");
constexpr TaviU64JsonKey kRunning("running");
constexpr TaviU64JsonKey kSeqNr("seqNr");
constexpr TaviU64JsonKey kStartVal("startVal");
constexpr TaviU64JsonKey kSyncEc("syncEc");
constexpr TaviU64JsonKey kTargetInstId("targetInstId");
constexpr TaviU64JsonKey kTickHz("tickHz");
constexpr TaviU64JsonKey kTicks("ticks");
constexpr TaviU64JsonKey kUniquify("uniquify");

constexpr uint64_t kAllOnes = ~0ull;

TaviErrorCode codeOf(TaviOutgoingRequest const& request)
{
    return static_cast<TaviErrorCode>(request.getErrorCode());
}

}  // namespace

bool TaviCallStub::send(TaviOutgoingRequest& request)
{
    return instance_.sendRequest(request, throwOnError_);
}

TaviErrorCode TaviCallStub::call(TaviOutgoingRequest& request)
{
    send(request);
    return codeOf(request);
}

TaviErrorCode TaviCallStub::callVoid(char const* method, uint64_t instId, char const* member, uint64_t value)
{
    TaviOutgoingRequest request;
    request.beginRequest(method, instId);
    if (member != nullptr)
        request.params().member(TaviU64JsonKey(member)).writeU64(value);
    send(request);
    return codeOf(request);
}

TaviErrorCode TaviCallStub::instance_ping2(TaviOutgoingRequest& request, uint64_t instId, TaviValue const* payload,
                                           uint64_t recursive, uint64_t nCalls, uint64_t seqNr, TaviPingResult& result)
{
    if (request.getRequestWords().empty()) {
        request.beginRequest("instance_ping2", instId);
        TaviU64JsonScope& params = request.params();
        if (payload != nullptr)
            params.member(kPayload).writeValue(*payload);
        if (recursive != kAllOnes)
            params.member(kRecursive).writeU64(recursive);
        if (nCalls != kAllOnes)
            params.member(kNCalls).writeU64(nCalls);
        if (seqNr != kAllOnes)
            params.member(kSeqNr).writeU64(seqNr);
    }
    if (send(request)) {
        TaviPingResult answer;
        request.getResultReader().readPingResult(answer);
        result = std::move(answer);
    }
    return codeOf(request);
}

TaviErrorCode TaviCallStub::instance_ping(uint64_t instId, TaviValue const* payload, TaviValue& result)
{
    TaviOutgoingRequest request;
    request.beginRequest("instance_ping", instId);
    if (payload != nullptr)
        request.params().member(kPayload).writeValue(*payload);
    if (send(request))
        request.getResultReader().readValue(result);
    return codeOf(request);
}

TaviErrorCode TaviCallStub::instance_getProperties(uint64_t instId, TaviValueMap& properties)
{
    TaviOutgoingRequest request;
    request.beginRequest("instance_getProperties", instId);
    if (send(request)) {
        TaviValueMap answer;
        request.getResultReader().readValueMap(answer);
        properties = std::move(answer);
    }
    return codeOf(request);
}

TaviErrorCode TaviCallStub::instance_getFunctionInfo(uint64_t instId, TaviFunctionInfoMap& functions,
                                                     std::string const& prefix)
{
    TaviOutgoingRequest request;
    request.beginRequest("instance_getFunctionInfo", instId);
    if (!prefix.empty())
        request.params().member(kPrefix).writeString(prefix);
    if (send(request)) {
        TaviFunctionInfoMap answer;
        TaviU64JsonReader reader = request.getResultReader();
        readFunctionInfoMap(reader, answer);
        functions = std::move(answer);
    }
    return codeOf(request);
}

TaviErrorCode TaviCallStub::instance_registerProxyFunction(uint64_t instId, std::string const& name,
                                                           uint64_t targetInstId)
{
    TaviOutgoingRequest request;
    request.beginRequest("instance_registerProxyFunction", instId);
    request.params().member(kName).writeString(name);
    if (targetInstId != kAllOnes)
        request.params().member(kTargetInstId).writeU64(targetInstId);
    send(request);
    return codeOf(request);
}

TaviErrorCode TaviCallStub::instance_unregisterProxyFunction(uint64_t instId, std::string const& name)
{
    TaviOutgoingRequest request;
    request.beginRequest("instance_unregisterProxyFunction", instId);
    request.params().member(kName).writeString(name);
    send(request);
    return codeOf(request);
}

TaviErrorCode TaviCallStub::eventStream_create(uint64_t instId, uint64_t evSrcId, uint64_t ecInstId,
                                               std::vector<std::string> const* fields, std::string const& ecFunc,
                                               bool counter, uint64_t startVal, TaviEventCounterMode const* counterMode,
                                               bool disable, bool syncEc, TaviValueMap const* options, uint64_t minEsId,
                                               bool isProxy, uint64_t& esId, TaviOutgoingRequest* request)
{
    TaviOutgoingRequest own;
    TaviOutgoingRequest& r = request != nullptr ? *request : own;
    if (r.getRequestWords().empty()) {
        r.beginRequest("eventStream_create", instId);
        TaviU64JsonScope& params = r.params();
        params.member(kEvSrcId).writeU64(evSrcId);
        params.member(kEcInstId).writeU64(ecInstId);
        if (fields != nullptr)
            params.addStringArrayMember(kFields, *fields);
        if (!ecFunc.empty())
            params.member(kEcFunc).writeString(ecFunc);
        if (counter)
            params.member(kCounter).writeBool(true);
        if (startVal != 0)
            params.member(kStartVal).writeU64(startVal);
        if (counterMode != nullptr)
            params.member(kCounterMode).writeEventCounterMode(*counterMode);
        if (disable)
            params.member(kDisable).writeBool(true);
        if (syncEc)
            params.member(kSyncEc).writeBool(true);
        if (options != nullptr)
            params.addValueMapMember(kOptions, *options);
        if (minEsId != 0)
            params.member(kMinEsId).writeU64(minEsId);
        if (isProxy)
            params.member(kIsProxy).writeBool(true);
    }
    if (send(r))
        esId = r.getResultReader().readU64();
    return codeOf(r);
}

TaviErrorCode TaviCallStub::eventStream_destroy(uint64_t instId, uint64_t esId)
{
    return callVoid("eventStream_destroy", instId, "esId", esId);
}

TaviErrorCode TaviCallStub::eventStream_enable(uint64_t instId, uint64_t esId)
{
    return callVoid("eventStream_enable", instId, "esId", esId);
}

TaviErrorCode TaviCallStub::eventStream_disable(uint64_t instId, uint64_t esId)
{
    return callVoid("eventStream_disable", instId, "esId", esId);
}

TaviErrorCode TaviCallStub::eventStream_action(uint64_t instId, uint64_t esId, TaviBreakpointAction const& action)
{
    TaviOutgoingRequest request;
    request.beginRequest("eventStream_action", instId);
    request.params().member(kEsId).writeU64(esId);
    request.params().member(kAction);
    writeBreakpointAction(request.getRequestWords(), action);
    send(request);
    return codeOf(request);
}

TaviErrorCode TaviCallStub::event_getEventSource(uint64_t instId, std::string const& name, TaviEventSourceInfo& info)
{
    TaviOutgoingRequest request;
    request.beginRequest("event_getEventSource", instId);
    request.params().member(kName).writeString(name);
    if (send(request)) {
        TaviEventSourceInfo answer;
        request.getResultReader().readEventSourceInfo(answer);
        info = std::move(answer);
    }
    return codeOf(request);
}

TaviErrorCode TaviCallStub::instanceRegistry_registerInstance(TaviOutgoingRequest& request, std::string const& instName,
                                                              uint64_t channelId, bool uniquify, TaviInstanceInfo& info)
{
    if (request.getRequestWords().empty()) {
        request.beginRequest("instanceRegistry_registerInstance", 0);
        request.params().member(kInstName).writeString(instName);
        request.params().member(kChannelId).writeU64(channelId);
        if (uniquify)
            request.params().member(kUniquify).writeBool(true);
    }
    // The registration is the one call made with caller id 0.
    instance_.setInstIdPart(0);
    try {
        if (send(request)) {
            TaviInstanceInfo answer;
            TaviU64JsonReader reader = request.getResultReader();
            TaviU64JsonObjectReader object = reader.readObject();
            answer.instId = object.readU64(kInstId);
            object.readString(kInstName, answer.instName);
            bool present = false;
            object.readValueMapOrDefault(kProperties, answer.properties, present, TaviValueMap());
            instance_.setInstIdPart(answer.instId << 32);
            info = std::move(answer);
            return E_ok;
        }
    } catch (...) {
        instance_.setInstIdPart(TaviInstance::kNoInstIdPart);
        throw;
    }
    instance_.setInstIdPart(TaviInstance::kNoInstIdPart);
    return codeOf(request);
}

TaviErrorCode TaviCallStub::instanceRegistry_unregisterInstance(uint64_t aInstId)
{
    return callVoid("instanceRegistry_unregisterInstance", 0, "aInstId", aInstId);
}

TaviErrorCode TaviCallStub::simulationTime_get(uint64_t instId, uint64_t& ticks, uint64_t& tickHz, bool& running)
{
    TaviOutgoingRequest request;
    request.beginRequest("simulationTime_get", instId);
    if (send(request)) {
        TaviU64JsonReader reader = request.getResultReader();
        TaviU64JsonObjectReader object = reader.readObject();
        const uint64_t t = object.readU64(kTicks);
        const uint64_t hz = object.readU64(kTickHz);
        bool const run = object.readBool(kRunning);
        ticks = t;
        tickHz = hz;
        running = run;
    }
    return codeOf(request);
}

TaviErrorCode TaviCallStub::tcpServer_getPort(uint64_t& port)
{
    TaviOutgoingRequest request;
    request.beginRequest("tcpServer_getPort", 0);
    if (send(request))
        port = request.getResultReader().readU64();
    return codeOf(request);
}

TaviErrorCode TaviCallStub::tcpServer_start(uint64_t minPort, uint64_t maxPort, uint64_t& port)
{
    TaviOutgoingRequest request;
    request.beginRequest("tcpServer_start", 0);
    request.params().member(kMinPort).writeU64(minPort);
    request.params().member(kMaxPort).writeU64(maxPort);
    if (send(request))
        port = request.getResultReader().readU64();
    return codeOf(request);
}

TaviErrorCode TaviCallStub::tcpServer_start(std::string const& connectionSpec, uint64_t& port)
{
    TaviOutgoingRequest request;
    request.beginRequest("tcpServer_start", 0);
    request.params().member(kConnectionSpec).writeString(connectionSpec);
    if (send(request)) {
        TaviU64JsonReader reader = request.getResultReader();
        TaviU64JsonObjectReader object = reader.readObject();
        uint64_t answer = kAllOnes;
        bool present = false;
        object.readU64OrDefault(kPort, answer, present, kAllOnes);
        port = answer;
    }
    return codeOf(request);
}

}  // namespace q0lyn
}  // namespace tavi
