/*
 * Turns typed calls into requests: begin one with a method and a target instance, write the
 * parameters, send it through instance_, then read the result. A result is read only when send()
 * returns true; the code returned afterwards is normally the one stored in the request.
 * throwOnError_ goes to sendRequest with every call, so the same methods serve callers who want
 * exceptions and callers who check codes. Where a typed method accepts a request from the caller,
 * it fills it only while it has no words yet. An exception from a result reader is passed on to
 * the caller in either mode.
 */
#include "Framework/tavi/instance/TaviCallStub.h"

#include "Framework/tavi/TaviErrorException.h"
#include "Framework/tavi/TaviEventSourceInfo.h"
#include "Framework/tavi/TaviInstantiationResult.h"
#include "Framework/tavi/TaviOutgoingRequest.h"
#include "Framework/tavi/TaviProtocolRecords.h"
#include "Framework/tavi/TaviResourceInfo.h"
#include "Framework/tavi/TaviU64JsonReader.h"
#include "Framework/tavi/TaviU64JsonWriter.h"
#include "Framework/tavi/instance/Messages.h"
#include "Framework/tavi/instance/TaviInstance.h"
#include "Framework/tavi/instance/TaviInstanceCoreKeys.h"
#include "Framework/zg/support/OSProcess.h"
#include "Framework/zg/support/TypeName.h"

#include <typeinfo>

namespace tavi {
namespace q0lyn {

namespace {

// Meaningful only after the request was sent; the callers below read it last, so success and
// failure leave through the same return.
TaviErrorCode codeOf(TaviOutgoingRequest const& request)
{
    return static_cast<TaviErrorCode>(request.getErrorCode());
}

}  // namespace

namespace {
namespace clientcall {

// These four are method names for beginRequestWithKey; the keys in the next group name parameters
// inside a request.
constexpr TaviU64JsonKey kPluginLoad("plugin_load");
constexpr TaviU64JsonKey kPluginInstantiate("plugin_instantiate");
constexpr TaviU64JsonKey kResourceGetList("resource_getList");
constexpr TaviU64JsonKey kResourceRead("resource_read");

constexpr TaviU64JsonKey kPath("path");
constexpr TaviU64JsonKey kParamValues("paramValues");
constexpr TaviU64JsonKey kRscId("rscId");
constexpr TaviU64JsonKey kGroup("group");
constexpr TaviU64JsonKey kRscIds("rscIds");
constexpr TaviU64JsonKey kGetProperties("getProperties");
// Only the front part of a method name: the interface name is appended at run time, which is why
// this one is a plain string and not a key.
constexpr char const kGetCppInterface[] = "instance_getCppInterface";

}  // namespace clientcall
}  // namespace

// True means there is a result to read. On false the callers skip the result and report the
// request's code.
bool TaviCallStub::send(TaviOutgoingRequest& request)
{
    return instance_.sendRequest(request, throwOnError_);
}

// For requests the caller has built completely; the result, if one is wanted, stays in the request
// for the caller to read.
TaviErrorCode TaviCallStub::call(TaviOutgoingRequest& request)
{
    send(request);
    return codeOf(request);
}

// Shared by the calls that send a single number and expect no result, so the return value of
// send() is ignored and only the code counts.
TaviErrorCode TaviCallStub::callVoid(char const* method, uint64_t instId, TaviU64JsonKey const& member, uint64_t value)
{
    TaviOutgoingRequest request;
    request.beginRequest(method, instId);
    request.params().member(member).writeU64(value);
    send(request);
    return codeOf(request);
}

TaviErrorCode TaviCallStub::instance_ping2(TaviOutgoingRequest& request, uint64_t instId, TaviValue const* payload,
                                           uint64_t recursive, uint64_t nCalls, uint64_t seqNr, TaviPingResult& result)
{
    // A request that already holds words is sent as it stands. The payload and the number
    // arguments, and also `instId`, are then ignored.
    if (request.getRequestWords().empty()) {
        request.beginRequest("instance_ping2", instId);
        TaviU64JsonScope& params = request.params();
        if (payload != nullptr)
            params.member(corekey::kPayload).writeValue(*payload);
        // All ones stands for "not given" in these three numbers, so 0 remains a value that can be
        // sent.
        if (recursive != corekey::kAllOnes)
            params.member(corekey::kRecursive).writeU64(recursive);
        if (nCalls != corekey::kAllOnes)
            params.member(corekey::kNCalls).writeU64(nCalls);
        if (seqNr != corekey::kAllOnes)
            params.member(corekey::kSeqNr).writeU64(seqNr);
    }
    if (send(request)) {
        // Read into a local first: if the reader throws halfway, `result` still holds what the
        // caller had in it.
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
    // A null payload leaves the member out altogether instead of sending some empty value for it.
    if (payload != nullptr)
        request.params().member(corekey::kPayload).writeValue(*payload);
    if (send(request))
        request.getResultReader().readValue(result);
    return codeOf(request);
}

TaviErrorCode TaviCallStub::instance_getProperties(uint64_t instId, TaviValueMap& properties)
{
    TaviOutgoingRequest request;
    request.beginRequest("instance_getProperties", instId);
    if (send(request)) {
        // The map is replaced as a whole, and only after it was read completely; entries the
        // caller had in it do not survive a successful call.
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
    // An empty prefix is not sent, so the target sees a call without a filter argument.
    if (!prefix.empty())
        request.params().member(corekey::kPrefix).writeString(prefix);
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
    request.params().member(corekey::kName).writeString(name);
    // All ones means that no target was named; the member is left out and the receiver has to
    // decide. An id of 0 is sent like any other.
    if (targetInstId != corekey::kAllOnes)
        request.params().member(corekey::kTargetInstId).writeU64(targetInstId);
    send(request);
    return codeOf(request);
}

TaviErrorCode TaviCallStub::instance_unregisterProxyFunction(uint64_t instId, std::string const& name)
{
    TaviOutgoingRequest request;
    request.beginRequest("instance_unregisterProxyFunction", instId);
    request.params().member(corekey::kName).writeString(name);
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
    // `own` serves callers that pass no request. With a request from the caller, the answer and
    // its code can still be inspected there after the return.
    TaviOutgoingRequest& r = request != nullptr ? *request : own;
    // Only the event source and the `ecInstId` are written unconditionally. The others are left
    // out at their neutral value (null, empty, false or 0), so a call with `startVal` 0 looks the
    // same on the wire as one that never mentioned it. A request filled beforehand skips this
    // block, and its own words decide what is created.
    if (r.getRequestWords().empty()) {
        r.beginRequest("eventStream_create", instId);
        TaviU64JsonScope& params = r.params();
        params.member(corekey::kEvSrcId).writeU64(evSrcId);
        params.member(corekey::kEcInstId).writeU64(ecInstId);
        if (fields != nullptr)
            params.addStringArrayMember(corekey::kFields, *fields);
        if (!ecFunc.empty())
            params.member(corekey::kEcFunc).writeString(ecFunc);
        if (counter)
            params.member(corekey::kCounter).writeBool(true);
        if (startVal != 0)
            params.member(corekey::kStartVal).writeU64(startVal);
        if (counterMode != nullptr)
            params.member(corekey::kCounterMode).writeEventCounterMode(*counterMode);
        if (disable)
            params.member(corekey::kDisable).writeBool(true);
        if (syncEc)
            params.member(corekey::kSyncEc).writeBool(true);
        if (options != nullptr)
            params.addValueMapMember(corekey::kOptions, *options);
        if (minEsId != 0)
            params.member(corekey::kMinEsId).writeU64(minEsId);
        if (isProxy)
            params.member(corekey::kIsProxy).writeBool(true);
    }
    // `esId` changes only on success; after a failure it must not be taken for the id of a new
    // stream.
    if (send(r))
        esId = r.getResultReader().readU64();
    return codeOf(r);
}

TaviErrorCode TaviCallStub::eventStream_destroy(uint64_t instId, uint64_t esId)
{
    return callVoid("eventStream_destroy", instId, corekey::kEsId, esId);
}

TaviErrorCode TaviCallStub::eventStream_enable(uint64_t instId, uint64_t esId)
{
    return callVoid("eventStream_enable", instId, corekey::kEsId, esId);
}

TaviErrorCode TaviCallStub::eventStream_disable(uint64_t instId, uint64_t esId)
{
    return callVoid("eventStream_disable", instId, corekey::kEsId, esId);
}

TaviErrorCode TaviCallStub::eventStream_action(uint64_t instId, uint64_t esId, TaviBreakpointAction const& action)
{
    TaviOutgoingRequest request;
    request.beginRequest("eventStream_action", instId);
    request.params().member(corekey::kEsId).writeU64(esId);
    // Writes the key alone. The next call appends the value straight to the request's words, so
    // nothing may be written between the two, or the key would be paired with the wrong value.
    request.params().member(corekey::kAction);
    writeBreakpointAction(request.getRequestWords(), action);
    send(request);
    return codeOf(request);
}

TaviErrorCode TaviCallStub::event_getEventSource(uint64_t instId, std::string const& name, TaviEventSourceInfo& info)
{
    TaviOutgoingRequest request;
    request.beginRequest("event_getEventSource", instId);
    request.params().member(corekey::kName).writeString(name);
    if (send(request)) {
        // As with the other structured results, `info` is assigned only once the whole answer was
        // read.
        TaviEventSourceInfo answer;
        request.getResultReader().readEventSourceInfo(answer);
        info = std::move(answer);
    }
    return codeOf(request);
}

TaviErrorCode TaviCallStub::instanceRegistry_registerInstance(TaviOutgoingRequest& request, std::string const& instName,
                                                              uint64_t channelId, bool uniquify, TaviInstanceInfo& info)
{
    // On a request filled beforehand, `instName`, `channelId` and `uniquify` are ignored. The
    // handling of the caller id below applies in both cases.
    if (request.getRequestWords().empty()) {
        request.beginRequest("instanceRegistry_registerInstance", 0);
        request.params().member(corekey::kInstName).writeString(instName);
        request.params().member(corekey::kChannelId).writeU64(channelId);
        if (uniquify)
            request.params().member(corekey::kUniquify).writeBool(true);
    }
    // The registration is the one call made with caller id 0.
    instance_.setInstIdPart(0);
    // Caller id 0 is in force only for this call. Each way out replaces it: success with the
    // assigned id, an error code or an exception with kNoInstIdPart. A new exit added here has to
    // keep that up, or later requests would go out with id 0.
    try {
        if (send(request)) {
            TaviInstanceInfo answer;
            TaviU64JsonReader reader = request.getResultReader();
            TaviU64JsonObjectReader object = reader.readObject();
            answer.instId = object.readU64(corekey::kInstId);
            object.readString(corekey::kInstName, answer.instName);
            bool present = false;
            // Properties are optional in the answer; without them the map is set from the empty
            // default.
            object.readValueMapOrDefault(corekey::kProperties, answer.properties, present, TaviValueMap());
            // The instance id fills the upper 32 bits and leaves the lower 32 at zero: id 5
            // becomes 0x500000000. This comes after all members were read, so a malformed answer
            // ends in the catch block without an id having been set.
            instance_.setInstIdPart(answer.instId << 32);
            info = std::move(answer);
            return E_ok;
        }
    } catch (...) {
        // Also reached when the registry answered well but reading its answer threw.
        instance_.setInstIdPart(TaviInstance::kNoInstIdPart);
        throw;
    }
    instance_.setInstIdPart(TaviInstance::kNoInstIdPart);
    return codeOf(request);
}

// The call goes to instance 0, like the other registry calls; the instance to remove travels as a
// parameter.
TaviErrorCode TaviCallStub::instanceRegistry_unregisterInstance(uint64_t aInstId)
{
    return callVoid("instanceRegistry_unregisterInstance", 0, corekey::kAInstId, aInstId);
}

TaviErrorCode TaviCallStub::instanceRegistry_getInstanceInfoByName(TaviInstanceInfo& info, std::string const& instName)
{
    TaviOutgoingRequest request;
    request.beginRequest("instanceRegistry_getInstanceInfoByName", 0);
    request.params().member(corekey::kInstName).writeString(instName);
    if (send(request)) {
        TaviInstanceInfo answer;
        request.getResultReader().readInstanceInfo(answer);
        info = std::move(answer);
    }
    return codeOf(request);
}

// Fetches the list and, if properties are wanted, makes up for a registry that does not deliver
// them: it repeats the call without the argument if that was refused, then asks each instance for
// its properties. One call here can therefore become many requests.
TaviErrorCode TaviCallStub::instanceRegistry_getListWithRequest(TaviOutgoingRequest& request,
                                                                std::vector<TaviInstanceInfo>& instances,
                                                                std::string const& prefix, bool getProperties)
{
    // Cleared before anything is sent, so a failed call does not leave the entries of an earlier
    // list behind.
    instances.clear();
    // For a request filled beforehand, `getProperties` should match what its words ask for, since
    // the flag still steers the fallback below.
    if (request.getRequestWords().empty()) {
        request.beginRequest("instanceRegistry_getList", 0);
        if (!prefix.empty())
            request.params().member(corekey::kPrefix).writeString(prefix);
        if (getProperties)
            request.params().member(clientcall::kGetProperties).writeBool(true);
    }
    bool answered;
    try {
        answered = send(request);
    } catch (TaviErrorException const& e) {
        // A registry that does not know getProperties is asked again below,
        // also through the throwing stub.
        if (!getProperties || e.getErrorCode() != E_unsupported_argument_name)
            throw;
        answered = false;
    }
    if (answered)
        request.getResultReader().readInstanceInfoList(instances);
    // Taken from the request even after the catch block above, so the fallback relies on
    // sendRequest having stored the error in the request before it threw.
    TaviErrorCode code = codeOf(request);
    if (!getProperties)
        return code;
    // The second attempt passes false for getProperties and so returns before this point, which
    // limits the recursion to one level. It uses a fresh request because the first one already has
    // words and would be sent again unchanged; the caller's `request` keeps the refused answer.
    if (code == E_unsupported_argument_name) {
        TaviOutgoingRequest plain;
        code = instanceRegistry_getListWithRequest(plain, instances, prefix, false);
        if (code != E_ok)
            return code;
    } else if (code != E_ok || instances.empty() || !instances.front().properties.empty()) {
        return code;
    }
    // Reached after the plain retry, or when the first entry came back without properties. Only
    // that first entry is looked at: if it has properties, the registry is taken to have filled in
    // the whole list. Otherwise a list of 3 instances costs 3 further calls, and the first that
    // fails ends the loop, leaving `instances` with the properties gathered so far.
    for (TaviInstanceInfo& info : instances) {
        code = instance_getProperties(info.instId, info.properties);
        if (code != E_ok)
            return code;
    }
    return E_ok;
}

TaviErrorCode TaviCallStub::instanceRegistry_getList(std::vector<TaviInstanceInfo>& instances,
                                                     std::string const& prefix, bool getProperties)
{
    TaviOutgoingRequest request;
    return instanceRegistry_getListWithRequest(request, instances, prefix, getProperties);
}

TaviErrorCode TaviCallStub::instance_getCppInterface(TaviOutgoingRequest& request, uint64_t instId,
                                                     TaviCppInterfacePointer& pointer, std::string const& interfaceName)
{
    // The method name is put together from the prefix and `interfaceName`, so each interface is a
    // method of its own; an unknown one fails like any unknown method.
    if (request.getRequestWords().empty())
        request.beginCallByName(clientcall::kGetCppInterface + interfaceName, instId);
    if (send(request)) {
        TaviCppInterfacePointer answer;
        request.getResultReader().readCppInterfacePointer(answer);
        pointer = std::move(answer);
    }
    return codeOf(request);
}

TaviErrorCode TaviCallStub::getCppInterfaceTaviInstance(uint64_t instId, TaviInstance*& instance)
{
    // Set first, so that every failure, including a thrown one, leaves the caller with a null
    // pointer.
    instance = nullptr;
    TaviOutgoingRequest request;
    TaviCppInterfacePointer pointer;
    const TaviErrorCode code = instance_getCppInterface(request, instId, pointer, msg::kCppInterfaceTaviInstance);
    if (code != E_ok)
        return code;
    // An address means something only inside the process that published it
    // and only to code that agrees on the class; an answer that crossed a
    // connection is never trusted, whatever it claims.
    std::type_info const& type = typeid(TaviInstance);
    // Name, hash and size compare the class as both sides compiled it; the process id ties the
    // address to this address space. One difference is enough to refuse. E_not_compatible is
    // returned, not thrown, even when throwOnError_ is set, so callers have to check the code in
    // both modes.
    if (request.isResponseFromPeer() || pointer.typeIdName != zg::undecoratedTypeName(type) ||
        pointer.typeIdHashCode != static_cast<uint64_t>(type.hash_code()) || pointer.sizeOf != sizeof(TaviInstance) ||
        pointer.pid != static_cast<uint64_t>(os_get_process_id()))
        return E_not_compatible;
    // NOLINTNEXTLINE(performance-no-int-to-ptr): the protocol carries the address as a word
    instance = reinterpret_cast<TaviInstance*>(static_cast<uintptr_t>(pointer.pointer));
    return E_ok;
}

TaviErrorCode TaviCallStub::simulationTime_get(uint64_t instId, uint64_t& ticks, uint64_t& tickHz, bool& running)
{
    TaviOutgoingRequest request;
    request.beginRequest("simulationTime_get", instId);
    if (send(request)) {
        TaviU64JsonReader reader = request.getResultReader();
        TaviU64JsonObjectReader object = reader.readObject();
        // All three members are read before one is assigned, so an exception from a reader cannot
        // leave new ticks beside an old frequency.
        const uint64_t t = object.readU64(corekey::kTicks);
        const uint64_t hz = object.readU64(corekey::kTickHz);
        bool const run = object.readBool(corekey::kRunning);
        ticks = t;
        tickHz = hz;
        running = run;
    }
    return codeOf(request);
}

// The server calls address instance 0. `port` keeps its value when the call fails.
TaviErrorCode TaviCallStub::tcpServer_getPort(uint64_t& port)
{
    TaviOutgoingRequest request;
    request.beginRequest("tcpServer_getPort", 0);
    if (send(request))
        port = request.getResultReader().readU64();
    return codeOf(request);
}

// This form sends a port range and expects a bare number as the result, unlike the overload below,
// which calls the same method.
TaviErrorCode TaviCallStub::tcpServer_start(uint64_t minPort, uint64_t maxPort, uint64_t& port)
{
    TaviOutgoingRequest request;
    request.beginRequest("tcpServer_start", 0);
    request.params().member(corekey::kMinPort).writeU64(minPort);
    request.params().member(corekey::kMaxPort).writeU64(maxPort);
    if (send(request))
        port = request.getResultReader().readU64();
    return codeOf(request);
}

TaviErrorCode TaviCallStub::tcpServer_start(std::string const& connectionSpec, uint64_t& port)
{
    TaviOutgoingRequest request;
    request.beginRequest("tcpServer_start", 0);
    request.params().member(corekey::kConnectionSpec).writeString(connectionSpec);
    if (send(request)) {
        TaviU64JsonReader reader = request.getResultReader();
        TaviU64JsonObjectReader object = reader.readObject();
        // Here the result is an object whose port may be absent, in which case the caller gets all
        // ones. Check for that value before using `port`, even after E_ok.
        uint64_t answer = corekey::kAllOnes;
        bool present = false;
        object.readU64OrDefault(corekey::kPort, answer, present, corekey::kAllOnes);
        port = answer;
    }
    return codeOf(request);
}

TaviErrorCode TaviCallStub::plugin_load(std::vector<TaviInstanceInfo>& instances, std::string const& path)
{
    TaviOutgoingRequest request;
    request.beginRequestWithKey(clientcall::kPluginLoad, 0);
    request.params().member(clientcall::kPath).writeString(path);
    if (send(request)) {
        // The caller's list is replaced, not extended, by what the answer names.
        std::vector<TaviInstanceInfo> answer;
        request.getResultReader().readInstanceInfoList(answer);
        instances = std::move(answer);
    }
    return codeOf(request);
}

TaviErrorCode TaviCallStub::plugin_instantiate(uint64_t instId, TaviInstantiationResult& result,
                                               TaviNameValueList const& paramValues, std::string const& instName)
{
    TaviOutgoingRequest request;
    request.beginRequestWithKey(clientcall::kPluginInstantiate, instId);
    // The name is sent even when it is empty, in contrast to the optional strings of other calls.
    request.params().member(corekey::kInstName).writeString(instName);
    request.params().member(clientcall::kParamValues).writeNameValueList(paramValues);
    if (send(request)) {
        TaviInstantiationResult answer;
        request.getResultReader().readInstantiationResult(answer);
        result = std::move(answer);
    }
    return codeOf(request);
}

TaviErrorCode TaviCallStub::resource_getList(uint64_t instId, std::vector<TaviResourceInfo>& resources, uint64_t rscId,
                                             std::string const& group)
{
    TaviOutgoingRequest request;
    request.beginRequestWithKey(clientcall::kResourceGetList, instId);
    // Two independent filters: all ones for `rscId` and an empty `group` each leave their member
    // out, and with neither set the request carries no parameters.
    if (rscId != corekey::kAllOnes)
        request.params().member(clientcall::kRscId).writeU64(rscId);
    if (!group.empty())
        request.params().member(clientcall::kGroup).writeString(group);
    if (send(request)) {
        std::vector<TaviResourceInfo> answer;
        request.getResultReader().readResourceInfoList(answer);
        resources = std::move(answer);
    }
    return codeOf(request);
}

TaviErrorCode TaviCallStub::resource_read(TaviOutgoingRequest& request, uint64_t instId, TaviResourceReadResult& result,
                                          uint64_t rscId)
{
    if (request.getRequestWords().empty()) {
        request.beginRequestWithKey(clientcall::kResourceRead, instId);
        // The method takes an array of ids, so the single id goes out as an array of one. To read
        // several resources at once, fill the request beforehand; `rscId` is then ignored.
        request.params().member(clientcall::kRscIds).writeU64Array(&rscId, 1);
    }
    if (send(request)) {
        TaviResourceReadResult answer;
        request.getResultReader().readResourceReadResult(answer);
        result = std::move(answer);
    }
    return codeOf(request);
}

}  // namespace q0lyn
}  // namespace tavi
