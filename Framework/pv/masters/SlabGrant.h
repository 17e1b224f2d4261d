#ifndef FRAMEWORK_PV_MASTERS_SLABGRANT_H
#define FRAMEWORK_PV_MASTERS_SLABGRANT_H

// The answer that the generators' Zolvar slab grant gives the cache. Slaves
// grant a page at a time; storage of a slab is one contiguous host block, so
// the slab's first byte lies at the same distance before the granted window
// as in the address space.

#include "Framework/pv/masters/DirectAccessReply.h"

#include <cstdint>

namespace pv {

/// The host pointer of slabBase from a successful read reply for `requested`,
/// or null when the reply grants nothing or its window misses `requested`.
inline std::uint8_t* slabBasePointer(DirectAccessReply const& reply, std::uint64_t requested,
                                     std::uint64_t slabBase)
{
    if (reply.pointer == nullptr || reply.windowFirst > reply.windowLast || requested < reply.windowFirst ||
        requested > reply.windowLast) {
        return nullptr;
    }
    auto const host = reinterpret_cast<std::uintptr_t>(reply.pointer);
    return reinterpret_cast<std::uint8_t*>(host - static_cast<std::uintptr_t>(reply.windowFirst - slabBase));
}

}  // namespace pv

#endif
