#ifndef FRAMEWORK_ZG_OBJECTS_CONNECTORBASE_H
#define FRAMEWORK_ZG_OBJECTS_CONNECTORBASE_H

#include "Framework/zg/objects/Binding.h"
#include "Framework/zg/objects/Connectable.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace zg {

/// The part every behaviour connector shares, whatever its signature and kind:
/// the bindings made on it, its default bindings, the binding set its current
/// call thunk was chosen from, and its call ids. Directed and peer connectors
/// derive from it virtually, together with the signature-specific part.
/// Bindings and links change on one thread while no other thread uses the
/// connector; the signature-specific part says which calls other threads may
/// make between changes.
class ConnectorBase : public Connectable
{
public:
    ConnectorBase();
    ~ConnectorBase() override;
    ConnectorBase(ConnectorBase const&) = delete;
    ConnectorBase& operator=(ConnectorBase const&) = delete;

    /// A normal binding was made on this connector.
    virtual void addBinding(Binding const& binding) = 0;
    virtual void removeBinding(Binding const& binding) = 0;
    /// A call-id binding was made on this connector.
    virtual void addSecondaryBinding(Binding const& binding) = 0;
    virtual void removeSecondaryBinding(Binding const& binding) = 0;
    /// Drops the chosen thunk; the next call chooses again.
    virtual void resetInvokeThunk() = 0;
    /// Everything a call on this connector reaches, rebuilt when stale. The set
    /// stays owned by the connector (or its peer group).
    virtual BindingSet const* getBindingSet() = 0;

    /// Binds an implementation. The function must have this connector's
    /// signature; the typed helpers of the connector templates ensure that.
    void bindImplementation(Binding const& binding);
    /// Removes the first equal implementation binding; nothing when there is none.
    void unbindImplementation(Binding const& binding);
    /// Binds an implementation that also receives the call id.
    void bindForwarder(Binding const& binding);
    void unbindForwarder(Binding const& binding);
    /// Takes ownership of the object and binds its (context, function) pair.
    void bindBehaviourObject(std::unique_ptr<BehaviourObject> object);
    /// Unbinds and frees the first owned object whose identity words equal the
    /// key's; nothing when there is none.
    void unbindBehaviourObject(BehaviourObject const& key);
    /// Bindings called only when nothing else is reachable (for example a port
    /// class's default behaviour).
    void addDefaultBinding(Binding const& binding);

    /// True while a multicast of this connector runs.
    bool isCalling() const { return calling_; }
    BindingSet const& getLocalBindings() const { return localBindings_; }
    BindingSet const& getDefaultBindings() const { return defaultBindings_; }
    /// The set the current thunk was chosen from; null until a call chose one.
    BindingSet const* getCachedBindingSet() const { return cachedBindingSet_; }
    CallId const& getCurrentCallId() const { return currentCallId_; }
    CallId const& getNextCallId() const { return nextCallId_; }

protected:
    /// Serialises the choice of call thunks, and with it the gathering of
    /// binding sets that the choice does, across every connector of the
    /// process. Held only while choosing, never while an implementation runs.
    static std::mutex& resolutionLock();

    /// Address text for dumps; "0x0" for null.
    static std::string addressText(void const* address);

    /// Removes every entry of the connector from a list of links (targets,
    /// sources or peers).
    template <class Connector>
    static void removeLinks(std::vector<Connector*>& links, Connector const* connector)
    {
        links.erase(std::remove(links.begin(), links.end(), connector), links.end());
    }
    /// The list part of a connector dump: ": ", a line end and one indented
    /// line per linked connector, or a line end alone when there is none.
    template <class Connector>
    static void dumpLinks(std::vector<Connector*> const& links)
    {
        dumpLinksStart(links.empty());
        for (Connector const* link : links)
            dumpLinkItem(*link);
    }
    static void dumpLinksStart(bool empty);
    /// One indented line with the connector's hierarchical name.
    static void dumpLinkItem(Node const& link);

    BindingSet const* cachedBindingSet_ = nullptr;
    bool calling_ = false;
    BindingSet localBindings_;
    std::vector<std::unique_ptr<BehaviourObject>> ownedObjects_;
    BindingSet defaultBindings_;
    CallId currentCallId_;
    CallId nextCallId_;
};

}  // namespace zg

#endif
