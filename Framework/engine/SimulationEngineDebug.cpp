#include "Framework/engine/EngineTaviGate.h"
#include "Framework/engine/EngineTrace.h"
#include "Framework/engine/Kivhold.h"
#include "Framework/engine/Messages.h"
#include "Framework/engine/SimulationEngine.h"
#include "Framework/engine/VOKACallbackObj.h"
#include "Framework/scheduler/systemc/ReportHandler.h"
#include "Framework/scheduler/systemc/RuntimeHooks.h"
#include "Framework/tavi/TaviErrorException.h"
#include "Framework/tavi/TaviIncomingRequest.h"
#include "Framework/tavi/TaviU64Json.h"
#include "Framework/tavi/TaviU64JsonReader.h"
#include "Framework/tavi/TaviValue.h"
#include "Framework/tavi/adapter/VOKATaviAdapterManager.h"
#include "Framework/tavi/instance/TaviInstance.h"
#include "Framework/tavi/instance/TaviInstanceAddOns.h"
#include "Framework/tavi/instance/TaviInstanceSimulation.h"
#include "Framework/tavi/instance/TaviInstanceSimulationTime.h"
#include "Framework/tavi/instance/TaviRegistration.h"
#include "Framework/tavi/instance/TaviRequestOrigin.h"
#include "Framework/tavi/server/TaviGlobalInstance.h"
#include "Framework/tavi/server/TaviRpcAdapterTcp.h"
#include "Framework/zg/scheduler/SchedulerInterfaceForComponents.h"
#include "Framework/zg/support/AsyncEvent.h"
#include "Framework/zg/support/DebuggerWait.h"
#include "Framework/zg/support/LockOrder.h"
#include "Framework/zg/support/OSSync.h"
#include "Framework/zg/support/VLMEnvironmentVariables.h"

#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace qor {

namespace text = engine_msg;
using tavi::q0lyn::TaviErrorCode;

namespace simulation_engine_debug_detail {

/// The message being handed back to the router by the event that carried
/// it: the proxy delivers it at once instead of queueing it again.
thread_local std::uint64_t const* t_redelivered = nullptr;

/// Hands a message to the router for delivery at once on the calling thread.
void routeAtOnce(tavi::q0lyn::TaviGlobalInstance* router, std::uint64_t const* words)
{
    std::uint64_t const* const previous = t_redelivered;
    t_redelivered = words;
    try {
        router->taviHandleMessage(words);
    } catch (...) {
        t_redelivered = previous;
        throw;
    }
    t_redelivered = previous;
}

/// A debug-protocol message carried to the simulation thread: a copy of the
/// message, its destination and where it came from. It keeps no pointer to
/// the receiver, which may be gone by the time it runs: it hands the copy
/// back to the router, which finds the destination by id, as the sender's
/// peer and only while the destination is still the registration the
/// message was sent to; otherwise the router answers a request
/// E_unknown_instance_id, and a notification or response is dropped
/// (its destination left while it waited). Nobody waits for it; it deletes itself. What its peer sent itself counts
/// in the debug queue's bounds while it lives (countIn).
class TaviMessageAsyncEvent : public zg::AsyncEvent
{
public:
    /// message: the words of one message, its length in words in the low 48
    /// bits of the first. Reads the origin of the calling thread.
    TaviMessageAsyncEvent(tavi::q0lyn::TaviGlobalInstance* router, std::uint64_t destInstId,
                          std::uint64_t const* message)
        : router_(router), destination_(router->getRegistration(destInstId)), destInstId_(destInstId)
    {
        std::uint64_t const length = message[0] & 0xFFFFFFFFFFFFull;
        words_.assign(message, message + (length == 0 ? 1 : length));
        if (tavi::q0lyn::TaviRequestOrigin const* origin = tavi::q0lyn::currentRequestOrigin())
            origin_ = std::make_unique<tavi::q0lyn::TaviRequestOrigin>(*origin);
    }
    ~TaviMessageAsyncEvent() override
    {
        if (countedIn_ != nullptr)
            countedIn_->release(origin_->channelId, bytes());
    }
    TaviMessageAsyncEvent(TaviMessageAsyncEvent const&) = delete;
    TaviMessageAsyncEvent& operator=(TaviMessageAsyncEvent const&) = delete;
    bool execute() override
    {
        std::unique_ptr<TaviMessageAsyncEvent> self(this);
        if (destinationLeft())
            return true;
        tavi::q0lyn::TaviRequestOriginScope scope(origin_.get());
        tavi::q0lyn::TaviIntendedRegistrationScope intended(destination_.get());
        routeAtOnce(router_, words_.data());
        return true;
    }
    /// The engine goes with this still queued: a request is answered
    /// E_operation_interrupted, a response still reaches its waiting caller,
    /// a notification is dropped.
    void cancel() override
    {
        std::unique_ptr<TaviMessageAsyncEvent> self(this);
        tavi::q0lyn::TaviRequestOriginScope scope(origin_.get());
        unsigned const type = tavi::q0lyn::u64json::topByte(words_[0]);
        if (type == 0xE0)
            answerError(tavi::q0lyn::E_operation_interrupted, text::kTaviSimulationEnded);
        else if (type != 0xE1 && !destinationLeft())
            routeAtOnce(router_, words_.data());
    }
    /// Served to the very end: what a debugger asks is answered, by the
    /// receiver, which refuses what may no longer be done.
    bool runsWhileEnding() const override { return true; }
    /// An answer, or a message the router only passes on to a peer, or one
    /// whose destination's handler judges that it never waits
    /// (TaviInterface::neverWaits).
    bool servedInsideWaits() const override
    {
        return tavi::q0lyn::u64json::topByte(words_[0]) == 0xE2 ||
               router_->handlingNeverWaits(destInstId_, words_.data());
    }
    /// Deleted unanswered: its peer left.
    void drop() { delete this; }
    /// A request whose handling asks for the run's end.
    bool endsTheRun() const
    {
        return tavi::q0lyn::u64json::topByte(words_[0]) == 0xE0 &&
               router_->handlingEndsTheRun(destInstId_, words_.data());
    }
    /// The queue's view of it.
    DebugQueue::Traits traits() const
    {
        DebugQueue::Traits traits;
        unsigned const type = tavi::q0lyn::u64json::topByte(words_[0]);
        traits.kind = type == 0xE0   ? DebugQueue::Kind::Request
                      : type == 0xE1 ? DebugQueue::Kind::Notification
                                     : DebugQueue::Kind::Response;
        if (origin_ != nullptr && origin_->channelId != ~0ull) {
            traits.sender = origin_->channelId;
            traits.received = origin_->receivedStamp;
            traits.counted = isPeersOwn();
            traits.bytes = bytes();
        }
        return traits;
    }
    /// A request is answered with `code` and `text` at once and deleted;
    /// anything else is deleted unanswered.
    void answerRefused(tavi::q0lyn::TaviErrorCode code, char const* text)
    {
        std::unique_ptr<TaviMessageAsyncEvent> self(this);
        if (tavi::q0lyn::u64json::topByte(words_[0]) != 0xE0)
            return;
        tavi::q0lyn::TaviRequestOriginScope scope(origin_.get());
        answerError(code, text);
    }
    /// Whether it came over the connection that instance `instId` was
    /// registered over: from the debugger that holds it.
    bool cameFromConnectionOf(std::uint64_t instId) const
    {
        return origin_ != nullptr && origin_->channelId != ~0ull &&
               router_->getRegistrationOnChannel(instId, origin_->channelId) != nullptr;
    }
    /// The method of a request or notification; empty for a response or a
    /// message that cannot be read. Points into the message's words.
    std::string_view method() const
    {
        if (tavi::q0lyn::u64json::topByte(words_[0]) == 0xE2)
            return std::string_view();
        try {
            tavi::q0lyn::TaviU64JsonReader reader(words_.data(), words_.size());
            return reader.readRequest().method;
        } catch (tavi::q0lyn::TaviErrorException const&) {
            return std::string_view();
        }
    }
    /// Whether this is a request that an instance of the peer on `channelId`
    /// made itself: delivered by that peer's connection for its caller, not
    /// made by an instance of this process on the peer's behalf.
    bool isPeersOwnRequest(std::uint64_t channelId) const
    {
        if (origin_ == nullptr || origin_->channelId != channelId || origin_->callerRegistration == nullptr)
            return false;
        return words_.size() >= 2 && tavi::q0lyn::u64json::topByte(words_[0]) == 0xE0 &&
               words_[1] >> 32 == origin_->callerRegistration->getInstId();
    }
    /// Whether a connection's peer sent this itself: one of its instances'
    /// own requests, or a notification.
    bool isPeersOwn() const
    {
        if (origin_ == nullptr || origin_->channelId == ~0ull)
            return false;
        if (tavi::q0lyn::u64json::topByte(words_[0]) == 0xE1)
            return origin_->callerRegistration == nullptr;
        return isPeersOwnRequest(origin_->channelId);
    }
    std::uint64_t bytes() const { return words_.size() * sizeof(std::uint64_t); }
    /// Counted in `queue`'s bounds until deleted.
    void countIn(DebugQueue& queue) { countedIn_ = &queue; }
    /// Answers a request refused by a bound with E_index_out_of_range and
    /// `why` at once, on the calling thread (the peer's connection sends it
    /// at once); drops a notification with a log line. Deletes itself.
    void refuseBeyondBound(char const* why)
    {
        std::unique_ptr<TaviMessageAsyncEvent> self(this);
        tavi::q0lyn::TaviRequestOriginScope scope(origin_.get());
        if (tavi::q0lyn::u64json::topByte(words_[0]) != 0xE0) {
            router_->getLogger().logError(text::kTaviPeerNotificationDropped, origin_->peerAddress.c_str(), why);
            return;
        }
        answerError(tavi::q0lyn::E_index_out_of_range, why);
    }

private:
    /// Whether this is a notification or a response whose destination left
    /// the registry while it waited here: nobody is left to take it (a
    /// request still gets its answer from the router).
    bool destinationLeft() const
    {
        return tavi::q0lyn::u64json::topByte(words_[0]) != 0xE0 && destination_ != nullptr &&
               !destination_->isCurrent();
    }
    /// Answers the request with an error at once, on the calling thread,
    /// within the origin's scope.
    void answerError(tavi::q0lyn::TaviErrorCode code, char const* message)
    {
        try {
            tavi::q0lyn::TaviIncomingRequest request(words_.data(), words_.size());
            request.setErrorResponse(code, message, std::string());
            routeAtOnce(router_, request.getResponse().data());
        } catch (tavi::q0lyn::TaviErrorException const&) {
            // A request that cannot be read cannot be answered; its receiver
            // would have answered what it could.
        }
    }

    DebugQueue* countedIn_ = nullptr;
    tavi::q0lyn::TaviGlobalInstance* router_;
    std::shared_ptr<tavi::q0lyn::TaviRegistration const> destination_;
    std::uint64_t destInstId_;
    std::vector<std::uint64_t> words_;
    std::unique_ptr<tavi::q0lyn::TaviRequestOrigin> origin_;
};

struct SeverityName
{
    char const* name;
    int severity;
};

constexpr SeverityName kLogSeverities[] = {
    {text::kSeverityDebug, SimulationEngine::kDebug},     {text::kSeverityInfo, SimulationEngine::kInfo},
    {text::kSeverityWarning, SimulationEngine::kWarning}, {text::kSeverityError, SimulationEngine::kError},
    {text::kSeverityFatalName, SimulationEngine::kFatal},
};

}  // namespace simulation_engine_debug_detail

namespace sedd = simulation_engine_debug_detail;

namespace {

EngineTaviGate& gateOf(void* context)
{
    return *static_cast<EngineTaviGate*>(context);
}

}  // namespace

void SimulationEngine::initTavi()
{
    using tavi::q0lyn::TaviInstanceSimulation;
    using tavi::q0lyn::TaviInstanceSimulationTime;
    m_router = m_taviGlobalInstance.get();
    // Every delegate reaches the engine through the gate: they outlive the
    // engine when it goes at process exit (keepTaviToProcessEnd).
    m_taviGate = std::make_unique<EngineTaviGate>(this);
    EngineTaviGate* const gate = m_taviGate.get();
    m_taviGlobalInstance->setLogMessageFunction([gate](std::string const& messageText, std::string const& severity) {
        return gate->enter([&](SimulationEngine& engine) {
            for (sedd::SeverityName const& entry : sedd::kLogSeverities) {
                if (severity == entry.name) {
                    engine.message(messageText, entry.severity);
                    return tavi::q0lyn::E_ok;
                }
            }
            return tavi::q0lyn::E_unsupported_argument_value;
        });
    });
    m_taviInstance = std::make_unique<tavi::q0lyn::TaviInstance>(m_taviGlobalInstance.get(), text::kTaviInstanceName,
                                                                 tavi::q0lyn::TaviInstance::THROW_ON_ERROR);
    m_taviInstance->properties[text::kComponentNameProperty] =
        tavi::q0lyn::TaviValue::makeString(text::kComponentNameValue);
    m_taviEventAddOn = m_taviInstance->getAddOns()->getEventAddOn();

    m_taviSimulationTime = std::make_unique<TaviInstanceSimulationTime>(m_taviInstance.get(), m_taviEventAddOn);
    m_taviSimulationTime->registerEventProxy();
    m_taviSimulationTime->setRunDelegate(TaviInstanceSimulationTime::RunDelegate(gate, [](void* context) {
        return gateOf(context).enter([](SimulationEngine& engine) {
            engine.refuseWhenEnding(true);
            engine.leaveStopped();
            engine.m_controller->run();
            return tavi::q0lyn::E_ok;
        });
    }));
    m_taviSimulationTime->setStopDelegate(TaviInstanceSimulationTime::StopDelegate(gate, [](void* context) {
        return gateOf(context).enter([](SimulationEngine& engine) {
            engine.refuseWhenEnding(true);
            engine.m_controller->stop();
            return tavi::q0lyn::E_ok;
        });
    }));
    m_taviSimulationTime->setGetDelegate(TaviInstanceSimulationTime::GetDelegate(
        gate, [](void* context, std::uint64_t& ticks, std::uint64_t& hertz, bool& running) {
            // From the end's first step on the time stands at the end, on
            // every thread: the simulation thread that serves requests while
            // the end's phases wait for debuggers as much as any other,
            // which may not read the scheduler.
            running = false;
            if (gateOf(context).getEndTime(ticks, hertz))
                return tavi::q0lyn::E_ok;
            return gateOf(context).enter([&](SimulationEngine& engine) {
                engine.currentTime(ticks, hertz);
                running = engine.m_controller->is_running();
                return tavi::q0lyn::E_ok;
            });
        }));

    m_taviSimulation = std::make_unique<TaviInstanceSimulation>(m_taviInstance.get());
    m_taviSimulation->setEventHandler(m_taviEventAddOn);
    m_taviSimulation->registerSimPhaseEventProxies();
    m_taviSimulation->setResetDelegate(TaviInstanceSimulation::ResetDelegate(
        gate, [](void* context, TaviInstanceSimulation::ResetOptions const& options) {
            return gateOf(context).enter([&](SimulationEngine& engine) {
                engine.refuseWhenEnding(true);
                if (!options.allowPartialReset && !engine.m_singleKiv)
                    return tavi::q0lyn::E_full_reset_not_supported;
                if (engine.m_controller->is_running())
                    return tavi::q0lyn::E_simulation_running;
                engine.resetSimulation();
                return tavi::q0lyn::E_ok;
            });
        }));
    m_taviSimulation->setRequestShutdownDelegate(
        TaviInstanceSimulation::RequestShutdownDelegate(gate, [](void* context) {
            return gateOf(context).enter([](SimulationEngine& engine) {
                engine.stopOnce();
                return tavi::q0lyn::E_ok;
            });
        }));
    m_taviSimulation->setParameterListMode(TaviInstanceSimulation::kAskOnce);
    m_taviSimulation->clearParameterList();
    initTaviServices();
}

void SimulationEngine::currentTime(std::uint64_t& ticks, std::uint64_t& hertz) const
{
    zg::v1_scheduler::SchedulerInterfaceForComponents* scheduler = m_scheduler;
    ticks = scheduler != nullptr ? scheduler->getCurrentSimulationTime(0) : 0;
    double const unit = scheduler != nullptr ? scheduler->getSchedulerTimeUnit() : 0.0;
    // Rounded: 1 / 1e-9 is a hair below 1e9 in binary floating point.
    hertz = unit > 0.0 ? static_cast<std::uint64_t>(std::round(1.0 / unit)) : 0;
}

void SimulationEngine::forwardMessage(tavi::q0lyn::TaviInterface* sink, uint64_t destInstId, uint64_t const* message)
{
    if (message == sedd::t_redelivered || servesDebugQueue(os_current_thread_id()) ||
        !m_vokaProxying.load(std::memory_order_acquire) || m_singleThreaded) {
        sink->taviHandleMessage(message);
        return;
    }
    tavi::q0lyn::TaviGlobalInstance* const router = m_router;
    // Once the end is done, what nobody of this process serves goes at once:
    // responses (their callers wait) and messages to a peer's instance (only
    // sent over its connection).
    unsigned const type = tavi::q0lyn::u64json::topByte(message[0]);
    if (m_ended.load(std::memory_order_acquire) &&
        ((type != 0xE0 && type != 0xE1) || !router->isInProcess(destInstId))) {
        sink->taviHandleMessage(message);
        return;
    }
    auto event = std::make_unique<sedd::TaviMessageAsyncEvent>(router, destInstId, message);
    static_assert(DebugQueue::kMaxSenderMessages == tavi::impl::TaviRpcAdapterTcp::kMaxHeldMessages &&
                      DebugQueue::kMaxSenderBytes == tavi::impl::TaviRpcAdapterTcp::kMaxHeldBytes,
                  "a connection may have queued here what its worker may hold");
    static_assert(DebugQueue::kMaxSenderMessages == 4096 && DebugQueue::kMaxSenderBytes == std::uint64_t(32) << 20 &&
                      DebugQueue::kMaxAllMessages == 8192 && DebugQueue::kMaxAllBytes == std::uint64_t(64) << 20,
                  "the refusals' texts name the bounds");
    DebugQueue::Admission admitted = DebugQueue::Admission::Queued;
    {
        std::lock_guard<zg::OrderedRecursiveMutex> guard(m_debugQueue.mutex());
        DebugQueue::Traits const traits = event->traits();
        admitted = m_debugQueue.enqueueLocked(event.get(), traits);
        if (admitted == DebugQueue::Admission::Queued) {
            if (traits.counted)
                event->countIn(m_debugQueue);
            // The queue owns it now.
            static_cast<void>(event.release());
        }
    }
    if (admitted == DebugQueue::Admission::SenderFull) {
        event.release()->refuseBeyondBound(text::kTaviPeerBacklogFull);
        return;
    }
    if (admitted == DebugQueue::Admission::AllFull) {
        if (!m_allFullReported.exchange(true, std::memory_order_acq_rel))
            router->getLogger().logWarning(text::kTaviAllBacklogsFullLine);
        event.release()->refuseBeyondBound(text::kTaviAllBacklogsFull);
        return;
    }
    wakeServingThread();
}

int SimulationEngine::processAsyncMessages(bool waitForMessage)
{
    if (waitForMessage)
        zg::ThreadWait::check(text::kTaviWaitForMessage);
    if (!servesDebugQueue(os_current_thread_id()))
        return tavi::q0lyn::E_current_thread_does_not_have_a_message_queue;
    if (waitForMessage) {
        // Other threads' waits may need what this thread holds: nothing is.
        zg::ThreadWait waiting(text::kTaviWaitForMessage);
        zg::DebuggerWait const* const call = zg::DebuggerWait::current();
        std::unique_lock<zg::OrderedRecursiveMutex> lock(m_debugQueue.mutex());
        auto const queued = [this] { return m_debugQueue.hasQueuedLocked(); };
        auto const tearingDown = [this] { return m_router != nullptr && m_router->isTearingDown(); };
        // The run's end gives the caller's wait up (stopOnce wakes it).
        auto const givenUp = [call] { return call != nullptr && call->givenUpWhileServing(); };
        m_debugQueue.condition().wait(lock, [&] { return queued() || tearingDown() || givenUp(); });
        // In the teardown the caller's wait is bounded (TaviInstance's
        // teardown time-out): it looks again at its answer now and then,
        // however little arrives.
        if (!queued())
            m_debugQueue.condition().wait_for(lock, std::chrono::milliseconds(50), queued);
    }
    processDebug(false);
    return tavi::q0lyn::E_ok;
}

void SimulationEngine::dropRequestsOfChannel(uint64_t channelId)
{
    std::vector<zg::AsyncEvent*> const dropped =
        m_debugQueue.take([channelId](zg::AsyncEvent const& item, DebugQueue::Traits const& traits) {
            auto const* message = traits.kind == DebugQueue::Kind::Request
                                      ? dynamic_cast<sedd::TaviMessageAsyncEvent const*>(&item)
                                      : nullptr;
            return message != nullptr && message->isPeersOwnRequest(channelId);
        });
    for (zg::AsyncEvent* message : dropped)
        static_cast<sedd::TaviMessageAsyncEvent*>(message)->drop();
}

void SimulationEngine::refuseWhenEnding(bool shutdownToo) const
{
    if (m_endDone.load(std::memory_order_acquire))
        throw tavi::q0lyn::TaviErrorExceptionString(tavi::q0lyn::E_operation_interrupted, text::kTaviSimulationEnded,
                                                    std::string());
    if (shutdownToo && stopRequested())
        throw tavi::q0lyn::TaviErrorExceptionString(tavi::q0lyn::E_operation_interrupted,
                                                    text::kTaviSimulationShuttingDown, std::string());
}

void SimulationEngine::answerDeferredRequests()
{
    m_debugQueue.answerDeferredRequests(m_endDone.load(std::memory_order_acquire) ? text::kTaviSimulationEnded
                                                                                  : text::kTaviSimulationShuttingDown);
}

// ---- What the debug queue asks of the engine ----

bool SimulationEngine::DebugDispatcher::neverWaits(zg::AsyncEvent& item)
{
    return item.servedInsideWaits();
}

bool SimulationEngine::DebugDispatcher::endsTheRun(zg::AsyncEvent& item)
{
    auto const* message = dynamic_cast<sedd::TaviMessageAsyncEvent const*>(&item);
    return message != nullptr && message->endsTheRun();
}

bool SimulationEngine::DebugDispatcher::fromConnectionOf(zg::AsyncEvent const& item, std::uint64_t instId)
{
    auto const* message = dynamic_cast<sedd::TaviMessageAsyncEvent const*>(&item);
    return message != nullptr && message->cameFromConnectionOf(instId);
}

void SimulationEngine::DebugDispatcher::refuse(zg::AsyncEvent& item, tavi::q0lyn::TaviErrorCode code, char const* why)
{
    if (auto* message = dynamic_cast<sedd::TaviMessageAsyncEvent*>(&item))
        message->answerRefused(code, why);
    else
        item.cancel();
}

std::string_view SimulationEngine::DebugDispatcher::nameOf(zg::AsyncEvent const& item)
{
    if (auto const* message = dynamic_cast<sedd::TaviMessageAsyncEvent const*>(&item))
        return message->method();
    return text::kServingComponentCall;
}

void SimulationEngine::DebugDispatcher::awaitTurn(std::unique_lock<DebugQueue::Mutex>& lock)
{
    engine_.awaitDirectRun(lock);
}

DebugQueue::Stage SimulationEngine::DebugDispatcher::stage() const
{
    if (engine_.m_ended.load(std::memory_order_acquire))
        return DebugQueue::Stage::Ended;
    if (engine_.m_endDone.load(std::memory_order_acquire))
        return DebugQueue::Stage::Ending;
    return engine_.stopRequested() ? DebugQueue::Stage::ShuttingDown : DebugQueue::Stage::Running;
}

void SimulationEngine::enableDebug(bool vokaServer, bool runSimulation, bool debugOnly)
{
    kCallTrace.report(text::kClassEngine, text::kSourceEngine, __LINE__, text::kTraceEnableDebug, boolText(vokaServer),
                      boolText(runSimulation), boolText(debugOnly));
    bool const allowed = debugOnly || VLMEnvironmentVariables::is_env_present("VLM_ALLOW_DEBUG_PLUGIN") || vokaServer;
    m_debugEnabled = allowed && !m_initDone;
    m_runSimulation = runSimulation;
    m_vokaServer = vokaServer && !m_initDone;
    // A debugged platform is driven by requests from other threads: an idle
    // kernel run until a shutdown waits for them instead of ending its run.
    // Timed runs of a host's own sc_main still end at their end time.
    if (m_debugEnabled)
        keep_kernel_alive(true);
}

void SimulationEngine::initDebug()
{
    kCallTrace.report(text::kClassEngine, text::kSourceEngine, __LINE__, text::kTraceInitDebug,
                      boolText(m_debugEnabled));
    std::uint8_t enable[vexal::VOKA_CB_Last] = {};
    enable[vexal::VOKA_CB_String] = 1;
    for (auto const& [name, interface] : m_vokaByName) {
        auto* target = interface != nullptr
                           ? static_cast<vexal::VOKA*>(interface->ObtainInterface(vexal::VOKA::IFNAME(), 0, nullptr))
                           : nullptr;
        if (target == nullptr) {
            get_report_handler()->error(text::kAddCallbackFailed, text::kSourceEngine, __LINE__, text::kQuotedName,
                                        name.c_str());
            return;
        }
        target = loggedTarget(target, name);
        m_vokaCallbackObjs.push_back(std::make_unique<VOKACallbackObj>(this, target, name));
        vexal::VOKAReturn_t const status = target->VOKAXfaceAddCallback(m_vokaCallbackObjs.back().get(), enable);
        if (status != vexal::VOKA_STATUS_OK && status != vexal::VOKA_STATUS_CmdNotSupported) {
            get_report_handler()->error(text::kAddCallbackFailed, text::kSourceEngine, __LINE__, text::kQuotedName,
                                        name.c_str());
            return;
        }
    }
    vokaExecPortStop();
}

void SimulationEngine::startDebug()
{
    kCallTrace.report(text::kClassEngine, text::kSourceEngine, __LINE__, text::kTraceStartDebug,
                      boolText(m_debugEnabled));
    {
        std::lock_guard<zg::OrderedRecursiveMutex> guard(m_debugQueue.mutex());
        m_simulationStarted.store(true, std::memory_order_release);
    }
    if (!m_vokaProxying.load(std::memory_order_acquire))
        processDebug(false);
    // A run that already ended (its set-up failed, the remote server's start
    // among it) announces no server.
    if (m_vokaServer && !stopRequested())
        get_report_handler()->info(getName().c_str(), text::kSourceEngine, __LINE__, "%s", text::kVOKAServerStarted);
}

void SimulationEngine::endDebug()
{
    kCallTrace.report(text::kClassEngine, text::kSourceEngine, __LINE__, text::kTraceEndDebug,
                      boolText(m_debugEnabled));
    if (m_scheduler != nullptr)
        m_scheduler->removeCallback(&m_schedulerCallback);
    processDebug(true);
    while (!m_vokaCallbackObjs.empty())
        m_vokaCallbackObjs.pop_back();
    // The call loggers stay: the host, the engine's end-of-run dump and
    // checkpoint still reach the targets through them. They go with the
    // targets (destructSimulationEngine).
    m_vokaTaviAdapterManager.reset();
}

}  // namespace qor
