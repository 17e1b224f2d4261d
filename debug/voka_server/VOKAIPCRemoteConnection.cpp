#include "debug/voka_server/VOKAIPCRemoteConnection.h"

#include "Framework/trace/plugins/GenericPluginFactory.h"
#include "Framework/voka_logger/VOKALoggerSet.h"
#include "Framework/zg/interfaces/ComponentRegistry.h"
#include "Framework/zg/interfaces/VOKASimulation.h"
#include "Framework/zg/support/VLMEnvironmentVariables.h"
#include "debug/voka_server/DefaultQEDIRegistry.h"
#include "debug/voka_server/Messages.h"
#include "debug/voka_server/ServerDescription.h"
#include "debug/voka_server/VOKACallChannel.h"

#include <cstdio>
#include <cstring>

vexal::Plexon* VOKAIPCRemoteConnection_GetPlexon()
{
    return &zg::GenericPluginFactory<VOKAIPCRemoteConnection::Plugin>::instance();
}

namespace VOKAIPCRemoteConnection {

using namespace vexal;

namespace VOKAIPCRemoteConnection_cpp {

constexpr uint32_t kInfosPerCall = 100;
constexpr int kLocalFirstPort = 7000;
constexpr int kLocalLastPort = 7063;

void copyName(char* field, std::string const& text)
{
    // Cut to 1,023 characters, every byte after them zero.
    size_t const n = std::min<size_t>(text.size(), VOKA_TEXT_SIZE - 1);
    std::memset(field, 0, VOKA_TEXT_SIZE);
    text.copy(field, n);
}

}  // namespace VOKAIPCRemoteConnection_cpp

void HostInterface::handleRequest(Packet const& packet, VOKACallReceiver* receiver)
{
    receiver->handleRequest(packet);
}

void HostInterface::getTargetInfo(TargetEntry const& entry, VOKATargetInfo_t* info)
{
    auto const found = infos_.find(entry.instanceName);
    if (found != infos_.end()) {
        *info = found->second;
        return;
    }
    VOKAIPCRemoteConnection_cpp::copyName(info->targetName, entry.targetName);
    VOKAIPCRemoteConnection_cpp::copyName(info->instanceName, entry.instanceName);
}

void HostInterface::store(VOKATargetInfo_t const& info)
{
    infos_[info.instanceName] = info;
}

void VOKAWrapperHostInterface::readInput(uint32_t stream, uint32_t size, uint32_t* count, char* buffer)
{
    *count = 0;
    if (stream != 0 || size == 0)
        return;
    if (std::fgets(buffer, static_cast<int>(std::min<uint32_t>(size, 0x7FFFFFFF)), stdin) == nullptr) {
        buffer[0] = '\0';
        return;
    }
    uint32_t const taken = static_cast<uint32_t>(std::strlen(buffer));
    *count = taken;
    if (taken < size && taken != 0) {
        buffer[taken - 1] = '\n';
        buffer[taken] = '\0';
    }
}

Plexon* VOKACallback::ObtainInterface(char const* name, uint32_t minRevision, uint32_t* actualRevision)
{
    if (name == nullptr || std::strcmp(name, VOKACallbackObj::IFNAME()) != 0 || minRevision != 0)
        return nullptr;
    if (actualRevision != nullptr)
        *actualRevision = 0;
    return this;
}

std::vector<VOKAParameterInfo_t> Plugin::parameterInfos()
{
    return {
        VOKAParameterInfo_t(0, "enable_remote_voka", VOKA_PARAM_BOOL, "Allow connections from remote hosts", 0, 0, 1, 0,
                            ""),
        VOKAParameterInfo_t(1, "listen_address", VOKA_PARAM_STRING,
                            "If enable_remote_voka is set, the network address the server listens on. The default "
                            "is 127.0.0.1",
                            0, 0, 0, 0, "127.0.0.1"),
        VOKAParameterInfo_t(2, "port", VOKA_PARAM_INT,
                            "If enable_remote_voka is set, the TCP port the server listens on. The default is 31627", 0,
                            1, 65535, 31627, ""),
        VOKAParameterInfo_t(3, "range", VOKA_PARAM_INT,
                            "If the requested port is not available, search for the next available port in the "
                            "range [port:port+range]. The default is zero, which means only try the requested port.",
                            0, 0, 100, 0, ""),
    };
}

Plugin::Plugin(char const* instanceName, uint32_t count, VOKAParameterValue_t const* values)
    : name_(instanceName != nullptr ? instanceName : "")
{
    for (uint32_t i = 0; values != nullptr && i < count; ++i) {
        VOKAParameterValue_t const& value = values[i];
        switch (value.parameterID) {
        case 0:
            remote_ = value.intValue != 0;
            break;
        case 1:
            listenAddress_ = value.stringValue;
            break;
        case 2:
            port_ = static_cast<int32_t>(value.intValue);
            break;
        case 3:
            range_ = static_cast<int32_t>(value.intValue);
            break;
        default:
            break;
        }
    }
}

Plugin::~Plugin() = default;

Plexon* Plugin::ObtainInterface(char const* name, uint32_t minRevision, uint32_t* actualRevision)
{
    if (name == nullptr)
        return nullptr;
    uint32_t revision = 0;
    if (std::strcmp(name, "PluginInstance0") == 0 && minRevision <= 1)
        revision = 1;
    else if (std::strcmp(name, Plexon::IFNAME()) != 0 || minRevision != 0)
        return nullptr;
    if (actualRevision != nullptr)
        *actualRevision = revision;
    return this;
}

VOKAReturn_t Plugin::fail(char const* message, std::string const& detail)
{
    // The error line names the instance without its type ("VOKAServer").
    size_t const dot = name_.find('.');
    std::string const shown = dot == std::string::npos ? name_ : name_.substr(dot + 1);
    std::fprintf(stderr, msg::kErrorLine, shown.c_str(), message, detail.c_str());
    return VOKA_STATUS_GeneralError;
}

VOKAReturn_t Plugin::RegisterSimulation(Plexon* simulationRegistry)
{
    using namespace VOKAIPCRemoteConnection_cpp;
    auto* components = simulationRegistry != nullptr
                           ? static_cast<zg::ComponentRegistry*>(
                                 simulationRegistry->ObtainInterface(zg::ComponentRegistry::IFNAME(), 0, nullptr))
                           : nullptr;
    if (components == nullptr)
        return fail(msg::kNoComponentRegistry);
    Plexon* component = components->findComponent(msg::kSimulationComponent);
    if (component == nullptr)
        return fail(msg::kNoSimulationComponent);
    auto* simulation = static_cast<VOKASimulation*>(component->ObtainInterface(VOKASimulation::IFNAME(), 0, nullptr));
    if (simulation == nullptr)
        return fail(msg::kNoSimulation);
    DefaultQEDIRegistry& registry = DefaultQEDIRegistry::instance();
    host_ = std::make_unique<HostInterface>();
    registry.setHostInterface(host_.get());

    std::vector<VOKATargetInfo_t> infos;
    std::vector<VOKATargetInfo_t> batch(kInfosPerCall);
    for (;;) {
        uint32_t actual = 0;
        VOKAReturn_t const rc =
            simulation->GetTargetInfos(static_cast<uint32_t>(infos.size()), kInfosPerCall, batch.data(), &actual);
        if (rc == VOKA_STATUS_IllegalArgument && !infos.empty())
            break;
        if (rc != VOKA_STATUS_OK)
            return fail(msg::kNoTargetInfos);
        actual = std::min(actual, kInfosPerCall);
        infos.insert(infos.end(), batch.begin(), batch.begin() + actual);
        if (actual < kInfosPerCall)
            break;
    }

    bool const logging = VLMEnvironmentVariables::is_env_present("ZG_ENABLE_VOKA_LOG");
    for (VOKATargetInfo_t const& info : infos) {
        host_->store(info);
        VOKA* target = simulation->GetTarget(info.id);
        if (target != nullptr)
            target = static_cast<VOKA*>(target->ObtainInterface(VOKA::IFNAME(), 0, nullptr));
        if (target == nullptr)
            return fail(msg::kNoTargetVOKA, std::to_string(info.id));
        if (logging) {
            VOKA2Logger::VOKALoggerSet* loggers = VOKA2Logger::VOKALoggerSet::shared();
            if (loggers == nullptr) {
                if (!ownLoggers_)
                    ownLoggers_ = std::make_unique<VOKA2Logger::VOKALoggerSet>();
                loggers = ownLoggers_.get();
            }
            target = loggers->logged(target, info.instanceName);
        }
        callbacks_.push_back(std::make_unique<VOKACallback>());
        uint8_t const none[VOKA_CB_Last] = {};
        VOKAReturn_t const added = target->VOKAXfaceAddCallback(callbacks_.back().get(), none);
        if (added != VOKA_STATUS_OK && added != VOKA_STATUS_CmdNotSupported)
            return fail(msg::kNoTargetCallback, std::to_string(info.id));
        entries_.push_back(std::make_unique<VOKAWrapperHostInterface>(target));
        registry.registerTarget(info.instanceName, entries_.back().get(), info.targetName);
    }

    component = components->findComponent(msg::kSimulationComponent);
    if (component == nullptr)
        return fail(msg::kNoBrokerComponent);
    auto* broker = static_cast<VOKABroker*>(component->ObtainInterface(VOKABroker::IFNAME(), 0, nullptr));
    if (broker == nullptr)
        return fail(msg::kNoBroker);
    registry.setBroker(broker);

    std::string const address = remote_ ? listenAddress_ : std::string(msg::kLoopback);
    int const first = remote_ ? port_ : kLocalFirstPort;
    int const last = remote_ ? port_ + range_ : kLocalLastPort;
    uint32_t const port = registry.listen(address, first, last);
    if (port == 0xFFFFFFFF) {
        std::string const why = msg::kBindReasonSeparator + registry.listenFailure();
        if (remote_)
            return fail(msg::kBindSpecified, std::to_string(port_) + ")" + why);
        return fail(msg::kBindAny, why);
    }
    listeningPort_ = static_cast<int32_t>(port);
    registry.enableConnections();
    return VOKA_STATUS_OK;
}

void Plugin::Release()
{
    if (listeningPort_ != -1) {
        DefaultQEDIRegistry& registry = DefaultQEDIRegistry::instance();
        registry.notifySimShutdown();
        registry.killInterfaces(nullptr);
        registry.shutdown();
        registry.stop();
    }
    DefaultQEDIRegistry::destroy();
    callbacks_.clear();
    entries_.clear();
    host_.reset();
    delete this;
}

}  // namespace VOKAIPCRemoteConnection
