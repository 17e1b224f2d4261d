#ifndef FRAMEWORK_PV_CORE_SNOOPREQUEST_H
#define FRAMEWORK_PV_CORE_SNOOPREQUEST_H

#include "Framework/zg/ports/PVTypes.h"

#include <cstdint>

namespace ACE {

/// A coherency snoop travelling upstream, from an interconnect towards the
/// masters' caches ("aceSnoopRequest", "debugACESnoopRequest"). The snooped
/// caches answer in `response` (and `data` for a data transfer) before the
/// call returns.
class SnoopRequest
{
public:
    /// Bit 63 of startAddress: the non-secure bit; bits 63 and 62 are no
    /// address bits.
    static constexpr std::uint64_t kNonSecure = std::uint64_t(1) << 63;
    static constexpr std::uint64_t kAddressMask = ~(std::uint64_t(3) << 62);

    /// Bits of `response`.
    enum Response : std::uint32_t
    {
        DataTransfer = 0x01,
        Error = 0x02,
        PassDirty = 0x04,
        Shared = 0x08,
        WasUnique = 0x10,
    };

    /// The snoop operation: an ACE operation code in the low byte.
    std::uint32_t operation = 0;
    /// The cache line's bytes when a response transfers data, else null.
    /// Not owned.
    std::uint8_t* data = nullptr;
    std::uint64_t startAddress = 0;
    /// Inclusive, with the same flag bits as startAddress.
    std::uint64_t endAddress = 0;
    std::uint32_t response = 0;
    /// Shareability domain: 0 non-shared, 1 inner, 2 outer, 3 system.
    std::uint32_t domain = 0;
    /// The downstream ACE operation that caused the snoop.
    std::uint32_t causingOperation = 0;
};

}  // namespace ACE

#endif
