#include "Framework/tavi/instance/TaviEventStreamCallStub.h"

#include "Framework/tavi/TaviOutgoingRequest.h"
#include "Framework/tavi/instance/TaviCallStub.h"
#include "Framework/tavi/instance/TaviEventKeys.h"

namespace tavi {
namespace q0lyn {

TaviErrorCode TaviEventStreamCallStub::eventStream_flush(uint64_t instId, uint64_t esId)
{
    TaviOutgoingRequest request;
    request.beginRequest("eventStream_flush", instId);
    request.params().member(eventkey::kEsId).writeU64(esId);
    return stub_.call(request);
}

TaviErrorCode TaviEventStreamCallStub::eventStream_getCounter(uint64_t instId, uint64_t& counter, uint64_t esId)
{
    TaviOutgoingRequest request;
    request.beginRequest("eventStream_getCounter", instId);
    request.params().member(eventkey::kEsId).writeU64(esId);
    const TaviErrorCode code = stub_.call(request);
    if (code == E_ok)
        counter = request.getResultReader().readU64();
    return code;
}

TaviErrorCode TaviEventStreamCallStub::eventStream_getState(uint64_t instId, uint64_t esId, TaviValueMap& state)
{
    TaviOutgoingRequest request;
    request.beginRequest("eventStream_getState", instId);
    request.params().member(eventkey::kEsId).writeU64(esId);
    const TaviErrorCode code = stub_.call(request);
    if (code == E_ok) {
        TaviValueMap result;
        request.getResultReader().readValueMap(result);
        state.swap(result);
    }
    return code;
}

TaviErrorCode TaviEventStreamCallStub::eventStream_setOptions(uint64_t instId, uint64_t esId,
                                                              TaviValueMap const& options)
{
    TaviOutgoingRequest request;
    request.beginRequest("eventStream_setOptions", instId);
    request.params().member(eventkey::kEsId).writeU64(esId);
    request.params().addValueMapMember(eventkey::kOptions, options);
    return stub_.call(request);
}

TaviErrorCode TaviEventStreamCallStub::eventStream_setTraceRanges(TaviOutgoingRequest& request, uint64_t instId,
                                                                  uint64_t esId, std::vector<uint64_t> const& ranges,
                                                                  std::string const& aspect)
{
    if (request.getRequestWords().empty()) {
        request.beginRequest("eventStream_setTraceRanges", instId);
        request.params().member(eventkey::kEsId).writeU64(esId);
        request.params().member(eventkey::kRanges).writeU64Array(ranges);
        request.params().member(eventkey::kAspect).writeString(aspect);
    }
    return stub_.call(request);
}

}  // namespace q0lyn
}  // namespace tavi
