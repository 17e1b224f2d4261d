#ifndef PLATFORM_BOARD_DEVICES_BOARDDEVICESUPPORT_H
#define PLATFORM_BOARD_DEVICES_BOARDDEVICESUPPORT_H

// What the devices of this library share.

#include "Framework/components/VOKAViewTables.h"
#include "Framework/components/ports/GeneratedPorts.h"
#include "Framework/zg/parameters/Params.h"

#include <algorithm>
#include <cstdint>

namespace board_devices {

/// `params` with "<child>.size" set to the composition's own "size" (its
/// default when absent), clamped into [minimum, maximum]: the parameters a
/// memory device builds its storage slave from, so that the slave holds
/// exactly the device's bytes.
zg::Params withChildSize(zg::Params const& params, char const* child, std::int64_t defaultSize, std::int64_t minimum,
                         std::int64_t maximum);

/// Moves `count` bytes between a memory device's storage and a debugger's
/// buffer, from `address` modulo `size` (not 0), wrapping to byte 0 at the
/// end. Each piece comes from `storage`(address, &end), the slave's
/// getReadStorage or getWriteStorage, which gives the host bytes from the
/// address up to the end of their contiguous storage; `copy`(bytes, done,
/// piece) moves one piece. Stops early where the slave has no bytes.
template <class Storage, class Copy>
void walkStorage(std::uint64_t size, std::uint64_t address, std::uint64_t count, Storage storage, Copy copy)
{
    address %= size;
    std::uint64_t done = 0;
    while (done < count) {
        unsigned long long end = 0;
        auto* bytes = storage(address, &end);
        std::uint64_t const top = std::min<std::uint64_t>(end, size);
        if (bytes == nullptr || top <= address)
            return;
        std::uint64_t const piece = std::min<std::uint64_t>(top - address, count - done);
        copy(bytes, done, piece);
        done += piece;
        address = (address + piece) % size;
    }
}

/// A debugger's copy of `count` bytes out of or into the storage of the bus
/// slave behind `control`, as walkStorage walks it; 0 (success) after the
/// walk, 1 for a memory of size 0, which transfers nothing.
zg::AccessFuncResult readStorage(Meridan_NMS::WendraSlaveControl_63& control, std::uint64_t size, std::uint64_t address,
                                 std::uint8_t* data, std::uint64_t count);
zg::AccessFuncResult writeStorage(Meridan_NMS::WendraSlaveControl_63& control, std::uint64_t size,
                                  std::uint64_t address, std::uint8_t const* data, std::uint64_t count);

}  // namespace board_devices

#endif
