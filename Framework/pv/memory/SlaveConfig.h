#ifndef FRAMEWORK_PV_MEMORY_SLAVECONFIG_H
#define FRAMEWORK_PV_MEMORY_SLAVECONFIG_H

#include "Framework/zg/ports/PVTypes.h"

#include <cstdint>

namespace pv {

/// The options of a bus slave that its owner sets with "configure" (the
/// whole record is copied). The first eight bytes are the mask and four
/// option bytes; `initDefaultSlaveAccess` writes them as one 64-bit value.
struct slave_config_t
{
    /// Bit i set: requests whose transaction kind class is i are carried out;
    /// any other request completes with status 1 and touches nothing.
    std::uint32_t transactionKindMask;
    /// Clear: a request of nonzero transaction type that reaches a
    /// device-mode block completes with status 5 without calling the device.
    std::uint8_t deviceTakesTypedTransactions;
    /// Set: atomic requests on memory-mode blocks are carried out on the
    /// storage and traced; clear: they complete with status 5.
    std::uint8_t memoryDoesAtomics;
    /// Set: a request without data beats still goes through the page access
    /// routines; clear: it only obtains its channel.
    std::uint8_t carryOutEmptyRequests;
    /// Set: exclusive accesses to memory-mode blocks go to the device; clear:
    /// they are traced as unmonitored and complete with status 7.
    std::uint8_t exclusivesToDevice;
    /// Neither set nor read by the slave.
    std::uint64_t reserved;
    /// Nonzero: memory-mode blocks track written bytes, reads of unwritten
    /// bytes are traced, and no direct memory is granted.
    std::uint32_t trackedMemory;

    /// Sets memoryDoesAtomics; called after initDefaultSlaveAccess by owners
    /// whose memory supports atomic operations.
    void setMemoryAtomics() { memoryDoesAtomics = 1; }
};

/// The default transaction kind mask: the six reads, the six writes,
/// "Default", "DebugRead" and "DebugWrite".
constexpr std::uint64_t kDefaultSlaveAccess = 0xC5F83F;

/// Fills the mask and the four option bytes with kDefaultSlaveAccess and
/// clears trackedMemory; `reserved` is left as it is.
void initDefaultSlaveAccess(slave_config_t* config);

}  // namespace pv

#endif
