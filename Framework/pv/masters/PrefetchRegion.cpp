#include "Framework/pv/masters/PrefetchRegion.h"

#include "Framework/pv/core/Request.h"
#include "Framework/pv/masters/ChannelBusMaster.h"
#include "Framework/pv/masters/DirectAccessReply.h"
#include "Framework/pv/masters/SlabGrant.h"
#include "Framework/pv/masters/StreamingTransactionGeneratorImpl.h"
#include "Framework/pv/zolvar/ZolvarBusMaster.h"

#include <algorithm>
#include <cstring>

namespace pv {

namespace {

constexpr std::uint64_t kPageSize = 4096;
constexpr std::uint64_t kPageMask = kPageSize - 1;

}  // namespace

PrefetchBuffer::~PrefetchBuffer() { delete[] buffer_; }

void PrefetchBuffer::dropDirect()
{
    if (direct.load(std::memory_order_acquire) == 1) {
        data.store(nullptr, std::memory_order_release);
        direct.store(0, std::memory_order_release);
    }
}

void PrefetchBuffer::forgetData()
{
    data.store(nullptr, std::memory_order_relaxed);
    direct.store(0, std::memory_order_relaxed);
}

std::uint8_t* PrefetchBuffer::privateBuffer()
{
    if (buffer_ == nullptr) {
        buffer_ = new std::uint8_t[kPageSize];
    }
    return buffer_;
}

void PrefetchBuffer::freePrivateBuffer()
{
    delete[] buffer_;
    buffer_ = nullptr;
}

PrefetchRegion::PrefetchRegion(StreamingTransactionGeneratorImpl& generator, std::uint64_t first, std::uint64_t last,
                               PrefetchRegion* next)
    : PrefetchBuffer(first, last),
      Zolvar::DMI::Master(generator.channelMaster().zolvarAdmitted()),
      generator(&generator),
      next(next)
{
}

PrefetchRegion::~PrefetchRegion()
{
    // Out of the page lists first, so that no other master's write notice
    // reaches this region while it is taken apart.
    leavePageList();
    releaseChannel();
}

std::uint64_t PrefetchRegion::successorLimit() const
{
    return next != nullptr ? next->first - 1 : generator->windowHigh();
}

void PrefetchRegion::releaseChannel()
{
    if (channel == nullptr) {
        return;
    }
    Channel<AccessRead>* const gone = channel;
    channel = nullptr;
    gone->removeResetObserver(this);
    gone->removeObserver(this);
    gone->release();
}

void PrefetchRegion::ensureChannel(std::uint64_t address)
{
    if (channel != nullptr && (!channel->isValid() || !channel->contains(address))) {
        releaseChannel();
    }
    if (channel == nullptr) {
        channel = Channel<AccessRead>::create(generator->channelMaster().readHandler(), generator->attributes());
        channel->addObserver(this);
        channel->addResetObserver(this);
    }
}

bool PrefetchRegion::sendOnChannel(Request& request, std::uint64_t address, bool hasLength)
{
    ensureChannel(address);
    if (hasLength) {
        request.accumulatedCost = generator->getAccumulatedCost();
    }
    Channel<AccessRead>* const path = channel;
    path->retain();
    std::uint32_t const status = path->dispatch(address, request);
    path->release();
    if (hasLength) {
        generator->setAccumulatedCost(request.accumulatedCost);
    }
    return status == 1;
}

bool PrefetchRegion::send(Request& request, std::uint64_t address, std::uint64_t bytes)
{
    Zolvar::BusMaster* const cache = generator->channelMaster().zolvarCache();
    if (admitted() && cache != nullptr && cache->isServed(address, bytes)) {
        // A slab the platform granted no memory for is read through the
        // channel like memory outside the cache.
        if (Zolvar::Slab* const slab = cache->getSlab(address, this)) {
            Zolvar::PageAccess page{this};
            std::uint8_t const* const host = slab->access(address, page, request.writeTracking != 0 ? 2 : 0);
            if (bytes != 0) {
                std::memcpy(request.data, host, bytes);
            }
            request.directRange = {page.base, page.base + kPageMask};
            request.readDirect = page.host;
            request.readFlagged = page.host != nullptr;
            return true;
        }
    }
    return sendOnChannel(request, address, bytes != 0);
}

bool PrefetchRegion::obtainDirect(std::uint64_t address)
{
    Request request;
    request.beats = 0;
    request.directWanted = 1;
    request.writeTracking = generator->tracked() ? 1 : 0;
    if (!send(request, address, 0) || request.directWanted == 0) {
        return false;
    }
    DirectAccessReply reply;
    if (!DirectAccessReply::fromRequest(true, 1, request, reply)) {
        return false;
    }
    // Only one whole, aligned page that holds the address is used directly;
    // anything else is read through the private buffer.
    std::uint8_t* const host = reply.pointer;
    if (reply.windowLast - reply.windowFirst != kPageMask || (reinterpret_cast<std::uintptr_t>(host) & kPageMask) != 0 ||
        address < reply.windowFirst || address > reply.windowLast) {
        return false;
    }
    std::uint64_t const low = std::max(reply.windowFirst, first);
    std::uint64_t const high = std::min(reply.windowLast, successorLimit());
    freePrivateBuffer();
    first = low;
    last = high;
    data.store(host + (low - reply.windowFirst), std::memory_order_release);
    direct.store(1, std::memory_order_release);
    return true;
}

std::uint8_t const* PrefetchRegion::fill(std::uint64_t address, std::uint32_t wanted, std::uint32_t& bytes)
{
    std::uint64_t const pageEnd = address | kPageMask;
    std::uint64_t end = std::min(pageEnd, last);
    if (wanted != 0 && wanted - 1 < end - address) {
        end = address + (wanted - 1);
    }
    std::uint64_t const count = wanted == 0 ? 0 : end - address + 1;

    std::uint8_t* buffer = data.load(std::memory_order_relaxed);
    if (buffer == nullptr || direct.load(std::memory_order_relaxed) == 1) {
        first = std::max(first, address & ~kPageMask);
        last = std::min({last, pageEnd, successorLimit()});
        buffer = privateBuffer();
        direct.store(0, std::memory_order_relaxed);
        data.store(buffer, std::memory_order_relaxed);
    }
    bytes = static_cast<std::uint32_t>(count);
    if (count == 0) {
        return buffer;
    }
    Request request;
    request.data = buffer;
    request.log2Size = 0;
    request.beats = static_cast<std::uint32_t>(count);
    return send(request, address, count) ? buffer : nullptr;
}

void PrefetchRegion::channelInvalidated(Channel<AccessRead>& gone)
{
    if (&gone == channel) {
        releaseChannel();
    }
    dropDirect();
}

void PrefetchRegion::onRangeChanged(std::uint64_t, std::uint64_t) { dropDirect(); }

void PrefetchRegion::onPotentialDeadlock(bool, bool, bool) {}

void PrefetchRegion::pageWritten(std::uint64_t base, std::uint64_t size) { onRangeChanged(base, base + size - 1); }

std::uint8_t* PrefetchRegion::grantSlabMemory(std::uint64_t base, std::uint64_t)
{
    Request request;
    request.beats = 0;
    request.directWanted = 1;
    DirectAccessReply reply;
    if (!sendOnChannel(request, first, false) || !DirectAccessReply::fromRequest(true, 1, request, reply)) {
        return nullptr;
    }
    return slabBasePointer(reply, first, base);
}

}  // namespace pv
