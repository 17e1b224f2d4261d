// The host composition's lifecycle fan-out seen at its children's control
// ports: what configure hands each child, and the order in which init,
// reset and terminate reach them.

#include "Framework/zg/objects/ZGControlProtocol.h"

#include "tests/platform/host/HostRig.h"

#include <cstddef>
#include <deque>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace test_halvo_host_lifecycle {

using host_test::HostRig;
using Host = Meridan_NMS::Component__Halvo_Host;

/// A second receiver on the host's control port for one child: each call the
/// host makes to that child reaches the child and this recorder, which logs
/// "<call> <child index>" and keeps what configure was given.
struct ChildCalls
{
    struct Recorder
    {
        ChildCalls* calls = nullptr;
        std::size_t index = 0;
        zg::ZGControlProtocol port;
    };

    explicit ChildCalls(Host& host)
    {
        for (std::size_t index = 0; index < Host::kChildCount; ++index) {
            Recorder& recorder = recorders.emplace_back();
            recorder.calls = this;
            recorder.index = index;
            recorder.port.configure.bind(&recorder, [](void* self, zg::Params const& params) {
                auto* r = static_cast<Recorder*>(self);
                r->calls->configured[r->index] = params;
            });
            recorder.port.init.bind(&recorder, [](void* self) { log(self, "init"); });
            recorder.port.reset.bind(&recorder,
                                     [](void* self, int level) { log(self, "reset(" + std::to_string(level) + ")"); });
            recorder.port.terminate.bind(&recorder, [](void* self) { log(self, "terminate"); });
            zg::Port::connectToWithResult(&host.childControl(index), &recorder.port);
        }
    }
    ~ChildCalls()
    {
        for (Recorder& recorder : recorders)
            recorder.port.disconnectAll();
    }
    ChildCalls(ChildCalls const&) = delete;
    ChildCalls& operator=(ChildCalls const&) = delete;

    static void log(void* self, std::string const& call)
    {
        auto* r = static_cast<Recorder*>(self);
        r->calls->calls.push_back(call + " " + std::to_string(r->index));
    }

    /// Every child's index after `call`, in row order.
    static std::vector<std::string> inRowOrder(std::string const& call)
    {
        std::vector<std::string> expected;
        for (std::size_t index = 0; index < Host::kChildCount; ++index)
            expected.push_back(call + " " + std::to_string(index));
        return expected;
    }

    std::deque<Recorder> recorders;
    std::map<std::size_t, zg::Params> configured;
    std::vector<std::string> calls;
};

TEST(HalvoHostLifecycle, ConfigureHandsEachChildOnlyTheCallersEntriesForIt)
{
    HostRig rig(zg::Params{{"gic.NUM_SPIS", "480"}});
    ChildCalls children(rig.host);
    zg::Params const given{{"uart1.out_file", "-"},
                           {"uart1.unbuffered_output", "1"},
                           {"uart0.out_file", "uart0.txt"},
                           {"uart10.out_file", "other.txt"},
                           {"diagnostics", "1"}};
    rig.host.controlPort().configure(given);
    ASSERT_EQ(children.configured.size(), Host::kChildCount);
    EXPECT_EQ(children.configured[Host::kUart1], (zg::Params{{"out_file", "-"}, {"unbuffered_output", "1"}}));
    EXPECT_EQ(children.configured[Host::kUart0], (zg::Params{{"out_file", "uart0.txt"}}));
    // The value forced on the gic at construction is not handed again, and
    // the caller gave none for it here.
    EXPECT_EQ(children.configured[Host::kGic].count("NUM_SPIS"), 0u);
    EXPECT_TRUE(children.configured[Host::kGic].empty());
}

TEST(HalvoHostLifecycle, InitResetAndTerminateReachEveryChildInRowOrder)
{
    HostRig rig;
    ChildCalls children(rig.host);
    rig.host.controlPort().configure(zg::Params());
    ASSERT_NE(rig.host.getDebugView(), nullptr);

    struct Step
    {
        char const* name;
        void (*run)(Host&);
        char const* call;
    };
    Step const steps[] = {
        {"init", [](Host& host) { host.controlPort().init(); }, "init"},
        {"reset level 2", [](Host& host) { host.controlPort().reset(2); }, "reset(2)"},
        {"terminate", [](Host& host) { host.controlPort().terminate(); }, "terminate"},
    };
    for (Step const& step : steps) {
        SCOPED_TRACE(step.name);
        children.calls.clear();
        step.run(rig.host);
        EXPECT_EQ(children.calls, ChildCalls::inRowOrder(step.call));
    }
    EXPECT_EQ(rig.host.getDebugView(), nullptr);
}

}  // namespace test_halvo_host_lifecycle
