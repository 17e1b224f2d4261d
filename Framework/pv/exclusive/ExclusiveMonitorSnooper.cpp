/*
 * Connects channels to the engine: the handlers pass each access on to the engine together with
 * their own master and secure state, and the snooper keeps track of the write channels that a
 * later reservation may have to revoke. A channel is filed when its endpoint is set, moved when
 * its valid window changes and dropped when it is invalidated. The snooper observes each channel
 * it files, and these callbacks keep the lists in step with the channels. A revocation may change
 * a list that is being walked, so removal only empties a slot until the outermost walk ends.
 */
#include "Framework/pv/exclusive/ExclusiveMonitorSnooper.h"

#include "Framework/pv/core/Status.h"

#include <algorithm>

namespace pv {
namespace ExclusiveMonitor {

// --- handler helpers --------------------------------------------------------

template <class Access>
Tx_Result Impl::Snooper::passOn(DownstreamRequest<Access>& request)
{
    return request.channel->runNext(request);
}

// The template body is visible in this file alone, so both access kinds are instantiated here for
// callers elsewhere to link against.
template Tx_Result Impl::Snooper::passOn(DownstreamRequest<AccessRead>&);
template Tx_Result Impl::Snooper::passOn(DownstreamRequest<AccessWrite>&);

// --- handlers ---------------------------------------------------------------

Tx_Result Impl::ExclSnooper::handle(DownstreamRequest<AccessRead>& request)
{
    return engine_->exclusiveLoad(*this, request);
}

Tx_Result Impl::ExclSnooper::handle(DownstreamRequest<AccessWrite>& request)
{
    return engine_->exclusiveStore(*this, request);
}

Tx_Result Impl::NonExclSnooper::handle(DownstreamRequest<AccessWrite>& request)
{
    return engine_->nonExclusiveStore(*this, request);
}

void Impl::NonExclSnooper::endpointSet(Channel<AccessWrite>& channel, void* argument)
{
    (void)argument;
    channelOpened(channel);
}

void Impl::NonExclSnooper::channelOpened(Channel<AccessWrite>& channel)
{
    snooper_->file(channel);
}

// --- channel lists ----------------------------------------------------------

bool Impl::Snooper::ChannelList::contains(Channel<AccessWrite> const* channel) const
{
    for (std::size_t i = 0; i < size_; ++i) {
        if (at(i) == channel)
            return true;
    }
    return false;
}

void Impl::Snooper::ChannelList::append(Channel<AccessWrite>* channel)
{
    // New entries go to the end even when there are holes, so more_ always holds the slots from
    // kInline up and push_back lands at index size_.
    if (size_ < kInline)
        inline_[size_] = channel;
    else
        more_.push_back(channel);
    ++size_;
    ++live_;
}

bool Impl::Snooper::ChannelList::remove(Channel<AccessWrite> const* channel)
{
    for (std::size_t i = 0; i < size_; ++i) {
        if (at(i) == channel) {
            slot(i) = nullptr;
            --live_;
            holes_ = true;
            // Compacting during a walk would shift later channels to indexes the walk has already
            // passed, and it would skip them.
            if (walks_ == 0)
                compact();
            return true;
        }
    }
    return false;
}

void Impl::Snooper::ChannelList::endWalk()
{
    if (--walks_ == 0 && holes_)
        compact();
}

void Impl::Snooper::ChannelList::compact()
{
    // Moves the kept channels down in order; kept never exceeds i, so no unread slot is
    // overwritten. Slots A, empty, C, D become A, C inline and D in more_, with size_ 3.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < size_; ++i) {
        Channel<AccessWrite>* const channel = at(i);
        if (channel != nullptr)
            slot(kept++) = channel;
    }
    size_ = kept;
    more_.resize(kept > kInline ? kept - kInline : 0);
    for (std::size_t i = kept; i < kInline; ++i)
        inline_[i] = nullptr;
    holes_ = false;
}

// --- snooper ----------------------------------------------------------------

Impl::Snooper::Snooper(Impl* engine, std::uint32_t masterId, std::uint8_t secureState)
    : exclusive(engine, masterId, secureState), nonExclusive(engine, this, masterId, secureState)
{
}

Impl::Snooper::~Snooper()
{
    for (auto& item : channels_) {
        ChannelList& list = item.second;
        for (std::size_t i = 0; i < list.size(); ++i) {
            // Slots can be empty. A channel that outlives the snooper must not call it back.
            if (Channel<AccessWrite>* const channel = list.at(i))
                channel->removeObserver(this);
        }
    }
}

void Impl::Snooper::file(Channel<AccessWrite>& channel)
{
    // A channel already filed under its current key is not observed a second time when its
    // endpoint is set again.
    if (enter(channel))
        channel.addObserver(this);
}

bool Impl::Snooper::enter(Channel<AccessWrite>& channel)
{
    ChannelList& list = channels_[keyOf(channel)];
    if (list.contains(&channel))
        return false;
    list.append(&channel);
    return true;
}

void Impl::Snooper::unfile(std::uint64_t key, Channel<AccessWrite> const& channel)
{
    auto found = channels_.find(key);
    if (found == channels_.end())
        return;
    found->second.remove(&channel);
}

void Impl::Snooper::channelInvalidated(Channel<AccessWrite>& channel)
{
    channelDiscarded(channel);
}

void Impl::Snooper::rangesChanged(Channel<AccessWrite>& channel, ChannelRanges const& before)
{
    channelChanged(channel, before);
}

void Impl::Snooper::channelDiscarded(Channel<AccessWrite>& channel)
{
    // The channel has already dropped this observer; it may be filed under
    // the key its window had when it was filed, which is its current one
    // unless a change was missed. Try the current key first, then all.
    std::uint64_t const key = keyOf(channel);
    auto found = channels_.find(key);
    if (found != channels_.end() && found->second.remove(&channel))
        return;
    for (auto& item : channels_) {
        if (item.second.remove(&channel))
            return;
    }
}

void Impl::Snooper::channelChanged(Channel<AccessWrite>& channel, ChannelRanges const& before)
{
    AddressRange const& now = channel.validRange();
    if (before.valid.first == now.first && before.valid.last == now.last && isEmpty(before.valid) == isEmpty(now))
        return;
    // The channel already has its new window, so the old key must come from before.
    unfile(before.valid.first, channel);
    // The channel calls this while it walks its observers, so this snooper
    // observes it already: only the filing moves. Leaving and joining the
    // observers here would add an observer that the same walk calls again.
    enter(channel);
}

void Impl::Snooper::revoke(std::uint64_t key, AddressRange const& range)
{
    auto found = channels_.find(key);
    if (found == channels_.end())
        return;
    // The reference survives filings made during the walk: an unordered_map does not move its
    // elements when it grows, and emptied lists are not erased.
    ChannelList& list = found->second;
    list.beginWalk();
    for (std::size_t i = 0; i < list.size(); ++i) {
        Channel<AccessWrite>* const channel = list.at(i);
        if (channel == nullptr)
            continue;
        AddressRange const inside = intersect(range, channel->validRange());
        if (isEmpty(inside))
            continue;
        // Only the overlap is revoked, with both inclusive ends translated by the channel: range
        // 0x1000 to 0x103f and a window starting at 0x1020 and ending beyond the range give 0x1020
        // to 0x103f before translation.
        channel->revokeRange(AddressRange{channel->translate(inside.first), channel->translate(inside.last)});
    }
    list.endWalk();
}

std::size_t Impl::Snooper::filedCount(std::uint64_t key) const
{
    auto found = channels_.find(key);
    return found == channels_.end() ? 0 : found->second.size();
}

}  // namespace ExclusiveMonitor
}  // namespace pv
