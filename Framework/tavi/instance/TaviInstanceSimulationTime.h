#ifndef FRAMEWORK_TAVI_INSTANCE_TAVIINSTANCESIMULATIONTIME_H
#define FRAMEWORK_TAVI_INSTANCE_TAVIINSTANCESIMULATIONTIME_H

#include "Framework/tavi/TaviErrorCode.h"
#include "Framework/tavi/instance/TaviDelegate.h"
#include "Framework/zg/support/LockOrder.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tavi {
namespace q0lyn {

class EventStream;
class TaviCallStub;
class TaviEventBroadcaster;
class TaviIncomingRequest;
class TaviInstance;
class TaviInstanceEvent;
struct TaviEventSourceRecord;

/// Registers `name` as a proxy event source on instance `instId` (the global
/// instance: 0), implemented by `targetInstId`, or by the calling instance
/// when that is all ones (the member is then left out). Returns the call's
/// error code, or throws for a throwing stub.
TaviErrorCode callEventRegisterProxyEventSource(TaviCallStub& stub, uint64_t instId, std::string const& name,
                                                uint64_t targetInstId);

/// Gives debuggers control over the progress of simulated time: publishes
/// simulationTime_run, _stop, _get and _notifyStateChanged on one instance,
/// forwards the first three to the owner's delegates, makes all four
/// reachable on the global instance as proxies, and emits
/// TAVI_SIMULATION_TIME_EVENT when time starts or stops.
///
/// Set-up order: attachTo, setEventHandler, registerEventProxy, delegates.
/// notifyStateChanged runs on the simulation thread when the simulation
/// starts or stops and on the request-handling thread for
/// simulationTime_notifyStateChanged, one sender at a time (a lock of its
/// own, never held while it sends); the delegates must be callable from the
/// request-handling thread.
class TaviInstanceSimulationTime
{
public:
    /// (context) -> error code.
    using RunDelegate = TaviDelegate<>;
    using StopDelegate = TaviDelegate<>;
    /// (context, out ticks, out tick rate in Hz, out running) -> error code.
    using GetDelegate = TaviDelegate<uint64_t&, uint64_t&, bool&>;

    /// REASON values of TAVI_SIMULATION_TIME_EVENT.
    static constexpr uint64_t REASON_UNKNOWN = 1;
    static constexpr uint64_t REASON_STOP = 2;
    static constexpr uint64_t REASON_BREAKPOINT = 4;
    static constexpr uint64_t REASON_EVENT_COUNTER_OVERFLOW = 8;
    static constexpr uint64_t REASON_STEPPING_COMPLETED = 16;
    static constexpr uint64_t REASON_REACHED_DEBUGGABLE_STATE = 32;
    static constexpr uint64_t REASON_EVENT = 64;
    static constexpr uint64_t REASON_STATE_CHANGED = 128;

    /// attachTo when `instance` is given, then setEventHandler when
    /// `eventAddOn` is given.
    explicit TaviInstanceSimulationTime(TaviInstance* instance = nullptr, TaviInstanceEvent* eventAddOn = nullptr);
    TaviInstanceSimulationTime(TaviInstanceSimulationTime const&) = delete;
    TaviInstanceSimulationTime& operator=(TaviInstanceSimulationTime const&) = delete;
    /// Disables the streams still enabled on the event.
    ~TaviInstanceSimulationTime();

    /// Registers the four functions on `instance`, then asks the global
    /// instance to proxy each of them (failures there are ignored). A second
    /// attach throws TaviInternalError.
    void attachTo(TaviInstance* instance);
    /// Publishes TAVI_SIMULATION_TIME_EVENT on `eventAddOn` (not kept) with
    /// this add-on as its stream factory. Once only: TaviInternalError.
    void setEventHandler(TaviInstanceEvent* eventAddOn);
    /// Asks the global instance to proxy TAVI_SIMULATION_TIME_EVENT; the
    /// result is ignored. Needs attachTo and setEventHandler first
    /// (TaviInternalError otherwise).
    void registerEventProxy();
    /// Emits the event to the enabled streams: RUNNING, TICKS and TICK_HZ
    /// from the get delegate, and REASON when stopped and `reason` is not 0.
    /// Sends nothing (and asks nothing) when no stream is enabled, and nothing
    /// for REASON_STATE_CHANGED while running. TaviInternalError before
    /// setEventHandler.
    ///
    /// A notice asked for while the calling thread waits for a debugger's
    /// answer (zg::DebuggerWait: a request served inside that wait), or
    /// while another notice is being sent, is not sent then: it is kept, and
    /// sendPendingNotice sends it once the waits are over, so that notices
    /// never nest in their own callbacks, nor in anything else's, and every
    /// notice is followed by an event with the state after it. Notices kept
    /// meanwhile are sent as one, with the reason of the last one that is not
    /// REASON_STATE_CHANGED (or REASON_STATE_CHANGED). The sender sends once
    /// and returns: it never loops on what comes meanwhile.
    void notifyStateChanged(uint64_t reason);
    /// Whether a notice is kept for sendPendingNotice. Any thread.
    bool hasPendingNotice();
    /// Sends the notice kept, as one event, unless the calling thread waits
    /// for a debugger's answer or another notice is being sent; notices
    /// asked for while it sends are kept for the next call. The thread that
    /// serves the debug queue calls it between its rounds.
    void sendPendingNotice();

    void setRunDelegate(RunDelegate const& delegate) { runDelegate_ = delegate; }
    void setStopDelegate(StopDelegate const& delegate) { stopDelegate_ = delegate; }
    void setGetDelegate(GetDelegate const& delegate) { getDelegate_ = delegate; }

    TaviInstance* getInstance() const { return instance_; }
    /// Null until setEventHandler.
    TaviEventBroadcaster* getBroadcaster() const { return broadcaster_.get(); }

    /// The stream factory of TAVI_SIMULATION_TIME_EVENT: a TaviEventStream
    /// bound to the add-on's broadcaster. `context` is the add-on.
    static TaviErrorCode createEventStream(void* context, EventStream*& stream, TaviEventSourceRecord& source,
                                           std::vector<std::string> const& fields);

    void handleRun(TaviIncomingRequest& request);
    void handleStop(TaviIncomingRequest& request);
    void handleGet(TaviIncomingRequest& request);
    void handleNotifyStateChanged(TaviIncomingRequest& request);

private:
    /// Answers Null, or the error response with `code` and `failureMessage`.
    void answer(TaviIncomingRequest& request, TaviErrorCode code, char const* failureMessage);

    TaviInstance* instance_ = nullptr;
    std::unique_ptr<TaviEventBroadcaster> broadcaster_;
    RunDelegate runDelegate_;
    StopDelegate stopDelegate_;
    GetDelegate getDelegate_;
    /// What simulationTime_notifyStateChanged runs.
    std::function<void()> stateChangedHook_;
    /// Sends one event (notifyStateChanged's work).
    void sendStateEvent(uint64_t reason);
    /// Keeps a notice for sendPendingNotice (false), or begins sending when
    /// nothing is being sent and the thread does not wait (true, `reason`
    /// then the reason to send: a notice kept before goes with it).
    bool keepOrBegin(uint64_t& reason);
    /// Sends `reason` and marks the send over, also when it throws.
    void sendOnce(uint64_t reason);
    /// Whether a notice is being sent, and whether another one is kept, with
    /// its reason (see notifyStateChanged). Never held while an event is
    /// sent.
    zg::OrderedMutex noticeMutex_{"TaviInstanceSimulationTime notices", zg::LockRank::Leaf};
    bool sending_ = false;
    bool noticePending_ = false;
    uint64_t pendingReason_ = 0;
};

}  // namespace q0lyn
}  // namespace tavi

#endif
