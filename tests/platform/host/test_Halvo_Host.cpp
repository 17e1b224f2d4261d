// The host composition built without a kernel (on a test scheduler): the
// values its children are made with, in the parameter log and in their own
// debug views; its published ports; its signal behaviours, their traces and
// the internal lines they drive; its parameter accessors; its debug map.

#include "Framework/components/VOKABase.h"
#include "Framework/zg/objects/ComponentBase.h"

#include "tests/platform/host/HostRig.h"
#include "tests/support/ParameterRefusals.h"
#include "tests/support/PortInspection.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace test_halvo_host {

using host_test::Component__Halvo_Host;
using host_test::given;
using host_test::HostRig;
using Host = Component__Halvo_Host;

// One expected hand-over from the host to a child. An empty optional means that the child was
// given no value for the key, which is not the same as being given an empty text.
struct Given
{
    char const* child;
    char const* key;
    std::optional<std::string> expected;
};

// Values are compared as text, so spelling counts: "0" and "false" are different results here. A
// mismatch is recorded under its child.key trace and the remaining rows are still checked.
void expectGiven(Given const* rows, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        SCOPED_TRACE(std::string(rows[i].child) + "." + rows[i].key);
        EXPECT_EQ(given(rows[i].child, rows[i].key), rows[i].expected);
    }
}

TEST(HalvoHost, ForcedValuesReplaceTheCallersOthersPassUnchanged)
{
    // A key with a dot addresses a child's parameter, one without addresses the host's own. The
    // forced keys are given values unlike the forced ones, such as 480 against 224, so the rows
    // below can tell which side won.
    HostRig rig(zg::Params{{"gic.NUM_SPIS", "480"},
                           {"cluster0.CLUSTER_ID", "5"},
                           {"cluster0.GICDISABLE", "true"},
                           {"firewall.NUM_FC", "3"},
                           {"firewall.CONFIG_FILE", "other.json"},
                           {"cluster0.cpu1.semihosting-stack_base", "0x100000000"},
                           {"monitor_clocks", "true"},
                           {"cache_state_modelled", "true"},
                           {"HOST_FW_BYPASS", "false"},
                           {"EXT_SYS0_CPUWAIT_WEN", "false"},
                           {"diagnostics", "9"},
                           {"trustedSRAM_config", "7"},
                           {"uart0.uart_enable", "true"},
                           {"uart0.baud_rate", "115200"}});
    // Host flags reach the children as digits: cache_state_modelled "true" becomes "1" under both
    // cache keys, and HOST_FW_BYPASS "false" becomes BYPASS_IF_ST "0". Values passed straight
    // through keep the caller's spelling, as "true" and "0x100000000" do. For cpu2 the caller gave
    // nothing, so the host's default arrives.
    Given const rows[] = {
        {"gic", "NUM_SPIS", "224"},
        {"cluster0", "CLUSTER_ID", "0"},
        {"cluster0", "GICDISABLE", "0"},
        {"firewall", "NUM_FC", "14"},
        {"firewall", "CONFIG_FILE", "Tarvel_FW.json"},
        {"firewall", "BYPASS_IF_ST", "0"},
        {"HostSysCtrlRegs", "EXT_SYS0_CPUWAIT_WEN", "0"},
        {"cluster0", "cpu1.semihosting-stack_base", "0x100000000"},
        {"cluster0", "cpu2.semihosting-heap_base", "2156396544"},
        {"cluster0", "icache-state_modelled", "1"},
        {"cluster0", "dcache-state_modelled", "1"},
        {"c0_clockWatcher", "diagnostics", "1"},
        {"uart0", "uart_enable", "true"},
        {"uart0", "baud_rate", "115200"},
        {"uart1", "uart_enable", std::nullopt},
        {"clock1Hz", "mul", "1"},
        {"clock1Hz", "div", "32768"},
        {"clock32Mhz", "mul", "32000000"},
        {"clock32Mhz", "div", std::nullopt},
    };
    expectGiven(rows, std::size(rows));

    // The children's own views show what they took.
    EXPECT_EQ(HostRig::parameter(rig.childView(Host::kGic), "NUM_SPIS"), "224");
    EXPECT_EQ(HostRig::parameter(rig.childView(Host::kCluster0), "CLUSTER_ID"), "0");
    EXPECT_EQ(HostRig::parameter(rig.childView(Host::kCluster0), "GICDISABLE"), "0");

    // The host's own parameters, clamped when read.
    EXPECT_EQ(rig.host.diagnostics, 4u);
    // The declared range is 0 to 2, so the caller's 7 becomes 2, just as 9 became 4 for
    // diagnostics with its range of 0 to 4.
    EXPECT_EQ(rig.host.trustedSRAM_config, 2u);
    EXPECT_TRUE(rig.host.monitor_clocks);
    EXPECT_TRUE(rig.host.cache_state_modelled);
    EXPECT_FALSE(rig.host.HOST_FW_BYPASS);
}

TEST(HalvoHost, DefaultsWhenTheCallerGivesNothing)
{
    HostRig rig;
    // A vector rather than an array, because the sixteen semihosting rows are appended further
    // down.
    std::vector<Given> rows = {
        {"c0_clockWatcher", "diagnostics", "0"},
        {"cluster0", "icache-state_modelled", "0"},
        {"cluster0", "dcache-state_modelled", "0"},
        {"firewall", "BYPASS_IF_ST", "1"},
        {"HostSysCtrlRegs", "EXT_SYS0_CPUWAIT_WEN", "1"},
        {"HostIntrRouter", "ici_dst",
         "0x3,0x3,0x3,0x7,0x7,0x7,0x7,0x7,0x7,0x6,0x6,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0"},
        {"refcounter", "cntpidr0123_R", "2645560064"},
        {"clustop_ppu", "is_core_ppu", std::nullopt},
        {"core2_ppu", "is_core_ppu", "1"},
        {"trusted_watchdog", "NONSECURE", "0"},
        {"generic_watchdog", "NONSECURE", "1"},
    };
    // Each semihosting default arrives in decimal.
    char const* const kinds[] = {"heap_base", "heap_limit", "stack_base", "stack_limit"};
    // Entry k belongs to kinds[k], so the two arrays must keep the same order. The stack base lies
    // above the stack limit, as for a stack that grows downwards.
    std::uint32_t const offsets[] = {0, 0x100000, 0x300000, 0x200000};
    std::vector<std::string> keys;
    std::vector<std::string> values;
    for (unsigned core = 0; core < 4; ++core)
        for (unsigned k = 0; k < 4; ++k) {
            keys.push_back("cpu" + std::to_string(core) + ".semihosting-" + kinds[k]);
            // Cores lie 0x400000 apart. For core 2, heap_base is 0x80080000 + 0x800000 + 0 =
            // 0x80880000, which is 2156396544 in decimal.
            values.push_back(std::to_string(0x80080000u + core * 0x400000u + offsets[k]));
        }
    // The rows keep bare pointers into keys, so keys is filled completely before the first c_str()
    // is taken. Adding a key afterwards could move the strings and leave rows pointing at freed
    // memory.
    for (std::size_t i = 0; i < keys.size(); ++i)
        rows.push_back({"cluster0", keys[i].c_str(), values[i]});
    expectGiven(rows.data(), rows.size());
    // The literal pins one result independently of the formula above, so a wrong base or step in
    // that formula cannot agree with itself unnoticed.
    EXPECT_EQ(given("cluster0", "cpu2.semihosting-heap_base"), "2156396544");

    // The children exist in row order, cluster0 first.
    for (std::size_t i = 0; i < Host::kChildCount; ++i) {
        SCOPED_TRACE(i);
        // An assertion rather than an expectation, because the next line calls through the
        // pointer.
        ASSERT_NE(rig.host.child(i), nullptr);
        EXPECT_EQ(rig.host.child(i)->getName(), Host::kType.children[i].name);
    }
}

TEST(HalvoHost, PublishesItsPortsAndFindsArraysOnlyByElement)
{
    HostRig rig;
    std::size_t published = 0;
    // With position 0, rfind looks only at the first character. Names that start with '$' are
    // therefore left out of the count.
    for (auto const& entry : rig.host.getPublishedPorts())
        published += entry.first.rfind('$', 0) == 0 ? 0 : 1;
    EXPECT_EQ(published, 278u);
    // A mix of single ports and array elements. An array is published element by element, so its
    // names carry the index in brackets.
    for (char const* name : {"cpuwait", "cluster_freq[0]", "ICI1_shared_interrupts[95]", "extsys_to_host_wendra_s[3]",
                             "ext_wendra_m", "extsys0_to_host_mhu1_intr_rec_s", "CPUPLLCLK_IN"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(rig.host.getPublishedPorts().count(name), 1u);
    }
    // The bare array name is not a published port. The lookup sits inside the capture because its
    // report is examined below.
    zg_test::Output const output = zg_test::captured([&] { rig.host.getPort("cluster_freq"); });
    EXPECT_EQ(rig.host.findPort("cluster_freq"), nullptr);
    // Both streams are joined, so the checks do not depend on which one the report is written to.
    std::string const all = output.out + output.err;
    EXPECT_NE(all.find("findPort() failed for 'cluster_freq' in "), std::string::npos) << all;
    // The report also lists the published names, so a caller who left out the index can see the
    // right spelling.
    EXPECT_NE(all.find("cluster_freq[0]"), std::string::npos) << all;
    EXPECT_NE(rig.host.findPort("cluster_freq[0]"), nullptr);
    // Control port k reaches child k: the debug map it collects names that
    // child (each child with a debug view of its own).
    rig.rig.start();
    std::size_t reached = 0;
    for (std::size_t i = 0; i < Host::kChildCount; ++i)
        reached += rig.childView(i) != nullptr ? 1 : 0;
    // A lower bound, not an exact count, since childView may return null for a child.
    EXPECT_GE(reached, 30u) << reached;
}

/// A recorder on the host's internal lines that its behaviours drive.
struct Lines
{
    // The labels given here are the names that appear in the expected logs. A Lines object refers
    // to signals inside the host, so declare it after the rig; it is then destroyed first.
    explicit Lines(Host& host)
    {
        recorder.signal(&host.host_peripherals_reset, "hpr");
        for (std::size_t i = 0; i < Host::kCores; ++i)
            recorder.signal(&host.core_reset[i], "core" + std::to_string(i));
        recorder.signal(&host.cluster0_presetdbg, "presetdbg");
        recorder.signal(&host.cluster0_l2reset, "l2reset");
    }
    host_blocks_test::OutputRecorder recorder;
};

TEST(HalvoHost, SignalBehavioursDriveTheInternalLines)
{
    using Log = host_blocks_test::Log;
    HostRig rig;
    Lines lines(rig.host);
    rig.rig.start();
    // With no cpuwait seen yet, a reset request drives the peripherals reset alone. This step has
    // to stay ahead of the cpuwait steps, because the same call gives a longer log after them.
    rig.host.reset_requested.setValue(zg::Signal::Clear);
    EXPECT_EQ(lines.recorder.take(), (Log{"hpr=Clear"}));
    // One input fans out to six lines, and the log fixes their order: cores 0 to 3, then the debug
    // reset, then the L2 reset.
    rig.host.cpuwait.setValue(zg::Signal::Set);
    EXPECT_EQ(lines.recorder.take(),
              (Log{"core0=Set", "core1=Set", "core2=Set", "core3=Set", "presetdbg=Set", "l2reset=Set"}));
    // Clearing is not the mirror image of setting: the debug and L2 resets are cleared, while no
    // core line is driven.
    rig.host.cpuwait.setValue(zg::Signal::Clear);
    EXPECT_EQ(lines.recorder.take(), (Log{"presetdbg=Clear", "l2reset=Clear"}));
    // The same input as in the first step now logs seven entries instead of one. The host's answer
    // depends on the cpuwait changes in between, so these steps cannot be reordered or split into
    // separate rigs.
    rig.host.reset_requested.setValue(zg::Signal::Clear);
    EXPECT_EQ(lines.recorder.take(),
              (Log{"hpr=Clear", "core0=Set", "core1=Set", "core2=Set", "core3=Set", "presetdbg=Set", "l2reset=Set"}));
    rig.host.poreset.setValue(zg::Signal::Set);
    EXPECT_EQ(lines.recorder.take(), (Log{"hpr=Set"}));
}

// A row naming a port its child does not publish is reported with the
// child's ports and joins nothing; the rows after it are still made.
TEST(HalvoHost, AMisspeltPortIsReportedAndTheWalkGoesOn)
{
    using namespace Meridan_NMS;
    HostRig rig;
    host_blocks_test::OutputRecorder recorder;
    recorder.signal(rig.host.getPort("tamper_interrupt"), "tamper");
    // The first row misspells "output" on purpose and the second is valid. Both end at the same
    // host port, so one recorder shows which of them was joined.
    HostConnectionRow const rows[] = {
        link(childPort(Host::kResetOrGate, "ouptut"), ownPort("tamper_interrupt")),
        link(childPort(Host::kUart0, "intr"), ownPort("tamper_interrupt")),
    };
    zg_test::Output const output = zg_test::captured([&] { rig.host.makeConnections(rows, std::size(rows)); });
    std::string const all = output.out + output.err;
    EXPECT_NE(all.find("findPort() failed for 'ouptut' in host.resetOrGate (Meridan_NMS::Component__WideOrGate)"),
              std::string::npos)
        << all;
    EXPECT_NE(all.find("Published ports are:"), std::string::npos) << all;
    // The tab belongs to the listing of published ports, so this matches the correctly spelt name
    // there and not the misspelt one in the message.
    EXPECT_NE(all.find("\toutput"), std::string::npos) << all;
    // getPort returns a general port, so the cast also checks that it is a signal of the expected
    // type; on another type the result is null and the test stops.
    auto* const intr = dynamic_cast<Signal_63*>(rig.host.child(Host::kUart0)->getPort("intr"));
    ASSERT_NE(intr, nullptr);
    // Driving the uart's line must produce exactly one entry at the host's port, which proves that
    // the second row was connected after the first had failed.
    intr->setValue(zg::Signal::Set);
    EXPECT_EQ(recorder.take(), (host_blocks_test::Log{"tamper=Set"}));
}

TEST(HalvoHost, TracesEachBehaviourEntryWithDiagnostics)
{
    struct Case
    {
        char const* diagnostics;
        bool traced;
    } const cases[] = {{"1", true}, {"0", false}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.diagnostics);
        // Each case builds its own rig, because the diagnostics level is handed over at
        // construction.
        HostRig rig(zg::Params{{"diagnostics", c.diagnostics}});
        rig.rig.start();
        std::string const path = zg::instancePathBelowRoot(rig.host);
        // Capturing begins after start(), so start-up output cannot disturb the exact comparison
        // below.
        zg_test::Output const output = zg_test::captured([&] {
            rig.host.poreset.setValue(zg::Signal::Clear);
            rig.host.cpuwait.setValue(zg::Signal::Set);
            rig.host.reset_requested.setValue(zg::Signal::Clear);
        });
        // A behaviour's line comes before that of the helper it calls. Here poreset and
        // reset_requested are each followed by drive_host_peripherals_reset, while cpuwait has no
        // second line, which makes five lines in all.
        std::string const expected =
            !c.traced ? std::string()
                      : path + "::poreset(Clear) enter\n" + path + "::drive_host_peripherals_reset(Clear) enter\n" +
                            path + "::cpuwait(Set) enter\n" + path + "::reset_requested(Clear) enter\n" + path +
                            "::drive_host_peripherals_reset(Clear) enter\n";
        EXPECT_EQ(output.out, expected);
    }
}

TEST(HalvoHost, ParameterAccessors)
{
    HostRig rig;
    // Starts at a value that neither read expects, so a read that reports success without storing
    // anything is noticed.
    std::int64_t value = -1;
    EXPECT_EQ(rig.host.parameter_read_func(0x10000000, &value), vexal::VOKA_STATUS_OK);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(rig.host.parameter_read_func(0x1000003F, &value), vexal::VOKA_STATUS_OK);
    EXPECT_EQ(value, 1);
    std::int64_t seven = 7;
    // This value lies above the declared maximum of 2 and still reads back as 7. The clamp seen
    // for values given at construction does not apply to this path.
    EXPECT_EQ(rig.host.parameter_write_func(0x1000003E, &seven), vexal::VOKA_STATUS_OK);
    EXPECT_EQ(rig.host.parameter_read_func(0x1000003E, &value), vexal::VOKA_STATUS_OK);
    EXPECT_EQ(value, 7);

    zg_test::expectParameterRefusals(
        rig.host, 0x100000AD, 0x10000000,
        "error: Component__Halvo_Host::parameter_read_func: undefined parameter id '0x100000ad'\n",
        "error: Component__Halvo_Host::parameter_write_func: undefined parameter id '0x100000ad'\n");
}

/// The keys of a map below a prefix, without it.
std::set<std::string> keysBelow(zg::ComponentBase::VOKAMap const& map, std::string const& prefix)
{
    // For the prefix "p.", the key "p.host.gic" becomes "host.gic". With the prefix gone, the sets
    // collected under two prefixes can be compared directly.
    std::set<std::string> keys;
    for (auto const& entry : map)
        if (entry.first.rfind(prefix, 0) == 0)
            keys.insert(entry.first.substr(prefix.size()));
    return keys;
}

TEST(HalvoHost, DebugMapUnderAnyPrefixFilteredChildrenThroughTheirProxies)
{
    HostRig rig;
    rig.rig.start();
    zg::ComponentBase::VOKAMap map;
    // The host's own view serves as a marker under a child's key. It is a pointer the child's
    // entry would not normally hold, so an overwrite would show.
    vexal::Plexon* const held = rig.host.getDebugView();
    map["p.host.HostSysCtrlRegs"] = held;
    rig.host.controlPort().populateVOKAMap(map, "p.");
    rig.host.controlPort().populateVOKAMap(map, "q.");
    // Compare the key sets before the lookups that follow: operator[] on a map inserts a missing
    // key and would alter them.
    EXPECT_EQ(keysBelow(map, "p."), keysBelow(map, "q."));
    EXPECT_EQ(map["p.host.HostSysCtrlRegs"], held);
    // Under "q." nothing was stored beforehand, so the key gets the entry that the host supplies,
    // whereas the marker under "p." was left in place.
    EXPECT_NE(map["q.host.HostSysCtrlRegs"], held);
    EXPECT_EQ(map["q.host"], rig.host.getDebugView());
    for (char const* child : {"cluster0", "gic", "uart0", "rtc", "firewall", "clock1Hz"})
        EXPECT_EQ(map.count(std::string("q.host.") + child), 1u) << child;

    // The host's gic hides what it sets; the gic's own view lists it.
    auto* const gic = static_cast<vexal::VOKA*>(map["q.host.gic"]);
    // The entry in the map and the child's own view are different objects: the first leaves out
    // NUM_SPIS, the second still reports the forced 224.
    EXPECT_EQ(HostRig::parameter(gic, "NUM_SPIS"), std::nullopt);
    EXPECT_EQ(HostRig::parameter(rig.childView(Host::kGic), "NUM_SPIS"), "224");
}

TEST(HalvoHost, TerminateTwiceDeletesNothingTheSecondTime)
{
    HostRig rig;
    rig.rig.start();
    // The first of two terminations. The view must be gone afterwards, and the second call has to
    // cope with that state.
    rig.host.controlPort().terminate();
    EXPECT_EQ(rig.host.getDebugView(), nullptr);
    // The rig terminates once more as it goes.
}

}  // namespace test_halvo_host

namespace test_halvo_host {

TEST(HalvoHost, BuildsWithoutPortOrRegionFileReports)
{
    // Held by pointer and declared outside the lambda, so that construction happens under capture
    // while the rig lives on until the checks are done.
    std::unique_ptr<HostRig> rig;
    host_blocks_test::Messages messages;
    zg_test::Output const output = zg_test::captured([&] {
        rig = std::make_unique<HostRig>();
        rig->rig.start();
        messages = rig->rig.takeMessages();
    });
    std::string const all = output.out + output.err;
    // These are fragments of reports, searched for in both streams; finding one prints the whole
    // output beside it.
    for (char const* report : {"findPort() failed", "*** ERROR: incompatible", "unable to read file",
                               "Ill-formatted input file", "Default region configurations"})
        EXPECT_EQ(all.find(report), std::string::npos) << report << "\n" << all;
    // The system control registers' own reset reports stay; no child
    // reports a region file.
    for (auto const& [text, severity] : messages)
        EXPECT_TRUE(text.find("region") == std::string::npos && text.find("file") == std::string::npos)
            << text << " (" << severity << ")";
}

}  // namespace test_halvo_host
