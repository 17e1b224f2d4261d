// Two clock timer threads in one platform run through the engine, as a host
// runs it: each thread component registers its debug-protocol instance
// under its own path, so the platform instantiates and lists both.

#include "Framework/components/generated/CompositionChildren.h"
#include "Framework/components/generated/GeneratedComponent.h"
#include "Framework/scheduler/clocks/ClockDividerFactory.h"
#include "Framework/scheduler/clocks/MasterClock.h"
#include "Framework/scheduler/clocks/SchedulerComponentFactory0.h"
#include "Framework/scheduler/components/ClockTimerThread.h"
#include "Framework/zg/interfaces/VOKASimulation.h"

#include "tests/support/kernel/PlatformFactoryModule.h"

#include <cstring>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

namespace test_clock_timer_threads_engine {

using namespace Meridan_NMS;

// The table is handed on as a bare pointer without a length, so the null pair marks its end.
ForcedParameter const kClockForced[] = {{"mul", "1000000"}, {nullptr, nullptr}};

// A master clock, a 1 MHz clock and two clock timer threads on it; the
// threads' inner "timer:thread" children share their hierarchical name.
CompositionChildRow const kChildren[] = {
    {"masterClock", &makeFactory<zg::SchedulerComponentFactory0<zg::MasterClock>>, nullptr, nullptr, nullptr},
    {"clock", &makeFactory<zg::ClockDividerFactory>, nullptr, nullptr, kClockForced},
    {"left", &makeFactory<ClockTimerThread_ComponentFactoryClass>, nullptr, nullptr, nullptr},
    {"right", &makeFactory<ClockTimerThread_ComponentFactoryClass>, nullptr, nullptr, nullptr},
};

// The platform's top component. It builds its children from kChildren and wires the clock chain:
// the master clock feeds the divider, and the divider feeds both timer threads.
class TwoTimersTop : public FennickComponent
{
public:
    static GeneratedTypeDescription const kType;

    // kType supplies the properties for the base class, and the children are created in the order
    // of the rows, which is what the child indices in the body rely on.
    TwoTimersTop(std::string const& instanceName, zg::SimulationContext* context, zg::Params const& params)
        : FennickComponent(instanceName.c_str(), context, params, kType.properties), children_(*this, kChildren)
    {
        controlPort().configure.bindMember<&TwoTimersTop::configure>(this);
        children_.bindLifecycle();
        zg::Port::connectToWithResult(children_.child(0)->getPort("clk_out"), children_.child(1)->getPort("clk_in"));
        // 2 and 3 are the rows "left" and "right" in kChildren, and 0 and 1 above are the master
        // clock and the divider. Reordering the rows means changing these numbers too. One clk_out
        // drives both inputs.
        for (std::size_t timer : {2u, 3u})
            zg::Port::connectToWithResult(children_.child(1)->getPort("clk_out"),
                                          children_.child(timer)->getPort("clk_in"));
        bindGeneratedBehaviours(this);
    }

private:
    // The children are configured before the generated view of this component.
    void configure(zg::Params const& params)
    {
        children_.configure(params);
        configureGeneratedView(this, kType);
    }

    CompositionChildren children_;
};

// The description carries the same child table that the constructor uses, with its length taken
// from the array, so an added row is counted without further edits.
GeneratedTypeDescription const TwoTimersTop::kType = {
    ComponentType::Meridan, "1.0", "", "", nullptr, nullptr, 0, kChildren, std::size(kChildren), nullptr};

class TwoTimersTop_ComponentFactoryClass final : public GeneratedComponentFactory<TwoTimersTop>
{};

// A plain function, because its address is a template argument of the platform module in sc_main.
// The caller receives a newly made factory.
zg::ComponentFactory* makeTopFactory()
{
    return new TwoTimersTop_ComponentFactoryClass;
}

// The target's path is `path` itself or ends with "." and it.
bool isPath(std::string const& name, std::string const& path)
{
    if (name == path)
        return true;
    // The name must be longer than the path, so that a character before the match exists to be
    // tested. "top.left.timer" matches "left.timer", while "topleft.timer" fails on the missing
    // dot and "left.timer.thread" fails because its end differs.
    return name.size() > path.size() && name.compare(name.size() - path.size(), path.size(), path) == 0 &&
           name[name.size() - path.size() - 1] == '.';
}

TEST(ClockTimerThreadsEngine, TwoInOnePlatformInstantiateAndAreListedOnceEach)
{
    kernel_test::PlatformBroker host("Meridan");
    ASSERT_NE(host.factory, nullptr);
    vexal::VOKAParameterValue_t none[] = {vexal::VOKAParameterValue_t()};
    vexal::VOKASimulation* const simulation = host.factory->Instantiate(none, nullptr, nullptr, nullptr);
    ASSERT_NE(simulation, nullptr) << "the platform did not instantiate";
    std::vector<vexal::VOKATargetInfo_t> targets(64);
    std::uint32_t listed = 0;
    EXPECT_EQ(simulation->GetTargetInfos(0, static_cast<std::uint32_t>(targets.size()), targets.data(), &listed),
              vexal::VOKA_STATUS_OK);
    // The vector was sized as a buffer of 64; cutting it to the number listed keeps blank entries
    // out of the search.
    targets.resize(listed);
    // Both the threads and the timers around them are looked up. Had the two inner threads been
    // registered under their shared hierarchical name, one of the full paths would be missing or
    // listed twice, so the count must be exactly 1.
    for (char const* tail : {"left.timer.thread", "right.timer.thread", "left.timer", "right.timer"}) {
        SCOPED_TRACE(tail);
        std::size_t found = 0;
        for (vexal::VOKATargetInfo_t const& info : targets)
            if (isPath(info.instanceName, tail))
                ++found;
        EXPECT_EQ(found, 1u);
    }
    simulation->Release(true);
}

}  // namespace test_clock_timer_threads_engine

// The kernel's entry on the SystemC thread, as Kelvane's.
extern "C" __attribute__((visibility("default"))) int sc_main(int, char**)
{
    // "Meridan" is the same platform name that the test passes to PlatformBroker, and the two must
    // agree for the broker to find this platform.
    return qor::run_exported_platform(
        "Meridan", &kernel_test::makePlatformModule<&test_clock_timer_threads_engine::makeTopFactory>);
}
