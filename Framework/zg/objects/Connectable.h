#ifndef FRAMEWORK_ZG_OBJECTS_CONNECTABLE_H
#define FRAMEWORK_ZG_OBJECTS_CONNECTABLE_H

#include "Framework/zg/objects/Node.h"

#include <string>

namespace zg {

class Port;
class PeerConnectorBase;
class DirectedConnectorBase;

/// Travels down through one connection request (port to port, then behaviour
/// to behaviour). It is the place where a connection observer would ride; the
/// system installs none, so every connection carries an empty context.
class ConnectionContext
{};

/// Anything that can be connected: ports and behaviour connectors. Connecting,
/// disconnecting and cloning happen on the elaborating thread only.
class Connectable : public NodeImplWithBase<Node>
{
public:
    using NodeImplWithBase<Node>::NodeImplWithBase;

    /// Connects this object, as source, to a peer of the same kind. A port that
    /// cannot connect a behaviour ends the process; a connector returns false.
    /// Ports and connectors alike connect with an empty context.
    virtual bool connect(Connectable* peer) { return connectWithResult(peer, ConnectionContext()); }
    virtual bool connectWithResult(Connectable* peer, ConnectionContext const& context) = 0;
    virtual bool isCompatibleWith(Connectable const* peer) const = 0;
    /// Removes every link to the peer; returns false only for a peer of another kind.
    virtual bool disconnect(Connectable* peer) = 0;
    virtual void disconnectAll() = 0;
    /// Prints the state to standard output, for diagnostics.
    virtual void dump() const = 0;

    virtual Port* asPort() { return nullptr; }
    virtual Port const* asPort() const { return nullptr; }
    virtual PeerConnectorBase* asPeerConnector() { return nullptr; }
    virtual PeerConnectorBase const* asPeerConnector() const { return nullptr; }
    virtual DirectedConnectorBase* asDirectedConnector() { return nullptr; }
    virtual DirectedConnectorBase const* asDirectedConnector() const { return nullptr; }
    virtual Connectable* asOtherConnectable() { return nullptr; }
    virtual Connectable const* asOtherConnectable() const { return nullptr; }

    /// A new unconnected object of the same kind; the caller owns it.
    virtual Connectable* clone() const = 0;

    /// Forwarding of calls along a route that a connection observer supplies.
    /// Ports have no route and ignore both.
    virtual void bindForwarding() {}
    virtual void unbindForwarding() {}

protected:
    /// Ports carry their protocol's name here ("ORVAN::zg.Signal"); connectors
    /// leave it empty.
    std::string protocolName_;
};

}  // namespace zg

#endif
