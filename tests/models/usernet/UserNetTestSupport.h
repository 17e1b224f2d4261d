#ifndef TESTS_MODELS_USERNET_USERNETTESTSUPPORT_H
#define TESTS_MODELS_USERNET_USERNETTESTSUPPORT_H

// Addresses of the default subnet and a fixture of a stack on a recording
// world, shared by the tests of the packet layer, TCP and DHCP.

#include "tests/support/GuestFrames.h"
#include "tests/support/UserNetWorldDouble.h"

#include <gtest/gtest.h>
#include <vector>

namespace usernet_test {

using guest::Bytes;
using guest::ip;

constexpr std::uint32_t kGuest = ip(172, 20, 51, 1);
constexpr std::uint32_t kGateway = ip(172, 20, 51, 254);
constexpr std::uint32_t kHostAlias = ip(172, 20, 51, 253);
constexpr std::uint32_t kService = ip(172, 20, 51, 252);
constexpr std::uint32_t kBroadcast = ip(172, 20, 51, 255);
constexpr std::uint32_t kNameServer = ip(10, 0, 0, 1);
constexpr std::uint32_t kOutside = ip(198, 51, 100, 7);

class StackTest : public ::testing::Test
{
protected:
    explicit StackTest(std::uint32_t offload = 0, UserNetProxy::option_list options = {},
                       std::vector<std::uint32_t> nameServers = {kNameServer})
        : s(offload, std::move(options), std::move(nameServers))
    {
    }

    /// The guest announces itself by ARP, so that answers reach it.
    void learnGuest(std::uint32_t address = kGuest, guest::Mac const& mac = guest::kGuestMac)
    {
        s.receive(
            guest::ethernet(guest::kBroadcastMac, mac, 0x0806, guest::arp(1, mac, address, guest::Mac{}, kGateway)));
        s.world.take();
    }
    /// An IPv4 datagram from the guest in one frame.
    void send(std::uint32_t src, std::uint32_t dst, unsigned protocol, Bytes const& payload,
              guest::IpOptions const& o = guest::IpOptions())
    {
        s.receive(guest::ipFrame(guest::ipv4(src, dst, protocol, payload, o)));
    }
    /// The frames to the guest since the last call, parsed.
    std::vector<guest::Frame> out()
    {
        std::vector<guest::Frame> frames;
        for (auto const& f : s.world.take())
            frames.push_back(guest::parse(f));
        return frames;
    }

    zg_test::StackOnDouble s;
};

}  // namespace usernet_test

#endif
