/*
 * Routes accesses from a channel above a bus mapper to a channel below it, through an intermediary
 * if one is set, and keeps the registries that broadcast to such handlers. handle() passes an
 * access to the intermediary, which may call forward(); forward() opens the downstream channel on
 * demand and keeps it only if nothing upset it during the dispatch. commit() then narrows the
 * upstream channel to what the downstream one covers. Invalidations, resets and bus-map changes
 * can arrive in the middle of a dispatch, so handlers count references and compare counters
 * afterwards.
 */
#include "Framework/pv/core/ChannelHandler.h"

#include "Framework/pv/core/DownstreamRequest.h"
#include "Framework/pv/core/Status.h"

#include <algorithm>

namespace pv {

std::uint32_t ChannelHandlerRegistry::add(ChannelHandlerBase* handler)
{
    ++live_;
    if (!free_.empty()) {
        // Freed indices are reused last in, first out: after remove(2) and remove(5), with others
        // still live, the next add() returns 5.
        std::uint32_t const index = free_.back();
        free_.pop_back();
        handlers_[index] = handler;
        return index;
    }
    handlers_.push_back(handler);
    return static_cast<std::uint32_t>(handlers_.size() - 1);
}

void ChannelHandlerRegistry::remove(std::uint32_t index)
{
    // Emptying the lists can leave an old index out of range, hence the bound test. A holder must
    // remove its index only once, since add() may since have given it to another handler.
    if (index >= handlers_.size() || handlers_[index] == nullptr)
        return;
    handlers_[index] = nullptr;
    --live_;
    if (live_ == 0) {
        handlers_.clear();
        // Must go together with handlers_, or add() would take an index past the end.
        free_.clear();
    } else {
        free_.push_back(index);
    }
}

template <class Visit>
void ChannelHandlerRegistry::forEachLive(Visit&& visit)
{
    // Handlers may leave (or the registry empty itself) while being told;
    // indices are re-checked at every step.
    for (std::size_t i = 0; i < handlers_.size(); ++i) {
        if (ChannelHandlerBase* handler = handlers_[i])
            visit(handler);
    }
}

ChannelHandlerRegistry::~ChannelHandlerRegistry()
{
    forEachLive([this](ChannelHandlerBase* handler) { handler->registryGone(this); });
}

void ChannelHandlerRegistry::detachIntermediaryAll()
{
    forEachLive([](ChannelHandlerBase* handler) { handler->detachIntermediary(); });
}

void ChannelHandlerRegistry::busMapChangedAll(std::uint64_t address, std::uint64_t size)
{
    forEachLive([&](ChannelHandlerBase* handler) { handler->onBusMapChanged(address, size); });
}

void ChannelHandlerRegistry::resetAll()
{
    forEachLive([](ChannelHandlerBase* handler) { handler->onReset(); });
}

RemapTransactionIntermediary::private_state_t::~private_state_t()
{
    // Runs before the base destructor, so handlers leave the registry and invalidate their
    // upstream channels here; one still registered afterwards only gets registryGone().
    detachIntermediaryAll();
}

template <class Access>
ChannelHandler<Access>::ChannelHandler(ChannelHandlerBase::Observer& mapperRegistry, Bus* outputPort,
                                       Channel<Access>& upstream, RemapRequestAttributes const& remap,
                                       RemapTransactionIntermediary* intermediary)
    : mapperRegistry_(&mapperRegistry), intermediary_(intermediary), forwarder_(outputPort), upstream_(&upstream)
{
    static_cast<RemapRequestAttributes&>(*this) = remap;
    // The copied liveAttributes still points to a block the handler does not own, so its contents
    // are copied before the pointer is moved to the handler's own block.
    attributeBlock_ = remap.liveAttributes != nullptr ? *remap.liveAttributes : remap.attributes;
    liveAttributes = &attributeBlock_;
    mapperIndex_ = mapperRegistry.add(this);
    if (intermediary != nullptr) {
        intermediaryRegistry_ = &intermediary->privateState();
        intermediaryIndex_ = intermediaryRegistry_->add(this);
    }
    upstream.addDestroyedObserver(this);
}

template <class Access>
ChannelHandler<Access>::~ChannelHandler()
{
    // Unhooking first keeps channelDestroyed() from calling release() on a handler that is already
    // being deleted.
    if (Channel<Access>* upstream = upstream_) {
        upstream_ = nullptr;
        upstream->removeDestroyedObserver(this);
        upstream->invalidate(this);
    }
    if (Channel<Access>* downstream = downstream_) {
        downstream_ = nullptr;
        downstream->removeBusMasterObserver(this);
        downstream->invalidateAndRelease(this);
    }
    if (intermediaryRegistry_ != nullptr)
        intermediaryRegistry_->remove(intermediaryIndex_);
    if (mapperRegistry_ != nullptr)
        mapperRegistry_->remove(mapperIndex_);
}

template <class Access>
Tx_Result ChannelHandler<Access>::handle(DownstreamRequest<Access>& request)
{
    // Keeps the handler alive if the upstream channel goes during the call. The result sits in a
    // local because release() may delete the handler.
    ++references_;
    Tx_Result result;
    if (intermediary_ != nullptr) {
        result = Access::isRead ? intermediary_->read(request.address, *request.record, *this)
                                : intermediary_->write(request.address, *request.record, *this);
    } else {
        result = forward(request.address, *request.record, 0);
    }
    release();
    return result;
}

template <class Access>
Tx_Result ChannelHandler<Access>::forward(std::uint64_t address, Request& record, std::uint32_t flag)
{
    if (aborted_ != 0)
        return Tx_Result(TxStatusAbort);
    if (flag == 0)
        record.clearDirectResults();

    Channel<Access>* channel = downstream_;
    bool const fresh = channel == nullptr;
    if (fresh) {
        channel = Channel<Access>::open(forwarder_, attributeBlock_);
        channel->addObserver(this);
    }
    ++references_;
    // Compared after the dispatch: below the mapper, onBusMapChanged() and onReset() act on
    // downstream_ only and cannot reach a channel still being built.
    std::uint32_t const mapChanges = busMapChanges_;
    std::uint32_t const resets = resets_;
    channel->retain();
    DownstreamRequest<Access> request(channel->translate(address), &record, channel);
    Tx_Result const status = channel->dispatch(request, true);

    // They differ when the channel is new, or when channelInvalidated() dropped it during the
    // dispatch.
    if (channel != downstream_) {
        bool kept = false;
        if (fresh) {
            if (resets != resets_ || status.status == TxStatusPathReset)
                channel->countUpstreamReset();
            auto const found = std::find(invalidatedWhileBuilding_.begin(), invalidatedWhileBuilding_.end(), channel);
            bool const invalidated = found != invalidatedWhileBuilding_.end();
            if (invalidated)
                invalidatedWhileBuilding_.erase(found);
            // A nested forward() may have installed a channel first, hence the null test. A
            // bus-map change counts here whether or not it overlaps.
            if (!invalidated && downstream_ == nullptr && channel->isValid() && mapChanges == busMapChanges_ &&
                resets == resets_) {
                downstream_ = channel;
                channel->addBusMasterObserver(this);
                kept = true;
                // The upstream channel was narrowed to granted_ by commit(). If that is
                // 0x1000-0x4FFF and the new window is 0x1000-0x1FFF, the upstream channel covers
                // more than the route below and is invalidated.
                if (upstream_ != nullptr && !isEmpty(granted_)) {
                    AddressRange const window = channel->validRange();
                    if (granted_.first < window.first || granted_.last > window.last)
                        upstream_->invalidate(nullptr);
                }
            }
        }
        // A new channel still carries the reference from open(); one that was downstream_ lost it
        // in channelInvalidated() and must not be released for it again.
        if (!kept) {
            if (fresh)
                channel->invalidateAndRelease(this);
            else
                channel->invalidate(this);
            record.clearDirectResults();
        }
    }
    if (flag == 0)
        record.clearDirectResults();
    channel->release();
    release();
    return status;
}

template <class Access>
void ChannelHandler<Access>::retain()
{
    ++references_;
    // Nothing resets aborted_, so later forwards return TxStatusAbort. handle() and forward()
    // raise the count directly, so an ordinary access does not set it.
    if (noTranslation)
        aborted_ = 1;
}

template <class Access>
void ChannelHandler<Access>::release()
{
    if (--references_ == 0)
        delete this;
}

template <class Access>
void ChannelHandler<Access>::commit()
{
    // channelDestroyed() leaves contextEnded() to this point when the upstream channel goes before
    // the commit.
    if (state_ == UpstreamDestroyedBeforeCommit && intermediary_ != nullptr)
        intermediary_->contextEnded(*this);
    state_ = Committed;
    if (upstream_ == nullptr)
        return;
    if (downstream_ != nullptr && downstream_->isValid()) {
        granted_ = downstream_->validRange();
    } else {
        std::uint64_t const base = pageBase;
        // The test stops base + 0xFFF from wrapping: 0xFFFFFFFFFFFFF000 still gives a full page, a
        // higher base gives the empty range.
        granted_ = base > ~std::uint64_t(0) - 0xFFF ? kEmptyRange : AddressRange{base, base + 0xFFF};
    }
    upstream_->narrowValidRange(granted_, granted_.first);
}

template <class Access>
void ChannelHandler<Access>::channelInvalidated(Channel<Access>& channel)
{
    if (&channel == downstream_) {
        downstream_ = nullptr;
        channel.removeBusMasterObserver(this);
        channel.release();
        return;
    }
    // forward() still owns a channel being built, so it is only noted here and dropped after the
    // dispatch.
    invalidatedWhileBuilding_.push_back(&channel);
}

template <class Access>
void ChannelHandler<Access>::channelDestroyed(Channel<Access>& channel)
{
    (void)channel;
    if (state_ == Built)
        state_ = UpstreamDestroyedBeforeCommit;
    else if (state_ == Committed && intermediary_ != nullptr)
        intermediary_->contextEnded(*this);
    upstream_ = nullptr;
    // Gives up the upstream channel's reference, possibly the last one, so no member may be
    // touched after it.
    release();
}

template <class Access>
void ChannelHandler<Access>::onRangeChanged(std::uint64_t first, std::uint64_t last)
{
    if (upstream_ != nullptr)
        upstream_->revokeRange(AddressRange{first, last});
}

template <class Access>
void ChannelHandler<Access>::onPotentialDeadlock(bool masterReset, bool interconnectReset, bool slaveReset)
{
    if (intermediaryRegistry_ != nullptr)
        intermediaryRegistry_->onPotentialDeadlock(masterReset, interconnectReset, slaveReset);
    if (mapperRegistry_ != nullptr)
        mapperRegistry_->onPotentialDeadlock(masterReset, interconnectReset, slaveReset);
}

template <class Access>
void ChannelHandler<Access>::registryGone(ChannelHandlerRegistry* registry)
{
    if (registry == mapperRegistry_)
        mapperRegistry_ = nullptr;
    // This registry is a member of the intermediary, so its end means the intermediary is going
    // too.
    if (registry == intermediaryRegistry_) {
        intermediaryRegistry_ = nullptr;
        intermediary_ = nullptr;
    }
}

template <class Access>
void ChannelHandler<Access>::detachIntermediary()
{
    // At zero the destructor is already running, and it leaves the registry itself.
    if (references_ == 0)
        return;
    intermediary_ = nullptr;
    if (intermediaryRegistry_ != nullptr) {
        intermediaryRegistry_->remove(intermediaryIndex_);
        intermediaryRegistry_ = nullptr;
    }
    if (upstream_ != nullptr)
        upstream_->invalidate(nullptr);
}

template <class Access>
void ChannelHandler<Access>::onBusMapChanged(std::uint64_t address, std::uint64_t size)
{
    // Counted even when the range turns out empty, so a channel being built meanwhile is not kept.
    ++busMapChanges_;
    AddressRange changed = kEmptyRange;
    // Using size - 1 lets a range end at the top address. Address 0xFFFFFFFFFFFFF000 with size
    // 0x1000 is accepted; with size 0x2000 the sum wraps to 0xFFF and the change stays empty.
    if (size != 0 && address + (size - 1) >= address)
        changed = AddressRange{address, address + (size - 1)};
    // No observer is skipped, so this handler's own channelInvalidated() runs and clears
    // downstream_.
    if (downstream_ != nullptr && overlaps(downstream_->validRange(), changed))
        downstream_->invalidate(nullptr);
}

template <class Access>
void ChannelHandler<Access>::onReset()
{
    if (upstream_ != nullptr)
        upstream_->countSlaveReset();
    // Lets forward() count the reset on a channel that is not yet downstream_.
    ++resets_;
    if (downstream_ != nullptr)
        downstream_->countUpstreamReset();
}

template class ChannelHandler<AccessRead>;
template class ChannelHandler<AccessWrite>;

}  // namespace pv
