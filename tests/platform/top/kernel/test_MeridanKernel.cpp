// The whole platform as a host instantiates it, on the real scheduler
// mapping: its children in order, what it forces on the dashboard and hides
// from its parameter list, its own parameters, the power-on reset button's
// relay into the reset OR gate, and its 74 connections.

#include "Framework/zg/interfaces/VOKA.h"
#include "Framework/zg/objects/ComponentWithPorts.h"
#include "platform/external_system/Halvo_External_System.h"
#include "platform/external_system/Halvo_External_System_Harness_0.h"
#include "platform/host/Halvo_Host.h"
#include "platform/host_blocks/WideOrGate.h"
#include "platform/secure_enclave/Halvo_SE.h"
#include "platform/soc/Halvo_SoC.h"
#include "platform/top/Brenik_Board.h"
#include "platform/top/Meridan.h"
#include "platform/visualisation/Visualisation_sdl2.h"

#include "tests/platform/top/kernel/PlatformKernelRig.h"
#include "tests/support/FactoryEntries.h"
#include "tests/support/ParameterRefusals.h"
#include "tests/support/PortInspection.h"
#include "tests/support/SignalProbe.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace test_meridan_kernel {

using namespace host_blocks_kernel_test;
using meridan_kernel_test::PlatformOnKernel;
using Top = Meridan_NMS::Component__Meridan;
using Dashboard = Meridan_NMS::Component__Visualisation_sdl2;
using Messages = std::vector<std::pair<std::string, int>>;

// The table's position is the child index and must agree with the child's name and its concrete
// class. The other tests reach children through index constants such as Top::kResetOrGate, so a
// child inserted, dropped or swapped in the platform shows up here first.
TEST(MeridanKernel, MakesItsEightChildrenInOrder)
{
    PlatformOnKernel rig;
    struct Expected
    {
        char const* name;
        // A lambda without captures converts to this plain function pointer, so each row can carry
        // its own dynamic_cast although the class differs from row to row.
        bool (*isItsClass)(zg::ComponentBase*);
    };
    Expected const children[] = {
        {"host", [](zg::ComponentBase* c) { return dynamic_cast<Meridan_NMS::Component__Halvo_Host*>(c) != nullptr; }},
        {"se", [](zg::ComponentBase* c) { return dynamic_cast<Meridan_NMS::Component__Halvo_SE*>(c) != nullptr; }},
        {"extsys0",
         [](zg::ComponentBase* c) {
             return dynamic_cast<Meridan_NMS::Component__Halvo_External_System*>(c) != nullptr;
         }},
        {"soc", [](zg::ComponentBase* c) { return dynamic_cast<Meridan_NMS::Component__Halvo_SoC*>(c) != nullptr; }},
        {"board",
         [](zg::ComponentBase* c) { return dynamic_cast<Meridan_NMS::Component__Brenik_Board*>(c) != nullptr; }},
        {"resetOrGate",
         [](zg::ComponentBase* c) { return dynamic_cast<Meridan_NMS::Component__WideOrGate*>(c) != nullptr; }},
        {"vis_dashboard", [](zg::ComponentBase* c) { return dynamic_cast<Dashboard*>(c) != nullptr; }},
        {"extsys_harness0",
         [](zg::ComponentBase* c) {
             return dynamic_cast<Meridan_NMS::Component__Halvo_External_System_Harness_0*>(c) != nullptr;
         }},
    };
    // Stops the test on a mismatch, because the loop below takes its range from the table and
    // would otherwise ask for children that may not exist.
    ASSERT_EQ(std::size(children), static_cast<std::size_t>(Top::kChildCount));
    for (std::size_t i = 0; i < std::size(children); ++i) {
        SCOPED_TRACE(children[i].name);
        // Needed before the next check, where two null pointers would compare equal and let a
        // missing child pass.
        ASSERT_NE(rig.top.child(i), nullptr);
        EXPECT_EQ(rig.top.child(children[i].name), rig.top.child(i));
        EXPECT_TRUE(children[i].isItsClass(rig.top.child(i)));
    }
}

/// What the dashboard is made with.
struct DashboardCase
{
    char const* name;
    // The host's parameters. The rig adds its own quiet settings only for names absent here, and
    // none of those are under vis_dashboard, so the dashboard entries arrive as written.
    zg::Params params;
    // Expected on the dashboard and on the top alike.
    bool disableVisualisation;
    // The one expectation about the dashboard that a host can change under the dashboard's own
    // name.
    char const* platformName;
};

class MeridanDashboard : public testing::TestWithParam<DashboardCase>
{};

// The nine forced values win over anything the host gives under the
// dashboard's name; disable_visualisation follows the top's own; the
// dashboard's other settings stay the host's.
TEST_P(MeridanDashboard, TakesTheForcedValues)
{
    PlatformOnKernel rig(GetParam().params);
    // The rig casts to a reference, so a child of another class throws std::bad_cast here instead
    // of giving a dashboard that cannot be used.
    Dashboard& dashboard = rig.dashboard();
    // The telling case is HostValuesForTheForcedNames: the host sets
    // vis_dashboard.disable_visualisation to true and leaves the top's alone, and both must still
    // read false. With the top's set to true, both must read true.
    EXPECT_EQ(dashboard.disable_visualisation, GetParam().disableVisualisation);
    EXPECT_EQ(rig.top.disable_visualisation, GetParam().disableVisualisation);
    EXPECT_EQ(dashboard.torv_spec, "Meridan");
    EXPECT_EQ(dashboard.num_cps, 2u);
    EXPECT_EQ(dashboard.scp_name, "Sec Enc: Vantel-L11");
    EXPECT_EQ(dashboard.mcp_name, "Ext Sys: Vantel-L13");
    // Element 0 is what the parameter cluster0_name sets; the host's "c" for it must be lost.
    EXPECT_EQ(dashboard.cluster_name[0], "Host: Vantel-H52");
    EXPECT_TRUE(dashboard.display_poreset_button);
    EXPECT_TRUE(dashboard.per_core_clock);
    EXPECT_EQ(dashboard.display_object, 0u);
    // Not forced, so a host's "Mine" survives, and without one the name is "Application
    // Processors".
    EXPECT_EQ(dashboard.platform_name, GetParam().platformName);
}

// The second case gives each of the nine forced names a value different from the forced one (5
// against 2, false against true, 2 against 0), since an equal value would prove nothing. It also
// sets platform_name, to show that overriding stops at the forced names.
INSTANTIATE_TEST_SUITE_P(Values, MeridanDashboard,
                         testing::Values(DashboardCase{"Defaults", {}, false, "Application Processors"},
                                         DashboardCase{"HostValuesForTheForcedNames",
                                                       {{"vis_dashboard.num_cps", "5"},
                                                        {"vis_dashboard.torv_spec", "Other"},
                                                        {"vis_dashboard.scp_name", "a"},
                                                        {"vis_dashboard.mcp_name", "b"},
                                                        {"vis_dashboard.cluster0_name", "c"},
                                                        {"vis_dashboard.display_poreset_button", "false"},
                                                        {"vis_dashboard.per_core_clock", "false"},
                                                        {"vis_dashboard.display_object", "2"},
                                                        {"vis_dashboard.disable_visualisation", "true"},
                                                        {"vis_dashboard.platform_name", "Mine"}},
                                                       false,
                                                       "Mine"},
                                         DashboardCase{"VisualisationDisabled",
                                                       {{"disable_visualisation", "true"}},
                                                       true,
                                                       "Application Processors"}),
                         [](testing::TestParamInfo<DashboardCase> const& info) { return info.param.name; });

// Asks the factory alone, with no platform built: this is the description a host can read before
// it creates an instance.
TEST(MeridanKernel, DescribesItselfOnceWithoutTheForcedNames)
{
    zg_test::ScopedFactory factory(Meridan_ComponentFactoryClass::create());
    std::uint32_t const count = factory->getNumberOfTargetInfos();
    // A second call must not collect the descriptions again and append them, which would raise the
    // count.
    EXPECT_EQ(factory->getNumberOfTargetInfos(), count);
    std::vector<zg::TargetInfoEntry const*> const entries = zg_test::factoryEntries(factory.factory);
    ASSERT_FALSE(entries.empty());
    // The platform's own entry comes first and has an empty instance path; its children follow
    // with theirs.
    EXPECT_EQ(entries[0]->instancePath, "");
    // Asserted, not just expected, because the next lines dereference it.
    ASSERT_NE(entries[0]->targetInfo, nullptr);
    EXPECT_STREQ(entries[0]->targetInfo->targetName, "Meridan");
    EXPECT_STREQ(entries[0]->targetInfo->version, "1.0");

    // The map for the empty path also holds the children's parameters under dotted names such as
    // "vis_dashboard.trap_key", which is why both hidden and shown child parameters can be looked
    // up in it.
    auto const own = zg_test::childParameters(factory.factory, "");
    // The count is asserted first because at() throws for a missing name.
    ASSERT_EQ(own.count("diagnostics"), 1u);
    // The ids here and for disable_visualisation are the ones that parameter_read_func and
    // parameter_write_func accept in the next test.
    EXPECT_EQ(own.at("diagnostics")->id, 0x10000000u);
    // The same upper limit to which the next test sees larger levels clamped.
    EXPECT_EQ(own.at("diagnostics")->maxValue, 4);
    ASSERT_EQ(own.count("disable_visualisation"), 1u);
    EXPECT_EQ(own.at("disable_visualisation")->id, 0x10000001u);
    EXPECT_STREQ(own.at("disable_visualisation")->description, "Enable/disable visualisation");
    EXPECT_EQ(own.at("vis_dashboard.trap_key")->defaultValue, 74);
    // These are the nine names whose host values are overridden in the dashboard test; listing one
    // would offer a host a setting without effect.
    for (char const* hidden : {"disable_visualisation", "torv_spec", "num_cps", "scp_name", "mcp_name", "cluster0_name",
                               "display_poreset_button", "per_core_clock", "display_object"})
        EXPECT_EQ(own.count(std::string("vis_dashboard.") + hidden), 0u) << hidden;
    // The counterpart: hiding is by exact name, so cluster1_name stays visible beside the hidden
    // cluster0_name, and the other children's parameters appear under their own prefixes.
    for (char const* shown : {"vis_dashboard.trap_key", "vis_dashboard.window_title", "vis_dashboard.cluster1_name",
                              "vis_dashboard.platform_name", "vis_dashboard.diagnostics", "host.diagnostics",
                              "board.xnvm_size", "se.diagnostics", "extsys0.SRAM0_config"})
        EXPECT_EQ(own.count(shown), 1u) << shown;

    // Each child's own entry under its name, in creation order.
    std::vector<std::string> order;
    // Keeps direct children only: the empty path is the platform itself, and a dot means a deeper
    // level, so "host" is kept while a path like "host.host_terminal_0" would be skipped.
    for (zg::TargetInfoEntry const* entry : entries)
        if (!entry->instancePath.empty() && entry->instancePath.find('.') == std::string::npos)
            order.push_back(entry->instancePath);
    // Comparing whole vectors also catches a child that is listed twice or not at all.
    EXPECT_EQ(order, (std::vector<std::string>{"host", "se", "extsys0", "soc", "board", "resetOrGate", "vis_dashboard",
                                               "extsys_harness0"}));
}

// A level can arrive as a construction parameter, through the write function or through the debug
// view; each way must end within 0 to 4.
TEST(MeridanKernel, ParameterFunctionsClampTheDiagnosticsLevel)
{
    // Level 7 given at construction becomes 4.
    PlatformOnKernel rig(zg::Params{{"diagnostics", "7"}});
    EXPECT_EQ(rig.top.diagnostics, 4u);
    // The write function takes a signed value while the level is compared as unsigned, so -1 must
    // be raised to 0 and not wrap round to a huge level.
    std::int64_t value = -1;
    EXPECT_EQ(rig.top.parameter_write_func(0x10000000u, &value), vexal::VOKA_STATUS_OK);
    EXPECT_EQ(rig.top.diagnostics, 0u);
    value = 9;
    // An out-of-range level is adjusted and still answered with OK: 9 becomes 4, and the caller
    // gets no error.
    EXPECT_EQ(rig.top.parameter_write_func(0x10000000u, &value), vexal::VOKA_STATUS_OK);
    EXPECT_EQ(rig.top.diagnostics, 4u);
    value = 1;
    EXPECT_EQ(rig.top.parameter_write_func(0x10000001u, &value), vexal::VOKA_STATUS_OK);
    EXPECT_EQ(rig.top.parameter_read_func(0x10000001u, &value), vexal::VOKA_STATUS_OK);
    EXPECT_EQ(value, 1);
    // 0x10000002 is the first id past the two the platform defines. The first text is the one for
    // a refused read, the second for a refused write.
    zg_test::expectParameterRefusals(
        rig.top, 0x10000002u, 0x10000000u,
        "error: Component__Meridan::parameter_read_func: undefined parameter id '0x10000002'\n",
        "error: Component__Meridan::parameter_write_func: undefined parameter id '0x10000002'\n");

    // The same write through the debug view.
    zg::ZGControlProtocol::VOKAMap map;
    // With an empty prefix the parent lists the platform as plain "Meridan", the instance name the
    // rig gives it.
    rig.instance.parent().populateVOKAMap(map, "");
    ASSERT_EQ(map.count("Meridan"), 1u);
    // The interface is chosen by name and revision, and static_cast checks nothing at run time, so
    // both must be those of vexal::VOKA itself.
    auto* const view = static_cast<vexal::VOKA*>(
        map.at("Meridan")->ObtainInterface(vexal::VOKA::IFNAME(), vexal::VOKA::IFREVISION(), nullptr));
    ASSERT_NE(view, nullptr);
    value = 3;
    // Puts the level at a value other than 0 first, so that the 0 expected at the end can only
    // come from the write through the view.
    ASSERT_EQ(rig.top.parameter_write_func(0x10000000u, &value), vexal::VOKA_STATUS_OK);
    // One integer parameter carrying -1; the count passed to VOKASetParameters must match this
    // array's length.
    vexal::VOKAParameterValue_t values[] = {vexal::VOKAParameterValue_t(0x10000000u, vexal::VOKA_PARAM_INT, -1, "")};
    vexal::VOKAFactoryErrorMessage_t error{};
    EXPECT_EQ(view->VOKASetParameters(1, values, &error), vexal::VOKA_STATUS_OK);
    // The view's -1 is clamped to 0 just as in the direct call above.
    EXPECT_EQ(rig.top.diagnostics, 0u);
}

struct ButtonCase
{
    char const* name;
    char const* diagnostics;
    // One log for both kinds of event, in order: the platform's reports carry the number 1, and
    // what the probe sees at the gate carries 99.
    Messages expected;
};

class MeridanResetButton : public testing::TestWithParam<ButtonCase>
{};

// The dashboard's button reaches input 0 of the OR gate unchanged and in
// order; at diagnostics above 0 each press is reported first.
TEST_P(MeridanResetButton, ReachesTheOrGate)
{
    PlatformOnKernel rig(zg::Params{{"diagnostics", GetParam().diagnostics}});
    // The rig's constructor has already elaborated and run the platform, so anything reported up
    // to now is dropped and the log starts with the button.
    rig.instance.messages.clear();
    zg_test::SignalProbe gateInput;
    // The probe writes into the same vector that collects the platform's reports; two separate
    // lists could not show that a report comes before its signal.
    Messages& seen = rig.instance.messages;
    // The callback is a lambda without captures, so the log reaches it through the bound self
    // pointer and has to be cast back.
    gateInput.port.setValue.bind(&seen, [](void* self, zg::Signal::State state) {
        static_cast<Messages*>(self)->emplace_back(state == zg::Signal::Set ? "input[0] Set" : "input[0] Clear", 99);
    });
    // The gate input that connection 11 of the table below joins to poreset_button_out.
    zg::Port* const input0 = rig.top.child(Top::kResetOrGate)->getIndexedPort("input", 0);
    zg::Port::connectToWithResult(&gateInput.port, input0);
    Dashboard& dashboard = rig.dashboard();
    // Driving the dashboard's own port sends the level along connections 10 and 11: into
    // poreset_button_in, out of poreset_button_out and on to the gate. The scheduler is not run
    // before the log is compared, so the relay has to happen within the call.
    dashboard.poreset.setValue(zg::Signal::Set);
    dashboard.poreset.setValue(zg::Signal::Clear);
    // Undone while both ends still exist: the probe is declared after the rig and is therefore
    // destroyed before it.
    gateInput.port.disconnectFrom(input0);
    EXPECT_EQ(seen, GetParam().expected);
}

// At level 1 the expected log alternates report and signal, four entries for one press and
// release; at level 0 only the two signals remain.
INSTANTIATE_TEST_SUITE_P(Levels, MeridanResetButton,
                         testing::Values(ButtonCase{"Silent", "0", {{"input[0] Set", 99}, {"input[0] Clear", 99}}},
                                         ButtonCase{"Reported",
                                                    "1",
                                                    {{"Power-On Reset button Set\n", 1},
                                                     {"input[0] Set", 99},
                                                     {"Power-On Reset button Clear\n", 1},
                                                     {"input[0] Clear", 99}}}),
                         [](testing::TestParamInfo<ButtonCase> const& info) { return info.param.name; });

/// The top itself as an end.
constexpr std::size_t kTop = Top::kChildCount;

// Names one end of a connection without needing a platform, so the tables can be constants; portOf
// turns it into a port once a rig exists.
struct End
{
    // An index below Top::kChildCount, or kTop, which is one past the last child and so cannot
    // clash with one.
    std::size_t child;
    char const* port;
    // Stays -1 for a port looked up by name alone; from 0 on it picks an element of an indexed
    // port, as in {kG, "input", 2}.
    int index = -1;
};

struct Connection
{
    // Identifies the connection in failure traces. It is independent of the row's place in the
    // table, but each value from 1 to 74 must occur exactly once.
    int number;
    End from;
    End to;
};

// Resolves an end on a built platform. For kTop the name must be one of the two button ports,
// which are members of the top and are taken directly instead of being looked up.
zg::Port* portOf(Top& top, End const& end)
{
    // The std::string makes this compare characters, where two char pointers would compare
    // addresses. The cast gives the conditional expression the type zg::Port*, whatever the
    // members' own types are.
    if (end.child == kTop)
        return std::string(end.port) == "poreset_button_in" ? static_cast<zg::Port*>(&top.poreset_button_in)
                                                            : &top.poreset_button_out;
    zg::ComponentBase* const component = top.child(end.child);
    // The conversion to unsigned is reached only for an index of 0 or more, so the -1 marker never
    // becomes a huge index.
    return end.index < 0 ? component->getPort(end.port)
                         : component->getIndexedPort(end.port, static_cast<std::uint32_t>(end.index));
}

// Short names for the child indexes used in the tables: {kG, "input", 2} is the third input of
// resetOrGate.
constexpr std::size_t kH = Top::kHost, kS = Top::kSe, kE = Top::kExtsys0, kC = Top::kSoc, kB = Top::kBoard,
                      kG = Top::kResetOrGate, kV = Top::kVisDashboard, kX = Top::kExtsysHarness0;

// Typed table by table: clocks, resets, buses, mailbox lines, waits and
// requests, mailbox resets, tamper and shared lines, board interrupts,
// frequencies, instruction counts, keyboard.
Connection const kConnections[] = {
    {1, {kB, "clk50Hz"}, {kV, "clock_50Hz"}},
    {4, {kB, "REFCLK"}, {kH, "REFCLK"}},
    {5, {kB, "S32KCLK"}, {kH, "S32KCLK"}},
    {6, {kB, "master_clock"}, {kH, "master_clock_in"}},
    {7, {kB, "master_clock"}, {kS, "master_clock"}},
    {8, {kB, "REFCLK"}, {kS, "refclk_in"}},
    {9, {kB, "S32KCLK"}, {kS, "clk32k_in"}},
    {10, {kV, "poreset"}, {kTop, "poreset_button_in"}},
    {11, {kTop, "poreset_button_out"}, {kG, "input", 0}},
    {12, {kB, "watchdog_reset_out"}, {kG, "input", 1}},
    {13, {kS, "soc_reset_out"}, {kG, "input", 2}},
    {14, {kG, "output"}, {kB, "reset_in"}},
    {15, {kG, "output"}, {kC, "soc_reset_in"}},
    {16, {kG, "output"}, {kH, "poreset"}},
    {17, {kG, "output"}, {kS, "poreset"}},
    {18, {kH, "systop_reset_out"}, {kB, "reset_in"}},
    {35, {kH, "host_to_se_wendra_m"}, {kS, "host_to_se_wendra_s"}},
    {36, {kS, "se_to_host_wendra_m"}, {kH, "se_to_host_wendra_s"}},
    {37, {kS, "se_to_host_access_wendra_m"}, {kH, "se_to_host_access_wendra_s"}},
    {38, {kH, "host_to_extsys_wendra_m", 0}, {kX, "host_to_extsys_wendra_s"}},
    {39, {kX, "extsys_to_host_wendra_m"}, {kH, "extsys_to_host_wendra_s", 0}},
    {40, {kS, "se_to_extsys_wendra_m"}, {kX, "se_to_extsys_wendra_s"}},
    {41, {kX, "extsys_to_se_wendra_m"}, {kS, "extsys_to_se_wendra_s"}},
    {42, {kH, "ext_wendra_m"}, {kC, "wendra_s"}},
    {43, {kC, "wendra_m"}, {kB, "wendra_s"}},
    {44, {kE, "extsys_wendra_m"}, {kX, "extsys_wendra_s"}},
    {31, {kS, "sec2ap_mhu0_intr_rec_m"}, {kH, "sec2ap_mhu0_intr_rec_s"}},
    {32, {kS, "sec2ap_mhu1_intr_rec_m"}, {kH, "sec2ap_mhu1_intr_rec_s"}},
    {33, {kH, "ap2sec_mhu0_intr_rec_m"}, {kS, "ap2sec_mhu0_intr_rec_s"}},
    {34, {kH, "ap2sec_mhu1_intr_rec_m"}, {kS, "ap2sec_mhu1_intr_rec_s"}},
    {60, {kX, "extsys_mhu0_irq_m", 0}, {kE, "irqs", 3}},
    {61, {kX, "extsys_mhu1_irq_m", 0}, {kE, "irqs", 5}},
    {62, {kX, "extsys_mhu0_irq_m", 1}, {kE, "irqs", 7}},
    {63, {kX, "extsys_mhu1_irq_m", 1}, {kE, "irqs", 9}},
    {64, {kH, "host_to_extsys0_mhu0_intr_rec_m"}, {kE, "irqs", 2}},
    {65, {kH, "host_to_extsys0_mhu1_intr_rec_m"}, {kE, "irqs", 4}},
    {66, {kX, "extsys_to_host_mhu0_intr_rec_m"}, {kH, "extsys0_to_host_mhu0_intr_rec_s"}},
    {67, {kX, "extsys_to_host_mhu1_intr_rec_m"}, {kH, "extsys0_to_host_mhu1_intr_rec_s"}},
    {68, {kS, "se_to_extsys0_mhu0_intr_rec_m"}, {kE, "irqs", 6}},
    {69, {kS, "se_to_extsys0_mhu1_intr_rec_m"}, {kE, "irqs", 8}},
    {70, {kX, "extsys_to_se_mhu0_intr_rec_m"}, {kS, "extsys0_to_se_mhu0_intr_rec_s"}},
    {71, {kX, "extsys_to_se_mhu1_intr_rec_m"}, {kS, "extsys0_to_se_mhu1_intr_rec_s"}},
    {45, {kS, "host_cpuwait"}, {kH, "cpuwait"}},
    {46, {kS, "host_reset_req"}, {kH, "reset_requested"}},
    {47, {kH, "extsys_cpuwait", 0}, {kE, "cpuwait"}},
    {48, {kH, "extsys_reset_req", 0}, {kE, "extsys_reset_request"}},
    {49, {kH, "extsys_reset_req", 0}, {kX, "extsys_harness_reset"}},
    {59, {kE, "wd_reset"}, {kH, "extsys_wd_reset", 0}},
    {50, {kS, "se_mhu_reset"}, {kH, "se_mhu_reset"}},
    {51, {kS, "se_mhu_reset"}, {kX, "se_mhu_reset"}},
    {52, {kH, "host_mhu_reset"}, {kS, "host_mhu_reset"}},
    {53, {kH, "host_mhu_reset"}, {kX, "host_mhu_reset"}},
    {54, {kX, "extsys_mhu_reset"}, {kS, "extsys_mhu_reset", 0}},
    {55, {kH, "fc_tamper_interrupt"}, {kS, "fc_tamper_interrupt"}},
    {56, {kH, "tamper_interrupt"}, {kS, "tamper_interrupt"}},
    {57, {kH, "ICI0_shared_interrupts", 0}, {kS, "ext_interrupts", 0}},
    {58, {kH, "ICI2_shared_interrupts", 0}, {kE, "shared_interrupts", 0}},
    {72, {kB, "smsc_91c111_intr"}, {kH, "smsc_91c111_intr"}},
    {73, {kB, "mci_intr"}, {kH, "mci_intr"}},
    {74, {kB, "mci_2_intr"}, {kH, "mci_2_intr"}},
    {2, {kS, "se_freq"}, {kV, "scp_freq"}},
    {3, {kH, "cluster_freq", 0}, {kV, "cluster_freq", 0}},
    {24, {kH, "cluster_freq", 0}, {kV, "c0_core_freq", 0}},
    {25, {kH, "cluster_freq", 0}, {kV, "c0_core_freq", 1}},
    {26, {kH, "cluster_freq", 0}, {kV, "c0_core_freq", 2}},
    {27, {kH, "cluster_freq", 0}, {kV, "c0_core_freq", 3}},
    {28, {kE, "extsys_freq"}, {kV, "mcp_freq"}},
    {19, {kH, "cluster0_ticks", 0}, {kV, "cluster0_ticks", 0}},
    {20, {kH, "cluster0_ticks", 1}, {kV, "cluster0_ticks", 1}},
    {21, {kH, "cluster0_ticks", 2}, {kV, "cluster0_ticks", 2}},
    {22, {kH, "cluster0_ticks", 3}, {kV, "cluster0_ticks", 3}},
    {23, {kS, "ticks"}, {kV, "scp_ticks"}},
    {29, {kE, "ticks"}, {kV, "mcp_ticks"}},
    {30, {kV, "keyboard"}, {kB, "keyboard"}},
};

/// Whether `port` of child `owner` is joined to a published port of any
/// other child or to the top's own ports.
bool joinedOutside(Top& top, std::size_t owner, zg::Port* port)
{
    // The top is not among its own children, so the loop below would miss its two ports.
    if (zg_test::joined(port, &top.poreset_button_in) || zg_test::joined(port, &top.poreset_button_out))
        return true;
    for (std::size_t other = 0; other < Top::kChildCount; ++other) {
        // A link inside the same child is not one the platform made, and going on would also
        // compare the port with itself.
        if (other == owner)
            continue;
        // child() hands out a ComponentBase, while the list of published ports belongs to
        // ComponentWithPorts; the loop relies on each child being one.
        auto* const component = dynamic_cast<zg::ComponentWithPorts*>(top.child(other));
        // Both argument orders are tried, since the port may stand at either end of a connection.
        for (auto const& [name, peer] : component->getPublishedPorts())
            if (zg_test::joined(port, peer) || zg_test::joined(peer, port))
                return true;
    }
    return false;
}

TEST(MeridanKernel, MakesItsSeventyFourConnections)
{
    // Together with the count of distinct numbers below, this shows that each number occurs
    // exactly once: 74 rows can cover 74 numbers only without a repeat.
    ASSERT_EQ(std::size(kConnections), 74u);
    // One slot more than there are connections, so a number serves directly as its index; slot 0
    // stays unused.
    std::vector<bool> numbers(75, false);
    PlatformOnKernel rig;
    for (Connection const& connection : kConnections) {
        SCOPED_TRACE(connection.number);
        // Numbers in the table must stay within 1 to 74, as the vector is indexed without a range
        // check.
        numbers[static_cast<std::size_t>(connection.number)] = true;
        // Expected, not asserted, so one run lists each broken connection by its number.
        EXPECT_TRUE(zg_test::joined(portOf(rig.top, connection.from), portOf(rig.top, connection.to)));
    }
    // Skips slot 0. If one number were used twice in the 74 rows, another would be absent and the
    // count would be 73.
    EXPECT_EQ(std::count(numbers.begin() + 1, numbers.end(), true), 74);

    // What the platform leaves unjoined at its level.
    End const unjoined[] = {
        {kG, "input", 3},           {kG, "input", 7},          {kB, "C0INCLK_OUT"},
        {kB, "virtio_net_intr"},    {kH, "virtio_net_intr"},   {kV, "lcd"},
        {kV, "lcd_layout"},         {kV, "touch_screen"},      {kV, "mouse"},
        {kV, "sys_temperature", 0}, {kV, "cluster1_ticks", 0}, {kV, "cluster0_ticks", 4},
        {kV, "c0_core_freq", 4},    {kV, "c1_core_freq", 0},   {kV, "cluster_freq", 1},
    };
    // Several rows are the first index past those joined above: input 3 after 0 to 2,
    // cluster0_ticks 4 and c0_core_freq 4 after 0 to 3, cluster_freq 1 after 0. A connection loop
    // that ran one step too far would be caught here.
    for (End const& end : unjoined) {
        // A port without an index shows up as, for example, "lcd[-1]".
        SCOPED_TRACE(std::string(end.port) + "[" + std::to_string(end.index) + "]");
        EXPECT_FALSE(joinedOutside(rig.top, end.child, portOf(rig.top, end)));
    }
}

// Elaboration as a host does it reports no wiring fault.
TEST(MeridanKernel, ElaboratesWithoutReports)
{
    // The rig is built inside the captured function because its constructor elaborates the
    // platform; built outside, the reports looked for would be missed. Its destruction is captured
    // too.
    zg_test::Output const output = zg_test::captured([] {
        PlatformOnKernel rig;
        rig.harness.run(picoseconds(kMs));
    });
    // Both streams are searched together, so it does not matter to which of them a report goes.
    std::string const all = output.out + output.err;
    // The search is case-sensitive, so a message starting with lower-case "error: " does not
    // count. The last text is contained in the second, so an incompatible connection fails twice;
    // each failure prints the whole output.
    for (char const* report : {"findPort() failed", "*** ERROR: incompatible", "ERROR: "})
        EXPECT_EQ(all.find(report), std::string::npos) << report << "\n" << all;
}

}  // namespace test_meridan_kernel
