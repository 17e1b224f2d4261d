#ifndef DEBUG_VOKA_SERVER_CONNSERVER_H
#define DEBUG_VOKA_SERVER_CONNSERVER_H

#include "Framework/zg/support/OSSocket.h"
#include "debug/voka_server/IChannel.h"
#include "debug/voka_server/VOKAWire.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vexal {

class IConnectionCB;
class IPCReceiver;
class IRequestServer;

/// Answers the connection-level requests (first word 0) of unbound
/// channels; the reply is sent as one frame, nothing when it is empty.
class IConnectionRequests
{
public:
    virtual ~IConnectionRequests() = default;
    virtual WireBytes handleConnectionRequest(IChannel* channel, uint8_t const* message, uint32_t size) = 0;
};

/// The connection server: owns the listener and the receiver, binds each
/// channel to the request server it names ([7, name] answered [7, 0]), passes
/// connection requests on, and routes the packets of bound channels to the
/// connection callback. A message too short for the words it needs is
/// ignored on an unbound channel (and dropped by the callback on a bound one).
class ConnServer : public IUpdateConnectionCB, public IReceiveMessageCB
{
public:
    ConnServer();
    ~ConnServer() override;

    /// Stores the settings; reads VOKA_COMM_LOG (0 to 3) into the log level.
    bool initialize(std::string const& listenAddress, int startPort, int endPort, IConnectionCB* connectionCB);
    /// Enters or replaces the server bound by name. Before start.
    void registerService(std::string const& name, IRequestServer* server);
    void setConnectionRequests(IConnectionRequests* requests) { requests_ = requests; }
    /// Frame and send-queue stall time of the receiver; before start.
    void setStallTimeoutMs(unsigned ms) { stallTimeoutMs_ = ms; }

    /// False when the server could not start; startFailure() then says why.
    bool start();
    bool stop();
    /// Why the last start failed ("every port from 7000 to 7063 is in use"...).
    std::string const& startFailure() const { return startFailure_; }
    /// New connections wait until setAccepting(true).
    void setAccepting(bool accepting);
    void disableConnections() { setAccepting(false); }
    int port() const;
    /// The address listened on since the last start that succeeded.
    os_ipv4_address listenedAddress() const { return listenedAddress_; }
    IPCReceiver* receiver() { return receiver_.get(); }

    void onMessage(IChannel* channel, MessageBuffer& message) override;
    void onConnect(IChannel* channel) override;
    void onDisconnect(IChannel* channel) override;

private:
    std::map<std::string, IRequestServer*> services_;
    std::unique_ptr<IPCReceiver> receiver_;
    std::string m_listenAddress;
    int m_startPort = 0;
    int m_endPort = 0;
    IConnectionCB* connectionCB_ = nullptr;
    IConnectionRequests* requests_ = nullptr;
    unsigned stallTimeoutMs_;
    std::string startFailure_;
    os_ipv4_address listenedAddress_ = {{127, 0, 0, 1}};
};

}  // namespace vexal

#endif
