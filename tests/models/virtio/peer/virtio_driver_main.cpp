// A scripted virtio network driver for the tests with real peers: the
// network device made by its factory, with user-mode networking behind its
// host bridge, guest memory in a memory slave and registers through a bus
// master. The guest's protocol steps are the shared scripted guest's.
//
// Usage: virtio_driver tcp <port> <bytes> <modern|legacy> <offload>
//   gets an address by DHCP, connects to 127.0.0.1:<port> (an echo server),
//   sends <bytes> bytes, expects them back and closes. With an offload other
//   than "none" the guest sends segments of up to 16,000 bytes and leaves
//   their TCP checksums to the device (NEEDS_CSUM); the host may send it
//   segments larger than a frame.
// Prints "ok" and exits 0, or prints "FAIL: <why>" and exits 1.

#include "tests/models/virtio/NetDriver.h"
#include "tests/support/GuestFrames.h"
#include "tests/support/GuestSession.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using namespace virtio_test;
using guest::Frame;

constexpr std::uint16_t kQueueSize = 256;
constexpr std::uint32_t kSlot = 1526;
constexpr std::uint32_t kLargeSegment = 16000;

zg::Params driverParams(std::string const& transport, std::string const& offload)
{
    return zg::Params{{"enabled", "true"},
                      {"transport", transport},
                      {"offload", offload},
                      {"mac_address", "52:54:00:12:34:56"},
                      {"hostbridge.userNetworking", "true"}};
}

std::uint64_t driverFeatures(bool legacy, bool offload)
{
    std::uint64_t features = kNetCsum | kNetGuestCsum | kNetMac | kNetMrgRxbuf | kNetStatus;
    if (!legacy)
        features |= kNetVersion1;
    if (offload)
        features |= kNetHostTso | kNetGuestTso;
    return features;
}

class VirtioGuest : public guest::GuestSession<VirtioGuest>
{
public:
    VirtioGuest(std::string const& transport, std::string const& offload)
        : rig_(driverParams(transport, offload)), offload_(offload != "none"),
          driver_(rig_, driverFeatures(transport == "legacy", offload_), kQueueSize, kSlot)
    {
        driver_.offerReceiveBuffers(kQueueSize);
    }

    bool active() { return rig_.device().activated(); }
    bool offload() const { return offload_; }

    void send(guest::Bytes frame)
    {
        Header header;
        guest::Frame const f = guest::parse(frame);
        if (offload_ && f.type == 0x0800 && f.protocol == 6) {
            // The TCP checksum field holds the pseudo-header sum; the device
            // completes it over the segment.
            std::size_t const tcpLength = frame.size() - 34;
            std::uint32_t sum = guest::pseudoSum(f.ipSrc, f.ipDst, 6, tcpLength);
            while ((sum >> 16) != 0)
                sum = (sum & 0xFFFF) + (sum >> 16);
            guest::set16(frame, 34 + 16, sum);
            header.flags = 1;
            header.csumStart = 34;
            header.csumOffset = 16;
            if (frame.size() > 1514) {
                header.gsoType = 1;
                header.gsoSize = 1460;
                header.hdrLen = 54;
            }
        }
        driver_.send(header, frame);
    }

    std::vector<Frame> receive(int waitMs)
    {
        rig_.sim.scheduler.waitForPendingCallbacks(1, std::chrono::milliseconds(waitMs));
        rig_.sim.scheduler.drainCallbacks();
        std::vector<Frame> frames;
        std::uint32_t buffers = 0;
        for (Received const& r : driver_.receive()) {
            frames.push_back(guest::parse(r.frame));
            buffers += std::max<std::uint32_t>(r.header.numBuffers, 1);
        }
        driver_.offerReceiveBuffers(buffers);
        return frames;
    }

    std::string messages()
    {
        std::string text;
        for (auto const& m : rig_.takeMessages())
            text += m.first + "\n";
        return text;
    }

private:
    Rig rig_;
    bool offload_;
    NetDriver driver_;
};

int fail(char const* why, VirtioGuest* g = nullptr)
{
    std::printf("FAIL: %s\n%s", why, g != nullptr ? g->messages().c_str() : "");
    std::fflush(stdout);
    return 1;
}

guest::Bytes pattern(std::size_t n)
{
    guest::Bytes b(n);
    std::uint32_t x = 12345;
    for (std::size_t i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        b[i] = static_cast<std::uint8_t>(x >> 16);
    }
    return b;
}

int tcpEcho(unsigned port, std::size_t bytes, std::string const& transport, std::string const& offload)
{
    VirtioGuest g(transport, offload);
    if (!g.active())
        return fail("the device did not activate", &g);
    if (!g.arp())
        return fail("no gateway", &g);
    if (!g.dhcp(guest::Bytes{1, 3, 6}))
        return fail("no address", &g);
    guest::GuestTcp<VirtioGuest> c(g, guest::ip(127, 0, 0, 1), 40001, port, 0x10000000);
    if (g.offload())
        c.segmentSize = kLargeSegment;
    if (!c.connect())
        return fail("no connection", &g);
    guest::Bytes const data = pattern(bytes);
    c.write(data);
    c.close();
    if (!c.run([&] { return c.finReceived && c.allAcknowledged() && c.received.size() >= data.size(); }))
        return fail("exchange did not end", &g);
    if (c.received != data)
        return fail("echo differs", &g);
    std::string const messages = g.messages();
    if (!messages.empty())
        return fail("the device reported", &g);
    std::printf("ok\n");
    std::fflush(stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 6 && std::string(argv[1]) == "tcp")
        return tcpEcho(static_cast<unsigned>(std::atoi(argv[2])), static_cast<std::size_t>(std::atol(argv[3])), argv[4],
                       argv[5]);
    std::fprintf(stderr, "usage: virtio_driver tcp <port> <bytes> <modern|legacy> <offload>\n");
    return 2;
}
