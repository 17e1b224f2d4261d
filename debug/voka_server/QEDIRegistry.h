#ifndef DEBUG_VOKA_SERVER_QEDIREGISTRY_H
#define DEBUG_VOKA_SERVER_QEDIREGISTRY_H

#include "Framework/zg/interfaces/VOKA.h"
#include "Framework/zg/interfaces/VOKASimulation.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vexal {

class VOKAHostInterface;
class VOKAServer;
class VOKAWrapperHostInterface;

/// The registry of the targets the remote server offers, and the object that
/// starts and stops the server. Slot order is the declaration order.
class QEDIRegistry
{
public:
    virtual ~QEDIRegistry() = default;
    virtual void setBroker(VOKABroker* broker) = 0;
    virtual VOKABroker* getBroker() = 0;
    virtual void registerTarget(std::string const& instanceName, VOKAWrapperHostInterface* entry,
                                std::string const& targetName) = 0;
    virtual void unregisterTarget(std::string const& instanceName) = 0;
    virtual VOKA* getTargetVOKA(std::string const& instanceName) = 0;
    virtual std::string getTargetName(std::string const& instanceName) = 0;
    virtual void createTargetServers() = 0;
    /// The port listened on, or 0xFFFFFFFF when the server could not start.
    virtual uint32_t listen(std::string const& address, int startPort, int endPort) = 0;
    virtual void stop() = 0;
    virtual void enableConnections() = 0;
    virtual void waitForShutdown() = 0;
    virtual void shutdown() = 0;
    virtual void killInterfaces(VOKAServer* spare) = 0;
    virtual void notifySimShutdown() = 0;
    virtual void disconnectTargets() = 0;
    virtual void setHostInterface(VOKAHostInterface* host) = 0;
    virtual VOKAHostInterface* getHostInterface() = 0;
    virtual std::vector<VOKAWrapperHostInterface*> const& getTargetEntries() = 0;
    virtual void outputText(char const* text, VOKAServer* server) = 0;
    /// The port of the last successful listen (process-wide), 0 before.
    virtual uint32_t listeningPort() const = 0;
};

}  // namespace vexal

#endif
