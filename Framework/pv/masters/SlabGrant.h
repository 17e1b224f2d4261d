#ifndef FRAMEWORK_PV_MASTERS_SLABGRANT_H
#define FRAMEWORK_PV_MASTERS_SLABGRANT_H

// The answer that the generators give the Zolvar cache when it asks for the
// host memory of a slab. Slaves grant direct access a page at a time, so one
// grant proves only its own page; the cache then serves every byte from the
// slab's base up to the grant's length without asking again. The slab is
// therefore probed page by page from its base, and the grant covers the pages
// that are RAM for reads and writes alike and lie contiguously in one host
// block: a slab that is only partly RAM, or holds two slaves, is served only
// up to the first page that breaks the run.

#include "Framework/pv/masters/DirectAccessReply.h"
#include "Framework/pv/zolvar/DMIManagement.h"
#include "Framework/pv/zolvar/Geometry.h"

#include <cstdint>

namespace pv {

/// askPage(address, reply) asks the bus for direct access to the page at
/// address (a read request without beats) and returns whether it succeeded.
/// Runs with no Zolvar lock held (the cache's grant contract).
template <class AskPage>
Zolvar::CallBack::SlabGrant grantSlab(std::uint64_t base, AskPage&& askPage)
{
    std::uint8_t* host = nullptr;
    std::uint64_t bytes = 0;
    while (bytes < Zolvar::kSlabSize) {
        std::uint64_t const page = base + bytes;
        DirectAccessReply reply;
        if (!askPage(page, reply) || reply.access != DirectAccessReply::kReadWrite || reply.windowFirst > page ||
            reply.windowLast < page + (Zolvar::kPageSize - 1)) {
            break;
        }
        std::uint8_t* const pageHost = reply.pointer + (page - reply.windowFirst);
        if (bytes == 0) {
            host = pageHost;
        } else if (pageHost != host + bytes) {
            break;
        }
        bytes += Zolvar::kPageSize;
    }
    if (bytes == 0) {
        return {nullptr, 0};
    }
    return {host, bytes};
}

}  // namespace pv

#endif
