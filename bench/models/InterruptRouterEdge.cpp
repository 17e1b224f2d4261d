// An edge of a shared interrupt routed to three interrupt controller
// interfaces (diagnostics 0), beside its floor: the same three outputs driven
// directly with setValue (goal: at most 1.5 times the floor).

#include "Framework/zg/parameters/Params.h"
#include "Framework/zg/ports/Signal.h"
#include "models/interrupt_router/Interrupt_Router.h"
#include "models/interrupt_router/Interrupt_Router_Factory.h"

#include "ModelsFloor.h"

#include <string>

namespace models_bench {

namespace {

/// Three inputs that count the drives they receive.
struct Sinks
{
    // Each sink counts through a pointer to this object's own drives, so a Sinks must stay at one
    // address once built; a copy's signals would still count into the original.
    Sinks()
    {
        // The handler ignores the state it is given, so a Set and a Clear each add one.
        for (zg::Signal& sink : sinks)
            sink.setValue.bind(&drives, [](void* count, zg::Signal::State) { ++*static_cast<std::uint64_t*>(count); });
    }
    zg::Signal sinks[3];
    std::uint64_t drives = 0;
};

}  // namespace

void BM_SharedInterruptEdge(benchmark::State& state)
{
    // Declared before the router, so it is destroyed after it and the component never outlives the
    // context it was built with.
    Context context;
    auto* const factory = Interrupt_Router_Factory::create();
    std::unique_ptr<zg::ComponentBase> router(factory->instantiate(
        "bench:rtr", &context.context,
        zg::Params{{"num_shd_int", "4"}, {"num_ici", "3"}, {"ici_dst", "7"}, {"ici_en", "7"}, {"diagnostics", "0"}}));
    factory->dereference();
    auto* const component = static_cast<zg::Component*>(router.get());
    Sinks sinks;
    // Connects out_interrupts0[0], out_interrupts1[0] and out_interrupts2[0], each to its own
    // sink.
    for (int i = 0; i < 3; ++i)
        zg::Port::connectToWithResult(component->getPort("out_interrupts" + std::to_string(i) + "[0]"),
                                      &sinks.sinks[i]);
    zg::Signal reset;
    zg::Port::connectToWithResult(&reset, component->getPort("reset_signal"));
    reset.setValue(zg::Signal::Set);
    zg::Signal input;
    zg::Port::connectToWithResult(&input, component->getPort("shared_interrupt[0]"));
    for (auto _ : state) {
        input.setValue(zg::Signal::Set);
        input.setValue(zg::Signal::Clear);
    }
    // Each iteration drives two edges into three sinks, so 1000 iterations must leave exactly
    // 6000. The test is for equality: a drive counted during connection or reset would fail it
    // just as a lost one would.
    if (sinks.drives != 6 * static_cast<std::uint64_t>(state.iterations()))
        state.SkipWithError("the edge did not reach all three outputs");
}
BENCHMARK(BM_SharedInterruptEdge);

void BM_SharedInterruptEdgeFloor(benchmark::State& state)
{
    Sinks sinks;
    zg::Signal outputs[3];
    for (int i = 0; i < 3; ++i)
        zg::Port::connectToWithResult(&outputs[i], &sinks.sinks[i]);
    // The same six deliveries per iteration as the routed benchmark, all three Sets before the
    // Clears, so the two times compare directly.
    for (auto _ : state) {
        for (zg::Signal& output : outputs)
            output.setValue(zg::Signal::Set);
        for (zg::Signal& output : outputs)
            output.setValue(zg::Signal::Clear);
    }
    benchmark::DoNotOptimize(sinks.drives);
}
BENCHMARK(BM_SharedInterruptEdgeFloor);

}  // namespace models_bench
