#include "models/usernet/Stack.h"
#include "models/usernet/UserNet.h"

#include "tests/models/usernet/UserNetHostSupport.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

using guest::Bytes;
using guest::Frame;
using guest::ip;
using usernet_test::UserNetOnHost;

constexpr std::uint32_t kNetGuest = ip(172, 20, 51, 1);

Bytes arpFor(std::uint32_t target)
{
    return guest::ethernet(guest::kBroadcastMac, guest::kGuestMac, 0x0806,
                           guest::arp(1, guest::kGuestMac, kNetGuest, guest::Mac{}, target));
}

TEST(UserNet, FrameSizeLimitAndOffloadBitFour)
{
    UserNetOnHost h("", "/nonexistent", "172.20.51.0/24", 0x1F);
    EXPECT_EQ(0x0Fu, h.net.getOffload()) << "bit 4 is the bridge's own";
    ASSERT_TRUE(h.start());
    Bytes frame(65569, 0);
    std::uint32_t taken = 0;
    EXPECT_FALSE(h.net.sendFrame(frame.data(), 65569, &taken));
    EXPECT_TRUE(h.net.sendFrame(frame.data(), 65568, &taken));
    EXPECT_EQ(65568u, taken);
}

TEST(UserNet, SubnetAndOptionsTakeEffectAtStart)
{
    struct Case
    {
        std::string subnet;
        std::uint32_t gateway;
        std::vector<std::string> messages;
    };
    Case const cases[] = {
        {"10.0.2.15/24", ip(10, 0, 2, 254), {}},
        {"bogus",
         ip(172, 20, 51, 254),
         {"0 bridge: Unable to parse subnet specifier 'bogus', using default '172.20.51.0/24'."}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.subnet);
        UserNetOnHost h("", "/nonexistent", c.subnet, 0, "TCP.DACK=Off");
        ASSERT_TRUE(h.start());
        EXPECT_EQ(c.gateway, h.net.stack()->ipv4.gateway());
        EXPECT_EQ(c.messages, h.bridge.messages);
        EXPECT_EQ((UserNetProxy::option_list{{"tcp.dack", "off"}}), h.net.options());
    }
}

TEST(UserNet, NameServersAndSearchListComeFromTheResolverFile)
{
    zg_test::TempDir dir("usernet");
    std::string const path =
        dir.write("resolv.conf", "nameserver 10.1.1.1\nnameserver 10.1.1.2\nsearch a.example b.example\n");
    UserNetOnHost h("", path);
    ASSERT_TRUE(h.start());
    UserNetProxy::ipv4_address alias = 0;
    ASSERT_TRUE(h.net.stack()->ipv4.name_server_alias(1, &alias));
    EXPECT_EQ(ip(172, 20, 51, 252), alias);
    EXPECT_EQ(ip(10, 1, 1, 2), h.net.stack()->ipv4.nameServer(1));
    EXPECT_EQ((std::vector<std::string>{"a.example", "b.example"}), h.net.stack()->searchList);
}

// Every start rebuilds world and stack: earlier state and frames queued while
// the worker stood are gone, and the world's time starts again at 0.
TEST(UserNet, EveryStartBeginsAfresh)
{
    UserNetOnHost h;
    ASSERT_TRUE(h.start());
    std::vector<Frame> frames = h.exchange(arpFor(ip(172, 20, 51, 254)));
    ASSERT_EQ(1u, frames.size());
    EXPECT_EQ(1u, h.net.stack()->arp.cacheSize());
    Bytes const queued = arpFor(ip(8, 8, 8, 8));
    h.net.sendFrame(queued.data(), static_cast<std::uint32_t>(queued.size()), nullptr);
    h.net.prepareStart();
    EXPECT_EQ(0u, h.net.stack()->arp.cacheSize());
    EXPECT_EQ(0u, h.net.world()->now());
    EXPECT_TRUE(h.pass().empty()) << "the frame queued before the start is dropped";
}

TEST(UserNet, ConfigureFailsWithoutInterThreadEvent)
{
    ChildResult const result = runInChild([] {
        UserNetOnHost h;
        rlimit const none = {3, 3};  // no descriptor beyond the standard ones
        setrlimit(RLIMIT_NOFILE, &none);
        bool const configured = h.net.configure();
        for (std::string const& m : h.bridge.messages)
            std::printf("%s\n", m.c_str());
        return configured ? 1 : 0;
    });
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(0, result.status);
    EXPECT_EQ("-1 bridge: Unable to establish inter-thread communication\n", result.output);
}

// The worker thread serves the stack: the guest's ARP and ping are answered
// through the ring, the asynchronous signal and the device.
TEST(UserNet, WorkerAnswersTheGuest)
{
    zg_test::ManualSchedulerContext sim;
    zg_test::TestEthernetBridge bridge("board:bridge", &sim.context);
    bridge.attachDevice();
    UserNet net(&sim.context, bridge, "172.20.51.0/24", "", "", bridge.eth, 0, UserNetHost{"/nonexistent", nullptr});
    ASSERT_TRUE(net.configure());
    net.startWorker();
    Bytes const arp = arpFor(ip(172, 20, 51, 254));
    ASSERT_TRUE(net.sendFrame(arp.data(), static_cast<std::uint32_t>(arp.size()), nullptr));
    Bytes const ping =
        guest::ipFrame(guest::ipv4(kNetGuest, ip(172, 20, 51, 254), 1, guest::icmpEcho(8, 1, 1, Bytes{1, 2, 3})));
    ASSERT_TRUE(net.sendFrame(ping.data(), static_cast<std::uint32_t>(ping.size()), nullptr));
    ASSERT_TRUE(zg_test::drainUntil(sim.scheduler, [&] { return bridge.frames.size() >= 2; }));
    EXPECT_EQ(2u, guest::parse(bridge.frames[0]).arpOperation);
    EXPECT_EQ(0u, guest::parse(bridge.frames[1]).icmpType);
    net.stopWorker();
}

}  // namespace
