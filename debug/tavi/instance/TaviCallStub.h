#ifndef DEBUG_TAVI_INSTANCE_TAVICALLSTUB_H
#define DEBUG_TAVI_INSTANCE_TAVICALLSTUB_H

#include "debug/tavi/TaviErrorCode.h"
#include "debug/tavi/TaviU64JsonKey.h"
#include "debug/tavi/TaviValue.h"
#include "debug/tavi/instance/TaviFunctionInfo.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tavi {
namespace q0lyn {

class TaviInstance;
class TaviOutgoingRequest;
struct TaviEventCounterMode;
struct TaviEventSourceInfo;
struct TaviPingResult;

/// Client-side calls of one instance: each stub builds one request (in the
/// request handed in, or in one of its own), sends it through its instance
/// (TaviInstance::sendRequest), waits for the response and reads the result.
/// Every stub returns the call's error code: 0 after success, the error
/// response's code, or E_not_connected for an instance without id. With the
/// throw-on-error flag an error response raises TaviErrorExceptionRequest
/// instead; a failed call of the other stub leaves the exception's full
/// description in the instance's lastError. Outputs are written only after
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

    TaviErrorCode simulationTime_get(uint64_t instId, uint64_t& ticks, uint64_t& tickHz, bool& running);
    /// On instance 0; the low 16 bits of `port` are the port.
    TaviErrorCode tcpServer_getPort(uint64_t& port);
    TaviErrorCode tcpServer_start(uint64_t minPort, uint64_t maxPort, uint64_t& port);
    /// Connection form: `port` is all ones when the answer has none.
    TaviErrorCode tcpServer_start(std::string const& connectionSpec, uint64_t& port);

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
