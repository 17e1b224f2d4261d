#include "Framework/zg/objects/DirectedConnectorBase.h"

#include "Framework/zg/objects/Messages.h"

#include <cstdio>
#include <typeinfo>

namespace zg {

DirectedConnectorBase::DirectedConnectorBase(Direction direction) : InvokeBase(this), direction_(direction) {}

DirectedConnectorBase::~DirectedConnectorBase()
{
    removeAllLinks();
}

bool DirectedConnectorBase::connectWithResult(Connectable* peer, ConnectionContext const&)
{
    DirectedConnectorBase* target = peer != nullptr ? peer->asDirectedConnector() : nullptr;
    if (target == nullptr || !isCompatibleWith(peer))
        return false;
    targets_.push_back(target);
    target->sources_.push_back(this);
    DirectedConnectorBase* gatherer = gathersFromTargets() ? this : target;
    if (!gatherer->local_)
        gatherer->invalidate();
    return true;
}

bool DirectedConnectorBase::isCompatibleWith(Connectable const* peer) const
{
    DirectedConnectorBase const* other = peer != nullptr ? peer->asDirectedConnector() : nullptr;
    return other != nullptr && typeid(*this) == typeid(*other) && other->direction_ == direction_;
}

bool DirectedConnectorBase::disconnect(Connectable* peer)
{
    DirectedConnectorBase* target = peer != nullptr ? peer->asDirectedConnector() : nullptr;
    if (target == nullptr)
        return false;
    removeLinks(targets_, target);
    removeLinks(target->sources_, this);
    DirectedConnectorBase* gatherer = gathersFromTargets() ? this : target;
    if (!gatherer->local_)
        gatherer->invalidate();
    return true;
}

void DirectedConnectorBase::disconnectAll()
{
    removeAllLinks();
    if (!local_)
        invalidate();
}

void DirectedConnectorBase::removeAllLinks()
{
    // Unlink completely before invalidating, so that no invalidation can come
    // back to this connector (it may be under destruction), and do not follow a
    // link to itself: disconnectAll invalidates this connector on its own.
    std::vector<DirectedConnectorBase*> sources;
    std::vector<DirectedConnectorBase*> targets;
    sources.swap(sources_);
    targets.swap(targets_);
    for (DirectedConnectorBase* source : sources)
        removeLinks(source->targets_, this);
    for (DirectedConnectorBase* target : targets)
        removeLinks(target->sources_, this);
    for (DirectedConnectorBase* source : sources) {
        if (direction_ == Slave && source != this && !source->local_)
            source->invalidate();
    }
    for (DirectedConnectorBase* target : targets) {
        if (direction_ == Master && target != this && !target->local_)
            target->invalidate();
    }
}

void DirectedConnectorBase::addBinding(Binding const& binding)
{
    ownBindings_.normal.push_back(binding);
    invalidate();
}

void DirectedConnectorBase::removeBinding(Binding const& binding)
{
    removeFirstBinding(ownBindings_.normal, binding);
    invalidate();
}

void DirectedConnectorBase::addSecondaryBinding(Binding const& binding)
{
    ownBindings_.callId.push_back(binding);
    invalidate();
}

void DirectedConnectorBase::removeSecondaryBinding(Binding const& binding)
{
    removeFirstBinding(ownBindings_.callId, binding);
    invalidate();
}

BindingSet const* DirectedConnectorBase::getBindingSet()
{
    // A ring of links leads back here while gathering. Rings have no defined
    // meaning; answering with nothing ends the walk instead of recursing forever.
    static BindingSet const noBindings;
    if (gathering_)
        return &noBindings;
    if (valid_)
        return &gatheredBindings_;
    gatheredBindings_.clear();
    gatheredBindings_.append(ownBindings_);
    if (!local_) {
        gathering_ = true;
        for (DirectedConnectorBase* other : gathersFromTargets() ? targets_ : sources_) {
            if (BindingSet const* set = other->getBindingSet())
                gatheredBindings_.append(*set);
        }
        gathering_ = false;
    }
    valid_ = true;
    return &gatheredBindings_;
}

void DirectedConnectorBase::invalidate()
{
    if (!valid_)
        return;
    valid_ = false;
    for (DirectedConnectorBase* other : gathersFromTargets() ? sources_ : targets_) {
        if (!other->local_)
            other->invalidate();
    }
    resetInvokeThunk();
}

bool DirectedConnectorBase::isUnbound()
{
    BindingSet const* set = getBindingSet();
    return (set == nullptr || set->empty()) && defaultBindings_.empty();
}

void DirectedConnectorBase::setLocal(bool local)
{
    local_ = local;
    invalidate();
}

void DirectedConnectorBase::dump() const
{
    std::printf(direction_ == Master ? msg::kMasterConnectorDump : msg::kSlaveConnectorDump,
                getHierarchicalName().c_str(), addressText(dynamic_cast<void const*>(this)).c_str(),
                local_ ? msg::kLocal : msg::kNotLocal);
    std::printf(msg::kConnectedToSlaves, targets_.size());
    dumpLinks(targets_);
    std::printf(msg::kConnectedFromMasters, sources_.size());
    dumpLinks(sources_);
    std::printf(msg::kActiveBehaviourList, addressText(cachedBindingSet_).c_str());
    if (cachedBindingSet_ != nullptr)
        std::printf(msg::kActiveBehaviourCounts, cachedBindingSet_->normal.size(), cachedBindingSet_->callId.size());
    else
        std::fputs(msg::kNoBehaviours, stdout);
    std::printf(msg::kPrecallBindings, ownBindings_.normal.size());
}

}  // namespace zg
