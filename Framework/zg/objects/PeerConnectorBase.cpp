/*
 * Links peer connectors to each other and merges the bindings of a linked set into one shared list
 * on demand. Every link is stored on both sides, so two connected objects name each other in
 * peers_. getBindingSet has join walk those links, collects the reachable connectors in a
 * heap-allocated Group and fills its binding set, which later calls reuse. A change of links or
 * bindings deletes that group and resets its members' thunks, so the next lookup gathers
 * everything again.
 */
#include "Framework/zg/objects/PeerConnectorBase.h"

#include "Framework/zg/objects/Messages.h"

#include <cassert>
#include <cstdio>
#include <typeinfo>

namespace zg {

PeerConnectorBase::PeerConnectorBase() : InvokeBase(this) {}

PeerConnectorBase::~PeerConnectorBase()
{
    // Peers hold raw pointers back to this object, so their entries must go before its memory
    // does.
    removeAllPeers(false);
}

bool PeerConnectorBase::connectWithResult(Connectable* peer, ConnectionContext const&)
{
    PeerConnectorBase* other = peer != nullptr ? peer->asPeerConnector() : nullptr;
    if (other == nullptr || !isCompatibleWith(peer))
        return false;
    // Both groups go before the link is made, because join asserts that a linked peer is in no
    // other group. With A-B and C-D grouped, linking B to C frees both groups, and the next lookup
    // on A gathers A, B, C, D.
    dissolveGroup();
    other->dissolveGroup();
    peers_.push_back(other);
    other->peers_.push_back(this);
    return true;
}

bool PeerConnectorBase::isCompatibleWith(Connectable const* peer) const
{
    PeerConnectorBase const* other = peer != nullptr ? peer->asPeerConnector() : nullptr;
    // The dynamic classes must be identical: a PeerConnector<void()> does not match a
    // BasicPeerConnector<void()>, although it derives from it.
    return other != nullptr && typeid(*this) == typeid(*other);
}

bool PeerConnectorBase::disconnect(Connectable* peer)
{
    PeerConnectorBase* other = peer != nullptr ? peer->asPeerConnector() : nullptr;
    if (other == nullptr)
        return false;
    dissolveGroup();
    // If both sides shared a group, the call above has already freed it and this one only resets
    // the thunk of the other side.
    other->dissolveGroup();
    removeLinks(peers_, other);
    removeLinks(other->peers_, this);
    return true;
}

void PeerConnectorBase::disconnectAll()
{
    removeAllPeers(true);
}

void PeerConnectorBase::removeAllPeers(bool resetSelf)
{
    dissolveGroup(resetSelf);
    std::vector<PeerConnectorBase*> peers;
    peers.swap(peers_);
    for (PeerConnectorBase* other : peers) {
        // A link to itself is gone with the swap; following it would reset
        // this connector's thunk, which a connector being destroyed no longer has.
        if (other == this)
            continue;
        other->dissolveGroup();
        removeLinks(other->peers_, this);
    }
}

void PeerConnectorBase::addBinding(Binding const&)
{
    dissolveGroup();
}

void PeerConnectorBase::removeBinding(Binding const&)
{
    dissolveGroup();
}

void PeerConnectorBase::addSecondaryBinding(Binding const&)
{
    dissolveGroup();
}

void PeerConnectorBase::removeSecondaryBinding(Binding const&)
{
    dissolveGroup();
}

BindingSet const* PeerConnectorBase::getBindingSet()
{
    // The members own the new group together; dissolveGroup on any one of them frees it.
    if (group_ == nullptr)
        join(new Group);
    if (!group_->valid) {
        group_->bindings.clear();
        for (PeerConnectorBase const* member : group_->members)
            group_->bindings.append(member->localBindings_);
        group_->valid = true;
    }
    // The set lives inside the group, so the pointer dangles after the next link or binding
    // change.
    return &group_->bindings;
}

void PeerConnectorBase::join(Group* group)
{
    // Any link change dissolves the groups on both sides, so a linked peer is
    // either in this group already or in none.
    assert(group_ == nullptr);
    group->members.push_back(this);
    group->valid = false;
    // Set before the recursion: each peer links back here, and the check below stops cycles and
    // double links only once group_ is in place.
    group_ = group;
    for (PeerConnectorBase* other : peers_) {
        if (other->group_ != group)
            other->join(group);
    }
}

void PeerConnectorBase::dissolveGroup(bool resetSelf)
{
    // The loop clears group_ on this connector too, so the pointer is kept here for the delete.
    Group* group = group_;
    if (group == nullptr) {
        if (resetSelf)
            resetInvokeThunk();
        return;
    }
    for (PeerConnectorBase* member : group->members) {
        member->group_ = nullptr;
        if (member != this || resetSelf)
            member->resetInvokeThunk();
    }
    delete group;
}

void PeerConnectorBase::dump() const
{
    std::printf(msg::kPeerConnectorDump, getHierarchicalName().c_str(),
                addressText(dynamic_cast<void const*>(this)).c_str(), peers_.size());
    dumpLinks(peers_);
    if (group_ != nullptr) {
        std::printf(msg::kPeerGroup, addressText(group_).c_str());
        for (PeerConnectorBase const* member : group_->members)
            dumpLinkItem(*member);
    }
    if (cachedBindingSet_ != nullptr)
        std::printf(msg::kPeerActiveList, addressText(cachedBindingSet_).c_str(), cachedBindingSet_->normal.size(),
                    cachedBindingSet_->callId.size());
    else
        std::fputs(msg::kPeerNullActiveList, stdout);
    std::printf(msg::kPeerBindingCounts, localBindings_.normal.size(), localBindings_.callId.size(),
                defaultBindings_.normal.size());
}

}  // namespace zg
