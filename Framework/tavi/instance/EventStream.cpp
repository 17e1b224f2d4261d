#include "Framework/tavi/instance/EventStream.h"

#include "Framework/tavi/TaviErrorException.h"
#include "Framework/tavi/instance/TaviCallStub.h"
#include "Framework/tavi/instance/TaviEventCallbackSend.h"
#include "Framework/tavi/instance/TaviEventKeys.h"
#include "Framework/tavi/instance/TaviEventSourceRecord.h"
#include "Framework/tavi/instance/TaviInstance.h"
#include "Framework/tavi/instance/TaviRegistration.h"

namespace tavi {
namespace q0lyn {

namespace {

bool isTraceRangeFieldType(std::string const& type)
{
    return type == "uint" || type == "int" || type == "bool";
}

}  // namespace

EventStream::EventStream() = default;

EventStream::~EventStream()
{
    // An open record's words may belong to a request that is gone already.
    fieldsScope_.detach();
}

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

std::string const& EventStream::beginEventRecord(TaviOutgoingRequest& request, uint64_t time, uint64_t pc)
{
    // A record begun and never sent is abandoned, not closed into words that
    // may have been reused or freed.
    fieldsScope_.detach();
    request_ = &request;
    lastRequest_ = &request;
    if (syncEc) {
        request.setResponseExpected(true);
        request.getRequestWriter().beginRequestStr(request.getRequestWords(), ecFunc, ecInstId);
        request.getRequestWriter().setNotification(false);
        request.params().member(eventkey::kSyncEc).writeBool(true);
    } else {
        request.beginOneWayRequest(ecFunc, ecInstId);
    }
    request.params().member(eventkey::kTime).writeU64(time);
    fieldsScope_ = request.params().member(eventkey::kFields).beginObject();
    aspectValueSet = false;
    if (aspectIsPc_ && pc != kNoPc) {
        aspectValueSet = true;
        aspectValue = pc;
    }
    return aspect_;
}

std::string const& EventStream::beginEventRecordInNewRequest(uint64_t time, uint64_t pc)
{
    // A record begun while sends of this stream are in progress (from a
    // synchronous callback) must not touch the requests being sent.
    const size_t depth = inUse;
    while (ownRequests_.size() <= depth)
        ownRequests_.push_back(std::make_unique<TaviOutgoingRequest>(true));
    TaviOutgoingRequest& request = *ownRequests_[depth];
    fieldsScope_.detach();
    request.reset();
    return beginEventRecord(request, time, pc);
}

void EventStream::addFieldU64(TaviU64JsonKey const& key, uint64_t value)
{
    noteAspectValue(key, value);
    fieldsScope_.member(key).writeU64(value);
}

void EventStream::addFieldBool(TaviU64JsonKey const& key, bool value)
{
    noteAspectValue(key, value ? 1 : 0);
    fieldsScope_.member(key).writeBool(value);
}

void EventStream::addFieldString(TaviU64JsonKey const& key, char const* text, size_t length)
{
    fieldsScope_.member(key).writeString(text, length);
}

TaviU64JsonWriter& EventStream::beginField(TaviU64JsonKey const& key)
{
    return fieldsScope_.member(key);
}

TaviU64JsonWriter& EventStream::beginField(char const* name, size_t length)
{
    TaviU64JsonWriter& writer = *fieldsScope_.getWriter();
    writer.writeString(name, length);
    fieldsScope_.incrementCount();
    return writer;
}

bool EventStream::passesRanges() const
{
    if (!aspectValueSet || ranges_.empty())
        return true;
    for (size_t i = 0; i + 2 < ranges_.size(); i += 3) {
        const uint64_t mask = ranges_[i + 2];
        const uint64_t value = aspectValue & mask;
        if ((ranges_[i] & mask) <= value && value <= (ranges_[i + 1] & mask))
            return true;
    }
    return false;
}

void EventStream::sendEventRecord(bool sendIt)
{
    TaviOutgoingRequest* request = request_;
    if (request == nullptr)
        return;
    request_ = nullptr;
    fieldsScope_.endObject();
    bool passes = passesRanges();
    if (passes && isCounter)
        passes = stepCounter();
    TaviU64JsonScope& params = request->params();
    params.member(eventkey::kEsId).writeU64(esId);
    const uint64_t sInstId = sInstIdOverride != ~0ull || instance == nullptr ? sInstIdOverride : instance->getInstId();
    params.member(eventkey::kSInstId).writeU64(sInstId);
    // With sendIt false the caller sends the finished record later.
    if (!sendIt || !passes || instance == nullptr || (callbackRegistration && !callbackRegistration->isCurrent()))
        return;
    ++inUse;
    send(*request);
    --inUse;
    if (deletePending && inUse == 0)
        delete this;
}

void EventStream::send(TaviOutgoingRequest& request)
{
    TaviIntendedRegistrationScope intended(callbackRegistration.get());
    if (syncEc)
        sendEventCallback(*instance, request, syncCallbackTimeout, ecFunc.c_str());
    else
        sendEventCallback(*instance, request, std::chrono::milliseconds(0), ecFunc.c_str());
}

bool EventStream::stepCounter()
{
    ++counterValue;
    if (counterValue != 0)
        return counterMode.nonOverflowTrace;
    if (counterMode.overflowDisableTrace)
        disable();
    if (counterMode.overflowReload)
        counterValue = startVal;
    if (counterMode.overflowStopSim && instance != nullptr) {
        TaviOutgoingRequest stop;
        stop.beginRequest("simulationTime_stop", eventkey::kSimulationEngineInstId);
        instance->taviCallThrow.call(stop);
    }
    return counterMode.overflowTrace;
}

TaviErrorCode EventStream::setTraceRanges(std::string const& newAspect, std::vector<uint64_t> const& newRanges)
{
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
    ranges_ = newRanges;
    if (ranges_.empty()) {
        aspect_.clear();
        aspectIsPc_ = false;
        aspectIsField_ = false;
        return E_ok;
    }
    aspect_ = newAspect;
    aspectIsPc_ = isPc;
    aspectKey_ = TaviU64JsonKey(newAspect);
    aspectIsField_ = !isPc && aspectKey_.holdsWholeName;
    return E_ok;
}

}  // namespace q0lyn
}  // namespace tavi
