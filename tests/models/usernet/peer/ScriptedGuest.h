#ifndef TESTS_MODELS_USERNET_PEER_SCRIPTEDGUEST_H
#define TESTS_MODELS_USERNET_PEER_SCRIPTEDGUEST_H

// A guest that talks to a user-mode back end whose worker thread runs, with
// the protocol steps of GuestSession.
// The calling thread plays the simulation thread: it sends frames and serves
// the deliveries.

#include "models/usernet/UserNet.h"

#include "tests/Framework/scheduler/clocks/HostThreadTestSupport.h"
#include "tests/support/GuestFrames.h"
#include "tests/support/GuestSession.h"
#include "tests/support/TestEthernetBridge.h"

#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace usernet_test {

using guest::Bytes;
using guest::Frame;

class ScriptedGuest : public guest::GuestSession<ScriptedGuest>
{
public:
    using Clock = std::chrono::steady_clock;

    ScriptedGuest(std::string const& ports, std::string const& resolvConf, std::uint32_t offload = 0,
                  std::string const& options = "")
        : bridge("board:bridge", &sim.context), net(&sim.context, bridge, "172.20.51.0/24", ports, options, bridge.eth,
                                                    offload, UserNetHost{resolvConf, nullptr})
    {
        bridge.attachDevice();
    }
    ~ScriptedGuest() { net.stopWorker(); }

    bool start()
    {
        if (!net.configure())
            return false;
        net.startWorker();
        return true;
    }

    void send(Bytes const& frame) { net.sendFrame(frame.data(), static_cast<std::uint32_t>(frame.size()), nullptr); }

    /// Frames delivered to the guest within waitMs, parsed.
    std::vector<Frame> receive(int waitMs)
    {
        sim.scheduler.waitForPendingCallbacks(1, std::chrono::milliseconds(waitMs));
        sim.scheduler.drainCallbacks();
        std::vector<Frame> frames;
        for (auto const& f : bridge.frames)
            frames.push_back(guest::parse(f));
        bridge.frames.clear();
        return frames;
    }

    zg_test::ManualSchedulerContext sim;
    zg_test::TestEthernetBridge bridge;
    UserNet net;
};

using GuestTcp = guest::GuestTcp<ScriptedGuest>;

}  // namespace usernet_test

#endif
