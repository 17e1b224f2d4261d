// The eventStream_* functions of the event add-on.
#include "Framework/tavi/TaviErrorException.h"
#include "Framework/tavi/TaviIncomingRequest.h"
#include "Framework/tavi/TaviU64JsonWriter.h"
#include "Framework/tavi/instance/EventStream.h"
#include "Framework/tavi/instance/Messages.h"
#include "Framework/tavi/instance/TaviEventArguments.h"
#include "Framework/tavi/instance/TaviEventKeys.h"
#include "Framework/tavi/instance/TaviFunctionInfo.h"
#include "Framework/tavi/instance/TaviInstance.h"
#include "Framework/tavi/instance/TaviInstanceEvent.h"
#include "Framework/tavi/instance/TaviRegistration.h"

#include <memory>

namespace tavi {
namespace q0lyn {

EventStreamPin TaviInstanceEvent::findStream(TaviIncomingRequest& request, uint64_t& esId)
{
    esId = request.getArgU64(eventkey::kEsId);
    EventStreamPin stream = pinStream(esId);
    if (!stream)
        answerError(request, E_unknown_event_stream_id, msg::kUnknownEventStreamId);
    return stream;
}

void TaviInstanceEvent::handleStreamCreate(TaviIncomingRequest& request)
{
    const uint64_t evSrcId = request.getArgU64(eventkey::kEvSrcId);
    const uint64_t ecInstId = request.getArgU64(eventkey::kEcInstId);
    TaviEventSourceRecord* entry = getEventSource(evSrcId);
    if (entry == nullptr || !entry->exists) {
        answerError(request, E_unknown_event_source_id, msg::kUnknownEventSourceId);
        return;
    }
    if (entry->isProxy) {
        createProxyStream(request, *entry);
        return;
    }
    std::shared_ptr<TaviRegistration const> registration;
    if (!instance_->getCallbackRegistration(ecInstId, registration)) {
        answerError(request, E_unknown_callback_instance_id, msg::kCallbackNotRegistered);
        return;
    }
    std::vector<std::string> fields;
    if (!request.tryGetArgStringArray(eventkey::kFields, fields))
        for (TaviEventFieldInfo const& field : entry->fields)
            fields.push_back(field.name);
    if (!registrySubscribed_)
        subscribeToRegistryChanges();

    std::string ecFunc;
    if (request.tryGetArgString(eventkey::kEcFunc, ecFunc) && !ecFunc.empty()) {
        if (ecFunc.compare(0, 3, eventkey::kEcPrefix) != 0) {
            answerError(request, E_unsupported_argument_value, msg::kEcFuncPrefix);
            return;
        }
    } else {
        ecFunc = eventkey::kEcPrefix + entry->name;
    }
    bool syncEc = false;
    bool counter = false;
    bool disable = false;
    bool isProxy = false;
    request.tryGetArgBool(eventkey::kSyncEc, syncEc);
    request.tryGetArgBool(eventkey::kCounter, counter);
    request.tryGetArgBool(eventkey::kDisable, disable);
    TaviValueMap options;
    bool const hasOptions = request.tryGetArgValueMap(eventkey::kOptions, options);
    request.tryGetArgBool(eventkey::kIsProxy, isProxy);
    uint64_t startVal = 0;
    TaviEventCounterMode counterMode;
    if (counter) {
        request.tryGetArgU64(eventkey::kStartVal, startVal);
        request.tryGetArgEventCounterMode(eventkey::kCounterMode, counterMode);
    }

    EventStream* createdStream = nullptr;
    const TaviErrorCode created = entry->createDelegate(createdStream, *entry, fields);
    // Owned here until the stream table holds it: reading a further argument may throw.
    std::unique_ptr<EventStream> owned(createdStream);
    if (created != E_ok || owned == nullptr) {
        answerError(request, created != E_ok ? created : E_error_creating_event_stream,
                    msg::kFailedToCreateEventStream);
        return;
    }
    uint64_t minEsId = 0;
    request.tryGetArgU64(eventkey::kMinEsId, minEsId);
    if (minEsId > kMaxStreamId) {
        answerError(request, E_unsupported_argument_value, msg::kMinEsIdTooLarge);
        return;
    }
    // The id stays reserved, and the stream unseen by other handlers, until
    // the stream is complete.
    uint64_t esId = 0;
    {
        std::lock_guard<zg::OrderedMutex> lock(streamsMutex_);
        esId = takeStreamId(minEsId);
    }
    EventStream* stream = owned.release();
    stream->setProperties(instance_, entry, ecInstId, ecFunc, esId, syncEc);
    stream->syncCallbackTimeout = syncCallbackTimeout_;
    stream->callbackRegistration = std::move(registration);
    if (counter) {
        stream->isCounter = true;
        stream->startVal = startVal;
        stream->counterValue = startVal;
        stream->counterMode = counterMode;
    }
    if (isProxy)
        stream->sInstIdOverride = request.getCallerInstId();

    int32_t code = E_ok;
    std::string message;
    if (hasOptions) {
        std::string text;
        code = stream->setOptions(options, true, text);
        if (code != E_ok)
            message = msg::kErrorSettingOptionsForEvent + entry->name + "': " + text;
    }
    if (code == E_ok && !disable) {
        code = stream->enable();
        if (code != E_ok)
            message = msg::kFailedToEnableEventStreamFor + entry->name + "'";
    }
    if (code != E_ok) {
        retireStream(stream);
        {
            std::lock_guard<zg::OrderedMutex> lock(streamsMutex_);
            freeStreamSlot(esId);
        }
        answerError(request, code, message);
        return;
    }
    {
        std::lock_guard<zg::OrderedMutex> lock(streamsMutex_);
        streams_[esId] = stream;
    }
    request.beginResult().writeU64(esId);
    request.finishResponse();
    instance_->sendResponse(request);
}

void TaviInstanceEvent::handleStreamDestroy(TaviIncomingRequest& request)
{
    uint64_t esId = 0;
    EventStreamPin stream = findStream(request, esId);
    if (!stream)
        return;
    if (stream->isProxy && !destroyProxyTargetStream(request, *stream))
        return;
    if (stream->enabled) {
        const TaviErrorCode code = stream->disable();
        if (code != E_ok) {
            answerError(request, code, msg::kFailedToDisableEventStream);
            return;
        }
    }
    bool taken = false;
    {
        std::lock_guard<zg::OrderedMutex> lock(streamsMutex_);
        taken = esId < streams_.size() && streams_[esId] == stream.get();
        if (taken)
            freeStreamSlot(esId);
    }
    // Destroyed by another thread meanwhile.
    if (!taken) {
        answerError(request, E_unknown_event_stream_id, msg::kUnknownEventStreamId);
        return;
    }
    // Emitters and handlers that still hold a pin keep it until they let go.
    retireStream(stream.get());
    answerVoid(request);
}

void TaviInstanceEvent::handleStreamEnable(TaviIncomingRequest& request)
{
    uint64_t esId = 0;
    EventStreamPin stream = findStream(request, esId);
    if (!stream)
        return;
    if (stream->isProxy)
        return forwardToProxyTarget(request, *stream);
    const TaviErrorCode code = stream->enabled ? E_ok : stream->enable();
    // Destroyed on another thread meanwhile: what this put back goes again
    // (see retireStream).
    if (code == E_ok && stream->isReleased() && stream->enabled)
        stream->disable();
    if (code != E_ok)
        answerError(request, code, msg::kFailedToEnableEventStream);
    else
        answerVoid(request);
}

void TaviInstanceEvent::handleStreamDisable(TaviIncomingRequest& request)
{
    uint64_t esId = 0;
    EventStreamPin stream = findStream(request, esId);
    if (!stream)
        return;
    if (stream->isProxy)
        return forwardToProxyTarget(request, *stream);
    const TaviErrorCode code = stream->enabled ? stream->disable() : E_ok;
    if (code != E_ok)
        answerError(request, code, msg::kFailedToDisableEventStream);
    else
        answerVoid(request);
}

void TaviInstanceEvent::handleStreamGetCounter(TaviIncomingRequest& request)
{
    uint64_t esId = 0;
    EventStreamPin stream = findStream(request, esId);
    if (!stream)
        return;
    if (stream->isProxy)
        return forwardToProxyTarget(request, *stream);
    if (!stream->isCounter) {
        answerError(request, E_not_a_counter, msg::kNotACounter);
        return;
    }
    request.beginResult().writeU64(stream->getCounterValue());
    request.finishResponse();
    instance_->sendResponse(request);
}

void TaviInstanceEvent::handleStreamSetTraceRanges(TaviIncomingRequest& request)
{
    uint64_t esId = 0;
    EventStreamPin stream = findStream(request, esId);
    if (!stream)
        return;
    if (stream->isProxy)
        return forwardToProxyTarget(request, *stream);
    std::vector<uint64_t> ranges;
    request.getArgU64Array(eventkey::kRanges, ranges);
    const std::string aspect = request.getArgString(eventkey::kAspect);
    const TaviErrorCode code = stream->setTraceRanges(aspect, ranges);
    if (code != E_ok)
        answerError(request, code, msg::kFailedToSetRanges);
    else
        answerVoid(request);
}

void TaviInstanceEvent::handleStreamGetState(TaviIncomingRequest& request)
{
    uint64_t esId = 0;
    EventStreamPin stream = findStream(request, esId);
    if (!stream)
        return;
    if (stream->isProxy)
        return forwardToProxyTarget(request, *stream);
    TaviValueMap state;
    const TaviErrorCode code = stream->getState(state);
    if (code != E_ok) {
        answerError(request, code, msg::kFailedToGetState);
        return;
    }
    request.beginResult().writeValueMap(state);
    request.finishResponse();
    instance_->sendResponse(request);
}

void TaviInstanceEvent::handleStreamFlush(TaviIncomingRequest& request)
{
    uint64_t esId = 0;
    EventStreamPin stream = findStream(request, esId);
    if (!stream)
        return;
    if (stream->isProxy)
        return forwardToProxyTarget(request, *stream);
    const TaviErrorCode code = stream->flush(request.getRequestId());
    if (code != E_ok)
        answerError(request, code, msg::kFailedToFlushEventStream);
    else
        answerVoid(request);
}

void TaviInstanceEvent::handleStreamSetOptions(TaviIncomingRequest& request)
{
    uint64_t esId = 0;
    EventStreamPin stream = findStream(request, esId);
    if (!stream)
        return;
    if (stream->isProxy)
        return forwardToProxyTarget(request, *stream);
    TaviValueMap options;
    request.getArgValueMap(eventkey::kOptions, options);
    std::string text = msg::kErrorSettingOptions;
    const TaviErrorCode code = stream->setOptions(options, false, text);
    if (code != E_ok)
        answerError(request, code, text);
    else
        answerVoid(request);
}

void TaviInstanceEvent::handleStreamAction(TaviIncomingRequest& request)
{
    uint64_t esId = 0;
    EventStreamPin stream = findStream(request, esId);
    if (!stream)
        return;
    if (stream->isProxy)
        return forwardToProxyTarget(request, *stream);
    TaviBreakpointAction action;
    getArgBreakpointAction(request, eventkey::kAction, action);
    const TaviErrorCode code = stream->action(action);
    if (code != E_ok)
        answerError(request, code, msg::kErrorExecutingAction);
    else
        answerVoid(request);
}

}  // namespace q0lyn
}  // namespace tavi
