/*
 * Carries one bus transaction through a remap: it rewrites the operation code by table, keeps the
 * decision keys and observers recorded meanwhile, and later hands both to the transaction's
 * channel. Keys and observers go into small inline arrays first and spill into vectors, with one
 * count covering both stores. The state field steers the rest: a capture applies the address move
 * early and translates the shared record in place, so putBack() has to undo that translation
 * afterwards, while a completion makes attachObservers() discard what was recorded.
 */
#include "Framework/pv/mapper/RemapRequest.h"

#include "Framework/pv/core/Status.h"

namespace pv {

namespace {

constexpr std::uint8_t kTableNoOperation = static_cast<std::uint8_t>(BusOperation::NoOperation);

/// One table entry: the permission value on top of the new code.
constexpr std::uint8_t remapTableEntry(std::uint32_t code, std::uint32_t permissions)
{
    // For example, code 5 with permissions 3 gives 0xC5; captureTransaction() splits it again into
    // 0xC5 & 0x3F = 5 and 0xC5 >> 6 = 3.
    return static_cast<std::uint8_t>((permissions << 6) | (code & 0x3F));
}

}  // namespace

// Reads 0-5, CleanShared/CleanInvalid, MakeInvalid, CleanUnique/MakeUnique,
// writes 11-16, Evict, then Default to DebugWrite.
std::uint8_t const kRemapToNonCoherentTable[kBusOperationCount] = {
    0,  0,  0,  0,  0,  0,  6, 7, 8, kTableNoOperation, kTableNoOperation, 11, 11, 11, 11, 11, 11, kTableNoOperation,
    18, 19, 20, 21, 22, 23,
};

// Entries written as plain numbers below 64 carry permission value 0, so after a capture through
// them putBack() clears the record's permission bits.
std::uint8_t const kRemapToCoherentTable[kBusOperationCount] = {
    1,  1,  1,  1,  1,  1,  6, 7, 8, kTableNoOperation, kTableNoOperation, 12, 12, 12, 12, 12, 12, kTableNoOperation,
    18, 19, 20, 21, 22, 23,
};

std::uint8_t const kRemapIdentityTable[kBusOperationCount] = {
    remapTableEntry(0, 3),  remapTableEntry(1, 3),  remapTableEntry(2, 3),  remapTableEntry(3, 3),
    remapTableEntry(4, 3),  remapTableEntry(5, 3),  remapTableEntry(6, 3),  remapTableEntry(7, 3),
    remapTableEntry(7, 3),  remapTableEntry(9, 3),  remapTableEntry(10, 3), remapTableEntry(11, 3),
    remapTableEntry(12, 3), remapTableEntry(13, 3), remapTableEntry(14, 3), remapTableEntry(15, 3),
    remapTableEntry(16, 3), remapTableEntry(17, 3), remapTableEntry(18, 3), remapTableEntry(19, 3),
    remapTableEntry(20, 3), remapTableEntry(21, 3), remapTableEntry(22, 3), remapTableEntry(23, 3),
};

void RemapRequest::dropDecisionKeys()
{
    DecisionKeyEntry entry;
    while (popDecisionKey(entry))
        entry.group->dropKey();
}

// getKey() takes a reference on the implementation, so the stored pointer stays valid even if the
// group's handle is destroyed first. Each call adds a key, also for a group already recorded.
void RemapRequest::addDecisionGroup(RemapDecisionGroup& group)
{
    DecisionKeyEntry const added{&group.impl(), group.getKey()};
    if (keyCount_ < kInlineKeys)
        inlineKeys_[keyCount_] = added;
    else
        moreKeys_.push_back(added);
    ++keyCount_;
}

bool RemapRequest::popDecisionKey(DecisionKeyEntry& entry)
{
    if (keyCount_ == 0)
        return false;
    // Decremented first, the count is the index of the newest key: with three keys it becomes 2,
    // which is past the inline slots, so the key comes from the vector's back.
    --keyCount_;
    if (keyCount_ < kInlineKeys) {
        entry = inlineKeys_[keyCount_];
    } else {
        entry = moreKeys_.back();
        moreKeys_.pop_back();
    }
    return true;
}

void RemapRequest::attachReadObserver(Channel<AccessRead>::Handler* observer, void* data)
{
    if (isRead != 0)
        recordObserver(observer, data);
}

void RemapRequest::attachWriteObserver(Channel<AccessWrite>::Handler* observer, void* data)
{
    if (isRead == 0)
        recordObserver(observer, data);
}

void RemapRequest::recordObserver(void* observer, void* data)
{
    ObserverEntry const added{observer, data};
    if (observerCount_ < kInlineObservers)
        inlineObservers_[observerCount_] = added;
    else
        moreObservers_.push_back(added);
    ++observerCount_;
}

void RemapRequest::clearObservers()
{
    // Inline slots keep their old contents; the zero count alone makes them unreachable.
    observerCount_ = 0;
    moreObservers_.clear();
}

template <class Access>
Tx_Result SoleTransactionTrackerAndRemapRequest<DownstreamRequest<Access>>::handle(DownstreamRequest<Access>& request)
{
    capturedView.address = request.address;
    capturedView.record = request.record;
    capturedView.attributeBlock = request.attributes();
    state = StateCaptured;
    return Tx_Result(TxStatusOK);
}

template <class Access>
CapturedTransaction& SoleTransactionTrackerAndRemapRequest<DownstreamRequest<Access>>::captureTransaction()
{
    // forwardCommit() adds the page difference to the address, so running it again would move the
    // transaction twice.
    if (state != StateNew)
        return capturedView;
    forwardCommit();
    // Runs after the commit so that the view holds the moved address. The record is kept by
    // pointer, so the operation translated below also shows through the view.
    handle(*transaction);
    Request& record = *transaction->record;
    savedOperation = record.operation;
    savedPermissions = 3;
    if (std::uint8_t const* table = transaction->channel->translationTable()) {
        if (record.operation < kBusOperationCount) {
            std::uint8_t const translated = table[record.operation];
            record.operation = translated & 0x3F;
            savedPermissions = translated >> 6;
        }
    }
    return capturedView;
}

template <class Access>
void SoleTransactionTrackerAndRemapRequest<DownstreamRequest<Access>>::complete(std::uint32_t statusValue)
{
    state = StateCompleted;
    status = statusValue;
    // Leaves the channel without a route, so the next access cannot bypass the remap by reusing
    // one.
    transaction->channel->reset(nullptr);
}

template <class Access>
void SoleTransactionTrackerAndRemapRequest<DownstreamRequest<Access>>::putBack()
{
    // Nothing was translated or completed yet, so the record is left as it is. After complete()
    // without a capture, the saved values are still their defaults: the operation becomes
    // NoOperation and the permission bits are cleared.
    if (state == StateNew)
        return;
    Request& record = *transaction->record;
    record.operation = savedOperation;
    record.permissions &= static_cast<std::uint8_t>(~RequestHead::kPermissionBits | ((savedPermissions & 3) << 2));
}

template <class Access>
void SoleTransactionTrackerAndRemapRequest<DownstreamRequest<Access>>::commitDecisionKeys()
{
    DecisionKeyEntry entry;
    // Each key leaves the list before it is committed, so the destructor cannot give it back a
    // second time.
    while (popDecisionKey(entry))
        entry.group->commitKey(entry.key, *transaction->channel);
}

template <class Access>
void SoleTransactionTrackerAndRemapRequest<DownstreamRequest<Access>>::attachObservers()
{
    if (state == StateCompleted || isRead != (Access::isRead ? 1 : 0)) {
        clearObservers();
        return;
    }
    Channel<Access>& channel = *transaction->channel;
    for (std::size_t i = 0; i < observerCount(); ++i) {
        ObserverEntry const& recorded = observerAt(i);
        // The cast from void* relies on the direction check above: the pointer was stored from a
        // handler of that same direction.
        channel.pushHandler(static_cast<typename Channel<Access>::Handler*>(recorded.observer), recorded.data,
                            addressOffset_);
    }
    clearObservers();
}

// The member definitions are visible only here, and the header declares these two instantiations
// extern, so other users link against them.
template class SoleTransactionTrackerAndRemapRequest<DownstreamRequest<AccessRead>>;
template class SoleTransactionTrackerAndRemapRequest<DownstreamRequest<AccessWrite>>;

}  // namespace pv
