#include "Framework/pv/masters/SlabGrant.h"

#include "Framework/pv/core/Request.h"
#include "Framework/pv/core/Status.h"
#include "Framework/pv/masters/ChannelBusMaster.h"
#include "Framework/pv/masters/DirectAccessReply.h"
#include "Framework/pv/zolvar/BusMaster.h"
#include "Framework/pv/zolvar/Geometry.h"

namespace pv {

namespace {

// The host pointer of `page` when the bus grants it for reads and writes as
// one memory over the whole page, else null.
std::uint8_t* grantedPage(ChannelBusMaster& master, TransactionAttributes const& attributes, std::uint64_t page)
{
    Request request;
    request.beats = 0;
    request.directWanted = 1;
    if (master.sendWrite(attributes, page, request) != TxStatusOK || request.readDirect == nullptr ||
        request.writeDirect == nullptr) {
        return nullptr;
    }
    std::uint64_t first = 1;
    std::uint64_t last = 0;
    DirectAccessReply::windowOf(request, first, last);
    if (first > last || first > page || last < page + (Zolvar::kPageSize - 1)) {
        return nullptr;
    }
    std::uint64_t const offset = page - request.directRange.first;
    if (request.writeDirect + offset != request.readDirect + offset) {
        return nullptr;
    }
    return request.writeDirect + offset;
}

}  // namespace

Zolvar::CallBack::SlabGrant grantSlab(ChannelBusMaster& master, TransactionAttributes const& attributes,
                                      std::uint64_t base)
{
    std::uint64_t const limit = Zolvar::slabBase(base) + Zolvar::kSlabSize - base;
    // Pages the cache serves already end the run: a first touch below an
    // earlier run asks only for the pages in between.
    Zolvar::BusMaster const* const cache = master.zolvarCache();
    Zolvar::DefaultSlab const* const slab = cache != nullptr ? cache->findSlab(base) : nullptr;
    std::uint8_t* host = nullptr;
    std::uint64_t bytes = 0;
    while (bytes < limit) {
        if (bytes != 0 && slab != nullptr && slab->served(base + bytes, 1)) {
            break;
        }
        std::uint8_t* const page = grantedPage(master, attributes, base + bytes);
        if (page == nullptr || (bytes != 0 && page != host + bytes)) {
            break;
        }
        if (bytes == 0) {
            host = page;
        }
        bytes += Zolvar::kPageSize;
    }
    if (bytes == 0) {
        return {nullptr, 0};
    }
    return {host, bytes};
}

}  // namespace pv
