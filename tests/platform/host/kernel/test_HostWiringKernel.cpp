// The host's signal wiring on the kernel: levels driven on the children's
// outputs and on the host's own inputs, read where they arrive (the Zentra
// models' "Inputs" registers, probes on the host's own outputs).

#include "tests/platform/host/kernel/HostKernelRig.h"
#include "tests/support/PortInspection.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace test_host_wiring_kernel {

using host_kernel_test::Host;
using host_kernel_test::HostKernelRig;

constexpr std::uint32_t kPlain = HostKernelRig::kPlain;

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
    /// The count of calls on each of the interrupt controller's 224 inputs.
    std::vector<std::uint64_t> gicCounts()
    {
        std::vector<std::uint64_t> counts;
        for (std::size_t k = 0; k < Host::kSharedPeripheralInterrupts; ++k)
            counts.push_back(input("host.gic", "irqs[" + std::to_string(k) + "].count"));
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
        vexal::VOKA* const model = view(path);
        if (model == nullptr)
            return counts;
        std::vector<vexal::VOKARegGroup_t> groups(64);
        std::uint32_t groupCount = 0;
        model->VOKARegGetGroups(0, static_cast<std::uint32_t>(groups.size()), &groupCount, groups.data());
        for (std::uint32_t g = 0; g < groupCount; ++g) {
            if (std::string(groups[g].name) != "Inputs")
                continue;
            std::vector<vexal::VOKARegInfo_t> infos(groups[g].numRegsInGroup);
            std::uint32_t count = 0;
            model->VOKARegGetMap(groups[g].groupID, 0, static_cast<std::uint32_t>(infos.size()), &count, infos.data());
            for (std::uint32_t r = 0; r < count; ++r) {
                std::string const name = infos[r].name;
                std::string const suffix = ".count";
                if (name.size() > suffix.size() &&
                    name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
                    counts[name.substr(0, name.size() - suffix.size())] = input(path, name);
            }
        }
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
    std::map<std::string, std::unique_ptr<Meridan_NMS::Signal_63>> drivers_;
};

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

void PrintTo(Line const& line, std::ostream* out)
{
    *out << (line.child == kOwn ? "own " : "") << line.port;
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

class InterruptLines : public Wiring, public testing::WithParamInterface<Line>
{};

TEST_P(InterruptLines, EachReachesOnlyItsControllerInput)
{
    Line const& line = GetParam();
    for (zg::Signal::State const state : {zg::Signal::Set, zg::Signal::Clear}) {
        std::vector<std::uint64_t> const before = gicCounts();
        if (line.child == kOwn)
            driveOwn(line.port, state);
        else
            driveChild(line.child, line.port, line.index, state);
        std::set<std::size_t> expected;
        if (line.gicInput >= 0) {
            expected.insert(static_cast<std::size_t>(line.gicInput));
            EXPECT_EQ(input("host.gic", "irqs[" + std::to_string(line.gicInput) + "]"), state);
        }
        EXPECT_EQ(changed(before), expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Host, InterruptLines, testing::ValuesIn(kDirectLines));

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

class RoutedLines : public Wiring, public testing::WithParamInterface<RoutedLine>
{
protected:
    void drive(Line const& line, zg::Signal::State state)
    {
        if (line.child == kOwn)
            driveOwn(line.port, state);
        else
            driveChild(line.child, line.port, line.index, state);
    }
};

TEST_P(RoutedLines, ReachTheControllerOnlyThroughRouterOutputOne)
{
    Line const& line = GetParam().line;
    zg::Port* const router = childPort(Host::kHostIntrRouter, "wendra_s");
    // SHD_INT_SEL, then SHD_INT_CFG: the input's outputs, each a bit.
    ASSERT_EQ(masters.write(router, 0x10C, GetParam().routerInput), 1);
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
        drive(line, zg::Signal::Set);
        drive(line, zg::Signal::Clear);
        EXPECT_EQ(changed(before), route.reached);
    }
}

INSTANTIATE_TEST_SUITE_P(Host, RoutedLines, testing::ValuesIn(kRoutedLines));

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

class ModelLines : public Wiring, public testing::WithParamInterface<ModelRow>
{};

TEST_P(ModelLines, ReachTheirModelInputsOnly)
{
    ModelRow const& row = GetParam();
    std::map<std::string, std::uint64_t> const before = inputCounts(row.model);
    ASSERT_FALSE(before.empty()) << row.model;
    zg::Port* const port = childPort(row.child, row.port.c_str(), row.index);
    if (row.wide) {
        auto* const value = dynamic_cast<Meridan_NMS::Value_64_63*>(port);
        ASSERT_NE(value, nullptr);
        value->setValue(0x80001000);
        for (std::string const& name : row.reached)
            EXPECT_EQ(input(row.model, name), 0x80001000u) << name;
    } else {
        driveChild(row.child, row.port.c_str(), row.index, zg::Signal::Set);
        for (std::string const& name : row.reached)
            EXPECT_EQ(input(row.model, name), zg::Signal::Set) << name;
    }
    EXPECT_EQ(changedInputs(row.model, before), row.reached);
}

INSTANTIATE_TEST_SUITE_P(Host, ModelLines, testing::ValuesIn(modelRows()));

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

class OutwardLines : public Wiring, public testing::WithParamInterface<OutwardRow>
{};

TEST_P(OutwardLines, LeaveOnTheirOwnPortOnly)
{
    OutwardRow const& row = GetParam();
    host_blocks_test::OutputRecorder recorder;
    for (OutwardRow const& other : outwardRows())
        recorder.signal(host.getPort(other.own), other.own);
    driveChild(row.child, row.port.c_str(), row.index, zg::Signal::Set);
    driveChild(row.child, row.port.c_str(), row.index, zg::Signal::Clear);
    EXPECT_EQ(recorder.take(), (host_blocks_test::Log{row.own + "=Set", row.own + "=Clear"}));
}

INSTANTIATE_TEST_SUITE_P(Host, OutwardLines, testing::ValuesIn(outwardRows()));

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
     kOwn,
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
};

class ResetLines : public Wiring, public testing::WithParamInterface<ResetRow>
{};

TEST_P(ResetLines, ReachEveryTargetAndNothingElse)
{
    ResetRow const& row = GetParam();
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
    if (row.child == kOwn)
        host.host_peripherals_reset.setValue(zg::Signal::Set);
    else
        driveChild(row.child, row.port, kPlain, zg::Signal::Set);
    // The targets reached (a watchdog's own reset clears its WS1 again, and
    // with it the gate, while the first drive is still on its way).
    std::set<std::string> expected;
    for (auto const& target : row.childTargets)
        expected.insert(name(target));
    for (char const* own : row.ownTargets)
        expected.insert(own);
    std::set<std::string> reached;
    for (std::string const& entry : recorder.take())
        reached.insert(entry.substr(0, entry.find('=')));
    EXPECT_EQ(reached, expected);
}

INSTANTIATE_TEST_SUITE_P(Host, ResetLines, testing::ValuesIn(kResetRows));

}  // namespace test_host_wiring_kernel
