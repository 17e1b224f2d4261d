/*
 * Splits a burst at window boundaries by rewriting one request in place. begin saves the caller's
 * fields, works out the whole access range and the first window, and either leaves the request
 * alone, refuses it, or cuts it to its first piece. next moves the window on, and finish puts the
 * saved fields back.
 */
#include "Framework/pv/masters/ChunkedAccess.h"

#include "Framework/pv/core/Status.h"

#include <algorithm>

namespace pv {

void ChunkedAccess::begin(std::uint32_t chunkSize, std::uint64_t address, Request* request,
                          TransactionAttributes const* attributes, std::uint32_t keepDirectRange)
{
    chunkSize_ = chunkSize;
    address_ = address;
    request_ = request;
    attributes_ = attributes;
    keepDirectRange_ = keepDirectRange;
    beatsIssued_ = 0;
    done_ = 0;
    result_ = 0;
    savedData_ = request->data;
    savedBeats_ = request->beats;
    savedBeatsDone_ = request->completedBeats;
    savedStatus_ = request->statusArray;
    savedSecondary_ = request->secondaryData;

    std::uint64_t const beatSize = request->beatSize();
    // No bytes, or bytes that would pass the end of the address space: the
    // empty access range.
    accessFirst_ = 1;
    accessLast_ = 0;
    if (beatSize != 0 && savedBeats_ != 0) {
        std::uint64_t const bytes = beatSize * savedBeats_;
        if (bytes - 1 <= ~std::uint64_t{0} - address) {
            accessFirst_ = address;
            accessLast_ = address + (bytes - 1);
        }
    }
    windowFirst_ = address & ~(std::uint64_t{chunkSize} - 1);
    windowLast_ = windowFirst_ + (chunkSize - 1);

    // An empty range also counts as single, so a request without beats is left unchanged and the
    // first call of next ends the walk.
    single_ = accessFirst_ > accessLast_ || accessLast_ <= windowLast_ ? 1 : 0;
    if (single_ != 0)
        return;
    if (attributes_->isExclusive()) {
        refuse(TxStatusExclusiveFailed);
        return;
    }
    // With aligned power-of-two beats no larger than the window, each boundary falls between two
    // beats. A 4-byte beat at 0x1FFE would straddle 0x2000 and belong to neither piece.
    if (beatSize > chunkSize || address % beatSize != 0) {
        refuse(TxStatusAbort);
        return;
    }
    request->directWanted = 0;
    request->writeTracking = 0;
    request->readDirect = nullptr;
    request->writeDirect = nullptr;
    request->directRange = kEmptyRange;
    // Sixteen 4-byte beats at 0x1FF0 with 4096-byte windows cover 0x1FF0 to 0x202F; the first
    // piece gets (0x1FFF - 0x1FF0 + 1) / 4 = 4 beats.
    std::uint32_t const beats = static_cast<std::uint32_t>((windowLast_ - address + 1) / beatSize);
    request->beats = beats;
    request->statusArray = savedStatus_;
    request->completedBeats = 0;
    beatsIssued_ = beats;
}

void ChunkedAccess::refuse(std::uint32_t status)
{
    result_ = status;
    request_->completeAllBeats(static_cast<std::uint8_t>(status));
    done_ = 1;
}

void ChunkedAccess::next()
{
    if (request_->beats == 0 || windowLast_ >= accessLast_) {
        done_ = 1;
        return;
    }
    std::uint64_t const beatSize = request_->beatSize();
    windowFirst_ = windowLast_ + 1;
    windowLast_ = std::min(windowFirst_ + (chunkSize_ - 1), accessLast_);
    address_ = windowFirst_;
    std::uint32_t const beats = static_cast<std::uint32_t>((windowLast_ - windowFirst_ + 1) / beatSize);
    request_->beats = beats;
    request_->completedBeats = 0;
    // beatsIssued_ still counts just the earlier pieces here, so it must grow after the offsets
    // are taken. In the example from begin, the second piece has 12 beats, with the status array
    // moved by 4 and the data by 16 bytes.
    request_->statusArray = savedStatus_ != nullptr ? savedStatus_ + beatsIssued_ : nullptr;
    request_->data = savedData_ != nullptr ? savedData_ + beatSize * beatsIssued_ : nullptr;
    request_->secondaryData = savedSecondary_ != nullptr ? savedSecondary_ + (windowFirst_ - accessFirst_) : nullptr;
    beatsIssued_ += beats;
}

void ChunkedAccess::mergePieceStatus(std::uint32_t status)
{
    result_ = result_ == TxStatusUnanswered ? status : mergeStatus(result_, status);
}

std::uint32_t ChunkedAccess::finish()
{
    // For a single access the window is still the full aligned one, not just the bytes accessed,
    // so a grant is cut to the whole window around the address.
    if (single_ != 0 && keepDirectRange_ == 0 && request_->directUsable())
        narrowDirectRange(AddressRange{windowFirst_, windowLast_});
    request_->data = savedData_;
    request_->beats = savedBeats_;
    request_->statusArray = savedStatus_;
    request_->secondaryData = savedSecondary_;
    request_->completedBeats = savedBeats_;
    return result_;
}

void ChunkedAccess::narrowDirectRange(AddressRange const& window)
{
    AddressRange& range = request_->directRange;
    if (!isEmpty(range)) {
        AddressRange const narrowed = intersect(range, window);
        if (isEmpty(narrowed)) {
            // Nothing of the grant is left in the window: no pointer either.
            request_->readDirect = nullptr;
            request_->writeDirect = nullptr;
        } else {
            // The pointers move with the start of the range: a grant of [0x0000, 0x3FFF] cut to
            // [0x1000, 0x1FFF] moves each by 0x1000.
            std::uint64_t const move = narrowed.first - range.first;
            if (request_->readDirect != nullptr)
                request_->readDirect += move;
            if (request_->writeDirect != nullptr)
                request_->writeDirect += move;
        }
        range = narrowed;
    }
    request_->tracking.narrowAndShift(window, 0);
}

}  // namespace pv
