#ifndef FRAMEWORK_TAVI_INSTANCE_TAVIINSTANCEEVENT_H
#define FRAMEWORK_TAVI_INSTANCE_TAVIINSTANCEEVENT_H

#include "Framework/tavi/TaviErrorCode.h"
#include "Framework/tavi/TaviLogger.h"
#include "Framework/tavi/TaviValue.h"
#include "Framework/tavi/instance/EventStream.h"
#include "Framework/tavi/instance/TaviEventSourceRecord.h"
#include "Framework/tavi/instance/TaviFunctionDecoder.h"
#include "Framework/zg/support/LockOrder.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tavi {
namespace q0lyn {

class TaviEventBuffer;
class TaviIncomingRequest;
class TaviInstance;

/// The event add-on of one instance: its event sources, the event streams
/// and event buffers that clients create on them, and proxy event sources,
/// with the protocol functions event_*, eventStream_*, eventBuffer_* and the
/// event callback ec_eventBuffer.
///
/// Event owners (add-ons, the global instance, component adapters, trace
/// sources) add sources and give each a stream factory; clients then create
/// streams through eventStream_create.
///
/// Threads: the stream table has a lock, held only to look up, add or take
/// out a stream (never while a stream is enabled, disabled, called or
/// emitting). The eventStream_* handlers may run on several threads at once
/// and beside any number of emitters: a handler pins the stream it works on
/// (see EventStream), and a destroyed stream that an emitter or another
/// handler still uses is deleted when the last of them lets go. Of the first
/// eventStream_create handlers, however many run at once, one subscribes the
/// add-on to instance-registry changes; the others go on without waiting for
/// the subscription. The sources, the buffers and proxy registration take no
/// lock: event owners add sources while they set up, and the other functions
/// expect the instance's requests one at a time (the simulation thread's
/// queue serves an instance of the simulation; instance 0 runs them under a
/// turn). A handler that waits for another instance's answer (proxies,
/// buffers) may meanwhile handle further requests of this add-on, on the
/// same thread or, its turn given up for the wait, on another: what it
/// looked up before the wait may have changed after it.
class TaviInstanceEvent
{
public:
    /// The largest minEsId a client may ask for, and the largest stream id a
    /// proxy target or a buffer's source instance may answer: the stream
    /// table is sized from them.
    static constexpr uint64_t kMaxStreamId = 65535;
    /// The largest bufferSize of eventBuffer_create, in bytes (1 GiB).
    static constexpr uint64_t kMaxBufferSize = 1ull << 30;

    /// Empty tables, the default stream factory unset, the logger
    /// "unattached TaviInstanceEvent"; attaches to `instance` when given.
    explicit TaviInstanceEvent(TaviInstance* instance);
    TaviInstanceEvent(TaviInstanceEvent const&) = delete;
    TaviInstanceEvent& operator=(TaviInstanceEvent const&) = delete;
    /// Destroys the buffers (their streams on other instances first), then
    /// disables and releases every stream (one that an emitter still uses
    /// goes when the emitter lets go). Removes the add-on's functions from
    /// the instance. No other thread may handle the add-on's requests any more.
    ~TaviInstanceEvent();

    /// Renames the logger after the instance and registers the protocol
    /// functions; a name already registered raises TaviInternalError.
    void attachTo(TaviInstance* instance);

    // ---- Event sources (for event owners) ----

    /// Appends a source with evSrcId = its index, the default stream factory
    /// and no fields; maps `name` to it, replacing a source of the same name
    /// in the map (callers check hasEventSource first). The record stays at
    /// its address for the add-on's lifetime.
    TaviEventSourceRecord& addEventSource(std::string const& name, bool isHidden = false);
    bool hasEventSource(std::string const& name) const;
    /// TaviInternalError for an unknown name.
    TaviEventSourceRecord& enhanceEventSource(std::string const& name);
    /// Unmaps the source and marks it deleted (its id is never reused);
    /// TaviInternalError for an unknown name. Returns 1.
    size_t deleteEventSource(std::string const& name);
    /// Keeps the source's id, streams and members; a source already named
    /// `newName` is deleted. TaviInternalError for an unknown `oldName`.
    void renameEventSource(std::string const& oldName, std::string const& newName);
    /// Copied into every source added afterwards.
    void setDefaultStreamCreateDelegate(EventStreamCreateDelegate const& delegate);
    /// Disables and deletes every stream of this instance's sources, for
    /// an instance whose sources' owner goes first (a component's trace with
    /// its adapter): what each stream was made of is still there now, and
    /// is not by the time the instance itself goes.
    void retireStreams();
    /// The record of `evSrcId`, deleted ones included; null when out of range.
    TaviEventSourceRecord* getEventSource(uint64_t evSrcId) const;

    // ---- Streams ----

    /// The stream with `esId`; null for a free or unknown id. Not pinned:
    /// for a caller that knows the stream is not destroyed meanwhile.
    EventStream* getStream(uint64_t esId) const;
    size_t getStreamSlotCount() const;
    /// For a caller that knows no stream is created or destroyed meanwhile.
    std::vector<uint64_t> const& getFreeStreamIds() const { return freeStreamIds_; }
    /// How long synchronous callbacks of streams created afterwards wait for
    /// their answer (EventStream::defaultSyncCallbackTimeout() unless set; 0:
    /// for ever). Also applies to synchronous buffer callbacks.
    void setSyncCallbackTimeout(std::chrono::milliseconds timeout) { syncCallbackTimeout_ = timeout; }
    std::chrono::milliseconds getSyncCallbackTimeout() const { return syncCallbackTimeout_; }

    // ---- Buffers ----

    TaviEventBuffer* getEventBuffer(uint64_t evBufId) const;
    /// Sends the buffer's content to its client (reason "flush" or "send")
    /// and empties it; a failing callback is not reported.
    void sendEventBuffer(TaviEventBuffer& buffer, bool flush);
    /// Destroys the buffer's streams on their instances, then its routes and
    /// the buffer, and frees its id. A stream that cannot be destroyed does
    /// not keep the buffer alive: every stream is tried, the buffer is freed
    /// all the same, and the first failure is raised afterwards (the
    /// TaviErrorException of that call, as TaviErrorExceptionString). With
    /// `teardown` (the clean-up after a departed instance) each stream is
    /// destroyed by a teardown call, which waits a bounded time.
    void destroyEventBuffer(uint64_t evBufId, bool teardown = false);
    /// The answer of the synchronous step request `requestId` over the
    /// buffer's events (first word), or null for an unknown id.
    uint64_t const* getEventBufferResponse(uint64_t evBufId, uint64_t requestId);
    /// Empties the buffer; unknown ids are ignored.
    void clearEventBuffer(uint64_t evBufId);

    TaviInstance* getInstance() const { return instance_; }
    TaviLogger& getLogger() { return *logger_; }
    bool isRegistrySubscribed() const { return registrySubscribed_.load(); }

private:
    struct Route
    {
        TaviEventBuffer* buffer = nullptr;
        uint64_t esInfoId = 0;
    };

    // Published functions (TaviInstanceEventFunctions.cpp).
    struct PublishedFunction;
    /// The published functions but ec_eventBuffer, in registration order.
    static PublishedFunction const* publishedFunctions(size_t& count);
    void registerFunctions();
    void unregisterFunctions();
    void handleGetEventSources(TaviIncomingRequest& request);
    void handleGetEventSource(TaviIncomingRequest& request);

    // Whether a call may wait, judged by what it names
    // (TaviInstanceEventWaits.cpp; TaviFunctionDecoder::Classifier).
    TaviFunctionDecoder::Waits waitsOfStreamCreate(TaviU64JsonRequestView& request) const;
    /// The calls on one stream that send nothing of their own.
    TaviFunctionDecoder::Waits waitsOfStreamCall(TaviU64JsonRequestView& request) const;
    /// A flush or an action, which send the stream's callbacks.
    TaviFunctionDecoder::Waits waitsOfStreamEmission(TaviU64JsonRequestView& request) const;
    TaviFunctionDecoder::Waits streamCallWaits(TaviU64JsonRequestView& request, bool emits) const;
    TaviFunctionDecoder::Waits waitsOfProxyUnregistration(TaviU64JsonRequestView& request) const;
    TaviFunctionDecoder::Waits waitsOfBufferCreate(TaviU64JsonRequestView& request) const;
    TaviFunctionDecoder::Waits waitsOfBufferFlush(TaviU64JsonRequestView& request) const;
    TaviFunctionDecoder::Waits waitsOfBufferDestroy(TaviU64JsonRequestView& request) const;
    /// ec_eventBuffer: an event that fills a buffer may send its content.
    TaviFunctionDecoder::Waits waitsOfBufferCallback(TaviU64JsonRequestView& request) const;

    // Streams (TaviInstanceEventStreams.cpp).
    void handleStreamCreate(TaviIncomingRequest& request);
    void handleStreamDestroy(TaviIncomingRequest& request);
    void handleStreamEnable(TaviIncomingRequest& request);
    void handleStreamDisable(TaviIncomingRequest& request);
    void handleStreamGetCounter(TaviIncomingRequest& request);
    void handleStreamSetTraceRanges(TaviIncomingRequest& request);
    void handleStreamGetState(TaviIncomingRequest& request);
    void handleStreamFlush(TaviIncomingRequest& request);
    void handleStreamSetOptions(TaviIncomingRequest& request);
    void handleStreamAction(TaviIncomingRequest& request);
    /// Reads "esId" and pins its stream; answers E_unknown_event_stream_id
    /// and returns an empty pin for an unknown one.
    EventStreamPin findStream(TaviIncomingRequest& request, uint64_t& esId);
    EventStreamPin pinStream(uint64_t esId) const;
    // The following four with streamsMutex_ held.
    /// The first id of freeStreamIds_ not below minEsId (with `lowest`, the
    /// lowest free id not below it), or a new slot; grows the table.
    /// The id is reserved: neither free nor holding a stream until the
    /// caller stores the stream or frees the slot.
    uint64_t takeStreamId(uint64_t minEsId, bool lowest = false);
    /// Grows the stream table to `size` slots; the new slots become free ids.
    void growStreamTable(uint64_t size);
    void freeStreamSlot(uint64_t esId);
    /// Whether `esId` is in use: a stream's, or reserved.
    bool isStreamIdTaken(uint64_t esId) const;
    /// A stream id held for a stream still being made (takeStreamId, under
    /// streamsMutex_): neither free nor holding a stream, so that requests
    /// handled meanwhile take other ids. Freed again when it goes, unless
    /// kept. Takes streamsMutex_ itself; for one handler's thread.
    class StreamIdReservation
    {
    public:
        /// Reserves the lowest free id not below minEsId; reserves nothing
        /// when minEsId is above kMaxStreamId (id() is then minEsId). Freed
        /// again, the slots it added and nobody took since go with it.
        StreamIdReservation(TaviInstanceEvent& owner, uint64_t minEsId);
        ~StreamIdReservation();
        StreamIdReservation(StreamIdReservation const&) = delete;
        StreamIdReservation& operator=(StreamIdReservation const&) = delete;

        uint64_t id() const { return id_; }
        /// Holds `esId` instead, growing the table when it lies beyond; false
        /// (the reservation unchanged) when `esId` is taken.
        bool moveTo(uint64_t esId);
        /// The caller has stored its stream at id().
        void keep() { reserved_ = false; }

    private:
        TaviInstanceEvent& owner_;
        uint64_t id_;
        bool reserved_;
        /// The table's size before the reservation grew it.
        size_t sizeBefore_ = 0;
    };
    /// Gives up the table's reference to a stream already taken out of the
    /// table: disables and releases it.
    static void retireStream(EventStream* stream);
    /// Adds the add-on's registry-changed callback to the instance unless a
    /// caller did before. Any thread, without streamsMutex_.
    void subscribeToRegistryChanges();
    TaviErrorCode onRegistryChanged(TaviValueMap const& fields);

    // Proxy event sources (TaviInstanceEventProxy.cpp).
    void handleRegisterProxyEventSource(TaviIncomingRequest& request);
    void handleUnregisterProxyEventSource(TaviIncomingRequest& request);
    void createProxyStream(TaviIncomingRequest& request, TaviEventSourceRecord& entry);
    /// Answers the call of a proxy stream by forwarding it to its instance.
    void forwardToProxyTarget(TaviIncomingRequest& request, EventStream& stream);
    /// Destroys the real stream; false (after answering the error) when that failed.
    bool destroyProxyTargetStream(TaviIncomingRequest& request, EventStream& stream);
    uint64_t getProxyTargetInstId(EventStream const& stream) const;

    // Buffers (TaviInstanceEventBuffers.cpp).
    void handleBufferCreate(TaviIncomingRequest& request);
    void handleBufferFlush(TaviIncomingRequest& request);
    void handleBufferDestroy(TaviIncomingRequest& request);
    void handleEventBufferCallback(TaviIncomingRequest& request);
    /// destroyEventBuffer's work on a buffer already out of the table (or
    /// never in it): its streams, its routes, the buffer and its id.
    void retireEventBuffer(TaviEventBuffer& buffer, uint64_t evBufId, bool teardown);

    void answerVoid(TaviIncomingRequest& request);
    void answerError(TaviIncomingRequest& request, int32_t code, std::string const& message);

    TaviInstance* instance_ = nullptr;
    std::vector<std::unique_ptr<TaviEventSourceRecord>> sources_;
    std::map<std::string, uint64_t, std::less<>> sourceIndexByName_;
    /// Guards streams_, freeStreamIds_ and the sources' proxyStreamIds.
    mutable zg::OrderedMutex streamsMutex_{"TaviInstanceEvent streams", zg::LockRank::TaviEventTables};
    /// Holds the owner's reference of each stream (see EventStream::release).
    std::vector<EventStream*> streams_;
    std::vector<uint64_t> freeStreamIds_;
    EventStreamCreateDelegate defaultCreateDelegate_;
    /// Replaced by attachTo, which names it after the instance.
    std::unique_ptr<TaviLogger> logger_;
    /// Set by the eventStream_create handler that subscribes (see
    /// subscribeToRegistryChanges), also when the subscription failed.
    std::atomic<bool> registrySubscribed_{false};
    /// How many of the published functions attachTo registered, in order.
    size_t registeredFunctions_ = 0;
    std::vector<TaviEventBuffer*> buffers_;
    std::vector<uint64_t> freeBufferIds_;
    /// [source instance id][esId] -> where ec_eventBuffer stores the event.
    std::map<uint64_t, std::vector<Route>> bufferRoutes_;
    std::chrono::milliseconds syncCallbackTimeout_;
    /// Shared with the registry-change callback, which the instance may call
    /// after the add-on is gone: null from the add-on's destruction on.
    std::shared_ptr<TaviInstanceEvent*> self_;
};

}  // namespace q0lyn
}  // namespace tavi

#endif
