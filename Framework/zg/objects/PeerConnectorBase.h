#ifndef FRAMEWORK_ZG_OBJECTS_PEERCONNECTORBASE_H
#define FRAMEWORK_ZG_OBJECTS_PEERCONNECTORBASE_H

#include "Framework/zg/objects/ConnectorBase.h"
#include "Framework/zg/objects/InvokeBase.h"

#include <vector>

namespace zg {

/// A behaviour that every side of a protocol may both implement and call.
/// Peer connectors linked directly or through others form one group; a call
/// on any member reaches every implementation bound on any member, the
/// caller's own included. The group is made on the first call after a change
/// and dissolved by any change to a member's links or bindings.
class PeerConnectorBase : public virtual ConnectorBase, public InvokeBase
{
public:
    /// The members of a linked set and the bindings they share, built on demand.
    struct Group
    {
        std::vector<PeerConnectorBase*> members;
        BindingSet bindings;
        bool valid = false;
    };

    PeerConnectorBase();
    ~PeerConnectorBase() override;

    /// Links this connector with a peer connector of the same class. Linking
    /// twice makes two links.
    bool connectWithResult(Connectable* peer, ConnectionContext const& context) override;
    bool isCompatibleWith(Connectable const* peer) const override;
    bool disconnect(Connectable* peer) override;
    void disconnectAll() override;
    void dump() const override;
    PeerConnectorBase* asPeerConnector() override { return this; }
    PeerConnectorBase const* asPeerConnector() const override { return this; }

    void addBinding(Binding const& binding) override;
    void removeBinding(Binding const& binding) override;
    void addSecondaryBinding(Binding const& binding) override;
    void removeSecondaryBinding(Binding const& binding) override;
    BindingSet const* getBindingSet() override;

    std::vector<PeerConnectorBase*> const& getPeers() const { return peers_; }
    Group const* getGroup() const { return group_; }

private:
    void join(Group* group);
    /// Every member leaves the group, which is freed; without a group only
    /// this connector's thunk is reset. A connector being destroyed must not
    /// reset its own thunk, which is gone by then.
    void dissolveGroup(bool resetSelf = true);
    void removeAllPeers(bool resetSelf);

    std::vector<PeerConnectorBase*> peers_;
    Group* group_ = nullptr;
};

}  // namespace zg

#endif
