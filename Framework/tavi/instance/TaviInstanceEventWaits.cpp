// How the event add-on judges whether one of its calls may wait for another
// instance (TaviFunctionDecoder::Classifier): by what the call names, not by
// its function. A thread that waits for a debugger handles meanwhile only
// what never waits; the rest is deferred until its wait is over.
//
// These run on the thread that handles the add-on's requests, before it
// handles the one judged, and read the tables that only that thread
// changes; the stream table under its lock. Nothing here allocates. An
// argument that cannot be read raises, which the decoder takes as "may
// wait"; a call naming what does not exist is answered at once.
#include "Framework/tavi/TaviU64JsonKey.h"
#include "Framework/tavi/TaviU64JsonReader.h"
#include "Framework/tavi/instance/EventStream.h"
#include "Framework/tavi/instance/TaviEventBuffer.h"
#include "Framework/tavi/instance/TaviEventKeys.h"
#include "Framework/tavi/instance/TaviEventSourceRecord.h"
#include "Framework/tavi/instance/TaviInstance.h"
#include "Framework/tavi/instance/TaviInstanceEvent.h"

#include <mutex>
#include <string_view>

namespace tavi {
namespace q0lyn {

namespace {

using Waits = TaviFunctionDecoder::Waits;

/// The argument `key` of the request as a NumberU64; false when absent.
bool findU64(TaviU64JsonObjectReader& params, TaviU64JsonKey const& key, uint64_t& out)
{
    params.rewind();
    if (!params.findMember(key))
        return false;
    out = params.reader().readU64();
    return true;
}

}  // namespace

Waits TaviInstanceEvent::waitsOfStreamCreate(TaviU64JsonRequestView& request) const
{
    uint64_t evSrcId = ~0ull;
    if (!findU64(request.params, eventkey::kEvSrcId, evSrcId))
        return Waits::Never;
    TaviEventSourceRecord const* source = getEventSource(evSrcId);
    // A proxy source's stream is made by the source's instance, which is asked.
    return source != nullptr && source->exists && source->isProxy ? Waits::MayWait : Waits::Never;
}

Waits TaviInstanceEvent::waitsOfStreamCall(TaviU64JsonRequestView& request) const
{
    return streamCallWaits(request, false);
}

Waits TaviInstanceEvent::waitsOfStreamEmission(TaviU64JsonRequestView& request) const
{
    return streamCallWaits(request, true);
}

Waits TaviInstanceEvent::streamCallWaits(TaviU64JsonRequestView& request, bool emits) const
{
    uint64_t esId = ~0ull;
    if (!findU64(request.params, eventkey::kEsId, esId))
        return Waits::Never;
    std::lock_guard<zg::OrderedMutex> lock(streamsMutex_);
    EventStream const* stream = esId < streams_.size() ? streams_[esId] : nullptr;
    if (stream == nullptr)
        return Waits::Never;
    // A proxy stream's calls go to the source's instance; a flush or an
    // action sends the stream's callbacks, which wait when synchronous.
    return stream->isProxy || (emits && stream->syncEc) ? Waits::MayWait : Waits::Never;
}

Waits TaviInstanceEvent::waitsOfProxyUnregistration(TaviU64JsonRequestView& request) const
{
    request.params.rewind();
    if (!request.params.findMember(eventkey::kName))
        return Waits::Never;
    std::string_view name;
    request.params.reader().readStringView(name);
    auto const found = sourceIndexByName_.find(name);
    if (found == sourceIndexByName_.end())
        return Waits::Never;
    TaviEventSourceRecord const& source = *sources_[found->second];
    std::lock_guard<zg::OrderedMutex> lock(streamsMutex_);
    // Its proxy streams are destroyed at the source's instance.
    return source.isProxy && !source.proxyStreamIds.empty() ? Waits::MayWait : Waits::Never;
}

Waits TaviInstanceEvent::waitsOfBufferCreate(TaviU64JsonRequestView& request) const
{
    request.params.rewind();
    if (!request.params.findMember(eventkey::kEventStreamInfos))
        return Waits::Never;
    TaviU64JsonReader& reader = request.params.reader();
    TaviU64JsonArrayReader infos = reader.readArray();
    // Streams of this instance's own sources are made here at once; any
    // other instance, or a source looked up by name there, is asked.
    while (infos.hasNext()) {
        TaviU64JsonObjectReader info = reader.readObject();
        uint64_t sInstId = ~0ull;
        uint64_t evSrcId = ~0ull;
        if (!findU64(info, eventkey::kSInstId, sInstId) || sInstId != instance_->getInstId() ||
            !findU64(info, eventkey::kEvSrcId, evSrcId))
            return Waits::MayWait;
        TaviEventSourceRecord const* source = getEventSource(evSrcId);
        if (source != nullptr && source->exists && source->isProxy)
            return Waits::MayWait;
    }
    return Waits::Never;
}

Waits TaviInstanceEvent::waitsOfBufferFlush(TaviU64JsonRequestView& request) const
{
    uint64_t evBufId = ~0ull;
    if (!findU64(request.params, eventkey::kEvBufId, evBufId))
        return Waits::Never;
    TaviEventBuffer const* buffer = getEventBuffer(evBufId);
    // A synchronous buffer callback waits for its client's answer.
    return buffer != nullptr && buffer->syncEbc ? Waits::MayWait : Waits::Never;
}

Waits TaviInstanceEvent::waitsOfBufferDestroy(TaviU64JsonRequestView& request) const
{
    uint64_t evBufId = ~0ull;
    if (!findU64(request.params, eventkey::kEvBufId, evBufId))
        return Waits::Never;
    TaviEventBuffer const* buffer = getEventBuffer(evBufId);
    if (buffer == nullptr)
        return Waits::Never;
    // Its streams are destroyed where they were made.
    std::lock_guard<zg::OrderedMutex> lock(streamsMutex_);
    for (TaviEventBuffer::StreamRef const& ref : buffer->streams) {
        if (ref.instId != instance_->getInstId())
            return Waits::MayWait;
        EventStream const* stream = ref.esId < streams_.size() ? streams_[ref.esId] : nullptr;
        if (stream != nullptr && stream->isProxy)
            return Waits::MayWait;
    }
    return Waits::Never;
}

Waits TaviInstanceEvent::waitsOfBufferCallback(TaviU64JsonRequestView& request) const
{
    uint64_t sInstId = ~0ull;
    uint64_t esId = ~0ull;
    if (!findU64(request.params, eventkey::kSInstId, sInstId) || !findU64(request.params, eventkey::kEsId, esId))
        return Waits::Never;
    auto const row = bufferRoutes_.find(sInstId);
    if (row == bufferRoutes_.end() || esId >= row->second.size() || row->second[esId].buffer == nullptr)
        return Waits::Never;
    TaviEventBuffer const& buffer = *row->second[esId].buffer;
    // An event that fills a "send" buffer sends its content at once.
    return buffer.modeKind == TaviEventBuffer::Mode::Send && buffer.syncEbc ? Waits::MayWait : Waits::Never;
}

}  // namespace q0lyn
}  // namespace tavi
