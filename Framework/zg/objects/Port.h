#ifndef FRAMEWORK_ZG_OBJECTS_PORT_H
#define FRAMEWORK_ZG_OBJECTS_PORT_H

#include "Framework/zg/objects/Connectable.h"
#include "Framework/zg/objects/InvokeBase.h"

#include <string>
#include <vector>

namespace zg {

/// A named, typed set of behaviours, each a connector standing for one method
/// of the port's protocol. Connecting two ports links their behaviours pairwise
/// by name. Built, connected and destroyed on the elaborating thread.
class Port : public Connectable, public InvokeBase
{
public:
    struct Behaviour
    {
        std::string name;
        Connectable* connector;
    };

    Port();
    ~Port() override;
    Port(Port const&) = delete;
    Port& operator=(Port const&) = delete;

    bool connectWithResult(Connectable* peer, ConnectionContext const& context) override;
    /// True when every behaviour of this port has a compatible same-named
    /// behaviour on the peer; behaviours only the peer has do not matter.
    bool isCompatibleWith(Connectable const* peer) const override;
    bool disconnect(Connectable* peer) override;
    void disconnectAll() override;
    void dump() const override;
    Port* asPort() override { return this; }
    Port const* asPort() const override { return this; }
    /// A new unconnected port with clones of every behaviour, which it owns.
    Connectable* clone() const override;

    /// Appends a behaviour, renames the connector after it and becomes its
    /// parent. The connector is not owned unless the port owns its behaviours.
    /// Protocol ports call it once per method, in the protocol's method order.
    void addBehaviour(std::string const& name, Connectable* connector);
    /// The first behaviour of that name, or null.
    Connectable* findBehaviour(std::string const& name) const;
    std::vector<Behaviour> const& getBehaviours() const { return behaviours_; }

    /// Sets the protocol name when it is a valid one ("ORVAN::zg.Signal");
    /// otherwise leaves it as it was. Returns whether it was set.
    bool setProtocolName(std::string const& name);
    std::string const& getProtocolName() const { return protocolName_; }

    /// Links every behaviour of this port, as source, to the same-named
    /// behaviour of the peer; behaviours the peer lacks are skipped. A pair that
    /// cannot be linked is a wiring fault: the process reports it and exits
    /// with status 1. Returns true.
    bool connectTo(Port* peer, ConnectionContext const& context);
    /// connectTo with an empty context, as static wiring uses it.
    static bool connectToWithResult(Port* port, Port* peer);
    /// Unlinks every behaviour of this port from the same-named behaviour of the peer.
    bool disconnectFrom(Port* peer);

    void setOwnsBehaviours(bool owns) { ownsBehaviours_ = owns; }
    bool getOwnsBehaviours() const { return ownsBehaviours_; }

    /// The process-wide port that refuses every connection; component port
    /// lookup hands it out for names that are not published. Never null. Made
    /// when the library is loaded, never destroyed (NullPort.cpp). Any thread.
    static Port* nullPort();

private:
    [[noreturn]] static void reportConnectFailure(std::string const& behaviour, Connectable const* source,
                                                  Connectable const* target);

    std::vector<Behaviour> behaviours_;
    bool ownsBehaviours_ = false;
};

}  // namespace zg

#endif
