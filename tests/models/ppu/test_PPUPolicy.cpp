// The power policy unit's state machine as software drives it through the
// policy register: which policies it takes, what it asks the device, what
// it reports, what it drives and how the off lock holds it.

#include "models/pchannel_listener/PChannelListener.h"
#include "models/pchannel_listener/PChannelListenerFactory.h"

#include "tests/models/ppu/PpuRig.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace test_ppu_policy_detail {

using namespace ppu_test;

// Every static mode supported, so that a policy can name any of them.
zg::Params allStatic(std::map<std::string, std::string> more = {})
{
    std::map<std::string, std::string> values = {{"func_ret", "1"},    {"mem_off", "1"},  {"full_ret", "1"},
                                                 {"mem_ret", "1"},     {"off_emu", "1"},  {"dbg_recov", "1"},
                                                 {"mem_ret_emu", "1"}, {"logic_ret", "1"}};
    for (auto const& entry : more)
        values[entry.first] = entry.second;
    return ppuParams(values);
}

// Which policies the unit takes: the mode must exist in the chosen static
// or dynamic mode, and the operating policy must be one the unit has.
TEST(PPUPolicy, APolicyIsTakenOnlyWhenSupported)
{
    struct Case
    {
        char const* what;
        std::map<std::string, std::string> params;
        std::uint32_t policy;
        bool taken;
    };
    Case const cases[] = {
        {"mode 11", {}, 0xB, false},
        {"mode 15", {}, 0xF, false},
        {"MEM_RET unsupported", {}, 0x2, false},
        {"MEM_RET static only, static", {{"mem_ret", "1"}}, 0x2, true},
        {"MEM_RET static only, dynamic", {{"mem_ret", "1"}}, 0x102, false},
        {"MEM_RET both, dynamic", {{"mem_ret", "2"}}, 0x102, true},
        {"OFF_EMU both, dynamic", {{"off_emu", "2"}}, 0x101, true},
        {"ON dynamic without dynamic_on", {}, 0x108, false},
        {"ON dynamic with dynamic_on", {{"dynamic_on", "1"}}, 0x108, true},
        {"LOGIC_RET on a Q-channel unit", {{"logic_ret", "2"}, {"device_channels", "1"}}, 0x4, false},
        {"operating policy 2 of 2", {{"num_opmode_cfg", "2"}}, 0x20008, true},
        {"operating policy 3 of 2", {{"num_opmode_cfg", "2"}}, 0x30008, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        PpuRig rig(ppuParams(c.params));
        rig.write(PWPR, c.policy);
        if (c.taken) {
            EXPECT_EQ(c.policy, rig.read(PWPR));
            EXPECT_EQ(0u, rig.read(AISR));
        } else {
            EXPECT_EQ(0u, rig.read(PWPR));
            EXPECT_EQ("transition_status STATUS=TRANS_UNSUPPORTED", rig.trace->events.at(0));
            EXPECT_EQ(0x1u, rig.read(AISR));
            EXPECT_EQ(0x80u, rig.read(ISR) & 0x80);
            EXPECT_TRUE(rig.irq.asserted());
        }
    }
}

// Without operating modes, an operating policy is dropped from the stored
// policy.
TEST(PPUPolicy, WithoutOperatingModesTheOperatingPolicyIsDropped)
{
    PpuRig rig;
    rig.write(PWPR, 0x00050008);
    EXPECT_EQ(0x8u, rig.read(PWPR));
    EXPECT_EQ(0x8u, rig.read(PWSR));
}

// A unit that starts in ON: outputs for OFF first, then one request for ON.
TEST(PPUPolicy, ResetWithDefaultOnRequestsOn)
{
    PpuRig rig(ppuParams({{"default_power_state_on", "1"}}), false);
    std::vector<std::string> outputsSeen;
    rig.outputs[0].port.setValue.bind(&outputsSeen, [](void* self, zg::Signal::State state) {
        static_cast<std::vector<std::string>*>(self)->push_back(state == zg::Signal::Set ? "S" : "C");
    });
    rig.unit->resetComponent();
    EXPECT_EQ((std::vector<std::string>{"C", "S"}), outputsSeen);
    EXPECT_EQ((std::vector<unsigned int>{0x08}), rig.device.words);
    EXPECT_EQ(0x8u, rig.read(PWSR));
    EXPECT_EQ(0x8u, rig.read(PWPR));
    EXPECT_EQ("SSSSSS", rig.outputStates().substr(1));
    EXPECT_FALSE(rig.powerdown.asserted());
    EXPECT_EQ(0x1u, rig.read(ISR) & 0x1);
    EXPECT_TRUE(rig.irq.asserted());
    EXPECT_EQ(0x3Au, rig.read(IMR));
    EXPECT_EQ(0x1Eu, rig.read(AIMR));
    // A reset in ON by default notifies nothing by itself.
    EXPECT_EQ(0u, rig.scheduler.pendingCallbacks());
}

// When a static move asks the device and what a denial leaves.
TEST(PPUPolicy, StaticMovesAskTheDeviceAsConfigured)
{
    struct Case
    {
        char const* what;
        std::uint32_t pwcr;
        std::uint32_t ptcr;
        std::uint32_t from;
        std::uint32_t to;
        bool deny;
        std::vector<unsigned int> words;
        std::uint32_t pwsr;
        std::uint32_t pwpr;
        std::uint32_t isr;
        char const* status;
    };
    Case const cases[] = {
        {"ON down to OFF, no device requests", 0, 0, 8, 0, true, {}, 0x0, 0x0, 0x1, "TRANS_ACCEPT"},
        {"ON down to OFF, requests, accepted", 1, 0, 8, 0, false, {0x00}, 0x0, 0x0, 0x1, "TRANS_ACCEPT"},
        {"ON down to OFF, requests, denied", 1, 0, 8, 0, true, {0x00}, 0x8, 0x8, 0x5, "TRANS_DENY"},
        {"OFF up to ON always asks", 0, 0, 0, 8, true, {0x08}, 0x0, 0x0, 0x5, "TRANS_DENY"},
        {"ON to WARM_RST, requests only", 1, 0, 8, 9, true, {}, 0x9, 0x9, 0x1, "TRANS_ACCEPT"},
        {"ON to WARM_RST, warm-reset requests only", 0, 1, 8, 9, true, {}, 0x9, 0x9, 0x1, "TRANS_ACCEPT"},
        {"ON to WARM_RST, both", 1, 1, 8, 9, true, {0x09}, 0x8, 0x8, 0x5, "TRANS_DENY"},
        {"WARM_RST to ON, both", 1, 1, 9, 8, false, {0x08}, 0x8, 0x8, 0x1, "TRANS_ACCEPT"},
        {"WARM_RST to ON, neither", 0, 0, 9, 8, true, {}, 0x8, 0x8, 0x1, "TRANS_ACCEPT"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        PpuRig rig;
        if (c.from != 0)
            rig.write(PWPR, 8);
        if (c.from == 9)
            rig.write(PWPR, 9);
        rig.write(PWCR, c.pwcr);
        rig.write(PTCR, c.ptcr);
        rig.write(ISR, 0xFFFFFFFF);
        rig.write(IMR, 0);
        if (c.deny)
            rig.device.deny[c.to] = true;
        rig.forget();
        rig.write(PWPR, c.to);
        EXPECT_EQ(c.words, rig.device.words);
        EXPECT_EQ(c.pwsr, rig.read(PWSR));
        EXPECT_EQ(c.pwpr, rig.read(PWPR));
        EXPECT_EQ(c.isr | 0x2 * (c.pwsr == c.to), rig.read(ISR) & 0xFF);
        std::vector<std::string> const expected = {"transition_status STATUS=TRANS_START",
                                                   std::string("transition_status STATUS=") + c.status};
        EXPECT_EQ(expected, rig.eventsOf("transition_status"));
    }
}

// A static move down waits while an enabled device-active input asks for
// the present mode, and resumes when it drops.
TEST(PPUPolicy, AStaticMoveDownIsHeldByAnActiveInput)
{
    PpuRig rig;
    rig.write(PWPR, 8);
    rig.write(PWCR, 0x400);
    rig.device.port.pactive(0x5);
    rig.forget();
    rig.write(PWPR, 0);
    EXPECT_EQ((std::vector<std::string>{"transition_status STATUS=TRANS_START", "transition_status STATUS=TRANS_PEND"}),
              rig.eventsOf("transition_status"));
    EXPECT_EQ(0x8u, rig.read(PWSR));
    rig.forget();
    rig.device.port.pactive(0x1);
    EXPECT_EQ((std::vector<std::string>{"transition_status STATUS=TRANS_RESUME", "transition_status STATUS=TRANS_START",
                                        "transition_status STATUS=TRANS_ACCEPT"}),
              rig.eventsOf("transition_status"));
    EXPECT_EQ(0x0u, rig.read(PWSR));
    EXPECT_TRUE(rig.device.words.empty());
}

// From OFF to OFF only the operating mode moves, without a request.
TEST(PPUPolicy, OffToOffMovesOnlyTheOperatingMode)
{
    PpuRig rig(ppuParams({{"num_opmode_cfg", "2"}}));
    rig.write(PWPR, 0x00010000);
    EXPECT_EQ(0x00010000u, rig.read(PWSR));
    EXPECT_TRUE(rig.device.words.empty());
    EXPECT_EQ(
        (std::vector<std::string>{"transition_status STATUS=TRANS_START", "transition_status STATUS=TRANS_IGNORED"}),
        rig.eventsOf("transition_status"));
    // With operating modes, the word carries the operating mode in bits 7:4.
    rig.write(PWPR, 0x00020008);
    EXPECT_EQ((std::vector<unsigned int>{0x28}), rig.device.words);
}

// The seven device outputs for each power mode reached.
TEST(PPUPolicy, OutputsFollowThePowerMode)
{
    struct Case
    {
        std::uint32_t mode;
        std::uint32_t ptcr;
        char const* outputs;  // clk_en, emu_clk_en, poresetn, warm_resetn, ret_resetn, isolaten, emu_isolaten
    };
    Case const cases[] = {
        {8, 0, "SSSSSSS"}, {0, 0, "CCCCCCC"}, {1, 0, "CSSCCCS"},  {2, 0, "CCCCCCC"},
        {3, 0, "CSSCCCS"}, {4, 0, "CCSCSCC"}, {5, 0, "CCSCSCC"},  {6, 0, "SSSSSSS"},
        {7, 0, "SSSSSSS"}, {9, 0, "SSSCCSS"}, {10, 0, "SSSCCSS"}, {10, 2, "SSCCCSS"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.mode);
        PpuRig rig(allStatic());
        rig.write(PTCR, c.ptcr);
        rig.write(PWPR, c.mode);
        ASSERT_EQ(c.mode, rig.read(PWSR));
        EXPECT_EQ(c.outputs, rig.outputStates());
        EXPECT_EQ(c.mode != 8, rig.powerdown.asserted());
    }
}

// An emulated step reports in its own bits.
TEST(PPUPolicy, EmulatedStepsReportInTheirOwnBits)
{
    PpuRig rig(allStatic());
    rig.write(IMR, 0);
    rig.write(PWPR, 1);
    rig.write(ISR, 0xFF);
    rig.write(PWPR, 0);
    EXPECT_EQ(0x8u, rig.read(ISR));
    rig.write(PWPR, 3);
    rig.write(ISR, 0xFF);
    rig.device.deny[2] = true;
    rig.write(PWCR, 1);
    rig.write(PWPR, 2);
    EXPECT_EQ(0x10u, rig.read(ISR));
    EXPECT_EQ(3u, rig.read(PWSR));
}

zg::Params lockParams()
{
    return ppuParams({{"lock_support", "1"}, {"dynamic_off", "1"}, {"dynamic_on", "1"}});
}

// The off lock holds the unit in OFF until software releases it once.
TEST(PPUPolicy, TheOffLockHoldsUntilReleased)
{
    PpuRig rig(lockParams());
    rig.write(PWPR, 0x00001100);
    EXPECT_EQ((std::vector<std::string>{"lock_status STATUS=LOCK_ENABLE", "lock_status STATUS=LOCK_ACTIVE"}),
              rig.eventsOf("lock_status"));
    EXPECT_EQ(0x1100u, rig.read(PWSR));
    rig.forget();
    rig.device.port.pactive(0x101);
    EXPECT_TRUE(rig.device.words.empty());
    EXPECT_EQ(0x1100u, rig.read(PWSR));
    EXPECT_TRUE(rig.eventsOf("transition_status").empty());
    rig.write(PWPR, 0x00001108);
    EXPECT_EQ(0x1108u, rig.read(PWPR));
    EXPECT_EQ((std::vector<std::string>{"lock_status STATUS=LOCK_ENABLE", "lock_status STATUS=LOCK_ACTIVE"}),
              rig.eventsOf("lock_status"));
    EXPECT_EQ(1u, rig.eventsOf("transition_status").size());
    EXPECT_TRUE(rig.device.words.empty());
    rig.forget();
    rig.write(UNLK, 1);
    std::vector<std::string> const released = {
        "transition_status STATUS=TRANS_START",
        "pactive_port_status PORT_STATUS=SEND_SIG SIG_VALUE=0x8",
        "transition_status STATUS=TRANS_ACCEPT",
        "lock_status STATUS=LOCK_DISABLE_ONETIME",
    };
    std::vector<std::string> seen;
    for (std::string const& event : rig.trace->events) {
        if (event.rfind("transition_status", 0) == 0 || event.rfind("lock_status", 0) == 0 ||
            event.rfind("pactive_port_status PORT_STATUS=SEND_SIG", 0) == 0)
            seen.push_back(event);
    }
    EXPECT_EQ(released, seen);
    EXPECT_EQ(0x108u, rig.read(PWSR));
    EXPECT_EQ(1u, rig.read(UNLK));
    // Back to OFF by the device: the armed lock takes hold again.
    rig.write(PWPR, 0x00001100);
    rig.forget();
    rig.device.port.pactive(0x1);
    EXPECT_EQ(0x1100u, rig.read(PWSR));
    EXPECT_EQ((std::vector<unsigned int>{0x0}), rig.device.words);
    EXPECT_EQ(
        (std::vector<std::string>{"transition_status STATUS=TRANS_START", "transition_status STATUS=TRANS_ACCEPT"}),
        rig.eventsOf("transition_status"));
    EXPECT_EQ((std::vector<std::string>{"lock_status STATUS=LOCK_ACTIVE"}), rig.eventsOf("lock_status"));
}

TEST(PPUPolicy, APolicyWithoutLockEnableDisarmsTheLock)
{
    PpuRig rig(lockParams());
    rig.write(PWPR, 0x00001100);
    rig.forget();
    rig.write(PWPR, 0x00000008);
    EXPECT_EQ((std::vector<std::string>{"lock_status STATUS=LOCK_DISABLE"}), rig.eventsOf("lock_status"));
    EXPECT_EQ(0x8u, rig.read(PWSR));
    EXPECT_EQ((std::vector<unsigned int>{0x08}), rig.device.words);
}

// A transition that the lock blocks as it takes hold raises the lock
// event; one blocked under a lock already holding does not.
TEST(PPUPolicy, ABlockedTransitionRaisesTheLockEventOnce)
{
    struct Case
    {
        char const* what;
        std::uint32_t imr;
        std::uint32_t isr;
    };
    Case const cases[] = {{"unmasked", 0x0, 0x20}, {"masked", 0x20, 0x0}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        PpuRig rig(lockParams());
        rig.write(IMR, c.imr);
        rig.write(PWPR, 0x00001108);
        EXPECT_EQ(0x1100u, rig.read(PWSR));
        EXPECT_EQ(c.isr, rig.read(ISR));
        EXPECT_EQ(c.isr != 0, rig.irq.asserted());
        rig.write(ISR, 0xFFFFFFFF);
        rig.write(PWPR, 0x00001108);
        EXPECT_EQ(0u, rig.read(ISR));
        EXPECT_FALSE(rig.irq.asserted());
        EXPECT_TRUE(rig.device.words.empty());
    }
}

// A whole sequence against the platform's power-channel listener, which
// accepts everything.
TEST(PPUPolicy, ASequenceAgainstTheListener)
{
    PpuRig rig(allStatic(), false);
    rig.unit->getPort("devpactive")->disconnectFrom(&rig.device.port);
    auto* const factory = new PChannelListener_Component::PChannelListenerFactory();
    std::unique_ptr<zg::ComponentBase> listener(factory->instantiate("top:pcl", &rig.context, zg::Params()));
    factory->dereference();
    zg::Port::connectToWithResult(rig.unit->getPort("devpactive"), listener->getPort("dev_pchannel_s"));
    rig.unit->resetComponent();
    auto* const pcl = static_cast<PChannelListener_Component::PChannelListener*>(listener.get());
    std::uint32_t const steps[] = {8, 5, 8, 2, 9, 8, 0};
    for (std::uint32_t mode : steps) {
        SCOPED_TRACE(mode);
        rig.write(PWPR, mode);
        EXPECT_EQ(mode, rig.read(PWSR));
    }
    // Moves up were asked; moves down and the step from WARM_RST to ON were
    // not (no device requests enabled).
    EXPECT_EQ(9u, pcl->powerState());
    rig.write(PWCR, 1);
    rig.write(PWPR, 2);
    EXPECT_EQ(2u, pcl->powerState());
    rig.unit->getPort("devpactive")->disconnectFrom(listener->getPort("dev_pchannel_s"));
}

}  // namespace test_ppu_policy_detail
