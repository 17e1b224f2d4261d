#ifndef TESTS_MODELS_COUNTER_MODULE_COUNTERPLATFORM_H
#define TESTS_MODELS_COUNTER_MODULE_COUNTERPLATFORM_H

// A counter module "top:counter" made by its factory and initialised, on a
// manual scheduler with a settable 1 MHz clock on "clk_in". Shared by the
// tests, the checkpoint tool of the Python reader, the fuzz target and the
// benchmarks; needs no test framework.

#include "Framework/zg/objects/ZGControlProtocol.h"
#include "Framework/zg/parameters/Params.h"
#include "Framework/zg/ports/ClockSignal.h"
#include "Framework/zg/ports/CounterInterface.h"
#include "models/counter_module/MemoryMappedCounterModule.h"
#include "models/counter_module/MemoryMappedCounterModuleComponentFactory.h"

#include "tests/support/ManualScheduler.h"
#include "tests/support/SettableClock.h"
#include "tests/support/TestSimulationContext.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace counter_test {

/// Scheduler units (picoseconds) per tick of the 1 MHz clock.
constexpr std::uint64_t kTick = 1000000;

inline zg::Params counterParams(std::map<std::string, std::string> const& values = {})
{
    zg::Params params;
    for (auto const& entry : values)
        zg::Params::set(params, entry.first, entry.second);
    return params;
}

struct CounterPlatform
{
    explicit CounterPlatform(zg::Params const& params = counterParams()) : clock(1e6)
    {
        context.components().registerComponent("scheduler", &scheduler);
        auto* const factory = MemoryMappedCounterModuleComponentFactory::create();
        module.reset(static_cast<MemoryMappedCounterModule*>(factory->instantiate("top:counter", &context, params)));
        factory->dereference();
        zg::Port::connectToWithResult(&clockOut, module->getPort("clk_in"));
        clockOut.setClock(&clock);
        module->getControlPort().init();
    }
    ~CounterPlatform()
    {
        module->getControlPort().terminate();
        module.reset();
        context.components().unregisterComponent("scheduler");
    }
    CounterPlatform(CounterPlatform const&) = delete;
    CounterPlatform& operator=(CounterPlatform const&) = delete;

    void ticks(std::uint64_t count) { scheduler.advance(count * kTick); }
    std::uint64_t now() const { return scheduler.now() / kTick; }

    zg_test::TestSimulationContext context;
    zg_test::ManualScheduler scheduler;
    zg_test::TestClock clock;
    zg::ClockSignal clockOut;
    std::unique_ptr<MemoryMappedCounterModule> module;
};

/// The platform reset once, with a generic timer on "cntvalueb" that ignores
/// the calls it gets.
struct QuietTimerPlatform : CounterPlatform
{
    explicit QuietTimerPlatform(zg::Params const& params = counterParams()) : CounterPlatform(params)
    {
        zg::Port::connectToWithResult(module->getPort("cntvalueb"), &timer);
        timer.signalUpdate.bind(this, [](void*) {});
        timer.eventUpdate.bind(this, [](void*) {});
        timer.setEnabled.bind(this, [](void*, bool) {});
        module->getControlPort().reset(0);
    }
    zg::CounterInterface timer;
};

}  // namespace counter_test

#endif
