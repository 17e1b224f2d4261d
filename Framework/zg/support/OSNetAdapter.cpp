/*
 * Opens existing TAP interfaces for raw frame traffic and lists the hardware addresses of the
 * host's link-layer adapters. The two functions share no state, and the one resource handed to the
 * caller is the descriptor of a successful attach.
 */
#include "Framework/zg/support/OSNetAdapter.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <linux/if_tun.h>
#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr char const kTunDevice[] = "/dev/net/tun";

}  // namespace

os_tap_status os_tap_attach(char const* name, int* descriptor, int* error)
{
    *descriptor = -1;
    *error = 0;
    // TUNSETIFF would make a new interface for an unknown name: only an
    // existing one may be used.
    if (name == nullptr || std::strlen(name) >= IFNAMSIZ || ::if_nametoindex(name) == 0)
        return os_tap_no_interface;
    int const fd = ::open(kTunDevice, O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *error = errno;
        return os_tap_failed;
    }
    ifreq request{};
    request.ifr_flags = IFF_TAP | IFF_NO_PI;
    // The length check above keeps the name shorter than the field, and the zeroed request
    // supplies its terminator.
    std::memcpy(request.ifr_name, name, std::strlen(name));
    if (::ioctl(fd, TUNSETIFF, &request) != 0) {
        *error = errno;
        ::close(fd);
        return os_tap_failed;
    }
    *descriptor = fd;
    return os_tap_ok;
}

std::vector<std::array<std::uint8_t, 6>> os_host_mac_addresses()
{
    std::vector<std::array<std::uint8_t, 6>> addresses;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return addresses;
    for (ifaddrs const* entry = list; entry != nullptr; entry = entry->ifa_next) {
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_PACKET ||
            (entry->ifa_flags & IFF_LOOPBACK) != 0)
            continue;
        // Copying into a sockaddr_ll of its own avoids reading the generic address through a
        // pointer of another type.
        sockaddr_ll link{};
        std::memcpy(&link, entry->ifa_addr, sizeof link);
        // Link layers differ in address length, InfiniBand for one uses 20 bytes, so only six-byte
        // addresses fit the result.
        if (link.sll_halen != 6)
            continue;
        std::array<std::uint8_t, 6> address{};
        std::memcpy(address.data(), link.sll_addr, address.size());
        addresses.push_back(address);
    }
    ::freeifaddrs(list);
    return addresses;
}
