#ifndef TESTS_MODELS_USERNET_USERNETHOSTSUPPORT_H
#define TESTS_MODELS_USERNET_USERNETHOSTSUPPORT_H

// A user-mode back end on real host sockets, driven from the test thread:
// the test plays the worker (poll) and the simulation thread (deliveries).

#include "models/usernet/UserNet.h"
#include "models/usernet/UserNetHostWait.h"
#include "models/usernet/UserNetWorld.h"

#include "tests/Framework/scheduler/clocks/HostThreadTestSupport.h"
#include "tests/support/GuestFrames.h"
#include "tests/support/TestEthernetBridge.h"

#include <string>
#include <vector>

namespace usernet_test {

/// A clock and wait whose time passes without sleeping: a wait first looks
/// at the sockets for realWaitMs of host time; when nothing happened, the
/// clock moves on by the whole timeout and the wait reports it timed out.
class VirtualHostWait : public UserNetHostWait
{
public:
    std::uint64_t nowMs() override { return clock; }
    os_socket_status wait(os_socket_poller_t poller, int timeoutMs, bool* woken) override
    {
        timeouts.push_back(timeoutMs);
        os_socket_status const status = os_socket_poller_wait(poller, realWaitMs, woken);
        if (status != os_socket_timed_out || timeoutMs <= realWaitMs)
            return status;
        clock += static_cast<std::uint64_t>(timeoutMs);
        return os_socket_timed_out;
    }

    std::uint64_t clock = 0;
    int realWaitMs = 0;
    std::vector<int> timeouts;
};

/// A bridge with a device that records frames, and a user-mode back end on it
/// whose world runs on the virtual clock.
struct UserNetOnHost
{
    explicit UserNetOnHost(std::string const& ports = "", std::string const& resolvConf = "/nonexistent",
                           std::string const& subnet = "172.20.51.0/24", std::uint32_t offload = 0,
                           std::string const& options = "")
        : bridge("board:bridge", &sim.context),
          net(&sim.context, bridge, subnet, ports, options, bridge.eth, offload, UserNetHost{resolvConf, &wait})
    {
        bridge.attachDevice();
    }
    ~UserNetOnHost() { net.stopWorker(); }

    /// configure and prepareStart, as a start of the worker does.
    bool start()
    {
        if (!net.configure())
            return false;
        net.prepareStart();
        return true;
    }
    /// One frame from the guest, one pass of the worker, and the deliveries.
    std::vector<guest::Frame> exchange(guest::Bytes const& frame)
    {
        net.sendFrame(frame.data(), static_cast<std::uint32_t>(frame.size()), nullptr);
        return pass();
    }
    /// One pass of the worker and the deliveries it asked for.
    std::vector<guest::Frame> pass()
    {
        net.poll();
        sim.scheduler.drainCallbacks();
        std::vector<guest::Frame> frames;
        for (auto const& f : bridge.frames)
            frames.push_back(guest::parse(f));
        bridge.frames.clear();
        return frames;
    }
    /// Passes until a frame arrives or the tries are used up.
    std::vector<guest::Frame> passUntilFrame(int tries = 100)
    {
        for (int i = 0; i < tries; ++i) {
            std::vector<guest::Frame> frames = pass();
            if (!frames.empty())
                return frames;
        }
        return {};
    }

    zg_test::ManualSchedulerContext sim;
    VirtualHostWait wait;
    zg_test::TestEthernetBridge bridge;
    UserNet net;
};

}  // namespace usernet_test

#endif
