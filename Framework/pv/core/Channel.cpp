/*
 * Carries requests along a cached bus path and keeps that path's address windows, handler stack,
 * observer lists and lifetime in step. open() gives a channel whole-space windows and one starting
 * handler; routing then narrows the windows and pushes handlers until setEndpoint() closes the
 * stack. dispatch() runs a request through the stack and afterwards checks the reset generation
 * and fits any direct pointers to the windows. revokeRange() and invalidate() withdraw what was
 * handed out, telling the registered observers. One reference word counts both references and
 * running dispatches, so whichever of release() or dispatch() brings it to 0 clears and deletes
 * the channel.
 */
#include "Framework/pv/core/Channel.h"

#include "Framework/pv/core/DownstreamRequest.h"
#include "Framework/pv/core/Status.h"

namespace pv {

template <class Access>
Channel<Access>::Channel() = default;

// Does not detach anyone itself: both places that delete a channel call clear() first, and a new
// one must do the same or observers would keep a dangling pointer.
template <class Access>
Channel<Access>::~Channel() = default;

template <class Access>
Channel<Access>* Channel<Access>::open(Handler& first, TransactionAttributes const& attributes)
{
    auto* channel = new Channel;
    channel->reopen(first, attributes);
    return channel;
}

template <class Access>
void Channel<Access>::reopen(Handler& first, TransactionAttributes const& attributes)
{
    // With both windows equal to the whole space, translate() returns an address unchanged until a
    // router narrows the channel.
    valid_ = kWholeRange;
    current_ = kWholeRange;
    validFlag_ = true;
    attributes_ = attributes;
    routeBytes_ = nullptr;
    translation_ = nullptr;
    clearHandlers();
    appendHandler(HandlerEntry{&first, nullptr, 0});
    // Must come after clearHandlers(), which sets StackOpen. This state makes the next
    // pushHandler() or setEndpoint() discard the starting handler, so later dispatches do not go
    // through it again.
    stackState_ = StackToBeCleared;
}

// Example: with both windows [0x1000, 0x1FFF], a source of [0x1800, 0x27FF] and target 0 leave
// valid [0x1800, 0x1FFF] and current [0x0, 0x7FF]. The old pair is copied first because observers
// receive it after the change.
template <class Access>
void Channel<Access>::narrowAndTell(AddressRange const& source, std::uint64_t targetLow)
{
    ChannelRanges const before{valid_, current_};
    narrowWindows(source, targetLow);
    notifyRangesChanged(before);
}

template <class Access>
void Channel<Access>::withdrawDecision(FiledDecision* decision)
{
    // Walks the links rather than the nodes, so unlinking the head needs no special case.
    for (FiledDecision** link = &decisions_; *link != nullptr; link = &(*link)->nextFiled_) {
        if (*link == decision) {
            *link = decision->nextFiled_;
            decision->nextFiled_ = nullptr;
            return;
        }
    }
}

template <class Access>
std::size_t Channel<Access>::filedDecisionCount() const
{
    std::size_t count = 0;
    for (FiledDecision const* filed = decisions_; filed != nullptr; filed = filed->nextFiled_)
        ++count;
    return count;
}

template <class Access>
void Channel<Access>::notifyRangesChanged(ChannelRanges const& before)
{
    observers_.walk([&](Observer* observer) { observer->rangesChanged(*this, before); });
}

// The first three entries sit inline and the rest in the vector, so the fourth handler becomes
// overflowHandlers_[0]. stackSize_ counts both parts and must change together with them.
template <class Access>
void Channel<Access>::appendHandler(HandlerEntry const& added)
{
    if (stackSize_ < kInlineHandlers)
        inlineHandlers_[stackSize_] = added;
    else
        overflowHandlers_.push_back(added);
    ++stackSize_;
}

// Inline entries keep their old contents; stackSize_ alone says which are live. The vector keeps
// its capacity for the next path, unlike in clear().
template <class Access>
void Channel<Access>::clearHandlers()
{
    stackSize_ = 0;
    overflowHandlers_.clear();
    stackState_ = StackOpen;
}

template <class Access>
void Channel<Access>::pushHandler(Handler* handler, void* argument, std::uint64_t word)
{
    if (stackState_ == StackToBeCleared)
        clearHandlers();
    appendHandler(HandlerEntry{handler, argument, word});
}

template <class Access>
void Channel<Access>::setEndpoint(Handler* endpoint)
{
    if (stackState_ == StackEndpointSet && stackSize_ != 0) {
        entry(stackSize_ - 1) = HandlerEntry{endpoint, nullptr, 0};
    } else {
        if (stackState_ == StackToBeCleared)
            clearHandlers();
        appendHandler(HandlerEntry{endpoint, nullptr, 0});
        stackState_ = StackEndpointSet;
    }
    // Written as i + 1 < stackSize_ to leave out the endpoint itself: for [A, B, E], A and B are
    // told. The entry is copied because a callback may change the stack and move the vector's
    // storage.
    for (std::size_t i = 0; i + 1 < stackSize_; ++i) {
        HandlerEntry const told = entry(i);
        told.handler->endpointSet(*this, told.argument);
    }
}

template <class Access>
Tx_Result Channel<Access>::runFrom(std::size_t index, DownstreamRequest<Access>& request)
{
    // Also ends a runNext() from the last entry, and one from a handler that has emptied the stack
    // beneath itself.
    if (index >= stackSize_)
        return Tx_Result(TxStatusAbort);
    // The index is saved on the C++ stack, so nested runNext() calls each give the caller back its
    // own position once the inner handler returns.
    std::uint32_t const outer = request.handlerIndex;
    request.handlerIndex = static_cast<std::uint32_t>(index);
    Tx_Result const result = entry(index).handler->handle(request);
    request.handlerIndex = outer;
    return result;
}

template <class Access>
Tx_Result Channel<Access>::runNext(DownstreamRequest<Access>& request)
{
    return runFrom(std::size_t(request.handlerIndex) + 1, request);
}

template <class Access>
typename Channel<Access>::HandlerEntry const&
Channel<Access>::runningEntry(DownstreamRequest<Access> const& request) const
{
    return handlerAt(request.handlerIndex);
}

template <class Access>
Tx_Result Channel<Access>::run(DownstreamRequest<Access>& request)
{
    return completion_ != nullptr ? completion_->run(request) : runFrom(0, request);
}

template <class Access>
void Channel<Access>::setCompletion(Completion* completion)
{
    completion_ = completion;
}

template <class Access>
Tx_Result Channel<Access>::dispatch(DownstreamRequest<Access>& request, bool fromMapper)
{
    std::uint64_t const before = resetGeneration_;
    pv::Request& record = *request.record;
    std::uint32_t const savedOperation = record.operation;
    bool const translated = translation_ != nullptr && record.operation < kBusOperationCount;
    std::uint8_t permission = 3;
    // Handlers see the translated code; the caller's code is put back after the run. Example:
    // entry 0x85 gives operation 5 and permission 2.
    if (translated) {
        std::uint8_t const entry = translation_[record.operation];
        record.operation = entry & 0x3F;
        permission = entry >> 6;
    }
    // The dispatch count in the high half keeps the word nonzero, so a handler may drop the last
    // reference without deleting the channel under this call.
    referenceWord_ += std::uint64_t(1) << 32;
    request.dispatched = 1;

    // Only a request that wants direct access can carry a grant that a
    // revocation during the dispatch must withdraw.
    bool const granting = record.directWanted != 0;
    InFlight flight{&record, inFlight_};
    if (granting)
        inFlight_ = &flight;
    Tx_Result result = runFrom(0, request);
    if (granting)
        inFlight_ = flight.outer;

    record.operation = savedOperation;
    // The mask can only clear permission bits, never set them, so the table limits what the path
    // answered.
    if (translated)
        record.permissions &= static_cast<std::uint8_t>(~RequestHead::kPermissionBits | (permission << 2));
    std::uint64_t const after = resetGeneration_;
    if (after != before) {
        std::uint64_t const changed = after ^ before;
        bool const upstream = (changed & 0xFFFF) != 0;
        bool const interconnect = (changed & 0xFFFF0000ull) != 0;
        bool const slave = (changed & 0xFFFF00000000ull) != 0;
        // A change in both the upstream and slave counts tells nobody, but the request still ends
        // as a path reset.
        if (upstream != slave || (interconnect && !slave)) {
            ++referenceWord_;
            busMasterObservers_.walk(
                [&](BusMasterObserver* observer) { observer->onPotentialDeadlock(upstream, interconnect, slave); });
            --referenceWord_;
        }
        result = Tx_Result(TxStatusPathReset);
    } else if (!fromMapper) {
        // A mapper's dispatch skips this whole step and leaves the record's direct results as the
        // handlers set them.
        if (!record.directWanted || pv::isEmpty(record.directRange)) {
            record.dropDirectPointers();
        } else {
            if (stackState_ == StackOpen)
                record.clearDirectResults();
            else if (!bothDirections_)
                Access::isRead ? record.dropWriteDirect() : record.dropReadDirect();
            record.narrowDirectResults(current_, valid_.first - current_.first);
            if ((record.readDirect != nullptr || record.writeDirect != nullptr) && record.directUsable())
                directCapable_ = 1;
        }
    }
    // revokeRange() compares this count before and after telling its observers, to notice a grant
    // made in between.
    if (result.status != TxStatusPathReset && record.directUsable() &&
        (record.readDirect != nullptr || record.writeDirect != nullptr))
        ++grantsHanded_;

    referenceWord_ -= std::uint64_t(1) << 32;
    // Reached when the last reference went away during the run. Only the local result may be used
    // after the delete.
    if (referenceWord_ == 0) {
        clear();
        delete this;
    }
    return result;
}

template <class Access>
Tx_Result Channel<Access>::dispatchAt(std::uint64_t address, pv::Request& record)
{
    // The dispatch count keeps the channel alive meanwhile.
    DownstreamRequest<Access> request(translate(address), &record, this);
    return dispatch(request);
}

template <class Access>
void Channel<Access>::detachAll(Observer* skipObserver, DestroyedAndEmptyObserver* skipListener)
{
    if (skipObserver != nullptr) {
        observers_.removeAll(skipObserver);
        windowBlind_.removeAll(skipObserver);
    }
    if (skipListener != nullptr)
        destroyedObservers_.remove(skipListener);
    // Entries are taken one at a time instead of walked, so a callback may add or remove
    // observers; one added meanwhile is told too.
    while (Observer* observer = observers_.takeLast()) {
        // Observers mostly leave last first, as they are taken here: a blind
        // one is then the last of its own list too.
        if (!windowBlind_.empty() && windowBlind_.lastSlot() == observer)
            windowBlind_.takeLast();
        else
            windowBlind_.remove(observer);
        observer->channelInvalidated(*this);
    }
    // Unlinked before the call, so the decision may destroy itself or be filed elsewhere while it
    // is told.
    while (FiledDecision* filed = decisions_) {
        decisions_ = filed->nextFiled_;
        filed->nextFiled_ = nullptr;
        filed->channelInvalidated(*this);
    }
    // Destroyed-and-empty observers stay listed while a request is running; a later detachAll(),
    // such as the one in clear(), tells them.
    if (dispatchInProgress())
        return;
    while (DestroyedAndEmptyObserver* listener = destroyedObservers_.takeLast())
        listener->channelDestroyed(*this);
}

template <class Access>
void Channel<Access>::invalidate(Observer* skip)
{
    retain();
    invalidateAndRelease(skip);
}

template <class Access>
bool Channel<Access>::invalidateAndRelease(Observer* skip)
{
    // Runs before the windows and stack are emptied, so observers can still read the range they
    // are losing.
    detachAll(skip, nullptr);
    clearHandlers();
    valid_ = kEmptyRange;
    current_ = kEmptyRange;
    validFlag_ = false;
    return release();
}

template <class Access>
void Channel<Access>::revokeRange(AddressRange const& range)
{
    if (pv::isEmpty(valid_))
        return;
    AddressRange revoked = intersect(range, current_);
    if (pv::isEmpty(revoked))
        return;
    // A grant that a dispatch in progress has placed in its record over the
    // revoked range was made from what is being withdrawn: it must not
    // leave.
    for (InFlight* flight = inFlight_; flight != nullptr; flight = flight->outer) {
        if (!pv::isEmpty(intersect(flight->record->directRange, revoked)))
            flight->record->dropDirectPointers();
    }
    // Observers work in the master's addresses. Example: with valid [0x1000, 0x1FFF] and current
    // [0x0, 0xFFF], revoking [0x800, 0x17FF] is clipped to [0x800, 0xFFF] and told as [0x1800,
    // 0x1FFF], which is not the whole window.
    std::uint64_t const shift = valid_.first - current_.first;
    revoked = AddressRange{revoked.first + shift, revoked.last + shift};
    bool const whole =
        revoked == kWholeRange || (valid_ != kWholeRange && revoked.last - revoked.first == valid_.last - valid_.first);
    // Held until the end because an observer may release the channel, and the members are read
    // again after the walk.
    retain();
    std::uint32_t const grants = grantsHanded_;
    busMasterObservers_.walk(
        [&](BusMasterObserver* observer) { observer->onRangeChanged(revoked.first, revoked.last); });
    // Nothing granted through the channel survives a revocation of its whole
    // window, so it leaves its map, its endpoints and whoever stored it: the
    // next access builds it again and is registered where its grants can be
    // revoked. Not while it carries a request (whose grant, if any, is
    // made after or was dropped above), nor when an observer took a new
    // grant through it while it was told.
    if (whole && !dispatchInProgress() && grants == grantsHanded_ && !pv::isEmpty(valid_))
        invalidate(nullptr);
    release();
}

template <class Access>
void Channel<Access>::clear()
{
    detachAll(nullptr, nullptr);
    clearHandlers();
    std::vector<HandlerEntry>().swap(overflowHandlers_);
    busMasterObservers_.clear();
    destroyedObservers_.clear();
    observers_.clear();
    windowBlind_.clear();
}

template <class Access>
bool Channel<Access>::release()
{
    --referenceWord_;
    if (referenceWord_ != 0)
        return false;
    clear();
    delete this;
    return true;
}

// The member bodies live in this source file, so another access type would need its own
// instantiation here.
template class Channel<AccessRead>;
template class Channel<AccessWrite>;

}  // namespace pv
