#ifndef FRAMEWORK_ZG_OBJECTS_DIRECTEDCONNECTORBASE_H
#define FRAMEWORK_ZG_OBJECTS_DIRECTEDCONNECTORBASE_H

#include "Framework/zg/objects/ConnectorBase.h"
#include "Framework/zg/objects/InvokeBase.h"

#include <cstdint>
#include <vector>

namespace zg {

/// A behaviour that one side of a protocol implements and the other calls.
/// A master connector stands for a behaviour the master side implements, a
/// slave connector for one the slave side implements; both ends of a link have
/// the same direction. A call on a slave connector reaches what its targets
/// bind, a call on a master connector what its sources bind, following chains
/// of links. The gathered set is cached and rebuilt lazily after a change.
class DirectedConnectorBase : public virtual ConnectorBase, public InvokeBase
{
public:
    enum Direction : std::uint32_t
    {
        Master = 0,
        Slave = 1
    };

    explicit DirectedConnectorBase(Direction direction);
    /// Removes every link; the connectors that gathered from this one rebuild.
    ~DirectedConnectorBase() override;

    /// Links this connector, as source, to a directed connector of the same
    /// class and direction. Linking twice makes two links.
    bool connectWithResult(Connectable* peer, ConnectionContext const& context) override;
    bool isCompatibleWith(Connectable const* peer) const override;
    bool disconnect(Connectable* peer) override;
    void disconnectAll() override;
    void dump() const override;
    DirectedConnectorBase* asDirectedConnector() override { return this; }
    DirectedConnectorBase const* asDirectedConnector() const override { return this; }

    void addBinding(Binding const& binding) override;
    void removeBinding(Binding const& binding) override;
    void addSecondaryBinding(Binding const& binding) override;
    void removeSecondaryBinding(Binding const& binding) override;
    BindingSet const* getBindingSet() override;

    /// True when a call would reach nothing but the undefined behaviour: no
    /// binding is reachable and there is no default binding.
    bool isUnbound();
    /// A local connector calls only its own bindings, whatever it is linked to.
    void setLocal(bool local);
    bool isLocal() const { return local_; }
    /// Marks the gathered set stale, and with it every connector gathering
    /// from this one. Stops at connectors already stale.
    void invalidate();

    Direction getDirection() const { return direction_; }
    std::vector<DirectedConnectorBase*> const& getTargets() const { return targets_; }
    std::vector<DirectedConnectorBase*> const& getSources() const { return sources_; }
    BindingSet const& getOwnBindings() const { return ownBindings_; }

private:
    /// Slave connectors gather from their targets, master connectors from their sources.
    bool gathersFromTargets() const { return direction_ == Slave; }
    void removeAllLinks();

    std::vector<DirectedConnectorBase*> targets_;
    std::vector<DirectedConnectorBase*> sources_;
    Direction direction_;
    bool local_ = false;
    BindingSet ownBindings_;
    BindingSet gatheredBindings_;
    bool valid_ = true;
    bool gathering_ = false;
};

}  // namespace zg

#endif
