// Proxy event sources of the event add-on: registration, proxy streams and
// the forwarding of stream calls to the instance that implements a source.
#include "Framework/tavi/TaviErrorException.h"
#include "Framework/tavi/TaviIncomingRequest.h"
#include "Framework/tavi/TaviOutgoingRequest.h"
#include "Framework/tavi/TaviU64JsonWriter.h"
#include "Framework/tavi/instance/EventStream.h"
#include "Framework/tavi/instance/Messages.h"
#include "Framework/tavi/instance/TaviCallStub.h"
#include "Framework/tavi/instance/TaviEventArguments.h"
#include "Framework/tavi/instance/TaviEventKeys.h"
#include "Framework/tavi/instance/TaviEventStream.h"
#include "Framework/tavi/instance/TaviEventStreamCallStub.h"
#include "Framework/tavi/instance/TaviFunctionInfo.h"
#include "Framework/tavi/instance/TaviInstance.h"
#include "Framework/tavi/instance/TaviInstanceEvent.h"
#include "Framework/tavi/instance/TaviPeerCallBound.h"

#include <algorithm>

namespace tavi {
namespace q0lyn {

void TaviInstanceEvent::handleRegisterProxyEventSource(TaviIncomingRequest& request)
{
    const std::string name = request.getArgString(eventkey::kName);
    uint64_t targetInstId = request.getCallerInstId();
    request.tryGetArgU64(eventkey::kTargetInstId, targetInstId);
    if (hasEventSource(name)) {
        answerError(request, E_event_source_already_registered,
                    msg::kEventAlreadyRegistered + std::to_string(instance_->getInstId()));
        return;
    }
    TaviEventSourceInfo info;
    {
        // The target, by default the caller, describes the source: a peer
        // that reads nothing until this answer never does.
        TaviPeerCallBound bound(*instance_, targetInstId);
        instance_->taviCallThrow.event_getEventSource(targetInstId, name, info);
    }
    // Registered by a request handled while the call waited.
    if (hasEventSource(name)) {
        answerError(request, E_event_source_already_registered,
                    msg::kEventAlreadyRegistered + std::to_string(instance_->getInstId()));
        return;
    }
    TaviEventSourceRecord& entry = addEventSource(name, false);
    entry.description = info.description;
    entry.format = info.format;
    entry.fields = info.fields;
    entry.counter = info.counter;
    entry.hasSideEffects = info.hasSideEffects;
    entry.options = info.options;
    entry.isProxy = true;
    entry.proxyTargetInstId = targetInstId;
    entry.proxyTargetEvSrcId = info.evSrcId;
    answerVoid(request);
}

void TaviInstanceEvent::handleUnregisterProxyEventSource(TaviIncomingRequest& request)
{
    const std::string name = request.getArgString(eventkey::kName);
    auto found = sourceIndexByName_.find(name);
    if (found == sourceIndexByName_.end()) {
        answerError(request, E_unknown_event_source,
                    msg::kEventUnknownToInstance + std::to_string(instance_->getInstId()));
        return;
    }
    TaviEventSourceRecord& entry = *sources_[found->second];
    if (!entry.isProxy) {
        answerError(request, E_unknown_event_source,
                    msg::kEventNotRegisteredWith + std::to_string(instance_->getInstId()));
        return;
    }
    // Each stream goes through this instance's own destroy handler, which
    // destroys the real stream first; one failure does not stop the others.
    // A proxy stream whose creation ended while these waited is destroyed in
    // a further round: the source goes only once none is left untried, with
    // no wait in between, so that a creation still waiting finds the source
    // gone afterwards (see createProxyStream).
    int32_t lastCode = E_ok;
    std::string lastText;
    std::vector<uint64_t> tried;
    for (;;) {
        std::vector<uint64_t> esIds;
        {
            std::lock_guard<zg::OrderedMutex> lock(streamsMutex_);
            for (uint64_t esId : entry.proxyStreamIds)
                if (std::find(tried.begin(), tried.end(), esId) == tried.end())
                    esIds.push_back(esId);
        }
        if (esIds.empty())
            break;
        for (uint64_t esId : esIds) {
            tried.push_back(esId);
            try {
                instance_->taviCallThrow.eventStream_destroy(instance_->getInstId(), esId);
            } catch (TaviErrorException const& e) {
                // Gone already (another request destroyed it meanwhile, or
                // the target its real stream): nothing failed.
                if (e.getErrorCode() == E_unknown_event_stream_id)
                    continue;
                lastCode = e.getErrorCode();
                lastText = e.getMessage();
            }
        }
    }
    // Those whose real stream could not be destroyed go with their source:
    // nothing could reach that source through them any more.
    std::vector<EventStream*> orphans;
    {
        std::lock_guard<zg::OrderedMutex> lock(streamsMutex_);
        for (uint64_t esId : entry.proxyStreamIds) {
            if (esId < streams_.size() && streams_[esId] != nullptr && streams_[esId]->source == &entry) {
                orphans.push_back(streams_[esId]);
                freeStreamSlot(esId);
            }
        }
        entry.proxyStreamIds.clear();
    }
    for (EventStream* orphan : orphans)
        retireStream(orphan);
    deleteEventSource(name);
    if (lastCode != E_ok)
        answerError(request, lastCode, lastText);
    else
        answerVoid(request);
}

void TaviInstanceEvent::createProxyStream(TaviIncomingRequest& request, TaviEventSourceRecord& entry)
{
    // The create handler has checked evSrcId and comes here for proxies only.
    if (!entry.isProxy) {
        answerError(request, E_unknown_event_source_id, msg::kNotAProxyEvent);
        return;
    }
    const uint64_t ecInstId = request.getArgU64(eventkey::kEcInstId);
    std::vector<std::string> fields;
    bool const hasFields = request.tryGetArgStringArray(eventkey::kFields, fields);
    std::string ecFunc;
    request.tryGetArgString(eventkey::kEcFunc, ecFunc);
    bool syncEc = false;
    bool counter = false;
    bool disable = false;
    request.tryGetArgBool(eventkey::kSyncEc, syncEc);
    request.tryGetArgBool(eventkey::kCounter, counter);
    request.tryGetArgBool(eventkey::kDisable, disable);
    uint64_t startVal = 0;
    request.tryGetArgU64(eventkey::kStartVal, startVal);
    TaviEventCounterMode counterMode;
    bool const hasCounterMode = request.tryGetArgEventCounterMode(eventkey::kCounterMode, counterMode);
    TaviValueMap options;
    bool const hasOptions = request.tryGetArgValueMap(eventkey::kOptions, options);
    uint64_t minEsId = 0;
    request.tryGetArgU64(eventkey::kMinEsId, minEsId);
    if (minEsId > kMaxStreamId) {
        answerError(request, E_unsupported_argument_value, msg::kMinEsIdTooLarge);
        return;
    }

    // The proxy stream takes the target's esId here too. The target is asked
    // for the lowest id free here, so that the ids of streams destroyed are
    // taken again: asked above the table's size, every create would grow the
    // table, and ids would run out after 65,536 creates whatever was
    // destroyed. Other requests of this add-on run while the target is asked
    // (the turn is given up for the wait) and may make streams of their own
    // meanwhile: the id asked for is reserved here first. An answer naming an
    // id taken here (meanwhile, or by a stream the target does not have) is
    // destroyed and asked again above it. Each round asks for a higher id.
    // A target that is a peer's instance has one answer bound for every
    // round in all (TaviPeerCallBound).
    uint64_t minimum = minEsId;
    TaviPeerCallBound bound(*instance_, entry.proxyTargetInstId);
    for (;;) {
        StreamIdReservation reserved(*this, minimum);
        if (reserved.id() > kMaxStreamId) {
            answerError(request, E_internal_error, msg::kTargetEsIdTooLarge);
            return;
        }
        uint64_t esId = 0;
        instance_->taviCallThrow.eventStream_create(entry.proxyTargetInstId, entry.proxyTargetEvSrcId, ecInstId,
                                                    hasFields ? &fields : nullptr, ecFunc, counter, startVal,
                                                    hasCounterMode ? &counterMode : nullptr, disable, syncEc,
                                                    hasOptions ? &options : nullptr, reserved.id(), true, esId);
        char const* refusal = nullptr;
        int32_t refusalCode = E_internal_error;
        if (!entry.exists) {
            // Unregistered while the target was asked: nobody could reach
            // the stream through the source any more.
            refusalCode = E_unknown_event_source_id;
            refusal = msg::kUnknownEventSourceId;
        } else if (esId < reserved.id()) {
            refusal = msg::kTargetEsIdBelowMinimum;
        } else if (esId > kMaxStreamId) {
            refusal = msg::kTargetEsIdTooLarge;
        }
        if (refusal != nullptr) {
            instance_->taviCallNoThrow.eventStream_destroy(entry.proxyTargetInstId, esId);
            answerError(request, refusalCode, refusal);
            return;
        }
        if (!reserved.moveTo(esId)) {
            instance_->taviCallNoThrow.eventStream_destroy(entry.proxyTargetInstId, esId);
            minimum = esId + 1;
            continue;
        }
        auto* stream = new TaviEventStream(nullptr);
        stream->isProxy = true;
        stream->setProperties(instance_, &entry, ecInstId, ecFunc, esId, syncEc);
        {
            std::lock_guard<zg::OrderedMutex> lock(streamsMutex_);
            entry.proxyStreamIds.push_back(esId);
            streams_[esId] = stream;
        }
        reserved.keep();
        request.beginResult().writeU64(esId);
        request.finishResponse();
        instance_->sendResponse(request);
        return;
    }
}

uint64_t TaviInstanceEvent::getProxyTargetInstId(EventStream const& stream) const
{
    if (!stream.isProxy)
        throw TaviInternalError(msg::kNotAProxyEventSource);
    std::string const& name = stream.source->name;
    auto found = sourceIndexByName_.find(name);
    if (found == sourceIndexByName_.end())
        throw TaviInternalError(msg::kProxyUnknownSourceName + instance_->getInstName() +
                                msg::kProxyUnknownSourceEvent + name);
    return sources_[found->second]->proxyTargetInstId;
}

void TaviInstanceEvent::forwardToProxyTarget(TaviIncomingRequest& request, EventStream& stream)
{
    const std::string method(request.getMethodName());
    const uint64_t target = getProxyTargetInstId(stream);
    const uint64_t esId = stream.esId;
    TaviPeerCallBound bound(*instance_, target);
    TaviCallStub& stub = instance_->taviCallThrow;
    TaviEventStreamCallStub streamStub(stub);
    if (method == "eventStream_enable") {
        stub.eventStream_enable(target, esId);
    } else if (method == "eventStream_disable") {
        stub.eventStream_disable(target, esId);
    } else if (method == "eventStream_action") {
        TaviBreakpointAction action;
        getArgBreakpointAction(request, eventkey::kAction, action);
        stub.eventStream_action(target, esId, action);
    } else if (method == "eventStream_flush") {
        streamStub.eventStream_flush(target, esId);
    } else if (method == "eventStream_getCounter") {
        uint64_t counter = 0;
        streamStub.eventStream_getCounter(target, counter, esId);
        request.beginResult().writeU64(counter);
        request.finishResponse();
        instance_->sendResponse(request);
        return;
    } else if (method == "eventStream_getState") {
        TaviValueMap state;
        streamStub.eventStream_getState(target, esId, state);
        request.beginResult().writeValueMap(state);
        request.finishResponse();
        instance_->sendResponse(request);
        return;
    } else if (method == "eventStream_setOptions") {
        TaviValueMap options;
        request.getArgValueMap(eventkey::kOptions, options);
        streamStub.eventStream_setOptions(target, esId, options);
    } else if (method == "eventStream_setTraceRanges") {
        std::vector<uint64_t> ranges;
        request.getArgU64Array(eventkey::kRanges, ranges);
        const std::string aspect = request.getArgString(eventkey::kAspect);
        TaviOutgoingRequest call;
        streamStub.eventStream_setTraceRanges(call, target, esId, ranges, aspect);
    }
    answerVoid(request);
}

bool TaviInstanceEvent::destroyProxyTargetStream(TaviIncomingRequest& request, EventStream& stream)
{
    if (stream.source != nullptr && !stream.source->exists) {
        // The source went after the stream was made (deleted by its owner):
        // its target is asked once, and the proxy stream goes whatever the
        // answer, since nothing else could destroy it any more.
        {
            TaviPeerCallBound bound(*instance_, stream.source->proxyTargetInstId);
            instance_->taviCallNoThrow.eventStream_destroy(stream.source->proxyTargetInstId, stream.esId);
        }
        std::lock_guard<zg::OrderedMutex> lock(streamsMutex_);
        std::vector<uint64_t>& ids = stream.source->proxyStreamIds;
        ids.erase(std::remove(ids.begin(), ids.end(), stream.esId), ids.end());
        return true;
    }
    try {
        uint64_t const target = getProxyTargetInstId(stream);
        TaviPeerCallBound bound(*instance_, target);
        instance_->taviCallThrow.eventStream_destroy(target, stream.esId);
    } catch (TaviErrorException const& e) {
        answerError(request, e.getErrorCode(), e.getMessage());
        return false;
    }
    std::lock_guard<zg::OrderedMutex> lock(streamsMutex_);
    std::vector<uint64_t>& ids = stream.source->proxyStreamIds;
    ids.erase(std::remove(ids.begin(), ids.end(), stream.esId), ids.end());
    return true;
}

}  // namespace q0lyn
}  // namespace tavi
