#ifndef FRAMEWORK_PV_MEMORY_WENDRASLAVEMEMORYCP_H
#define FRAMEWORK_PV_MEMORY_WENDRASLAVEMEMORYCP_H

#include "Framework/zg/serialization/BaseCheckpoint.h"

#include <cstdint>
#include <vector>

namespace pv {
class BusSlaveControl;
}

/// The checkpoint of a bus slave's memory contents, made by a memory device
/// at init and registered by it as "CheckpointInterface0".
///
/// Layout in the component's checkpoint: the JSON stream "root" holds the
/// array "regions" of objects {"base": first address (unsigned 64-bit),
/// "size": byte count (unsigned 32-bit)}, one per storage region the slave
/// lists, in its order; the binary stream "data" holds the bytes of those
/// regions back to back, with nothing between them.
///
/// A region of 4 GiB or more is saved as several entries of at most
/// kMaxSavedRegion bytes each, so that every size fits its 32-bit field.
///
/// A restore changes the memory only once the whole checkpoint has been
/// checked: it refuses, before any byte moves, an entry whose bytes wrap past
/// the top of the address space, end beyond the memory's size or reach an
/// address for which the slave gives no write storage, and a data stream
/// whose length is not the sum of the entries' sizes.
///
/// Failures end the save or restore with false and their text (see
/// cp::BaseCheckpoint::lastFailure; the data stream's as a cp::StreamError
/// naming "data"), the data stream closed first. Simulation thread only.
class WendraSlaveMemoryCP : public cp::BaseCheckpoint
{
public:
    /// Largest "size" written for one entry.
    static constexpr std::uint64_t kMaxSavedRegion = 0x80000000ull;

    /// debugView answers interface queries for the component (not owned);
    /// slaveControl's peer is the slave's "control" port and outlives this
    /// object. memorySize is the number of bytes from address 0 that a
    /// restore may fill; 0 bounds it only by the address space.
    WendraSlaveMemoryCP(vexal::Plexon* debugView, pv::BusSlaveControl& slaveControl, std::uint64_t memorySize = 0);
    ~WendraSlaveMemoryCP() override;

    /// Saves or restores the regions and their bytes; throws serialization
    /// errors as described above.
    void serializeComponent(cp::StreamInterface* streams, bool restoring) override;

private:
    struct Entry
    {
        std::uint64_t base;
        std::uint32_t size;
    };

    void save(cp::SerializationInterface& root, cp::StreamInterface& streams, std::uint32_t data,
              std::uint32_t regions);
    void restore(cp::SerializationInterface& root, cp::StreamInterface& streams);
    /// The entries of "regions", each checked against the address space and
    /// the memory's size; nothing is changed.
    std::vector<Entry> readEntries(cp::SerializationInterface& root);
    /// Throws unless the slave gives write storage for every byte of every
    /// entry; writes nothing.
    void checkStorage(std::vector<Entry> const& entries);

    pv::BusSlaveControl& slaveControl;
    std::uint64_t memorySize;
};

#endif
