#ifndef FRAMEWORK_ZG_SUPPORT_OSNETADAPTER_H
#define FRAMEWORK_ZG_SUPPORT_OSNETADAPTER_H

#include <array>
#include <cstdint>
#include <vector>

// The host's network adapters as the networking models see them: the
// hardware addresses they take a default from, and TAP devices they exchange
// raw ethernet frames with.

/// What an attach to a TAP interface ended with.
enum os_tap_status : int
{
    os_tap_ok = 0,
    os_tap_no_interface,  ///< no interface of that name exists
    os_tap_failed,        ///< the interface exists but could not be attached (error number given)
};

/// Attaches to the existing TAP interface `name` through the tun device
/// (frames without a packet-information header). Never creates an interface.
/// On success *descriptor is a non-blocking, close-on-exec handle that reads
/// and writes one whole frame per call; the caller closes it. On
/// os_tap_failed *error holds the system's error number.
os_tap_status os_tap_attach(char const* name, int* descriptor, int* error);

/// The 6-byte link-layer addresses of the host's adapters, in the order the
/// system lists them, loopback adapters left out; empty when the list cannot
/// be read.
std::vector<std::array<std::uint8_t, 6>> os_host_mac_addresses();

#endif
