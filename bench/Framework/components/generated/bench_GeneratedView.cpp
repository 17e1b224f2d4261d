// A 32-bit register read through a generated view beside its floor, the
// component's register callback called directly. The view is read on the
// calling thread without an engine, and on the simulation thread of the
// simulation engine, where the engine asks for no hand-over.

#include "Framework/components/generated/GeneratedViews.h"

#include "tests/Framework/components/generated/GeneratedViewTestSupport.h"
#include "tests/Framework/engine/EngineTestSupport.h"

#include <benchmark/benchmark.h>

namespace {

using generated_test::TestComponent;

void BM_RegisterRead32_DirectCallback(benchmark::State& state)
{
    TestComponent component("top:timer0");
    zg::VOKAFunction<zg::RegisterWideFunction> read{&component, &TestComponent::readValue};
    // As the view holds it: a pointer the compiler cannot see through.
    benchmark::DoNotOptimize(read.function);
    std::uint64_t words[1] = {};
    for (auto _ : state) {
        read.function(read.object, 0, words, false);
        benchmark::DoNotOptimize(words);
    }
}
BENCHMARK(BM_RegisterRead32_DirectCallback);

void BM_RegisterRead32_GeneratedView(benchmark::State& state)
{
    TestComponent component("top:timer0");
    component.registersBeforeETFR = 1;
    auto* view = Meridan_NMS::createDebugView<Meridan_NMS::Component__Tobral_Timer_VOKA>(&component,
                                                                                         &TestComponent::registerTable);
    vexal::VOKAReg_t record = generated_test::registerRecord(0);
    std::uint32_t read = 0;
    for (auto _ : state) {
        view->VOKARegRead(1, &record, &read, false);
        benchmark::DoNotOptimize(record);
    }
}
BENCHMARK(BM_RegisterRead32_GeneratedView);

// Goal: at most 3 times BM_RegisterRead32_DirectCallback. What the view adds
// is its own virtual VOKARegRead, the engine's answer to getProxyingOK (one
// acquire load of the engine's list of synchronous threads and a compare with
// the thread's cached id, no lock), the register's table row and the bit
// extraction; no allocation. The engine is made on the benchmark's thread,
// which is therefore its simulation thread.
void BM_RegisterRead32_GeneratedViewSimulationThread(benchmark::State& state)
{
    static qor::SimulationEngine* const engine = engine_test::startEngine("bench");
    TestComponent component("top:timer0", &engine->context());
    component.registersBeforeETFR = 1;
    auto* view = Meridan_NMS::createDebugView<Meridan_NMS::Component__Tobral_Timer_VOKA>(&component,
                                                                                         &TestComponent::registerTable);
    vexal::VOKAReg_t record = generated_test::registerRecord(0);
    std::uint32_t read = 0;
    for (auto _ : state) {
        view->VOKARegRead(1, &record, &read, false);
        benchmark::DoNotOptimize(record);
    }
}
BENCHMARK(BM_RegisterRead32_GeneratedViewSimulationThread);

}  // namespace
