// The external system's test top as a debugger sees it before instantiating
// it: the simulation factory's published parameter list, read page by page.
// The compositions' own parameters with their texts, defaults and ranges;
// the children's parameters that a composition fills itself hidden; every
// other child parameter there.

#include "Framework/zg/interfaces/VOKASimulation.h"

#include "tests/support/kernel/PlatformFactoryModule.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Reads the published parameter list once from the simulation factory and checks it against three
// tables. The compositions' own parameters are compared field by field, the hidden ones must be
// absent, and the names under the two compositions must equal the third table in content and
// order. After that the identifiers are checked for gaps, and one child parameter for its texts,
// range and run-time flag. A parameter added to, removed from or hidden in a composition therefore
// means a change to the tables too.
constexpr std::int64_t kMin = INT64_MIN;
constexpr std::int64_t kMax = INT64_MAX;

// One expected row for a parameter that a composition declares itself. Its name must also stand in
// the full list of names further down, or the comparison of that list fails.
struct Own
{
    char const* name;
    vexal::VOKAParamType_t type;
    char const* description;
    // The published range, both ends included: SRAM0_config runs from 0 to 3 for its four sizes,
    // and a boolean from 0 to 1.
    std::int64_t minValue;
    std::int64_t maxValue;
    std::int64_t defaultValue;
    // The default is published twice, as a number and as text, and the two must agree. For a
    // boolean the number 0 goes with the text "false", not "0".
    char const* defaultString;
};

// The external system's five and the harness's one.
Own const kOwn[] = {
    {"extsys.diagnostics", vexal::VOKA_PARAM_INT, "Diagnostics", 0, 4, 0, "0"},
    {"extsys.SRAM0_config", vexal::VOKA_PARAM_INT, "SRAM0 size (0=32KB, 1=64KB,  2=128KB, 3=256KB)", 0, 3, 0, "0"},
    {"extsys.ref_clk_frequency", vexal::VOKA_PARAM_INT, "Reference clock frequency in Hz: default 50MHz", 25000000,
     1000000000, 50000000, "50000000"},
    {"extsys.extsys_label", vexal::VOKA_PARAM_INT, "External System label : default 16", 16, 19, 16, "16"},
    {"extsys.monitor_clocks", vexal::VOKA_PARAM_BOOL, "Monitor clock changes", 0, 1, 0, "false"},
    {"harness.diagnostics", vexal::VOKA_PARAM_INT, "Diagnostics", 0, 4, 0, "0"},
};

// What the compositions force on their children and so keep out of the list.
char const* const kHidden[] = {
    "extsys.cpu.WIC",
    "extsys.cpu_labeller.label",
    "extsys.clk32Mhz.mul",
    "extsys.clk32Mhz.div",
    "extsys.clk25khz.mul",
    "extsys.clk25khz.div",
    "extsys.clkRef.mul",
    "extsys.clkRef.div",
    "extsys.uart0.revision",
    "extsys.SRAM0.size",
    "extsys.clockWatcher.diagnostics",
    "harness.extsys_flash.size",
    "harness.extsys_to_host_mhu_s.NUM_CH",
    "harness.extsys_to_host_mhu_ns.minor_revision",
    "harness.extsys_to_se_mhu_s.product_id",
    "harness.extsys_to_se_mhu_ns.NUM_CH",
};

// Every name under the two compositions, in the list's order.
char const* const kUnderTheCompositions[] = {
    "extsys.SRAM0.enable_atomic_ops",
    "extsys.SRAM0.fill1",
    "extsys.SRAM0.fill2",
    "extsys.SRAM0_config",
    "extsys.clkctrl.clkGate.diagnostics",
    "extsys.clkctrl.clkGate.divider.div",
    "extsys.clkctrl.clkGate.divider.mul",
    "extsys.clkctrl.clkSelect.diagnostics",
    "extsys.diagnostics",
    "extsys.excl_mon.apply_access_width_criteria_to_non_excl_stores",
    "extsys.excl_mon.clear_on_strex_address_mismatch",
    "extsys.excl_mon.enable_component",
    "extsys.excl_mon.exclusive_monitor_clear_on_atomic_from_same_master",
    "extsys.excl_mon.log2_granule_size",
    "extsys.excl_mon.match_access_width",
    "extsys.excl_mon.match_secure_state",
    "extsys.excl_mon.monitor_access_level",
    "extsys.excl_mon.monitor_non_excl_stores",
    "extsys.excl_mon.number_of_monitors",
    "extsys.excl_mon.shareability_domain",
    "extsys.extsys_label",
    "extsys.extsys_terminal.mode",
    "extsys.extsys_terminal.quiet",
    "extsys.extsys_terminal.start_port",
    "extsys.extsys_terminal.start_telnet",
    "extsys.extsys_terminal.terminal_command",
    "extsys.monitor_clocks",
    "extsys.ref_clk_frequency",
    "extsys.timer0.clk_div.div",
    "extsys.timer0.clk_div.mul",
    "extsys.timer1.clk_div.div",
    "extsys.timer1.clk_div.mul",
    "extsys.uart0.baud_rate",
    "extsys.uart0.clk_divider.div",
    "extsys.uart0.clk_divider.mul",
    "extsys.uart0.clock_rate",
    "extsys.uart0.enable_dc4",
    "extsys.uart0.flow_ctrl_mask_en",
    "extsys.uart0.halt",
    "extsys.uart0.in_file",
    "extsys.uart0.in_file_escape_sequence",
    "extsys.uart0.out_file",
    "extsys.uart0.shutdown_on_eot",
    "extsys.uart0.shutdown_tag",
    "extsys.uart0.toggle_ruvo",
    "extsys.uart0.uart_enable",
    "extsys.uart0.unbuffered_output",
    "extsys.uart0.untimed_fifos",
    "extsys.watchdog.simhalt",
    "harness.diagnostics",
    "harness.extsys_flash.diagnostics",
    "harness.extsys_flash.enable_read_status_logic",
    "harness.extsys_flash.model_blocklock",
    "harness.extsys_flash.trapwrite",
    "harness.extsys_flash.unphysical_writes",
    "harness.extsys_flashloader.fname",
    "harness.extsys_flashloader.fnameWrite",
};

TEST(ExternalSystemParameters, PublishedListThroughTheSimulationFactory)
{
    kernel_test::PlatformBroker host("Meridan");
    // Fatal because the next line dereferences the factory.
    ASSERT_NE(host.factory, nullptr);
    std::vector<vexal::VOKAParameterInfo_t> const infos = kernel_test::publishedParameters(*host.factory);

    // Searches by full name and returns the end iterator when there is none, which the hidden
    // names rely on. The comparison is by content, since the std::string operand keeps it from
    // comparing two pointers.
    auto const find = [&infos](std::string const& name) {
        return std::find_if(infos.begin(), infos.end(),
                            [&name](vexal::VOKAParameterInfo_t const& info) { return name == info.name; });
    };
    for (Own const& own : kOwn) {
        SCOPED_TRACE(own.name);
        auto const info = find(own.name);
        // Without this stop the checks below would dereference the end iterator. A missing
        // parameter ends the test here, and the trace names it.
        ASSERT_NE(info, infos.end());
        EXPECT_EQ(info->dataType, own.type);
        EXPECT_STREQ(info->description, own.description);
        // The compositions' own parameters are fixed at instantiation, unlike the watchdog's at
        // the end of the test.
        EXPECT_EQ(info->isRunTime, 0u);
        EXPECT_EQ(info->minValue, own.minValue);
        EXPECT_EQ(info->maxValue, own.maxValue);
        EXPECT_EQ(info->defaultValue, own.defaultValue);
        EXPECT_STREQ(info->defaultString, own.defaultString);
    }
    for (char const* hidden : kHidden)
        EXPECT_EQ(find(hidden), infos.end()) << hidden;

    // Collects the names below the two compositions in published order. Other names are left out,
    // so they cannot fail this comparison, although the identifier check still covers them.
    std::vector<std::string> under;
    for (vexal::VOKAParameterInfo_t const& info : infos) {
        std::string const name = info.name;
        // rfind with position 0 can match only at the start, so this is a prefix test. The dot in
        // the prefix keeps out a name that merely begins with the same letters, such as
        // "extsys_x".
        if (name.rfind("extsys.", 0) == 0 || name.rfind("harness.", 0) == 0)
            under.push_back(name);
    }
    // Compares whole vectors, so a missing, an extra or a misplaced name fails. The order is by
    // character code: "SRAM0.fill2" comes before "SRAM0_config" because the dot sorts below the
    // underscore, and both come before "clkctrl" because capitals sort first.
    EXPECT_EQ(under, std::vector<std::string>(std::begin(kUnderTheCompositions), std::end(kUnderTheCompositions)));
    // Identifiers without gaps, in the list's order.
    for (std::size_t index = 0; index < infos.size(); ++index)
        EXPECT_EQ(infos[index].id, index) << infos[index].name;
    // A child's own texts arrive unchanged: the watchdog's, settable at run time.
    auto const simhalt = find("extsys.watchdog.simhalt");
    // Guards the dereferences that follow, as in the loop over the own parameters.
    ASSERT_NE(simhalt, infos.end());
    EXPECT_STREQ(simhalt->description, "Halt on reset.");
    EXPECT_EQ(simhalt->isRunTime, 1u);
    // This child's range is the full 64-bit one although its default is "false". The composition's
    // own boolean, monitor_clocks, is published with 0 to 1 instead, so the range does not follow
    // from the type alone.
    EXPECT_EQ(simhalt->minValue, kMin);
    EXPECT_EQ(simhalt->maxValue, kMax);
    EXPECT_STREQ(simhalt->defaultString, "false");
}

}  // namespace
