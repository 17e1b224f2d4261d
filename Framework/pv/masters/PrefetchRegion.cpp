/*
 * Gives a streaming generator readable bytes for one address region, through either a direct host
 * pointer into a page or a private page-sized buffer. obtainDirect and fill both go through send,
 * which reads from the Zolvar slabs when the master is admitted and the address is served, and
 * from a channel otherwise. data holds the current pointer and direct tells which kind it is.
 * Retired regions give up their data and can be reused with new bounds.
 */
#include "Framework/pv/masters/PrefetchRegion.h"

#include "Framework/pv/core/Request.h"
#include "Framework/pv/masters/ChannelBusMaster.h"
#include "Framework/pv/masters/DirectAccessReply.h"
#include "Framework/pv/masters/SlabGrant.h"
#include "Framework/pv/masters/StreamingTransactionGeneratorImpl.h"
#include "Framework/pv/zolvar/BusMaster.h"

#include <algorithm>
#include <cstring>

namespace pv {

namespace {

constexpr std::uint64_t kRegionPage = 4096;
constexpr std::uint64_t kRegionPageMask = kRegionPage - 1;

}  // namespace

PrefetchBuffer::~PrefetchBuffer()
{
    delete[] buffer_;
}

void PrefetchBuffer::dropDirect()
{
    // data is cleared before the flag, so a thread that reads the resulting 0 in direct with
    // acquire order no longer sees the old pointer.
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
        buffer_ = new std::uint8_t[kRegionPage];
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
    : PrefetchBuffer(first, last), Zolvar::DMI::Master(generator.channelMaster().zolvarAdmitted()),
      generator(&generator), next(next)
{
}

PrefetchRegion::~PrefetchRegion()
{
    // Out of the page lists first, so that no other master's write notice
    // reaches this region while it is taken apart.
    leave();
}

void PrefetchRegion::retire()
{
    // Leaving the page lists comes first, so that no write notice arrives while the data is being
    // cleared. reuse sets just the bounds and the successor, and so relies on the region having
    // been emptied here.
    leave();
    forgetData();
    freePrivateBuffer();
    exclusiveMark = false;
}

void PrefetchRegion::reuse(std::uint64_t newFirst, std::uint64_t newLast, PrefetchRegion* newNext)
{
    first = newFirst;
    last = newLast;
    next = newNext;
}

std::uint64_t PrefetchRegion::successorLimit() const
{
    // With a successor starting at 0x3000 the limit is 0x2FFF. A successor must start above 0, or
    // the subtraction wraps.
    return next != nullptr ? next->first - 1 : generator->windowHigh();
}

bool PrefetchRegion::sendOnChannel(Request& request, std::uint64_t address, bool hasLength)
{
    if (hasLength) {
        request.accumulatedCost = generator->getAccumulatedCost();
    }
    // A grant through a channel that the generator could not keep is dropped
    // there (nothing could revoke it).
    std::uint32_t const status =
        generator->channels()
            .findOrBuildChannel(generator->channelMaster().readHandler(), address, request, generator->attributes())
            .status.status;
    if (hasLength) {
        generator->setAccumulatedCost(request.accumulatedCost);
    }
    return status == 1;
}

bool PrefetchRegion::send(Request& request, std::uint64_t address, std::uint64_t bytes)
{
    Zolvar::BusMaster* const cache = generator->channelMaster().zolvarCache();
    // hostPointer is null outside the served slabs and when the platform
    // granted no memory for the slab: the channel path reads those.
    std::uint8_t* host = admitted && cache != nullptr ? cache->hostPointer(address, bytes, this) : nullptr;
    if (host == nullptr) {
        return sendOnChannel(request, address, bytes != 0);
    }
    // A page the region keeps as its direct pointer (an access without
    // bytes) lists the region on that page, so that the slab tells it when
    // the page stops being served.
    Zolvar::DMI::PageRequest page{this, 0, 0, nullptr};
    Zolvar::SlabAccessMode mode = request.writeTracking != 0 ? Zolvar::kAccessPageClaim : Zolvar::kAccessCompute;
    if (bytes == 0) {
        // pageWritten does not look at addresses, so a listing left on an earlier page would let
        // writes there drop the new direct pointer.
        leave();
        if (mode == Zolvar::kAccessCompute)
            mode = Zolvar::kAccessRegister;
    }
    host = cache->findSlab(address)->access(address, page, mode);
    if (bytes != 0) {
        std::memcpy(request.data, host, bytes);
    }
    request.directRange = {page.pageBase, page.pageBase + (page.pageSize - 1)};
    request.readDirect = page.pageHost;
    request.readFlagged = page.pageHost != nullptr;
    return true;
}

std::uint8_t const* PrefetchRegion::obtainDirect(std::uint64_t address)
{
    Request request;
    request.beats = 0;
    request.directWanted = 1;
    request.writeTracking = generator->tracked() ? 1 : 0;
    if (!send(request, address, 0) || request.directWanted == 0) {
        return nullptr;
    }
    DirectAccessReply reply;
    if (!DirectAccessReply::fromRequest(true, 1, request, reply)) {
        return nullptr;
    }
    // Only one whole, aligned page that holds the address is used directly;
    // anything else is read through the private buffer.
    std::uint8_t* const host = reply.pointer;
    if (reply.windowLast - reply.windowFirst != kRegionPageMask ||
        (reinterpret_cast<std::uintptr_t>(host) & kRegionPageMask) != 0 || address < reply.windowFirst ||
        address > reply.windowLast) {
        // This return comes before the bounds and the private buffer are changed, so fill can
        // still serve the address.
        return nullptr;
    }
    // With a window of [0x2000, 0x2FFF], a region starting at 0x2400 and a successor at 0x2C00,
    // the region becomes [0x2400, 0x2BFF] and its pointer is host + 0x400. The old last plays no
    // part, so the region may grow.
    std::uint64_t const low = std::max(reply.windowFirst, first);
    std::uint64_t const high = std::min(reply.windowLast, successorLimit());
    freePrivateBuffer();
    first = low;
    last = high;
    std::uint8_t* const pointer = host + (low - reply.windowFirst);
    data.store(pointer, std::memory_order_release);
    // Stored after data, so a thread that reads 1 with acquire order finds the pointer already
    // set.
    direct.store(1, std::memory_order_release);
    return pointer;
}

std::uint8_t const* PrefetchRegion::fill(std::uint64_t address, std::uint32_t wanted, std::uint32_t& bytes)
{
    std::uint64_t const pageEnd = address | kRegionPageMask;
    std::uint64_t end = std::min(pageEnd, last);
    // address must not lie above last, or end - address wraps. Asking for 16 bytes at 0x2FF8 stops
    // at the page end, so count becomes 8; wanted 0 prepares the buffer and reads nothing.
    if (wanted != 0 && wanted - 1 < end - address) {
        end = address + (wanted - 1);
    }
    std::uint64_t const count = wanted == 0 ? 0 : end - address + 1;

    std::uint8_t* buffer = data.load(std::memory_order_relaxed);
    // Switching to the private buffer limits the region to the page of address. Later fills keep
    // those bounds and overwrite the buffer from its start, so its first byte is the one at
    // address, not at the page base.
    if (buffer == nullptr || direct.load(std::memory_order_relaxed) == 1) {
        first = std::max(first, address & ~kRegionPageMask);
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
    // Single-byte beats suit any alignment and length, and count is at most 4096, the size of the
    // buffer.
    request.log2Size = 0;
    request.beats = static_cast<std::uint32_t>(count);
    return send(request, address, count) ? buffer : nullptr;
}

// The contents of a private buffer survive the notice, since dropDirect acts on direct pointers
// alone.
void PrefetchRegion::pageWritten(std::uint64_t, std::uint64_t)
{
    dropDirect();
}

Zolvar::CallBack::SlabGrant PrefetchRegion::grantSlabMemory(std::uint64_t base, std::uint64_t)
{
    return grantSlab(generator->channelMaster(), generator->attributes(), base);
}

}  // namespace pv
