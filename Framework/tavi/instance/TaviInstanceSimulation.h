#ifndef FRAMEWORK_TAVI_INSTANCE_TAVIINSTANCESIMULATION_H
#define FRAMEWORK_TAVI_INSTANCE_TAVIINSTANCESIMULATION_H

#include "Framework/tavi/TaviErrorCode.h"
#include "Framework/tavi/TaviInstantiationResult.h"
#include "Framework/tavi/TaviLogger.h"
#include "Framework/tavi/TaviResourceInfo.h"
#include "Framework/tavi/TaviValue.h"
#include "Framework/tavi/instance/TaviDelegate.h"
#include "Framework/zg/support/LockOrder.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tavi {
namespace q0lyn {

class EventStream;
class TaviEventBroadcaster;
class TaviIncomingRequest;
class TaviInstance;
class TaviInstanceEvent;
struct TaviEventSourceRecord;

/// Lets debuggers drive the life of the whole simulation from one instance
/// (the engine's): before instantiation they read and set instantiation
/// parameters and may instantiate; afterwards they may reset it; at any time
/// they may request its shutdown and wait until it is instantiated. Also
/// publishes one event source per simulation phase (TAVI_SIM_PHASE_*), which
/// the engine emits through notifySimPhase. Every function is also made
/// reachable on the global instance as a proxy.
///
/// Set-up order: attachTo, setEventHandler, registerSimPhaseEventProxies,
/// then the delegates and the parameter-list mode, all before clients call.
///
/// Threads: notifySimPhase runs on the simulation thread, the handlers on the
/// thread that delivers the instance's requests; the delegates must be
/// callable there. `mutex_` guards the parameter list and its mode and the
/// instantiated flag with the waiting requests; no delegate runs under it
/// (a leaf: the delegates wait for the simulation thread, which serves this
/// add-on's requests meanwhile).
/// finishInstantiationPhase changes the instance's function table, which
/// takes no lock: call it where no request of the instance is being
/// dispatched at the same time (the engine does, before clients may call;
/// handleInstantiate does, from inside the dispatch).
///
/// The instance and the event add-on must outlive this add-on. Destroying it
/// withdraws its functions from the instance and its stream factory from the
/// phase sources; the streams clients made on them are disabled and refuse
/// to be enabled again.
class TaviInstanceSimulation
{
public:
    struct ResetOptions
    {
        bool allowPartialReset = false;
    };
    /// One element of simulation_setInstantiationParameterValues.
    struct InstantiationParameterValue
    {
        std::string name;  ///< "<instance_path>.<parameter_name>"
        TaviValue value;
    };

    /// (context, result in/out: preset success, no errors) -> error code; a
    /// nonzero code clears success.
    using InstantiateDelegate = TaviDelegate<TaviInstantiationResult&>;
    using ResetDelegate = TaviDelegate<ResetOptions const&>;
    using RequestShutdownDelegate = TaviDelegate<>;
    /// Adds the parameters to the list it is given, which starts as the
    /// add-on's kept list. Runs with no lock of the add-on held: it may wait
    /// for other threads, and requests of the add-on, further queries of the
    /// list included, may be handled meanwhile, on other threads or on its
    /// own. Queries that run at once each ask it; the first kAskOnce answer
    /// to return is kept.
    using GetInstantiationParameterInfoDelegate = TaviDelegate<std::vector<TaviResourceInfo>&>;
    using SetInstantiationParameterValueDelegate = TaviDelegate<InstantiationParameterValue const&>;

    /// The phases, by index; TAVI_SIM_PHASE_NUM is the count.
    enum SimPhase : uint32_t
    {
        TAVI_SIM_PHASE_INITIAL_PLUGIN_LOADING_COMPLETE,
        TAVI_SIM_PHASE_INSTANTIATE_ENTER,
        TAVI_SIM_PHASE_INSTANTIATE,
        TAVI_SIM_PHASE_INSTANTIATE_LEAVE,
        TAVI_SIM_PHASE_INIT_ENTER,
        TAVI_SIM_PHASE_INIT,
        TAVI_SIM_PHASE_INIT_LEAVE,
        TAVI_SIM_PHASE_BEFORE_END_OF_ELABORATION,
        TAVI_SIM_PHASE_END_OF_ELABORATION,
        TAVI_SIM_PHASE_INITIAL_RESET_ENTER,
        TAVI_SIM_PHASE_INITIAL_RESET,
        TAVI_SIM_PHASE_INITIAL_RESET_LEAVE,
        TAVI_SIM_PHASE_START_OF_SIMULATION,
        TAVI_SIM_PHASE_RESET_ENTER,
        TAVI_SIM_PHASE_RESET,
        TAVI_SIM_PHASE_RESET_LEAVE,
        TAVI_SIM_PHASE_END_OF_SIMULATION,
        TAVI_SIM_PHASE_TERMINATE_ENTER,
        TAVI_SIM_PHASE_TERMINATE,
        TAVI_SIM_PHASE_TERMINATE_LEAVE,
        TAVI_SIM_PHASE_NUM
    };

    /// parameterListMode values.
    static constexpr uint32_t kAskEveryTime = 0;  ///< ask on every query, keep nothing
    static constexpr uint32_t kAskOnce = 1;       ///< ask on the next query and keep the list
    static constexpr uint32_t kUseKeptList = 2;   ///< answer from the kept list

    /// The most simulation_waitForInstantiation requests that wait at one
    /// time; a further one is answered with E_index_out_of_range.
    static constexpr size_t kMaxWaitingRequests = 1024;

    /// Delegates unset, mode kAskEveryTime, nothing kept, not instantiated;
    /// attaches when `instance` is given.
    explicit TaviInstanceSimulation(TaviInstance* instance = nullptr);
    TaviInstanceSimulation(TaviInstanceSimulation const&) = delete;
    TaviInstanceSimulation& operator=(TaviInstanceSimulation const&) = delete;
    /// Withdraws the functions and stream factories (see the class comment).
    /// Their proxies at the global instance stay: calls through them are
    /// answered as calls of an unknown function.
    ~TaviInstanceSimulation();

    /// Registers the five pre-instantiation functions on `instance` (not
    /// owned) and asks the global instance to proxy each (failures there are
    /// ignored). TaviInternalError for a null instance or a second attach.
    void attachTo(TaviInstance* instance);
    /// Publishes the 20 phase sources on `eventAddOn` (not kept), with this
    /// add-on as their stream factory. Once only: TaviInternalError.
    void setEventHandler(TaviInstanceEvent* eventAddOn);
    /// Asks the global instance to proxy the 20 phase sources; results are
    /// ignored. Needs attachTo and setEventHandler (TaviInternalError).
    void registerSimPhaseEventProxies();
    /// Emits `phase` at `time` (ticks, as simulationTime_get reports them) to
    /// the phase's enabled streams. Phase 11 (INITIAL_RESET_LEAVE) also marks
    /// the simulation instantiated and answers the requests waiting for that.
    /// TaviInternalError for a phase out of range or before setEventHandler.
    void notifySimPhase(uint64_t time, uint32_t phase);
    /// Ends the pre-instantiation phase: withdraws the three instantiation
    /// functions (here and their proxies), drops the parameter list and
    /// publishes simulation_reset. Later calls do nothing.
    void finishInstantiationPhase();

    /// The source name and description of a phase; "TAVI_SIM_PHASE_NUM" for
    /// 20 and "Invalid simulation phase" for anything above.
    static char const* getSimPhaseName(uint32_t phase);
    static char const* getSimPhaseDescription(uint32_t phase);

    /// The stream factory of the phase sources (`context` is the add-on): a
    /// TaviEventStream on the source's phase broadcaster, or
    /// E_unknown_event_source_id for a source that is no phase of this add-on.
    static TaviErrorCode createSimPhaseEventStream(void* context, EventStream*& stream, TaviEventSourceRecord& source,
                                                   std::vector<std::string> const& fields);

    void setInstantiateDelegate(InstantiateDelegate const& delegate) { instantiate_ = delegate; }
    void setResetDelegate(ResetDelegate const& delegate) { reset_ = delegate; }
    void setRequestShutdownDelegate(RequestShutdownDelegate const& delegate) { requestShutdown_ = delegate; }
    void setGetInstantiationParameterInfoDelegate(GetInstantiationParameterInfoDelegate const& delegate)
    {
        getInstantiationParameterInfo_ = delegate;
    }
    void setSetInstantiationParameterValueDelegate(SetInstantiationParameterValueDelegate const& delegate)
    {
        setInstantiationParameterValue_ = delegate;
    }

    void setParameterListMode(uint32_t mode);
    uint32_t getParameterListMode() const;
    void setParameterList(std::vector<TaviResourceInfo> list);
    std::vector<TaviResourceInfo> getParameterList() const;
    void clearParameterList();

    bool isInstantiated() const;
    size_t getWaitingRequestCount() const;
    bool isInstantiationPhaseFinished() const { return instantiationPhaseFinished_; }
    TaviInstance* getInstance() const { return instance_; }
    /// Null until setEventHandler.
    TaviEventBroadcaster* getPhaseBroadcaster(uint32_t phase) const;
    TaviLogger& getLogger() { return *logger_; }
    /// Nonzero: notifySimPhase logs every phase.
    void setVerbosity(uint32_t verbosity) { verbosity_ = verbosity; }

private:
    void handleGetInstantiationParameterInfo(TaviIncomingRequest& request);
    void handleSetInstantiationParameterValues(TaviIncomingRequest& request);
    void handleInstantiate(TaviIncomingRequest& request);
    void handleRequestShutdown(TaviIncomingRequest& request);
    void handleWaitForInstantiation(TaviIncomingRequest& request);
    void handleReset(TaviIncomingRequest& request);

    /// Answers Null, or the error response with `code` and `failureMessage`.
    void answer(TaviIncomingRequest& request, TaviErrorCode code, char const* failureMessage);
    /// Sends a Null success response for each request id, to the instance in its upper half.
    void answerWaitingRequests(std::vector<uint64_t> const& requestIds);

    TaviInstance* instance_ = nullptr;
    InstantiateDelegate instantiate_;
    ResetDelegate reset_;
    RequestShutdownDelegate requestShutdown_;
    GetInstantiationParameterInfoDelegate getInstantiationParameterInfo_;
    SetInstantiationParameterValueDelegate setInstantiationParameterValue_;

    /// Tests plant the fault of holding mutex_ across a delegate through it.
    friend struct TaviInstanceSimulationTestAccess;
    mutable zg::OrderedMutex mutex_{"TaviInstanceSimulation", zg::LockRank::Leaf};
    uint32_t parameterListMode_ = kAskEveryTime;
    std::vector<TaviResourceInfo> parameterList_;
    bool instantiated_ = false;
    std::vector<uint64_t> waitingRequests_;

    std::unique_ptr<TaviEventBroadcaster> phaseBroadcasters_[TAVI_SIM_PHASE_NUM];
    /// Owned by the event add-on; null until setEventHandler.
    TaviEventSourceRecord* phaseSources_[TAVI_SIM_PHASE_NUM] = {};
    std::map<uint64_t, uint32_t> phaseBySourceId_;
    /// Shared with the phase streams, which outlive the add-on when their
    /// clients keep them: false once the add-on is being destroyed.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    /// Replaced on attach: a logger's name is fixed when it is made.
    std::unique_ptr<TaviLogger> logger_;
    uint32_t verbosity_ = 0;
    bool instantiationPhaseFinished_ = false;
};

}  // namespace q0lyn
}  // namespace tavi

#endif
