#ifndef FRAMEWORK_PV_CORE_CHANNEL_H
#define FRAMEWORK_PV_CORE_CHANNEL_H

#include "Framework/pv/core/BusMasterObserver.h"
#include "Framework/pv/core/Request.h"
#include "Framework/zg/ports/PVTypes.h"
#include "Framework/zg/support/WalkSafeList.h"

#include <cstdint>
#include <vector>

namespace pv {

template <class Access>
struct DownstreamRequest;

/// A channel's two windows: `valid` in the issuing master's address space
/// (the upstream window), `current` the same addresses as seen at the current
/// point of the path (the downstream window once routing is done). Both have
/// the same length; [1, 0] is empty.
struct ChannelRanges
{
    AddressRange valid;
    AddressRange current;
};

/// The cached path of a bus master's requests to the endpoint that serves an
/// address range under one attribute block. A first request travels down the
/// bus through the channel's first handler (the master's port handler);
/// decoders and mappers narrow the windows and push handlers, and the slave
/// sets its endpoint. Later requests in the valid window are dispatched on the
/// channel directly.
///
/// Lifetime: heap only (new), reference counted through a 64-bit word whose
/// low half counts references and high half dispatches in progress; the
/// channel deletes itself when the whole word reaches 0 (release() or the end
/// of a dispatch). A new channel holds one reference.
///
/// Simulation thread only; the counters and lists are plain and tolerate
/// re-entry (a handler may invalidate or release the channel it runs on).
template <class Access>
class Channel
{
public:
    /// A step of the path. Virtual slot order: destructor, handle,
    /// endpointSet.
    class Handler
    {
    public:
        virtual ~Handler() = default;
        /// Carries the request on or answers it; the status is the access's.
        virtual Tx_Result handle(DownstreamRequest<Access>& request) = 0;
        /// The endpoint of `channel` was (re)set while this handler sits
        /// before it in the handler stack; `argument` is the one pushed with it.
        virtual void endpointSet(Channel& channel, void* argument)
        {
            (void)channel;
            (void)argument;
        }
    };

    /// Told when the channel goes. Virtual slot order: destructor,
    /// channelInvalidated, rangesChanged.
    class Observer
    {
    public:
        virtual ~Observer() = default;
        /// The channel was invalidated or is being freed; the observer has
        /// already been taken out of its list.
        virtual void channelInvalidated(Channel& channel) = 0;
        /// The windows changed (narrowing); `before` holds the old ones.
        virtual void rangesChanged(Channel& channel, ChannelRanges const& before)
        {
            (void)channel;
            (void)before;
        }
    };

    /// Told when the channel is detached while no dispatch runs on it (the
    /// upstream side of a channel handler). Virtual slot order: destructor,
    /// channelDestroyed.
    class DestroyedAndEmptyObserver
    {
    public:
        virtual ~DestroyedAndEmptyObserver() = default;
        /// Already taken out of the channel's list when called.
        virtual void channelDestroyed(Channel& channel) = 0;
    };

    /// A route decision filed on the channel by a router's owner (a remap
    /// decision group): told once, when the channel is invalidated or freed,
    /// after every observer, newest first. The channel only links it (an
    /// intrusive list), so that filing one for every routed access and
    /// telling it cost no walk of the observer lists. Virtual slot order:
    /// destructor, channelInvalidated.
    class FiledDecision
    {
    public:
        virtual ~FiledDecision() = default;
        /// Already taken off the channel when called.
        virtual void channelInvalidated(Channel& channel) = 0;

    private:
        friend class Channel;
        FiledDecision* nextFiled_ = nullptr;
    };

    /// Runs a request that has reached its endpoint. Virtual slot order:
    /// destructor, run. The default runs the handler stack from its first
    /// entry.
    class Completion
    {
    public:
        virtual ~Completion() = default;
        virtual Tx_Result run(DownstreamRequest<Access>& request) = 0;
    };

    struct HandlerEntry
    {
        Handler* handler;
        void* argument;
        std::uint64_t word;
    };

    enum StackState : std::uint32_t
    {
        /// Handlers pushed, no endpoint (or nothing at all).
        StackOpen = 0,
        /// Holds the master's port handler of a channel being routed; the
        /// next push or setEndpoint replaces it.
        StackToBeCleared = 1,
        StackEndpointSet = 2,
    };

    /// Reset generation word: three 16-bit counts, compared for equality.
    static constexpr std::uint64_t kUpstreamResetOne = 1;
    static constexpr std::uint64_t kInterconnectResetOne = std::uint64_t(1) << 16;
    static constexpr std::uint64_t kSlaveResetOne = std::uint64_t(1) << 32;

    /// A fresh record: one reference, both windows empty, no handler, default
    /// attributes, generation 0, not valid, direct-capable clear,
    /// both-directions set.
    Channel();
    Channel(Channel const&) = delete;
    Channel& operator=(Channel const&) = delete;

    /// A channel about to carry its first request: whole-space windows,
    /// valid, `first` (the master's port handler) as the only handler in
    /// state StackToBeCleared, the given attributes. One reference (the
    /// caller's).
    static Channel* open(Handler& first, TransactionAttributes const& attributes);
    /// Starts an invalidated channel again as open() makes one (windows,
    /// valid flag, handler, attributes, no translation table or route bytes),
    /// for an owner that reuses one channel for one request at a time. The
    /// reset generation is kept; the channel must have no observers left.
    void reopen(Handler& first, TransactionAttributes const& attributes);

    // --- windows -----------------------------------------------------------
    AddressRange const& validRange() const { return valid_; }
    AddressRange const& currentRange() const { return current_; }
    ChannelRanges ranges() const { return {valid_, current_}; }
    /// Sets both windows without telling anyone (building a channel).
    void setRanges(AddressRange const& valid, AddressRange const& current)
    {
        valid_ = valid;
        current_ = current;
    }
    /// The address that `address` (in the valid window) has downstream.
    std::uint64_t translate(std::uint64_t address) const { return current_.first + (address - valid_.first); }
    /// The master's address of `address` (in the current window): the
    /// inverse of translate. A request that runs the handler stack carries
    /// the address of the end of the path, so this is the address its master
    /// issued. Meaningless while the windows are empty (a route that is not
    /// kept): the address is then returned unchanged.
    std::uint64_t upstreamAddress(std::uint64_t address) const { return address - current_.first + valid_.first; }
    std::uint64_t downstreamBase() const { return current_.first; }
    bool covers(std::uint64_t address) const { return pv::contains(valid_, address); }

    /// Narrows the windows to the part of the current window inside `source`
    /// and moves the current window so that `source.first` lands on
    /// `targetLow`; observers hear rangesChanged with the old windows.
    /// Nothing happens while the valid window is empty. Every router on a
    /// path calls this for every access it routes: inline.
    void narrowValidRange(AddressRange const& source, std::uint64_t targetLow)
    {
        if (pv::isEmpty(valid_))
            return;
        if (observers_.size() != windowBlind_.size())
            narrowAndTell(source, targetLow);
        else
            narrowWindows(source, targetLow);
    }
    /// No observer wants to hear of the windows: narrowValidRange tells
    /// nobody.
    bool windowsUnobserved() const { return observers_.size() == windowBlind_.size(); }
    /// narrowValidRange for a router that found windowsUnobserved() and has
    /// not changed the observers since: it makes no call.
    [[gnu::always_inline]] void narrowUnobserved(AddressRange source, std::uint64_t targetLow)
    {
        if (!pv::isEmpty(valid_))
            narrowWindows(source, targetLow);
    }
    /// Tells every observer rangesChanged(before).
    void notifyRangesChanged(ChannelRanges const& before);

    // --- handler stack ----------------------------------------------------
    /// Appends a handler (emptying the stack first in state StackToBeCleared,
    /// which becomes StackOpen).
    void pushHandler(Handler* handler, void* argument = nullptr, std::uint64_t word = 0);
    /// Makes `endpoint` the last handler (replacing the previous endpoint in
    /// state StackEndpointSet), state StackEndpointSet, and tells every entry
    /// before it endpointSet.
    void setEndpoint(Handler* endpoint);
    /// Empties the stack; state StackOpen.
    void clearHandlers();
    std::uint32_t stackState() const { return stackState_; }
    std::size_t handlerCount() const { return stackSize_; }
    HandlerEntry const& handlerAt(std::size_t index) const
    {
        return index < kInlineHandlers ? inlineHandlers_[index] : overflowHandlers_[index - kInlineHandlers];
    }
    /// Calls the handler at `index` with the request; abort (2) when there is
    /// none. While the handler runs, the request's handlerIndex names its
    /// entry (restored afterwards), so that a pushed handler can find its
    /// own entry and pass the request on with runNext.
    Tx_Result runFrom(std::size_t index, DownstreamRequest<Access>& request);
    /// Passes `request` to the entry after the one running it (the handler
    /// that calls this); abort (2) when it is the last.
    Tx_Result runNext(DownstreamRequest<Access>& request);
    /// The entry of the handler running `request` now: its argument is the
    /// data pushed with it, its word the address offset it was pushed with.
    /// Only valid inside that handler's handle(), before anything changes
    /// the handler stack: read it first.
    HandlerEntry const& runningEntry(DownstreamRequest<Access> const& request) const;
    /// The request's address as it was where the running handler was pushed,
    /// for a handler pushed with the address offset of its position
    /// (downstream start minus upstream start there) as its word:
    /// upstreamAddress(request.address) + word, modulo 2^64. For a handler
    /// attached by a bus mapper's owner, the address the owner saw in its
    /// remap. Same conditions as runningEntry and upstreamAddress.
    std::uint64_t addressAtHandler(DownstreamRequest<Access> const& request) const
    {
        return upstreamAddress(request.address) + runningEntry(request).word;
    }
    /// Runs the completion object (without one: runFrom(0)).
    Tx_Result run(DownstreamRequest<Access>& request);
    /// Not owned; null restores the default.
    void setCompletion(Completion* completion);

    /// Valid flag set, a routed handler in place (not the master's port
    /// handler of a channel still being routed) and a non-empty window: the
    /// channel may be cached and dispatched on.
    bool isValid() const
    {
        return validFlag_ && stackSize_ != 0 && stackState_ != StackToBeCleared && !pv::isEmpty(valid_);
    }
    bool validFlag() const { return validFlag_; }
    void setValidFlag(bool value) { validFlag_ = value; }

    // --- dispatch ---------------------------------------------------------
    /// Dispatches `request` to the first handler and returns its status, or
    /// TxStatusPathReset (10) when the reset generation changed meanwhile
    /// (bus-master observers are told onPotentialDeadlock when exactly one of
    /// the upstream and slave counts changed, or only the interconnect
    /// count). With `fromMapper` clear and no reset, the request record's
    /// direct results are kept consistent with the windows. The channel may
    /// be deleted by the time this returns when it was released during the
    /// dispatch: the caller must not touch it afterwards unless it holds a
    /// reference.
    Tx_Result dispatch(DownstreamRequest<Access>& request, bool fromMapper = false);
    /// Builds the request at the downstream address of `address` (which must
    /// lie in the valid window) with `record` and dispatches it: the cached
    /// path of masters and generators. Like dispatch, it may delete the
    /// channel when the caller's reference was released meanwhile.
    Tx_Result dispatchAt(std::uint64_t address, pv::Request& record);

    // --- reset generation -------------------------------------------------
    std::uint64_t resetGeneration() const { return resetGeneration_; }
    /// A master's or intermediary's reset (bits 0 to 15).
    void countUpstreamReset() { bump(0); }
    /// A decision group's or interconnect's reset (bits 16 to 31).
    void countInterconnectReset() { bump(16); }
    /// A slave's reset (bits 32 to 47).
    void countSlaveReset() { bump(32); }

    // --- observers --------------------------------------------------------
    void addObserver(Observer* observer) { observers_.add(observer); }
    /// Adds an observer that ignores the windows: it is told
    /// channelInvalidated as every observer is, and rangesChanged only while
    /// some other observer is present. Routers narrow on every access they
    /// route; the slave pages that file a channel on that path use this so
    /// that narrowing walks nobody.
    void addInvalidationObserver(Observer* observer)
    {
        observers_.add(observer);
        windowBlind_.add(observer);
    }
    /// Removes every occurrence.
    void removeObserver(Observer* observer)
    {
        observers_.removeAll(observer);
        windowBlind_.removeAll(observer);
    }
    bool hasObserver(Observer const* observer) const { return observers_.contains(observer); }
    std::size_t observerCount() const { return observers_.size(); }
    void addDestroyedObserver(DestroyedAndEmptyObserver* observer) { destroyedObservers_.add(observer); }
    /// Files `decision` (not filed elsewhere) on the channel.
    void fileDecision(FiledDecision* decision)
    {
        decision->nextFiled_ = decisions_;
        decisions_ = decision;
    }
    /// Takes `decision` off the channel without telling it; nothing when it
    /// is not filed here.
    void withdrawDecision(FiledDecision* decision);
    std::size_t filedDecisionCount() const;
    /// Removes the first occurrence.
    void removeDestroyedObserver(DestroyedAndEmptyObserver* observer) { destroyedObservers_.remove(observer); }
    void addBusMasterObserver(BusMasterObserver* observer) { busMasterObservers_.add(observer); }
    void removeBusMasterObserver(BusMasterObserver* observer) { busMasterObservers_.remove(observer); }
    bool hasBusMasterObserver(BusMasterObserver const* observer) const
    {
        return busMasterObservers_.contains(observer);
    }

    /// Removes `skipObserver` (every occurrence) and `skipListener` (first)
    /// silently, then takes out every other observer (last first) and tells
    /// it channelInvalidated, then every filed decision (newest first); then,
    /// unless a dispatch is in progress, takes out every destroyed-and-empty
    /// observer and tells it channelDestroyed.
    void detachAll(Observer* skipObserver, DestroyedAndEmptyObserver* skipListener);
    /// Invalidates the channel (also called reset): every observer but
    /// `skip` is told and dropped, the handler stack is emptied, both windows
    /// become [1, 0] and the valid flag is cleared. The translation table and
    /// the reset generation are kept. The channel lives while references
    /// remain.
    void invalidate(Observer* skip);
    void reset(Observer* skip) { invalidate(skip); }
    /// invalidate(skip), then drops the caller's reference (which kept the
    /// channel alive meanwhile). True when that deleted the channel.
    bool invalidateAndRelease(Observer* skip);
    /// Revokes direct grants for [first, last] (current window's space): the
    /// part inside the current window, moved to the valid window's space, is
    /// told to every bus-master observer. A grant that a dispatch in
    /// progress on this channel holds in its record over that part is
    /// dropped from the record. When the part is the whole valid window (or
    /// the whole space) and no dispatch is in progress, the channel is then
    /// invalidated, so that no later grant goes through a channel that is no
    /// longer where revocations reach. Nothing happens on an invalidated
    /// channel.
    void revokeRange(AddressRange const& range);
    /// detachAll(none, none) and every list and the stack emptied and freed.
    void clear();

    // --- references -------------------------------------------------------
    void retain() { ++referenceWord_; }
    /// Drops one reference; deletes the channel (after clear()) when none and
    /// no dispatch remain, returning true.
    bool release();
    std::uint64_t referenceWord() const { return referenceWord_; }
    bool dispatchInProgress() const { return (referenceWord_ >> 32) != 0; }

    // --- what the path was built for --------------------------------------
    TransactionAttributes const& attributes() const { return attributes_; }
    void setAttributes(TransactionAttributes const& attributes) { attributes_ = attributes; }
    /// The block itself, for a router's owner that changes the attributes
    /// of the requests on this channel from here on (a remap owner clearing
    /// the exclusive bit). Channel maps key their channels by a copy of the
    /// attributes the master asked with, so editing this block never moves
    /// a channel under a map: the master finds it under its own attributes
    /// and the requests on it carry the edited ones.
    TransactionAttributes& liveAttributes() { return attributes_; }
    /// The request kind: the payload kind of the attribute block (0 plain).
    std::uint32_t kind() const { return attributes_.payloadKind(); }
    /// The requests on this channel are not routed by their address.
    bool notRoutedByAddress() const
    {
        return (attributes_.attributes & TransactionAttributes::kNotRoutedByAddress) != 0;
    }

    /// Optional route bytes (6-bit next route position, 2 flag bits on top),
    /// indexed by the request's route position. Not owned; the router that
    /// sets them keeps them alive while the channel may use them.
    std::uint8_t const* routeBytes() const { return routeBytes_; }
    void setRouteBytes(std::uint8_t const* bytes) { routeBytes_ = bytes; }
    /// Optional ACE operation translation table, one byte per operation code
    /// (at least kBusOperationCount entries): low six bits the new code, top
    /// two the permission value. Not owned, as routeBytes.
    std::uint8_t const* translationTable() const { return translation_; }
    void setTranslationTable(std::uint8_t const* table) { translation_ = table; }

    bool directCapable() const { return directCapable_ != 0; }
    void setDirectCapable(bool value) { directCapable_ = value ? 1 : 0; }
    /// When clear, a dispatch keeps only the direct pointer of its own
    /// direction.
    bool bothDirections() const { return bothDirections_ != 0; }
    void setBothDirections(bool value) { bothDirections_ = value ? 1 : 0; }
    /// The path may be reused by later requests of its master.
    bool reusable() const { return reusable_; }
    void setReusable(bool value) { reusable_ = value; }

private:
    static constexpr std::size_t kInlineHandlers = 3;

    /// The record of a dispatch in progress, innermost first (on the stack
    /// of dispatch).
    struct InFlight
    {
        Request* record;
        InFlight* outer;
    };

    ~Channel();
    HandlerEntry& entry(std::size_t index)
    {
        return index < kInlineHandlers ? inlineHandlers_[index] : overflowHandlers_[index - kInlineHandlers];
    }
    void appendHandler(HandlerEntry const& entry);
    /// The windows part of narrowValidRange (valid window not empty).
    [[gnu::always_inline]] void narrowWindows(AddressRange source, std::uint64_t targetLow)
    {
        // A range kept in place that holds the whole current window changes
        // nothing: every router after the first on a path narrows to the
        // page the first one chose.
        if (targetLow == source.first && source.first <= current_.first && current_.last <= source.last)
            return;
        AddressRange const meet = intersect(current_, source);
        if (pv::isEmpty(meet)) {
            valid_ = kEmptyRange;
            current_ = kEmptyRange;
            return;
        }
        std::uint64_t const upstream = valid_.first - current_.first;
        std::uint64_t const shift = targetLow - source.first;
        valid_ = AddressRange{upstream + meet.first, upstream + meet.last};
        current_ = AddressRange{meet.first + shift, meet.last + shift};
    }
    /// narrowWindows, then rangesChanged to every observer.
    void narrowAndTell(AddressRange const& source, std::uint64_t targetLow);
    void bump(unsigned shift)
    {
        std::uint64_t const mask = std::uint64_t(0xFFFF) << shift;
        resetGeneration_ = (resetGeneration_ & ~mask) | ((resetGeneration_ + (std::uint64_t(1) << shift)) & mask);
    }

    AddressRange valid_{1, 0};
    AddressRange current_{1, 0};
    std::uint8_t const* routeBytes_ = nullptr;
    std::uint8_t const* translation_ = nullptr;
    /// Null: run the handler stack from its first entry.
    Completion* completion_ = nullptr;
    InFlight* inFlight_ = nullptr;
    /// Dispatches that handed a direct pointer out through the channel.
    std::uint32_t grantsHanded_ = 0;
    HandlerEntry inlineHandlers_[kInlineHandlers] = {};
    std::vector<HandlerEntry> overflowHandlers_;
    std::uint32_t stackSize_ = 0;
    std::uint32_t stackState_ = StackOpen;
    zg::WalkSafeList<Observer, 8> observers_;
    /// The entries of observers_ added by addInvalidationObserver (never
    /// walked, so without holes): while it is as long as observers_, no
    /// observer wants rangesChanged.
    zg::WalkSafeList<Observer, 4> windowBlind_;
    zg::WalkSafeList<DestroyedAndEmptyObserver, 2> destroyedObservers_;
    zg::WalkSafeList<BusMasterObserver, 2> busMasterObservers_;
    /// Newest first, linked through FiledDecision::nextFiled_.
    FiledDecision* decisions_ = nullptr;
    TransactionAttributes attributes_;
    std::uint64_t referenceWord_ = 1;
    std::uint64_t resetGeneration_ = 0;
    bool validFlag_ = false;
    bool reusable_ = false;
    std::uint8_t directCapable_ = 0;
    std::uint8_t bothDirections_ = 1;
};

extern template class Channel<AccessRead>;
extern template class Channel<AccessWrite>;

}  // namespace pv

#endif
