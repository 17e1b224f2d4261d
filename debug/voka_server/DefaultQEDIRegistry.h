#ifndef DEBUG_VOKA_SERVER_DEFAULTQEDIREGISTRY_H
#define DEBUG_VOKA_SERVER_DEFAULTQEDIREGISTRY_H

#include "debug/voka_server/QEDIRegistry.h"

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>

namespace vexal {

class ConnServer;
class ServerDescription;
class VOKACallSender;
class VOKAConnServer;
class VOKAConnectionCB;
class VOKAFrontEndCallReceiver;
class VOKAMarshaller;

/// The process-wide registry: made on first use, deleted by the plug-in's
/// release. Filled and started on the thread that registers the plug-in,
/// before connections are accepted; read by the receiver thread while
/// serving; changed again only after shutdown disabled connections.
class DefaultQEDIRegistry : public QEDIRegistry
{
public:
    static DefaultQEDIRegistry& instance();
    /// Deletes the process-wide registry, if any (the next instance() makes
    /// a fresh one).
    static void destroy();

    DefaultQEDIRegistry();
    ~DefaultQEDIRegistry() override;
    DefaultQEDIRegistry(DefaultQEDIRegistry const&) = delete;
    DefaultQEDIRegistry& operator=(DefaultQEDIRegistry const&) = delete;

    void setBroker(VOKABroker* broker) override { broker_ = broker; }
    VOKABroker* getBroker() override { return broker_; }
    void registerTarget(std::string const& instanceName, VOKAWrapperHostInterface* entry,
                        std::string const& targetName) override;
    void unregisterTarget(std::string const& instanceName) override;
    VOKA* getTargetVOKA(std::string const& instanceName) override;
    std::string getTargetName(std::string const& instanceName) override;
    void createTargetServers() override;
    uint32_t listen(std::string const& address, int startPort, int endPort) override;
    void stop() override;
    void enableConnections() override;
    void waitForShutdown() override;
    void shutdown() override;
    void killInterfaces(VOKAServer* spare) override;
    void notifySimShutdown() override;
    void disconnectTargets() override;
    void setHostInterface(VOKAHostInterface* host) override { host_ = host; }
    VOKAHostInterface* getHostInterface() override { return host_; }
    std::vector<VOKAWrapperHostInterface*> const& getTargetEntries() override { return entries_; }
    void outputText(char const* text, VOKAServer* server) override;
    uint32_t listeningPort() const override;
    /// Why the last listen failed ("every port from 7000 to 7063 is in
    /// use"...); empty after one that succeeded.
    std::string const& listenFailure() const { return listenFailure_; }

    /// The call sender's time-out in ms, as listen read it.
    int callTimeoutMs() const { return timeoutMs_; }
    std::vector<VOKAServer*> targetServers() const;
    VOKAServer* brokerServer() const { return brokerServer_.get(); }

private:
    VOKABroker* broker_ = nullptr;
    std::unique_ptr<VOKAServer> brokerServer_;
    std::map<std::string, VOKAWrapperHostInterface*> targets_;
    std::map<std::string, std::string> targetNames_;
    std::vector<VOKAWrapperHostInterface*> entries_;
    std::vector<std::unique_ptr<VOKAServer>> servers_;
    std::string fileName_;
    std::string listenFailure_;
    VOKAHostInterface* host_ = nullptr;
    std::unique_ptr<VOKAMarshaller> marshaller_;
    std::unique_ptr<VOKACallSender> sender_;
    std::unique_ptr<VOKAFrontEndCallReceiver> frontEnd_;
    std::unique_ptr<VOKAConnectionCB> connectionCB_;
    std::unique_ptr<ServerDescription> description_;
    std::unique_ptr<VOKAConnServer> connServer_;
    std::unique_ptr<ConnServer> transport_;
    int timeoutMs_ = 5000;
    unsigned debug_ = 0;
    std::mutex shutdownLock_;
    std::condition_variable shutdownWake_;
    unsigned shutdownUnits_ = 0;
};

}  // namespace vexal

#endif
