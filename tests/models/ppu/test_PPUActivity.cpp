// The power policy unit's inputs besides its registers: the device-active
// vector, the wake request and the reset input; the interrupt release by
// the status writes and the deferred hardware status report.

#include "tests/models/ppu/PpuRig.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace test_ppu_activity_detail {

using namespace ppu_test;

// Device-active changes in static mode are recorded and raise the selected
// edges; no transition starts.
TEST(PPUActivity, DeviceActiveEdgesFollowTheSelection)
{
    struct Case
    {
        char const* what;
        std::uint32_t iesr;
        std::uint32_t opsr;
        std::uint32_t before;
        std::uint32_t after;
        std::uint32_t disr;
        std::uint32_t isr;
    };
    Case const cases[] = {
        {"rising on input 8", 0x00010000, 0, 0x1, 0x101, 0x100, 0x00010000},
        {"rising not selected", 0x00020000, 0, 0x1, 0x101, 0x100, 0x0},
        {"falling on input 8", 0x00020000, 0, 0x101, 0x1, 0x0, 0x00010000},
        {"both on input 2, rising", 0x30, 0, 0x1, 0x5, 0x4, 0x00000400},
        {"falling on input 1", 0x8, 0, 0x3, 0x1, 0x0, 0x00000200},
        {"input 0 stays set by the idle wake request", 0x3, 0, 0x1, 0x0, 0x0, 0x0},
        {"input 10 never gives an edge", 0x300000, 0, 0x1, 0x401, 0x0, 0x0},
        {"operating input 1, rising", 0, 0xC, 0x1, 0x20001, 0x02000000, 0x02000000},
        {"operating input 7, falling", 0, 0x8000, 0x00800001, 0x1, 0x0, 0x80000000},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        PpuRig rig;
        rig.device.port.pactive(c.before);
        rig.write(IESR, c.iesr);
        rig.write(OPSR, c.opsr);
        rig.write(ISR, 0xFFFFFFFF);
        rig.forget();
        rig.device.port.pactive(c.after);
        EXPECT_EQ(c.disr, rig.read(DISR));
        EXPECT_EQ(c.isr, rig.read(ISR));
        EXPECT_EQ(c.isr != 0, rig.irq.asserted());
        EXPECT_TRUE(rig.eventsOf("transition_status").empty());
        EXPECT_TRUE(rig.device.words.empty());
    }
}

// Only the three status writes release the interrupt; masks and resets
// do not.
TEST(PPUActivity, OnlyStatusWritesReleaseTheInterrupt)
{
    PpuRig rig;
    rig.write(IESR, 0x00010000);
    rig.device.port.pactive(0x101);
    ASSERT_EQ(0x00010000u, rig.read(ISR));
    ASSERT_TRUE(rig.irq.asserted());
    rig.write(IESR, 0x00020000);
    EXPECT_EQ(0x00010000u, rig.read(ISR));
    EXPECT_TRUE(rig.irq.asserted());
    rig.write(IMR, 0x3F);
    EXPECT_TRUE(rig.irq.asserted());
    rig.unit->resetComponent();
    EXPECT_EQ(0u, rig.read(ISR));
    EXPECT_TRUE(rig.irq.asserted());
    rig.write(AISR, 0);
    EXPECT_FALSE(rig.irq.asserted());

    rig.write(IESR, 0x00010000);
    rig.device.port.pactive(0x1);
    rig.device.port.pactive(0x101);
    ASSERT_TRUE(rig.irq.asserted());
    rig.write(IESR, 0);
    EXPECT_EQ(0u, rig.read(ISR));
    EXPECT_FALSE(rig.irq.asserted());

    // The summary bit: cleared by an ISR write even while AISR holds an
    // event, and by an AISR write that leaves AISR empty.
    rig.write(PWPR, 0xB);
    ASSERT_EQ(0x80u, rig.read(ISR));
    ASSERT_EQ(0x1u, rig.read(AISR));
    rig.write(ISR, 0x80);
    EXPECT_EQ(0u, rig.read(ISR));
    EXPECT_TRUE(rig.irq.asserted());
    rig.write(PWPR, 0xB);
    rig.write(AISR, 0x1);
    EXPECT_EQ(0u, rig.read(ISR));
    EXPECT_FALSE(rig.irq.asserted());
    rig.write(PWPR, 0xB);
    rig.write(AISR, 0x1);
    rig.write(ISR, 0x0);
    rig.irq.state = zg::Signal::Set;
    rig.write(AISR, 0);
    EXPECT_FALSE(rig.irq.asserted());
}

zg::Params dynamicParams(std::map<std::string, std::string> more = {})
{
    std::map<std::string, std::string> values = {{"dynamic_off", "1"}, {"dynamic_on", "1"}, {"mem_ret", "2"}};
    for (auto const& entry : more)
        values[entry.first] = entry.second;
    return ppuParams(values);
}

// A wake request moves a non-core unit in dynamic OFF to ON at once.
TEST(PPUActivity, AWakeRequestMovesADynamicUnitToOn)
{
    PpuRig rig(dynamicParams());
    rig.write(PWPR, 0x100);
    rig.forget();
    rig.wake.setValue(zg::Signal::Set);
    std::vector<std::string> const expected = {
        "receive_wakerequest Wakerequest=Set",
        "pactive_port_status PORT_STATUS=RECEIVE_WAKEUP_SIG SIG_VALUE=0x1",
        "pactive_port_status PORT_STATUS=RECEIVE_SIG SIG_VALUE=0x101",
        "transition_status STATUS=TRANS_START",
        "pactive_port_status PORT_STATUS=SEND_SIG SIG_VALUE=0x8",
        "transition_status STATUS=TRANS_ACCEPT",
        "key_registers_value_when_power_state_change Source=handle_pactive PPU_PWSR=0x108 PPU_PWPR=0x100 "
        "PPU_IESR=0x0 PPU_ISR=0x0 PPU_DISR=0x100",
    };
    EXPECT_EQ(expected, rig.trace->events);
    EXPECT_EQ(0x108u, rig.read(PWSR));
    // Set again: nothing. Clear: back to OFF.
    rig.forget();
    rig.wake.setValue(zg::Signal::Set);
    EXPECT_TRUE(rig.trace->events.empty());
    rig.wake.setValue(zg::Signal::Clear);
    EXPECT_EQ("receive_wakerequest Wakerequest=CLR", rig.trace->events.at(0));
    EXPECT_EQ((std::vector<unsigned int>{0x0}), rig.device.words);
    EXPECT_EQ(0x100u, rig.read(PWSR));
}

TEST(PPUActivity, TheFirstWakeChangeIsAlwaysCarriedOut)
{
    PpuRig rig;
    rig.wake.setValue(zg::Signal::Clear);
    EXPECT_EQ("receive_wakerequest Wakerequest=CLR", rig.trace->events.at(0));
    rig.forget();
    rig.wake.setValue(zg::Signal::Clear);
    EXPECT_TRUE(rig.trace->events.empty());
    // A static unit is not moved by the wake request: it reports the failure.
    rig.wake.setValue(zg::Signal::Set);
    EXPECT_EQ("wakerequest_failed PPU_ISR=0x0 PPU_IESR=0x0", rig.trace->events.back());
    EXPECT_EQ(0u, rig.read(PWSR));
}

// A core unit withholds the wake request above OFF and applies it later,
// in a deferred callback, once software has brought it to OFF.
TEST(PPUActivity, ACoreUnitWakesOnlyFromOffAndLater)
{
    PpuRig rig(dynamicParams({{"is_core_ppu", "1"}}));
    rig.write(PWPR, 0x2);
    ASSERT_EQ(0x2u, rig.read(PWSR));
    rig.write(PWPR, 0x102);
    ASSERT_EQ(0x102u, rig.read(PWSR));
    rig.scheduler.drainCallbacks();
    rig.forget();
    rig.wake.setValue(zg::Signal::Set);
    EXPECT_EQ("pactive_port_status PORT_STATUS=RECEIVE_SIG SIG_VALUE=0x1", rig.trace->events.at(2));
    EXPECT_EQ("wakerequest_failed PPU_ISR=0x1 PPU_IESR=0x0", rig.trace->events.back());
    EXPECT_EQ(0x102u, rig.read(PWSR));
    EXPECT_TRUE(rig.device.words.empty());

    rig.write(PWPR, 0x100);
    ASSERT_EQ(0x100u, rig.read(PWSR));
    rig.forget();
    // The wake is applied only when the scheduler serves the deferred call.
    EXPECT_TRUE(rig.device.words.empty());
    rig.scheduler.drainCallbacks();
    EXPECT_EQ("pactive_port_status PORT_STATUS=RECEIVE_SIG SIG_VALUE=0x101", rig.trace->events.at(0));
    EXPECT_EQ((std::vector<unsigned int>{0x8}), rig.device.words);
    EXPECT_EQ(0x108u, rig.read(PWSR));
    EXPECT_TRUE(rig.eventsOf("wakerequest_failed").empty());
}

// The hardware status goes out once per mode change, only when the
// scheduler serves the notification.
TEST(PPUActivity, HardwareStatusIsReportedWhenServed)
{
    PpuRig rig;
    rig.write(PWPR, 0x8);
    EXPECT_TRUE(rig.hwstat.values.empty());
    rig.scheduler.drainCallbacks();
    EXPECT_EQ((std::vector<unsigned int>{0x100}), rig.hwstat.values);
    rig.write(PWPR, 0x8);
    rig.device.port.pactive(0x3);
    rig.scheduler.drainCallbacks();
    EXPECT_EQ((std::vector<unsigned int>{0x100}), rig.hwstat.values);
    rig.write(PWPR, 0x0);
    rig.scheduler.drainCallbacks();
    EXPECT_EQ((std::vector<unsigned int>{0x100, 0x1}), rig.hwstat.values);
    // A reset forgets the last report: OFF counts as new after it.
    rig.unit->resetComponent();
    rig.write(PWPR, 0x0);
    rig.scheduler.drainCallbacks();
    EXPECT_EQ((std::vector<unsigned int>{0x100, 0x1, 0x1}), rig.hwstat.values);
}

TEST(PPUActivity, ResetInputSetResetsAndClearDoesNothing)
{
    PpuRig rig;
    rig.write(PWPR, 0x8);
    rig.write(PTCR, 0x3);
    rig.resetIn.setValue(zg::Signal::Clear);
    EXPECT_EQ(0x8u, rig.read(PWSR));
    EXPECT_EQ(0x3u, rig.read(PTCR));
    rig.resetIn.setValue(zg::Signal::Set);
    EXPECT_EQ(0x0u, rig.read(PWSR));
    EXPECT_EQ(0x0u, rig.read(PTCR));
    EXPECT_EQ("CCCCCCC", rig.outputStates());
    EXPECT_TRUE(rig.powerdown.asserted());
}

}  // namespace test_ppu_activity_detail
