#include "platform/host_blocks/MemoryMappedGenericTimer.h"

#include "tests/platform/host_blocks/CounterDrivenRig.h"

#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace test_generic_timer {

using namespace host_blocks_test;
using Component = Meridan_NMS::Component__MemoryMappedGenericTimer;
using Factory = Meridan_NMS::MemoryMappedGenericTimer_ComponentFactoryClass;

/// The windows of a timer: "ctl" the control frame, "base<n>" and
/// "user<n>" the two views of frame n.
std::map<std::string, std::string> timerWindows()
{
    std::map<std::string, std::string> windows{{"ctl", "wendra_ctlbase_s"}};
    for (int n = 0; n < Component::kFrames; ++n) {
        windows["base" + std::to_string(n)] = "wendra_base_s[" + std::to_string(n) + "]";
        windows["user" + std::to_string(n)] = "wendra_el0base_s[" + std::to_string(n) + "]";
    }
    return windows;
}

/// A timer "top:timer" with recording peers on the interrupt outputs a case
/// names, as "cntpsirq[n]".
class TimerRig : public CounterDrivenRig<Component, Factory>
{
public:
    TimerRig(zg::Params const& params, std::vector<int> const& irqs)
        : CounterDrivenRig(params, "top:timer", timerWindows(), "timer_reset", outputNames(irqs))
    {
    }

private:
    static std::vector<std::string> outputNames(std::vector<int> const& irqs)
    {
        std::vector<std::string> names;
        for (int n : irqs)
            names.push_back("cntpsirq[" + std::to_string(n) + "]");
        return names;
    }
};

struct TimerCase
{
    char const* name;
    zg::Params params;
    std::vector<int> irqs;
    std::vector<Step> steps;
    /// Every message of the case, the start's included.
    Messages messages;
};

void run(TimerCase const& c)
{
    SCOPED_TRACE(c.name);
    TimerRig rig(c.params, c.irqs);
    rig.start();
    runSteps(rig, c.steps);
    EXPECT_EQ(rig.takeMessages(), c.messages);
}

zg::Params frames(char const* numTimers, char const* security = "")
{
    return zg::Params{{"num_timers", numTimers}, {"frame_security", security}};
}

// clang-format off
std::vector<TimerCase> const kControlFrameCases = {
    {"ThreeFramesShowInTheIdAndOnlyTheirAccessControlIsKept", frames("3"), {}, {
        read("ctl", 0x008, 0x111),
        write("ctl", 0x048, 0x3F), read("ctl", 0x048, 0x3F),
        write("ctl", 0x04C, 0x3F), read("ctl", 0x04C, 0),
        write("ctl", 0x05C, 0x3F), read("ctl", 0x05C, 0),
        write("ctl", 0x040, 0xFFFFFFFF), read("ctl", 0x040, 0x3F),
    }, {}},
    {"FixedNonSecureFrameStaysReachable", frames("3", "NSX"), {}, {
        read("ctl", 0x004, 0x1),
        write("ctl", 0x004, 0), read("ctl", 0x004, 0x1),
        write("ctl", 0x004, 0xFF), read("ctl", 0x004, 0x5),
    }, {}},
    {"TwoFramesOneFixedOneConfigurable", frames("2", "NX"), {}, {
        read("ctl", 0x004, 0x1), write("ctl", 0x004, 0xFF), read("ctl", 0x004, 0x3),
    }, {}},
    {"WithoutFrameSecurityEveryFrameIsConfigurable", frames("2"), {}, {
        read("ctl", 0x004, 0), write("ctl", 0x004, 0xFFFFFFFF), read("ctl", 0x004, 0x3),
    }, {}},
    {"NonSecureAccessControlFollowsTheFramesReach", frames("2"), {}, {
        write("ctl", 0x044, 0x3F, {}, 2, NS), read("ctl", 0x044, 0),
        write("ctl", 0x004, 0x2),
        write("ctl", 0x044, 0x21, {}, 2, NS), read("ctl", 0x044, 0x21, 2, NS),
        write("ctl", 0x004, 0x0),
        read("ctl", 0x044, 0, 2, NS),
        write("ctl", 0x044, 0x3F, {}, 2, NS), read("ctl", 0x044, 0x21),
        write("ctl", 0x044, 0x03), read("ctl", 0x044, 0x03),
    }, {}},
    {"SecureRegistersHideFromNonSecureSoftware", frames("1"), {}, {
        write("ctl", 0x000, 0x12345678), write("ctl", 0x004, 0x1),
        read("ctl", 0x000, 0, 2, NS), read("ctl", 0x004, 0, 2, NS),
        write("ctl", 0x000, 1, {}, 2, NS), write("ctl", 0x004, 0, {}, 2, NS),
        read("ctl", 0x000, 0x12345678), read("ctl", 0x004, 0x1),
        write("ctl", 0x008, 0, {}, 2, NS), write("ctl", 0x008, 0), read("ctl", 0x008, 0x1),
    }, {{"timer: attempt to write CNTFRQ from non-secure mode\n", 0},
        {"timer: attempt to write CNTNSAR from non-secure mode\n", 0},
        {"timer: Attempt to write read-only register CNTTIDR\n", 0},
        {"timer: Attempt to write read-only register CNTTIDR\n", 0}}},
    {"NarrowAndWideReadsTakeTheLowBitsOfTheRegister", frames("1"), {}, {
        write("ctl", 0x000, 0x12345678),
        read("ctl", 0x001, 0x78, 0), read("ctl", 0x003, 0x78, 0), read("ctl", 0x002, 0x5678, 1),
        read("ctl", 0x000, 0x12345678, 3), read("ctl", 0x008, 0x1, 3),
        aborted('R', "ctl", 0x002, 2), aborted('R', "ctl", 0x004, 3),
    }, {}},
    {"OnlyAlignedWordWritesAreTaken", frames("1"), {}, {
        aborted('W', "ctl", 0x000, 1), aborted('W', "ctl", 0x000, 3), aborted('W', "ctl", 0x002, 2),
        aborted('W', "ctl", 0x001, 0), read("ctl", 0x000, 0),
    }, {}},
    {"IdentificationWords", frames("1"), {}, {
        read("ctl", 0xFD0, 0x04), read("ctl", 0xFE0, 0xA0), read("ctl", 0xFE4, 0xB0), read("ctl", 0xFE8, 0x0B),
        read("ctl", 0xFEC, 0x00), read("ctl", 0xFF0, 0x0D), read("ctl", 0xFF4, 0xF0), read("ctl", 0xFF8, 0x05),
        read("ctl", 0xFFC, 0xB1), read("ctl", 0x00C, 0), read("ctl", 0xFE0, 0xA0, 2, NS),
        read("base0", 0xFD0, 0x04), read("base0", 0xFE0, 0xA2), read("base0", 0xFFC, 0xB1),
    }, {}},
    {"LowerCaseFrameSecurityIsFatalAtEveryReset", frames("3", "nsx"), {}, {}, {
        {"timer: unexpected character 'n' in frame_security string nsx\n", -2},
        {"timer: unexpected character 's' in frame_security string nsx\n", -2},
        {"timer: unexpected character 'x' in frame_security string nsx\n", -2},
        {"timer: unexpected character 'n' in frame_security string nsx\n", -2},
        {"timer: unexpected character 's' in frame_security string nsx\n", -2},
        {"timer: unexpected character 'x' in frame_security string nsx\n", -2}}},
    {"ShortFrameSecurityIsFatalAtInitAndReadAsFarAsItGoes", frames("3", "NS"), {}, {
        read("ctl", 0x004, 0x1), write("ctl", 0x004, 0xFF), read("ctl", 0x004, 0x1),
    }, {{"timer: frame_security parameter specified, but the value doesn't define N/S/X security for precisely 3 "
         "frames\n", -2}}},
};
// clang-format on

TEST(GenericTimerTest, ControlFrame)
{
    for (TimerCase const& c : kControlFrameCases)
        run(c);
}

zg::Params bypass(char const* numTimers = "1", char const* el0 = "0")
{
    return zg::Params{{"num_timers", numTimers}, {"bypass_ctlbase", "true"}, {"cntel0acr_implemented", el0}};
}

// The count 0x0000000A_000003E8 (high half 10, low half 1000) is where most
// cases start.
constexpr std::uint64_t kCount = 0xA000003E8ull;

// clang-format off
std::vector<TimerCase> const kFrameAccessCases = {
    {"AccessControlGatesEachRegisterGroup", frames("1", "X"), {}, {
        count(kCount), write("ctl", 0x000, 50),
        read("base0", 0x000, 0), read("base0", 0x010, 0), read("base0", 0x02C, 0),
        write("base0", 0x020, 77), write("ctl", 0x040, 0x20), read("base0", 0x020, 0),
        write("ctl", 0x040, 0x01), read("base0", 0x000, kCount, 3), read("base0", 0x004, 0xA), read("base0", 0x008, 0),
        write("ctl", 0x040, 0x03), read("base0", 0x008, 0x3E8), read("base0", 0x00C, 0xA), read("base0", 0x008, kCount, 3),
        write("ctl", 0x040, 0x04), read("base0", 0x010, 50), write("base0", 0x010, 9), read("base0", 0x010, 50),
        read("base0", 0x04C, 0), read("base0", 0x050, 1),
    }, {}},
    {"NonSecureAccessesReachOnlyNonSecureFrames", frames("1", "X"), {}, {
        write("ctl", 0x040, 0x3F), write("base0", 0x020, 5),
        read("base0", 0xFE0, 0, 2, NS), read("base0", 0x020, 0, 2, NS), read("base0", 0xFE0, 0xA2),
        write("base0", 0x020, 6, {}, 2, NS), write("base0", 0x018, 6, {}, 1, NS), read("base0", 0x020, 5),
        write("ctl", 0x004, 0x1), read("base0", 0x020, 5, 2, NS),
    }, {}},
    {"BypassSkipsSecurityAndAccessControl", bypass(), {}, {
        count(kCount), read("base0", 0x000, 0x3E8, 2, NS), write("base0", 0x020, 1234, {}, 2, NS),
        read("base0", 0x020, 1234, 2, NS),
    }, {}},
    {"UnprivilegedViewFollowsItsControl", bypass("2", "1"), {}, {
        count(kCount), write("ctl", 0x000, 50), write("base0", 0x020, 7), write("base0", 0x048, 9),
        read("user0", 0x000, 0), read("user0", 0x008, 0), read("user0", 0x010, 0), read("user0", 0x020, 0),
        write("user0", 0x020, 8), read("base0", 0x020, 7), read("user0", 0x048, 9), read("user0", 0x04C, 0),
        read("user0", 0x050, 1),
        write("base0", 0x014, 0x1), read("user0", 0x000, 0x3E8), read("user0", 0x008, 0), read("user0", 0x010, 50),
        write("base0", 0x014, 0x2), read("user0", 0x000, 0), read("user0", 0x008, 0x3E8), read("user0", 0x010, 50),
        write("user0", 0x010, 1),
        write("base0", 0x014, 0x200), read("user0", 0x020, 7), write("user0", 0x020, 8), read("base0", 0x020, 8),
        read("user0", 0x030, 0),
        write("base0", 0x014, 0xFFFFFFFF), read("base0", 0x014, 0x303), read("user0", 0x014, 0),
        write("user0", 0x014, 0), read("base0", 0x014, 0x303),
        write("base1", 0x014, 0xFFFFFFFF), read("base1", 0x014, 0),
    }, {}},
    {"TimerValueIsTheSignedDistanceToTheComparator", bypass(), {0}, {
        count(1000), write("base0", 0x028, 100), read("base0", 0x020, 1100), read("base0", 0x028, 100),
        write("base0", 0x020, 900), read("base0", 0x028, 0xFFFFFF9C), read("base0", 0x028, 0xFFFFFFFFFFFFFF9Cull, 3),
        write("base0", 0x020, 0x1122334455667788ull, {}, 3), read("base0", 0x024, 0x11223344),
        read("base0", 0x020, 0x55667788), read("base0", 0x020, 0x1122334455667788ull, 3),
        aborted('W', "base0", 0x024, 3), aborted('W', "base0", 0x020, 1), aborted('R', "base0", 0x022, 2),
        read("base0", 0x021, 0x88, 0),
        write("base0", 0x02C, 1), write("base0", 0x028, 0xFFFFFFFF, {"cntpsirq[0]=Set"}), read("base0", 0x020, 999),
    }, {}},
    {"RegisterMessages", frames("1"), {}, {
        write("base0", 0x000, 1), write("base0", 0x00C, 1), write("base0", 0x010, 1), write("ctl", 0x040, 0x04),
        write("base0", 0x010, 1), write("base0", 0x040, 1), write("base0", 0x044, 1), write("base0", 0x018, 1),
        write("base0", 0x050, 1), write("base0", 0xFE0, 1), read("base0", 0x018, 0),
    }, {{"timer: CNTBase0 access(write) error: register 0x0 (CNTPCT_L) is read-only\n", 0},
        {"timer: CNTBase0 access(write) error: register 0xc (CNTVCT_H) is read-only\n", 0},
        {"timer: CNTBase0 access(write) error: register 0x10 (CNTFRQ) is read-only\n", 0},
        {"timer: CNTBase0 access(write) error: register 0x40 () is read-only\n", 0},
        {"timer: CNTBase0 access(write) error: register 0x44 () is read-only\n", 0},
        {"timer: CNTBase0 access(write) error: invalid address 0x18\n", 0},
        {"timer: CNTBase0 access(write) error: invalid address 0x50\n", 0},
        {"timer: CNTBase0 access(write) error: invalid address 0xfe0\n", 0}}},
    {"InvalidReadsWarnFromDiagnosticsOne", zg::Params{{"diagnostics", "1"}}, {}, {
        read("base0", 0x01A, 0, 1), read("base0", 0x054, 0),
    }, {{"timer: CNTBase0 access(read) error: invalid address 0x1a\n", 0},
        {"timer: CNTBase0 access(read) error: invalid address 0x54\n", 0}}},
};
// clang-format on

TEST(GenericTimerTest, FrameAccesses)
{
    for (TimerCase const& c : kFrameAccessCases)
        run(c);
}

// clang-format off
std::vector<TimerCase> const kInterruptCases = {
    {"FiresWhenTheCountReachesTheComparator", bypass(), {0}, {
        count(1000), write("base0", 0x028, 100), write("base0", 0x02C, 1),
        count(1099), read("base0", 0x02C, 1), count(1100, {"cntpsirq[0]=Set"}), read("base0", 0x02C, 5),
        write("base0", 0x020, 2000, {"cntpsirq[0]=Clear"}), read("base0", 0x02C, 1),
    }, {}},
    {"MaskHoldsTheInterruptBackUntilCleared", bypass(), {0}, {
        count(1000), write("base0", 0x02C, 3), write("base0", 0x028, 100),
        count(1100), read("base0", 0x02C, 7),
        write("base0", 0x02C, 1, {"cntpsirq[0]=Set"}), write("base0", 0x02C, 3, {"cntpsirq[0]=Clear"}),
        write("base0", 0x02C, 1, {"cntpsirq[0]=Set"}), write("base0", 0x02C, 0, {"cntpsirq[0]=Clear"}), read("base0", 0x02C, 4),
    }, {}},
    {"EnablingAfterThePassedComparatorWaitsForTheNextCallback", bypass("2"), {0, 1}, {
        count(1000), write("base0", 0x020, 500), write("base0", 0x02C, 1), read("base0", 0x02C, 1),
        write("base1", 0x02C, 1), write("base1", 0x020, 1200), count(1200, {"cntpsirq[0]=Set", "cntpsirq[1]=Set"}),
    }, {}},
    {"UnboundInterruptNeverFires", bypass("2"), {0}, {
        count(1000), write("base1", 0x02C, 1), write("base1", 0x020, 10), read("base1", 0x02C, 1),
    }, {}},
    {"FramesAboveNumTimersNeverFire", bypass("2"), {2}, {
        count(1000), write("base2", 0x02C, 1), write("base2", 0x020, 10), read("base2", 0x02C, 1),
        read("base2", 0x020, 10),
    }, {}},
    {"AutoIncrementReArmsAndClears", bypass(), {0}, {
        count(0), write("base0", 0x048, 1000), write("base0", 0x02C, 1), write("base0", 0x04C, 1),
        read("base0", 0x040, 1000), read("base0", 0x04C, 1),
        count(999), count(1000, {"cntpsirq[0]=Set"}),
        write("base0", 0x04C, 1, {"cntpsirq[0]=Clear"}), read("base0", 0x040, 2000), count(2000, {"cntpsirq[0]=Set"}),
        write("base0", 0x04C, 0, {"cntpsirq[0]=Clear"}), read("base0", 0x04C, 0), read("base0", 0x02C, 5),
    }, {}},
    {"TimerResetClearsAnAssertedInterrupt", frames("1", "X"), {0}, {
        count(1000), write("ctl", 0x040, 0x3F), write("ctl", 0x004, 1), write("ctl", 0x000, 5),
        write("base0", 0x02C, 1), write("base0", 0x020, 10, {"cntpsirq[0]=Set"}),
        pulseReset({"cntpsirq[0]=Clear"}),
        read("ctl", 0x000, 0), read("ctl", 0x004, 0), read("ctl", 0x040, 0), write("ctl", 0x040, 0x3F),
        read("base0", 0x02C, 0), read("base0", 0x020, 0),
    }, {}},
};
// clang-format on

TEST(GenericTimerTest, Interrupts)
{
    for (TimerCase const& c : kInterruptCases)
        run(c);
}

TEST(GenericTimerTest, EveryComparatorChangeRequestsACallbackAtIt)
{
    TimerRig rig(bypass(), {0});
    rig.start();
    rig.counter.setCount(1000);
    std::uint64_t value = 0;
    std::uint8_t status = 0;
    auto write = [&](std::uint64_t offset, std::uint64_t data) {
        value = data;
        rig.bus("base0").write(offset, 2, &value, false, &status);
    };
    write(0x020, 5000);
    write(0x024, 1);
    write(0x028, 100);
    write(0x048, 50);
    write(0x04C, 1);  // not enabled: no new comparator
    write(0x02C, 1);
    write(0x04C, 1);
    EXPECT_EQ(rig.counter.requests, (std::vector<std::uint64_t>{5000, 0x100001388ull, 1100, 1050}));
}

/// A standard-output line and the lowest diagnostics level that prints it.
struct TraceLine
{
    int level;
    char const* text;
};

// clang-format off
std::vector<TraceLine> const kTraceScenario = {
    {4, "timer: CNTCTLBase 4-byte Secure write of 0x3f at offset 0x40\n"},
    {4, "timer: CNTBase0 4-byte write of 0x3 at offset 0x2c\n"},
    {1, "timer: CNTBase0 timer is enabled, masked\n"},
    {4, "timer: CNTBase0 4-byte write of 0x0 at offset 0x28\n"},
    {1, "timer: CNTBase0: compare value updated to 0x3e8\n"},
    {2, "timer: CounterInterface::signalUpdate: counter value 0x3e8\n"},
    {3, "==> CNTBase0 compare value 0x3e8\n"},
    {1, "timer: CNTBase0 timer firing\n"},
    {4, "timer: CNTBase0 interrupt not fired, because IMASK bit in CNTP_CTL is set\n"},
    {4, "timer: CNTBase0 4-byte write of 0x1 at offset 0x2c\n"},
    {1, "timer: CNTBase0 timer is enabled, unmasked\n"},
    {1, "timer: CNTBase0 IRQ set: imask cleared and uncovered it\n"},
    {4, "timer: CNTBase0 4-byte write of 0x7d0 at offset 0x20\n"},
    {1, "timer: CNTBase0: compare value updated to 0x7d0, IRQ cleared\n"},
    {4, "timer: CNTCTLBase 8-byte Non-Secure read at offset 0x4\n"},
    {1, "==> generating Abort\n"},
    {4, "timer: CounterInterface::setEnabled(1) has been invoked\n"},
    {2, "timer: CounterInterface::eventUpdate called unexpectedly\n"},
    {4, "timer: CNTCTLBase 4-byte Secure write of 0x0 at offset 0x40\n"},
    {4, "timer: CNTBase0 4-byte read at offset 0x2c\n"},
    {1, "timer: CNTBase0.cntpctl read blocked by cntacr0\n"},
    {4, "timer: CNTBase0 8-byte write of 0x1 at offset 0x2c\n"},
    {4, "==> generating Abort\n"},
    {4, "timer: CNTBase0 4-byte write of 0x1 at offset 0x2c\n"},
    {1, "timer: CNTBase0.cntpctl write blocked by cntacr0\n"},
};
// clang-format on

TEST(GenericTimerTest, TracesAppearFromTheirLevels)
{
    for (int level = 0; level <= 4; ++level) {
        SCOPED_TRACE("diagnostics " + std::to_string(level));
        std::string expected;
        for (TraceLine const& line : kTraceScenario)
            if (level >= line.level)
                expected += line.text;

        TimerRig rig(zg::Params{{"diagnostics", std::to_string(level)}}, {0});
        rig.start();
        rig.counter.setCount(1000);
        std::uint8_t status = 0;
        std::uint64_t value = 0;
        auto write = [&](char const* window, std::uint64_t offset, std::uint64_t data, int log2 = 2) {
            value = data;
            rig.bus(window).write(offset, log2, &value, false, &status);
        };
        testing::internal::CaptureStdout();
        write("ctl", 0x040, 0x3F);
        write("base0", 0x02C, 3);
        write("base0", 0x028, 0);
        write("base0", 0x02C, 1);
        write("base0", 0x020, 2000);
        rig.bus("ctl").setNonSecure(true);
        rig.bus("ctl").read(0x004, 3, &value, false, &status);
        rig.bus("ctl").setNonSecure(false);
        rig.counter.port.setEnabled(true);
        rig.counter.port.eventUpdate();
        write("ctl", 0x040, 0);
        rig.bus("base0").read(0x02C, 2, &value, false, &status);
        write("base0", 0x02C, 1, 3);
        write("base0", 0x02C, 1);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), expected);
        EXPECT_EQ(rig.outputs.take(), (Log{"cntpsirq[0]=Set", "cntpsirq[0]=Clear"}));
    }
}

TEST(GenericTimerTest, UnconnectedCounterReadsZeroWithTheUndefinedBehaviourReport)
{
    HostBlockRig<Component, Factory> rig(bypass(), "top:timer");
    rig.start();
    rig.connectMaster("wendra_base_s[0]");
    std::uint64_t value = 1;
    testing::internal::CaptureStderr();
    EXPECT_EQ(rig.read(0x000, value, 3), 1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("*** Call to undefined behaviour:"), std::string::npos);
    EXPECT_EQ(value, 0u);
}

}  // namespace test_generic_timer
