#include "platform/host_blocks/MemoryMappedGenericWatchdog.h"

#include "tests/platform/host_blocks/CounterDrivenRig.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace test_generic_watchdog {

using namespace host_blocks_test;
using Component = Meridan_NMS::Component__MemoryMappedGenericWatchdog;
using Factory = Meridan_NMS::MemoryMappedGenericWatchdog_ComponentFactoryClass;

/// A watchdog "top:wdog" with its two windows "ctl" and "ref", both stages
/// recorded.
class WatchdogRig : public CounterDrivenRig<Component, Factory>
{
public:
    explicit WatchdogRig(zg::Params const& params)
        : CounterDrivenRig(params, "top:wdog", {{"ctl", "ctl_wendra_s"}, {"ref", "ref_wendra_s"}}, "reset_in",
                           {"WS0", "WS1"})
    {
    }
};

struct WatchdogCase
{
    char const* name;
    zg::Params params;
    std::vector<Step> steps;
    /// Every message of the case, the start's included.
    Messages messages;
};

zg::Params const kNonSecure{{"NONSECURE", "true"}};
Log const kRefreshed = {"WS0=Clear", "WS1=Clear"};

// clang-format off
std::vector<WatchdogCase> const kCases = {
    {"TwoStageTimeout", kNonSecure, {
        count(1000), write("ctl", 0x008, 100, kRefreshed), write("ctl", 0x000, 1, kRefreshed),
        read("ctl", 0x010, 1100), read("ctl", 0x000, 1),
        count(1099), count(1100, {"WS0=Set"}), read("ctl", 0x000, 3), read("ctl", 0x010, 1200),
        count(1200, {"WS1=Set"}), read("ctl", 0x000, 7),
    }, {}},
    {"ZeroOffsetRaisesBothStagesInsideTheEnablingWrite", kNonSecure, {
        count(500), write("ctl", 0x000, 1, {"WS0=Clear", "WS1=Clear", "WS0=Set", "WS1=Set"}), read("ctl", 0x000, 7),
    }, {}},
    {"RefreshRestartsTheTimeoutFromTheCount", kNonSecure, {
        count(1000), write("ctl", 0x008, 100, kRefreshed), write("ctl", 0x000, 1, kRefreshed),
        count(1100, {"WS0=Set"}), count(1150), write("ref", 0x000, 0xDEAD, kRefreshed),
        read("ctl", 0x000, 1), read("ctl", 0x010, 1250), count(1200), count(1250, {"WS0=Set"}),
        write("ctl", 0x000, 7, kRefreshed), read("ctl", 0x000, 1),
    }, {}},
    {"DisablingLowersBothStagesAndKeepsTheCompareValue", kNonSecure, {
        count(1000), write("ctl", 0x008, 0, kRefreshed), write("ctl", 0x000, 1, {"WS0=Clear", "WS1=Clear", "WS0=Set", "WS1=Set"}),
        write("ctl", 0x000, 0, kRefreshed), read("ctl", 0x000, 0), read("ctl", 0x010, 1000),
        write("ctl", 0x010, 900), count(2000), read("ctl", 0x000, 0),
    }, {}},
    {"CompareValueWritesRequestOnlyWhileEnabled", kNonSecure, {
        count(1000), write("ctl", 0x010, 0x0000000200000005ull, {}, 3), read("ctl", 0x014, 2),
        read("ctl", 0x010, 5, 3), read("ctl", 0x010, 5),
        write("ctl", 0x008, 1000, kRefreshed), write("ctl", 0x000, 1, kRefreshed), write("ctl", 0x014, 0),
        write("ctl", 0x010, 1500), count(1500, {"WS0=Set"}),
    }, {}},
    {"WidthsAndAlignment", kNonSecure, {
        write("ctl", 0x008, 0x12345678, kRefreshed),
        aborted('W', "ctl", 0x008, 1), aborted('W', "ctl", 0x00C, 3), aborted('R', "ctl", 0x002, 2),
        aborted('W', "ref", 0x000, 3), aborted('W', "ref", 0x000, 1),
        read("ctl", 0x009, 0x78, 0), read("ctl", 0x00A, 0x5678, 1), read("ctl", 0x008, 0x12345678, 3),
    }, {}},
    {"IdentificationOfVersionZero", zg::Params{{"NONSECURE", "true"}, {"product_id", "0x1234"}}, {
        read("ctl", 0xFCC, 0x3400043B), read("ref", 0xFCC, 0x3400043B),
        read("ctl", 0xFD0, 0x04), read("ctl", 0xFE0, 0xB1), read("ctl", 0xFE4, 0xB0), read("ctl", 0xFE8, 0x2B),
        read("ctl", 0xFEC, 0x00), read("ctl", 0xFF0, 0x0D), read("ctl", 0xFF4, 0xF0), read("ctl", 0xFF8, 0x05),
        read("ctl", 0xFFC, 0xB1), read("ref", 0xFE0, 0xB0), read("ref", 0xFE4, 0xB0), read("ref", 0x000, 0),
        write("ctl", 0x00C, 0xFFFF), read("ctl", 0x00C, 0), write("ctl", 0xFCC, 0),
    }, {{"wdog : Address 0xc is reserved in architecture version 0", 0},
        {"wdog : Address 0xc is reserved in architecture version 0", 0}}},
    {"VersionOneKeepsSixteenBitsOfTheHighOffsetWord",
     zg::Params{{"NONSECURE", "true"}, {"product_id", "0x12"}, {"arch_version", "1"}}, {
        read("ctl", 0xFCC, 0x1201043B),
        count(0x10), write("ctl", 0x00C, 0xABCD0001, kRefreshed), read("ctl", 0x00C, 0x1),
        read("ctl", 0x014, 0x1), read("ctl", 0x010, 0x10),
    }, {}},
    {"InvalidOffsets", kNonSecure, {
        read("ctl", 0x004, 0), read("ctl", 0x01A, 0, 1), write("ctl", 0x004, 1), write("ctl", 0x020, 1),
        read("ref", 0x004, 0), read("ref", 0x006, 0, 1), write("ref", 0x004, 1),
    }, {{"wdog: Control Frame access(read) error: Invalid address 0x4", 0},
        {"wdog: Control Frame access(read) error: Invalid address 0x18", 0},
        {"wdog: Refresh Frame access(read) error: Invalid address 0x4", 0},
        {"wdog: Refresh Frame access(read) error: Invalid address 0x6", 0},
        {"wdog: Refresh Frame access(write) error: invalid address 0x4", 0}}},
    {"SecureInstanceIgnoresNonSecureAccesses", zg::Params(), {
        count(1000), write("ctl", 0x008, 10, kRefreshed), write("ctl", 0x000, 1, kRefreshed),
        read("ctl", 0x000, 0, 2, NS), write("ctl", 0x000, 0, {}, 2, NS), write("ref", 0x000, 0, {}, 2, NS),
        write("ref", 0x000, 0, {}, 1, NS), read("ctl", 0x000, 1), read("ctl", 0x010, 1010),
        count(1010, {"WS0=Set"}),
    }, {}},
    {"NonSecureInstanceTakesNonSecureAccesses", kNonSecure, {
        count(1000), write("ctl", 0x008, 10, kRefreshed, 2, NS), write("ctl", 0x000, 1, kRefreshed, 2, NS),
        read("ctl", 0x000, 1, 2, NS), count(1005), write("ref", 0x000, 0, kRefreshed, 2, NS), read("ctl", 0x010, 1015),
    }, {}},
    {"ResetInputClearsTheRegisters", kNonSecure, {
        count(1000), write("ctl", 0x008, 0, kRefreshed), write("ctl", 0x000, 1, {"WS0=Clear", "WS1=Clear", "WS0=Set", "WS1=Set"}),
        pulseReset(kRefreshed), read("ctl", 0x000, 0), read("ctl", 0x008, 0), read("ctl", 0x010, 0),
    }, {}},
};
// clang-format on

TEST(GenericWatchdogTest, Registers)
{
    for (WatchdogCase const& c : kCases) {
        SCOPED_TRACE(c.name);
        WatchdogRig rig(c.params);
        rig.start();
        runSteps(rig, c.steps);
        EXPECT_EQ(rig.takeMessages(), c.messages);
    }
}

TEST(GenericWatchdogTest, ResetInputClearDoesNothing)
{
    WatchdogRig rig(kNonSecure);
    rig.start();
    runSteps(rig, {count(1000), write("ctl", 0x008, 50, kRefreshed), write("ctl", 0x000, 1, kRefreshed)});
    rig.resetDriver.setValue(zg::Signal::Clear);
    runSteps(rig, {read("ctl", 0x000, 1), read("ctl", 0x010, 1050), count(1050, {"WS0=Set"})});
}

TEST(GenericWatchdogTest, DiagnosticMessages)
{
    WatchdogRig rig(zg::Params{{"diagnostics", "1"}});
    rig.start();
    runSteps(rig, {count(0x20), write("ctl", 0x008, 0x10, kRefreshed), read("ctl", 0x008, 0x10, 0),
                   aborted('W', "ref", 0x000, 1), read("ref", 0x000, 0, 3), write("ctl", 0x000, 0, kRefreshed)});
    rig.counter.port.setEnabled(false);
    rig.counter.port.eventUpdate();
    rig.counter.port.signalUpdate();
    Messages const expected = {
        {"wdog: device is configured Secure", 1},
        {"wdog: Control Frame write at offset 0x8, width=2, data=0x10", 0},
        {"wdog: Control Frame read at offset 0x8, width=0", 0},
        {"wdog: Refresh Frame write at offset 0x0, width=1, data=0x0", 0},
        {"==> generating Abort", 0},
        {"wdog: Refresh Frame read at offset 0x0, width=3", 0},
        {"wdog: Control Frame write at offset 0x0, width=2, data=0x0", 0},
        {"wdog: CounterInterface::setEnabled(0) has been invoked", 0},
        {"wdog: CounterInterface::eventUpdate() unexpectedly invoked: watchdog is disabled", 0},
        {"wdog: CounterInterface::signalUpdate() invoked: watchdog is disabled", 0},
    };
    EXPECT_EQ(rig.takeMessages(), expected);
}

}  // namespace test_generic_watchdog
