#ifndef FRAMEWORK_PV_MAPPER_REMAPDECISIONGROUP_H
#define FRAMEWORK_PV_MAPPER_REMAPDECISIONGROUP_H

#include "Framework/pv/core/Channel.h"
#include "Framework/pv/core/Request.h"

#include <cstddef>
#include <cstdint>

namespace pv {

/// A group's state when a key is taken; a key whose generation no longer
/// matches the group's is stale, one whose reset count differs was taken
/// before a group reset.
struct RemapDecisionKey
{
    std::uint64_t resetCount = 0;
    std::uint64_t generation = 0;
};

/// The handle through which a remap owner (a firewall, a flash device, a
/// mapper in use_remapdecisiongroup mode) says that the routes it decided
/// earlier are no longer valid. A remap request records the group's key
/// (RemapRequest::addDecisionGroup); the mapper commits it, which files the
/// transaction's channel in the group; invalidate() then makes every filed
/// channel drop its route, so that its next transaction is remapped.
///
/// Ownership: the handle holds one reference to its implementation; every
/// outstanding key and every decision holds another, so the implementation
/// outlives the handle while channels or requests still refer to it.
/// Virtual slot order: destructor, idle. Simulation thread only.
class RemapDecisionGroup
{
public:
    class RemapDecisionGroup_Impl;

    RemapDecisionGroup();
    /// Drops every decision (their channels lose their routes), advances the
    /// generation (keys still outstanding become stale) and lets go of the
    /// implementation.
    virtual ~RemapDecisionGroup();
    RemapDecisionGroup(RemapDecisionGroup const&) = delete;
    RemapDecisionGroup& operator=(RemapDecisionGroup const&) = delete;

    /// Called when the group holds no decision and no outstanding key any
    /// more (after a commit or after a decision went). Never called once the
    /// handle is being destroyed.
    virtual void idle() {}

    /// The current key; counts one outstanding key until it is committed or
    /// given back.
    RemapDecisionKey getKey();
    /// Every channel filed in the group drops its route; keys taken before
    /// become stale.
    void invalidate();
    /// As invalidate(), and every filed channel (also those still waiting
    /// for their dispatch to end) counts an interconnect reset, so that the
    /// transactions in flight on them end with status 10; keys taken before
    /// also make their transaction end that way.
    void reset();

    RemapDecisionGroup_Impl& impl() const { return *impl_; }

private:
    RemapDecisionGroup_Impl* impl_;
};

/// The reference-counted state of a group. Reference count: 1 for the
/// handle, 1 per outstanding key, 1 per decision, plus a temporary one
/// during each list operation and commit. Virtual slot order: destructor,
/// releaseAtZero.
class RemapDecisionGroup::RemapDecisionGroup_Impl
{
public:
    /// The decisions of one access direction: an active list (channels that
    /// hold a route) and a waiting list (channels that lost their route
    /// while a dispatch was running on them, kept until the channel is
    /// destroyed or empty). Intrusive, doubly linked. A decision that goes is
    /// kept on a spare list for the next one, so that routing an access
    /// allocates only while the number of decisions alive at once grows (a
    /// master that routes every access allocates nothing after its first).
    template <class Access>
    class DecisionList
    {
    public:
        class Decision;

        explicit DecisionList(RemapDecisionGroup_Impl& impl) : impl_(&impl) {}
        /// Empty by then (every live decision holds a reference to the
        /// group); frees the spare decisions.
        ~DecisionList();
        DecisionList(DecisionList const&) = delete;
        DecisionList& operator=(DecisionList const&) = delete;

        /// Resolves every active decision, one by one, until the active list
        /// is empty. Waiting decisions stay.
        void clear();
        /// Counts an interconnect reset on the channel of every decision
        /// (active and waiting) and on the channel each waits on.
        void countResets();
        std::size_t activeCount() const { return activeCount_; }
        std::size_t waitingCount() const { return waitingCount_; }

    private:
        friend class RemapDecisionGroup_Impl;

        /// A new active decision for `channel`, observing it: a spare one
        /// when there is one. It takes over a reference to the
        /// implementation that the caller holds for it.
        Decision* attach(Channel<Access>& channel);
        /// attach when a spare decision is at hand (it is taken).
        [[gnu::always_inline]] inline Decision* attachSpare(Channel<Access>& channel);
        /// `decision`, out of both lists and every channel list, goes to the
        /// spare list; its reference to the implementation is the caller's
        /// to give back.
        void recycle(Decision& decision);
        /// `decision`, already out of both lists and every channel list,
        /// goes to the spare list (reference as for recycle).
        void toSpare(Decision& decision);
        void link(Decision& decision, bool waiting);
        void unlink(Decision& decision);

        RemapDecisionGroup_Impl* impl_;
        Decision* active_ = nullptr;
        Decision* waiting_ = nullptr;
        /// Singly linked through `next`; holds no reference.
        Decision* spare_ = nullptr;
        std::size_t activeCount_ = 0;
        std::size_t waitingCount_ = 0;
    };

    explicit RemapDecisionGroup_Impl(RemapDecisionGroup& owner);
    RemapDecisionGroup_Impl(RemapDecisionGroup_Impl const&) = delete;
    RemapDecisionGroup_Impl& operator=(RemapDecisionGroup_Impl const&) = delete;

    void retain() { ++references_; }
    /// Drops one reference; releaseAtZero() when none is left.
    void release();

    /// getKey of the handle: takes one outstanding key (and a reference).
    RemapDecisionKey takeKey();
    /// Commits `key` for the transaction on `channel` (the mapper, newest key
    /// first, after the route is chosen and before forwarding): gives back the
    /// key, counts an interconnect reset on the channel when the key predates
    /// a group reset, and files the channel when it holds a window and the
    /// key is current; otherwise resets the channel so that it keeps no
    /// route. Calls the owner's idle hook when the group is left empty.
    template <class Access>
    void commitKey(RemapDecisionKey const& key, Channel<Access>& channel);
    /// Gives back a key that will never be committed (the request went
    /// without committing it).
    void dropKey();
    /// The key takeKey would give, without taking one.
    RemapDecisionKey currentKey() const { return RemapDecisionKey{resetCount_, generation_}; }
    /// takeKey and commitKey at once, for a router that decided the route
    /// under `key` (noted with currentKey, or kept with a held answer) and
    /// files the channel without handing a key out meanwhile: what
    /// commitKey(key, channel) does after takeKey.
    template <class Access>
    void fileChannel(RemapDecisionKey key, Channel<Access>& channel);

    void invalidate();
    void reset();
    /// The handle is going: clears both lists, advances the generation and
    /// forgets the owner.
    void ownerGone();

    std::uint64_t resetCount() const { return resetCount_; }
    std::uint64_t generation() const { return generation_; }
    std::uint32_t outstandingKeys() const { return outstandingKeys_; }
    std::uint32_t references() const { return references_; }
    RemapDecisionGroup* owner() const { return owner_; }
    DecisionList<AccessRead> const& readDecisions() const { return reads_; }
    DecisionList<AccessWrite> const& writeDecisions() const { return writes_; }
    /// No decision in any of the four lists.
    bool noDecisions() const
    {
        return reads_.activeCount() + reads_.waitingCount() + writes_.activeCount() + writes_.waitingCount() == 0;
    }

protected:
    virtual ~RemapDecisionGroup_Impl();
    /// The last reference went; deletes the implementation.
    virtual void releaseAtZero();

private:
    template <class Access>
    DecisionList<Access>& listOf();
    /// fileChannel's way when it files no decision right away: takes a key
    /// (its reference and count) and commits `key`.
    template <class Access>
    [[gnu::noinline]] void commitUntakenKey(RemapDecisionKey key, Channel<Access>& channel);
    /// Calls the owner's idle hook when the group is empty. Every decision
    /// that goes asks: inline.
    void checkIdle()
    {
        if (owner_ != nullptr && outstandingKeys_ == 0 && noDecisions())
            owner_->idle();
    }
    /// A decision went: checkIdle, then gives back the reference it held
    /// (which kept the implementation alive meanwhile).
    void releaseAfterDecision();

    std::uint32_t references_ = 1;
    RemapDecisionGroup* owner_;
    std::uint64_t resetCount_ = 0;
    std::uint64_t generation_ = 0;
    std::uint32_t outstandingKeys_ = 0;
    DecisionList<AccessRead> reads_;
    DecisionList<AccessWrite> writes_;
};

}  // namespace pv

#endif
