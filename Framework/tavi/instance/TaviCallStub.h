#ifndef FRAMEWORK_TAVI_INSTANCE_TAVICALLSTUB_H
#define FRAMEWORK_TAVI_INSTANCE_TAVICALLSTUB_H

#include "Framework/tavi/TaviErrorCode.h"
#include "Framework/tavi/TaviU64JsonKey.h"
#include "Framework/tavi/TaviValue.h"
#include "Framework/tavi/instance/TaviFunctionInfo.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tavi {
namespace q0lyn {

class TaviInstance;
class TaviOutgoingRequest;
struct TaviCppInterfacePointer;
struct TaviEventCounterMode;
struct TaviEventSourceInfo;
struct TaviInstantiationResult;
struct TaviPingResult;
struct TaviResourceInfo;
struct TaviResourceReadResult;

/// Client-side calls of one instance: each stub builds one request (in the
/// request handed in, or in one of its own), sends it through its instance
/// (TaviInstance::sendRequest), waits for the response and reads the result.
/// Every stub returns the call's error code: 0 after success, the error
/// response's code, or E_not_connected for an instance without id. With the
/// throw-on-error flag an error response raises TaviErrorExceptionRequest
/// instead; a failed call of the other stub leaves the exception's full
/// description in the instance's lastError() for the calling thread. Outputs are written only after
/// success; a result of the wrong form raises the reader's exception from
/// either stub. A request handed in whose words are not empty is sent as it
/// is. Any thread may call; the stub holds no state of its own.
class TaviCallStub
{
public:
    TaviCallStub(TaviInstance& instance, bool throwOnError) : instance_(instance), throwOnError_(throwOnError) {}
    TaviCallStub(TaviCallStub const&) = delete;
    TaviCallStub& operator=(TaviCallStub const&) = delete;

    bool throwsOnError() const { return throwOnError_; }
    TaviInstance& getInstance() const { return instance_; }

    /// Sends a request built by the caller (TaviOutgoingRequest::beginRequest
    /// and params members) and parses its response; returns the error code.
    /// Stubs of further functions are written on top of it.
    TaviErrorCode call(TaviOutgoingRequest& request);

    /// payload when given; recursive, nCalls and seqNr each when not all ones.
    TaviErrorCode instance_ping2(TaviOutgoingRequest& request, uint64_t instId, TaviValue const* payload,
                                 uint64_t recursive, uint64_t nCalls, uint64_t seqNr, TaviPingResult& result);
    /// instance_ping: the payload when given; the answered value into `result`.
    TaviErrorCode instance_ping(uint64_t instId, TaviValue const* payload, TaviValue& result);
    TaviErrorCode instance_getProperties(uint64_t instId, TaviValueMap& properties);
    /// "prefix" only when not empty.
    TaviErrorCode instance_getFunctionInfo(uint64_t instId, TaviFunctionInfoMap& functions, std::string const& prefix);
    /// "targetInstId" only when not all ones.
    TaviErrorCode instance_registerProxyFunction(uint64_t instId, std::string const& name, uint64_t targetInstId);
    TaviErrorCode instance_unregisterProxyFunction(uint64_t instId, std::string const& name);

    /// evSrcId and ecInstId always; fields when given; ecFunc when not empty;
    /// counter when set; startVal when not 0; counterMode (its true members)
    /// when given; disable, syncEc when set; options when given; minEsId when
    /// not 0; isProxy when set. Uses `request` when given, else one of its own.
    TaviErrorCode eventStream_create(uint64_t instId, uint64_t evSrcId, uint64_t ecInstId,
                                     std::vector<std::string> const* fields, std::string const& ecFunc, bool counter,
                                     uint64_t startVal, TaviEventCounterMode const* counterMode, bool disable,
                                     bool syncEc, TaviValueMap const* options, uint64_t minEsId, bool isProxy,
                                     uint64_t& esId, TaviOutgoingRequest* request = nullptr);
    TaviErrorCode eventStream_destroy(uint64_t instId, uint64_t esId);
    TaviErrorCode eventStream_enable(uint64_t instId, uint64_t esId);
    TaviErrorCode eventStream_disable(uint64_t instId, uint64_t esId);
    TaviErrorCode eventStream_action(uint64_t instId, uint64_t esId, TaviBreakpointAction const& action);
    TaviErrorCode event_getEventSource(uint64_t instId, std::string const& name, TaviEventSourceInfo& info);

    /// On instance 0. Sets the instance's request-id part to 0 for the call
    /// and afterwards to the returned instId (upper 32 bits), or back to "no
    /// id" when the call failed. uniquify only when set.
    TaviErrorCode instanceRegistry_registerInstance(TaviOutgoingRequest& request, std::string const& instName,
                                                    uint64_t channelId, bool uniquify, TaviInstanceInfo& info);
    TaviErrorCode instanceRegistry_unregisterInstance(uint64_t aInstId);
    /// On instance 0: the record of the instance registered as `instName`.
    TaviErrorCode instanceRegistry_getInstanceInfoByName(TaviInstanceInfo& info, std::string const& instName);
    /// On instance 0: the instances whose names begin with `prefix`
    /// ("prefix" only when not empty), replacing the contents of `instances`
    /// (emptied first). With `getProperties` each record also carries its
    /// instance's properties: asked of the registry ("getProperties": true),
    /// and, from a registry that refuses the argument with
    /// E_unsupported_argument_name or answers without properties, fetched
    /// one instance at a time; the first of those calls that fails ends the
    /// call with its code. Builds the call in `request` only when it holds
    /// no request words yet.
    TaviErrorCode instanceRegistry_getListWithRequest(TaviOutgoingRequest& request,
                                                      std::vector<TaviInstanceInfo>& instances,
                                                      std::string const& prefix, bool getProperties);
    /// instanceRegistry_getListWithRequest in a request of its own.
    TaviErrorCode instanceRegistry_getList(std::vector<TaviInstanceInfo>& instances, std::string const& prefix,
                                           bool getProperties);

    /// Calls "instance_getCppInterface" + `interfaceName` on `instId`. The
    /// record is only meaningful to a caller in the publishing process; see
    /// getCppInterfaceTaviInstance for the checks a user must make. Builds
    /// the call in `request` only when it holds no request words yet.
    TaviErrorCode instance_getCppInterface(TaviOutgoingRequest& request, uint64_t instId,
                                           TaviCppInterfacePointer& pointer, std::string const& interfaceName);
    /// The TaviInstance object behind the in-process instance `instId`.
    /// `instance` is cleared first and set only when the answer came from
    /// this process (not over a connection) and names this build's
    /// TaviInstance (type name, type hash and size) in this process (pid);
    /// otherwise E_not_compatible. Errors of the call itself are returned
    /// (or thrown) as for every stub.
    TaviErrorCode getCppInterfaceTaviInstance(uint64_t instId, TaviInstance*& instance);

    TaviErrorCode simulationTime_get(uint64_t instId, uint64_t& ticks, uint64_t& tickHz, bool& running);
    /// On instance 0; the low 16 bits of `port` are the port.
    TaviErrorCode tcpServer_getPort(uint64_t& port);
    TaviErrorCode tcpServer_start(uint64_t minPort, uint64_t maxPort, uint64_t& port);
    /// Connection form: `port` is all ones when the answer has none.
    TaviErrorCode tcpServer_start(std::string const& connectionSpec, uint64_t& port);

    /// On instance 0: loads the plug-in at `path`; `instances` receives the
    /// instances it registered.
    TaviErrorCode plugin_load(std::vector<TaviInstanceInfo>& instances, std::string const& path);
    /// Instantiates the plug-in instance `instId` as `instName` with the
    /// parameter values given (sent as an array of {name, value}).
    TaviErrorCode plugin_instantiate(uint64_t instId, TaviInstantiationResult& result,
                                     TaviNameValueList const& paramValues, std::string const& instName);
    /// "rscId" only when not all ones, "group" only when not empty.
    /// `resources` takes the length of the answered list.
    TaviErrorCode resource_getList(uint64_t instId, std::vector<TaviResourceInfo>& resources, uint64_t rscId,
                                   std::string const& group);
    /// Reads the one resource `rscId` ("rscIds" holds it alone). Builds the
    /// call in `request` only when it holds no request words yet.
    TaviErrorCode resource_read(TaviOutgoingRequest& request, uint64_t instId, TaviResourceReadResult& result,
                                uint64_t rscId);

private:
    /// Sends and, after success, returns true so that the caller reads the result.
    bool send(TaviOutgoingRequest& request);
    /// Calls `method` with one NumberU64 member after instId; no result.
    TaviErrorCode callVoid(char const* method, uint64_t instId, TaviU64JsonKey const& member, uint64_t value);

    TaviInstance& instance_;
    bool throwOnError_;
};

}  // namespace q0lyn
}  // namespace tavi

#endif
