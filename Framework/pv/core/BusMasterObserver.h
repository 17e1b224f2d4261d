#ifndef FRAMEWORK_PV_CORE_BUSMASTEROBSERVER_H
#define FRAMEWORK_PV_CORE_BUSMASTEROBSERVER_H

#include <cstdint>

namespace pv {

/// What a bus master (or a channel handler standing in for one) hears of its
/// cached channels: revoked or removed ranges, and resets seen by a request
/// in flight. Virtual slot order is fixed: onRangeChanged, onPotentialDeadlock,
/// destructor. Simulation thread only.
class BusMasterObserver
{
public:
    /// A cached channel or direct grant for [first, last] (master's address
    /// space) is gone or narrowed; the range may be empty ([1, 0]).
    virtual void onRangeChanged(std::uint64_t first, std::uint64_t last) = 0;
    /// A request was in flight on a channel when part of its path was reset.
    virtual void onPotentialDeadlock(bool masterReset, bool interconnectReset, bool slaveReset) = 0;
    virtual ~BusMasterObserver() = default;
};

}  // namespace pv

#endif
