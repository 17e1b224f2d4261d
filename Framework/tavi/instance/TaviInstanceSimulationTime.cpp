/*
 * Serves the simulationTime functions and the state event of one instance by asking the owner's
 * delegates. A request comes from the instance to a handler, which calls its delegate and sends
 * the response through the same instance. Notices take another path: notifyStateChanged passes
 * them through keepOrBegin, which either lets the caller send or keeps the notice until
 * sendPendingNotice is called. Both senders end in sendOnce and sendStateEvent, which reads the
 * time afresh, so an event shows the state at sending and not at the time of the notice. The flags
 * sending_ and noticePending_ link these paths and change only under noticeMutex_.
 */
#include "Framework/tavi/instance/TaviInstanceSimulationTime.h"

#include "Framework/tavi/TaviErrorException.h"
#include "Framework/tavi/TaviIncomingRequest.h"
#include "Framework/tavi/TaviOutgoingRequest.h"
#include "Framework/tavi/TaviU64JsonKey.h"
#include "Framework/tavi/TaviU64JsonWriter.h"
#include "Framework/tavi/instance/Messages.h"
#include "Framework/tavi/instance/TaviCallStub.h"
#include "Framework/tavi/instance/TaviEventBroadcaster.h"
#include "Framework/tavi/instance/TaviEventStream.h"
#include "Framework/tavi/instance/TaviInstance.h"
#include "Framework/tavi/instance/TaviInstanceEvent.h"
#include "Framework/zg/support/DebuggerWait.h"

#include <mutex>

namespace tavi {
namespace q0lyn {

namespace {
namespace simtime {

constexpr char const kEventName[] = "TAVI_SIMULATION_TIME_EVENT";
constexpr uint64_t kGlobalInstance = 0;
// All ones stands for "no value": callEventRegisterProxyEventSource leaves the target out for it,
// and handleGet presets its results with it.
constexpr uint64_t kNone = ~0ull;

constexpr char const kRun[] = "simulationTime_run";
constexpr char const kStop[] = "simulationTime_stop";
constexpr char const kGet[] = "simulationTime_get";
constexpr char const kNotifyStateChanged[] = "simulationTime_notifyStateChanged";

// Keys of requests and results are kept apart from the upper-case event fields below; the spelling
// is what clients see, so the two sets can't be merged.
constexpr TaviU64JsonKey kTicksMember("ticks");
constexpr TaviU64JsonKey kTickHzMember("tickHz");
constexpr TaviU64JsonKey kRunningMember("running");
constexpr TaviU64JsonKey kNameMember("name");
constexpr TaviU64JsonKey kTargetInstIdMember("targetInstId");

constexpr TaviU64JsonKey kTicksField("TICKS");
constexpr TaviU64JsonKey kTickHzField("TICK_HZ");
constexpr TaviU64JsonKey kRunningField("RUNNING");
constexpr TaviU64JsonKey kReasonField("REASON");

}  // namespace simtime
}  // namespace

TaviErrorCode callEventRegisterProxyEventSource(TaviCallStub& stub, uint64_t instId, std::string const& name,
                                                uint64_t targetInstId)
{
    TaviOutgoingRequest request;
    request.beginRequest("event_registerProxyEventSource", instId);
    request.params().member(simtime::kNameMember).writeString(name);
    // Without the member, the calling instance itself is the target; writing the all-ones number
    // instead would name it as an instance id.
    if (targetInstId != simtime::kNone)
        request.params().member(simtime::kTargetInstIdMember).writeU64(targetInstId);
    return stub.call(request);
}

// Either pointer may be null, and the owner then makes the missing call later. The hook captures
// this, which stays valid because the class can't be copied.
TaviInstanceSimulationTime::TaviInstanceSimulationTime(TaviInstance* instance, TaviInstanceEvent* eventAddOn)
{
    if (instance != nullptr)
        attachTo(instance);
    if (eventAddOn != nullptr)
        setEventHandler(eventAddOn);
    stateChangedHook_ = [this] { notifyStateChanged(REASON_STATE_CHANGED); };
}

TaviInstanceSimulationTime::~TaviInstanceSimulationTime()
{
    // Requests that arrive later find no function instead of a freed add-on.
    if (instance_ != nullptr)
        instance_->functionDecoder.unregisterFunctionsOf(this);
}

void TaviInstanceSimulationTime::attachTo(TaviInstance* instance)
{
    // instance_ doubles as the "attached" mark, and it is set before the functions are registered
    // because answer and handleGet send their responses through it.
    if (instance_ != nullptr)
        throw TaviInternalError(msg::kSimulationTimeAlreadyAttached);
    instance_ = instance;

    // A run or a stop changes what the simulation thread is doing: never
    // inside one of its waits.
    instance->registerFunction(simtime::kRun, this, &TaviInstanceSimulationTime::handleRun, msg::kInfoSimulationTimeRun,
                               msg::kTypeTextSimulationTime, TaviFunctionDecoder::Waits::MayWait);
    instance->registerFunction(simtime::kStop, this, &TaviInstanceSimulationTime::handleStop,
                               msg::kInfoSimulationTimeStop, msg::kTypeTextSimulationTime,
                               TaviFunctionDecoder::Waits::MayWait);
    // Registered without MayWait, unlike run and stop: it only reads the time through the get
    // delegate.
    instance->registerFunction(simtime::kGet, this, &TaviInstanceSimulationTime::handleGet, msg::kInfoSimulationTimeGet,
                               msg::kTypeTextSimulationTime);
    // Also without MayWait, as a notice that arrives inside a debugger wait is kept by keepOrBegin
    // and not sent there.
    instance->registerFunction(simtime::kNotifyStateChanged, this,
                               &TaviInstanceSimulationTime::handleNotifyStateChanged,
                               msg::kInfoSimulationTimeNotifyStateChanged, msg::kTypeTextSimulationTime);

    // Without the proxies the functions stay reachable on this instance only.
    for (char const* name : {simtime::kRun, simtime::kStop, simtime::kGet, simtime::kNotifyStateChanged}) {
        // The try block is inside the loop, so a throw for one name does not keep the remaining
        // names from being proxied.
        try {
            instance->taviCallNoThrow.instance_registerProxyFunction(simtime::kGlobalInstance, name, simtime::kNone);
        } catch (TaviErrorException const&) {
        }
    }
}

void TaviInstanceSimulationTime::setEventHandler(TaviInstanceEvent* eventAddOn)
{
    // broadcaster_ doubles as the mark that the event is published, which is why it is tested
    // here, in registerEventProxy and in notifyStateChanged.
    if (broadcaster_)
        throw TaviInternalError(msg::kSimulationTimeHandlerAlreadySet);

    TaviEventSourceRecord& source = eventAddOn->addEventSource(simtime::kEventName);
    source.description = msg::kSimulationTimeEventDescription;
    // The field names must match the keys sendStateEvent writes, such as TICKS with kTicksField; a
    // rename has to be made in both places.
    source.addField("TICKS", "uint", 8, msg::kSimulationTimeTicksDescription);
    source.addField("TICK_HZ", "uint", 8, msg::kSimulationTimeTickHzDescription);
    source.addField("RUNNING", "bool", 1, msg::kSimulationTimeRunningDescription);
    TaviEventFieldInfo& reason = source.addField("REASON", "uint", 8, msg::kSimulationTimeReasonDescription);
    reason.addEnumElement(REASON_UNKNOWN, "UNKNOWN", std::string());
    reason.addEnumElement(REASON_STOP, "STOP", std::string());
    reason.addEnumElement(REASON_BREAKPOINT, "BREAKPOINT", std::string());
    reason.addEnumElement(REASON_EVENT_COUNTER_OVERFLOW, "EVENT_COUNTER_OVERFLOW", std::string());
    reason.addEnumElement(REASON_STEPPING_COMPLETED, "STEPPING_COMPLETED", std::string());
    reason.addEnumElement(REASON_REACHED_DEBUGGABLE_STATE, "REACHED_DEBUGGABLE_STATE", std::string());
    reason.addEnumElement(REASON_EVENT, "EVENT", std::string());
    reason.addEnumElement(REASON_STATE_CHANGED, "STATE_CHANGED", std::string());
    source.addField("INST_ID", "uint", 8, msg::kSimulationTimeInstIdDescription);
    // The source keeps a raw pointer to this add-on as the context, which createEventStream casts
    // back to the same type.
    source.createDelegate = {this, &TaviInstanceSimulationTime::createEventStream};

    broadcaster_ = std::make_unique<TaviEventBroadcaster>();
}

void TaviInstanceSimulationTime::registerEventProxy()
{
    if (instance_ == nullptr)
        throw TaviInternalError(msg::kSimulationTimeNotAttached);
    if (!broadcaster_)
        throw TaviInternalError(msg::kSimulationTimeHandlerNotSet);
    // Without the proxy, clients find the event on this instance only.
    try {
        callEventRegisterProxyEventSource(instance_->taviCallNoThrow, simtime::kGlobalInstance, simtime::kEventName,
                                          simtime::kNone);
    } catch (TaviErrorException const&) {
    }
}

void TaviInstanceSimulationTime::notifyStateChanged(uint64_t reason)
{
    if (!broadcaster_)
        throw TaviInternalError(msg::kSimulationTimeNoEventHandler);
    // Checked before any lock or flag is touched, so without enabled streams a notice is neither
    // sent nor kept.
    if (broadcaster_->empty())
        return;
    if (keepOrBegin(reason))
        sendOnce(reason);
}

// Decides under one lock whether the caller becomes the sender, so two threads can't both see
// sending_ false and send. After true, the caller must call sendOnce, which clears sending_ again;
// otherwise each later notice would only be kept.
bool TaviInstanceSimulationTime::keepOrBegin(uint64_t& reason)
{
    std::lock_guard<zg::OrderedMutex> lock(noticeMutex_);
    if (sending_ || zg::DebuggerWait::current() != nullptr) {
        // A plain state change never replaces a kept reason, while a specific one does. Example: 4
        // (BREAKPOINT) is kept, then 128 (STATE_CHANGED) comes and 4 stays; then 2 (STOP) comes
        // and 2 is kept.
        if (!noticePending_ || reason != REASON_STATE_CHANGED)
            pendingReason_ = reason;
        noticePending_ = true;
        return false;
    }
    sending_ = true;
    // A notice kept before this one goes with it.
    if (noticePending_ && reason == REASON_STATE_CHANGED)
        reason = pendingReason_;
    // Cleared also when the new reason wins: with 4 kept and 2 arriving, one event with 2 goes out
    // and 4 is dropped, since that event already reports the latest state.
    noticePending_ = false;
    return true;
}

void TaviInstanceSimulationTime::sendOnce(uint64_t reason)
{
    // A guard object, so that sending_ is cleared even when the get delegate or the broadcaster
    // throws. Its destructor takes the lock only after the send has ended, so the callers must
    // have released it before.
    struct SendOver
    {
        TaviInstanceSimulationTime& self;
        ~SendOver()
        {
            std::lock_guard<zg::OrderedMutex> lock(self.noticeMutex_);
            self.sending_ = false;
        }
    } over{*this};
    sendStateEvent(reason);
}

bool TaviInstanceSimulationTime::hasPendingNotice()
{
    std::lock_guard<zg::OrderedMutex> lock(noticeMutex_);
    return noticePending_;
}

void TaviInstanceSimulationTime::sendPendingNotice()
{
    uint64_t reason = 0;
    {
        std::lock_guard<zg::OrderedMutex> lock(noticeMutex_);
        // The test and the two flag changes below share one critical section, so a notice is taken
        // by one thread only. When sending isn't possible now, the notice stays kept for a later
        // call.
        if (!noticePending_ || sending_ || zg::DebuggerWait::current() != nullptr)
            return;
        noticePending_ = false;
        sending_ = true;
        reason = pendingReason_;
    }
    sendOnce(reason);
}

void TaviInstanceSimulationTime::sendStateEvent(uint64_t reason)
{
    // Tested again because a kept notice can be sent much later, when its streams may be gone.
    if (broadcaster_->empty())
        return;

    uint64_t ticks = 0;
    uint64_t tickHz = 0;
    bool running = false;
    getDelegate_(ticks, tickHz, running);
    // A running simulation changes state all the time: only stops are news.
    if (running && reason == REASON_STATE_CHANGED)
        return;

    broadcaster_->beginEvent(ticks, simtime::kNone);
    broadcaster_->addFieldU64(simtime::kTicksField, ticks);
    broadcaster_->addFieldU64(simtime::kTickHzField, tickHz);
    broadcaster_->addFieldBool(simtime::kRunningField, running);
    // REASON explains a stop only. Example: a stopped simulation with reason 4 gives RUNNING false
    // and REASON 4; a running one with reason 2 gives RUNNING true and no REASON.
    if (!running && reason != 0)
        broadcaster_->addFieldU64(simtime::kReasonField, reason);
    broadcaster_->sendEvent();
}

TaviErrorCode TaviInstanceSimulationTime::createEventStream(void* context, EventStream*& stream, TaviEventSourceRecord&,
                                                            std::vector<std::string> const&)
{
    auto* self = static_cast<TaviInstanceSimulationTime*>(context);
    // Each stream gets the one shared broadcaster, so an event begun there reaches them all; the
    // requested fields are not looked at here.
    stream = new TaviEventStream(self->broadcaster_.get());
    return E_ok;
}

// failureMessage is used only for a code other than E_ok, so handleNotifyStateChanged may pass
// null.
void TaviInstanceSimulationTime::answer(TaviIncomingRequest& request, TaviErrorCode code, char const* failureMessage)
{
    if (code == E_ok)
        request.setVoidResponse();
    else
        request.setErrorResponse(code, failureMessage, std::string());
    instance_->sendResponse(request);
}

void TaviInstanceSimulationTime::handleRun(TaviIncomingRequest& request)
{
    answer(request, runDelegate_(), msg::kFailedToRunSimulationTime);
}

void TaviInstanceSimulationTime::handleStop(TaviIncomingRequest& request)
{
    answer(request, stopDelegate_(), msg::kFailedToStopSimulationTime);
}

void TaviInstanceSimulationTime::handleGet(TaviIncomingRequest& request)
{
    // A delegate that returns E_ok without setting the numbers makes the client see all ones, not
    // a believable zero.
    uint64_t ticks = simtime::kNone;
    uint64_t tickHz = simtime::kNone;
    bool running = false;
    const TaviErrorCode code = getDelegate_(ticks, tickHz, running);
    if (code != E_ok) {
        answer(request, code, msg::kFailedToGetSimulationTime);
        return;
    }
    TaviU64JsonWriter& writer = request.beginResult();
    {
        TaviU64JsonScope result = writer.beginObject();
        result.member(simtime::kTicksMember).writeU64(ticks);
        result.member(simtime::kTickHzMember).writeU64(tickHz);
        result.member(simtime::kRunningMember).writeBool(running);
        result.endObject();
    }
    request.finishResponse();
    instance_->sendResponse(request);
}

void TaviInstanceSimulationTime::handleNotifyStateChanged(TaviIncomingRequest& request)
{
    // Runs before the answer, so by the time the client gets its response the notice has been
    // sent, kept or found unnecessary.
    stateChangedHook_();
    answer(request, E_ok, nullptr);
}

}  // namespace q0lyn
}  // namespace tavi
