#ifndef PLATFORM_EXTERNAL_SYSTEM_TOBRALIDENTIFICATION_H
#define PLATFORM_EXTERNAL_SYSTEM_TOBRALIDENTIFICATION_H

// What the timer and the watchdog of the Tobral family share: their access
// rules and their identification words.

#include "Framework/components/generated/RegisterDevice.h"

#include <cstdint>

namespace tobral {

/// 8-, 16- and 32-bit reads and 32-bit writes, each at a multiple of its
/// width; every other access aborts without a report.
inline constexpr Meridan_NMS::RegisterDevicePolicy kRegisterPolicy = {
    {(1u << 0) | (1u << 1) | (1u << 2), true}, {1u << 2, true}, pv::Tx_Result(2), false};

/// The identification word at `offset` from the twelve words at 0xFD0 to
/// 0xFFC; 0 for any other offset.
inline std::uint32_t identification(std::uint32_t const (&words)[12], std::uint32_t offset)
{
    if (offset < 0xFD0 || offset > 0xFFC || offset % 4 != 0)
        return 0;
    return words[(offset - 0xFD0) / 4];
}

}  // namespace tobral

#endif
