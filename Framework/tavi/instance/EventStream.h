#ifndef FRAMEWORK_TAVI_INSTANCE_EVENTSTREAM_H
#define FRAMEWORK_TAVI_INSTANCE_EVENTSTREAM_H

#include "Framework/tavi/TaviErrorCode.h"
#include "Framework/tavi/TaviOutgoingRequest.h"
#include "Framework/tavi/TaviProtocolRecords.h"
#include "Framework/tavi/TaviU64JsonKey.h"
#include "Framework/tavi/TaviU64JsonWriter.h"
#include "Framework/tavi/TaviValue.h"
#include "Framework/tavi/instance/ThreadClaimList.h"
#include "Framework/zg/support/LockOrder.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace tavi {
namespace q0lyn {

class TaviInstance;
class TaviRegistration;
struct TaviBreakpointAction;
struct TaviEventSourceRecord;

/// One event stream: turns each event of its source into a call of the
/// client's event callback function `ecFunc` on instance `ecInstId`,
/// filtered by trace ranges and optionally counted.
///
/// Ownership: the stream table of an event add-on owns the stream and gives
/// it up with release(). Whoever uses the stream meanwhile holds a pin (see
/// EventStreamPin); the stream is deleted, through the virtual destructor,
/// when it has been released and its last pin goes, on the thread that
/// drops that pin. An owner that never releases the stream deletes it
/// directly, and must then know that nothing uses it.
///
/// Emitting: every event is built in a record that one emitter has to
/// itself until the event is finished, so that any number of threads may
/// emit into one stream at once, each sending whole messages. No lock is
/// held while a callback is sent or its answer awaited: the requests that a
/// synchronous callback's client sends meanwhile, on the waiting thread or
/// on another, may emit into this stream, enable, disable or destroy it.
/// There are two ways to emit:
/// - in the emitter's record (TaviEventBroadcaster's): openRecord, the
///   Record's field adders, then finishRecord, with the stream pinned
///   during openRecord and finishRecord only; the record does not refer to
///   the stream in between;
/// - on the stream, for a subclass that emits by itself: beginEventRecord
///   (or beginEventRecordInNewRequest), the stream's field adders, then
///   sendEventRecord, all on one thread, in a record of the stream's own.
///   The caller keeps the stream alive until sendEventRecord is entered,
///   which pins it for the send.
/// Once the records exist (one per emission in progress at once), emitting
/// allocates nothing.
///
/// Threads: the properties from `instance` to `callbackRegistration`, the
/// counter's set-up and sInstIdOverride are set before the stream is
/// published and stay; enable and disable change `enabled`; the trace
/// ranges and the counter value are guarded by a lock of the stream under
/// which nothing is called out. A record takes the trace-range aspect when
/// it opens and holds the aspect value of its own event, which emitters on
/// other threads cannot change.
class EventStream
{
public:
    /// The program counter of an event that has none.
    static constexpr uint64_t kNoPc = ~0ull;
    /// How long a synchronous callback waits for its answer by default.
    static constexpr std::chrono::milliseconds kDefaultSyncCallbackTimeout{60000};
    /// kDefaultSyncCallbackTimeout, or the milliseconds that the environment
    /// variable TAVI_SYNC_CALLBACK_TIMEOUT_MS gives (read once per process; 0
    /// waits for ever). A setting for tests that let debuggers leave
    /// callbacks unanswered, so that each such wait is over in seconds.
    static std::chrono::milliseconds defaultSyncCallbackTimeout();

    /// The message of one event in one stream while its emitter builds it,
    /// in a request of the record's own that keeps its storage from one
    /// event to the next; used by one thread at a time.
    class Record
    {
    public:
        Record();
        ~Record();
        Record(Record const&) = delete;
        Record& operator=(Record const&) = delete;

        // Field adders: a field whose name is the record's trace-range
        // aspect sets the record's aspect value (Booleans as 0 or 1).
        void addFieldU64(TaviU64JsonKey const& key, uint64_t value);
        void addFieldBool(TaviU64JsonKey const& key, bool value);
        void addFieldString(TaviU64JsonKey const& key, char const* text, size_t length);
        /// Writes the key of a field with a value of another form and counts
        /// it; the caller writes exactly one value into the returned writer.
        TaviU64JsonWriter& beginField(TaviU64JsonKey const& key);
        /// The same for a name of any length, written as a string; sets no
        /// aspect value.
        TaviU64JsonWriter& beginField(char const* name, size_t length);
        /// For an emitter that knows the aspect value of a field it writes
        /// through beginField.
        void noteAspectValue(uint64_t value)
        {
            aspectValueSet_ = true;
            aspectValue_ = value;
        }

    private:
        friend class EventStream;
        void noteField(TaviU64JsonKey const& key, uint64_t value)
        {
            if (aspectIsField_ && key.wordCount == aspectKey_.wordCount && key.words[0] == aspectKey_.words[0] &&
                key.words[1] == aspectKey_.words[1] && key.words[2] == aspectKey_.words[2])
                noteAspectValue(value);
        }

        TaviOutgoingRequest own_;
        TaviOutgoingRequest* request_ = nullptr;
        TaviU64JsonScope fields_;
        /// The stream's aspect when the record was opened.
        std::string aspect_;
        TaviU64JsonKey aspectKey_;
        bool aspectIsField_ = false;
        bool aspectValueSet_ = false;
        uint64_t aspectValue_ = 0;
    };

    EventStream();
    EventStream(EventStream const&) = delete;
    EventStream& operator=(EventStream const&) = delete;
    virtual ~EventStream();

    /// Attaches the stream to its emitter; E_ok when it is, or was already.
    virtual TaviErrorCode enable() = 0;
    /// Detaches it; E_ok when it is detached, or was already.
    virtual TaviErrorCode disable() = 0;
    /// The defaults of the following answer E_not_supported_for_event_source.
    virtual TaviErrorCode getState(TaviValueMap& state);
    virtual TaviErrorCode flush(uint64_t requestId);
    /// E_ok for an empty map. `fromCreate` is true when called by
    /// eventStream_create; `errorText` is the message of a failure.
    virtual TaviErrorCode setOptions(TaviValueMap const& options, bool fromCreate, std::string& errorText);
    virtual TaviErrorCode action(TaviBreakpointAction const& action);
    virtual TaviErrorCode reserved();

    void setProperties(TaviInstance* owner, TaviEventSourceRecord* sourceRecord, uint64_t callbackInstId,
                       std::string const& callbackFunc, uint64_t streamId, bool synchronous);

    // ---- Pins ----

    /// Pins a stream that cannot go meanwhile: the caller holds a pin, or
    /// the stream is in a table or set that its release or destruction
    /// leaves under a lock the caller holds.
    void pin() { pins_.fetch_add(1, std::memory_order_relaxed); }
    /// Pins the stream unless its last pin has gone already, that is, unless
    /// it is being deleted; for a stream found in a set that its destructor
    /// leaves under a lock the caller holds.
    bool tryPin();
    /// Drops a pin; the last one deletes the stream.
    void unpin();
    /// The owner gives the stream up: it sends nothing any more and is
    /// deleted now, or when the last pin of an emission goes.
    void release();
    bool isReleased() const { return released_.load(std::memory_order_seq_cst); }
    /// Unique among the streams of the process, for a holder of a stream's
    /// address to tell it from a later stream at the same address.
    uint64_t getSerial() const { return serial_; }

    // ---- Emitting in the emitter's record ----

    /// Starts the callback message in `record`'s own request: head, "time",
    /// an open "fields" object. The caller holds a pin meanwhile.
    void openRecord(Record& record, uint64_t time, uint64_t pc = kNoPc);
    /// Closes "fields", adds "esId" and "sInstId", applies the trace ranges
    /// and the counter and, when `send` is true and the event passes, sends
    /// the message through the owning instance (a notification, or a
    /// request waiting at most syncCallbackTimeout for a synchronous stream;
    /// failures are not raised). A stream that has been released, or whose
    /// callback registration has ended, sends nothing. With `send` false the
    /// finished request is the caller's to send. The caller holds a pin
    /// meanwhile. A failing simulationTime_stop of the counter raises
    /// TaviErrorException.
    void finishRecord(Record& record, bool send);

    // ---- Emitting on the stream, one thread per record ----

    /// Starts the calling thread's record in `request` (owned by the caller,
    /// who keeps it alive until sendEventRecord returns), as openRecord does;
    /// a record the thread began before and did not send is dropped. Returns
    /// the record's trace-range aspect (empty: none), the calling thread's to
    /// read until it sends the record.
    std::string const& beginEventRecord(TaviOutgoingRequest& request, uint64_t time, uint64_t pc = kNoPc);
    /// The same in a request of the stream's own.
    std::string const& beginEventRecordInNewRequest(uint64_t time, uint64_t pc = kNoPc);
    /// Finishes the calling thread's record as finishRecord does, with the
    /// stream pinned; nothing happens without an open record. A record
    /// finished without sending stays the caller's until the stream's next
    /// record begins. May delete the stream (see the class comment).
    void sendEventRecord(bool send);
    /// Whether the calling thread has begun a record and not yet sent it.
    bool isRecordOpen() const { return builtByThisThread() != nullptr; }
    /// The request of the record begun last by any thread; null before the first.
    TaviOutgoingRequest* getRequest() const { return lastRequest_.load(std::memory_order_relaxed); }

    // Field adders for the calling thread's open record; nothing without one.
    void addFieldU64(TaviU64JsonKey const& key, uint64_t value);
    void addFieldBool(TaviU64JsonKey const& key, bool value);
    void addFieldString(TaviU64JsonKey const& key, char const* text, size_t length);
    void addFieldString(TaviU64JsonKey const& key, std::string const& text)
    {
        addFieldString(key, text.data(), text.size());
    }
    /// As Record::beginField; the calling thread must have an open record.
    TaviU64JsonWriter& beginField(TaviU64JsonKey const& key);
    TaviU64JsonWriter& beginField(char const* name, size_t length);
    /// As Record::noteAspectValue, for the calling thread's open record;
    /// nothing without one.
    void noteAspectValue(uint64_t value);

    // ---- Counter and trace ranges ----

    /// Counts one event and acts on an overflow as counterMode says; true
    /// when the event is to be reported. A failing simulationTime_stop
    /// raises TaviErrorException.
    bool stepCounter();
    uint64_t getCounterValue() const;
    /// `ranges` is a list of (start, end, mask) triples; aspect ":pc" or the
    /// name of a "uint", "int" or "bool" field of the source. Empty ranges
    /// clear the aspect. E_not_supported_for_event_source otherwise.
    TaviErrorCode setTraceRanges(std::string const& newAspect, std::vector<uint64_t> const& newRanges);
    /// To be read while no other thread sets the ranges; an emitter reads its
    /// record's aspect instead (see beginEventRecord).
    std::string const& getAspect() const { return aspect_; }
    std::vector<uint64_t> const& getRanges() const { return ranges_; }

    // State, set by the event add-on and read by emitters and subclasses.
    TaviInstance* instance = nullptr;         ///< sends the callbacks; not owned
    TaviEventSourceRecord* source = nullptr;  ///< not owned
    uint64_t ecInstId = ~0ull;
    std::string ecFunc;
    uint64_t esId = ~0ull;
    bool syncEc = false;
    /// Set by enable and disable, read by any thread.
    std::atomic<bool> enabled{false};
    bool isCounter = false;
    uint64_t startVal = 0;
    /// Guarded by the stream's lock once the stream is published (see getCounterValue).
    uint64_t counterValue = 0;
    TaviEventCounterMode counterMode;
    bool isProxy = false;
    /// Reported as "sInstId" instead of the owning instance's id; all ones: none.
    uint64_t sInstIdOverride = ~0ull;
    /// How long a synchronous callback waits; 0 waits for ever.
    std::chrono::milliseconds syncCallbackTimeout = kDefaultSyncCallbackTimeout;
    /// The registration of ecInstId when the stream was made (null: not
    /// bound to one). Once it has ended the stream is mute: its callbacks
    /// would reach whoever holds the id later.
    std::shared_ptr<TaviRegistration const> callbackRegistration;

private:
    /// What one counted event does besides counting.
    struct CounterStep
    {
        bool report = false;
        bool disable = false;
        bool stop = false;
    };

    /// beginEventRecord in `request`, or in the record's own request when null.
    std::string const& beginOwnRecord(TaviOutgoingRequest* request, uint64_t time, uint64_t pc);
    /// Abandons what the record holds and frees it for the next claim.
    static void giveBack(Record& record);
    void startRecord(Record& record, TaviOutgoingRequest& request, uint64_t time, uint64_t pc);
    /// The calling thread's open record on the stream, or null.
    Record* builtByThisThread() const { return records_.openedByThisThread(); }
    /// With stateMutex_ held.
    bool passesRanges(Record const& record) const;
    CounterStep countLocked();
    /// The effects of an overflow, with no lock held; may raise.
    void actOnOverflow(CounterStep const& step);
    void send(TaviOutgoingRequest& request);

    /// Guards the aspect, the ranges and counterValue.
    mutable zg::OrderedMutex stateMutex_{"EventStream state", zg::LockRank::TaviStreamState};
    std::string aspect_;
    std::vector<uint64_t> ranges_;
    TaviU64JsonKey aspectKey_;
    bool aspectIsField_ = false;
    bool aspectIsPc_ = false;
    /// The records of emitters on the stream itself.
    ThreadClaimList<Record> records_;
    std::atomic<TaviOutgoingRequest*> lastRequest_{nullptr};
    /// The owner's pin (until release) and one per user.
    std::atomic<uint32_t> pins_{1};
    std::atomic<bool> released_{false};
    uint64_t const serial_;
};

/// A pin on a stream, dropped (which may delete the stream) when the holder goes.
class EventStreamPin
{
public:
    EventStreamPin() = default;
    /// Takes over a pin the caller took.
    explicit EventStreamPin(EventStream* pinned) : stream_(pinned) {}
    EventStreamPin(EventStreamPin&& other) noexcept : stream_(other.stream_) { other.stream_ = nullptr; }
    EventStreamPin& operator=(EventStreamPin&& other) noexcept
    {
        if (this != &other) {
            reset();
            stream_ = other.stream_;
            other.stream_ = nullptr;
        }
        return *this;
    }
    EventStreamPin(EventStreamPin const&) = delete;
    EventStreamPin& operator=(EventStreamPin const&) = delete;
    ~EventStreamPin() { reset(); }

    EventStream* get() const { return stream_; }
    EventStream* operator->() const { return stream_; }
    EventStream& operator*() const { return *stream_; }
    explicit operator bool() const { return stream_ != nullptr; }
    void reset()
    {
        if (stream_ != nullptr)
            std::exchange(stream_, nullptr)->unpin();
    }

private:
    EventStream* stream_ = nullptr;
};

}  // namespace q0lyn
}  // namespace tavi

#endif
