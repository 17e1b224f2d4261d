#include "Framework/tavi/instance/TaviEventBuffer.h"

#include "Framework/tavi/Messages.h"
#include "Framework/tavi/TaviErrorException.h"
#include "Framework/tavi/TaviU64Json.h"
#include "Framework/tavi/instance/TaviEventKeys.h"
#include "Framework/tavi/instance/TaviInstance.h"
#include "Framework/tavi/instance/TaviInstanceEvent.h"

#include <algorithm>
#include <cassert>

namespace tavi {
namespace q0lyn {

namespace {

TaviEventBuffer::Mode bufferModeOf(std::string const& mode)
{
    if (mode == "overwrite")
        return TaviEventBuffer::Mode::Overwrite;
    if (mode == "drop")
        return TaviEventBuffer::Mode::Drop;
    return TaviEventBuffer::Mode::Send;
}

}  // namespace

TaviEventBuffer::TaviEventBuffer(std::string const& bufferMode, uint64_t sizeWords, std::string const& callbackFunc,
                                 uint64_t callbackInstId, bool synchronous, uint64_t bufferId,
                                 TaviInstanceEvent* owningAddOn)
    : mode(bufferMode), modeKind(bufferModeOf(bufferMode)), bufferSizeWords(sizeWords), ebcFunc(callbackFunc),
      ebcInstId(callbackInstId), syncEbc(synchronous), evBufId(bufferId), owner(owningAddOn), message_(true),
      sendReason_(TaviU64JsonKey("send").words[0]), flushReason_(TaviU64JsonKey("flush").words[0])
{
    TaviInstance* instance = owner != nullptr ? owner->getInstance() : nullptr;
    const uint64_t ownInstId = instance != nullptr ? instance->getInstId() : 0;

    // The answer of a synchronous step: {"events": []} as the result.
    {
        TaviU64JsonWriter w;
        TaviU64JsonScope response = w.beginResponse(0);
        w.setSize(4);
        stepPrefix_.containerHeader = w.size();
        TaviU64JsonScope result = w.beginObject();
        stepPrefix_.arrayHeader = w.size() + TaviU64JsonKey("events").wordCount;
        result.member(eventkey::kEvents).beginArray().endArray();
        result.endObject();
        response.finishResponse();
        stepPrefix_.words = w.toVector();
    }
    // The client callback: ebcFunc(sInstId, evBufId, reason, events).
    {
        TaviU64JsonWriter w;
        TaviU64JsonRequestWriter request;
        request.beginRequestStr(w, ebcFunc, ebcInstId);
        callbackPrefix_.containerHeader = request.params().getHeaderIndex();
        request.params().member(eventkey::kSInstId).writeU64(ownInstId);
        request.params().member(eventkey::kEvBufId).writeU64(evBufId);
        request.params().member(eventkey::kReason);
        callbackPrefix_.reason = w.size();
        w.writeString("", 0);
        request.params().member(eventkey::kEvents);
        callbackPrefix_.arrayHeader = w.size();
        w.beginArray().endArray();
        request.setNotification(!syncEbc);
        request.finish();
        callbackPrefix_.words = w.toVector();
    }
    headerWords = std::max(callbackPrefix_.words.size(), stepPrefix_.words.size());
    // The callback message must start at word 0 of the storage to be sent as
    // the request's message: its prefix is the longer one by construction.
    assert(callbackPrefix_.words.size() == headerWords);
    message_.setResponseExpected(syncEbc);
    storage().appendWords(headerWords);
    std::fill(storage().data(), storage().data() + headerWords, 0);
}

TaviEventBuffer::~TaviEventBuffer()
{
    TaviInstance* instance = owner != nullptr ? owner->getInstance() : nullptr;
    if (instance == nullptr)
        return;
    // Destruction goes on whatever the answers are.
    for (StreamRef const& stream : streams)
        instance->teardownCall("eventStream_destroy", stream.instId, eventkey::kEsId, stream.esId);
}

void TaviEventBuffer::appendTo(TaviU64JsonWriter& words, uint64_t esInfoId, uint64_t time, uint64_t const* fields)
{
    TaviU64JsonScope event = words.beginObject();
    if (fields != nullptr) {
        event.member(eventkey::kFields);
        words.writeRawValue(fields);
    }
    event.member(eventkey::kTime).writeU64(time);
    event.member(eventkey::kEsInfoId).writeU64(esInfoId);
    event.endObject();
}

void TaviEventBuffer::appendEvent(uint64_t esInfoId, uint64_t time, uint64_t const* fields)
{
    if (sending_) {
        appendTo(deferred_, esInfoId, time, fields);
        ++deferredCount_;
        return;
    }
    if (getContentWords() >= bufferSizeWords && modeKind == Mode::Drop)
        return;
    appendTo(storage(), esInfoId, time, fields);
    ++eventCount;
    if (modeKind == Mode::Overwrite && getContentWords() >= 2 * bufferSizeWords)
        dropOldestEvents(bufferSizeWords);
    if (modeKind == Mode::Send && getContentWords() >= bufferSizeWords && owner != nullptr)
        owner->sendEventBuffer(*this, false);
}

void TaviEventBuffer::dropOldestEvents(uint64_t limit)
{
    TaviU64JsonWriter& words = storage();
    const size_t end = words.size();
    if (end - headerWords <= limit)
        return;
    size_t keep = headerWords;
    uint64_t removed = 0;
    while (keep < end) {
        const uint64_t size = getU64JsonValueSize(words[keep]);
        if (size == 0 || size > end - keep)
            throw TaviErrorU64JsonEncodingError(msg::kOutOfData);
        if (end - (keep + size) <= limit)
            break;
        keep += size;
        ++removed;
    }
    std::copy(words.data() + keep, words.data() + end, words.data() + headerWords);
    words.setSize(headerWords + (end - keep));
    eventCount -= removed;
}

size_t TaviEventBuffer::placePrefix(Prefix const& prefix)
{
    const size_t start = headerWords - prefix.words.size();
    const uint64_t content = getContentWords();
    uint64_t* w = storage().data() + start;
    std::copy(prefix.words.begin(), prefix.words.end(), w);
    w[0] += content;
    w[prefix.containerHeader] += content;
    w[prefix.arrayHeader] += content;
    w[prefix.arrayHeader + 1] = eventCount;
    return start;
}

TaviOutgoingRequest& TaviEventBuffer::prepareCallback(bool flush)
{
    const size_t start = placePrefix(callbackPrefix_);
    uint64_t* w = storage().data() + start;
    w[2] = ebcInstId;
    w[callbackPrefix_.reason] = flush ? flushReason_ : sendReason_;
    message_.forgetResponse();
    message_.setResponseExpected(syncEbc);
    return message_;
}

uint64_t const* TaviEventBuffer::prepareStepResponse(uint64_t requestId)
{
    const size_t start = placePrefix(stepPrefix_);
    uint64_t* w = storage().data() + start;
    w[1] = requestId;
    w[2] = requestId >> 32;
    return w;
}

void TaviEventBuffer::clear()
{
    storage().setSize(headerWords);
    eventCount = 0;
}

void TaviEventBuffer::endSending()
{
    sending_ = false;
    if (deferredCount_ == 0)
        return;
    storage().appendWords(deferred_.data(), deferred_.size());
    eventCount += deferredCount_;
    deferred_.clear();
    deferredCount_ = 0;
}

}  // namespace q0lyn
}  // namespace tavi
