#include "debug/voka_server/DefaultQEDIRegistry.h"

#include "Framework/zg/support/OSSocket.h"
#include "Framework/zg/support/VLMEnvironmentVariables.h"
#include "debug/voka_server/ConnServer.h"
#include "debug/voka_server/Messages.h"
#include "debug/voka_server/ServerDescription.h"
#include "debug/voka_server/VOKACallChannel.h"
#include "debug/voka_server/VOKAConnServer.h"
#include "debug/voka_server/VOKAHostInterface.h"
#include "debug/voka_server/VOKAMarshaller.h"
#include "debug/voka_server/VOKAServer.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace vexal {

namespace DefaultQEDIRegistry_cpp {

constexpr unsigned kShutdownUnitsMax = 10;
constexpr uint32_t kListenFailed = 0xFFFFFFFF;

std::atomic<uint32_t> portListened{0};
std::mutex instanceLock;
DefaultQEDIRegistry* current = nullptr;

}  // namespace DefaultQEDIRegistry_cpp

DefaultQEDIRegistry& DefaultQEDIRegistry::instance()
{
    using namespace DefaultQEDIRegistry_cpp;
    std::lock_guard<std::mutex> guard(instanceLock);
    if (current == nullptr)
        current = new DefaultQEDIRegistry();
    return *current;
}

void DefaultQEDIRegistry::destroy()
{
    using namespace DefaultQEDIRegistry_cpp;
    DefaultQEDIRegistry* gone = nullptr;
    {
        std::lock_guard<std::mutex> guard(instanceLock);
        gone = current;
        current = nullptr;
    }
    delete gone;
}

DefaultQEDIRegistry::DefaultQEDIRegistry() : fileName_(msg::kDescriptionFile)
{
    std::string value;
    if (VLMEnvironmentVariables::get_env_if_present("QEDISERVER_DEBUG", value, true))
        debug_ = static_cast<unsigned>(std::strtoul(value.c_str(), nullptr, 0));
    if (debug_ != 0)
        std::printf("%s", msg::kRegistryDebug);
}

DefaultQEDIRegistry::~DefaultQEDIRegistry()
{
    // Nothing can report from here: a stop whose messages cannot be made
    // still ends the servers.
    try {
        stop();
    } catch (...) {
    }
}

void DefaultQEDIRegistry::registerTarget(std::string const& instanceName, VOKAWrapperHostInterface* entry,
                                         std::string const& targetName)
{
    targets_[instanceName] = entry;
    targetNames_[instanceName] = targetName;
}

void DefaultQEDIRegistry::unregisterTarget(std::string const& instanceName)
{
    targets_.erase(instanceName);
    targetNames_.erase(instanceName);
}

VOKA* DefaultQEDIRegistry::getTargetVOKA(std::string const& instanceName)
{
    auto const found = targets_.find(instanceName);
    return found != targets_.end() && found->second != nullptr ? found->second->getVOKA() : nullptr;
}

std::string DefaultQEDIRegistry::getTargetName(std::string const& instanceName)
{
    auto const found = targetNames_.find(instanceName);
    return found != targetNames_.end() ? found->second : std::string();
}

void DefaultQEDIRegistry::createTargetServers()
{
    // A target binds also by the instance name it gives itself, which
    // carries the platform's name in front of the one listed; a name that
    // a target or the broker is registered under stays theirs, and of two
    // targets giving one name the first keeps it.
    std::set<std::string> taken{msg::kBrokerService};
    for (auto const& listed : targets_)
        taken.insert(listed.first);
    std::vector<std::pair<std::string, VOKAServer*>> ownNames;
    for (auto const& [instanceName, entry] : targets_) {
        std::string const targetName = getTargetName(instanceName);
        servers_.push_back(std::make_unique<VOKAServer>(&frontEnd_->callReceiver(), sender_.get()));
        VOKAServer* server = servers_.back().get();
        server->setHostInterface(host_);
        entry->setServer(server);
        server->connectToTarget(entry->getVOKA(), entry);
        entries_.push_back(entry);
        if (transport_)
            transport_->registerService(instanceName, server);
        if (connServer_ && description_)
            description_->addTarget(TargetEntry{targetName, instanceName, msg::kEntryPort});
        VOKATargetInfo_t own;
        if (entry->getVOKA()->VOKAGetTargetInfo(&own) == VOKA_STATUS_OK) {
            std::string ownName(own.instanceName, strnlen(own.instanceName, sizeof own.instanceName));
            if (!ownName.empty() && taken.insert(ownName).second)
                ownNames.emplace_back(std::move(ownName), server);
        }
    }
    if (transport_) {
        for (auto const& [name, server] : ownNames)
            transport_->registerService(name, server);
    }
}

uint32_t DefaultQEDIRegistry::listen(std::string const& address, int startPort, int endPort)
{
    using namespace DefaultQEDIRegistry_cpp;
    description_ = std::make_unique<ServerDescription>(fileName_);
    connServer_ = std::make_unique<VOKAConnServer>(description_.get(), this);
    marshaller_ = std::make_unique<VOKAMarshaller>();
    std::string timeout;
    timeoutMs_ = 5000;
    // A value that is no number waits 0 ms.
    if (VLMEnvironmentVariables::get_env_if_present("SERVER_VOKA_TIMEOUT", timeout, true))
        timeoutMs_ = static_cast<int>(std::strtol(timeout.c_str(), nullptr, 10));
    sender_ = std::make_unique<VOKACallSender>(timeoutMs_, marshaller_.get());
    frontEnd_ = std::make_unique<VOKAFrontEndCallReceiver>(host_);
    connectionCB_ = std::make_unique<VOKAConnectionCB>(sender_.get(), frontEnd_.get(), marshaller_.get());
    transport_ = std::make_unique<ConnServer>();
    transport_->initialize(address, startPort, endPort, connectionCB_.get());
    transport_->setConnectionRequests(connServer_.get());
    if (broker_ != nullptr) {
        brokerServer_ = std::make_unique<VOKAServer>(&frontEnd_->callReceiver(), sender_.get());
        brokerServer_->setHostInterface(host_);
        transport_->registerService(msg::kBrokerService, brokerServer_.get());
        brokerServer_->setBroker(broker_);
    }
    createTargetServers();
    listenFailure_.clear();
    if (!transport_->start()) {
        listenFailure_ = transport_->startFailure();
        return kListenFailed;
    }
    uint32_t const port = static_cast<uint32_t>(transport_->port());
    portListened.store(port);
    std::string print;
    if (VLMEnvironmentVariables::get_env_if_present("SERVER_VOKA_PRINT_PORT", print, true) || debug_ != 0) {
        std::fflush(stdout);
        std::printf(msg::kListeningPort, static_cast<int>(port));
        std::fflush(stdout);
    }
    // Never silent, with or without the port line: whoever reaches this
    // address can drive the simulation.
    os_ipv4_address const listened = transport_->listenedAddress();
    if (!os_ipv4_is_loopback(listened)) {
        std::uint8_t const* const a = listened.bytes;
        if ((a[0] | a[1] | a[2] | a[3]) == 0)
            std::fprintf(stderr, msg::kListensEverywhere, static_cast<int>(port));
        else
            std::fprintf(stderr, msg::kListensBeyondLoopback, unsigned{a[0]}, unsigned{a[1]}, unsigned{a[2]},
                         unsigned{a[3]}, static_cast<int>(port));
        std::fflush(stderr);
    }
    return port;
}

void DefaultQEDIRegistry::stop()
{
    if (transport_)
        transport_->stop();
    brokerServer_.reset();
    for (auto& server : servers_) {
        server->disconnectFromTarget();
        server.reset();
    }
    servers_.clear();
    entries_.clear();
    transport_.reset();
    connServer_.reset();
    connectionCB_.reset();
    frontEnd_.reset();
    sender_.reset();
    marshaller_.reset();
    if (description_) {
        description_.reset();
        ServerDescription(fileName_).removeFile();
    }
}

void DefaultQEDIRegistry::enableConnections()
{
    if (transport_)
        transport_->setAccepting(true);
}

void DefaultQEDIRegistry::waitForShutdown()
{
    std::unique_lock<std::mutex> guard(shutdownLock_);
    shutdownWake_.wait(guard, [this] { return shutdownUnits_ > 0; });
    --shutdownUnits_;
}

void DefaultQEDIRegistry::shutdown()
{
    killInterfaces(nullptr);
    if (transport_)
        transport_->disableConnections();
    std::lock_guard<std::mutex> guard(shutdownLock_);
    if (shutdownUnits_ < DefaultQEDIRegistry_cpp::kShutdownUnitsMax)
        ++shutdownUnits_;
    shutdownWake_.notify_one();
}

void DefaultQEDIRegistry::killInterfaces(VOKAServer* spare)
{
    for (auto const& server : servers_) {
        if (server.get() != spare)
            server->killInterface();
    }
}

void DefaultQEDIRegistry::notifySimShutdown()
{
    if (brokerServer_)
        brokerServer_->simShutdown();
}

void DefaultQEDIRegistry::disconnectTargets()
{
    for (auto const& server : servers_)
        server->disconnectFromTarget();
}

void DefaultQEDIRegistry::outputText(char const* text, VOKAServer* server)
{
    if (server == nullptr) {
        std::string const copy(text);
        for (auto const& each : servers_) {
            uint32_t actual = 0;
            each->appliOutput(1, static_cast<uint32_t>(copy.size()), &actual, copy.c_str());
        }
        return;
    }
    size_t position = 0;
    bool found = false;
    for (size_t i = 0; i < servers_.size(); ++i) {
        if (servers_[i].get() == server) {
            position = i;
            found = true;
            break;
        }
    }
    if (!found)
        std::printf("%s", msg::kWrapperNotFound);
    if (position < entries_.size())
        entries_[position]->outputText(text);
}

uint32_t DefaultQEDIRegistry::listeningPort() const
{
    return DefaultQEDIRegistry_cpp::portListened.load();
}

std::vector<VOKAServer*> DefaultQEDIRegistry::targetServers() const
{
    std::vector<VOKAServer*> all;
    for (auto const& server : servers_)
        all.push_back(server.get());
    return all;
}

}  // namespace vexal
