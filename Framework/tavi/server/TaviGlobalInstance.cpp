// The global instance's life cycle, instance registry, channels and routing.
#include "Framework/tavi/server/TaviGlobalInstance.h"

#include "Framework/tavi/Messages.h"
#include "Framework/tavi/TaviErrorException.h"
#include "Framework/tavi/TaviIncomingRequest.h"
#include "Framework/tavi/TaviMessageRouting.h"
#include "Framework/tavi/TaviU64Json.h"
#include "Framework/tavi/TextUtils.h"
#include "Framework/tavi/server/Messages.h"
#include "Framework/tavi/server/TaviPlugin.h"
#include "Framework/tavi/server/TaviServerControl.h"
#include "Framework/tavi/server/TaviServiceClient.h"
#include "Framework/tavi/server/TaviTcpServer.h"

#include <cstdio>
#include <optional>

namespace tavi {
namespace q0lyn {

namespace {

constexpr uint64_t kFree = ~0ull;
constexpr uint64_t kSimulationEngineId = 1;

/// The number of words of the message at `message`, from its header.
size_t messageSize(uint64_t const* message)
{
    return static_cast<size_t>(message[0] & u64json::kLow48);
}

}  // namespace

// ---- proxy ----

void TaviGlobalInstance::DefaultTaviProxyInterface::forwardMessage(TaviInterface* sink, uint64_t,
                                                                   uint64_t const* message)
{
    sink->taviHandleMessage(message);
}

int TaviGlobalInstance::DefaultTaviProxyInterface::processAsyncMessages(bool)
{
    return E_current_thread_does_not_have_a_message_queue;
}

void TaviGlobalInstance::ChannelZeroSink::taviHandleMessage(uint64_t const* message)
{
    owner_.handleOwnMessage(message);
}

// ---- life cycle ----

TaviGlobalInstance::TaviGlobalInstance()
    : instance_(nullptr, msg::kGlobalInstanceName, TaviInstance::THROW_ON_ERROR), eventAddOn_(nullptr),
      logMessages_(getEnvU64(msg::kLogMessagesVariable, 0)), logger_(msg::kGlobalLoggerName), channelZeroSink_(*this)
{
    instance_.instanceInfo.instName = msg::kGlobalInstanceName;
    instance_.instanceInfo.instId = 0;
    instance_.properties["instName"] = TaviValue::makeString(msg::kGlobalInstanceName);
    instance_.properties["instId"] = TaviValue::makeU64(0);
    logger_.setFlags(static_cast<uint32_t>(logMessages_));
    logger_.setInstanceNamer([this](uint64_t instId) { return getInstanceName(instId); });
    instance_.setConnectionInterface(this);
    const uint64_t channelId = registerChannel(&channelZeroSink_);
    {
        std::unique_lock<zg::OrderedSharedMutex> lock(registryMutex_);
        addInstance(msg::kGlobalInstanceName, channelId, &channelZeroSink_);
        // Id 1 stays free for the simulation engine.
        table_.resize(2);
    }
    printRegistryLine(msg::kRegisteredNewInstance, msg::kGlobalInstanceName, 0);
    instance_.setInstIdPart(0);
    instance_.properties["version"] = TaviValue::makeString(msg::kGlobalInstanceVersion);
    instance_.properties["componentName"] = TaviValue::makeString(msg::kGlobalInstanceComponentName);
    eventAddOn_.attachTo(&instance_);
    instance_.setEventAddOn(&eventAddOn_);
    publishEventSources();
    registerGlobalFunctions();
    tcpServerFactory_ = [](TaviConnectionInterface* connection) {
        return std::make_unique<tavi::impl::TaviTcpServer>(connection);
    };
    serviceClientFactory_ = [](TaviConnectionInterface* connection) {
        return std::make_unique<tavi::impl::TaviServiceClient>(connection);
    };
}

TaviGlobalInstance::~TaviGlobalInstance()
{
    shutDown();
    {
        std::lock_guard<zg::OrderedMutex> lock(logMessageMutex_);
        logMessageFunction_ = nullptr;
    }
    // Unloaded outside the lock: what a library does as it goes is its own.
    std::unordered_map<std::string, std::unique_ptr<TaviPlugin>> plugins;
    {
        std::lock_guard<zg::OrderedMutex> lock(pluginMutex_);
        plugins.swap(plugins_);
    }
    plugins.clear();
    {
        std::lock_guard<zg::OrderedMutex> lock(channelTagMutex_);
        channelTags_.clear();
    }
}

void TaviGlobalInstance::shutDown()
{
    if (shutDown_)
        return;
    shutDown_ = true;
    beginTeardown();
    const uint64_t time = getEventTime();
    PendingEvent enter;
    enter.source = PendingEvent::ShutdownEnter;
    enter.time = time;
    queueEvent(std::move(enter));
    PendingEvent leave;
    leave.source = PendingEvent::ShutdownLeave;
    leave.time = time;
    queueEvent(std::move(leave));
    sendQueuedEvents();
    // The engine's thread may be this one, busy here until the end: from now
    // on no call waits for its answer, neither one waiting already (a
    // connection's worker releasing its channel, which the server's
    // destruction below waits for) nor a later one. Event times are 0.
    instance_.getPendingRequests().closeDestination(kSimulationEngineId);

    std::unique_ptr<tavi::impl::TaviTcpServerControl> server;
    {
        std::lock_guard<zg::OrderedMutex> lock(serverMutex_);
        server = std::move(tcpServer_);
    }
    server.reset();
    reapRetiredServers(true);
    std::unique_ptr<tavi::impl::TaviServiceClientControl> client;
    {
        std::lock_guard<zg::OrderedMutex> lock(clientMutex_);
        client = std::move(serviceClient_);
    }
    client.reset();
}

// ---- routing ----

void TaviGlobalInstance::taviHandleMessage(uint64_t const* message)
{
    const uint64_t instId = getMessageInstId(message, messageSize(message));
    TaviRegistration const* intended = takeIntendedRegistration();
    // What is done for a peer's request is meant for the registration that
    // made it, however late it is sent.
    TaviRequestOrigin const* origin = currentRequestOrigin();
    TaviRegistration const* caller = origin != nullptr ? origin->callerRegistration.get() : nullptr;
    if (logMessages_ != 0) {
        try {
            logger_.traceMessage(message);
        } catch (TaviErrorException const&) {
            // A message the trace cannot read is still routed; its receiver
            // reports what is wrong with it.
        }
    }
    if (instId == 0) {
        handleOwnMessage(message);
        return;
    }
    std::optional<tavi::impl::TaviChannelRegistry::Delivery> delivery;
    {
        std::shared_lock<zg::OrderedSharedMutex> lock(registryMutex_);
        // A message meant for an earlier holder of the id goes nowhere.
        auto const heldBy = [this, instId](TaviRegistration const* registration) {
            return registration == nullptr || registration->getInstId() != instId ||
                   table_[instId].registration.get() == registration;
        };
        // The channel is held before the registry is let go: a channel is
        // removed (and its id freed for the next connection) only after its
        // instances, which waits for this lock, and then waits for this
        // delivery. Held after the lock, the id could already name the next
        // connection, which would get another peer's message before it has
        // even had its handshake answered.
        if (instId < table_.size() && table_[instId].channelId != kFree && heldBy(intended) && heldBy(caller))
            delivery.emplace(channels_, table_[instId].channelId);
    }
    if (delivery && delivery->sink() != nullptr) {
        ProxyCall proxy(*this);
        proxy->forwardMessage(delivery->sink(), instId, message);
        return;
    }
    delivery.reset();
    auto const ended = [instId](TaviRegistration const* registration) {
        return registration != nullptr && registration->getInstId() == instId && !registration->isCurrent();
    };
    answerUnknownInstance(instId, message, messageSize(message), ended(intended) || ended(caller));
}

void TaviGlobalInstance::answerUnknownInstance(uint64_t instId, uint64_t const* message, size_t size, bool left)
{
    if (!left)
        logger_.logError(msg::kUnknownInstanceLine, static_cast<unsigned long long>(instId));
    if (u64json::topByte(message[0]) != 0xE0)
        return;
    try {
        TaviIncomingRequest request(message, size);
        request.setErrorResponse(E_unknown_instance_id, msg::kUnknownInstanceResponse, std::string());
        taviHandleMessage(request.getResponse().data());
    } catch (TaviErrorException const& e) {
        logger_.logError(msg::kDroppedInRouting, static_cast<unsigned long long>(instId), e.what());
    }
}

void TaviGlobalInstance::handleOwnMessage(uint64_t const* message)
{
    const size_t size = messageSize(message);
    unsigned const type = u64json::topByte(message[0]);
    if (type == 0xE0 || type == 0xE1) {
        std::string_view method;
        try {
            TaviU64JsonReader reader(message, size);
            method = reader.readRequest().method;
        } catch (TaviErrorException const&) {
            // The decoder answers a request it cannot read.
        }
        if (startsWith(method, "event") || startsWith(method, "ec_")) {
            std::lock_guard<zg::Turn> turn(eventFunctions_);
            instance_.functionDecoder.taviHandleMessage(message);
            return;
        }
    }
    instance_.functionDecoder.taviHandleMessage(message);
}

void TaviGlobalInstance::deliverToChannel(uint64_t channelId, uint64_t const* message)
{
    tavi::impl::TaviChannelRegistry::Delivery delivery(channels_, channelId);
    if (delivery.sink() != nullptr)
        delivery.sink()->taviHandleMessage(message);
}

// ---- connection interface ----

uint64_t TaviGlobalInstance::registerChannel(TaviInterface* sink)
{
    return channels_.addChannel(std::make_unique<tavi::impl::TaviChannelRegistry::TaviInterfaceChannel>(sink));
}

void TaviGlobalInstance::unregisterChannel(uint64_t channelId)
{
    // Closed first, so that no instance registers on it while its instances
    // are being removed.
    if (channels_.closeChannel(channelId) == tavi::impl::TaviChannelRegistry::Closing::NoSuchChannel)
        throw TaviErrorException(E_index_out_of_range);
    // Before the removals below ask the simulation engine for the time: that
    // question would otherwise wait behind every request the departed peer
    // left queued for it, each answered to no one.
    {
        ProxyCall proxy(*this);
        proxy->dropRequestsOfChannel(channelId);
    }
    std::vector<uint64_t> bound;
    {
        std::shared_lock<zg::OrderedSharedMutex> lock(registryMutex_);
        bound = instancesOfChannel(channelId);
    }
    // The process's own act, also when a peer's request led to it.
    TaviRequestOriginScope own(nullptr);
    for (uint64_t instId : bound) {
        // Through instance 0's own function, so that each removal sends its
        // event; the removal of the channel below does not depend on it.
        try {
            instance_.taviCallNoThrow.instanceRegistry_unregisterInstance(instId);
        } catch (TaviErrorException const&) {
        }
    }
    // The events of instances that left with their departed peer, unless
    // another thread sent them already.
    sendQueuedEvents();
    channels_.removeChannel(channelId);
    std::lock_guard<zg::OrderedMutex> lock(channelTagMutex_);
    channelTags_.erase(channelId);
}

void TaviGlobalInstance::departChannel(uint64_t channelId)
{
    // Closed before the registry lock is taken: a registration on the
    // channel either finished before (and its instance leaves below) or
    // finds it closed.
    if (channels_.closeChannel(channelId) != tavi::impl::TaviChannelRegistry::Closing::Closed)
        return;
    std::vector<uint64_t> removed;
    {
        std::unique_lock<zg::OrderedSharedMutex> lock(registryMutex_);
        removed = instancesOfChannel(channelId);
        for (uint64_t instId : removed)
            unregisterInstanceAndGenerateEvent(instId, 0, true);
    }
    for (uint64_t instId : removed) {
        printRegistryLine(msg::kUnregisterEntered, nullptr, instId);
        printRegistryLine(msg::kUnregisterExit, nullptr, 0);
    }
}

int TaviGlobalInstance::processAsyncMessages(bool waitForMessage)
{
    ProxyCall proxy(*this);
    return proxy->processAsyncMessages(waitForMessage);
}

void TaviGlobalInstance::setProxyInterface(TaviProxyInterface* proxy)
{
    // Calls already inside the replaced proxy may go on for as long as a
    // handler it runs directly takes.
    proxy_.replace(proxy != &defaultProxy_ ? proxy : nullptr, msg::kWaitForProxyCalls);
}

uint64_t TaviGlobalInstance::registerCChannel(TaviCHandleMessage handleMessage, void* context, std::string const& tag)
{
    const uint64_t channelId =
        channels_.addChannel(std::make_unique<tavi::impl::TaviChannelRegistry::TaviCChannel>(handleMessage, context));
    std::lock_guard<zg::OrderedMutex> lock(channelTagMutex_);
    channelTags_[channelId] = tag;
    return channelId;
}

TaviInterface* TaviGlobalInstance::getChannelInterface(uint64_t channelId)
{
    return channels_.getInterface(channelId);
}

// ---- registry ----

uint64_t TaviGlobalInstance::registerInstance(std::string& name, uint64_t channelId, bool uniquify, TaviInterface* sink)
{
    // Asked before the lock: instance 1 answers on its own thread.
    const uint64_t time = getEventTime();
    TaviRequestOrigin const* origin = currentRequestOrigin();
    uint64_t instId;
    {
        std::unique_lock<zg::OrderedSharedMutex> lock(registryMutex_);
        if (nameMap_.count(name) != 0) {
            if (!uniquify)
                throw TaviErrorException(E_instance_already_registered);
            std::string unique;
            char suffix[32];
            for (unsigned long long n = 1;; ++n) {
                std::snprintf(suffix, sizeof suffix, msg::kUniquifySuffix, n);
                unique = name + suffix;
                if (nameMap_.count(unique) == 0)
                    break;
            }
            name = unique;
        }
        // A channel that is being removed takes no new instances: they would
        // outlive it.
        if (!channels_.isOpen(channelId))
            throw TaviInternalError(msg::kInvalidChannelId);
        auto held = instancesPerChannel_.find(channelId);
        if (origin != nullptr && held != instancesPerChannel_.end() && held->second >= kMaxInstancesPerConnection)
            throw TaviErrorExceptionString(E_index_out_of_range, msg::kTooManyInstancesOnConnection, std::string());
        instId = addInstance(name, channelId, sink);
        if (origin != nullptr) {
            table_[instId].hasOrigin = true;
            table_[instId].origin = *origin;
        }
        PendingEvent event;
        event.source = PendingEvent::RegistryChanged;
        event.time = time;
        event.added = true;
        event.instId = instId;
        event.text = name;
        queueEvent(std::move(event));
    }
    printRegistryLine(msg::kRegisteredNewInstance, name.c_str(), instId);
    sendQueuedEvents();
    return instId;
}

uint64_t TaviGlobalInstance::addInstance(std::string const& name, uint64_t channelId, TaviInterface* sink)
{
    uint64_t instId;
    if (name == msg::kSimulationEngineName) {
        instId = kSimulationEngineId;
        if (table_.size() <= instId)
            table_.resize(instId + 1);
    } else if (!freedIds_.empty()) {
        instId = freedIds_.back();
        freedIds_.pop_back();
    } else {
        instId = table_.size();
        table_.emplace_back();
    }
    InstanceEntry& entry = table_[instId];
    entry.instName = name;
    entry.channelId = channelId;
    entry.channelSink = sink;
    entry.hasOrigin = false;
    entry.registration = std::make_shared<TaviRegistration>(instId);
    {
        std::lock_guard<zg::OrderedMutex> lock(channelTagMutex_);
        auto tag = channelTags_.find(channelId);
        if (tag != channelTags_.end()) {
            entry.clientTag = std::move(tag->second);
            channelTags_.erase(tag);
        }
    }
    nameMap_[name] = instId;
    ++instancesPerChannel_[channelId];
    return instId;
}

std::vector<uint64_t> TaviGlobalInstance::instancesOfChannel(uint64_t channelId) const
{
    std::vector<uint64_t> bound;
    for (uint64_t instId = 0; instId < table_.size(); ++instId) {
        if (table_[instId].channelId == channelId)
            bound.push_back(instId);
    }
    return bound;
}

void TaviGlobalInstance::printRegistryLine(char const* format, char const* name, uint64_t instId)
{
    // Never under the registry lock: tracing holds the console lock while it
    // asks the registry for names.
    if (logMessages_ == 0)
        return;
    std::unique_lock<zg::OrderedMutex> console = TaviLogger::lockConsole();
    if (name != nullptr)
        std::printf(format, name, static_cast<unsigned long long>(instId));
    else
        std::printf(format, static_cast<unsigned long long>(instId));
    std::fflush(stdout);
}

void TaviGlobalInstance::unregisterInstanceAndGenerateEvent(uint64_t aInstId, uint64_t time, bool timedWhenSent)
{
    InstanceEntry& entry = table_[aInstId];
    nameMap_.erase(entry.instName);
    PendingEvent event;
    event.source = PendingEvent::RegistryChanged;
    event.time = time;
    event.added = false;
    event.instId = aInstId;
    event.text = std::move(entry.instName);
    event.skipInstId = aInstId;
    event.timedWhenSent = timedWhenSent;
    // Its streams fall silent before the id can be given again.
    entry.registration->end();
    auto held = instancesPerChannel_.find(entry.channelId);
    if (held != instancesPerChannel_.end() && --held->second == 0)
        instancesPerChannel_.erase(held);
    entry = InstanceEntry();
    if (aInstId > kSimulationEngineId)
        freedIds_.push_back(aInstId);
    queueEvent(std::move(event));
}

bool TaviGlobalInstance::isRegisteredLocked(uint64_t instId) const
{
    return instId < table_.size() && table_[instId].channelId != kFree;
}

bool TaviGlobalInstance::isRegistered(uint64_t instId) const
{
    std::shared_lock<zg::OrderedSharedMutex> lock(registryMutex_);
    return isRegisteredLocked(instId);
}

std::shared_ptr<TaviRegistration const> TaviGlobalInstance::getRegistration(uint64_t instId)
{
    std::shared_lock<zg::OrderedSharedMutex> lock(registryMutex_);
    return isRegisteredLocked(instId) ? table_[instId].registration : nullptr;
}

bool TaviGlobalInstance::isInProcess(uint64_t instId) const
{
    std::shared_lock<zg::OrderedSharedMutex> lock(registryMutex_);
    if (!isRegisteredLocked(instId))
        return false;
    // A peer's instances are reached through its connection's channel; one
    // that code of this process made while it served a peer (a plug-in's
    // instance, say) has a channel of its own.
    InstanceEntry const& entry = table_[instId];
    return !entry.hasOrigin || entry.origin.channelId != entry.channelId;
}

bool TaviGlobalInstance::handlingNeverWaits(uint64_t instId, uint64_t const* message) const
{
    std::shared_lock<zg::OrderedSharedMutex> lock(registryMutex_);
    if (!isRegisteredLocked(instId))
        return true;
    InstanceEntry const& entry = table_[instId];
    if (entry.hasOrigin && entry.origin.channelId == entry.channelId)
        return true;
    // The sink lives while its instance is in the table, which the registry
    // lock keeps.
    return entry.channelSink != nullptr && entry.channelSink->neverWaits(message);
}

bool TaviGlobalInstance::handlingEndsTheRun(uint64_t instId, uint64_t const* message) const
{
    std::shared_lock<zg::OrderedSharedMutex> lock(registryMutex_);
    if (!isRegisteredLocked(instId))
        return false;
    InstanceEntry const& entry = table_[instId];
    if (entry.hasOrigin && entry.origin.channelId == entry.channelId)
        return false;
    return entry.channelSink != nullptr && entry.channelSink->endsTheRun(message);
}

std::string TaviGlobalInstance::getInstanceName(uint64_t instId) const
{
    std::shared_lock<zg::OrderedSharedMutex> lock(registryMutex_);
    return isRegisteredLocked(instId) ? table_[instId].instName : std::string();
}

std::shared_ptr<TaviRegistration const> TaviGlobalInstance::getRegistrationOnChannel(uint64_t instId,
                                                                                     uint64_t channelId)
{
    std::shared_lock<zg::OrderedSharedMutex> lock(registryMutex_);
    return isRegisteredLocked(instId) && table_[instId].channelId == channelId ? table_[instId].registration : nullptr;
}

bool TaviGlobalInstance::hasInstancesOnChannel(uint64_t channelId)
{
    std::shared_lock<zg::OrderedSharedMutex> lock(registryMutex_);
    return instancesPerChannel_.count(channelId) != 0;
}

bool TaviGlobalInstance::getInstanceOrigin(uint64_t instId, TaviRequestOrigin& origin) const
{
    std::shared_lock<zg::OrderedSharedMutex> lock(registryMutex_);
    if (!isRegisteredLocked(instId) || !table_[instId].hasOrigin)
        return false;
    origin = table_[instId].origin;
    return true;
}

uint64_t TaviGlobalInstance::getEventTime()
{
    // Once the destructor has closed the engine as a destination, the call
    // below is answered at once without being sent.
    {
        std::shared_lock<zg::OrderedSharedMutex> lock(registryMutex_);
        if (!isRegisteredLocked(kSimulationEngineId))
            return 0;
    }
    uint64_t ticks = 0;
    uint64_t tickHz = 0;
    bool running = false;
    try {
        if (instance_.taviCallNoThrow.simulationTime_get(kSimulationEngineId, ticks, tickHz, running) != E_ok)
            return 0;
    } catch (TaviErrorException const&) {
        return 0;
    }
    return ticks;
}

// ---- plug-ins ----

void TaviGlobalInstance::loadPlugin(std::string const& path)
{
    {
        std::lock_guard<zg::OrderedMutex> lock(pluginMutex_);
        if (plugins_.count(path) != 0)
            throw TaviErrorExceptionString(E_plugin_already_loaded,
                                           msg::kPluginPrefix + path + msg::kPluginAlreadyLoaded, std::string());
        // Reserved while the entry point runs without the lock: it registers
        // instances and makes calls, which wait for other threads.
        plugins_.emplace(path, nullptr);
    }
    std::unique_ptr<TaviPlugin> plugin;
    try {
        plugin = std::make_unique<TaviPlugin>(this, path);
    } catch (...) {
        std::lock_guard<zg::OrderedMutex> lock(pluginMutex_);
        plugins_.erase(path);
        throw;
    }
    std::lock_guard<zg::OrderedMutex> lock(pluginMutex_);
    plugins_[path] = std::move(plugin);
}

// ---- log messages ----

void TaviGlobalInstance::setLogMessageFunction(LogMessageFunction function)
{
    std::lock_guard<zg::OrderedMutex> lock(logMessageMutex_);
    logMessageFunction_ = std::move(function);
}

void TaviGlobalInstance::setTcpServerFactory(TcpServerFactory factory)
{
    std::lock_guard<zg::OrderedMutex> lock(serverMutex_);
    tcpServerFactory_ = std::move(factory);
}

void TaviGlobalInstance::setServiceClientFactory(ServiceClientFactory factory)
{
    std::lock_guard<zg::OrderedMutex> lock(clientMutex_);
    serviceClientFactory_ = std::move(factory);
}

}  // namespace q0lyn
}  // namespace tavi
