// A core's steps on the SystemC kernel: a step of n instructions stops the
// simulation after n cycles of the core's clock, and the instruction count is
// the clock's cycle count, whether a debugger steps or the engine's cycle
// limit does (through "Tovaro-Step64:"); a step past the end of simulated time
// stops it there.

#include "Framework/components/ports/GeneratedPorts.h"
#include "Framework/zg/interfaces/VOKA.h"
#include "Framework/zg/parameters/Params.h"
#include "Framework/zg/ports/SimExecutionControlProtocolFennick.h"
#include "Framework/zg/scheduler/SchedulerInterfaceForComponents.h"
#include "stand-ins/zentra/ModelFactory.h"
#include "stand-ins/zentra/ZentraModel.h"

#include "tests/stand-ins/zentra/kernel/ClockLine.h"
#include "tests/support/kernel/KernelHarness.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>

namespace {

// Plays the engine's side of the view's stop: records the instruction count
// and the time at each stop.
struct StopRecorder
{
    StopRecorder()
    {
        port.stop.bind(this, [](void* self) {
            auto* const recorder = static_cast<StopRecorder*>(self);
            std::uint64_t count = 0;
            recorder->core->VOKAGetInstructionCount(&count);
            recorder->counts.push_back(count);
            recorder->times.push_back(sc_core::sc_time_stamp());
        });
    }
    zentra_standin::ZentraCore* core = nullptr;
    zg::SimExecutionControlProtocolFennick port;
    std::vector<std::uint64_t> counts;
    std::vector<sc_core::sc_time> times;
};

struct StepCase
{
    char const* name;
    bool bypass;
    std::uint64_t count;
    /// Where the stop comes (kernel time value), and the instruction count
    /// then; 0: at the end of simulated time.
    std::uint64_t stopAt;
    std::uint64_t instructions;
};

void PrintTo(StepCase const& c, std::ostream* os)
{
    *os << c.name;
}

class ZentraStepKernel : public testing::TestWithParam<StepCase>
{};

TEST_P(ZentraStepKernel, StopsAfterItsCyclesWithTheirInstructions)
{
    StepCase const& c = GetParam();
    kernel_test::KernelHarness harness;
    zentra::CpuFactory* made = nullptr;
    std::string error;
    ASSERT_EQ(zentra_standin::makeModelFactory("ORVAN_Vantel-L11", &made, &error), 0);
    std::unique_ptr<zentra::CpuFactory> const factory(made);
    zg::ComponentBase* component = nullptr;
    ASSERT_EQ(factory->instantiate(&component, "top:cpu", harness.context(), zg::Params(), &error), 0) << error;
    std::unique_ptr<zg::ComponentBase> const owner(component);
    auto& model = static_cast<zentra_standin::ZentraModel&>(*component);
    zentra_standin::ZentraCore* const core = model.cores().front().get();

    zentra_test::ClockLine clock(harness.scheduler());
    ASSERT_TRUE(zg::Port::connectToWithResult(component->getPort("clk_in"), &clock.port));
    StopRecorder stops;
    stops.core = core;
    ASSERT_TRUE(zg::Port::connectToWithResult(&core->simulationControlPort(), &stops.port));

    harness.run(sc_core::sc_time(1, sc_core::SC_US));
    std::uint64_t before = 0;
    ASSERT_EQ(core->VOKAGetInstructionCount(&before), vexal::VOKA_STATUS_OK);
    EXPECT_EQ(before, 100u);

    if (c.bypass) {
        std::string const command = "Tovaro-Step64:" + std::to_string(c.count);
        char response[64] = {};
        ASSERT_EQ(core->VOKAXfaceBypass(static_cast<std::uint32_t>(command.size() + 1), command.c_str(),
                                        sizeof response, response),
                  vexal::VOKA_STATUS_OK);
    } else {
        ASSERT_EQ(core->VOKAExecSingleStep(static_cast<std::uint32_t>(c.count), true, false), vexal::VOKA_STATUS_OK);
    }
    harness.run(sc_core::sc_time(50, sc_core::SC_US));
    if (c.stopAt == 0) {
        // Simulated time goes on; the stop waits at the end of it.
        EXPECT_TRUE(stops.counts.empty());
        EXPECT_EQ(sc_core::sc_time_stamp(), sc_core::sc_time(51, sc_core::SC_US));
        harness.run(sc_core::sc_max_time() - sc_core::sc_time_stamp());
        // A run leaves what falls due at its end time to the next run.
        harness.run(sc_core::SC_ZERO_TIME);
    }
    ASSERT_EQ(stops.counts.size(), 1u);
    EXPECT_EQ(stops.counts.front(), c.instructions);
    EXPECT_EQ(stops.times.front().value(), c.stopAt != 0 ? c.stopAt : sc_core::sc_max_time().value());
    core->simulationControlPort().disconnectAll();
    clock.port.disconnectAll();
}

// 10,000 ps per cycle: 1,844,674,407,370,956 cycles are past 2^64 ps.
constexpr std::uint64_t kAllOfTime = UINT64_MAX / 10000;

INSTANTIATE_TEST_SUITE_P(Steps, ZentraStepKernel,
                         testing::Values(StepCase{"SingleStep", false, 1000, 11000000, 1100},
                                         StepCase{"Bypass", true, 1000, 11000000, 1100},
                                         StepCase{"BypassJustPastTheEnd", true, 1844674407370956ull, 0, kAllOfTime},
                                         StepCase{"BypassOfTheLargestCount", true, UINT64_MAX, 0, kAllOfTime}),
                         [](testing::TestParamInfo<StepCase> const& info) { return std::string(info.param.name); });

}  // namespace
