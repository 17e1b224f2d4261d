// The TAP back end against a real kernel: run by run_in_tap_namespace.sh in a
// namespace of its own, whose kernel owns 10.77.0.1 on mtap0 and is the only
// peer. No socket listens there, so every answer comes from the kernel itself.

#include "Framework/zg/objects/ZGControlProtocol.h"
#include "Framework/zg/parameters/Params.h"
#include "Framework/zg/ports/ValueStatePort64.h"
#include "Framework/zg/ports/VirtualEthernet.h"
#include "Framework/zg/support/OSNetAdapter.h"
#include "models/ethernet_backend/EthernetFrame.h"
#include "models/hostbridge/HostBridgeComponent.h"
#include "models/hostbridge/VEPTun.h"

#include "tests/Framework/scheduler/clocks/HostThreadTestSupport.h"
#include "tests/support/GuestFrames.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using guest::Bytes;
using guest::Frame;
using guest::ip;

constexpr char const kInterface[] = "mtap0";
constexpr std::uint32_t kHost = ip(10, 77, 0, 1);
constexpr std::uint32_t kGuest = ip(10, 77, 0, 2);

/// A bridge on mtap0 with a device that keeps every frame from the host.
struct TapRig
{
    TapRig()
    {
        zg::Params::set(params, "interfaceName", kInterface);
        bridge = std::make_unique<HostBridgeComponent>("board:bridge", &sim.context, params, nullptr);
        zg::Port::connectToWithResult(&parent, bridge->getPort("$control"));
        zg::Port::connectToWithResult(&device, bridge->getPort("eth"));
        zg::Port::connectToWithResult(&state, bridge->getPort("state"));
        parent.message.bind(this, [](void* self, std::string const& text, int severity) {
            static_cast<TapRig*>(self)->messages.push_back(std::to_string(severity) + " " + text);
        });
        device.sendToMaster.bind(this, [](void* self, EthernetFrame* frame) {
            static_cast<TapRig*>(self)->frames.emplace_back(frame->data, frame->data + frame->length);
        });
        bridge->getControlPort().configure(params);
    }
    ~TapRig() { bridge->getControlPort().terminate(); }

    void start()
    {
        state.setValue(HostBridgeComponent::kStateWorker);
        state.setValue(HostBridgeComponent::kWorkerRunning);
    }
    void send(Bytes frame)
    {
        EthernetFrame view(frame.data(), static_cast<std::uint32_t>(frame.size()));
        device.sendToSlave(&view);
    }
    /// The first frame from the host that matches, parsed; invalid when none
    /// came before the hang guard.
    Frame await(std::function<bool(Frame const&)> const& match,
                std::chrono::milliseconds limit = std::chrono::milliseconds(10000))
    {
        Frame found;
        zg_test::drainUntil(
            sim.scheduler,
            [&] {
                for (; seen < frames.size(); ++seen) {
                    Frame const f = guest::parse(frames[seen]);
                    if (f.valid && match(f)) {
                        found = f;
                        ++seen;
                        return true;
                    }
                }
                return false;
            },
            limit);
        return found;
    }

    zg_test::ManualSchedulerContext sim;
    zg::Params params;
    std::unique_ptr<HostBridgeComponent> bridge;
    zg::ZGControlProtocol parent;
    VirtualEthernet device;
    zg::ValueStatePort64 state;
    std::vector<Bytes> frames;
    std::size_t seen = 0;
    std::vector<std::string> messages;
};

// The kernel answers ARP, an echo request, a datagram to a closed port and a
// SYN to a closed port; each answer comes back through the bridge in order.
TEST(Tap, KernelAnswersTheGuestThroughTheBridge)
{
    TapRig rig;
    ASSERT_NE(nullptr, rig.bridge->backend());
    rig.start();
    // The kernel starts sending on the interface only once it has seen the
    // bridge open it, up to a second later; what it answers before is dropped.
    // A guest asks again, as this one does.
    Frame reply;
    for (int attempt = 0; attempt < 20 && !reply.valid; ++attempt) {
        rig.send(guest::ethernet(guest::kBroadcastMac, guest::kGuestMac, 0x0806,
                                 guest::arp(1, guest::kGuestMac, kGuest, guest::Mac{}, kHost)));
        reply = rig.await([](Frame const& f) { return f.type == 0x0806 && f.arpOperation == 2; },
                          std::chrono::milliseconds(500));
    }
    ASSERT_TRUE(reply.valid) << "no ARP reply";
    EXPECT_EQ(kHost, reply.arpSender);
    EXPECT_EQ(guest::kGuestMac, reply.dst);
    guest::Mac const host = reply.arpSenderMac;

    struct Case
    {
        char const* name;
        Bytes datagram;
        std::function<bool(Frame const&)> answer;
    };
    Case const cases[] = {
        {"echo", guest::ipv4(kGuest, kHost, 1, guest::icmpEcho(8, 0x4D52, 1, Bytes{1, 2, 3, 4})),
         [](Frame const& f) {
             return f.protocol == 1 && f.icmpType == 0 && f.icmpChecksumOk &&
                    f.data == Bytes({0x4D, 0x52, 0, 1, 1, 2, 3, 4});
         }},
        {"datagram to a closed port",
         guest::ipv4(kGuest, kHost, 17, guest::udp(kGuest, kHost, 40000, 9, Bytes{'h', 'i'})),
         [](Frame const& f) { return f.protocol == 1 && f.icmpType == 3 && f.icmpCode == 3; }},
        {"SYN to a closed port",
         guest::ipv4(kGuest, kHost, 6, guest::tcp(kGuest, kHost, 40001, 9, 1000, 0, guest::SYN, 8192)),
         [](Frame const& f) {
             return f.protocol == 6 && f.sport == 9 && f.dport == 40001 && (f.flags & guest::RST) != 0 &&
                    f.ack == 1001 && f.transportChecksumOk;
         }},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        rig.send(guest::ipFrame(c.datagram, host));
        Frame const answer = rig.await([&](Frame const& f) { return f.type == 0x0800 && c.answer(f); });
        ASSERT_TRUE(answer.valid) << "no answer";
        EXPECT_EQ(kHost, answer.ipSrc);
        EXPECT_EQ(kGuest, answer.ipDst);
        EXPECT_TRUE(answer.ipChecksumOk);
    }
    EXPECT_TRUE(rig.messages.empty());
}

// Attaching fails for an interface that another back end holds; one that
// does not exist is passed over silently.
TEST(Tap, AttachFailuresAndMissingInterface)
{
    TapRig holder;
    ASSERT_NE(nullptr, holder.bridge->backend());
    struct Case
    {
        char const* name;
        std::vector<std::string> messages;
    };
    Case const cases[] = {
        {kInterface, {"-1 bridge: Failed to open TAP at /dev/net/tun, Error=16"}},
        {"mtap9", {}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        zg_test::ManualSchedulerContext sim;
        zg::Component bridge("board:bridge", &sim.context);
        zg::ZGControlProtocol parent;
        std::vector<std::string> messages;
        zg::Port::connectToWithResult(&parent, bridge.getPort("$control"));
        parent.message.bind(&messages, [](void* self, std::string const& text, int severity) {
            static_cast<std::vector<std::string>*>(self)->push_back(std::to_string(severity) + " " + text);
        });
        VirtualEthernet eth;
        VEPTun tun(&sim.context, bridge, c.name, eth, 7);
        EXPECT_FALSE(tun.configure());
        EXPECT_EQ(c.messages, messages);
    }
}

// The namespace holds lo and mtap0: the host's adapter list is mtap0 alone.
TEST(Tap, HostAddressesLeaveLoopbackOut)
{
    std::FILE* file = std::fopen("/sys/class/net/mtap0/address", "r");
    ASSERT_NE(nullptr, file);
    unsigned b[6] = {};
    ASSERT_EQ(6, std::fscanf(file, "%x:%x:%x:%x:%x:%x", &b[0], &b[1], &b[2], &b[3], &b[4], &b[5]));
    std::fclose(file);
    std::array<std::uint8_t, 6> expected{};
    for (int i = 0; i < 6; ++i)
        expected[i] = static_cast<std::uint8_t>(b[i]);
    EXPECT_EQ((std::vector<std::array<std::uint8_t, 6>>{expected}), os_host_mac_addresses());
}

// A TAP back end that counts the worker's passes.
class CountingTun : public VEPTun
{
public:
    using VEPTun::VEPTun;
    ~CountingTun() override { stopWorker(); }
    void poll() override
    {
        passes.fetch_add(1, std::memory_order_relaxed);
        VEPTun::poll();
    }
    std::atomic<unsigned> passes{0};
};

// Runs last: it deletes the interface. A device that keeps failing makes the
// worker wait between tries instead of spinning, and a stop still ends it.
TEST(Tap, PersistentReadErrorDoesNotSpinTheWorker)
{
    zg_test::ManualSchedulerContext sim;
    zg::Component bridge("board:bridge", &sim.context);
    VirtualEthernet eth;
    CountingTun tun(&sim.context, bridge, kInterface, eth, 0);
    ASSERT_TRUE(tun.configure());
    tun.startWorker();
    ASSERT_EQ(0, std::system("ip link delete mtap0"));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    unsigned const before = tun.passes.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    unsigned const during = tun.passes.load() - before;
    EXPECT_LE(during, 20u) << "the worker retries without waiting";
    tun.stopWorker();
    EXPECT_FALSE(tun.workerRunning());
}

}  // namespace
