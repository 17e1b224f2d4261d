#ifndef PLATFORM_BOARD_DEVICES_PS2TYPES_H
#define PLATFORM_BOARD_DEVICES_PS2TYPES_H

// The values that travel on the keyboard's ports: key numbers from the
// visualisation and the line states a PS/2 host offers its device. The
// generated ports declare both types with their width only.

#include "Framework/components/ports/ProtocolTypes.h"

#include <cstdint>

/// A key number from 0 to 129; which numbers have scan codes is the
/// keyboard's key table.
enum ATKeyCode : std::uint32_t
{
    kATKeyCodeCount = 130
};

/// The clock and data lines as the host leaves them.
enum ps2clockdata_state : std::uint32_t
{
    /// The host holds the clock low: the device must not send.
    ps2_clock_inhibit = 0,
    /// The host holds data low: it has a byte, which the device fetches with
    /// getData.
    ps2_host_request = 1,
    /// Both lines released: the device may send with putData.
    ps2_idle = 2
};

#endif
