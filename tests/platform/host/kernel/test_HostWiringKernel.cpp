// The host's signal wiring on the kernel: levels driven on the children's
// outputs and on the host's own inputs, read where they arrive (the Zentra
// models' "Inputs" registers, probes on the host's own outputs).

#include "tests/platform/host/kernel/HostKernelRig.h"

#include <cstdint>
#include <gtest/gtest.h>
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

}  // namespace test_host_wiring_kernel
