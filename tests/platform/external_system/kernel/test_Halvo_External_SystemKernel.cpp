// The external system as the platform builds it, its Zentra core loaded from
// libZentra.so beside the program: what its children are given, what its
// signals and resets reach, its address map and its interrupt routes, seen
// on the core's "Inputs" registers and the children's state.

#include "Framework/components/VOKABase.h"
#include "Framework/scheduler/components/FrequencyProbe.h"
#include "Framework/scheduler/components/SwitchedClockControl.h"
#include "Framework/zg/interfaces/VOKA.h"
#include "platform/board_devices/RAMDevice.h"
#include "platform/external_system/Halvo_External_System.h"
#include "platform/external_system/QD62_Uart.h"
#include "platform/host_blocks/Labeller.h"

#include "tests/platform/external_system/support/RecordingSlave.h"
#include "tests/platform/host_blocks/kernel/KernelBlockRig.h"
#include "tests/support/NamedRegisters.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace test_halvo_external_system_kernel {

using namespace host_blocks_kernel_test;
using Meridan_NMS::Component__Halvo_External_System;
using Meridan_NMS::Halvo_External_System_ComponentFactoryClass;

/// The parameters with the terminal quiet and without a telnet client.
zg::Params withQuietTerminal(zg::Params params)
{
    zg::Params::Entry(params, "extsys_terminal.start_telnet").setCString("false");
    zg::Params::Entry(params, "extsys_terminal.quiet").setCString("true");
    return params;
}

/// The composition elaborated with `params`, its bus master port on a
/// recording slave, its frequency output recorded.
class ExternalSystem
{
public:
    explicit ExternalSystem(zg::Params const& params = zg::Params())
        : instance(harness, "top:extsys", withQuietTerminal(params)),
          composition(static_cast<Component__Halvo_External_System&>(instance.component()))
    {
        zg::Port::connectToWithResult(instance.port("extsys_wendra_m"), outside.port());
        frequency.setValue.bind(
            &frequencies,
            +[](void* self, unsigned int hz) { static_cast<std::vector<unsigned>*>(self)->push_back(hz); });
        zg::Port::connectToWithResult(instance.port("extsys_freq"), &frequency);
        instance.elaborate();
        zg::ZGControlProtocol::VOKAMap map;

        instance.parent().populateVOKAMap(map, "");
        for (auto const& entry : map) {
            auto* view = static_cast<vexal::VOKA*>(
                entry.second->ObtainInterface(vexal::VOKA::IFNAME(), vexal::VOKA::IFREVISION(), nullptr));
            views[entry.first] = view;
        }
    }

    /// An "Inputs" register of the core; all ones when missing.
    std::uint64_t input(std::string const& name)
    {
        vexal::VOKA* cpu = views["extsys.cpu"];
        if (cpu == nullptr)
            return ~std::uint64_t{0};
        return zg_test::readRegister(*cpu, "Inputs", name.c_str()).value_or(~std::uint64_t{0});
    }
    template <class Component>
    Component* child(char const* name)
    {
        return dynamic_cast<Component*>(composition.child(name));
    }
    /// A byte through the core's bus master (debug memory); false when refused.
    bool coreRead(std::uint64_t address, std::uint8_t& value)
    {
        vexal::VOKA* cpu = views["extsys.cpu"];
        vexal::VOKAAddrComplete_t where{};
        where.location.addr = address;
        std::uint32_t done = 0;
        return cpu != nullptr && cpu->VOKAMemRead(where, 1, 1, &value, &done, true) == vexal::VOKA_STATUS_OK;
    }
    bool coreWrite(std::uint64_t address, std::uint8_t value)
    {
        vexal::VOKA* cpu = views["extsys.cpu"];
        vexal::VOKAAddrComplete_t where{};
        where.location.addr = address;
        std::uint32_t done = 0;
        return cpu != nullptr && cpu->VOKAMemWrite(where, 1, 1, &value, &done, true) == vexal::VOKA_STATUS_OK;
    }

    kernel_test::KernelHarness harness;
    extsys_test::RecordingSlave outside;
    Meridan_NMS::ValueState_63 frequency;
    std::vector<unsigned> frequencies;
    Instance<Halvo_External_System_ComponentFactoryClass> instance;
    Component__Halvo_External_System& composition;
    std::map<std::string, vexal::VOKA*> views;
};

TEST(ExternalSystemKernel, DefaultsReachTheChildren)
{
    ExternalSystem system;
    EXPECT_EQ(system.child<Meridan_NMS::Component__RAMDevice>("SRAM0")->size, 0x8000u);
    EXPECT_EQ(system.child<Meridan_NMS::Component__Labeller>("cpu_labeller")->label, 16u);
    EXPECT_EQ(system.child<Meridan_NMS::Component__QD62_Uart>("uart0")->revision, "r1p5");
    EXPECT_EQ(system.child<Meridan_NMS::Component__FrequencyProbe>("clockWatcher")->diagnostics, 0u);
    EXPECT_EQ(system.frequencies.empty() ? 0u : system.frequencies.back(), 50000000u);
    std::uint32_t read = 0;
    vexal::VOKAParameterValue_t wic(0x10000029, vexal::VOKA_PARAM_BOOL, -1, "");
    ASSERT_NE(system.views["extsys.cpu"], nullptr);
    EXPECT_EQ(system.views["extsys.cpu"]->VOKAGetParameterValues(1, &read, &wic), vexal::VOKA_STATUS_OK);
    EXPECT_EQ(wic.intValue, 0);
}

TEST(ExternalSystemKernel, ClampsAndForcedValuesReplaceTheHosts)
{
    ExternalSystem system(zg::Params{{"SRAM0_config", "3"},
                                     {"ref_clk_frequency", "10000000"},
                                     {"extsys_label", "25"},
                                     {"diagnostics", "7"},
                                     {"monitor_clocks", "true"},
                                     {"SRAM0.size", "4096"},
                                     {"uart0.revision", "r1p3"}});
    EXPECT_EQ(system.child<Meridan_NMS::Component__RAMDevice>("SRAM0")->size, 0x40000u);
    EXPECT_EQ(system.child<Meridan_NMS::Component__Labeller>("cpu_labeller")->label, 19u);
    EXPECT_EQ(system.child<Meridan_NMS::Component__QD62_Uart>("uart0")->revision, "r1p5");
    EXPECT_EQ(system.composition.diagnostics, 4u);
    EXPECT_EQ(system.child<Meridan_NMS::Component__FrequencyProbe>("clockWatcher")->diagnostics, 1u);
    EXPECT_EQ(system.frequencies.empty() ? 0u : system.frequencies.back(), 25000000u);
}

TEST(ExternalSystemKernel, TheSramWindowStays32KB)
{
    ExternalSystem system(zg::Params{{"SRAM0_config", "3"}});
    EXPECT_TRUE(system.coreWrite(0x20007FFF, 0x5A));
    std::uint8_t value = 0;
    EXPECT_TRUE(system.coreRead(0x20007FFF, value));
    EXPECT_EQ(value, 0x5A);
    EXPECT_TRUE(system.outside.take().empty());
    EXPECT_TRUE(system.coreRead(0x20008000, value));
    EXPECT_TRUE(system.coreRead(0x40003000, value));
    EXPECT_EQ(system.outside.take(), (std::vector<std::uint64_t>{0x20008000, 0x40003000}));
}

TEST(ExternalSystemKernel, CpuwaitHoldsTheCoreInResetAndSelectsTheReferenceClock)
{
    ExternalSystem system;
    Meridan_NMS::Signal_63 cpuwait;
    zg::Port::connectToWithResult(&cpuwait, system.instance.port("cpuwait"));
    auto* const clocks = system.child<Meridan_NMS::Component__SwitchedClockControl>("clkctrl");
    ASSERT_NE(clocks, nullptr);
    std::uint64_t const before = system.input("poreset.count");
    for (zg::Signal::State const state : {zg::Signal::Set, zg::Signal::Clear}) {
        SCOPED_TRACE(state == zg::Signal::Set ? "Set" : "Clear");
        // Input 1, the system clock, which nothing feeds here.
        clocks->clkSel.setValue(1);
        ASSERT_FALSE(system.frequencies.empty());
        EXPECT_NE(system.frequencies.back(), 50000000u);
        cpuwait.setValue(state);
        std::uint64_t const held = state == zg::Signal::Set ? 0 : 1;
        EXPECT_EQ(system.input("poreset"), held);
        EXPECT_EQ(system.input("sysreset"), held);
        EXPECT_EQ(system.frequencies.back(), 50000000u);
    }
    EXPECT_EQ(system.input("poreset.count"), before + 2);
}

TEST(ExternalSystemKernel, DiagnosticsTraceTheSignalBehaviours)
{
    ExternalSystem system(zg::Params{{"diagnostics", "1"}});
    Meridan_NMS::Signal_63 cpuwait;
    zg::Port::connectToWithResult(&cpuwait, system.instance.port("cpuwait"));
    testing::internal::CaptureStdout();
    cpuwait.setValue(zg::Signal::Set);
    std::string const out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "extsys::cpuwait(Set) enter\n"
                   "extsys::drive_cpu_reset(Set) enter\n"
                   "extsys::drive_cpu_reset() leave\n"
                   "extsys::cpuwait() leave\n");
}

TEST(ExternalSystemKernel, ResetRequestResetsTheChildrenOnSet)
{
    ExternalSystem system;
    Meridan_NMS::Signal_63 request;
    zg::Port::connectToWithResult(&request, system.instance.port("extsys_reset_request"));
    Masters masters;
    zg::Port* const watchdog = system.composition.child("watchdog")->getPort("wendra_s");
    EXPECT_EQ(masters.write(watchdog, 0x000, 0x100), 1);
    std::uint64_t const spares = system.input("intisr[13].count");
    request.setValue(zg::Signal::Clear);
    std::uint64_t value = 0;
    EXPECT_EQ(masters.read(watchdog, 0x000, value), 1);
    EXPECT_EQ(value, 0x100u);
    EXPECT_EQ(system.input("intisr[13].count"), spares);
    request.setValue(zg::Signal::Set);
    EXPECT_EQ(masters.read(watchdog, 0x000, value), 1);
    EXPECT_EQ(value, 0xFFFFFFFFu);
    for (char const* line : {"intisr[13]", "intisr[14]", "intisr[15]"}) {
        EXPECT_EQ(system.input(line), 1u) << line;
        EXPECT_EQ(system.input(std::string(line) + ".count"), spares + 1) << line;
    }
}

TEST(ExternalSystemKernel, InterruptsReachTheCore)
{
    ExternalSystem system;
    Masters masters;
    // Both timers expire after 10 ticks of the 50 MHz reference clock.
    for (char const* timer : {"timer0", "timer1"}) {
        zg::Port* const window = system.composition.child(timer)->getPort("wendra");
        EXPECT_EQ(masters.write(window, 0x008, 10), 1);
        EXPECT_EQ(masters.write(window, 0x000, 9), 1);
    }
    zg::Port* const watchdog = system.composition.child("watchdog")->getPort("wendra_s");
    EXPECT_EQ(masters.write(watchdog, 0x000, 10), 1);
    EXPECT_EQ(masters.write(watchdog, 0x008, 1), 1);
    system.harness.run(picoseconds(250000));
    EXPECT_EQ(system.input("intisr[0]"), 0u);
    EXPECT_EQ(system.input("intisr[1]"), 0u);
    EXPECT_EQ(system.input("intnmi"), 0u);
    // The UART's interrupt: a character sent with every interrupt unmasked.
    zg::Port* const uart = system.composition.child("uart0")->getPort("wendra");
    EXPECT_EQ(masters.write(uart, 0x030, 0x301), 1);
    EXPECT_EQ(masters.write(uart, 0x038, 0x7FF), 1);
    EXPECT_EQ(masters.write(uart, 0x000, 'A'), 1);
    system.harness.run(picoseconds(2 * kMs));
    EXPECT_EQ(system.input("intisr[11]"), 0u);
    // Shared interrupts 3 to 10 reach entries 16 to 23.
    Meridan_NMS::Signal_63 shared[8];
    for (std::uint32_t k = 0; k < 8; ++k) {
        zg::Port::connectToWithResult(&shared[k], system.composition.getIndexedPort("shared_interrupts", 3 + k));
        shared[k].setValue(zg::Signal::Set);
        EXPECT_EQ(system.input("intisr[" + std::to_string(16 + k) + "]"), 0u) << k;
    }
}

TEST(ExternalSystemKernel, ParameterAccessAndLookup)
{
    EXPECT_EQ(Component__Halvo_External_System::lookupParameterId(""), 0xFFFFFFFFu);
    EXPECT_EQ(Component__Halvo_External_System::lookupParameterId("revision"), 0u);
    EXPECT_EQ(Component__Halvo_External_System::lookupParameterId("extsys_label"), 0x10000027u);
    ExternalSystem system;
    auto& type = Component__Halvo_External_System::kType;
    std::int64_t value = 3;
    EXPECT_EQ(Meridan_NMS::writeGeneratedParameter(&system.composition, type, 0x10000026, &value), 0);
    EXPECT_EQ(system.composition.SRAM0_config, 3u);
    // A write only stores.
    EXPECT_EQ(system.child<Meridan_NMS::Component__RAMDevice>("SRAM0")->size, 0x8000u);
    EXPECT_NE(Meridan_NMS::readGeneratedParameter(&system.composition, type, 0x10000026, nullptr), 0);
    testing::internal::CaptureStdout();
    EXPECT_NE(Meridan_NMS::readGeneratedParameter(&system.composition, type, 0x10000029, &value), 0);
    EXPECT_NE(Meridan_NMS::writeGeneratedParameter(&system.composition, type, 0x1000002A, &value), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "error: Component__Halvo_External_System::parameter_read_func: undefined parameter id '0x10000029'\n"
              "error: Component__Halvo_External_System::parameter_write_func: undefined parameter id '0x1000002a'\n");
}

}  // namespace test_halvo_external_system_kernel
