#ifndef FRAMEWORK_PV_MEMORY_STORAGEREGION_H
#define FRAMEWORK_PV_MEMORY_STORAGEREGION_H

#include "Framework/zg/ports/PVTypes.h"

#include <cstdint>

namespace pv {

/// The storage an owner provided for a run of bus addresses: the value of a
/// bus slave's storage-region map.
struct StorageRegion
{
    enum Kind : std::uint32_t
    {
        kNone = 0,
        kRead = 1,
        kWrite = 2,
        kReadWrite = 3,
    };

    /// kNone, kRead, kWrite or kReadWrite.
    std::uint32_t kind = kNone;
    /// Host address of the storage minus the first bus address of the run:
    /// the byte for bus address a is at a + offset (modulo 2^64).
    std::uint64_t offset = 0;
    /// Scheduler ticks per byte, handed to masters with direct memory and
    /// added per byte by the page access routines.
    std::uint64_t readLatency = 0;
    std::uint64_t writeLatency = 0;

    bool hasRead() const { return (kind & kRead) != 0; }
    bool hasWrite() const { return (kind & kWrite) != 0; }

    /// The host byte for bus address a; only meaningful with hasRead or hasWrite.
    std::uint8_t* hostAddress(std::uint64_t a) const
    {
        // The region keeps its storage as an offset word, so that one record
        // serves every run it is split into.
        return reinterpret_cast<std::uint8_t*>(  // NOLINT(performance-no-int-to-ptr)
            static_cast<std::uintptr_t>(a + offset));
    }

    /// Runs are merged when kind and offset agree; latencies are not compared.
    bool operator==(StorageRegion const& other) const { return kind == other.kind && offset == other.offset; }
    bool operator!=(StorageRegion const& other) const { return !(*this == other); }
};

/// One storage block handed out by "getNextRegionInfo": [start, end).
struct WendraSlaveRegionInfo
{
    std::uint64_t start;
    std::uint64_t end;
};

}  // namespace pv

#endif
