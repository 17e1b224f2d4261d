/*
 * Caches open channels by address window, one map per attribute block, and runs a master's
 * accesses on them. An access goes to its block's map and then to the cached channel holding the
 * address; on a miss a new channel is opened, dispatched once and cached if it is still valid.
 * Each map owns one reference per cached channel and gives it up on eviction, range removal,
 * invalidation or destruction. Calls can come back in during a dispatch, so building_ lists
 * channels not yet cached and lets a bus-map change cancel them.
 */
#include "Framework/pv/core/ChannelAddressMap.h"

#include "Framework/pv/core/DownstreamRequest.h"

#include <algorithm>

namespace pv {

template <class Access>
ChannelAddressMap<Access>::~ChannelAddressMap()
{
    std::map<std::uint64_t, Cached> channels;
    // The map is emptied before any channel is touched, so a call back into it during the loop
    // finds no entry.
    channels.swap(channels_);
    for (auto& cached : channels) {
        Channel<Access>* channel = cached.second.channel;
        channel->removeObserver(this);
        if (observer_ != nullptr)
            channel->removeBusMasterObserver(observer_);
        channel->release();
    }
}

template <class Access>
Channel<Access>* ChannelAddressMap<Access>::find(std::uint64_t address) const
{
    // Keys are last addresses, so lower_bound yields the only window that can hold the address,
    // and its start decides. With windows 0x1000-0x1FFF and 0x3000-0x3FFF, address 0x2500 lands on
    // key 0x3FFF, but 0x3000 lies above it, so the result is null.
    auto const found = channels_.lower_bound(address);
    if (found == channels_.end() || found->second.channel->validRange().first > address)
        return nullptr;
    found->second.used = true;
    return found->second.channel;
}

template <class Access>
bool ChannelAddressMap<Access>::insert(Channel<Access>* channel)
{
    std::uint64_t const key = channel->validRange().last;
    auto const placed = channels_.emplace(key, Cached{channel, true});
    if (!placed.second) {
        channel->release();
        return false;
    }
    channel->addObserver(this);
    if (observer_ != nullptr)
        channel->addBusMasterObserver(observer_);
    // One insertion adds one entry, so one eviction restores the limit. The new key is exempt
    // because the caller goes on to use that channel.
    if (channels_.size() > kLimit)
        evictOne(key);
    return true;
}

template <class Access>
void ChannelAddressMap<Access>::evictOne(std::uint64_t kept)
{
    // The clock sweep: a channel found since the hand last passed loses its
    // mark and is passed over; the first one without a mark goes. Every
    // channel but `kept` is unmarked after one full turn, so this ends.
    auto it = channels_.lower_bound(hand_);
    // Ends only if there is an entry other than `kept`; insert() guarantees one by calling above
    // kLimit.
    for (;;) {
        if (it == channels_.end())
            it = channels_.begin();
        if (it->first != kept) {
            if (!it->second.used)
                break;
            it->second.used = false;
        }
        ++it;
    }
    Channel<Access>* const channel = it->second.channel;
    AddressRange const range = channel->validRange();
    it = channels_.erase(it);
    // The hand is a key, not an iterator, so it survives removal of the entry it names:
    // lower_bound then picks the next one. 0 restarts at the lowest key.
    hand_ = it != channels_.end() ? it->first : 0;
    channel->invalidateAndRelease(this);
    if (observer_ != nullptr)
        observer_->onRangeChanged(range.first, range.last);
}

template <class Access>
void ChannelAddressMap<Access>::removeRange(std::uint64_t first, std::uint64_t last)
{
    // The first key at or above `first` is the first window that can overlap. Removing
    // 0x1800-0x27FF takes windows 0x1000-0x1FFF and 0x2000-0x2FFF and stops at one starting at
    // 0x3000.
    for (auto it = channels_.lower_bound(first); it != channels_.end();) {
        Channel<Access>* channel = it->second.channel;
        // Cached windows never overlap and are keyed by their last address,
        // so the first one starting above `last` ends the overlapping run.
        if (channel->validRange().first > last)
            break;
        it = channels_.erase(it);
        channel->invalidateAndRelease(this);
    }
    if (observer_ != nullptr)
        observer_->onRangeChanged(first, last);
}

template <class Access>
void ChannelAddressMap<Access>::setObserver(BusMasterObserver* observer)
{
    for (auto& cached : channels_) {
        if (observer_ != nullptr)
            cached.second.channel->removeBusMasterObserver(observer_);
        if (observer != nullptr)
            cached.second.channel->addBusMasterObserver(observer);
    }
    observer_ = observer;
}

template <class Access>
void ChannelAddressMap<Access>::channelInvalidated(Channel<Access>& channel)
{
    auto const found = channels_.find(channel.validRange().last);
    // Copied now because the release() at the end may destroy the channel.
    AddressRange const range = channel.validRange();
    if (found == channels_.end() || found->second.channel != &channel) {
        // The channel's windows changed since it was cached; find it by value.
        auto const byValue = std::find_if(channels_.begin(), channels_.end(),
                                          [&](auto const& cached) { return cached.second.channel == &channel; });
        // A channel that is not in the map has no reference here to give up.
        if (byValue == channels_.end())
            return;
        channels_.erase(byValue);
    } else {
        channels_.erase(found);
    }
    if (observer_ != nullptr)
        observer_->onRangeChanged(range.first, range.last);
    channel.release();
}

template <class Access>
ChannelAddressMapSet<Access>::~ChannelAddressMapSet()
{
    for (auto& map : maps_)
        delete map.second;
}

template <class Access>
ChannelAddressMap<Access>* ChannelAddressMapSet<Access>::findMap(TransactionAttributes const& attributes) const
{
    auto const found = maps_.find(attributes);
    return found == maps_.end() ? nullptr : found->second;
}

template <class Access>
Channel<Access>* ChannelAddressMapSet<Access>::findChannel(TransactionAttributes const& attributes,
                                                           std::uint64_t address) const
{
    ChannelAddressMap<Access>* map = findMap(attributes);
    return map != nullptr ? map->find(address) : nullptr;
}

template <class Access>
bool ChannelAddressMapSet<Access>::stopBuilding(Channel<Access>* channel)
{
    auto const found = std::find(building_.begin(), building_.end(), channel);
    if (found == building_.end())
        return false;
    building_.erase(found);
    return true;
}

template <class Access>
ChannelLookup<Access> ChannelAddressMapSet<Access>::findOrBuildChannel(typename Channel<Access>::Handler& portHandler,
                                                                       std::uint64_t address, Request& record,
                                                                       TransactionAttributes const& attributes)
{
    // A master mostly asks under the attribute block it asked under last.
    ChannelAddressMap<Access>* map = lastMap_;
    if (map == nullptr || !(lastAttributes_ == attributes)) {
        auto found = maps_.find(attributes);
        if (found == maps_.end()) {
            map = new ChannelAddressMap<Access>(observer_);
            maps_.emplace(attributes, map);
        } else {
            map = found->second;
        }
        lastAttributes_ = attributes;
        lastMap_ = map;
    }

    if (Channel<Access>* cached = map->find(address)) {
        DownstreamRequest<Access> request(cached->translate(address), &record, cached);
        // The dispatch may invalidate the channel, and channelInvalidated() then drops the map's
        // reference; this one keeps it alive for the isValid() test.
        cached->retain();
        Tx_Result const status = cached->dispatch(request);
        // The map's reference keeps a channel that is still valid alive.
        Channel<Access>* const kept = cached->isValid() ? cached : nullptr;
        cached->release();
        return {status, kept};
    }

    Channel<Access>* channel = Channel<Access>::open(portHandler, attributes);
    if (!wholeRange_) {
        // Address 0x12345 gives the page 0x12000-0x12FFF.
        AddressRange const page{address & ~std::uint64_t(0xFFF), address | 0xFFF};
        channel->setRanges(page, page);
    }
    // Listed before the dispatch so that a removeRange() arriving during it can take the channel
    // out; stopBuilding() then returns false and the channel is not cached.
    building_.push_back(channel);
    DownstreamRequest<Access> request(address, &record, channel);
    Tx_Result const status = channel->dispatch(request);
    bool const cancelled = !stopBuilding(channel);

    // A grant handed out through a channel that is not kept could never be
    // revoked: it goes back unused.
    if (Channel<Access>* cached = map->find(address)) {
        // The lookup before the dispatch found nothing, so this channel was cached while the new
        // one was being built. It wins, and the status is still that of the access just run.
        record.dropDirectPointers();
        channel->release();
        return {status, cached};
    }
    if (channel->isValid() && !cancelled) {
        // A refused insert() has already released the channel, so this path goes on to drop the
        // pointers without a second release.
        if (map->insert(channel))
            return {status, channel};
    } else {
        channel->release();
    }
    record.dropDirectPointers();
    return {status, nullptr};
}

template <class Access>
void ChannelAddressMapSet<Access>::removeRange(std::uint64_t first, std::uint64_t last)
{
    for (auto& map : maps_)
        map.second->removeRange(first, last);
    // Cancels each channel being built, whatever its window. It is not released here, because
    // findOrBuildChannel() still holds the reference.
    while (!building_.empty()) {
        Channel<Access>* channel = building_.back();
        building_.pop_back();
        channel->invalidate(nullptr);
    }
}

template <class Access>
void ChannelAddressMapSet<Access>::setObserver(BusMasterObserver* observer)
{
    for (auto& map : maps_)
        map.second->setObserver(observer);
    observer_ = observer;
}

template class ChannelAddressMap<AccessRead>;
template class ChannelAddressMap<AccessWrite>;
template class ChannelAddressMapSet<AccessRead>;
template class ChannelAddressMapSet<AccessWrite>;

}  // namespace pv
