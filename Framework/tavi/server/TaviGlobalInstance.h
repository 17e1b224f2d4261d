#ifndef FRAMEWORK_TAVI_SERVER_TAVIGLOBALINSTANCE_H
#define FRAMEWORK_TAVI_SERVER_TAVIGLOBALINSTANCE_H

#include "Framework/tavi/TaviErrorCode.h"
#include "Framework/tavi/TaviLogger.h"
#include "Framework/tavi/instance/EventStream.h"
#include "Framework/tavi/instance/TaviEventBroadcaster.h"
#include "Framework/tavi/instance/TaviInstance.h"
#include "Framework/tavi/instance/TaviInstanceEvent.h"
#include "Framework/tavi/instance/TaviInterface.h"
#include "Framework/tavi/instance/TaviRegistration.h"
#include "Framework/tavi/instance/TaviRequestOrigin.h"
#include "Framework/tavi/server/TaviCFunctions.h"
#include "Framework/tavi/server/TaviChannelMembership.h"
#include "Framework/tavi/server/TaviChannelRegistry.h"
#include "Framework/zg/support/DrainingPointer.h"
#include "Framework/zg/support/LockOrder.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

namespace tavi {
namespace impl {
class TaviServiceClientControl;
class TaviTcpServerControl;
}  // namespace impl

namespace q0lyn {

class TaviIncomingRequest;
class TaviPlugin;

/// The hub of the debug protocol in this process: instance 0,
/// "framework.GlobalInstance". It keeps the instance registry (names and ids
/// of every participant) and the channel registry (the in-process sinks
/// through which participants are reached), routes every message by its
/// destination id, publishes the global functions and the four global
/// events, and owns the TCP server, the service client and the loaded
/// plug-ins. Exactly one exists; the simulation engine creates it.
///
/// Threads: any thread may route messages and call the connection
/// interface. Requests to instance 0 are handled at once on the sender's
/// thread, whatever proxy is installed: the global functions are
/// thread-safe, and the handlers see the request's origin (see
/// TaviRequestOrigin). Messages to other instances go through the current
/// proxy.
///
/// Locks, in the order of zg::LockRank (Framework/zg/support/LockOrder.h);
/// none is held while a thread waits for another:
/// - the event-function turn serialises instance 0's event functions (the
///   event add-on's functions on its sources, proxy sources and buffers):
///   one runs at a time, except that one which waits for another instance
///   gives the turn up meanwhile (zg::Turn), as the simulation thread
///   serves other requests while one of its own waits.
/// - the plug-in lock guards the plug-in table, never while a plug-in's
///   entry point runs; the server lock and the service-client lock only
///   while their pointers are read or set.
/// - the registry lock (shared for lookups, exclusive for changes) guards
///   the instance table, the freed ids and the name map. The channel lock,
///   the channel-tag lock and the event-queue lock may be taken inside it.
/// - the event-queue lock guards the queue of global events, which is
///   filled under the registry lock, so that events go out in registry
///   order; one thread sends at a time, and a thread that finds another one
///   sending leaves its events to it. A stream is pinned while it is sent
///   to, so that a synchronous callback's client may destroy it meanwhile.
/// The proxy may be replaced while other threads route: the replacement
/// waits until no call is left in the proxy it replaced.
class TaviGlobalInstance : public TaviInterface,
                           public TaviConnectionInterface,
                           public TaviRegistrationSource,
                           public tavi::impl::TaviChannelMembership
{
public:
    /// Emits a log message with a severity text ("DEBUG", "INFO",
    /// "WARNING", "ERROR", "FATAL_ERROR"); returns E_ok or an error code.
    using LogMessageFunction = std::function<TaviErrorCode(std::string const& message, std::string const& severity)>;
    /// Makes the TCP server or the service client on the given connection.
    using TcpServerFactory =
        std::function<std::unique_ptr<tavi::impl::TaviTcpServerControl>(TaviConnectionInterface* connection)>;
    using ServiceClientFactory =
        std::function<std::unique_ptr<tavi::impl::TaviServiceClientControl>(TaviConnectionInterface* connection)>;

    /// Instances one connection may have registered at a time.
    static constexpr size_t kMaxInstancesPerConnection = 1024;

    TaviGlobalInstance();
    /// Shuts down (shutDown), then releases the plug-ins and the channels.
    /// No other thread may use the object any more.
    ~TaviGlobalInstance() override;
    /// Begins the teardown, sends TAVI_SHUTDOWN_ENTER and TAVI_SHUTDOWN_LEAVE,
    /// then stops the TCP server and the service client: no peer reaches
    /// this process's instances afterwards, which may then leave unasked.
    /// Once; the owner's thread, which must not be one of the server's.
    void shutDown();
    TaviGlobalInstance(TaviGlobalInstance const&) = delete;
    TaviGlobalInstance& operator=(TaviGlobalInstance const&) = delete;

    /// The router: delivers the message to the channel of its destination
    /// instance (word 2). A request to an unknown destination is answered
    /// with E_unknown_instance_id, and so is one to a destination that no
    /// longer holds the registration the message is meant for
    /// (TaviIntendedRegistrationScope, or the registration of the peer's
    /// caller the message is done for, TaviRequestOrigin); other messages
    /// to them are dropped. An unknown destination is logged as an error,
    /// but one whose registration the message was meant for has ended: a
    /// callback to, or an answer for, an instance that has left is the
    /// ordinary end of its peer. A first word that starts no message raises
    /// TaviErrorException E_u64json_encoding_error.
    void taviHandleMessage(uint64_t const* message) override;

    // ---- TaviConnectionInterface ----
    uint64_t registerChannel(TaviInterface* sink) override;
    /// Closes the channel, lets the proxy drop the requests its peer left
    /// queued (TaviProxyInterface::dropRequestsOfChannel), unregisters the
    /// instances bound to it (each with its "removed" event; those of a
    /// departed channel left already, and their events go out here), then
    /// removes the channel once no other thread delivers to it.
    /// TaviErrorException E_index_out_of_range for an id that names no channel.
    void unregisterChannel(uint64_t channelId) override;
    int processAsyncMessages(bool waitForMessage) override;
    TaviInterface* getTaviInterface() override { return this; }
    /// Installs `proxy` (null: the default one, which delivers at once on
    /// the routing thread). Replacing a proxy other than the default waits
    /// until no other thread is inside it any more, so that its owner may
    /// go once this returns: a zg::ThreadWait. One thread at a time, never
    /// from inside a call of the proxy it replaces.
    void setProxyInterface(TaviProxyInterface* proxy) override;
    /// Marks the beginning of the simulation's teardown (the engine's end,
    /// or this destructor): from then on calls of this process's instances
    /// wait for answers a bounded time. Any thread; the first call counts.
    void beginTeardown() { tearingDown_.store(true, std::memory_order_release); }
    bool isTearingDown() const override { return tearingDown_.load(std::memory_order_acquire); }

    // ---- Registry ----
    /// Registers `name` on the channel and returns the new id; with
    /// `uniquify` a name in use is replaced by the first free name_1,
    /// name_2, ... Raises TaviErrorException E_instance_already_registered
    /// for a name in use without `uniquify`, TaviInternalError "Invalid
    /// channelId" for a channel that is gone or going, and, when called for
    /// a connection (TaviRequestOrigin), TaviErrorExceptionString
    /// E_index_out_of_range once the channel holds kMaxInstancesPerConnection
    /// instances. Sends the "added"
    /// event before it returns (unless another thread is sending events).
    uint64_t registerInstance(std::string& name, uint64_t channelId, bool uniquify, TaviInterface* sink);
    /// The sink of a channel; TaviInternalError "Invalid channelId".
    TaviInterface* getChannelInterface(uint64_t channelId);
    /// The time stamp of global events: the simulation time of instance 1
    /// in ticks, 0 without instance 1 or when it does not answer, and 0
    /// without asking it once the destructor has begun its teardown.
    uint64_t getEventTime();
    bool isRegistered(uint64_t instId) const;
    std::shared_ptr<TaviRegistration const> getRegistration(uint64_t instId) override;
    bool isInProcess(uint64_t instId) const override;
    /// Whether handling `message`, addressed to `instId`, never waits for
    /// another instance's answer (TaviInterface::neverWaits): true for a
    /// peer's instance, to whose connection the message is only passed on,
    /// and for an unknown one (answered at once); otherwise what the
    /// instance's sink says. Any thread; takes the registry lock shared.
    bool handlingNeverWaits(uint64_t instId, uint64_t const* message) const;
    /// Whether handling `message` at `instId` asks for the run's end
    /// (TaviInterface::endsTheRun).
    bool handlingEndsTheRun(uint64_t instId, uint64_t const* message) const;
    /// The registered name, or "" for an id that is not registered.
    std::string getInstanceName(uint64_t instId) const;
    // ---- TaviChannelMembership: what a connection may let its peer speak for ----
    std::shared_ptr<TaviRegistration const> getRegistrationOnChannel(uint64_t instId, uint64_t channelId) override;
    bool hasInstancesOnChannel(uint64_t channelId) override;
    /// Only messages to other instances (routed at once; the proxy decides
    /// where they are handled) and a few functions of instance 0 that answer
    /// from its own tables: the others wait for other instances, send global
    /// events or take the event-function turn, which a running event
    /// function holds.
    bool isAnsweredAtOnce(uint64_t destInstId, std::string_view method) override;
    /// Unregisters the channel's instances under the registry lock alone and
    /// queues their "removed" events, stamped with the event time when they
    /// are sent (asking the simulation engine may wait).
    void departChannel(uint64_t channelId) override;
    /// Where an instance registered from: false for one registered by code
    /// of this process.
    bool getInstanceOrigin(uint64_t instId, TaviRequestOrigin& origin) const;

    // ---- Events, log messages ----
    /// Sends TAVI_LOG_MESSAGE with MESSAGE and SEVERITY_LEVEL at time 0.
    void emitLogMessage(std::string const& message, std::string const& severity);
    /// Where logger_logMessage sends messages; empty answers E_internal_error.
    void setLogMessageFunction(LogMessageFunction function);

    // ---- TCP server and service client ----
    /// The classes the tcpServer_* and service_* functions create, by
    /// default TaviTcpServer and TaviServiceClient; with an empty factory
    /// those functions answer E_not_implemented.
    void setTcpServerFactory(TcpServerFactory factory);
    void setServiceClientFactory(ServiceClientFactory factory);

    // ---- Plug-ins ----
    /// Adds a channel whose sink is a plug-in's C handler and tags it with
    /// the plug-in's path: the first instance registered through it is
    /// listed by plugin_load.
    uint64_t registerCChannel(TaviCHandleMessage handleMessage, void* context, std::string const& tag);
    /// Loads the plug-in library at `path` and runs its entry point on this
    /// thread. TaviErrorExceptionString E_plugin_already_loaded for a path
    /// loaded before or being loaded; the errors of TaviPlugin. A failed
    /// load leaves nothing.
    void loadPlugin(std::string const& path);

    /// Instance 0 itself.
    TaviInstance& getInstance() { return instance_; }
    TaviLogger& getLogger() { return logger_; }

private:
    /// Delivers at once on the calling thread.
    class DefaultTaviProxyInterface : public TaviProxyInterface
    {
    public:
        void forwardMessage(TaviInterface* sink, uint64_t destInstId, uint64_t const* message) override;
        int processAsyncMessages(bool waitForMessage) override;
    };

    /// The sink of channel 0: instance 0's function decoder, with the event
    /// functions run in the event-function turn.
    class ChannelZeroSink : public TaviInterface
    {
    public:
        explicit ChannelZeroSink(TaviGlobalInstance& owner) : owner_(owner) {}
        void taviHandleMessage(uint64_t const* message) override;

    private:
        TaviGlobalInstance& owner_;
    };

    struct InstanceEntry
    {
        std::string instName;
        /// All ones while the slot is free: the only test of "registered".
        uint64_t channelId = ~0ull;
        TaviInterface* channelSink = nullptr;
        /// The tag of the channel when this was its first instance.
        std::string clientTag;
        /// Set when the instance registered over a connection.
        bool hasOrigin = false;
        TaviRequestOrigin origin;
        /// Ended before the id is freed.
        std::shared_ptr<TaviRegistration> registration;
    };

    /// A global event waiting to be sent.
    struct PendingEvent
    {
        enum Source
        {
            RegistryChanged,
            ShutdownEnter,
            ShutdownLeave,
            LogMessage
        };
        Source source;
        uint64_t time = 0;
        /// RegistryChanged: "added" or "removed", the instance's id and name.
        bool added = false;
        uint64_t instId = 0;
        std::string text;
        /// LogMessage: the severity text.
        std::string severity;
        /// Streams whose callback goes to this instance get no event.
        uint64_t skipInstId = ~0ull;
        /// `time` is taken when the event is sent: it was queued by a thread
        /// that may not wait for the simulation engine.
        bool timedWhenSent = false;
    };

    // Registry (TaviGlobalInstance.cpp); callers hold the registry lock exclusively.
    uint64_t addInstance(std::string const& name, uint64_t channelId, TaviInterface* sink);
    /// The ids of the instances bound to the channel; the registry lock held either way.
    std::vector<uint64_t> instancesOfChannel(uint64_t channelId) const;
    /// Clears the entry and queues its "removed" event (timed when sent with `timedWhenSent`).
    void unregisterInstanceAndGenerateEvent(uint64_t aInstId, uint64_t time, bool timedWhenSent = false);
    /// The registry's trace lines when TAVI_GLOBAL_INSTANCE_LOG_MESSAGES is
    /// set: `format` with the name (when given) and the id.
    void printRegistryLine(char const* format, char const* name, uint64_t instId);
    bool isRegisteredLocked(uint64_t instId) const;
    void handleOwnMessage(uint64_t const* message);
    /// The error response for a request to an unknown instance; the error
    /// line unless `left` (the message was meant for a registration of
    /// instId that has ended).
    void answerUnknownInstance(uint64_t instId, uint64_t const* message, size_t size, bool left);
    /// Hands `message` straight to the channel's sink, not through a proxy.
    void deliverToChannel(uint64_t channelId, uint64_t const* message);
    /// The proxy for one call: the installed one, in use while the call
    /// lasts (see setProxyInterface), or the default one.
    class ProxyCall
    {
    public:
        explicit ProxyCall(TaviGlobalInstance& owner) : owner_(owner), use_(owner.proxy_) {}
        TaviProxyInterface* operator->() const { return use_ ? use_.get() : &owner_.defaultProxy_; }

    private:
        TaviGlobalInstance& owner_;
        zg::DrainingPointer<TaviProxyInterface>::Use use_;
    };

    // Events (TaviGlobalInstanceEvents.cpp).
    void publishEventSources();
    /// Appends to the queue; any lock may be held.
    void queueEvent(PendingEvent&& event);
    /// Sends the queued events unless another thread does; call with no
    /// lock held (a turn may be, which waits give up).
    void sendQueuedEvents();
    void sendEvent(PendingEvent const& event);

    // Global functions (TaviGlobalInstanceFunctions.cpp).
    void registerGlobalFunctions();
    void handleRegisterInstance(TaviIncomingRequest& request);
    void handleUnregisterInstance(TaviIncomingRequest& request);
    void handleGetList(TaviIncomingRequest& request);
    void handleGetInstanceInfoByInstId(TaviIncomingRequest& request);
    void handleGetInstanceInfoByName(TaviIncomingRequest& request);
    void handleSetStateAll(TaviIncomingRequest& request);
    void handleGetStateAll(TaviIncomingRequest& request);
    void handleTcpServerStart(TaviIncomingRequest& request);
    void handleTcpServerStop(TaviIncomingRequest& request);
    void handleTcpServerGetPort(TaviIncomingRequest& request);
    void handlePluginLoad(TaviIncomingRequest& request);
    void handleServiceConnect(TaviIncomingRequest& request);
    void handleServiceDisconnect(TaviIncomingRequest& request);
    void handleLoggerLogMessage(TaviIncomingRequest& request);
    /// True (after answering and logging) when the request came from a peer
    /// on another host, which may not use `function`.
    bool refuseRemotePeer(TaviIncomingRequest& request, char const* function);
    /// The origin of a request: the connection it is being delivered from,
    /// or the one its caller registered from; false for the process's own.
    bool getRequestOrigin(TaviIncomingRequest const& request, TaviRequestOrigin& origin) const;
    /// The channel of the connection over which `request` came, through
    /// which its peer registered its instances; all ones for the process's own.
    uint64_t askerChannel(TaviIncomingRequest const& request) const;
    /// An instance that a function for all instances asks, and the channel
    /// through which it is reached.
    struct AskedInstance
    {
        uint64_t instId;
        uint64_t channelId;
    };
    /// Every registered instance but those that a peer registered through
    /// the channel `asker` (see askerChannel), in the order of their ids.
    std::vector<AskedInstance> instancesToAsk(uint64_t asker) const;
    void answerError(TaviIncomingRequest& request, int32_t code, std::string const& message);
    /// Joins the threads that destroy servers stopped on threads of their
    /// own (event thread or connection workers): those that are done, or,
    /// with `all`, every one.
    void reapRetiredServers(bool all);

    TaviInstance instance_;
    TaviInstanceEvent eventAddOn_;
    TaviEventBroadcaster broadcasters_[4];

    std::vector<InstanceEntry> table_;
    mutable zg::OrderedSharedMutex registryMutex_{"TaviGlobalInstance registry", zg::LockRank::TaviRegistry};
    std::vector<uint64_t> freedIds_;
    std::map<std::string, uint64_t> nameMap_;
    /// Registered instances per channel id (none: absent).
    std::unordered_map<uint64_t, size_t> instancesPerChannel_;

    uint64_t logMessages_;
    TaviLogger logger_;

    zg::OrderedMutex serverMutex_{"TaviGlobalInstance server", zg::LockRank::TaviServer};
    std::unique_ptr<tavi::impl::TaviTcpServerControl> tcpServer_;
    TcpServerFactory tcpServerFactory_;
    /// A thread that destroys a server stopped on one of that server's own
    /// threads; `gone` is set when it is done.
    struct RetiredServer
    {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> gone;
    };
    std::vector<RetiredServer> retiredServers_;
    zg::OrderedMutex clientMutex_{"TaviGlobalInstance service client", zg::LockRank::TaviServiceClient};
    std::unique_ptr<tavi::impl::TaviServiceClientControl> serviceClient_;
    ServiceClientFactory serviceClientFactory_;

    tavi::impl::TaviChannelRegistry channels_;
    zg::OrderedMutex channelTagMutex_{"TaviGlobalInstance channel tags", zg::LockRank::TaviChannelTags};
    std::map<uint64_t, std::string> channelTags_;

    zg::OrderedMutex pluginMutex_{"TaviGlobalInstance plug-ins", zg::LockRank::TaviPlugins};
    /// By path; null while the plug-in's entry point runs.
    std::unordered_map<std::string, std::unique_ptr<TaviPlugin>> plugins_;

    DefaultTaviProxyInterface defaultProxy_;
    /// The installed proxy; null for the default one.
    zg::DrainingPointer<TaviProxyInterface> proxy_;
    std::atomic<bool> tearingDown_{false};
    bool shutDown_ = false;

    zg::OrderedMutex logMessageMutex_{"TaviGlobalInstance log-message function", zg::LockRank::Leaf};
    LogMessageFunction logMessageFunction_;

    ChannelZeroSink channelZeroSink_;

    zg::Turn eventFunctions_{"TaviGlobalInstance event functions", zg::LockRank::TaviEventFunctions};
    zg::OrderedMutex eventQueueMutex_{"TaviGlobalInstance event queue", zg::LockRank::TaviEventQueue};
    std::deque<PendingEvent> eventQueue_;
    bool sendingEvents_ = false;
    /// The streams an event goes to, pinned before sending; the sending
    /// thread's alone (see sendingEvents_).
    std::vector<EventStreamPin> eventTargets_;
};

}  // namespace q0lyn
}  // namespace tavi

#endif
