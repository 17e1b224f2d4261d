#ifndef FRAMEWORK_TAVI_INSTANCE_EVENTSTREAM_H
#define FRAMEWORK_TAVI_INSTANCE_EVENTSTREAM_H

#include "Framework/tavi/TaviErrorCode.h"
#include "Framework/tavi/TaviOutgoingRequest.h"
#include "Framework/tavi/TaviProtocolRecords.h"
#include "Framework/tavi/TaviU64JsonKey.h"
#include "Framework/tavi/TaviU64JsonWriter.h"
#include "Framework/tavi/TaviValue.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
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
/// Ownership: the stream table of an event add-on owns the stream and
/// deletes it through the virtual destructor, except while the stream is
/// sending (inUse above 0): then deletePending is set and the send deletes
/// the stream when it returns.
///
/// Emitting: beginEventRecord (or beginEventRecordInNewRequest), then field
/// adders, then sendEventRecord. Once a stream has sent its first event,
/// emitting allocates nothing: the stream reuses its own requests, one per
/// level of sends in progress. Events are emitted on the emitter's thread;
/// a synchronous callback may run requests for the same instance (which may
/// destroy this very stream) on that thread while it waits. No member is
/// locked or atomic.
class EventStream
{
public:
    /// The program counter of an event that has none.
    static constexpr uint64_t kNoPc = ~0ull;
    /// How long a synchronous callback waits for its answer by default.
    static constexpr std::chrono::milliseconds kDefaultSyncCallbackTimeout{60000};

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

    /// Starts the callback message in `request` (owned by the caller, who
    /// keeps it alive until sendEventRecord returns): head, "time", an open
    /// "fields" object. Returns the trace-range aspect.
    std::string const& beginEventRecord(TaviOutgoingRequest& request, uint64_t time, uint64_t pc = kNoPc);
    /// The same in a request of the stream's own.
    std::string const& beginEventRecordInNewRequest(uint64_t time, uint64_t pc = kNoPc);
    /// Closes "fields", adds "esId" and "sInstId", applies the trace ranges
    /// and the counter and, when `send` is true and the event passes, sends
    /// it through the owning instance (a notification, or a request waiting
    /// at most syncCallbackTimeout for a synchronous stream; failures are not
    /// raised); a stream whose callback registration has ended sends
    /// nothing. With `send` false the finished request is the caller's to
    /// send. Nothing happens without an open record. May delete the stream
    /// (see the class comment); a failing simulationTime_stop of the counter
    /// raises TaviErrorException.
    void sendEventRecord(bool send);
    bool isRecordOpen() const { return request_ != nullptr; }
    /// The request of the open or last finished record; null before the first.
    TaviOutgoingRequest* getRequest() const { return lastRequest_; }

    // Field adders for the open record. A field whose name is the aspect
    // sets the aspect value (Booleans as 0 or 1).
    void addFieldU64(TaviU64JsonKey const& key, uint64_t value);
    void addFieldBool(TaviU64JsonKey const& key, bool value);
    void addFieldString(TaviU64JsonKey const& key, char const* text, size_t length);
    void addFieldString(TaviU64JsonKey const& key, std::string const& text)
    {
        addFieldString(key, text.data(), text.size());
    }
    /// Writes the key of a field with a value of another form and counts it;
    /// the caller writes exactly one value into the returned writer.
    TaviU64JsonWriter& beginField(TaviU64JsonKey const& key);
    /// The same for a name of any length, written as a string; sets no
    /// aspect value.
    TaviU64JsonWriter& beginField(char const* name, size_t length);

    /// Counts one event; true when it is to be reported.
    bool stepCounter();
    /// `ranges` is a list of (start, end, mask) triples; aspect ":pc" or the
    /// name of a "uint", "int" or "bool" field of the source. Empty ranges
    /// clear the aspect. E_not_supported_for_event_source otherwise.
    TaviErrorCode setTraceRanges(std::string const& newAspect, std::vector<uint64_t> const& newRanges);
    std::string const& getAspect() const { return aspect_; }
    std::vector<uint64_t> const& getRanges() const { return ranges_; }

    // State, set by the event add-on and read by emitters and subclasses.
    TaviInstance* instance = nullptr;         ///< sends the callbacks; not owned
    TaviEventSourceRecord* source = nullptr;  ///< not owned
    uint64_t ecInstId = ~0ull;
    std::string ecFunc;
    uint64_t esId = ~0ull;
    bool syncEc = false;
    bool enabled = false;
    bool isCounter = false;
    uint64_t startVal = 0;
    uint64_t counterValue = 0;
    TaviEventCounterMode counterMode;
    bool aspectValueSet = false;
    uint64_t aspectValue = 0;
    bool isProxy = false;
    /// Reported as "sInstId" instead of the owning instance's id; all ones: none.
    uint64_t sInstIdOverride = ~0ull;
    /// Sends in progress.
    uint32_t inUse = 0;
    /// Delete the stream when the last send in progress returns.
    bool deletePending = false;
    /// How long a synchronous callback waits; 0 waits for ever.
    std::chrono::milliseconds syncCallbackTimeout = kDefaultSyncCallbackTimeout;
    /// The registration of ecInstId when the stream was made (null: not
    /// bound to one). Once it has ended the stream is mute: its callbacks
    /// would reach whoever holds the id later.
    std::shared_ptr<TaviRegistration const> callbackRegistration;

private:
    void noteAspectValue(TaviU64JsonKey const& key, uint64_t value)
    {
        if (aspectIsField_ && key.wordCount == aspectKey_.wordCount && key.words[0] == aspectKey_.words[0] &&
            key.words[1] == aspectKey_.words[1] && key.words[2] == aspectKey_.words[2]) {
            aspectValueSet = true;
            aspectValue = value;
        }
    }
    bool passesRanges() const;
    void send(TaviOutgoingRequest& request);

    std::string aspect_;
    std::vector<uint64_t> ranges_;
    TaviU64JsonKey aspectKey_;
    bool aspectIsField_ = false;
    bool aspectIsPc_ = false;
    /// Requests of the stream's own, one per level of sends in progress.
    std::vector<std::unique_ptr<TaviOutgoingRequest>> ownRequests_;
    TaviOutgoingRequest* request_ = nullptr;
    TaviOutgoingRequest* lastRequest_ = nullptr;
    TaviU64JsonScope fieldsScope_;
};

}  // namespace q0lyn
}  // namespace tavi

#endif
