/*
 * Connects a simulation to the clients of an instance: it publishes phase events, passes client
 * requests on to the owner's delegates and changes the set of registered functions once
 * instantiation has succeeded. Attaching and setting the event handler each work once; both must
 * precede the phase event proxies, and the handler must be set before a phase is notified. A
 * client reads the parameters, sets values and instantiates, after which those three functions
 * give way to the reset function. Callers waiting for instantiation are parked by request id until
 * the initial reset phase is left. One mutex guards the parameter list, its mode, the instantiated
 * flag and the parked ids; delegates run and responses are sent without it held.
 */
#include "Framework/tavi/instance/TaviInstanceSimulation.h"

#include "Framework/tavi/TaviErrorException.h"
#include "Framework/tavi/TaviIncomingRequest.h"
#include "Framework/tavi/TaviU64JsonKey.h"
#include "Framework/tavi/TaviU64JsonReader.h"
#include "Framework/tavi/TaviU64JsonWriter.h"
#include "Framework/tavi/TextUtils.h"
#include "Framework/tavi/instance/Messages.h"
#include "Framework/tavi/instance/TaviCallStub.h"
#include "Framework/tavi/instance/TaviEventBroadcaster.h"
#include "Framework/tavi/instance/TaviEventStream.h"
#include "Framework/tavi/instance/TaviInstance.h"
#include "Framework/tavi/instance/TaviInstanceEvent.h"
#include "Framework/tavi/instance/TaviInstanceSimulationTime.h"

#include <exception>
#include <utility>

namespace tavi {
namespace q0lyn {

namespace {
namespace simulation {

constexpr uint64_t kGlobalInstance = 0;
constexpr uint64_t kNone = ~0ull;

constexpr char const kGetInstantiationParameterInfo[] = "simulation_getInstantiationParameterInfo";
constexpr char const kSetInstantiationParameterValues[] = "simulation_setInstantiationParameterValues";
constexpr char const kInstantiate[] = "simulation_instantiate";
constexpr char const kRequestShutdown[] = "simulation_requestShutdown";
constexpr char const kWaitForInstantiation[] = "simulation_waitForInstantiation";
constexpr char const kReset[] = "simulation_reset";

/// The functions withdrawn when the instantiation phase ends, in that order.
constexpr char const* const kInstantiationFunctions[] = {kGetInstantiationParameterInfo,
                                                         kSetInstantiationParameterValues, kInstantiate};

constexpr TaviU64JsonKey kPrefix("prefix");
constexpr TaviU64JsonKey kData("data");
constexpr TaviU64JsonKey kName("name");
constexpr TaviU64JsonKey kValue("value");
constexpr TaviU64JsonKey kAllowPartialReset("allowPartialReset");

/// Asks the global instance to proxy `name`. Without the proxy the function
/// stays reachable on the add-on's instance only, so failures are ignored.
void registerProxy(TaviInstance& instance, char const* name)
{
    try {
        instance.taviCallNoThrow.instance_registerProxyFunction(kGlobalInstance, name, kNone);
    } catch (TaviErrorException const&) {
    }
}

// Counterpart of registerProxy. Since a failed registration was ignored there, the proxy to remove
// may not exist, so an error code from the global instance is ignored here too. Other exception
// types still propagate.
void unregisterProxy(TaviInstance& instance, char const* name)
{
    try {
        instance.taviCallNoThrow.instance_unregisterProxyFunction(kGlobalInstance, name);
    } catch (TaviErrorException const&) {
    }
}

/// A stream of a phase source. Once the add-on is gone, so is the
/// broadcaster: the stream was disabled then and is not enabled again.
class PhaseEventStream : public TaviEventStream
{
public:
    PhaseEventStream(TaviEventBroadcaster* broadcaster, std::shared_ptr<bool const> addOnAlive)
        : TaviEventStream(broadcaster), addOnAlive_(std::move(addOnAlive))
    {
    }
    TaviErrorCode enable() override { return *addOnAlive_ ? TaviEventStream::enable() : E_error_enabling_event_stream; }

private:
    // Shared rather than referenced, because a stream may outlive the add-on: the flag stays
    // readable after the add-on's destructor has set it to false.
    std::shared_ptr<bool const> addOnAlive_;
};

/// "(E_name)", or "(unknown error code 0x....)" for a code without name.
std::string parenthesizedCodeName(int32_t code)
{
    std::string text = errorCodeToString(code);
    // A code without name is described in parentheses already.
    return text.front() == '(' ? text : "(" + text + ")";
}

}  // namespace simulation
}  // namespace

// The logger gets an empty name first so that logger_ can be used before attachment as well;
// attachTo replaces it with one named after the instance.
TaviInstanceSimulation::TaviInstanceSimulation(TaviInstance* instance) : logger_(std::make_unique<TaviLogger>(""))
{
    if (instance != nullptr)
        attachTo(instance);
}

TaviInstanceSimulation::~TaviInstanceSimulation()
{
    *alive_ = false;
    // The create delegates hold a raw pointer to this add-on, so they are cleared before it goes;
    // a later request for a phase stream then cannot call into it. The records belong to the event
    // add-on and are written here, so they must still exist at this point. Entries are null when
    // setEventHandler was not called.
    for (TaviEventSourceRecord* source : phaseSources_) {
        if (source != nullptr)
            source->createDelegate = EventStreamCreateDelegate();
    }
    // Requests that arrive later find no function instead of a freed add-on.
    if (instance_ != nullptr)
        instance_->functionDecoder.unregisterFunctionsOf(this);
    // The broadcasters, destroyed next, disable the streams still enabled.
}

// Both checks come before any member changes, so a rejected call leaves an existing attachment as
// it was. There is no way to detach or to move to another instance.
void TaviInstanceSimulation::attachTo(TaviInstance* instance)
{
    if (instance == nullptr)
        throw TaviInternalError(msg::kSimulationAttachToNull);
    if (instance_ != nullptr)
        throw TaviInternalError(msg::kSimulationAlreadyAttached);
    instance_ = instance;
    logger_ = std::make_unique<TaviLogger>(instance->getInstName());

    using S = TaviInstanceSimulation;
    // Passing this with each registration marks the add-on as owner of the function, which lets
    // the destructor withdraw them together through unregisterFunctionsOf.
    instance->registerFunction(simulation::kGetInstantiationParameterInfo, this,
                               &S::handleGetInstantiationParameterInfo,
                               msg::kInfoSimulationGetInstantiationParameterInfo, msg::kTypeTextSimulation);
    instance->registerFunction(simulation::kSetInstantiationParameterValues, this,
                               &S::handleSetInstantiationParameterValues,
                               msg::kInfoSimulationSetInstantiationParameterValues, msg::kTypeTextSimulation);
    instance->registerFunction(simulation::kInstantiate, this, &S::handleInstantiate, msg::kInfoSimulationInstantiate,
                               msg::kTypeTextSimulation, TaviFunctionDecoder::Waits::MayWait);
    instance->registerFunction(simulation::kRequestShutdown, this, &S::handleRequestShutdown,
                               msg::kInfoSimulationRequestShutdown, msg::kTypeTextSimulation,
                               TaviFunctionDecoder::Waits::EndsTheRun);
    instance->registerFunction(simulation::kWaitForInstantiation, this, &S::handleWaitForInstantiation,
                               msg::kInfoSimulationWaitForInstantiation, msg::kTypeTextSimulation);

    // Proxies follow the local registrations, so a call forwarded by the global instance finds its
    // handler. The reset function is absent here: finishInstantiationPhase adds it.
    for (char const* name : {simulation::kGetInstantiationParameterInfo, simulation::kSetInstantiationParameterValues,
                             simulation::kInstantiate, simulation::kRequestShutdown, simulation::kWaitForInstantiation})
        simulation::registerProxy(*instance, name);
}

void TaviInstanceSimulation::setEventHandler(TaviInstanceEvent* eventAddOn)
{
    // The broadcaster of phase 0 doubles as the marker that a handler has been set;
    // registerSimPhaseEventProxies tests the same one.
    if (phaseBroadcasters_[0])
        throw TaviInternalError(msg::kSimulationHandlerAlreadySet);
    for (uint32_t phase = 0; phase < TAVI_SIM_PHASE_NUM; ++phase) {
        TaviEventSourceRecord& source = eventAddOn->addEventSource(getSimPhaseName(phase));
        source.description = getSimPhaseDescription(phase);
        source.createDelegate = {this, &TaviInstanceSimulation::createSimPhaseEventStream};
        phaseBroadcasters_[phase] = std::make_unique<TaviEventBroadcaster>();
        // The address of the record is kept until the destructor runs, so the event add-on must
        // not move its records when further sources are added.
        phaseSources_[phase] = &source;
        // The phases share one create function and one context, so the source id is what leads
        // createSimPhaseEventStream back to the right broadcaster.
        phaseBySourceId_[source.evSrcId] = phase;
    }
}

void TaviInstanceSimulation::registerSimPhaseEventProxies()
{
    if (instance_ == nullptr)
        throw TaviInternalError(msg::kSimulationNotAttached);
    if (!phaseBroadcasters_[0])
        throw TaviInternalError(msg::kSimulationHandlerNotSet);
    // Without a proxy, clients find the phase on the add-on's instance only.
    for (uint32_t phase = 0; phase < TAVI_SIM_PHASE_NUM; ++phase) {
        try {
            callEventRegisterProxyEventSource(instance_->taviCallNoThrow, simulation::kGlobalInstance,
                                              getSimPhaseName(phase), simulation::kNone);
        } catch (TaviErrorException const&) {
        }
    }
}

// Streams receive the event before parked callers are answered, so the event for leaving the
// initial reset goes out ahead of the answers to simulation_waitForInstantiation. Without an event
// handler the call throws before that step, and the instantiated flag stays unset.
void TaviInstanceSimulation::notifySimPhase(uint64_t time, uint32_t phase)
{
    if (phase >= TAVI_SIM_PHASE_NUM)
        throw TaviInternalError(msg::kInvalidSimPhase);
    if (verbosity_ != 0)
        logger_->logInfo(msg::kNotifySimPhase, getSimPhaseName(phase));
    TaviEventBroadcaster* broadcaster = phaseBroadcasters_[phase].get();
    if (broadcaster == nullptr)
        throw TaviInternalError(msg::kSimulationCannotEmitEvents);

    // With no stream enabled, no event is built, but the instantiation step below must still run.
    if (!broadcaster->empty()) {
        broadcaster->beginEvent(time, simulation::kNone);
        broadcaster->sendEvent();
    }

    if (phase == TAVI_SIM_PHASE_INITIAL_RESET_LEAVE) {
        // No request joins the list once the flag is set, so the list taken
        // here is complete; the answers go out without the lock held.
        std::vector<uint64_t> waiting;
        {
            std::lock_guard<zg::OrderedMutex> lock(mutex_);
            instantiated_ = true;
            // Swapping empties the shared list, so a repeated notification of this phase does not
            // answer a caller twice.
            waiting.swap(waitingRequests_);
        }
        answerWaitingRequests(waiting);
    }
}

// Answers parked requests from their ids alone, as the request objects are gone by then. The ids
// have already left waitingRequests_, so without an instance or a global sink they are dropped.
void TaviInstanceSimulation::answerWaitingRequests(std::vector<uint64_t> const& requestIds)
{
    TaviInterface* sink = instance_ != nullptr ? instance_->getGlobalSink() : nullptr;
    if (sink == nullptr)
        return;
    TaviU64JsonWriter response;
    for (uint64_t requestId : requestIds) {
        try {
            // The writer is reused for every id; clearing it first also discards what a failed
            // round left behind.
            response.clear();
            // The upper 32 bits of the id select the receiver of the response, while the whole id
            // is stored in element 1. For id 0x0000000300000007, beginResponse gets 3 and element
            // 1 gets the full value.
            TaviU64JsonScope scope = response.beginResponse(requestId >> 32);
            response[1] = requestId;
            scope.finishResponse();
            sink->taviHandleMessage(response.data());
        } catch (std::exception const& e) {
            // One failed delivery must not keep the other waiting callers waiting.
            logger_->logError(msg::kWaitingAnswerFailed, e.what());
        }
    }
}

// Reached from handleInstantiate after its response has been sent. The flag makes a second call do
// nothing, which matters because registering the reset function twice would collide with its own
// name.
void TaviInstanceSimulation::finishInstantiationPhase()
{
    if (instantiationPhaseFinished_)
        return;
    instantiationPhaseFinished_ = true;
    if (instance_ != nullptr) {
        // Proxies go first, so that the global instance stops forwarding before the local
        // functions disappear. simulation_instantiate is among them and may be the very function
        // being served, so its handler does nothing more after this call.
        for (char const* name : simulation::kInstantiationFunctions)
            simulation::unregisterProxy(*instance_, name);
        for (char const* name : simulation::kInstantiationFunctions)
            instance_->functionDecoder.unregisterFunction(name);
    }
    clearParameterList();
    if (instance_ != nullptr) {
        // Registered this late so that clients cannot ask for a reset while the simulation is
        // still to be instantiated.
        instance_->registerFunction(simulation::kReset, this, &TaviInstanceSimulation::handleReset,
                                    msg::kInfoSimulationReset, msg::kTypeTextSimulation,
                                    TaviFunctionDecoder::Waits::MayWait);
        simulation::registerProxy(*instance_, simulation::kReset);
    }
}

char const* TaviInstanceSimulation::getSimPhaseName(uint32_t phase)
{
    return phase <= TAVI_SIM_PHASE_NUM ? msg::kSimPhaseNames[phase] : msg::kInvalidSimPhase;
}

char const* TaviInstanceSimulation::getSimPhaseDescription(uint32_t phase)
{
    return phase <= TAVI_SIM_PHASE_NUM ? msg::kSimPhaseDescriptions[phase] : msg::kInvalidSimPhase;
}

// Create delegate of the phase sources; context is the add-on that setEventHandler stored. The new
// stream is handed over through the reference and not kept here, so the receiver owns it. For an
// unknown source id the reference is left untouched.
TaviErrorCode TaviInstanceSimulation::createSimPhaseEventStream(void* context, EventStream*& stream,
                                                                TaviEventSourceRecord& source,
                                                                std::vector<std::string> const&)
{
    auto* self = static_cast<TaviInstanceSimulation*>(context);
    auto found = self->phaseBySourceId_.find(source.evSrcId);
    if (found == self->phaseBySourceId_.end())
        return E_unknown_event_source_id;
    stream = new simulation::PhaseEventStream(self->phaseBroadcasters_[found->second].get(), self->alive_);
    return E_ok;
}

// ---- Parameter list and state ----

void TaviInstanceSimulation::setParameterListMode(uint32_t mode)
{
    std::lock_guard<zg::OrderedMutex> lock(mutex_);
    parameterListMode_ = mode;
}

uint32_t TaviInstanceSimulation::getParameterListMode() const
{
    std::lock_guard<zg::OrderedMutex> lock(mutex_);
    return parameterListMode_;
}

// Takes the list by value, so a caller's copy is made before the lock is taken and only a move
// happens under it.
void TaviInstanceSimulation::setParameterList(std::vector<TaviResourceInfo> list)
{
    std::lock_guard<zg::OrderedMutex> lock(mutex_);
    parameterList_ = std::move(list);
}

// Returns a copy, which the caller can walk without the lock while other threads replace or clear
// the kept list.
std::vector<TaviResourceInfo> TaviInstanceSimulation::getParameterList() const
{
    std::lock_guard<zg::OrderedMutex> lock(mutex_);
    return parameterList_;
}

void TaviInstanceSimulation::clearParameterList()
{
    std::lock_guard<zg::OrderedMutex> lock(mutex_);
    parameterList_.clear();
}

bool TaviInstanceSimulation::isInstantiated() const
{
    std::lock_guard<zg::OrderedMutex> lock(mutex_);
    return instantiated_;
}

size_t TaviInstanceSimulation::getWaitingRequestCount() const
{
    std::lock_guard<zg::OrderedMutex> lock(mutex_);
    return waitingRequests_.size();
}

// Null for a phase out of range and also before setEventHandler; the add-on keeps ownership of the
// broadcaster.
TaviEventBroadcaster* TaviInstanceSimulation::getPhaseBroadcaster(uint32_t phase) const
{
    return phase < TAVI_SIM_PHASE_NUM ? phaseBroadcasters_[phase].get() : nullptr;
}

// ---- Handlers ----

void TaviInstanceSimulation::answer(TaviIncomingRequest& request, TaviErrorCode code, char const* failureMessage)
{
    // The message is not looked at on success, which is why handleWaitForInstantiation may pass
    // null with E_ok.
    if (code == E_ok)
        request.setVoidResponse();
    else
        request.setErrorResponse(code, failureMessage, std::string());
    instance_->sendResponse(request);
}

void TaviInstanceSimulation::handleGetInstantiationParameterInfo(TaviIncomingRequest& request)
{
    const std::string prefix = request.getArgStringOrDefault(simulation::kPrefix, std::string());
    TaviU64JsonWriter& writer = request.beginResult();
    {
        TaviU64JsonScope array = writer.beginArray();
        auto write = [&](std::vector<TaviResourceInfo> const& list) {
            for (TaviResourceInfo const& parameter : list) {
                if (!matchesNamePrefix(parameter.name, prefix))
                    continue;
                writer.writeResourceInfo(parameter);
                // The number of matches is unknown when the array is opened, so each entry is
                // counted as it is written; parameters skipped by the prefix are left out of the
                // count.
                array.incrementCount();
            }
        };
        // A unique_lock, since the asking modes must release it midway. In the other modes it is
        // held while the kept list is written, so the list cannot change under the loop; the block
        // ends before the response is sent.
        std::unique_lock<zg::OrderedMutex> lock(mutex_);
        const uint32_t mode = parameterListMode_;
        if (mode != kAskEveryTime && mode != kAskOnce) {
            write(parameterList_);
        } else {
            // The delegate runs without the lock: it may wait for other
            // threads, and a simulation thread that waits serves requests of
            // this add-on meanwhile, queries of the list included. It adds to
            // a copy of the kept list (under kAskEveryTime, which keeps
            // nothing, to the kept list itself, taken out); whatever it
            // returns, the answer is what the list then holds.
            std::vector<TaviResourceInfo> list;
            // Example with two kept parameters and a delegate that appends one: under kAskOnce the
            // answer lists three and those three are kept. Under kAskEveryTime the first answer
            // also lists three, but the kept list is now empty, so the next query starts from
            // nothing and lists one.
            if (mode == kAskOnce)
                list = parameterList_;
            else
                list.swap(parameterList_);
            lock.unlock();
            getInstantiationParameterInfo_(list);
            if (mode == kAskOnce) {
                // Of the queries that asked at once, the first to get here
                // keeps its list; the others answer their own.
                lock.lock();
                // The mode is tested again because the lock was released: setParameterListMode or
                // another query may have changed it meanwhile, and that newer choice must not be
                // overwritten.
                if (parameterListMode_ == kAskOnce) {
                    parameterList_ = list;
                    // From here on queries take the branch that writes the kept list, without
                    // calling the delegate.
                    parameterListMode_ = kUseKeptList;
                }
                lock.unlock();
            }
            write(list);
        }
        array.endArray();
    }
    request.finishResponse();
    instance_->sendResponse(request);
}

void TaviInstanceSimulation::handleSetInstantiationParameterValues(TaviIncomingRequest& request)
{
    // Every value is offered to the delegate, also after one was refused, so
    // that one bad value does not hold back the others; the answer names each
    // refused value and carries the first refusal's code.
    int32_t firstError = E_ok;
    std::string refused;
    InstantiationParameterValue value;
    TaviU64JsonArrayReader data = request.getArgArray(simulation::kData);
    TaviU64JsonReader& reader = data.reader();
    for (uint64_t i = 0; i < data.count(); ++i) {
        // Fewer elements than announced abort the request. Values offered before that point are
        // not taken back.
        if (!data.hasNext())
            TaviU64JsonReader::throwOutOfData();
        {
            TaviU64JsonObjectReader element = reader.readObject();
            element.readString(simulation::kName, value.name);
            element.readValue(simulation::kValue, value.value);
        }
        const TaviErrorCode code = setInstantiationParameterValue_(value);
        if (code == E_ok)
            continue;
        // The first refusal supplies the code and needs no separator; later ones are preceded by a
        // comma. If "gain" is refused with E_not_implemented and then "seed" with
        // E_index_out_of_range, the text ends in "gain (E_not_implemented), seed
        // (E_index_out_of_range)" and the code is E_not_implemented.
        if (firstError == E_ok)
            firstError = code;
        else
            refused += ", ";
        refused += value.name + " " + simulation::parenthesizedCodeName(code);
    }
    if (firstError == E_ok) {
        request.setVoidResponse();
    } else {
        request.setErrorResponse(firstError, msg::kFailedToSetInstantiationParameters + refused, std::string());
    }
    instance_->sendResponse(request);
}

// A failed instantiation is reported inside a normal result, not as an error response. Success is
// preset, so the delegate can clear it itself, and a code other than E_ok clears it in any case.
void TaviInstanceSimulation::handleInstantiate(TaviIncomingRequest& request)
{
    TaviInstantiationResult result;
    result.success = true;
    if (instantiate_(result) != E_ok)
        result.success = false;
    request.beginResult().writeInstantiationResult(result);
    request.finishResponse();
    instance_->sendResponse(request);
    // Withdrawing the functions waits until the answer is out. After a failure they stay
    // registered, so the client can change values and instantiate again.
    if (result.success)
        finishInstantiationPhase();
}

void TaviInstanceSimulation::handleRequestShutdown(TaviIncomingRequest& request)
{
    answer(request, requestShutdown_(), msg::kFailedToRequestShutdown);
}

// Has three outcomes: an immediate answer once instantiated, a parked id answered later by
// notifySimPhase, or an error when the list is full.
void TaviInstanceSimulation::handleWaitForInstantiation(TaviIncomingRequest& request)
{
    bool full = false;
    {
        // Testing the flag and adding the id must happen under one lock. Otherwise notifySimPhase
        // could set the flag and take the list in between, and an id added afterwards would wait
        // forever.
        std::lock_guard<zg::OrderedMutex> lock(mutex_);
        if (!instantiated_) {
            // Nobody waits for the answer to a notification.
            if (request.isNotification())
                return;
            // With kMaxWaitingRequests ids parked, the next caller is refused. The limit applies
            // before instantiation only, because afterwards nothing is parked.
            full = waitingRequests_.size() >= kMaxWaitingRequests;
            if (!full) {
                // Returning without a response is deliberate here: the caller stays blocked until
                // its id is answered.
                waitingRequests_.push_back(request.getRequestId());
                return;
            }
        }
    }
    if (!full) {
        answer(request, E_ok, nullptr);
        return;
    }
    request.setErrorResponse(E_index_out_of_range,
                             msg::kTooManyWaitingForInstantiation + std::to_string(kMaxWaitingRequests) + ").",
                             std::string());
    instance_->sendResponse(request);
}

// Reachable by clients once finishInstantiationPhase has registered it. The delegate finishes
// before the answer is sent, so the client learns the outcome of the reset and not just that it
// was accepted.
void TaviInstanceSimulation::handleReset(TaviIncomingRequest& request)
{
    ResetOptions options;
    request.tryGetArgBool(simulation::kAllowPartialReset, options.allowPartialReset);
    answer(request, reset_(options), msg::kFailedToResetSimulation);
}

}  // namespace q0lyn
}  // namespace tavi
