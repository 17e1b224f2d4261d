// The host's signal wiring on the kernel: levels driven on the children's
// outputs and on the host's own inputs, read where they arrive (the Zentra
// models' "Inputs" registers, probes on the host's own outputs).

#include "Framework/zg/ports/PChannel.h"
#include "Framework/zg/scheduler/FrequencySource.h"
#include "models/pchannel_listener/PChannelListener.h"

#include "tests/platform/host/kernel/HostKernelRig.h"
#include "tests/support/NamedRegisters.h"
#include "tests/support/PortInspection.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace test_host_wiring_kernel {

using host_kernel_test::Host;
using host_kernel_test::HostKernelRig;

constexpr std::uint32_t kPlain = HostKernelRig::kPlain;

struct Line
{
    // A child's output, or (child kOwn) one of the host's own inputs.
    std::size_t child;
    char const* port;
    std::uint32_t index;
    // The interrupt controller input it reaches; -1: none.
    int gicInput;
};

constexpr std::size_t kOwn = Host::kChildCount;
// An internal line of the host, driven as its behaviours drive it.
constexpr std::size_t kLine = Host::kChildCount + 1;

// Each table's rows run on one elaborated host, each named in its failures
// and leaving the host as it found it (lines released, registers restored),
// so that no row's check can be met by an earlier row's leftovers.
class Wiring : public testing::Test, public HostKernelRig
{
protected:
    /// Drives the child's output port (the call reaches its peers).
    void driveChild(std::size_t child, char const* name, std::uint32_t index, zg::Signal::State state)
    {
        zg::Port* const port = childPort(child, name, index);
        if (auto* const generated = dynamic_cast<Meridan_NMS::Signal_63*>(port))
            generated->setValue(state);
        else if (auto* const plain = dynamic_cast<zg::Signal*>(port))
            plain->setValue(state);
        else
            ADD_FAILURE() << name << " is no signal port";
    }
    /// Drives one of the host's own inputs from outside, through a driver
    /// joined to it on first use.
    void driveOwn(std::string const& name, zg::Signal::State state)
    {
        auto found = drivers_.find(name);
        if (found == drivers_.end()) {
            found = drivers_.emplace(name, std::make_unique<Meridan_NMS::Signal_63>()).first;
            zg::Port::connectToWithResult(found->second.get(), host.getPort(name));
        }
        found->second->setValue(state);
    }
    /// Drives `line`: a child's output or one of the host's own inputs.
    void driveLine(Line const& line, zg::Signal::State state)
    {
        if (line.child == kOwn)
            driveOwn(line.port, state);
        else
            driveChild(line.child, line.port, line.index, state);
    }
    /// The count of calls on each of the interrupt controller's 224 inputs.
    std::vector<std::uint64_t> gicCounts()
    {
        std::map<std::string, std::uint64_t> const inputs = readInputs("host.gic");
        std::vector<std::uint64_t> counts;
        for (std::size_t k = 0; k < Host::kSharedPeripheralInterrupts; ++k) {
            auto const found = inputs.find("irqs[" + std::to_string(k) + "].count");
            counts.push_back(found == inputs.end() ? ~std::uint64_t{0} : found->second);
        }
        return counts;
    }
    /// The inputs whose count changed since `before`.
    std::set<std::size_t> changed(std::vector<std::uint64_t> const& before)
    {
        std::vector<std::uint64_t> const after = gicCounts();
        std::set<std::size_t> inputs;
        for (std::size_t k = 0; k < after.size(); ++k)
            if (after[k] != before[k])
                inputs.insert(k);
        return inputs;
    }

    /// The call counts of the "Inputs" group of the model at `path`, by port.
    std::map<std::string, std::uint64_t> inputCounts(std::string const& path)
    {
        std::map<std::string, std::uint64_t> counts;
        std::string const suffix = ".count";
        for (auto const& [name, value] : readInputs(path))
            if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
                counts[name.substr(0, name.size() - suffix.size())] = value;
        return counts;
    }
    /// The ports of the model at `path` whose count changed since `before`.
    std::set<std::string> changedInputs(std::string const& path, std::map<std::string, std::uint64_t> const& before)
    {
        std::set<std::string> ports;
        for (auto const& [port, count] : inputCounts(path)) {
            auto const was = before.find(port);
            if (was == before.end() || was->second != count)
                ports.insert(port);
        }
        return ports;
    }

private:
    /// The "Inputs" registers of the model at `path`, read at once (a
    /// register map per register would cost most of a row).
    std::map<std::string, std::uint64_t> readInputs(std::string const& path)
    {
        vexal::VOKA* const model = view(path);
        return model == nullptr ? std::map<std::string, std::uint64_t>() : zg_test::readGroup(*model, "Inputs");
    }

    std::map<std::string, std::unique_ptr<Meridan_NMS::Signal_63>> drivers_;
};

void PrintTo(Line const& line, std::ostream* out)
{
    if (line.child == kOwn)
        *out << "own ";
    else
        *out << Host::kType.children[line.child].name << ".";
    *out << line.port;
    if (line.index != kPlain)
        *out << "[" << line.index << "]";
}

// The lines that need no routing in the interrupt router: devices, mailboxes
// and the host's own inputs, those the router feeds by its starting routes,
// and the router's outputs driven from outside the host.
// clang-format off
Line const kDirectLines[] = {
    {Host::kTrustedWatchdog, "WS0", kPlain, 0},
    {Host::kGenericWatchdog, "WS1", kPlain, 1},
    {Host::kGenericWatchdog, "WS0", kPlain, 32},
    {Host::kUart0, "intr", kPlain, 19},
    {Host::kUart1, "intr", kPlain, 20},
    {Host::kAp2SecEncMhuS, "snd_combined_irq", kPlain, 9},
    {Host::kAp2SecEncMhuNS, "snd_combined_irq", kPlain, 44},
    {Host::kHostToExtsys0MhuS, "snd_combined_irq", kPlain, 11},
    {Host::kHostToExtsys0MhuNS, "snd_combined_irq", kPlain, 46},
    {kOwn, "sec2ap_mhu0_intr_rec_s", kPlain, 10},
    {kOwn, "sec2ap_mhu1_intr_rec_s", kPlain, 45},
    {kOwn, "extsys0_to_host_mhu0_intr_rec_s", kPlain, 12},
    {kOwn, "extsys0_to_host_mhu1_intr_rec_s", kPlain, 47},
    {kOwn, "extsys_wd_reset[0]", kPlain, 23},
    {kOwn, "extsys_wd_reset[1]", kPlain, -1},
    {kOwn, "extsys_wd_reset[3]", kPlain, -1},
    {kOwn, "ICI1_shared_interrupts[1]", kPlain, 6},
    {kOwn, "ICI1_shared_interrupts[2]", kPlain, 5},
    {kOwn, "ICI1_shared_interrupts[9]", kPlain, 42},
    {kOwn, "ICI1_shared_interrupts[10]", kPlain, 43},
    {kOwn, "ICI1_shared_interrupts[64]", kPlain, -1},
    {Host::kApRefclk, "cntpsirq", 0, 2},
    {Host::kApRefclk, "cntpsirq", 1, 33},
    {Host::kApRefclk, "cntpsirq", 2, 34},
    {Host::kApRefclk, "cntpsirq", 3, 35},
    {Host::kGenericTimer32k, "cntpsirq", 0, 3},
    {Host::kGenericTimer32k, "cntpsirq", 1, 36},
};
// clang-format on

using InterruptLines = Wiring;

// Each line is set, then cleared.
TEST_F(InterruptLines, EachReachesOnlyItsControllerInput)
{
    for (Line const& line : kDirectLines) {
        SCOPED_TRACE(testing::PrintToString(line));
        for (zg::Signal::State const state : {zg::Signal::Set, zg::Signal::Clear}) {
            std::vector<std::uint64_t> const before = gicCounts();
            driveLine(line, state);
            std::set<std::size_t> expected;
            if (line.gicInput >= 0) {
                expected.insert(static_cast<std::size_t>(line.gicInput));
                EXPECT_EQ(input("host.gic", "irqs[" + std::to_string(line.gicInput) + "]"), state);
            }
            EXPECT_EQ(changed(before), expected);
        }
    }
}

struct RoutedLine
{
    Line line;
    std::uint32_t routerInput;
};

void PrintTo(RoutedLine const& routed, std::ostream* out)
{
    PrintTo(routed.line, out);
}

// The router's inputs whose starting routes lead elsewhere: once routed to
// output 1 through the router's registers they reach the controller.
RoutedLine const kRoutedLines[] = {
    {{Host::kFirewall, "irq_signal", kPlain, 4}, 0}, {{Host::kRtc, "intr", kPlain, 26}, 37},
    {{kOwn, "virtio_net_intr", kPlain, 113}, 60},    {{kOwn, "mci_intr", kPlain, 117}, 61},
    {{kOwn, "mci_2_intr", kPlain, 115}, 62},         {{kOwn, "smsc_91c111_intr", kPlain, 116}, 63},
};

using RoutedLines = Wiring;

// Each router input's starting route is restored after its row.
TEST_F(RoutedLines, ReachTheControllerOnlyThroughRouterOutputOne)
{
    zg::Port* const router = childPort(Host::kHostIntrRouter, "wendra_s");
    for (RoutedLine const& routed : kRoutedLines) {
        SCOPED_TRACE(testing::PrintToString(routed));
        Line const& line = routed.line;
        // SHD_INT_SEL, then SHD_INT_CFG: the input's outputs, each a bit.
        ASSERT_EQ(masters.write(router, 0x10C, routed.routerInput), 1);
        std::uint64_t starting = 0;
        ASSERT_EQ(masters.read(router, 0x104, starting), 1);
        struct Route
        {
            std::uint32_t outputs;
            std::set<std::size_t> reached;
        } const routes[] = {
            {0x0, {}},
            {0x5, {}},
            {0x2, {static_cast<std::size_t>(line.gicInput)}},
        };
        for (Route const& route : routes) {
            SCOPED_TRACE(route.outputs);
            ASSERT_EQ(masters.write(router, 0x104, route.outputs), 1);
            std::vector<std::uint64_t> const before = gicCounts();
            driveLine(line, zg::Signal::Set);
            driveLine(line, zg::Signal::Clear);
            EXPECT_EQ(changed(before), route.reached);
        }
        ASSERT_EQ(masters.write(router, 0x104, starting), 1);
    }
}

// What a child drives into the cluster or the interrupt controller, and the
// model inputs it changes there.
struct ModelRow
{
    std::size_t child;
    std::string port;
    std::uint32_t index;
    bool wide;
    std::string model;
    std::set<std::string> reached;
};

void PrintTo(ModelRow const& row, std::ostream* out)
{
    *out << row.port;
    if (row.index != kPlain)
        *out << "_" << row.index;
}

std::string at(std::string const& name, std::uint32_t i)
{
    return name + "[" + std::to_string(i) + "]";
}

std::vector<ModelRow> modelRows()
{
    std::vector<ModelRow> rows;
    char const* const gicToCore[][2] = {{"irqcpu", "irq"}, {"fiqcpu", "fiq"}, {"virqcpu", "virq"}, {"vfiqcpu", "vfiq"}};
    char const* const coreToGic[][2] = {
        {"CNTPNSIRQ", "cntpnsirq"}, {"CNTPSIRQ", "cntpsirq"}, {"CNTVIRQ", "cntvirq"}, {"CNTHPIRQ", "cnthpirq"}};
    for (std::uint32_t c = 0; c < 4; ++c) {
        for (auto const& pair : gicToCore)
            rows.push_back({Host::kGic, pair[0], c, false, "host.cluster0", {at(pair[1], c)}});
        for (auto const& pair : coreToGic)
            rows.push_back({Host::kCluster0, pair[0], c, false, "host.gic", {at(pair[1], c)}});
    }
    rows.push_back({Host::kHostSysCtrlRegs,
                    "cryptodisable",
                    kPlain,
                    false,
                    "host.cluster0",
                    {"cryptodisable[0]", "cryptodisable[1]", "cryptodisable[2]", "cryptodisable[3]"}});
    for (char const* name : {"cfgend", "vinithi", "aa64naa32", "rvbaraddr", "cfgte", "cp15sdisable"})
        for (std::uint32_t i = 0; i < 4; ++i)
            rows.push_back(
                {Host::kHostSysCtrlRegs, name, i, std::string(name) == "rvbaraddr", "host.cluster0", {at(name, i)}});
    rows.push_back({Host::kHostSysCtrlRegs, "cfgsdisable", kPlain, false, "host.gic", {"cfgsdisable"}});
    rows.push_back({Host::kExclusiveMonitor, "excl_cleared", kPlain, false, "host.cluster0", {"event"}});
    return rows;
}

using ModelLines = Wiring;

// A line is set (a value written), then given back the level (value) its
// model input held before; a line that nothing had reached is cleared (a
// value is left: there is none to give back).
TEST_F(ModelLines, ReachTheirModelInputsOnly)
{
    for (ModelRow const& row : modelRows()) {
        SCOPED_TRACE(testing::PrintToString(row));
        std::map<std::string, std::uint64_t> const before = inputCounts(row.model);
        ASSERT_FALSE(before.empty()) << row.model;
        zg::Port* const port = childPort(row.child, row.port.c_str(), row.index);
        std::uint64_t const held = input(row.model, *row.reached.begin());
        if (row.wide) {
            auto* const value = dynamic_cast<Meridan_NMS::Value_64_63*>(port);
            ASSERT_NE(value, nullptr);
            value->setValue(0x80001000);
            for (std::string const& name : row.reached)
                EXPECT_EQ(input(row.model, name), 0x80001000u) << name;
            EXPECT_EQ(changedInputs(row.model, before), row.reached);
            if (held != ~std::uint64_t{0})
                value->setValue(held);
        } else {
            driveChild(row.child, row.port.c_str(), row.index, zg::Signal::Set);
            for (std::string const& name : row.reached)
                EXPECT_EQ(input(row.model, name), zg::Signal::Set) << name;
            EXPECT_EQ(changedInputs(row.model, before), row.reached);
            driveChild(row.child, row.port.c_str(), row.index,
                       held == zg::Signal::Set ? zg::Signal::Set : zg::Signal::Clear);
        }
    }
}

// A child's output that leaves the host on its own port.
struct OutwardRow
{
    std::size_t child;
    std::string port;
    std::uint32_t index;
    std::string own;
};

void PrintTo(OutwardRow const& row, std::ostream* out)
{
    *out << row.own;
}

std::vector<OutwardRow> outwardRows()
{
    std::vector<OutwardRow> rows = {
        {Host::kAp2SecEncMhuS, "mhu_combined_irq", kPlain, "ap2sec_mhu0_intr_rec_m"},
        {Host::kAp2SecEncMhuNS, "mhu_combined_irq", kPlain, "ap2sec_mhu1_intr_rec_m"},
        {Host::kHostToExtsys0MhuS, "mhu_combined_irq", kPlain, "host_to_extsys0_mhu0_intr_rec_m"},
        {Host::kHostToExtsys0MhuNS, "mhu_combined_irq", kPlain, "host_to_extsys0_mhu1_intr_rec_m"},
        {Host::kFirewall, "irq_signal_tamper", kPlain, "fc_tamper_interrupt"},
        {Host::kHostIntrRouter, "tamper_interrupt", kPlain, "tamper_interrupt"},
    };
    for (std::uint32_t i = 0; i < 4; ++i) {
        rows.push_back({Host::kHostSysCtrlRegs, "extsys_cpuwait", i, at("extsys_cpuwait", i)});
        rows.push_back({Host::kHostSysCtrlRegs, "extsys_reset_req", i, at("extsys_reset_req", i)});
    }
    return rows;
}

using OutwardLines = Wiring;

// Each line is set, then cleared.
TEST_F(OutwardLines, LeaveOnTheirOwnPortOnly)
{
    std::vector<OutwardRow> const rows = outwardRows();
    host_blocks_test::OutputRecorder recorder;
    for (OutwardRow const& row : rows)
        recorder.signal(host.getPort(row.own), row.own);
    for (OutwardRow const& row : rows) {
        SCOPED_TRACE(testing::PrintToString(row));
        driveChild(row.child, row.port.c_str(), row.index, zg::Signal::Set);
        driveChild(row.child, row.port.c_str(), row.index, zg::Signal::Clear);
        EXPECT_EQ(recorder.take(), (host_blocks_test::Log{row.own + "=Set", row.own + "=Clear"}));
    }
}

// The real-time clock counts seconds: started on the host's 32 kHz clock it
// advances once per simulated second.
TEST(HostClocks, TheRealTimeClockCountsOncePerSecond)
{
    HostKernelRig rig(zg::Params{{"rtc.RTCDR_use_current_time", "false"}}, true);
    components_kernel_test::ClockSource s32k(32768.0);
    s32k.drive(rig.host.getPort("S32KCLK"), true);
    rig.elaborate();
    ASSERT_TRUE(rig.coreWrite(0x1A60000C, 1));
    std::uint64_t const start = rig.coreRead(0x1A600000).value;
    rig.harness.run(components_kernel_test::picoseconds(2500 * components_kernel_test::kMs));
    EXPECT_EQ(rig.coreRead(0x1A600000).value, start + 2);
}

// The two system counters run on their own clocks: `refcounter` on REFCLK,
// `Counter32k` on S32KCLK. Fed at different rates, each counts its own.
TEST(HostClocks, EachSystemCounterCountsItsOwnClock)
{
    HostKernelRig rig(zg::Params(), true);
    components_kernel_test::ClockSource ref(50000000.0);
    components_kernel_test::ClockSource s32k(32768.0);
    ref.drive(rig.host.getPort("REFCLK"), true);
    s32k.drive(rig.host.getPort("S32KCLK"), true);
    rig.elaborate();
    // CNTCR.EN in each control frame; CNTCV at the start of each read frame.
    ASSERT_TRUE(rig.coreWrite(0x1A200000, 1));
    ASSERT_TRUE(rig.coreWrite(0x1A400000, 1));
    rig.harness.run(components_kernel_test::picoseconds(components_kernel_test::kMs));
    host_kernel_test::Outcome const reference = rig.coreRead(0x1A210000);
    host_kernel_test::Outcome const slow = rig.coreRead(0x1A410000);
    ASSERT_EQ(reference.status, 1);
    ASSERT_EQ(slow.status, 1);
    EXPECT_NEAR(static_cast<double>(reference.value), 50000.0, 1.0);
    EXPECT_NEAR(static_cast<double>(slow.value), 32.768, 1.0);
}

// The host's reset behaviours, as the cluster's reset inputs receive them, in
// order.
TEST(HostResets, TheBehavioursDriveTheClustersResetsInOrder)
{
    using host_blocks_test::Log;
    HostKernelRig rig(zg::Params{{"diagnostics", "1"}, {"HostSysCtrlRegs.diagnostics", "4"}}, true);
    host_blocks_test::OutputRecorder recorder;
    zg::ComponentBase* const cluster = rig.host.child(Host::kCluster0);
    for (std::uint32_t i = 0; i < 4; ++i)
        recorder.signal(cluster->getIndexedPort("reset", i), at("core_reset", i));
    recorder.signal(cluster->getPort("presetdbg"), "presetdbg");
    recorder.signal(cluster->getPort("l2reset"), "l2reset");
    recorder.signal(rig.host.child(Host::kGic)->getPort("reset_signal"), "hpr");
    zg_test::Output output = zg_test::captured([&] { rig.elaborate(); });
    recorder.take();

    Meridan_NMS::Signal_63 cpuwait;
    Meridan_NMS::Signal_63 request;
    Meridan_NMS::Signal_63 poreset;
    zg::Port::connectToWithResult(&cpuwait, rig.host.getPort("cpuwait"));
    zg::Port::connectToWithResult(&request, rig.host.getPort("reset_requested"));
    zg::Port::connectToWithResult(&poreset, rig.host.getPort("poreset"));
    // Right after init the cores are held: a reset request resets the
    // peripherals only.
    output = zg_test::captured([&] { request.setValue(zg::Signal::Clear); });
    EXPECT_EQ(recorder.take(), (Log{"hpr=Clear"}));
    output = zg_test::captured([&] { cpuwait.setValue(zg::Signal::Set); });
    EXPECT_EQ(recorder.take(), (Log{"core_reset[0]=Set", "core_reset[1]=Set", "core_reset[2]=Set", "core_reset[3]=Set",
                                    "presetdbg=Set", "l2reset=Set"}));
    output = zg_test::captured([&] { cpuwait.setValue(zg::Signal::Clear); });
    EXPECT_EQ(recorder.take(), (Log{"presetdbg=Clear", "l2reset=Clear"}));
    output = zg_test::captured([&] { request.setValue(zg::Signal::Clear); });
    EXPECT_EQ(recorder.take(), (Log{"hpr=Clear", "core_reset[0]=Set", "core_reset[1]=Set", "core_reset[2]=Set",
                                    "core_reset[3]=Set", "presetdbg=Set", "l2reset=Set"}));

    // A power-on reset: the system control registers first, then the
    // peripherals' line; the registers record it in HOST_RST_SYN.
    output = zg_test::captured([&] { poreset.setValue(zg::Signal::Set); });
    EXPECT_EQ(recorder.take(), (Log{"hpr=Set"}));
    std::string const path = zg::instancePathBelowRoot(rig.host);
    std::size_t const registers = output.out.find("HostSysCtrlRegs::poreset(Set) enter");
    std::size_t const host = output.out.find(path + "::drive_host_peripherals_reset(Set) enter");
    ASSERT_NE(registers, std::string::npos) << output.out;
    ASSERT_NE(host, std::string::npos) << output.out;
    EXPECT_LT(registers, host) << output.out;
    EXPECT_EQ(rig.coreRead(0x1A010200).value & 1, 1u);
}

// A reset source and what it reaches, as probes joined to the targets see it.
struct ResetRow
{
    char const* name;
    std::size_t child;
    char const* port;
    std::vector<std::pair<std::size_t, char const*>> childTargets;
    std::vector<char const*> ownTargets;
};

void PrintTo(ResetRow const& row, std::ostream* out)
{
    *out << row.name;
}

ResetRow const kResetRows[] = {
    {"trusted_watchdog_WS1",
     Host::kTrustedWatchdog,
     "WS1",
     {{Host::kTrustedWatchdog, "reset_in"}, {Host::kGenericWatchdog, "reset_in"}},
     {"systop_reset_out"}},
    {"trusted_watchdog_WS0", Host::kTrustedWatchdog, "WS0", {}, {}},
    {"host_peripherals_reset",
     kLine,
     "host_peripherals_reset",
     {{Host::kGic, "reset_signal"},
      {Host::kBir, "poreset"},
      {Host::kFirewall, "reset_signal"},
      {Host::kHostIntrRouter, "reset_signal"},
      {Host::kRefCounter, "counter_reset"},
      {Host::kAp2SecEncMhuS, "reset_snd"},
      {Host::kAp2SecEncMhuNS, "reset_snd"},
      {Host::kHostToExtsys0MhuS, "reset_snd"},
      {Host::kHostToExtsys0MhuNS, "reset_snd"},
      {Host::kHostToExtsys0MhuS, "reset_rec"},
      {Host::kHostToExtsys0MhuNS, "reset_rec"}},
     {"host_mhu_reset"}},
    {"se_mhu_reset",
     kOwn,
     "se_mhu_reset",
     {{Host::kAp2SecEncMhuS, "reset_rec"}, {Host::kAp2SecEncMhuNS, "reset_rec"}},
     {}},
};

using ResetLines = Wiring;

// Each source is set, then cleared again before the next.
TEST_F(ResetLines, ReachEveryTargetAndNothingElse)
{
    host_blocks_test::OutputRecorder recorder;
    // Every reset input of the host's wiring, and its reset outputs.
    std::vector<std::pair<std::size_t, char const*>> const inputs = {{Host::kTrustedWatchdog, "reset_in"},
                                                                     {Host::kGenericWatchdog, "reset_in"},
                                                                     {Host::kGic, "reset_signal"},
                                                                     {Host::kBir, "poreset"},
                                                                     {Host::kFirewall, "reset_signal"},
                                                                     {Host::kHostIntrRouter, "reset_signal"},
                                                                     {Host::kRefCounter, "counter_reset"},
                                                                     {Host::kAp2SecEncMhuS, "reset_snd"},
                                                                     {Host::kAp2SecEncMhuNS, "reset_snd"},
                                                                     {Host::kHostToExtsys0MhuS, "reset_snd"},
                                                                     {Host::kHostToExtsys0MhuNS, "reset_snd"},
                                                                     {Host::kAp2SecEncMhuS, "reset_rec"},
                                                                     {Host::kAp2SecEncMhuNS, "reset_rec"},
                                                                     {Host::kHostToExtsys0MhuS, "reset_rec"},
                                                                     {Host::kHostToExtsys0MhuNS, "reset_rec"}};
    auto name = [](std::pair<std::size_t, char const*> const& target) {
        return std::string(Host::kType.children[target.first].name) + "." + target.second;
    };
    for (auto const& target : inputs)
        recorder.signal(childPort(target.first, target.second), name(target));
    for (char const* own : {"systop_reset_out", "host_mhu_reset"})
        recorder.signal(host.getPort(own), own);
    auto drive = [&](ResetRow const& row, zg::Signal::State state) {
        if (row.child == kLine)
            host.host_peripherals_reset.setValue(state);
        else if (row.child == kOwn)
            driveOwn(row.port, state);
        else
            driveChild(row.child, row.port, kPlain, state);
    };
    for (ResetRow const& row : kResetRows) {
        SCOPED_TRACE(testing::PrintToString(row));
        drive(row, zg::Signal::Set);
        // The targets reached (a watchdog's own reset clears its WS1 again,
        // and with it the gate, while the first drive is still on its way).
        std::set<std::string> expected;
        for (auto const& target : row.childTargets)
            expected.insert(name(target));
        for (char const* own : row.ownTargets)
            expected.insert(own);
        std::set<std::string> reached;
        for (std::string const& entry : recorder.take())
            reached.insert(entry.substr(0, entry.find('=')));
        EXPECT_EQ(reached, expected);
        drive(row, zg::Signal::Clear);
        recorder.take();
    }
}

// The frequency in hertz of the clock that reaches a child's clock input,
// asked from the input itself (its peers answer); -1 when the port is no
// clock input or no clock reaches it.
double hertzAt(zg::Port* input)
{
    auto* const port = dynamic_cast<Meridan_NMS::ClockSignal_63*>(input);
    zg::v1_scheduler::FrequencySource* const clock = port == nullptr ? nullptr : port->getClock();
    return clock == nullptr ? -1.0 : clock->getFrequency();
}

/// Records what reaches a ValueState output, value by value.
struct ValueStateRecorder
{
    explicit ValueStateRecorder(zg::Port* output)
    {
        port.setValue.bind(this, [](void* self, unsigned int value) {
            static_cast<ValueStateRecorder*>(self)->values.push_back(value);
        });
        zg::Port::connectToWithResult(&port, output);
    }
    Meridan_NMS::ValueState_63 port;
    std::vector<std::uint32_t> values;
};

// A write to the system control registers, the clock it gives and what the
// clock control's gate drives on its halt output ("" nothing).
struct ClockStep
{
    std::uint32_t offset;
    std::uint32_t value;
    double hertz;
    std::string halt;
};

void PrintTo(ClockStep const& step, std::ostream* out)
{
    *out << "0x" << std::hex << step.value << " at 0x" << step.offset << std::dec;
}

constexpr std::uint64_t kSysCtrl = 0x1A010000;

// The processor clock: c0ClkCtrl passes REFCLK (HOSTCPUCLK_CTRL selection 1:
// input 0), SYSPLLCLK_IN through the divider HOSTCPUCLK_DIV0 sets (2: input
// 1) or CPUPLLCLK_IN through the one HOSTCPUCLK_DIV1 sets (4: input 2); a
// divider register reaches the divider of the selection in use. The
// cluster's clock input runs at it, and c0_clockWatcher reports it at reset
// and at each change on own cluster_freq[0]. Selection 0 gates: the clock
// keeps its rate and the gate raises the control's halt output instead.
TEST(HostClocks, TheProcessorClockFollowsItsControlRegisters)
{
    HostKernelRig rig(zg::Params(), true);
    components_kernel_test::ClockSource ref(50000000.0);
    components_kernel_test::ClockSource sys(800000000.0);
    components_kernel_test::ClockSource cpu(1200000000.0);
    ref.drive(rig.host.getPort("REFCLK"), true);
    sys.drive(rig.host.getPort("SYSPLLCLK_IN"), true);
    cpu.drive(rig.host.getPort("CPUPLLCLK_IN"), true);
    ValueStateRecorder reports(rig.host.getIndexedPort("cluster_freq", 0));
    host_blocks_test::OutputRecorder halt;
    halt.signal(rig.childPort(Host::kC0ClkCtrl, "halt"), "halt");
    rig.elaborate();
    zg::Port* const clock = rig.childPort(Host::kCluster0, "clk_in");
    EXPECT_EQ(hertzAt(clock), 50000000.0);
    EXPECT_EQ(reports.values, std::vector<std::uint32_t>{50000000});
    // A divider takes effect at the next selection: the selector fixes its
    // ratio when it selects.
    ClockStep const steps[] = {
        {0x800, 2, 800000000.0, "Clear"},  {0x804, 3, 800000000.0, ""},   {0x800, 2, 200000000.0, "Clear"},
        {0x800, 4, 1200000000.0, "Clear"}, {0x808, 2, 1200000000.0, ""},  {0x800, 4, 400000000.0, "Clear"},
        {0x800, 1, 50000000.0, "Clear"},   {0x800, 0, 50000000.0, "Set"}, {0x800, 4, 400000000.0, "Clear"},
    };
    double before = hertzAt(clock);
    for (ClockStep const& step : steps) {
        SCOPED_TRACE(testing::PrintToString(step));
        reports.values.clear();
        halt.take();
        ASSERT_TRUE(rig.coreWrite(kSysCtrl + step.offset, step.value));
        EXPECT_EQ(hertzAt(clock), step.hertz);
        if (step.hertz != before) {
            ASSERT_FALSE(reports.values.empty());
            EXPECT_EQ(reports.values.back(), static_cast<std::uint32_t>(step.hertz));
        } else {
            EXPECT_EQ(reports.values, std::vector<std::uint32_t>{});
        }
        host_blocks_test::Log const log = halt.take();
        if (step.halt.empty())
            EXPECT_EQ(log, host_blocks_test::Log{});
        else
            EXPECT_EQ(log.back(), "halt=" + step.halt);
        before = step.hertz;
    }
}

// The UARTs' reference clock: uartClkCtrl passes REFCLK (HOSTUARTCLK_CTRL
// selection 1: input 0) or master_clock_in multiplied by 32,000,000
// undivided (4: input 2); both UARTs run at it. Selection 0 gates (halt);
// the register then never enables the clock again, but selections still
// switch it.
TEST(HostClocks, TheUartClockFollowsItsControlRegister)
{
    HostKernelRig rig(zg::Params(), true);
    components_kernel_test::ClockSource ref(24000000.0);
    components_kernel_test::ClockSource master(2.0);
    ref.drive(rig.host.getPort("REFCLK"), true);
    master.drive(rig.host.getPort("master_clock_in"), true);
    host_blocks_test::OutputRecorder halt;
    halt.signal(rig.childPort(Host::kUartClkCtrl, "halt"), "halt");
    rig.elaborate();
    ClockStep const steps[] = {
        {0x850, 4, 64000000.0, ""},
        {0x850, 1, 24000000.0, ""},
        {0x850, 0, 24000000.0, "Set"},
        {0x850, 4, 64000000.0, ""},
    };
    for (ClockStep const& step : steps) {
        SCOPED_TRACE(testing::PrintToString(step));
        halt.take();
        ASSERT_TRUE(rig.coreWrite(kSysCtrl + step.offset, step.value));
        EXPECT_EQ(hertzAt(rig.childPort(Host::kUart0, "clk_in_ref")), step.hertz);
        EXPECT_EQ(hertzAt(rig.childPort(Host::kUart1, "clk_in_ref")), step.hertz);
        host_blocks_test::Log const log = halt.take();
        if (step.halt.empty())
            EXPECT_EQ(log, host_blocks_test::Log{});
        else
            EXPECT_EQ(log.back(), "halt=" + step.halt);
    }
}

// A power policy unit and its index n at both targets of its interrupt.
struct PolicyUnit
{
    std::size_t child;
    std::uint32_t n;
};

void PrintTo(PolicyUnit const& unit, std::ostream* out)
{
    *out << Host::kType.children[unit.child].name;
}

PolicyUnit const kPolicyUnits[] = {
    {Host::kClustopPpu, 0}, {Host::kCore0Ppu, 1}, {Host::kCore1Ppu, 2}, {Host::kCore2Ppu, 3}, {Host::kCore3Ppu, 4},
};

using PolicyUnits = Wiring;

// Each unit's interrupt reaches element n of PPUIntrOrGate's inputs and of
// HostSysCtrlRegs' host_ppu_intr_input, which shows it in HOST_PPU_INT_ST
// bit n + 3; no other element. Each interrupt is set, then cleared.
TEST_F(PolicyUnits, InterruptReachesItsOrGateInputAndTheControlRegisters)
{
    host_blocks_test::OutputRecorder recorder;
    for (std::uint32_t n = 0; n < 5; ++n) {
        recorder.signal(childPort(Host::kPPUIntrOrGate, "input", n), at("input", n));
        recorder.signal(childPort(Host::kHostSysCtrlRegs, "host_ppu_intr_input", n), at("host_ppu_intr_input", n));
    }
    for (PolicyUnit const& unit : kPolicyUnits) {
        SCOPED_TRACE(testing::PrintToString(unit));
        driveChild(unit.child, "irq", kPlain, zg::Signal::Set);
        EXPECT_EQ(coreRead(kSysCtrl + 0xB00).value, 1u << (unit.n + 3));
        driveChild(unit.child, "irq", kPlain, zg::Signal::Clear);
        EXPECT_EQ(coreRead(kSysCtrl + 0xB00).value, 0u);
        std::set<std::string> reached;
        for (std::string const& entry : recorder.take())
            reached.insert(entry);
        EXPECT_EQ(reached, (std::set<std::string>{at("input", unit.n) + "=Set", at("input", unit.n) + "=Clear",
                                                  at("host_ppu_intr_input", unit.n) + "=Set",
                                                  at("host_ppu_intr_input", unit.n) + "=Clear"}));
    }
}

// Each unit's power channel reaches the one listener, which accepts and
// takes the requested state. Each unit returns the listener to the state it
// starts in, 0.
TEST_F(PolicyUnits, PowerChannelReachesTheListener)
{
    auto* const listener =
        dynamic_cast<PChannelListener_Component::PChannelListener*>(host.child(Host::kPpuPChannelListener));
    ASSERT_NE(listener, nullptr);
    ASSERT_EQ(listener->powerState(), 0u);
    for (PolicyUnit const& unit : kPolicyUnits) {
        SCOPED_TRACE(testing::PrintToString(unit));
        auto* const channel = dynamic_cast<zg::PChannel*>(childPort(unit.child, "devpactive"));
        ASSERT_NE(channel, nullptr);
        for (std::uint32_t const state : {0x8u, 0x2u, 0x8u}) {
            EXPECT_EQ(channel->prequest(state), zg::PChannel::Accept);
            EXPECT_EQ(listener->powerState(), state);
        }
        channel->prequest(0);
        ASSERT_EQ(listener->powerState(), 0u);
    }
}

// HOST_SYS_LCTRL_SET and the lock each bit drives: bit 1 the interrupt
// router's lockdown, bit 0 the firewall's.
struct LockRow
{
    char const* name;
    std::uint32_t bits;
    host_blocks_test::Log reached;
};

void PrintTo(LockRow const& row, std::ostream* out)
{
    *out << row.name;
}

LockRow const kLockRows[] = {
    {"interruptrouterlock", 0x2, {"HostIntrRouter.lockdown=Set", "firewall.lockdown=Clear"}},
    {"firewall_lock", 0x1, {"HostIntrRouter.lockdown=Clear", "firewall.lockdown=Set"}},
};

using Locks = Wiring;

// Each lock is taken off again through HOST_SYS_LCTRL_CLR before the next.
TEST_F(Locks, ReachTheirTargetsLockdown)
{
    host_blocks_test::OutputRecorder recorder;
    recorder.signal(childPort(Host::kHostIntrRouter, "lockdown"), "HostIntrRouter.lockdown");
    recorder.signal(childPort(Host::kFirewall, "lockdown"), "firewall.lockdown");
    for (LockRow const& row : kLockRows) {
        SCOPED_TRACE(testing::PrintToString(row));
        ASSERT_TRUE(coreWrite(kSysCtrl + 0x504, row.bits));
        host_blocks_test::Log log = recorder.take();
        std::sort(log.begin(), log.end());
        EXPECT_EQ(log, row.reached);
        ASSERT_TRUE(coreWrite(kSysCtrl + 0x508, row.bits));
        ASSERT_EQ(coreRead(kSysCtrl + 0x500).value, 0u);
        recorder.take();
    }
}

// A system reset request on own reset_requested reaches HostSysCtrlRegs'
// sysresetreq besides the host's own behaviour: HOST_RST_SYN bit 3.
TEST_F(Wiring, AResetRequestReachesTheControlRegisters)
{
    host_blocks_test::OutputRecorder recorder;
    recorder.signal(childPort(Host::kHostSysCtrlRegs, "sysresetreq"), "sysresetreq");
    ASSERT_EQ(coreRead(kSysCtrl + 0x200).value & 0x8, 0u);
    zg_test::captured([&] { driveOwn("reset_requested", zg::Signal::Set); });
    EXPECT_EQ(recorder.take(), (host_blocks_test::Log{"sysresetreq=Set"}));
    EXPECT_EQ(coreRead(kSysCtrl + 0x200).value & 0x8, 0x8u);
}

// Each element i of own cluster0_ticks answers the instruction count of
// the cluster's core i, once the cluster has run on REFCLK. (The Zentra
// stand-in keeps one count for all its cores, so this shows every element
// joined, not which core each one reads.)
TEST(HostCounts, EachCoresTicksLeaveOnItsOwnPort)
{
    HostKernelRig rig(zg::Params(), true);
    components_kernel_test::ClockSource ref(50000000.0);
    ref.drive(rig.host.getPort("REFCLK"), true);
    rig.elaborate();
    rig.harness.run(components_kernel_test::picoseconds(components_kernel_test::kMs));
    for (std::uint32_t i = 0; i < Host::kClusterTicks; ++i) {
        SCOPED_TRACE(i);
        Meridan_NMS::InstructionCount_63 probe;
        zg::Port::connectToWithResult(rig.host.getIndexedPort("cluster0_ticks", i), &probe);
        std::uint64_t count = 0;
        vexal::VOKA* const core = rig.view("host.cluster0.cpu" + std::to_string(i));
        ASSERT_NE(core, nullptr);
        ASSERT_EQ(core->VOKAGetInstructionCount(&count), vexal::VOKA_STATUS_OK);
        EXPECT_GT(count, 0u);
        EXPECT_EQ(probe.getValue(), count);
    }
}

// A client of a host terminal sharing none of our code: it connects to
// 127.0.0.1 on the port given, answers the terminal's telnet offers as a
// willing client, one by one, prints "connected", reads until the text it expects has
// come (telnet commands taken out), sends its answer and prints what it read.
constexpr char kTerminalClient[] = R"(import socket, sys
port, expected, answer = int(sys.argv[1]), sys.argv[2].encode(), sys.argv[3].encode()
conn = socket.create_connection(('127.0.0.1', port), timeout=60)
def receive():
    chunk = conn.recv(256)
    if not chunk:
        sys.exit('the terminal closed the connection')
    return chunk
# The terminal makes five offers, each after the answer to the one before.
reply = {253: 251, 251: 253, 254: 252, 252: 254}
raw = b''
for offer in range(5):
    while len(raw) < 3:
        raw += receive()
    conn.sendall(bytes([255, reply[raw[1]], raw[2]]))
    raw = raw[3:]
print('connected', flush=True)
text = b''
while not text.endswith(expected):
    raw += receive()
    text, i = b'', 0
    while i < len(raw):
        if raw[i] == 255 and i + 1 < len(raw) and raw[i + 1] == 255:
            text += b'\xff'
            i += 2
        elif raw[i] == 255:
            i += 3
        else:
            text += raw[i:i + 1]
            i += 1
conn.sendall(answer)
print(text.decode('latin-1'), flush=True)
conn.close()
)";

// One line of the client's standard output, without its line end; empty at
// its end.
std::string lineFrom(std::FILE* pipe)
{
    char line[256];
    if (std::fgets(line, sizeof line, pipe) == nullptr)
        return std::string();
    std::string text = line;
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

// uart0's serial line end to end on a running host: characters written
// through cluster0.cpu0's memory space to the UART's data register reach a
// client of host_terminal_0, and the client's answer comes back through the
// same register.
TEST(HostSerialLines, AUartsCharactersReachAClientOfItsTerminalAndBack)
{
    using Clock = std::chrono::steady_clock;
    constexpr std::uint64_t kUart0 = 0x1A510000;
    std::string const sent = "Ping-uart0";
    std::string const answer = "Pong-client";
    HostKernelRig rig(zg::Params{{"uart0.uart_enable", "true"}}, true);
    components_kernel_test::ClockSource ref(14745600.0);
    ref.drive(rig.host.getPort("REFCLK"), true);
    rig.elaborate();
    // The UARTs on REFCLK; uart0's FIFOs on, 8 bits a character.
    ASSERT_TRUE(rig.coreWrite(kSysCtrl + 0x850, 1));
    ASSERT_TRUE(rig.coreWrite(kUart0 + 0x2C, 0x70));

    // The terminal's worker opens its port on its own thread.
    vexal::VOKA* const terminal = rig.view("host.host_terminal_0");
    ASSERT_NE(terminal, nullptr);
    std::uint64_t port = 0;
    for (Clock::time_point const end = Clock::now() + std::chrono::seconds(60); port == 0 && Clock::now() < end;) {
        port = zg_test::readRegister(*terminal, "Default", "Port").value_or(0);
        if (port == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_NE(port, 0u);

    zg_test::TempDir dir("host_terminal");
    std::string const script = dir.write("client.py", kTerminalClient);
    std::FILE* const client =
        popen(("python3 '" + script + "' " + std::to_string(port) + " " + sent + " " + answer + " 2>&1").c_str(), "r");
    ASSERT_NE(client, nullptr);
    ASSERT_EQ(lineFrom(client), "connected");
    for (char const c : sent)
        ASSERT_TRUE(rig.coreWrite(kUart0, static_cast<std::uint8_t>(c)));

    // Simulated time runs until the answer is in the receive FIFO (UARTFR
    // bit 4 clear: a character waits); each read of UARTDR takes one.
    std::string received;
    for (Clock::time_point const end = Clock::now() + std::chrono::seconds(60);
         received.size() < answer.size() && Clock::now() < end;) {
        rig.harness.run(components_kernel_test::picoseconds(components_kernel_test::kMs));
        while (received.size() < answer.size() && (rig.coreRead(kUart0 + 0x18).value & 0x10) == 0)
            received += static_cast<char>(rig.coreRead(kUart0).value & 0xFF);
    }
    EXPECT_EQ(received, answer);
    EXPECT_EQ(lineFrom(client), sent);
    EXPECT_EQ(pclose(client), 0);
}

}  // namespace test_host_wiring_kernel
