#ifndef PLATFORM_BOARD_DEVICES_MMCTYPES_H
#define PLATFORM_BOARD_DEVICES_MMCTYPES_H

// The values that travel on the memory card bus between the card and its
// controller.

#include "Framework/components/ports/ProtocolTypes.h"

#include <cstdint>

/// A memory card command: its index, 0 to 63 on the card bus.
enum mmc_cmd_t : std::uint32_t
{
    MMC_GO_IDLE_STATE = 0,
    MMC_STOP_TRANSMISSION = 12,
};

/// The card's answer to a command: what the response words hold.
enum mmc_resp_t : std::uint32_t
{
    /// No response.
    MMC_RESP_NONE = 0,
    /// Word 0 holds the 32-bit response.
    MMC_RESP_SHORT = 32,
    /// Words 0 to 3 hold bits 127:96 down to 31:0.
    MMC_RESP_LONG = 128,
    /// The command failed or is illegal; no response.
    MMC_RESP_FAILED = 255,
};

#endif
