// One simulated second of the placeholder platform, run through the engine as
// a host runs it (broker, instantiation, the top's run and stop), beside its
// floor in this binary:
//   BM_PlaceholderWithoutModelsOneSimulatedSecond: the platform without the
//     four Zentra models (clocks, memories, the quantum timer);
//   BM_PlaceholderOneSimulatedSecond: the whole platform with the four models
//     and their six cores (goal: at most 1.2 times the floor).
//
// Each side runs in a child process of its own (bench/support/EngineSlices.h).

#include "Framework/engine/ModuleBase.h"
#include "Framework/engine/StartHandshake.h"
#include "Framework/zg/interfaces/VOKASimulation.h"
#include "platform/placeholder/Meridan.h"

#include "bench/support/EngineSlices.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <iterator>
#include <systemc>

namespace placeholder_bench {

bool withModels = true;

/// The platform's module as Kelvane makes it, on the chosen top factory.
class PlatformModule : public sc_core::sc_module, public qor::qor_kiv_base
{
public:
    // NOLINTNEXTLINE(performance-unnecessary-value-param): SystemC takes module names by value.
    explicit PlatformModule(sc_core::sc_module_name name)
        : sc_core::sc_module(name), qor::qor_kiv_base(std::string(sc_core::sc_module::name()),
                                                      withModels
                                                          ? Meridan_ComponentFactoryClass::create()
                                                          : MeridanWithoutProcessors_ComponentFactoryClass::create())
    {
    }
    char const* kind() const override { return "placeholder_bench_module"; }

protected:
    void before_end_of_elaboration() override { qor::qor_kiv_base::before_end_of_elaboration(); }
    void end_of_elaboration() override { qor::qor_module_base::end_of_elaboration(); }
    void start_of_simulation() override { qor::qor_kiv_base::start_of_simulation(); }
    void end_of_simulation() override { qor::qor_module_base::end_of_simulation(); }
};

sc_core::sc_module* makeModule(char const* name)
{
    return new qor::HostEntryModule<PlatformModule>(name);
}

/// The platform made through the broker, stopped: the engine's first
/// simulation factory instantiated without parameters.
vexal::VOKA* openPlatform(bool floor, double* listed)
{
    withModels = !floor;
    vexal::VOKABroker* const broker = qor::create_host_broker("Meridan");
    vexal::VOKASimulationFactory* factory = nullptr;
    vexal::VOKASimulation* simulation = nullptr;
    vexal::VOKA* top = nullptr;
    std::uint32_t count = 0;
    if (broker != nullptr && broker->GetSimulationFactories(0, 1, &factory, &count) == vexal::VOKA_STATUS_OK &&
        count == 1) {
        vexal::VOKAParameterValue_t values[] = {vexal::VOKAParameterValue_t()};
        simulation = factory->Instantiate(values, nullptr, nullptr, nullptr);
    }
    vexal::VOKATargetInfo_t targets[64];
    std::uint32_t targetCount = 0;
    if (simulation != nullptr &&
        simulation->GetTargetInfos(0, std::size(targets), targets, &targetCount) == vexal::VOKA_STATUS_OK &&
        targetCount > 0)
        top = simulation->GetTarget(targets[0].id);
    *listed = targetCount;
    return top;
}

void BM_PlaceholderWithoutModelsOneSimulatedSecond(benchmark::State& state)
{
    engine_slices::runSide(state, true, &openPlatform);
}
BENCHMARK(BM_PlaceholderWithoutModelsOneSimulatedSecond)
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

void BM_PlaceholderOneSimulatedSecond(benchmark::State& state)
{
    engine_slices::runSide(state, false, &openPlatform);
}
BENCHMARK(BM_PlaceholderOneSimulatedSecond)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace placeholder_bench

// The kernel's entry on the child's SystemC thread, as Kelvane's.
extern "C" __attribute__((visibility("default"))) int sc_main(int, char**)
{
    return qor::run_exported_platform("Meridan", &placeholder_bench::makeModule);
}

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
