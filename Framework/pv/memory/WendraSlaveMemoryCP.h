#ifndef FRAMEWORK_PV_MEMORY_WENDRASLAVEMEMORYCP_H
#define FRAMEWORK_PV_MEMORY_WENDRASLAVEMEMORYCP_H

#include "Framework/zg/serialization/BaseCheckpoint.h"

#include <cstdint>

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
/// A restore refuses an entry whose bytes wrap past the top of the address
/// space or reach an address for which the slave gives no write storage,
/// before any byte of that piece is read.
///
/// Errors of the data stream and refused entries leave save and restore as
/// std::runtime_error (the data stream is closed first); the checkpoint
/// engine reports them. Simulation thread only.
class WendraSlaveMemoryCP : public cp::BaseCheckpoint
{
public:
    /// Largest "size" written for one entry.
    static constexpr std::uint64_t kMaxSavedRegion = 0x80000000ull;

    /// debugView answers interface queries for the component (not owned);
    /// slaveControl's peer is the slave's "control" port and outlives this
    /// object.
    WendraSlaveMemoryCP(vexal::Plexon* debugView, pv::BusSlaveControl& slaveControl);
    ~WendraSlaveMemoryCP() override;

    /// Saves or restores the regions and their bytes; throws std::runtime_error
    /// as described above.
    void serializeComponent(cp::StreamInterface* streams, bool restoring) override;

private:
    void save(cp::SerializationInterface& root, cp::StreamInterface& streams, std::uint32_t data,
              std::uint32_t regions);
    void restore(cp::SerializationInterface& root, cp::StreamInterface& streams, std::uint32_t data);

    pv::BusSlaveControl& slaveControl;
};

#endif
