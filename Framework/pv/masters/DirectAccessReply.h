#ifndef FRAMEWORK_PV_MASTERS_DIRECTACCESSREPLY_H
#define FRAMEWORK_PV_MASTERS_DIRECTACCESSREPLY_H

#include "Framework/pv/core/Request.h"

#include <cstdint>

namespace pv {

/// The answer to a direct-access request: which address window a model may
/// read or write through a host pointer, and at what cost.
struct DirectAccessReply
{
    static constexpr std::uint32_t kRead = 1;
    static constexpr std::uint32_t kWrite = 2;
    static constexpr std::uint32_t kReadWrite = 3;

    std::uint64_t windowFirst = 1;  ///< first address of the window
    std::uint64_t windowLast = 0;   ///< last address; first > last: empty
    /// Host address of the window's first byte; null when nothing is granted.
    /// Valid until the slave revokes it (the master's observer is told).
    /// Written through only when `access` includes kWrite.
    std::uint8_t* pointer = nullptr;
    /// On success the kinds the pointer may be used for (kRead, kWrite or
    /// both); on failure the kinds that were refused.
    std::uint32_t access = 0;
    std::uint64_t readCost = 0;   ///< the region's read cost, in ticks
    std::uint64_t writeCost = 0;  ///< the region's write cost, in ticks

    /// The window a request's direct results apply to: the intersection of
    /// its direct range and the range of its granule tracking (either alone
    /// when the other is empty); empty when the request did not want direct
    /// access.
    static void windowOf(Request const& request, std::uint64_t& first, std::uint64_t& last);

    /// Fills `reply` from a request that was sent for direct access in the
    /// given direction and the status it ended with. Returns true when a
    /// pointer of that direction over a non-empty window was granted with
    /// status 1.
    static bool fromRequest(bool read, std::uint32_t status, Request const& request, DirectAccessReply& reply);
};

}  // namespace pv

#endif
