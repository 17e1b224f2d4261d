// The event add-on's life cycle, its source table, its stream table and the
// clean-up after instances that leave the registry.
#include "Framework/tavi/instance/TaviInstanceEvent.h"

#include "Framework/tavi/TaviErrorException.h"
#include "Framework/tavi/TaviIncomingRequest.h"
#include "Framework/tavi/instance/EventStream.h"
#include "Framework/tavi/instance/Messages.h"
#include "Framework/tavi/instance/TaviEventBuffer.h"
#include "Framework/tavi/instance/TaviInstance.h"
#include "Framework/tavi/instance/TaviRegistration.h"

#include <algorithm>
#include <utility>

namespace tavi {
namespace q0lyn {

// Keeps the event sources and event streams of one instance in tables indexed by id. A deleted
// source keeps its record and is only marked, while stream ids are recycled through a free list. A
// stream is taken out of its table under streamsMutex_, then disabled and released without the
// lock. A registry callback removes what departed instances leave behind; it reaches the add-on
// through the shared self_ pointer, which the destructor clears before anything else.
TaviInstanceEvent::TaviInstanceEvent(TaviInstance* instance)
    : logger_(std::make_unique<TaviLogger>(msg::kUnattachedEventAddOn)),
      syncCallbackTimeout_(EventStream::defaultSyncCallbackTimeout()), self_(std::make_shared<TaviInstanceEvent*>(this))
{
    if (instance != nullptr)
        attachTo(instance);
}

TaviInstanceEvent::~TaviInstanceEvent()
{
    *self_ = nullptr;
    // Buffers first, while the stream table still answers the destruction
    // of their streams on this instance.
    for (TaviEventBuffer*& buffer : buffers_) {
        // sendEventBuffer still calls clear() and endSending() on a buffer whose send is running,
        // so deletePending hands the deletion to that function's last step.
        if (buffer != nullptr && buffer->isSending()) {
            // Its send, from which this destructor runs, deletes it.
            buffer->owner = nullptr;
            buffer->deletePending = true;
        } else {
            delete buffer;
        }
        buffer = nullptr;
    }
    retireStreams();
    if (instance_ != nullptr)
        unregisterFunctions();
}

void TaviInstanceEvent::retireStreams()
{
    // The pointers are moved out under the lock and retired without it, since retireStream
    // disables streams. Each slot is null afterwards, so a second call releases nothing twice. The
    // ids are not put on freeStreamIds_.
    std::vector<EventStream*> streams;
    {
        std::lock_guard<zg::OrderedMutex> lock(streamsMutex_);
        for (EventStream*& stream : streams_)
            if (stream != nullptr)
                streams.push_back(std::exchange(stream, nullptr));
    }
    for (EventStream* stream : streams)
        retireStream(stream);
}

void TaviInstanceEvent::attachTo(TaviInstance* instance)
{
    instance_ = instance;
    logger_ = std::make_unique<TaviLogger>(instance->getLogger().getName());
    registerFunctions();
}

// ---- sources ----

TaviEventSourceRecord& TaviInstanceEvent::addEventSource(std::string const& name, bool isHidden)
{
    auto record = std::make_unique<TaviEventSourceRecord>();
    record->name = name;
    // Taken before the push, so the id equals the record's index: the first source gets 0, the
    // third gets 2. getEventSource and the name map rely on this.
    record->evSrcId = sources_.size();
    record->isHidden = isHidden;
    record->createDelegate = defaultCreateDelegate_;
    sourceIndexByName_[name] = record->evSrcId;
    sources_.push_back(std::move(record));
    return *sources_.back();
}

bool TaviInstanceEvent::hasEventSource(std::string const& name) const
{
    return sourceIndexByName_.count(name) != 0;
}

TaviEventSourceRecord& TaviInstanceEvent::enhanceEventSource(std::string const& name)
{
    auto found = sourceIndexByName_.find(name);
    if (found == sourceIndexByName_.end())
        throw TaviInternalError(msg::kEnhanceEventSource + name + msg::kUnknownEventSourceSuffix);
    return *sources_[found->second];
}

size_t TaviInstanceEvent::deleteEventSource(std::string const& name)
{
    auto found = sourceIndexByName_.find(name);
    if (found == sourceIndexByName_.end()) {
        std::string const instName = instance_ != nullptr ? instance_->getInstName() : std::string();
        throw TaviInternalError(msg::kDeleteUnknownEvent + instName + msg::kDeleteUnknownEventName + name);
    }
    // The record stays in sources_, because removing it would shift the index, and so the id, of
    // every later source. With sources 0, 1 and 2, deleting 1 leaves 2 in place, and a lookup by
    // id still finds record 1 with exists false.
    TaviEventSourceRecord& record = *sources_[found->second];
    record.isProxy = false;
    record.exists = false;
    sourceIndexByName_.erase(found);
    return 1;
}

void TaviInstanceEvent::renameEventSource(std::string const& oldName, std::string const& newName)
{
    auto found = sourceIndexByName_.find(oldName);
    if (found == sourceIndexByName_.end())
        throw TaviInternalError(msg::kRenameEventSource + oldName + ", " + newName + msg::kUnknownEventSourceSuffix);
    // Copied out because the map entry behind `found` is erased below. The unknown-name check
    // precedes the equal-name return, so renaming an unknown source to itself still throws.
    const uint64_t evSrcId = found->second;
    if (oldName == newName)
        return;
    if (hasEventSource(newName))
        deleteEventSource(newName);
    sources_[evSrcId]->name = newName;
    sourceIndexByName_.erase(oldName);
    sourceIndexByName_[newName] = evSrcId;
}

void TaviInstanceEvent::setDefaultStreamCreateDelegate(EventStreamCreateDelegate const& delegate)
{
    defaultCreateDelegate_ = delegate;
}

TaviEventSourceRecord* TaviInstanceEvent::getEventSource(uint64_t evSrcId) const
{
    return evSrcId < sources_.size() ? sources_[evSrcId].get() : nullptr;
}

// ---- stream table ----

EventStream* TaviInstanceEvent::getStream(uint64_t esId) const
{
    std::lock_guard<zg::OrderedMutex> lock(streamsMutex_);
    return esId < streams_.size() ? streams_[esId] : nullptr;
}

size_t TaviInstanceEvent::getStreamSlotCount() const
{
    std::lock_guard<zg::OrderedMutex> lock(streamsMutex_);
    return streams_.size();
}

EventStreamPin TaviInstanceEvent::pinStream(uint64_t esId) const
{
    std::lock_guard<zg::OrderedMutex> lock(streamsMutex_);
    EventStream* stream = esId < streams_.size() ? streams_[esId] : nullptr;
    // Safe under the lock: a stream is released only after it left the table.
    if (stream != nullptr)
        stream->pin();
    return EventStreamPin(stream);
}

void TaviInstanceEvent::growStreamTable(uint64_t size)
{
    // The last new slot is left off the free list, as the caller takes it at once. Growing from 3
    // slots to 6 frees ids 3 and 4 and keeps 5. A size not above the present one changes nothing.
    for (uint64_t id = streams_.size(); id + 1 < size; ++id)
        freeStreamIds_.push_back(id);
    if (streams_.size() < size)
        streams_.resize(size, nullptr);
}

uint64_t TaviInstanceEvent::takeStreamId(uint64_t minEsId, bool lowest)
{
    // Freed ids are appended, so without `lowest` the earliest listed id that fits is taken. With
    // free ids 7, 4, 5 and minEsId 5 that is 7; with `lowest` the loop goes on to 5.
    auto free =
        std::find_if(freeStreamIds_.begin(), freeStreamIds_.end(), [minEsId](uint64_t id) { return id >= minEsId; });
    if (lowest && free != freeStreamIds_.end()) {
        for (auto later = free + 1; later != freeStreamIds_.end(); ++later)
            if (*later >= minEsId && *later < *free)
                free = later;
    }
    if (free != freeStreamIds_.end()) {
        const uint64_t id = *free;
        freeStreamIds_.erase(free);
        return id;
    }
    const uint64_t id = std::max<uint64_t>(streams_.size(), minEsId);
    growStreamTable(id + 1);
    return id;
}

void TaviInstanceEvent::freeStreamSlot(uint64_t esId)
{
    streams_[esId] = nullptr;
    freeStreamIds_.push_back(esId);
}

bool TaviInstanceEvent::isStreamIdTaken(uint64_t esId) const
{
    // A reserved slot holds null just like a free one, so only the free list tells them apart. Ids
    // beyond the table are not taken.
    return esId < streams_.size() &&
           std::find(freeStreamIds_.begin(), freeStreamIds_.end(), esId) == freeStreamIds_.end();
}

TaviInstanceEvent::StreamIdReservation::StreamIdReservation(TaviInstanceEvent& owner, uint64_t minEsId)
    : owner_(owner), id_(minEsId), reserved_(minEsId <= kMaxStreamId)
{
    if (!reserved_)
        return;
    std::lock_guard<zg::OrderedMutex> lock(owner_.streamsMutex_);
    sizeBefore_ = owner_.streams_.size();
    id_ = owner_.takeStreamId(minEsId, true);
}

TaviInstanceEvent::StreamIdReservation::~StreamIdReservation()
{
    if (!reserved_)
        return;
    std::lock_guard<zg::OrderedMutex> lock(owner_.streamsMutex_);
    owner_.freeStreamSlot(id_);
    // The slots that the reservation added and nobody took since go again:
    // a stream that could not be made leaves the table as it found it.
    std::vector<EventStream*>& streams = owner_.streams_;
    std::vector<uint64_t>& free = owner_.freeStreamIds_;
    // Trimming works from the end and stops at the first slot in use. If the table grew from 3 to
    // 6 for id 5, slots 5, 4 and 3 go; had another request taken 4 meanwhile, only 5 goes and 3
    // stays free.
    while (streams.size() > sizeBefore_) {
        auto const last = std::find(free.begin(), free.end(), streams.size() - 1);
        if (last == free.end())
            break;
        free.erase(last);
        streams.pop_back();
    }
}

bool TaviInstanceEvent::StreamIdReservation::moveTo(uint64_t esId)
{
    if (esId == id_)
        return true;
    std::lock_guard<zg::OrderedMutex> lock(owner_.streamsMutex_);
    if (owner_.isStreamIdTaken(esId))
        return false;
    std::vector<uint64_t>& free = owner_.freeStreamIds_;
    // Inside the table esId is a free id and must leave the free list; beyond it, growing makes
    // esId the last slot, which growStreamTable does not list as free.
    if (esId < owner_.streams_.size())
        free.erase(std::remove(free.begin(), free.end(), esId), free.end());
    else
        owner_.growStreamTable(esId + 1);
    if (reserved_)
        owner_.freeStreamSlot(id_);
    id_ = esId;
    reserved_ = true;
    return true;
}

void TaviInstanceEvent::retireStream(EventStream* stream)
{
    // This extra pin keeps the stream alive across release(), which gives up the table's
    // reference, so that `enabled` can be read again afterwards.
    stream->pin();
    EventStreamPin held(stream);
    if (stream->enabled)
        stream->disable();
    stream->release();
    // An enable handled meanwhile on another thread may have put the stream
    // back; the enable handler looks at the release after enabling (see
    // handleStreamEnable), so one of the two sees the other.
    if (stream->enabled)
        stream->disable();
}

// ---- instance-registry changes ----

void TaviInstanceEvent::subscribeToRegistryChanges()
{
    // exchange gives false to the first caller alone. The flag stays set when the subscription
    // below fails, so it is not tried again.
    if (registrySubscribed_.exchange(true))
        return;
    // The callback holds a copy of this shared pointer instead of `this`: a call after the
    // destructor finds null and returns E_ok.
    std::shared_ptr<TaviInstanceEvent*> self = self_;
    try {
        instance_->addInstanceRegistryChangedCallback(
            [self](uint64_t, TaviValueMap const& fields, uint64_t, uint64_t, bool, std::string&) {
                return *self != nullptr ? (*self)->onRegistryChanged(fields) : E_ok;
            });
    } catch (TaviErrorException const& e) {
        logger_->logWarning(msg::kRegistryStreamFailed, e.what());
    }
}

TaviErrorCode TaviInstanceEvent::onRegistryChanged(TaviValueMap const& fields)
{
    auto event = fields.find("EVENT");
    if (event == fields.end() || event->second.toString() != "removed")
        return E_ok;
    auto instId = fields.find("INST_ID");
    if (instId == fields.end())
        return E_ok;
    const uint64_t gone = instId->second.convertToU64(0);
    // The event may arrive after the id was given again: what was made for
    // the new holder stays.
    auto departed = [gone](uint64_t callbackInstId, std::shared_ptr<TaviRegistration const> const& registration) {
        return callbackInstId == gone && (registration == nullptr || !registration->isCurrent());
    };

    // Matching streams leave the table and their ids become free under the lock; they are retired
    // once it is dropped. A stream without a registration is matched by its callback instance id
    // alone.
    std::vector<EventStream*> departedStreams;
    {
        std::lock_guard<zg::OrderedMutex> lock(streamsMutex_);
        for (uint64_t esId = 0; esId < streams_.size(); ++esId) {
            EventStream* stream = streams_[esId];
            if (stream == nullptr || !departed(stream->ecInstId, stream->callbackRegistration))
                continue;
            // The source lists its proxy streams by id, and a freed id may soon belong to another
            // stream, so the entry has to go under the same lock.
            if (stream->isProxy && stream->source != nullptr) {
                std::vector<uint64_t>& ids = stream->source->proxyStreamIds;
                ids.erase(std::remove(ids.begin(), ids.end(), esId), ids.end());
            }
            freeStreamSlot(esId);
            departedStreams.push_back(stream);
        }
    }
    for (EventStream* stream : departedStreams)
        retireStream(stream);
    // One buffer whose streams cannot all be destroyed does not keep the
    // others of the departed client alive.
    for (uint64_t evBufId = 0; evBufId < buffers_.size(); ++evBufId) {
        // Looked up afresh by index each round: destroying a buffer waits for other instances, and
        // requests handled meanwhile may change buffers_.
        TaviEventBuffer* buffer = buffers_[evBufId];
        if (buffer == nullptr || !departed(buffer->ebcInstId, buffer->callbackRegistration))
            continue;
        try {
            destroyEventBuffer(evBufId, true);
        } catch (TaviErrorException const& e) {
            logger_->logWarning(msg::kBufferCleanUpFailed, static_cast<unsigned long long>(evBufId),
                                static_cast<unsigned long long>(gone), e.getMessage().c_str());
        }
    }
    return E_ok;
}

// ---- answers ----

void TaviInstanceEvent::answerVoid(TaviIncomingRequest& request)
{
    request.setVoidResponse();
    instance_->sendResponse(request);
}

// Does not end the calling handler, which has to return by itself afterwards, as
// handleBufferCreate does, or the request would be answered twice.
void TaviInstanceEvent::answerError(TaviIncomingRequest& request, int32_t code, std::string const& message)
{
    request.setErrorResponse(code, message, std::string());
    instance_->sendResponse(request);
}

}  // namespace q0lyn
}  // namespace tavi
