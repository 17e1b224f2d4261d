#include "Framework/pv/mapper/RemapDecisionGroup.h"

#include <cassert>

namespace pv {

using DecisionGroupImpl = RemapDecisionGroup::RemapDecisionGroup_Impl;

/// One channel whose route was decided under the group. Holds a reference
/// to the group's implementation while it is in use (from attach until it
/// is recycled). Filed on its channel while active; while waiting it listens
/// for the channel being destroyed or emptied.
template <class Access>
class DecisionGroupImpl::DecisionList<Access>::Decision : public Channel<Access>::FiledDecision,
                                                          public Channel<Access>::DestroyedAndEmptyObserver
{
public:
    /// Spare: no reference until attach takes it.
    explicit Decision(DecisionList& list) : list_(&list) {}
    ~Decision() override = default;
    Decision(Decision const&) = delete;
    Decision& operator=(Decision const&) = delete;

    /// Takes the decision out of its list, resets its channel (every other
    /// observer told) and then recycles it, or leaves it waiting while a
    /// dispatch runs on the channel.
    void resolve()
    {
        Channel<Access>* channel = channel_;
        channel_ = nullptr;
        list_->unlink(*this);
        channel->retain();
        channel->withdrawDecision(this);
        channel->invalidate(nullptr);
        waitOrRecycle(*channel);
        channel->release();
    }

    /// Someone else discarded the channel: this decision is already off
    /// it. A master that keeps no channel brings every filed decision here
    /// once per access: the common case (no dispatch running) unlinks it
    /// once and lets its reference serve the idle check.
    void channelInvalidated(Channel<Access>& channel) override
    {
        channel_ = nullptr;
        // Filed means active and linked.
        if (previous != nullptr)
            previous->next = next;
        else
            list_->active_ = next;
        if (next != nullptr)
            next->previous = previous;
        previous = nullptr;
        next = nullptr;
        --list_->activeCount_;
        if (channel.dispatchInProgress()) {
            waitOnto(channel);
            return;
        }
        DecisionGroupImpl* const impl = list_->impl_;
        list_->toSpare(*this);
        impl->releaseAfterDecision();
    }

    void channelDestroyed(Channel<Access>& channel) override
    {
        (void)channel;
        waitingOn_ = nullptr;
        finish();
    }

    Decision* previous = nullptr;
    Decision* next = nullptr;
    bool waiting = false;
    Channel<Access>* channel_ = nullptr;
    Channel<Access>* waitingOn_ = nullptr;

private:
    void waitOrRecycle(Channel<Access>& channel)
    {
        if (!channel.dispatchInProgress()) {
            finish();
            return;
        }
        waitOnto(channel);
    }

    void waitOnto(Channel<Access>& channel)
    {
        waitingOn_ = &channel;
        channel.addDestroyedObserver(this);
        list_->link(*this, true);
    }

    /// Leaves the lists and goes to the spare list; the group may become
    /// idle (checked while the decision's reference keeps the
    /// implementation alive).
    void finish()
    {
        DecisionGroupImpl* const impl = list_->impl_;
        list_->recycle(*this);
        impl->releaseAfterDecision();
    }

    DecisionList* list_;
};

template <class Access>
DecisionGroupImpl::DecisionList<Access>::~DecisionList()
{
    // Every decision in use holds a reference to the implementation, so none
    // is left once the implementation goes.
    assert(active_ == nullptr && waiting_ == nullptr);
    while (Decision* decision = spare_) {
        spare_ = decision->next;
        delete decision;
    }
}

template <class Access>
void DecisionGroupImpl::DecisionList<Access>::link(Decision& decision, bool waiting)
{
    Decision*& head = waiting ? waiting_ : active_;
    decision.waiting = waiting;
    decision.previous = nullptr;
    decision.next = head;
    if (head != nullptr)
        head->previous = &decision;
    head = &decision;
    ++(waiting ? waitingCount_ : activeCount_);
}

template <class Access>
void DecisionGroupImpl::DecisionList<Access>::unlink(Decision& decision)
{
    Decision*& head = decision.waiting ? waiting_ : active_;
    bool const linked = decision.previous != nullptr || head == &decision;
    if (!linked)
        return;
    if (decision.previous != nullptr)
        decision.previous->next = decision.next;
    else
        head = decision.next;
    if (decision.next != nullptr)
        decision.next->previous = decision.previous;
    decision.previous = nullptr;
    decision.next = nullptr;
    --(decision.waiting ? waitingCount_ : activeCount_);
}

template <class Access>
typename DecisionGroupImpl::DecisionList<Access>::Decision*
DecisionGroupImpl::DecisionList<Access>::attach(Channel<Access>& channel)
{
    if (spare_ == nullptr)
        spare_ = new Decision(*this);
    return attachSpare(channel);
}

template <class Access>
inline typename DecisionGroupImpl::DecisionList<Access>::Decision*
DecisionGroupImpl::DecisionList<Access>::attachSpare(Channel<Access>& channel)
{
    Decision* const decision = spare_;
    spare_ = decision->next;
    decision->channel_ = &channel;
    channel.fileDecision(decision);
    link(*decision, false);
    return decision;
}

template <class Access>
void DecisionGroupImpl::DecisionList<Access>::recycle(Decision& decision)
{
    unlink(decision);
    decision.waitingOn_ = nullptr;
    decision.waiting = false;
    toSpare(decision);
}

template <class Access>
void DecisionGroupImpl::DecisionList<Access>::toSpare(Decision& decision)
{
    decision.channel_ = nullptr;
    decision.next = spare_;
    spare_ = &decision;
}

template <class Access>
void DecisionGroupImpl::DecisionList<Access>::clear()
{
    while (Decision* decision = active_)
        decision->resolve();
}

template <class Access>
void DecisionGroupImpl::DecisionList<Access>::countResets()
{
    for (Decision* head : {active_, waiting_}) {
        for (Decision* decision = head; decision != nullptr; decision = decision->next) {
            if (decision->channel_ != nullptr)
                decision->channel_->countInterconnectReset();
            if (decision->waitingOn_ != nullptr)
                decision->waitingOn_->countInterconnectReset();
        }
    }
}

RemapDecisionGroup::RemapDecisionGroup() : impl_(new RemapDecisionGroup_Impl(*this)) {}

RemapDecisionGroup::~RemapDecisionGroup()
{
    impl_->ownerGone();
    impl_->release();
}

RemapDecisionKey RemapDecisionGroup::getKey()
{
    return impl_->takeKey();
}

void RemapDecisionGroup::invalidate()
{
    impl_->invalidate();
}

void RemapDecisionGroup::reset()
{
    impl_->reset();
}

DecisionGroupImpl::RemapDecisionGroup_Impl(RemapDecisionGroup& owner) : owner_(&owner), reads_(*this), writes_(*this) {}

DecisionGroupImpl::~RemapDecisionGroup_Impl() = default;

void DecisionGroupImpl::releaseAtZero()
{
    delete this;
}

void DecisionGroupImpl::release()
{
    if (--references_ == 0)
        releaseAtZero();
}

template <>
DecisionGroupImpl::DecisionList<AccessRead>& DecisionGroupImpl::listOf<AccessRead>()
{
    return reads_;
}

template <>
DecisionGroupImpl::DecisionList<AccessWrite>& DecisionGroupImpl::listOf<AccessWrite>()
{
    return writes_;
}

RemapDecisionKey DecisionGroupImpl::takeKey()
{
    ++outstandingKeys_;
    retain();
    return RemapDecisionKey{resetCount_, generation_};
}

void DecisionGroupImpl::dropKey()
{
    --outstandingKeys_;
    checkIdle();
    release();
}

template <class Access>
void DecisionGroupImpl::commitKey(RemapDecisionKey const& key, Channel<Access>& channel)
{
    // The key's reference serves as the temporary one of the commit.
    --outstandingKeys_;
    bool const stale = key.generation != generation_;
    if (key.resetCount != resetCount_)
        channel.countInterconnectReset();
    DecisionList<Access>& list = listOf<Access>();
    if (!pv::isEmpty(channel.validRange()) && !stale) {
        // The key's reference becomes the decision's. The group now holds a
        // decision, so it cannot have become idle.
        list.attach(channel);
        return;
    }
    channel.retain();
    if (channel.dispatchInProgress()) {
        retain();
        list.attach(channel)->resolve();
    }
    channel.invalidate(nullptr);
    channel.release();
    checkIdle();
    release();
}

template <class Access>
void DecisionGroupImpl::fileChannel(RemapDecisionKey key, Channel<Access>& channel)
{
    DecisionList<Access>& list = listOf<Access>();
    if (key.generation == generation_ && key.resetCount == resetCount_ && !pv::isEmpty(channel.validRange()) &&
        list.spare_ != nullptr) {
        // The reference a taken key would hold becomes the decision's.
        retain();
        list.attachSpare(channel);
        return;
    }
    commitUntakenKey(key, channel);
}

template <class Access>
void DecisionGroupImpl::commitUntakenKey(RemapDecisionKey key, Channel<Access>& channel)
{
    takeKey();
    commitKey(key, channel);
}

void DecisionGroupImpl::invalidate()
{
    retain();
    reads_.clear();
    writes_.clear();
    ++generation_;
    release();
}

void DecisionGroupImpl::reset()
{
    retain();
    reads_.countResets();
    writes_.countResets();
    ++resetCount_;
    reads_.clear();
    writes_.clear();
    ++generation_;
    release();
}

void DecisionGroupImpl::ownerGone()
{
    retain();
    owner_ = nullptr;
    reads_.clear();
    writes_.clear();
    ++generation_;
    release();
}

void DecisionGroupImpl::releaseAfterDecision()
{
    checkIdle();
    release();
}

template class DecisionGroupImpl::DecisionList<AccessRead>;
template class DecisionGroupImpl::DecisionList<AccessWrite>;
template void DecisionGroupImpl::commitKey<AccessRead>(RemapDecisionKey const&, Channel<AccessRead>&);
template void DecisionGroupImpl::commitKey<AccessWrite>(RemapDecisionKey const&, Channel<AccessWrite>&);
template void DecisionGroupImpl::fileChannel<AccessRead>(RemapDecisionKey, Channel<AccessRead>&);
template void DecisionGroupImpl::fileChannel<AccessWrite>(RemapDecisionKey, Channel<AccessWrite>&);

}  // namespace pv
