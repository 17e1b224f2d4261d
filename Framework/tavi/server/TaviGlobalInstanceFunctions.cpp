// The global functions of instance 0.
#include "Framework/tavi/Messages.h"
#include "Framework/tavi/TaviErrorException.h"
#include "Framework/tavi/TaviIncomingRequest.h"
#include "Framework/tavi/TaviOutgoingRequest.h"
#include "Framework/tavi/TaviU64JsonReader.h"
#include "Framework/tavi/TaviU64JsonWriter.h"
#include "Framework/tavi/TextUtils.h"
#include "Framework/tavi/instance/Messages.h"
#include "Framework/tavi/instance/TaviPeerCallBound.h"
#include "Framework/tavi/server/Messages.h"
#include "Framework/tavi/server/TaviConnectionWorker.h"
#include "Framework/tavi/server/TaviGlobalInstance.h"
#include "Framework/tavi/server/TaviServerControl.h"
#include "Framework/zg/support/LockOrder.h"
#include "Framework/zg/support/TqPrintfHelper.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <string_view>
#include <thread>

namespace tavi {
namespace q0lyn {

namespace {

constexpr TaviU64JsonKey kAInstId("aInstId");
constexpr TaviU64JsonKey kChannelId("channelId");
constexpr TaviU64JsonKey kConnectionSpec("connectionSpec");
constexpr TaviU64JsonKey kDisabledSet("disabledSet");
constexpr TaviU64JsonKey kEnable("enable");
constexpr TaviU64JsonKey kEnabledSet("enabledSet");
constexpr TaviU64JsonKey kGetProperties("getProperties");
constexpr TaviU64JsonKey kHostname("hostname");
constexpr TaviU64JsonKey kInstanceSet("instanceSet");
constexpr TaviU64JsonKey kInstId("instId");
constexpr TaviU64JsonKey kInstName("instName");
constexpr TaviU64JsonKey kMaxPort("maxPort");
constexpr TaviU64JsonKey kMessage("message");
constexpr TaviU64JsonKey kMinPort("minPort");
constexpr TaviU64JsonKey kPath("path");
constexpr TaviU64JsonKey kPort("port");
constexpr TaviU64JsonKey kPrefix("prefix");
constexpr TaviU64JsonKey kProperties("properties");
constexpr TaviU64JsonKey kSeverityLevel("severityLevel");
constexpr TaviU64JsonKey kUniquify("uniquify");

constexpr uint64_t kNoPort = ~0ull;
constexpr uint32_t kServiceConnectTimeoutMs = 1000;
constexpr uint64_t kPortLimit = 65536;

char const* const kSeverityLevels[] = {"DEBUG", "INFO", "WARNING", "ERROR", "FATAL_ERROR"};

/// A mandatory Boolean argument, reported as the other mandatory arguments are.
bool getArgBool(TaviIncomingRequest& request, TaviU64JsonKey const& key)
{
    bool value = false;
    if (!request.tryGetArgBool(key, value)) {
        TaviErrorUnknownMember missing(key);
        missing.setErrorCode(E_missing_mandatory_argument);
        missing.setMessage(msg::kMissingMandatoryArgument);
        throw missing;
    }
    return value;
}

void writeInstanceInfo(TaviU64JsonWriter& writer, TaviInstanceInfo const& info)
{
    TaviU64JsonScope object = writer.beginObject();
    object.member(kInstId).writeU64(info.instId);
    object.member(kInstName).writeString(info.instName);
    if (!info.properties.empty())
        object.addValueMapMember(kProperties, info.properties);
    object.endObject();
}

void writeInstanceInfoArray(TaviU64JsonWriter& writer, std::vector<TaviInstanceInfo> const& infos)
{
    TaviU64JsonScope array = writer.beginArray();
    for (TaviInstanceInfo const& info : infos) {
        writeInstanceInfo(writer, info);
        array.incrementCount();
    }
    array.endArray();
}

/// Whether the connection spec names the parameter `name` (before any "=").
bool specNames(std::string const& spec, std::string_view name)
{
    for (std::string const& item : splitString(spec, ',', 0, false, true)) {
        const size_t equals = item.find('=');
        if (trim(std::string_view(item).substr(0, equals)) == name)
            return true;
    }
    return false;
}

}  // namespace

struct GlobalFunction
{
    char const* name;
    void (TaviGlobalInstance::*handler)(TaviIncomingRequest&);
    char const* info;
};

void TaviGlobalInstance::registerGlobalFunctions()
{
    static const GlobalFunction functions[] = {
        {"instanceRegistry_registerInstance", &TaviGlobalInstance::handleRegisterInstance, msg::kInfoRegisterInstance},
        {"instanceRegistry_unregisterInstance", &TaviGlobalInstance::handleUnregisterInstance,
         msg::kInfoUnregisterInstance},
        {"instanceRegistry_getList", &TaviGlobalInstance::handleGetList, msg::kInfoGetList},
        {"instanceRegistry_getInstanceInfoByInstId", &TaviGlobalInstance::handleGetInstanceInfoByInstId,
         msg::kInfoGetInstanceInfoByInstId},
        {"instanceRegistry_getInstanceInfoByName", &TaviGlobalInstance::handleGetInstanceInfoByName,
         msg::kInfoGetInstanceInfoByName},
        {"perInstanceExecution_setStateAll", &TaviGlobalInstance::handleSetStateAll, msg::kInfoSetStateAll},
        {"perInstanceExecution_getStateAll", &TaviGlobalInstance::handleGetStateAll, msg::kInfoGetStateAll},
        {"tcpServer_start", &TaviGlobalInstance::handleTcpServerStart, msg::kInfoTcpServerStart},
        {"tcpServer_stop", &TaviGlobalInstance::handleTcpServerStop, msg::kInfoTcpServerStop},
        {"tcpServer_getPort", &TaviGlobalInstance::handleTcpServerGetPort, msg::kInfoTcpServerGetPort},
        {"plugin_load", &TaviGlobalInstance::handlePluginLoad, msg::kInfoPluginLoad},
        {"service_connect", &TaviGlobalInstance::handleServiceConnect, msg::kInfoServiceConnect},
        {"service_disconnect", &TaviGlobalInstance::handleServiceDisconnect, msg::kInfoServiceDisconnect},
        {"logger_logMessage", &TaviGlobalInstance::handleLoggerLogMessage, msg::kInfoLoggerLogMessage},
    };
    for (GlobalFunction const& function : functions)
        instance_.registerFunction(function.name, this, function.handler, function.info, msg::kGlobalTypeText);
}

void TaviGlobalInstance::answerError(TaviIncomingRequest& request, int32_t code, std::string const& message)
{
    request.setErrorResponse(code, message, std::string());
    instance_.sendResponse(request);
}

// ---- registry functions ----

void TaviGlobalInstance::handleRegisterInstance(TaviIncomingRequest& request)
{
    // The caller has no id yet: the answer goes straight to its channel, so
    // the channel is found first; without one, the decoder's answer is all
    // that can be sent.
    const uint64_t channelId = request.getArgU64(kChannelId);
    TaviInterface* sink;
    try {
        sink = getChannelInterface(channelId);
    } catch (TaviErrorException const&) {
        logger_.logError("%s", msg::kInvalidChannelLine);
        throw;
    }
    std::string name;
    try {
        name = request.getArgString(kInstName);
        bool uniquify = false;
        request.tryGetArgBool(kUniquify, uniquify);
        // A peer could otherwise pose as a component and be taken for it by
        // the component adapter; the process's own instances may use them.
        if (currentRequestOrigin() != nullptr &&
            name.compare(0, sizeof msg::kReservedInstancePrefix - 1, msg::kReservedInstancePrefix) == 0) {
            throw TaviErrorExceptionString(E_invalid_instName, msg::kReservedInstanceName, std::string());
        }
        try {
            TaviInstanceInfo info;
            info.instId = registerInstance(name, channelId, uniquify, sink);
            info.instName = name;
            writeInstanceInfo(request.beginResult(), info);
            request.finishResponse();
        } catch (TaviErrorException const& e) {
            if (e.getErrorCode() == E_instance_already_registered)
                request.setErrorResponse(e.getErrorCode(),
                                         msg::kAlreadyRegisteredPrefix + name + msg::kAlreadyRegisteredSuffix,
                                         std::string());
            else if (e.getErrorCode() == E_index_out_of_range)
                request.setErrorResponse(e.getErrorCode(), e.getMessage(), std::string());
            else
                request.setErrorResponse(e.getErrorCode(), msg::kFailedToAddInstance, std::string());
        }
    } catch (TaviErrorException const& e) {
        request.setErrorResponse(e.getErrorCode(), e.getMessage(), e.getData());
    }
    if (request.isNotification())
        return;
    uint64_t const* response = request.getResponse().data();
    if (logMessages_ != 0)
        logger_.traceMessage(response);
    deliverToChannel(channelId, response);
}

void TaviGlobalInstance::handleUnregisterInstance(TaviIncomingRequest& request)
{
    const uint64_t aInstId = request.getArgU64(kAInstId);
    // Over a connection a request acts for the peer; a notification names
    // no caller whose right could be checked.
    TaviRequestOrigin const* origin = currentRequestOrigin();
    if (origin != nullptr && request.isNotification()) {
        logger_.logError(msg::kUnregisterNotificationDropped, static_cast<unsigned long long>(aInstId),
                         origin->peerAddress.c_str());
        return;
    }
    // The simulation engine is going away and is not asked for the time.
    const uint64_t time = aInstId == 1 ? 0 : getEventTime();
    const uint64_t callerInstId = request.getCallerInstId();
    uint64_t callerChannel = ~0ull;
    bool answerDirectly = false;
    try {
        {
            std::unique_lock<zg::OrderedSharedMutex> lock(registryMutex_);
            if (!isRegisteredLocked(aInstId)) {
                lock.unlock();
                answerError(request, E_unknown_instance_id, msg::kInstIdNotRegistered);
                return;
            }
            if (aInstId == 0) {
                lock.unlock();
                answerError(request, E_unsupported_argument_value, msg::kGlobalInstanceStays);
                return;
            }
            // A connection unregisters what registered through it; an
            // instance may always leave by itself.
            if (origin != nullptr && callerInstId != aInstId && table_[aInstId].channelId != origin->channelId) {
                lock.unlock();
                logger_.logError(msg::kUnregisterRefusedLine, static_cast<unsigned long long>(aInstId),
                                 origin->peerAddress.c_str());
                answerError(request, E_function_not_supported_by_instance,
                            tq::formatString(msg::kUnregisterNotOwned, static_cast<unsigned long long>(aInstId)));
                return;
            }
            // An instance that unregisters itself can no longer be routed to.
            if (callerInstId == aInstId && !request.isNotification()) {
                answerDirectly = true;
                callerChannel = table_[aInstId].channelId;
            }
            unregisterInstanceAndGenerateEvent(aInstId, time);
        }
        printRegistryLine(msg::kUnregisterEntered, nullptr, aInstId);
        printRegistryLine(msg::kUnregisterExit, nullptr, 0);
        sendQueuedEvents();
        if (request.isNotification())
            return;
        request.setVoidResponse();
    } catch (TaviErrorException const& e) {
        if (request.isNotification())
            return;
        request.setErrorResponse(e.getErrorCode(), msg::kFailedToUnregister, std::string());
    }
    if (answerDirectly)
        deliverToChannel(callerChannel, request.getResponse().data());
    else
        instance_.sendResponse(request);
}

void TaviGlobalInstance::handleGetList(TaviIncomingRequest& request)
{
    // A prefix of the wrong type is the reader's type mismatch, not an
    // argument error.
    std::string prefix;
    bool present = false;
    request.getParams().readStringOrDefault(kPrefix, prefix, present, std::string());
    bool getProperties = false;
    request.tryGetArgBool(kGetProperties, getProperties);
    // A peer that asks over its connection may read nothing until this
    // answer comes: the instances of its connection are not asked, and are
    // given what the registry knows of them, instName and instId, as every
    // instance reports them. The other peers have until one deadline in all
    // to answer; one that does not fails the list with E_timeout, as any
    // failed call does.
    uint64_t const asking = getProperties ? askerChannel(request) : ~0ull;
    std::vector<TaviInstanceInfo> infos;
    std::vector<bool> asker;
    {
        std::shared_lock<zg::OrderedSharedMutex> lock(registryMutex_);
        for (uint64_t instId = 0; instId < table_.size(); ++instId) {
            InstanceEntry const& entry = table_[instId];
            if (entry.channelId != ~0ull && matchesNamePrefix(entry.instName, prefix)) {
                infos.emplace_back();
                infos.back().instId = instId;
                infos.back().instName = entry.instName;
                asker.push_back(entry.hasOrigin && entry.channelId == asking);
            }
        }
    }
    if (getProperties) {
        auto const deadline = instance_.answerDeadline();
        for (size_t i = 0; i < infos.size(); ++i) {
            TaviInstanceInfo& info = infos[i];
            if (asker[i]) {
                info.properties["instName"] = TaviValue::makeString(info.instName);
                info.properties["instId"] = TaviValue::makeU64(info.instId);
                continue;
            }
            TaviErrorCode code;
            try {
                TaviPeerCallBound bound(instance_, info.instId, deadline);
                code = instance_.taviCallNoThrow.instance_getProperties(info.instId, info.properties);
            } catch (TaviErrorException const& e) {
                code = static_cast<TaviErrorCode>(e.getErrorCode());
            }
            if (code != E_ok) {
                answerError(request, code, msg::kErrorGettingProperties);
                return;
            }
        }
    }
    writeInstanceInfoArray(request.beginResult(), infos);
    instance_.sendResponse(request);
}

void TaviGlobalInstance::handleGetInstanceInfoByInstId(TaviIncomingRequest& request)
{
    const uint64_t aInstId = request.getArgU64(kAInstId);
    TaviInstanceInfo info;
    bool found;
    {
        std::shared_lock<zg::OrderedSharedMutex> lock(registryMutex_);
        found = isRegisteredLocked(aInstId);
        if (found) {
            info.instId = aInstId;
            info.instName = table_[aInstId].instName;
        }
    }
    if (!found) {
        answerError(request, E_unknown_instance_id, msg::kInstIdNotRegistered);
        return;
    }
    writeInstanceInfo(request.beginResult(), info);
    instance_.sendResponse(request);
}

void TaviGlobalInstance::handleGetInstanceInfoByName(TaviIncomingRequest& request)
{
    TaviInstanceInfo info;
    info.instName = request.getArgString(kInstName);
    bool found;
    {
        std::shared_lock<zg::OrderedSharedMutex> lock(registryMutex_);
        auto it = nameMap_.find(info.instName);
        found = it != nameMap_.end();
        if (found)
            info.instId = it->second;
    }
    if (!found) {
        answerError(request, E_unknown_instance_name, msg::kNameNotRegistered);
        return;
    }
    writeInstanceInfo(request.beginResult(), info);
    instance_.sendResponse(request);
}

// ---- per-instance execution ----

// A peer that asks for every instance over its connection may read nothing
// until the answer comes: the instances of its connection are not asked (it
// knows what it asked for, and what its own instances do). Every other
// peer's instance has the answer bound to answer, and a connection one of
// whose instances let the bound run out is not asked for its others, so that
// a peer that does not answer holds the asker once.

std::vector<TaviGlobalInstance::AskedInstance> TaviGlobalInstance::instancesToAsk(uint64_t asker) const
{
    std::vector<AskedInstance> instances;
    std::shared_lock<zg::OrderedSharedMutex> lock(registryMutex_);
    for (uint64_t instId = 0; instId < table_.size(); ++instId) {
        InstanceEntry const& entry = table_[instId];
        if (isRegisteredLocked(instId) && !(entry.hasOrigin && entry.channelId == asker))
            instances.push_back(AskedInstance{instId, entry.channelId});
    }
    return instances;
}

uint64_t TaviGlobalInstance::askerChannel(TaviIncomingRequest const& request) const
{
    TaviRequestOrigin origin;
    return getRequestOrigin(request, origin) ? origin.channelId : ~0ull;
}

void TaviGlobalInstance::handleSetStateAll(TaviIncomingRequest& request)
{
    std::vector<uint64_t> instanceSet;
    request.getArgU64Array(kInstanceSet, instanceSet);
    bool const enable = getArgBool(request, kEnable);
    bool known = true;
    {
        std::shared_lock<zg::OrderedSharedMutex> lock(registryMutex_);
        for (uint64_t instId : instanceSet)
            known = known && isRegisteredLocked(instId);
    }
    if (!known) {
        answerError(request, E_unknown_instance_id, msg::kUnknownIdInInstanceSet);
        return;
    }
    // The instances are called on a snapshot, outside the registry lock:
    // they may call the registry while they answer.
    std::vector<uint64_t> silentChannels;
    for (AskedInstance const& asked : instancesToAsk(askerChannel(request))) {
        if (std::find(silentChannels.begin(), silentChannels.end(), asked.channelId) != silentChannels.end())
            continue;
        bool const inSet = std::find(instanceSet.begin(), instanceSet.end(), asked.instId) != instanceSet.end();
        TaviOutgoingRequest call;
        call.beginRequest("perInstanceExecution_setState", asked.instId);
        call.params().member(kEnable).writeBool(inSet ? enable : !enable);
        try {
            TaviPeerCallBound bound(instance_, asked.instId);
            instance_.sendRequest(call, false);
        } catch (TaviErrorException const&) {
            // Instances without per-instance execution control answer with an error.
        }
        if (call.getErrorCode() == E_timeout)
            silentChannels.push_back(asked.channelId);
    }
    request.setVoidResponse();
    instance_.sendResponse(request);
}

void TaviGlobalInstance::handleGetStateAll(TaviIncomingRequest& request)
{
    std::vector<uint64_t> enabledSet;
    std::vector<uint64_t> disabledSet;
    std::vector<uint64_t> silentChannels;
    for (AskedInstance const& asked : instancesToAsk(askerChannel(request))) {
        if (std::find(silentChannels.begin(), silentChannels.end(), asked.channelId) != silentChannels.end())
            continue;
        TaviOutgoingRequest call;
        try {
            call.beginRequest("perInstanceExecution_getState", asked.instId);
            bool answered;
            {
                TaviPeerCallBound bound(instance_, asked.instId);
                answered = instance_.sendRequest(call, false);
            }
            if (!answered) {
                if (call.getErrorCode() == E_timeout)
                    silentChannels.push_back(asked.channelId);
                continue;
            }
            std::map<std::string, bool, std::less<>> flags;
            TaviU64JsonReader reader = call.getResultReader();
            TaviU64JsonObjectReader object = reader.readObject();
            TaviU64JsonReader& members = object.reader();
            std::string_view name;
            TaviValue value;
            bool allBooleans = true;
            while (allBooleans && members.cur() < object.objectEnd()) {
                members.readStringView(name, true);
                members.readValue(value);
                allBooleans = value.getType() == TaviValue::Boolean;
                flags[std::string(name)] = allBooleans && value.getAsBool(false);
            }
            if (!allBooleans)
                continue;
            auto state = flags.find("enable");
            if (state != flags.end() && state->second)
                enabledSet.push_back(asked.instId);
            else
                disabledSet.push_back(asked.instId);
        } catch (TaviErrorException const&) {
            // In neither set.
        }
    }
    TaviU64JsonWriter& writer = request.beginResult();
    TaviU64JsonScope object = writer.beginObject();
    object.member(kEnabledSet).writeU64Array(enabledSet);
    object.member(kDisabledSet).writeU64Array(disabledSet);
    object.endObject();
    instance_.sendResponse(request);
}

// ---- requests over connections ----

bool TaviGlobalInstance::isAnsweredAtOnce(uint64_t destInstId, std::string_view method)
{
    if (destInstId != 0)
        return true;
    // Every other function of instance 0 may wait: for the instances it
    // asks, for the simulation engine's time when the registry changes, for
    // the streams of a global event, for the event-function turn that a
    // running event function holds, or (tcpServer_stop) for the workers of the
    // server's connections, whose answers may come through another event
    // thread. So may functions added later.
    static constexpr std::string_view kAtOnce[] = {
        "instance_ping",
        "instance_getProperties",
        "instance_getFunctionInfo",
        "instance_checkFunctionSupport",
        "instance_unregisterProxyFunction",
        "instanceRegistry_getInstanceInfoByInstId",
        "instanceRegistry_getInstanceInfoByName",
        "tcpServer_start",
        "tcpServer_getPort",
    };
    return std::find(std::begin(kAtOnce), std::end(kAtOnce), method) != std::end(kAtOnce);
}

bool TaviGlobalInstance::getRequestOrigin(TaviIncomingRequest const& request, TaviRequestOrigin& origin) const
{
    if (TaviRequestOrigin const* current = currentRequestOrigin()) {
        origin = *current;
        return true;
    }
    return getInstanceOrigin(request.getCallerInstId(), origin);
}

bool TaviGlobalInstance::refuseRemotePeer(TaviIncomingRequest& request, char const* function)
{
    TaviRequestOrigin origin;
    if (!getRequestOrigin(request, origin) || origin.loopback)
        return false;
    logger_.logError(msg::kRefusedRemoteLine, function, origin.peerAddress.c_str());
    answerError(request, E_function_not_supported_by_instance, function + std::string(msg::kNotForRemotePeers));
    return true;
}

// ---- TCP server ----

void TaviGlobalInstance::reapRetiredServers(bool all)
{
    // A wait for the threads that destroy servers, however many are done.
    zg::ThreadWait::check(msg::kWaitForRetiredServer);
    std::vector<RetiredServer> reaped;
    {
        std::lock_guard<zg::OrderedMutex> lock(serverMutex_);
        for (auto it = retiredServers_.begin(); it != retiredServers_.end();) {
            if (all || it->gone->load(std::memory_order_acquire)) {
                reaped.push_back(std::move(*it));
                it = retiredServers_.erase(it);
            } else {
                ++it;
            }
        }
    }
    // Outside the lock: a retired server's threads may be waiting for it.
    if (reaped.empty())
        return;
    zg::ThreadWait waiting(msg::kWaitForRetiredServer);
    for (RetiredServer& retired : reaped)
        retired.thread.join();
}

void TaviGlobalInstance::handleTcpServerStart(TaviIncomingRequest& request)
{
    reapRetiredServers(false);
    std::unique_lock<zg::OrderedMutex> lock(serverMutex_);
    if (tcpServer_) {
        lock.unlock();
        answerError(request, E_server_already_running, msg::kServerAlreadyRunning);
        return;
    }
    uint64_t maxPort = 0;
    bool const portForm = request.tryGetArgU64(kMaxPort, maxPort);
    std::string spec;
    if (portForm) {
        const uint64_t minPort = request.getArgU64(kMinPort);
        spec = msg::kTcpServerSpecPort + std::to_string(minPort) + msg::kTcpServerSpecEndPort + std::to_string(maxPort);
    } else {
        spec = request.getArgString(kConnectionSpec);
    }
    TaviRequestOrigin origin;
    if (specNames(spec, "socketfd") && getRequestOrigin(request, origin)) {
        lock.unlock();
        answerError(request, E_unsupported_argument_value, msg::kSocketFdInProcessOnly);
        return;
    }
    if (!tcpServerFactory_) {
        lock.unlock();
        answerError(request, E_not_implemented, msg::kTcpServerUnavailable);
        return;
    }
    std::unique_ptr<tavi::impl::TaviTcpServerControl> server = tcpServerFactory_(this);
    uint64_t port;
    try {
        port = server->startServerWithSpec(spec);
    } catch (...) {
        // The server's event thread may be waiting for this lock.
        lock.unlock();
        server.reset();
        throw;
    }
    tcpServer_ = std::move(server);
    lock.unlock();
    TaviU64JsonWriter& writer = request.beginResult();
    if (portForm) {
        writer.writeU64(port);
    } else {
        TaviU64JsonScope object = writer.beginObject();
        if (port != kNoPort)
            object.member(kPort).writeU64(port);
        object.endObject();
    }
    instance_.sendResponse(request);
}

void TaviGlobalInstance::handleTcpServerStop(TaviIncomingRequest& request)
{
    reapRetiredServers(false);
    std::unique_ptr<tavi::impl::TaviTcpServerControl> server;
    {
        std::lock_guard<zg::OrderedMutex> lock(serverMutex_);
        server = std::move(tcpServer_);
    }
    if (server == nullptr) {
        answerError(request, E_server_not_running, msg::kServerNotRunningStop);
        return;
    }
    // The server cannot join its own event thread, nor the worker of one of
    // its connections: another thread destroys it then, while this thread
    // goes on. The answer is on its way first, so that a peer that asked
    // over one of the server's connections gets it before that connection
    // closes.
    bool const retire = server->isEventThread() || tavi::impl::TaviConnectionWorker::isWorkerThread();
    if (!retire)
        server.reset();
    request.setVoidResponse();
    instance_.sendResponse(request);
    if (!retire)
        return;
    auto gone = std::make_shared<std::atomic<bool>>(false);
    std::lock_guard<zg::OrderedMutex> lock(serverMutex_);
    std::thread thread([retired = server.release(), gone] {
        delete retired;
        gone->store(true, std::memory_order_release);
    });
    retiredServers_.push_back(RetiredServer{std::move(thread), std::move(gone)});
}

void TaviGlobalInstance::handleTcpServerGetPort(TaviIncomingRequest& request)
{
    uint64_t port = 0;
    bool running;
    {
        std::lock_guard<zg::OrderedMutex> lock(serverMutex_);
        running = tcpServer_ != nullptr;
        if (running)
            port = tcpServer_->getPort();
    }
    if (!running) {
        answerError(request, E_server_not_running, msg::kServerNotRunningPort);
        return;
    }
    request.beginResult().writeU64(port);
    instance_.sendResponse(request);
}

// ---- plug-ins ----

void TaviGlobalInstance::handlePluginLoad(TaviIncomingRequest& request)
{
    const std::string path = request.getArgString(kPath);
    if (refuseRemotePeer(request, "plugin_load"))
        return;
    std::vector<TaviInstanceInfo> infos;
    try {
        loadPlugin(path);
        std::shared_lock<zg::OrderedSharedMutex> lock(registryMutex_);
        for (uint64_t instId = 0; instId < table_.size(); ++instId) {
            InstanceEntry const& entry = table_[instId];
            if (entry.channelId != ~0ull && entry.clientTag == path) {
                infos.emplace_back();
                infos.back().instId = instId;
                infos.back().instName = entry.instName;
            }
        }
    } catch (TaviErrorException const& e) {
        answerError(request, e.getErrorCode(), e.getMessage());
        return;
    } catch (...) {
        answerError(request, E_internal_error, msg::kErrorLoadingPlugin);
        return;
    }
    writeInstanceInfoArray(request.beginResult(), infos);
    instance_.sendResponse(request);
}

// ---- service client ----

void TaviGlobalInstance::handleServiceConnect(TaviIncomingRequest& request)
{
    if (refuseRemotePeer(request, "service_connect"))
        return;
    tavi::impl::TaviServiceClientControl* client;
    {
        std::lock_guard<zg::OrderedMutex> lock(clientMutex_);
        if (!serviceClient_ && serviceClientFactory_)
            serviceClient_ = serviceClientFactory_(this);
        client = serviceClient_.get();
    }
    if (client == nullptr) {
        answerError(request, E_not_implemented, msg::kServiceClientUnavailable);
        return;
    }
    const std::string hostname = request.getArgString(kHostname);
    const uint64_t port = request.getArgU64(kPort);
    if (port >= kPortLimit) {
        answerError(request, E_data_size_error, msg::kPortTooLarge);
        return;
    }
    int code;
    std::string errorText;
    try {
        code = client->connectService(hostname, static_cast<uint16_t>(port), kServiceConnectTimeoutMs, errorText);
    } catch (TaviErrorException const& e) {
        answerError(request, e.getErrorCode(), e.getMessage());
        return;
    } catch (...) {
        answerError(request, E_internal_error, msg::kErrorConnectingService);
        return;
    }
    if (code != E_ok) {
        answerError(request, code, msg::kFailedToConnectService);
        return;
    }
    request.setVoidResponse();
    instance_.sendResponse(request);
}

void TaviGlobalInstance::handleServiceDisconnect(TaviIncomingRequest& request)
{
    const std::string hostname = request.getArgString(kHostname);
    const uint64_t port = request.getArgU64(kPort);
    tavi::impl::TaviServiceClientControl* client;
    {
        std::lock_guard<zg::OrderedMutex> lock(clientMutex_);
        client = serviceClient_.get();
    }
    if (client == nullptr) {
        answerError(request, E_internal_error, msg::kServiceClientNotCreated);
        return;
    }
    int const code = client->disconnectService(hostname, static_cast<uint16_t>(port & 0xFFFF));
    if (code != E_ok) {
        answerError(request, code, msg::kFailedToDisconnectService);
        return;
    }
    request.setVoidResponse();
    instance_.sendResponse(request);
}

// ---- log messages ----

void TaviGlobalInstance::handleLoggerLogMessage(TaviIncomingRequest& request)
{
    const std::string message = request.getArgString(kMessage);
    const std::string severity = request.getArgString(kSeverityLevel);
    if (std::none_of(std::begin(kSeverityLevels), std::end(kSeverityLevels),
                     [&severity](char const* level) { return severity == level; })) {
        answerError(request, E_unsupported_argument_value, msg::kUnsupportedSeverity);
        return;
    }
    LogMessageFunction function;
    {
        std::lock_guard<zg::OrderedMutex> lock(logMessageMutex_);
        function = logMessageFunction_;
    }
    if (!function) {
        answerError(request, E_internal_error, msg::kFailedToLogMessage);
        return;
    }
    const TaviErrorCode code = function(message, severity);
    if (code != E_ok) {
        answerError(request, code, msg::kFailedToLogMessage);
        return;
    }
    request.setVoidResponse();
    instance_.sendResponse(request);
}

}  // namespace q0lyn
}  // namespace tavi
