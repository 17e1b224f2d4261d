/*
 * Builds event callbacks as JSON requests, filters and counts them, and sends them to the stream's
 * receiver. A begin call claims a Record and opens its request, the field calls find the record
 * the calling thread has open, and sendEventRecord closes it and passes it to finishRecord. There
 * the trace ranges and the counter, both guarded by stateMutex_, decide whether it goes out.
 * Overflow actions run after that lock is released. A pin count governs the stream's lifetime, and
 * the last unpin deletes it.
 */
#include "Framework/tavi/instance/EventStream.h"

#include "Framework/tavi/TaviErrorException.h"
#include "Framework/tavi/TextUtils.h"
#include "Framework/tavi/instance/TaviCallStub.h"
#include "Framework/tavi/instance/TaviEventCallbackSend.h"
#include "Framework/tavi/instance/TaviEventKeys.h"
#include "Framework/tavi/instance/TaviEventSourceRecord.h"
#include "Framework/tavi/instance/TaviInstance.h"
#include "Framework/tavi/instance/TaviRegistration.h"

#include <cassert>

namespace tavi {
namespace q0lyn {

namespace {

constexpr char const kSyncCallbackTimeoutVariable[] = "TAVI_SYNC_CALLBACK_TIMEOUT_MS";

// Types whose values can be compared as numbers with a trace range; a bool counts as 0 or 1.
bool isTraceRangeFieldType(std::string const& type)
{
    return type == "uint" || type == "int" || type == "bool";
}

}  // namespace

std::chrono::milliseconds EventStream::defaultSyncCallbackTimeout()
{
    // A function-local static: the environment is read at the first call, and later changes to the
    // variable have no effect.
    static const std::chrono::milliseconds timeout(
        getEnvU64(kSyncCallbackTimeoutVariable, static_cast<uint64_t>(kDefaultSyncCallbackTimeout.count())));
    return timeout;
}

// ---- Record ----

EventStream::Record::Record() : own_(true) {}

EventStream::Record::~Record()
{
    // An open record's words may belong to a request that is gone already.
    fields_.detach();
}

void EventStream::Record::addFieldU64(TaviU64JsonKey const& key, uint64_t value)
{
    noteField(key, value);
    fields_.member(key).writeU64(value);
}

void EventStream::Record::addFieldBool(TaviU64JsonKey const& key, bool value)
{
    // Noted as a number, so a range with both bounds 1 and a full mask passes only records whose
    // field is true.
    noteField(key, value ? 1 : 0);
    fields_.member(key).writeBool(value);
}

// Skips noteField, since text has no number to hold against the trace ranges.
void EventStream::Record::addFieldString(TaviU64JsonKey const& key, char const* text, size_t length)
{
    fields_.member(key).writeString(text, length);
}

// The caller writes the value itself, so noteField does not see it; noteAspectValue can supply the
// number when this field is the aspect.
TaviU64JsonWriter& EventStream::Record::beginField(TaviU64JsonKey const& key)
{
    return fields_.member(key);
}

TaviU64JsonWriter& EventStream::Record::beginField(char const* name, size_t length)
{
    TaviU64JsonWriter& writer = *fields_.getWriter();
    // Writes the name straight to the writer instead of going through member(), so the member
    // count has to be raised by hand. The caller must write exactly one value next.
    writer.writeString(name, length);
    fields_.incrementCount();
    return writer;
}

// ---- EventStream ----

namespace {

std::atomic<uint64_t> streamsMade{0};

}  // namespace

// Relaxed order is enough: the increment alone makes the numbers distinct, and no other data is
// published through it.
EventStream::EventStream() : serial_(streamsMade.fetch_add(1, std::memory_order_relaxed)) {}

EventStream::~EventStream() = default;

TaviErrorCode EventStream::getState(TaviValueMap&)
{
    return E_not_supported_for_event_source;
}

TaviErrorCode EventStream::flush(uint64_t)
{
    return E_not_supported_for_event_source;
}

TaviErrorCode EventStream::setOptions(TaviValueMap const& options, bool, std::string&)
{
    // An empty map asks for nothing and succeeds; a map with entries is refused.
    return options.empty() ? E_ok : E_not_supported_for_event_source;
}

TaviErrorCode EventStream::action(TaviBreakpointAction const&)
{
    return E_not_supported_for_event_source;
}

TaviErrorCode EventStream::reserved()
{
    return E_not_supported_for_event_source;
}

// Plain assignments without a lock. They have to be finished before another thread begins a
// record, because startRecord and finishRecord read these members unlocked.
void EventStream::setProperties(TaviInstance* owner, TaviEventSourceRecord* sourceRecord, uint64_t callbackInstId,
                                std::string const& callbackFunc, uint64_t streamId, bool synchronous)
{
    instance = owner;
    source = sourceRecord;
    ecInstId = callbackInstId;
    ecFunc = callbackFunc;
    esId = streamId;
    syncEc = synchronous;
}

// ---- pins ----

bool EventStream::tryPin()
{
    uint32_t count = pins_.load(std::memory_order_relaxed);
    // Zero means the last pin is gone and deletion has begun, so the count must not rise from
    // there. A failed exchange reloads `count`, which makes the loop test for zero again.
    while (count != 0)
        if (pins_.compare_exchange_weak(count, count + 1, std::memory_order_relaxed))
            return true;
    return false;
}

void EventStream::unpin()
{
    // Acquire as well: the thread that deletes sees what every other user did.
    if (pins_.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

void EventStream::release()
{
    // The exchange lets only the first call drop the stream's own pin; a second call would
    // otherwise take away a pin that another user still holds.
    if (!released_.exchange(true, std::memory_order_seq_cst))
        unpin();
}

// ---- records ----

void EventStream::giveBack(Record& record)
{
    // Detached before the list can hand the record out again, so its next user does not inherit a
    // scope on this request's words.
    record.fields_.detach();
    ThreadClaimList<Record>::giveBack(record);
}

void EventStream::startRecord(Record& record, TaviOutgoingRequest& request, uint64_t time, uint64_t pc)
{
    // A record dropped before it was finished is abandoned, not closed into
    // words that may have been reused or freed.
    record.fields_.detach();
    record.request_ = &request;
    // A synchronous callback is a request that expects a response and carries the kSyncEc
    // parameter; otherwise a one-way request is enough.
    if (syncEc) {
        request.setResponseExpected(true);
        request.getRequestWriter().beginRequestStr(request.getRequestWords(), ecFunc, ecInstId);
        request.getRequestWriter().setNotification(false);
        request.params().member(eventkey::kSyncEc).writeBool(true);
    } else {
        request.beginOneWayRequest(ecFunc, ecInstId);
    }
    request.params().member(eventkey::kTime).writeU64(time);
    // Stays open while fields are added. Further parameters can follow only after finishRecord has
    // closed it.
    record.fields_ = request.params().member(eventkey::kFields).beginObject();
    bool aspectIsPc = false;
    {
        // The record takes its own copy of the aspect, so a setTraceRanges call while fields are
        // being added does not change which value this record looks for.
        std::lock_guard<zg::OrderedMutex> lock(stateMutex_);
        record.aspect_ = aspect_;
        record.aspectKey_ = aspectKey_;
        record.aspectIsField_ = aspectIsField_;
        aspectIsPc = aspectIsPc_;
    }
    // Records are reused, so the mark of the previous event has to go. If no value is noted
    // afterwards, passesRanges lets the record through.
    record.aspectValueSet_ = false;
    if (aspectIsPc && pc != kNoPc)
        record.noteAspectValue(pc);
    lastRequest_.store(&request, std::memory_order_relaxed);
}

void EventStream::openRecord(Record& record, uint64_t time, uint64_t pc)
{
    // Has to precede the reset, because fields_ may still refer to the words of own_.
    record.fields_.detach();
    record.own_.reset();
    startRecord(record, record.own_, time, pc);
}

void EventStream::finishRecord(Record& record, bool sendIt)
{
    TaviOutgoingRequest& request = *record.request_;
    record.fields_.endObject();
    CounterStep step;
    bool passes = true;
    {
        // Range test and count form one step under the lock. A record outside the ranges does not
        // advance the counter.
        std::lock_guard<zg::OrderedMutex> lock(stateMutex_);
        passes = passesRanges(record);
        if (passes && isCounter) {
            step = countLocked();
            passes = step.report;
        }
    }
    // Runs after the lock is released, since it may call disable() and send a request. It happens
    // even when the record itself is not reported.
    actOnOverflow(step);
    TaviU64JsonScope& params = request.params();
    params.member(eventkey::kEsId).writeU64(esId);
    // All ones means that no override is set, and the instance's id is used. Without an instance
    // the override member is written as it is.
    const uint64_t sInstId = sInstIdOverride != ~0ull || instance == nullptr ? sInstIdOverride : instance->getInstId();
    params.member(eventkey::kSInstId).writeU64(sInstId);
    // With sendIt false the caller sends the finished record later.
    if (!sendIt || !passes || instance == nullptr || isReleased() ||
        (callbackRegistration && !callbackRegistration->isCurrent()))
        return;
    send(request);
}

std::string const& EventStream::beginEventRecord(TaviOutgoingRequest& request, uint64_t time, uint64_t pc)
{
    return beginOwnRecord(&request, time, pc);
}

std::string const& EventStream::beginEventRecordInNewRequest(uint64_t time, uint64_t pc)
{
    return beginOwnRecord(nullptr, time, pc);
}

std::string const& EventStream::beginOwnRecord(TaviOutgoingRequest* request, uint64_t time, uint64_t pc)
{
    // A record this thread began and did not send is abandoned here, so a thread has at most one
    // open record per stream.
    if (Record* stale = builtByThisThread())
        giveBack(*stale);
    Record& record = records_.claim();
    try {
        if (request != nullptr)
            startRecord(record, *request, time, pc);
        else
            openRecord(record, time, pc);
    } catch (...) {
        // Without this a failed start would leave the record claimed. It is marked open only after
        // success, so the field calls do not find a half-built one.
        giveBack(record);
        throw;
    }
    ThreadClaimList<Record>::open(record);
    // Tells the caller which aspect to supply through noteAspectValue; empty without ranges. The
    // reference points into the record and changes when the record is started again.
    return record.aspect_;
}

void EventStream::sendEventRecord(bool sendIt)
{
    Record* record = builtByThisThread();
    if (record == nullptr)
        return;
    // Closed before sending, so field calls made by this thread during the send no longer reach
    // this record.
    ThreadClaimList<Record>::close(*record);
    // Keeps the stream alive if another thread calls release() while the request is being sent.
    pin();
    EventStreamPin pinned(this);
    // Claimed while its request is sent and answered; given back before the
    // pin goes, since the last pin deletes the stream with its records.
    struct GiveBack
    {
        Record& record;
        ~GiveBack() { giveBack(record); }
    } givenBack{*record};
    finishRecord(*record, sendIt);
}

void EventStream::addFieldU64(TaviU64JsonKey const& key, uint64_t value)
{
    // Without an open record the field is dropped silently, as in the other addField calls.
    if (Record* record = builtByThisThread())
        record->addFieldU64(key, value);
}

void EventStream::addFieldBool(TaviU64JsonKey const& key, bool value)
{
    if (Record* record = builtByThisThread())
        record->addFieldBool(key, value);
}

void EventStream::addFieldString(TaviU64JsonKey const& key, char const* text, size_t length)
{
    if (Record* record = builtByThisThread())
        record->addFieldString(key, text, length);
}

TaviU64JsonWriter& EventStream::beginField(TaviU64JsonKey const& key)
{
    // A reference must be returned, so an open record is a precondition here; the assert tests it
    // only in builds without NDEBUG.
    Record* record = builtByThisThread();
    assert(record != nullptr && "beginField without an open record");
    return record->beginField(key);
}

TaviU64JsonWriter& EventStream::beginField(char const* name, size_t length)
{
    Record* record = builtByThisThread();
    assert(record != nullptr && "beginField without an open record");
    return record->beginField(name, length);
}

void EventStream::noteAspectValue(uint64_t value)
{
    if (Record* record = builtByThisThread())
        record->noteAspectValue(value);
}

void EventStream::send(TaviOutgoingRequest& request)
{
    // Lives until the send returns, so the whole call runs with this registration as the intended
    // one.
    TaviIntendedRegistrationScope intended(callbackRegistration.get());
    if (syncEc)
        sendEventCallback(*instance, request, syncCallbackTimeout, ecFunc.c_str());
    else
        sendEventCallback(*instance, request, std::chrono::milliseconds(0), ecFunc.c_str());
}

// ---- counter and trace ranges ----

bool EventStream::passesRanges(Record const& record) const
{
    // A record that never met its aspect, such as one without a pc under a pc range, cannot be
    // judged and passes.
    if (!record.aspectValueSet_ || ranges_.empty())
        return true;
    // Each triple is low, high, mask, with both bounds inclusive, and one match is enough. With
    // {0x1000, 0x1FFF, 0xFFFF} the value 0x51234 is masked to 0x1234 and passes, while 0x52000
    // becomes 0x2000 and does not.
    for (size_t i = 0; i + 2 < ranges_.size(); i += 3) {
        const uint64_t mask = ranges_[i + 2];
        const uint64_t value = record.aspectValue_ & mask;
        if ((ranges_[i] & mask) <= value && value <= (ranges_[i + 1] & mask))
            return true;
    }
    return false;
}

// The caller holds stateMutex_. Overflow is the wrap to zero: from three below the wrap, two
// events follow nonOverflowTrace and the third overflows. The step only notes what to do, as
// acting on it has to wait for the unlock.
EventStream::CounterStep EventStream::countLocked()
{
    CounterStep step;
    ++counterValue;
    if (counterValue != 0) {
        step.report = counterMode.nonOverflowTrace;
        return step;
    }
    step.disable = counterMode.overflowDisableTrace;
    // Without reload, counting goes on from zero, so the next overflow is a full cycle away.
    if (counterMode.overflowReload)
        counterValue = startVal;
    step.stop = counterMode.overflowStopSim && instance != nullptr;
    step.report = counterMode.overflowTrace;
    return step;
}

// Call without stateMutex_. `stop` is set only when there is an instance, which is why it is used
// below without a test.
void EventStream::actOnOverflow(CounterStep const& step)
{
    if (step.disable)
        disable();
    if (step.stop) {
        TaviOutgoingRequest stop;
        stop.beginRequest("simulationTime_stop", eventkey::kSimulationEngineInstId);
        instance->taviCallThrow.call(stop);
    }
}

// Counts one event without building a record; the result says whether the counter mode wants it
// reported.
bool EventStream::stepCounter()
{
    CounterStep step;
    {
        std::lock_guard<zg::OrderedMutex> lock(stateMutex_);
        step = countLocked();
    }
    actOnOverflow(step);
    return step.report;
}

uint64_t EventStream::getCounterValue() const
{
    std::lock_guard<zg::OrderedMutex> lock(stateMutex_);
    return counterValue;
}

TaviErrorCode EventStream::setTraceRanges(std::string const& newAspect, std::vector<uint64_t> const& newRanges)
{
    // Both refusals come before the first assignment, so a rejected call leaves the former ranges
    // in force. The aspect is checked even when the list is empty.
    if (newRanges.size() % 3 != 0)
        return E_not_supported_for_event_source;
    bool const isPc = newAspect == eventkey::kPcAspect;
    if (!isPc) {
        bool found = false;
        if (source != nullptr)
            for (TaviEventFieldInfo const& field : source->fields)
                found = found || (field.name == newAspect && isTraceRangeFieldType(field.type));
        if (!found)
            return E_not_supported_for_event_source;
    }
    std::lock_guard<zg::OrderedMutex> lock(stateMutex_);
    ranges_ = newRanges;
    // No ranges means no filter. aspectKey_ keeps its old value, which goes unused while both
    // flags are false.
    if (ranges_.empty()) {
        aspect_.clear();
        aspectIsPc_ = false;
        aspectIsField_ = false;
        return E_ok;
    }
    aspect_ = newAspect;
    aspectIsPc_ = isPc;
    aspectKey_ = TaviU64JsonKey(newAspect);
    // A name the key cannot hold whole is not matched by key; its value has to come through
    // noteAspectValue.
    aspectIsField_ = !isPc && aspectKey_.holdsWholeName;
    return E_ok;
}

}  // namespace q0lyn
}  // namespace tavi
