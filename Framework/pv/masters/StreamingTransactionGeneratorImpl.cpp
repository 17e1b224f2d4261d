#include "Framework/pv/masters/StreamingTransactionGeneratorImpl.h"

#include "Framework/pv/masters/ChannelBusMaster.h"
#include "Framework/pv/masters/PrefetchRegion.h"
#include "Framework/pv/masters/TransactionGeneratorFactory.h"

#include <algorithm>

namespace pv {

StreamingTransactionGeneratorImpl::StreamingTransactionGeneratorImpl(StreamingTransactionGeneratorFactory* factory,
                                                                     ChannelBusMaster& channelMaster)
    : factory_(factory), channelMaster_(&channelMaster)
{
    channels_.setObserver(this);
}

StreamingTransactionGeneratorImpl::~StreamingTransactionGeneratorImpl()
{
    if (factory_ != nullptr) {
        factory_->remove(this);
    }
    discardRegions();
    while (spare_ != nullptr) {
        PrefetchRegion* const next = spare_->next;
        delete spare_;
        spare_ = next;
    }
}

void StreamingTransactionGeneratorImpl::setAccumulatedCost(std::uint64_t cost)
{
    accumulatedCost_ = cost;
}

std::uint64_t StreamingTransactionGeneratorImpl::getAccumulatedCost()
{
    return accumulatedCost_;
}

void StreamingTransactionGeneratorImpl::discardRegions()
{
    // Regions are kept for the next window (up to kSpareRegions): a window set
    // anew on every pass then makes its regions without allocating.
    PrefetchRegion* region = regions_;
    while (region != nullptr) {
        PrefetchRegion* next = region->next;
        if (spareCount_ < kSpareRegions) {
            region->retire();
            region->next = spare_;
            spare_ = region;
            ++spareCount_;
        } else {
            delete region;
        }
        region = next;
    }
    regions_ = nullptr;
    current_ = nullptr;
    inside_ = false;
}

void StreamingTransactionGeneratorImpl::onRangeChanged(std::uint64_t first, std::uint64_t last)
{
    for (PrefetchRegion* region = regions_; region != nullptr; region = region->next) {
        if (region->first <= last && first <= region->last)
            region->dropDirect();
    }
}

void StreamingTransactionGeneratorImpl::onPotentialDeadlock(bool, bool, bool) {}

PrefetchRegion* StreamingTransactionGeneratorImpl::makeRegion(std::uint64_t first, std::uint64_t last,
                                                              PrefetchRegion* next)
{
    if (spare_ == nullptr)
        return new PrefetchRegion(*this, first, last, next);
    PrefetchRegion* const region = spare_;
    spare_ = region->next;
    --spareCount_;
    region->reuse(first, last, next);
    return region;
}

void StreamingTransactionGeneratorImpl::setRange(std::uint64_t base, std::uint64_t size)
{
    std::uint64_t const currentSize = windowLow_ > windowHigh_ ? 0 : windowHigh_ - windowLow_ + 1;
    if (base == windowLow_ && size == currentSize) {
        return;
    }
    discardRegions();
    if (size == 0 || size - 1 > ~std::uint64_t{0} - base) {
        windowLow_ = 1;
        windowHigh_ = 0;
    } else {
        windowLow_ = base;
        windowHigh_ = base + (size - 1);
    }
}

void StreamingTransactionGeneratorImpl::setAttributes(TransactionAttributes const& attributes)
{
    attributes_ = attributes;
    discardRegions();
}

void StreamingTransactionGeneratorImpl::setUntracked(bool untracked)
{
    tracked_ = !untracked;
    discardRegions();
}

void StreamingTransactionGeneratorImpl::seek(std::uint64_t address)
{
    if (windowLow_ > windowHigh_ || address < windowLow_ || address > windowHigh_) {
        current_ = nullptr;
        return;
    }
    if (inside_ && current_ != nullptr) {
        current_->forgetData();
    }
    if (regions_ == nullptr) {
        regions_ = makeRegion(windowLow_, windowHigh_, nullptr);
    }
    if (address < regions_->first) {
        // The window low is at most the address, so the new region is never empty.
        regions_ = makeRegion(windowLow_, regions_->first - 1, regions_);
    }
    position_ = address;
    inside_ = false;
    PrefetchRegion* region = regions_;
    while (region != nullptr) {
        if (region->first <= position_ && position_ <= region->last) {
            current_ = region;
            return;
        }
        region = following(region);
    }
}

// The region after `region`: its successor when adjacent, a new region that
// fills the gap before the successor, or, after the last region, a new region
// up to the window high (null when the last region reaches it).
PrefetchRegion* StreamingTransactionGeneratorImpl::following(PrefetchRegion* region)
{
    PrefetchRegion* successor = region->next;
    if (successor != nullptr) {
        if (successor->first == region->last + 1) {
            return successor;
        }
        region->next = makeRegion(region->last + 1, successor->first - 1, successor);
        return region->next;
    }
    if (region->last >= windowHigh_) {
        return nullptr;
    }
    region->next = makeRegion(region->last + 1, windowHigh_, nullptr);
    return region->next;
}

bool StreamingTransactionGeneratorImpl::next(std::uint8_t const*& data, std::uint32_t& count)
{
    PrefetchRegion* region = current_;
    if (region == nullptr) {
        data = nullptr;
        count = 0;
        inside_ = false;
        return false;
    }
    // The common case is a region that holds its page's pointer; a region
    // without one asks for it (its bounds may change, the position stays in
    // them) and, when none is granted, reads through its private buffer.
    std::uint8_t const* pointer = region->directData();
    if (pointer == nullptr) {
        pointer = region->obtainDirect(position_);
    }
    std::uint64_t available = 0;
    if (pointer != nullptr) {
        pointer += position_ - region->first;
        available = region->last - position_ + 1;
    } else {
        std::uint32_t bytes = 0;
        pointer = region->fill(position_, count, bytes);
        if (pointer == nullptr) {
            data = nullptr;
            count = 0;
            return inside_;
        }
        available = bytes;
    }
    std::uint32_t const given = static_cast<std::uint32_t>(std::min<std::uint64_t>(count, available));
    data = pointer;
    count = given;
    if (given <= region->last - position_) {
        position_ += given;
        inside_ = true;
    } else {
        position_ = region->last + 1;
        current_ = following(region);
        inside_ = false;
    }
    return true;
}

}  // namespace pv
