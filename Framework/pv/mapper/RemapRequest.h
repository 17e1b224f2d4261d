#ifndef FRAMEWORK_PV_MAPPER_REMAPREQUEST_H
#define FRAMEWORK_PV_MAPPER_REMAPREQUEST_H

#include "Framework/pv/core/Channel.h"
#include "Framework/pv/core/ChannelHandler.h"
#include "Framework/pv/core/DownstreamRequest.h"
#include "Framework/pv/core/Request.h"
#include "Framework/pv/mapper/RemapDecisionGroup.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pv {

/// The ACE translation tables a remap may give a channel: one byte per
/// operation code, the new code in the low six bits and the permission
/// value in the top two. Static storage (channels keep pointers to them).
extern std::uint8_t const kRemapToNonCoherentTable[kBusOperationCount];
extern std::uint8_t const kRemapToCoherentTable[kBusOperationCount];
extern std::uint8_t const kRemapIdentityTable[kBusOperationCount];

/// Shareable (inner or outer) and allocating (any of attribute bits 2, 3,
/// 6, 7).
inline bool isCoherent(TransactionAttributes const& attributes)
{
    std::uint32_t const shareability = attributes.shareability();
    return (shareability == 1 || shareability == 2) && (attributes.attributes & 0xCC) != 0;
}

/// The table a channel gets after a remap: the identity table when asked
/// for, to-non-coherent when the owner made a coherent transaction
/// non-coherent, to-coherent for the opposite change or when asked for on a
/// transaction coherent on both sides, else `current` (unchanged). Every
/// routed access asks: inline.
inline std::uint8_t const* chooseTranslationTable(RemapRequestAttributes const& request, std::uint8_t const* current)
{
    if (request.identityTable != 0)
        return kRemapIdentityTable;
    bool const before = isCoherent(request.attributes);
    bool const after = isCoherent(request.liveAttributes != nullptr ? *request.liveAttributes : request.attributes);
    if (before && !after)
        return kRemapToNonCoherentTable;
    if (!before && after)
        return kRemapToCoherentTable;
    if (before && after && request.forceCoherentTable != 0)
        return kRemapToCoherentTable;
    return current;
}

/// The transaction as a remap owner sees it after captureTransaction: its
/// address, record and a copy of its attribute block at that point.
struct CapturedTransaction
{
    CapturedTransaction() = default;
    CapturedTransaction(CapturedTransaction const&) = delete;
    CapturedTransaction& operator=(CapturedTransaction const&) = delete;

    std::uint64_t address = 0;
    /// Not owned.
    Request* record = nullptr;
    /// Attribute word 0 and master id all ones until captured.
    TransactionAttributes attributeBlock;
    TransactionAttributes const* attributes = &attributeBlock;
};

/// A transaction at a bus mapper, handed to the mapper owner's `remap`: the
/// owner reads it and may change it (see RemapRequestAttributes), record
/// decision groups, attach channel handlers to its path, name an
/// intermediary, capture it or complete it. The mapper acts on the choices
/// after `remap` returns. Lives on the mapper's stack for one transaction.
/// Virtual slot order: destructor, captureTransaction, complete. Simulation
/// thread only.
class RemapRequest : public RemapRequestAttributes
{
public:
    enum State : std::uint32_t
    {
        StateNew = 0,
        StateCaptured = 1,
        StateCompleted = 2,
    };

    struct DecisionKeyEntry
    {
        /// Holds a reference for the key until it is committed or given back.
        RemapDecisionGroup::RemapDecisionGroup_Impl* group;
        RemapDecisionKey key;
    };

    /// A channel handler (pv::Channel<Access>::Handler of the request's
    /// direction) to push on the transaction's channel with `data` as its
    /// argument.
    struct ObserverEntry
    {
        void* observer;
        void* data;
    };

    RemapRequest() = default;
    RemapRequest(RemapRequest const&) = delete;
    RemapRequest& operator=(RemapRequest const&) = delete;
    /// Gives back the keys not committed.
    virtual ~RemapRequest()
    {
        if (keyCount_ != 0)
            dropDecisionKeys();
    }

    /// Runs the forward commit and the transaction up to here, and returns
    /// what the transaction looks like at this point; the state becomes
    /// captured. A second call returns the same view.
    virtual CapturedTransaction& captureTransaction() = 0;
    /// Ends the transaction with `status` without forwarding it; its channel
    /// is reset so that nothing is cached for it.
    virtual void complete(std::uint32_t status) = 0;

    /// Records the group's current key (RemapDecisionGroup::getKey); the
    /// mapper commits it for the transaction's channel.
    void addDecisionGroup(RemapDecisionGroup& group);
    /// Records a handler to push on the transaction's channel, with `data` as
    /// its argument and the channel's address offset before the remap
    /// (downstream start minus upstream start) as its word. The read form
    /// records only on a read request, the write form only on a write one.
    /// In the handler, Channel::runningEntry gives the entry and
    /// Channel::runNext passes the request on.
    void attachReadObserver(Channel<AccessRead>::Handler* observer, void* data = nullptr);
    void attachWriteObserver(Channel<AccessWrite>::Handler* observer, void* data = nullptr);

    std::size_t decisionKeyCount() const { return keyCount_; }
    DecisionKeyEntry const& decisionKeyAt(std::size_t index) const
    {
        return index < kInlineKeys ? inlineKeys_[index] : moreKeys_[index - kInlineKeys];
    }
    std::size_t observerCount() const { return observerCount_; }
    ObserverEntry const& observerAt(std::size_t index) const
    {
        return index < kInlineObservers ? inlineObservers_[index] : moreObservers_[index - kInlineObservers];
    }

    /// The intermediary to route through (set by the owner together with
    /// `context`), or null. Not owned.
    RemapTransactionIntermediary* intermediary = nullptr;
    std::uint32_t state = StateNew;
    /// Set by an owner whose answer, with what it set in this request, is
    /// the same for every access whatever its address and attributes, until
    /// the one decision group it recorded for it (if any) is invalidated or
    /// reset, or until it tells the mapper "allBusMapChanging". The mapper
    /// may then route later accesses the same way without calling `remap`
    /// (still filing each in that group). An answer that edits the
    /// attributes, names an intermediary, attaches observers, moves the page,
    /// captures or completes is never reused.
    std::uint8_t sameForEveryAccess = 0;
    /// As sameForEveryAccess, for the accesses of this one's direction whose
    /// attribute block reaches the mapper equal to this one's, whatever their
    /// address: the answer may then also edit the attributes (the edit is
    /// made again), but not change their coherence.
    std::uint8_t sameForEqualAttributes = 0;

protected:
    static constexpr std::size_t kInlineKeys = 2;
    static constexpr std::size_t kInlineObservers = 3;

    /// Takes the last recorded key out (newest first); false when none.
    bool popDecisionKey(DecisionKeyEntry& entry);
    void clearObservers();

private:
    void recordObserver(void* observer, void* data);
    void dropDecisionKeys();

    // Only the first keyCount_ (observerCount_) entries are ever read: a
    // request is built on every routed access, so the slots stay unset.
    DecisionKeyEntry inlineKeys_[kInlineKeys];
    std::vector<DecisionKeyEntry> moreKeys_;
    std::size_t keyCount_ = 0;
    ObserverEntry inlineObservers_[kInlineObservers];
    std::vector<ObserverEntry> moreObservers_;
    std::size_t observerCount_ = 0;
};

template <class Transaction>
class SoleTransactionTrackerAndRemapRequest;

/// The request a bus mapper builds on its stack for one downstream request.
/// Call sequence (mapper, after building it):
///   1. own group: addDecisionGroup; then the owner's `remap`;
///   2. applyChannelFlags();
///   3. state new: forwardCommit(); otherwise putBack();
///   4. commitDecisionKeys();
///   5. state completed: the result is `status`; otherwise attachObservers()
///      and forward the transaction.
/// Base slot order: RemapRequest's, then Channel<Access>::Handler's
/// (destructor, handle, endpointSet).
template <class Access>
class SoleTransactionTrackerAndRemapRequest<DownstreamRequest<Access>> : public RemapRequest,
                                                                         public Channel<Access>::Handler
{
public:
    /// A request for `request` (which outlives it) that arrived on input
    /// `incomingIndexValue`; `forwarded` is the mapper's
    /// forwarded-since-bus-map-change flag, set by a forward commit that
    /// moves the address. Notes the channel's address offset for
    /// attachObservers.
    SoleTransactionTrackerAndRemapRequest(DownstreamRequest<Access>& request, std::uint32_t incomingIndexValue,
                                          bool& forwarded)
        : transaction(&request), forwardedFlag(&forwarded)
    {
        Channel<Access>& channel = *request.channel;
        attributes = channel.attributes();
        liveAttributes = &channel.liveAttributes();
        address = request.address;
        pageBase = request.address & ~std::uint64_t(0xFFF);
        incomingIndex = incomingIndexValue;
        isRead = Access::isRead ? 1 : 0;
        zeroLength = request.record->beats == 0 ? 1 : 0;
        addressOffset_ = channel.currentRange().first - channel.validRange().first;
    }
    ~SoleTransactionTrackerAndRemapRequest() override = default;

    CapturedTransaction& captureTransaction() override;
    void complete(std::uint32_t status) override;

    /// Answers the captured transaction: copies it into capturedView, state
    /// captured, status 1.
    Tx_Result handle(DownstreamRequest<Access>& request) override;

    /// resetChannel set: resets the transaction's channel; keepBothDirections
    /// clear: clears the channel's both-directions mark.
    void applyChannelFlags()
    {
        Channel<Access>& channel = *transaction->channel;
        if (resetChannel != 0)
            channel.reset(nullptr);
        if (keepBothDirections == 0)
            channel.setBothDirections(false);
    }
    /// Chooses the channel's translation table and, unless noTranslation is
    /// set, moves the transaction to `pageBase` (address and windows) and sets
    /// the forwarded flag.
    void forwardCommit()
    {
        Channel<Access>& channel = *transaction->channel;
        channel.setTranslationTable(chooseTranslationTable(*this, channel.translationTable()));
        if (noTranslation != 0)
            return;
        std::uint64_t const oldPage = address & ~std::uint64_t(0xFFF);
        std::uint64_t const newPage = pageBase & ~std::uint64_t(0xFFF);
        *forwardedFlag = true;
        transaction->address += newPage - oldPage;
        channel.narrowValidRange(AddressRange{oldPage, oldPage | 0xFFF}, newPage);
    }
    /// After a capture or a completion: the record's operation back to
    /// savedOperation, its permission bits ANDed with savedPermissions.
    void putBack();
    /// Commits every recorded key for the transaction's channel, newest
    /// first, and empties the list.
    void commitDecisionKeys();
    /// Pushes every recorded handler on the transaction's channel in
    /// recording order (argument: its data; word: the address offset noted
    /// at construction) and empties the list.
    void attachObservers();

    std::uint64_t addressOffset() const { return addressOffset_; }

    /// The record's ACE operation saved by captureTransaction (NoOperation
    /// until then).
    std::uint32_t savedOperation = static_cast<std::uint32_t>(BusOperation::NoOperation);
    /// The translation table's permission value for that operation (3 when
    /// the channel has no table); 0 until captured.
    std::uint8_t savedPermissions = 0;
    DownstreamRequest<Access>* transaction;
    /// The status given to complete().
    std::uint32_t status = 0;
    bool* forwardedFlag;
    CapturedTransaction capturedView;

private:
    std::uint64_t addressOffset_;
};

extern template class SoleTransactionTrackerAndRemapRequest<DownstreamRequest<AccessRead>>;
extern template class SoleTransactionTrackerAndRemapRequest<DownstreamRequest<AccessWrite>>;

}  // namespace pv

#endif
