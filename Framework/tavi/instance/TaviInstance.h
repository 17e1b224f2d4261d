#ifndef FRAMEWORK_TAVI_INSTANCE_TAVIINSTANCE_H
#define FRAMEWORK_TAVI_INSTANCE_TAVIINSTANCE_H

#include "Framework/tavi/TaviErrorCode.h"
#include "Framework/tavi/TaviLogger.h"
#include "Framework/tavi/TaviProtocolRecords.h"
#include "Framework/tavi/TaviValue.h"
#include "Framework/tavi/instance/TaviCallStub.h"
#include "Framework/tavi/instance/TaviDelegate.h"
#include "Framework/tavi/instance/TaviFunctionDecoder.h"
#include "Framework/tavi/instance/TaviInterface.h"
#include "Framework/tavi/instance/TaviPendingRequestSet.h"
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
#include <typeinfo>
#include <vector>

namespace tavi {
namespace q0lyn {

class TaviIncomingRequest;
class TaviInstanceAddOns;
class TaviInstanceEvent;
class TaviOutgoingRequest;
class TaviRegistration;
class TaviRegistrationSource;
struct TaviU64JsonKey;

/// The delegate of an event callback function: (esId, fields, time,
/// sInstId, syncEc, error text to fill) -> error code.
using TaviEventCallbackDelegate = TaviDelegate<uint64_t, TaviValueMap const&, uint64_t, uint64_t, bool, std::string&>;
/// A callback of TAVI_INSTANCE_REGISTRY_CHANGED, with the same arguments.
using TaviEventCallback = std::function<TaviErrorCode(uint64_t esId, TaviValueMap const& fields, uint64_t time,
                                                      uint64_t sInstId, bool syncEc, std::string& errorText)>;

/// One named participant of the Tavi protocol. It answers the requests sent
/// to it through its function decoder, calls other instances through its
/// call stubs and reaches the rest of the protocol only through its
/// connection interface.
///
/// Threads: requests reach the instance on the thread that delivers them to
/// its decoder; any thread may make calls (sendRequest and the stubs). The
/// function table, the event-callback delegates, `properties` and the
/// published interfaces are filled while the owner sets the instance up and
/// are not locked. Registry-changed callbacks may be added on any thread at
/// any time (request handlers add them), under a lock of their own.
/// unregister() may run while another thread delivers to the instance (its
/// end waits for those deliveries); the destructor must not run while
/// another thread still calls into the instance. Both may run inside one of
/// the instance's own event-callback delegates.
class TaviInstance
{
public:
    /// Flags of the constructor and of registerInstance (may be combined).
    static constexpr unsigned UNIQUIFY = 1;        ///< let instance 0 make the name unique
    static constexpr unsigned THROW_ON_ERROR = 2;  ///< taviCall throws; a failed registration throws
    /// The request-id part of an instance without id.
    static constexpr uint64_t kNoInstIdPart = 0xE000000000000000ull;
    /// Bounds of instance_ping2's recursive and nCalls; above them the call
    /// is answered with E_unsupported_argument_value.
    static constexpr uint64_t kMaxPingRecursion = 64;
    static constexpr uint64_t kMaxPingCalls = 1000000;
    /// How long a teardown call waits for its answer by default.
    static constexpr std::chrono::milliseconds kDefaultTeardownTimeout{1000};
    /// How long, by default, a handler serving a request waits in all for
    /// the answers of the peers' instances it asks (TaviPeerCallBound). A
    /// debugger that answers does so within milliseconds over the loopback;
    /// two seconds leave ample room for a loaded machine or a distant one,
    /// and hold the asker, and the thread that serves it, no longer than a
    /// user waits for an answer without thinking the program hung.
    static constexpr std::chrono::milliseconds kDefaultAnswerBound{2000};

    /// Builds the instance on `connection` (may be null) and, when the
    /// connection has a sink and `name` is not empty, registers it under
    /// `name`. With THROW_ON_ERROR a failed registration throws
    /// TaviErrorExceptionString out of the constructor.
    TaviInstance(TaviConnectionInterface* connection, std::string const& name, unsigned flags);
    TaviInstance(TaviInstance const&) = delete;
    TaviInstance& operator=(TaviInstance const&) = delete;
    /// unregister(), then destroys the add-ons.
    ~TaviInstance();
    /// Gives up the global event streams, answers the event calls still
    /// running, unregisters the instance and its channel: once it returns,
    /// no other thread delivers to the instance any more, and what one was
    /// delivering has returned, so that the owner may destroy what the
    /// instance's functions use before the instance itself. Nothing for an
    /// instance that is not registered. The owner's thread, as the destructor.
    void unregister();

    /// The instance's message sink; the first member, so that the instance's
    /// address is also the sink's.
    TaviFunctionDecoder functionDecoder;

private:
    // Request sender.
    TaviConnectionInterface* senderConnection_ = nullptr;
    TaviInterface* sendSink_ = nullptr;
    TaviPendingRequestSet pendingRequests_;

private:
    std::atomic<uint32_t> requestCounter_{0};
    std::atomic<uint64_t> instIdPart_{kNoInstIdPart};

public:
    TaviCallStub taviCallThrow;
    TaviCallStub taviCallNoThrow;
    /// One of the two: the throwing one until a registration selects by its flags.
    TaviCallStub* taviCall;

private:
    TaviConnectionInterface* connection_ = nullptr;
    TaviInterface* globalSink_ = nullptr;
    TaviRegistrationSource* registrationSource_ = nullptr;

public:
    /// Id, registered name and properties from the registration result.
    TaviInstanceInfo instanceInfo;

private:
    /// Cleared by unregistration and by TAVI_SHUTDOWN_LEAVE, which the thread
    /// that serves the instance may handle while its owner unregisters it.
    std::atomic<bool> registered_{false};

public:
    /// Set by the VOKA adapter on the instances it creates.
    bool vokaAdapted = false;

private:
    uint64_t channelId_ = ~0ull;
    TaviLogger logger_;

public:
    /// Reported by instance_getProperties; the owner may add entries.
    TaviValueMap properties;

    // ---- Set-up and registration ----

    /// Replaces the connection (may be null). An instance id already given
    /// stays when the new connection has a sink.
    void setConnectionInterface(TaviConnectionInterface* connection);
    TaviConnectionInterface* getConnectionInterface() const { return connection_; }
    /// The global instance's sink (responses and replies go there); null without connection.
    TaviInterface* getGlobalSink() const { return globalSink_; }
    /// Registers with instance 0 under `name` (flags as the constructor's).
    /// Returns E_ok or the error code; with THROW_ON_ERROR throws instead.
    TaviErrorCode registerInstance(std::string const& name, unsigned flags);
    bool isRegistered() const { return registered_; }
    uint64_t getChannelId() const { return channelId_; }
    std::string const& getInstName() const { return instanceInfo.instName; }
    uint64_t getInstId() const { return instanceInfo.instId; }
    TaviLogger& getLogger() { return logger_; }

    /// The registration of instId, for an event source that will call it
    /// back: false when the instance registry knows no such instance. True
    /// with a null registration when the connection has no registry to ask
    /// (the callbacks are then not bound to a registration).
    bool getCallbackRegistration(uint64_t instId, std::shared_ptr<TaviRegistration const>& registration);
    /// Whether instId is registered by code of this process rather than by a
    /// peer through a connection, as the instance registry knows: calls to it
    /// are answered without waiting for another process (unless it passes
    /// them on, see TaviCallDeadlineScope). True for every id when the
    /// connection has no registry to ask, false for an id it does not know.
    /// Any thread.
    bool isInProcess(uint64_t instId) const;

    /// The add-on set, created on first use and owned by the instance.
    TaviInstanceAddOns* getAddOns();
    /// Stores the event add-on (not owned); set by the add-on set.
    void setEventAddOn(TaviInstanceEvent* eventAddOn) { eventAddOn_ = eventAddOn; }
    TaviInstanceEvent* getEventAddOn() const { return eventAddOn_; }

    /// Forwards to functionDecoder.registerFunction.
    template <class T>
    void registerFunction(std::string const& name, T* object, void (T::*handler)(TaviIncomingRequest&),
                          char const* functionInfo, char const* typeText,
                          TaviFunctionDecoder::Waits waits = TaviFunctionDecoder::Waits::Never)
    {
        functionDecoder.registerFunction(name, object, handler, functionInfo, typeText, waits);
    }
    template <class T>
    void registerFunction(std::string const& name, T* object, void (T::*handler)(TaviIncomingRequest&),
                          char const* functionInfo, char const* typeText, TaviFunctionDecoder::Classifier<T> classifier)
    {
        functionDecoder.registerFunction(name, object, handler, functionInfo, typeText, classifier);
    }

    /// Publishes `object` (not owned; it must outlive the instance) for
    /// callers in this process through the function
    /// "instance_getCppInterface" + `interfaceName`. Nothing for a null
    /// pointer; a name published twice raises TaviInternalError.
    template <class T>
    void publishCppInterface(std::string const& interfaceName, T* object, std::string const& description)
    {
        publishCppInterfacePointer(interfaceName, object, typeid(T), sizeof(T), description);
    }
    void publishCppInterfacePointer(std::string const& interfaceName, void const* object, std::type_info const& type,
                                    size_t sizeOf, std::string const& description);
    std::map<std::string, TaviCppInterfacePointer> const& getCppInterfaces() const { return cppInterfaces_; }

    // ---- Calls ----

    /// Gives `request` the next request id, sends it and, when it expects a
    /// response, waits for it: without time-out, or until the calling
    /// thread's deadline (TaviCallDeadlineScope), after which the request is
    /// withdrawn and holds an E_timeout response; returns true for a success
    /// response. An error response throws TaviErrorExceptionRequest with
    /// `throwOnError`, else it is described in the calling thread's lastError() and false returned.
    /// A failure of the wait throws TaviErrorException with its code after
    /// withdrawing the request, so the caller may destroy it. The wait is a
    /// zg::ThreadWait, also when the answer comes at once: the caller holds
    /// no ordered lock.
    bool sendRequest(TaviOutgoingRequest& request, bool throwOnError);
    /// Sends the response built in `request` through the global sink when the
    /// caller wants one and a sink exists. Handlers call it after building
    /// their response.
    void sendResponse(TaviIncomingRequest& request);
    /// The upper 32 bits of this instance's request ids (kNoInstIdPart: none).
    uint64_t getInstIdPart() const { return instIdPart_.load(std::memory_order_relaxed); }
    void setInstIdPart(uint64_t part) { instIdPart_.store(part, std::memory_order_relaxed); }
    /// The requests of this instance that wait for responses.
    TaviPendingRequestSet& getPendingRequests() { return pendingRequests_; }
    /// The full description of the last call that the calling thread made
    /// through this instance and that failed without throwing (sendRequest,
    /// the non-throwing stub, sendEventCallback); empty when there was none.
    /// Kept per thread, so that threads calling through one instance at once
    /// each read their own failure. A thread keeps the failures of its
    /// kLastErrorsPerThread most recent instances; a text is gone with the
    /// thread or once that many other instances failed on it since.
    std::string lastError() const;
    /// Records `text` as the calling thread's last failure through this instance.
    void setLastError(std::string text);
    static constexpr size_t kLastErrorsPerThread = 8;
    /// Sends `request`, made with the no-wait flag, and waits for its
    /// response at most `timeout` (0: for ever), delivering the calling
    /// thread's queued messages meanwhile. False when the time ran out: the
    /// request has then been withdrawn, so that the caller may reuse or
    /// destroy it. Otherwise the response has been parsed as
    /// sendRequest(request, false) parses it (its error code tells the
    /// outcome). Raises what sendRequest raises; a failed wait raises
    /// TaviErrorException after the request was withdrawn. A zg::ThreadWait
    /// as sendRequest's.
    bool sendRequestWithin(TaviOutgoingRequest& request, std::chrono::milliseconds timeout);
    /// A call made while this instance, one of its add-ons or what a departed
    /// instance left behind is torn down: `method` on instId with one
    /// NumberU64 argument `key` = `value`, waiting at most the teardown
    /// time-out, since the answer may never come (an instance gone from the
    /// registry, or one that stopped answering). Returns the call's code, or
    /// E_timeout with a warning when the time ran out; a target that let a
    /// teardown call run out is not called by the next ones (E_timeout at
    /// once). `errorText`, when given, receives the error message. Never
    /// raises. Any thread.
    TaviErrorCode teardownCall(char const* method, uint64_t instId, TaviU64JsonKey const& key, uint64_t value,
                               std::string* errorText = nullptr);
    void setTeardownTimeout(std::chrono::milliseconds timeout) { teardownTimeout_ = timeout; }
    /// The time by which a handler that starts serving a request now gives
    /// up the peers' answers it has not had (TaviPeerCallBound): now plus
    /// kDefaultAnswerBound, or what setAnswerBound set. Any thread.
    std::chrono::steady_clock::time_point answerDeadline() const
    {
        return std::chrono::steady_clock::now() + answerBound_;
    }
    /// Before the instance serves requests.
    void setAnswerBound(std::chrono::milliseconds bound) { answerBound_ = bound; }

    // ---- Event callbacks ----

    /// Registers the event callback function `name` answered by `delegate`.
    /// A name registered twice raises TaviInternalError; the delegate map
    /// then already holds the new delegate. `waits`: whether the delegate
    /// may wait for another instance (TaviFunctionDecoder::Waits).
    void registerEventCallback(TaviEventCallbackDelegate const& delegate, std::string const& name,
                               std::string const& description, char const* typeText,
                               TaviFunctionDecoder::Waits waits = TaviFunctionDecoder::Waits::Never);
    /// The same with the arguments in the other order.
    void registerEventCallback(std::string const& name, std::string const& description,
                               TaviEventCallbackDelegate const& delegate, char const* typeText);
    /// The handler of every event callback function.
    void dispatchEventCallback(TaviIncomingRequest& request);
    /// Appends a TAVI_INSTANCE_REGISTRY_CHANGED callback and, the first time,
    /// creates the stream on instance 0; a failing call throws after the
    /// callback was appended, and the next caller tries again. Any thread,
    /// any number at once: a caller that comes while another creates the
    /// stream appends its callback and returns without waiting (its callback
    /// hears changes once that creation has succeeded). Each event runs the
    /// callbacks appended before it came, on the thread that delivers it; a
    /// callback may append another, which hears the next event.
    void addInstanceRegistryChangedCallback(TaviEventCallback callback);
    /// Creates the TAVI_SHUTDOWN_LEAVE stream on instance 0 unless it exists;
    /// failures throw TaviErrorExceptionRequest.
    void enableShutdownLeaveEvent();
    /// The run state that TAVI_SIMULATION_TIME_EVENT reports.
    void getRunState(bool& running, bool& hasRun, bool& hasStopped);
    /// The ids of the streams created for the global events; all ones: none.
    uint64_t getShutdownLeaveStreamId() const { return shutdownLeaveEsId_; }
    uint64_t getRegistryChangedStreamId() const;

private:
    void handleGetProperties(TaviIncomingRequest& request);
    void handlePing(TaviIncomingRequest& request);
    /// Whether an instance_ping2 call asks its caller back (recursive).
    TaviFunctionDecoder::Waits waitsOfPing2(TaviU64JsonRequestView& request) const;
    void handlePing2(TaviIncomingRequest& request);
    void handleGetCppInterface(TaviIncomingRequest& request);

    TaviErrorCode onShutdownLeave(uint64_t esId, TaviValueMap const& fields, uint64_t time, uint64_t sInstId,
                                  bool syncEc, std::string& errorText);
    TaviErrorCode onSimulationTime(uint64_t esId, TaviValueMap const& fields, uint64_t time, uint64_t sInstId,
                                   bool syncEc, std::string& errorText);
    TaviErrorCode onRegistryChanged(uint64_t esId, TaviValueMap const& fields, uint64_t time, uint64_t sInstId,
                                    bool syncEc, std::string& errorText);
    /// event_getEventSource and eventStream_create on instance 0 through the throwing stub.
    uint64_t createGlobalEventStream(char const* sourceName, char const* ecFunc);
    /// Waits for the response of `request`, sent with the no-wait flag, at
    /// most `timeout` (0: for ever); false, with the request withdrawn, when
    /// the time ran out.
    bool waitForResponse(TaviOutgoingRequest& request, std::chrono::milliseconds timeout);
    /// The same until `deadline`, also when it has passed already; a failure
    /// of the wait raises after withdrawing the request.
    bool waitForResponseUntil(TaviOutgoingRequest& request, std::chrono::steady_clock::time_point deadline);
    /// Why a call was given up unanswered: in the teardown or at the calling
    /// thread's deadline (with a warning), or at the run's end (without).
    enum class GivenUp
    {
        InTeardown,
        AtDeadline,
        AtTheEnd
    };
    /// Stores in `request`, withdrawn unanswered after `waited`, the E_timeout
    /// response of a call given up `when`.
    void giveUp(TaviOutgoingRequest& request, GivenUp when, std::chrono::steady_clock::duration waited);
    /// Waits for the response of `request`, sent and not answered at once:
    /// for ever, serving the calling thread's message queue when it has one,
    /// until the connection's teardown begins; from then on at most the
    /// teardown time-out, after which the request is withdrawn and holds an
    /// E_timeout response, with a warning. The run's end gives the wait up
    /// (giveUpAtEnd). E_ok, or the queue's failure (the request then still
    /// waits in the set).
    int waitForever(TaviOutgoingRequest& request);
    /// Withdraws `request`, whose wait the run's end gave up, and stores its
    /// E_timeout response, without a line; a response stored meanwhile
    /// stays. Always true: the request holds a response.
    bool giveUpAtEnd(TaviOutgoingRequest& request);
    /// How long one call has waited since it saw the teardown begin.
    struct TeardownWatch
    {
        bool seen = false;
        std::chrono::steady_clock::time_point since;
    };
    /// Whether the call has waited the teardown time-out since it saw the
    /// teardown begin (`watch` keeps when); if so, the request is withdrawn
    /// and holds an E_timeout response, with a warning. A thread that serves
    /// its message queue while it waits (processAsyncMessages) asks after
    /// each round, so that its wait ends however many messages it serves.
    bool teardownWaitOver(TaviOutgoingRequest& request, TeardownWatch& watch);
    /// How often a waiting call looks whether the teardown has begun.
    static constexpr std::chrono::milliseconds kTeardownPollInterval{50};
    /// Answers the event calls of this instance whose delegates run on the
    /// calling thread (this unregistration runs inside one of them): their
    /// delegates then touch the instance no more. Those running on other
    /// threads end before the instance's channel goes.
    void answerHandledRequests();
    void replaceLoggerName(std::string const& name);

    std::map<std::string, TaviEventCallbackDelegate, std::less<>> eventCallbacks_;
    std::unique_ptr<TaviInstanceAddOns> addOns_;
    TaviInstanceEvent* eventAddOn_ = nullptr;
    std::map<std::string, TaviCppInterfacePointer> cppInterfaces_;

    bool running_ = false;
    bool hasRun_ = false;
    bool hasStopped_ = false;
    zg::OrderedMutex runStateMutex_{"TaviInstance run state", zg::LockRank::Leaf};

    uint64_t simulationTimeEsId_ = ~0ull;
    uint64_t shutdownLeaveEsId_ = ~0ull;

    /// Guards the registry-changed callbacks and stream; held only to read or
    /// change them, never while a call is made or a callback runs.
    mutable zg::OrderedMutex registryChangedMutex_{"TaviInstance registry callbacks",
                                                   zg::LockRank::TaviRegistryCallbacks};
    std::vector<TaviEventCallback> registryChangedCallbacks_;
    uint64_t registryChangedEsId_ = ~0ull;
    /// Whether a caller of addInstanceRegistryChangedCallback is creating the
    /// stream on instance 0.
    bool registryStreamPending_ = false;

    /// Tells this instance's entries of the per-thread failure texts from
    /// those of an instance that lived at the same address before.
    uint64_t const serial_;

    std::chrono::milliseconds teardownTimeout_ = kDefaultTeardownTimeout;
    std::chrono::milliseconds answerBound_ = kDefaultAnswerBound;
    /// Targets that let a teardown call run out; guarded by silentTargetsMutex_.
    std::vector<uint64_t> silentTargets_;
    zg::OrderedMutex silentTargetsMutex_{"TaviInstance silent targets", zg::LockRank::Leaf};
};

}  // namespace q0lyn
}  // namespace tavi

#endif
