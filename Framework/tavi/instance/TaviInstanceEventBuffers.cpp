// The event buffers of the event add-on: eventBuffer_* functions, the
// ec_eventBuffer callback that fills them, and sending their content.
#include "Framework/tavi/TaviErrorException.h"
#include "Framework/tavi/TaviIncomingRequest.h"
#include "Framework/tavi/TaviProtocolRecords.h"
#include "Framework/tavi/TaviU64JsonWriter.h"
#include "Framework/tavi/instance/Messages.h"
#include "Framework/tavi/instance/TaviCallStub.h"
#include "Framework/tavi/instance/TaviEventBuffer.h"
#include "Framework/tavi/instance/TaviEventCallbackSend.h"
#include "Framework/tavi/instance/TaviEventKeys.h"
#include "Framework/tavi/instance/TaviInstance.h"
#include "Framework/tavi/instance/TaviInstanceEvent.h"
#include "Framework/tavi/instance/TaviPeerCallBound.h"
#include "Framework/tavi/instance/TaviRegistration.h"

namespace tavi {
namespace q0lyn {

// Collects events from streams on one or more instances into a buffer and sends the content to one
// client callback. Creating a buffer makes one stream per requested source, each calling back into
// this instance, and records a route from source instance and stream id to the buffer; incoming
// events follow that route to appendEvent. A buffer enters buffers_ only when complete and leaves
// it before its streams are destroyed. Deletion is put off while a send is running, and
// sendEventBuffer then does it after the callback returns.
TaviEventBuffer* TaviInstanceEvent::getEventBuffer(uint64_t evBufId) const
{
    return evBufId < buffers_.size() ? buffers_[evBufId] : nullptr;
}

void TaviInstanceEvent::handleBufferCreate(TaviIncomingRequest& request)
{
    std::vector<TaviEventStreamInfo> infos;
    request.getArgEventStreamInfoArray(eventkey::kEventStreamInfos, infos);
    const std::string mode = request.getArgStringOrDefault(eventkey::kMode, "send");
    if (mode != "overwrite" && mode != "send" && mode != "drop") {
        answerError(request, E_unsupported_mode, msg::kUnknownEventBufferMode);
        return;
    }
    uint64_t bufferSize = eventkey::kDefaultBufferSize;
    request.tryGetArgU64(eventkey::kBufferSize, bufferSize);
    if (bufferSize > kMaxBufferSize) {
        answerError(request, E_unsupported_argument_value, msg::kBufferSizeTooLarge);
        return;
    }
    const std::string ebcFunc = request.getArgStringOrDefault(eventkey::kEbcFunc, eventkey::kDefaultEbcFunc);
    uint64_t ebcInstId = request.getCallerInstId();
    request.tryGetArgU64(eventkey::kEbcInstId, ebcInstId);
    bool syncEbc = false;
    request.tryGetArgBool(eventkey::kSyncEbc, syncEbc);
    // Kept with the buffer so that sendEventBuffer and the registry clean-up can tell the client
    // it was made for from a later holder of the same instance id.
    std::shared_ptr<TaviRegistration const> registration;
    if (!instance_->getCallbackRegistration(ebcInstId, registration)) {
        answerError(request, E_unknown_callback_instance_id, msg::kBufferCallbackNotRegistered);
        return;
    }

    // The last freed id is used first; otherwise a null slot is appended, so that evBufId is a
    // valid index when the buffer is stored at the end.
    uint64_t evBufId = buffers_.size();
    if (!freeBufferIds_.empty()) {
        evBufId = freeBufferIds_.back();
        freeBufferIds_.pop_back();
    } else {
        buffers_.push_back(nullptr);
    }
    // Bytes are rounded up to 8-byte words: 20 gives 27 / 8 = 3 words, 0 gives 0. The check
    // against kMaxBufferSize above keeps the addition from wrapping.
    auto* buffer = new TaviEventBuffer(mode, (bufferSize + 7) / 8, ebcFunc, ebcInstId, syncEbc, evBufId, this);
    buffer->callbackRegistration = std::move(registration);
    // The id stays reserved, and the buffer unseen by the other buffer
    // functions, until its streams are made: they wait for other instances,
    // and other requests of this add-on may be handled meanwhile.
    // A partly built buffer goes; the caller learns the original failure
    // (failures of the clean-up itself are logged by retireEventBuffer).
    auto discard = [this, buffer, evBufId] {
        try {
            retireEventBuffer(*buffer, evBufId, false);
        } catch (TaviErrorException const&) {
        }
    };

    // The sources that are peers' instances have one answer bound in all
    // (TaviPeerCallBound).
    auto const deadline = instance_->answerDeadline();
    for (TaviEventStreamInfo& info : infos) {
        // All bits set stands for no id given. An id wins over a name, which is looked up below
        // only when the id is absent.
        if (info.evSrcId == ~0ull && info.evSrcName.empty()) {
            discard();
            answerError(request, E_unknown_event_source_id, msg::kNeedSourceIdOrName);
            return;
        }
        try {
            TaviPeerCallBound bound(*instance_, info.sInstId, deadline);
            if (info.evSrcId == ~0ull) {
                TaviEventSourceInfo source;
                instance_->taviCallThrow.event_getEventSource(info.sInstId, info.evSrcName, source);
                info.evSrcId = source.evSrcId;
            }
            instance_->taviCallThrow.eventStream_create(
                info.sInstId, info.evSrcId, instance_->getInstId(), info.hasFields ? &info.fields : nullptr,
                eventkey::kEventBufferCallback, false, 0, nullptr, false, false,
                info.options.empty() ? nullptr : &info.options, 0, false, info.esId);
            // Recorded before the range check, so that discard() also destroys a stream whose id
            // is refused.
            buffer->streams.push_back(TaviEventBuffer::StreamRef{info.esId, info.sInstId});
            if (info.esId > kMaxStreamId)
                throw TaviErrorExceptionString(E_internal_error, msg::kTargetEsIdTooLarge, std::string());
            std::vector<Route>& row = bufferRoutes_[info.sInstId];
            // Rows are indexed by stream id: a first stream with id 5 makes six entries, of which
            // 0 to 4 have a null buffer and count as no route. The limit on the id above bounds
            // this growth.
            if (row.size() <= info.esId)
                row.resize(info.esId + 1);
            // From here on events reach the buffer, even though it is not yet in buffers_. The
            // second value is the stream's index, which equals its position in `infos` because a
            // failure ends the loop.
            row[info.esId] = Route{buffer, buffer->streams.size() - 1};
        } catch (TaviErrorException const&) {
            discard();
            throw;
        }
    }
    buffers_[evBufId] = buffer;
    TaviU64JsonWriter& writer = request.beginResult();
    TaviU64JsonScope result = writer.beginObject();
    result.member(eventkey::kEvBufId).writeU64(evBufId);
    result.addEventStreamInfoArrayMember(eventkey::kEventStreamInfos, infos);
    result.endObject();
    request.finishResponse();
    instance_->sendResponse(request);
}

void TaviInstanceEvent::handleBufferFlush(TaviIncomingRequest& request)
{
    const uint64_t evBufId = request.getArgU64(eventkey::kEvBufId);
    TaviEventBuffer* buffer = getEventBuffer(evBufId);
    if (buffer == nullptr) {
        answerError(request, E_unknown_event_buffer_id, msg::kUnknownEventBufferIdFlush);
        return;
    }
    if (buffer->modeKind == TaviEventBuffer::Mode::Overwrite)
        buffer->dropOldestEvents(buffer->bufferSizeWords);
    // Returns at once when a send of this buffer is already running; the flush is still answered
    // as done.
    sendEventBuffer(*buffer, true);
    answerVoid(request);
}

void TaviInstanceEvent::handleBufferDestroy(TaviIncomingRequest& request)
{
    const uint64_t evBufId = request.getArgU64(eventkey::kEvBufId);
    // destroyEventBuffer ignores unknown ids, so the error has to be answered here.
    if (getEventBuffer(evBufId) == nullptr) {
        answerError(request, E_unknown_event_buffer_id, msg::kUnknownEventBufferIdDestroy);
        return;
    }
    // Throws when a stream could not be destroyed; the buffer is gone by then, and the void answer
    // below is not reached.
    destroyEventBuffer(evBufId);
    answerVoid(request);
}

void TaviInstanceEvent::handleEventBufferCallback(TaviIncomingRequest& request)
{
    // Start values that lead to no route: esId with all bits set is never below a row's size, so
    // an event without its stream id is logged as stray, not stored.
    uint64_t sInstId = ~0ull;
    uint64_t esId = ~0ull;
    request.tryGetArgU64(eventkey::kSInstId, sInstId);
    request.tryGetArgU64(eventkey::kEsId, esId);
    Route const* route = nullptr;
    auto row = bufferRoutes_.find(sInstId);
    if (row != bufferRoutes_.end() && esId < row->second.size() && row->second[esId].buffer != nullptr)
        route = &row->second[esId];
    if (route == nullptr) {
        logger_->logWarning(msg::kStrayEventBufferCall, static_cast<long long>(sInstId), static_cast<long long>(esId));
    } else {
        uint64_t time = ~0ull;
        request.tryGetArgU64(eventkey::kTime, time);
        uint64_t const* fields = nullptr;
        TaviU64JsonObjectReader& params = request.getParams();
        if (params.findMember(eventkey::kFields)) {
            TaviU64JsonReader& reader = params.reader();
            const uint64_t size = reader.peekValueSize();
            // A value of size 0, or one reaching past the remaining input, is passed on as null
            // and not read.
            if (size != 0 && size <= reader.remaining())
                fields = reader.cur();
        }
        // Last use of `route`: an event that fills the buffer may send it, and the send may end
        // with the buffer deleted.
        route->buffer->appendEvent(route->esInfoId, time, fields);
    }
    // The buffer's streams send notifications; a caller that waits anyway
    // gets an empty answer rather than none.
    if (!request.isNotification())
        answerVoid(request);
}

void TaviInstanceEvent::sendEventBuffer(TaviEventBuffer& buffer, bool flush)
{
    // A flush from inside the buffer's own callback finds the content on its
    // way already.
    if (buffer.isSending())
        return;
    // The registration the buffer was made for is no longer current, so the content is dropped
    // rather than sent to a later holder of the id. A buffer without a registration skips this
    // check.
    if (buffer.callbackRegistration && !buffer.callbackRegistration->isCurrent()) {
        buffer.clear();
        return;
    }
    TaviOutgoingRequest& message = buffer.prepareCallback(flush);
    // Between this and endSending() the destructor and retireEventBuffer set deletePending instead
    // of deleting, as the callback may lead back into this add-on.
    buffer.beginSending();
    {
        TaviIntendedRegistrationScope intended(buffer.callbackRegistration.get());
        sendEventCallback(*instance_, message, buffer.syncEbc ? syncCallbackTimeout_ : std::chrono::milliseconds(0),
                          buffer.ebcFunc.c_str());
    }
    // From here on this function touches only `buffer` and no member of the add-on, which may have
    // been destroyed during the callback.
    buffer.clear();
    buffer.endSending();
    if (buffer.deletePending)
        delete &buffer;
}

void TaviInstanceEvent::destroyEventBuffer(uint64_t evBufId, bool teardown)
{
    TaviEventBuffer* buffer = getEventBuffer(evBufId);
    if (buffer == nullptr)
        return;
    // Out of the table first: its streams' destruction waits for other
    // instances, and a request handled meanwhile finds the buffer gone.
    buffers_[evBufId] = nullptr;
    retireEventBuffer(*buffer, evBufId, teardown);
}

void TaviInstanceEvent::retireEventBuffer(TaviEventBuffer& retired, uint64_t evBufId, bool teardown)
{
    TaviEventBuffer* buffer = &retired;
    // Every stream is tried and the buffer goes whatever they answer: a
    // buffer kept for a stream that cannot be destroyed (its instance gone,
    // say) could never be freed.
    int32_t firstCode = E_ok;
    std::string firstText;
    auto const deadline = instance_->answerDeadline();
    for (TaviEventBuffer::StreamRef const& stream : buffer->streams) {
        int32_t code = E_ok;
        std::string text;
        if (teardown) {
            code = instance_->teardownCall("eventStream_destroy", stream.instId, eventkey::kEsId, stream.esId, &text);
        } else {
            try {
                TaviPeerCallBound bound(*instance_, stream.instId, deadline);
                instance_->taviCallThrow.eventStream_destroy(stream.instId, stream.esId);
            } catch (TaviErrorException const& e) {
                code = e.getErrorCode();
                text = e.getMessage();
            }
        }
        if (code == E_ok)
            continue;
        logger_->logWarning(msg::kBufferStreamDestroyFailed, static_cast<unsigned long long>(stream.esId),
                            static_cast<unsigned long long>(stream.instId), static_cast<unsigned long long>(evBufId),
                            text.c_str());
        // If the second and third of three streams fail, both are logged, but the second one's
        // code and text are raised at the end.
        if (firstCode == E_ok) {
            firstCode = code;
            firstText = text;
        }
    }
    buffer->streams.clear();
    // The routes must go before the buffer is deleted, or a late event would be appended to freed
    // memory. Searching by buffer pointer leaves the routes of other buffers alone.
    for (auto& row : bufferRoutes_)
        for (Route& route : row.second)
            if (route.buffer == buffer)
                route = Route();
    // Destroyed from inside its own callback, the buffer is deleted when the send returns.
    if (buffer->isSending())
        buffer->deletePending = true;
    else
        delete buffer;
    // Freed only after the waits above, so that a buffer created meanwhile cannot take the id.
    freeBufferIds_.push_back(evBufId);
    if (firstCode != E_ok)
        throw TaviErrorExceptionString(firstCode, firstText, std::string());
}

uint64_t const* TaviInstanceEvent::getEventBufferResponse(uint64_t evBufId, uint64_t requestId)
{
    TaviEventBuffer* buffer = getEventBuffer(evBufId);
    return buffer != nullptr ? buffer->prepareStepResponse(requestId) : nullptr;
}

void TaviInstanceEvent::clearEventBuffer(uint64_t evBufId)
{
    if (TaviEventBuffer* buffer = getEventBuffer(evBufId))
        buffer->clear();
}

}  // namespace q0lyn
}  // namespace tavi
