// Two clock timer threads in one platform run through the engine, as a host
// runs it: each thread component registers its debug-protocol instance
// under its own path, so the platform instantiates and lists both.

#include "Framework/components/generated/CompositionChildren.h"
#include "Framework/components/generated/GeneratedComponent.h"
#include "Framework/engine/ModuleBase.h"
#include "Framework/engine/StartHandshake.h"
#include "Framework/scheduler/clocks/ClockDividerFactory.h"
#include "Framework/scheduler/clocks/MasterClock.h"
#include "Framework/scheduler/clocks/SchedulerComponentFactory0.h"
#include "Framework/scheduler/components/ClockTimerThread.h"
#include "Framework/zg/interfaces/VOKASimulation.h"

#include <cstring>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <systemc>
#include <vector>

namespace test_clock_timer_threads_engine {

using namespace Meridan_NMS;

ForcedParameter const kClockForced[] = {{"mul", "1000000"}, {nullptr, nullptr}};

// A master clock, a 1 MHz clock and two clock timer threads on it; the
// threads' inner "timer:thread" children share their hierarchical name.
CompositionChildRow const kChildren[] = {
    {"masterClock", &makeFactory<zg::SchedulerComponentFactory0<zg::MasterClock>>, nullptr, nullptr, nullptr},
    {"clock", &makeFactory<zg::ClockDividerFactory>, nullptr, nullptr, kClockForced},
    {"left", &makeFactory<ClockTimerThread_ComponentFactoryClass>, nullptr, nullptr, nullptr},
    {"right", &makeFactory<ClockTimerThread_ComponentFactoryClass>, nullptr, nullptr, nullptr},
};

class TwoTimersTop : public FennickComponent
{
public:
    static GeneratedTypeDescription const kType;

    TwoTimersTop(std::string const& instanceName, zg::SimulationContext* context, zg::Params const& params)
        : FennickComponent(instanceName.c_str(), context, params, kType.properties), children_(*this, kChildren)
    {
        controlPort().configure.bindMember<&TwoTimersTop::configure>(this);
        children_.bindLifecycle();
        zg::Port::connectToWithResult(children_.child(0)->getPort("clk_out"), children_.child(1)->getPort("clk_in"));
        for (std::size_t timer : {2u, 3u})
            zg::Port::connectToWithResult(children_.child(1)->getPort("clk_out"),
                                          children_.child(timer)->getPort("clk_in"));
        bindGeneratedBehaviours(this);
    }

private:
    void configure(zg::Params const& params)
    {
        children_.configure(params);
        configureGeneratedView(this, kType);
    }

    CompositionChildren children_;
};

GeneratedTypeDescription const TwoTimersTop::kType = {
    ComponentType::Meridan, "1.0", "", "", nullptr, nullptr, 0, kChildren, std::size(kChildren), nullptr};

class TwoTimersTop_ComponentFactoryClass final : public GeneratedComponentFactory<TwoTimersTop>
{};

class TopModule : public sc_core::sc_module, public qor::qor_kiv_base
{
public:
    // NOLINTNEXTLINE(performance-unnecessary-value-param): SystemC takes module names by value.
    explicit TopModule(sc_core::sc_module_name name)
        : sc_core::sc_module(name), qor::qor_kiv_base(std::string(sc_core::sc_module::name()),
                                                      new TwoTimersTop_ComponentFactoryClass)
    {
    }
    char const* kind() const override { return "two_timers_top_module"; }

protected:
    void before_end_of_elaboration() override { qor::qor_kiv_base::before_end_of_elaboration(); }
    void end_of_elaboration() override { qor::qor_module_base::end_of_elaboration(); }
    void start_of_simulation() override { qor::qor_kiv_base::start_of_simulation(); }
    void end_of_simulation() override { qor::qor_module_base::end_of_simulation(); }
};

sc_core::sc_module* makeModule(char const* name)
{
    return new qor::HostEntryModule<TopModule>(name);
}

// The target's path is `path` itself or ends with "." and it.
bool isPath(std::string const& name, std::string const& path)
{
    if (name == path)
        return true;
    return name.size() > path.size() && name.compare(name.size() - path.size(), path.size(), path) == 0 &&
           name[name.size() - path.size() - 1] == '.';
}

TEST(ClockTimerThreadsEngine, TwoInOnePlatformInstantiateAndAreListedOnceEach)
{
    vexal::VOKABroker* const broker = qor::create_host_broker("Meridan");
    ASSERT_NE(broker, nullptr);
    vexal::VOKASimulationFactory* factory = nullptr;
    std::uint32_t count = 0;
    ASSERT_EQ(broker->GetSimulationFactories(0, 1, &factory, &count), vexal::VOKA_STATUS_OK);
    ASSERT_EQ(count, 1u);
    vexal::VOKAParameterValue_t none[] = {vexal::VOKAParameterValue_t()};
    vexal::VOKASimulation* const simulation = factory->Instantiate(none, nullptr, nullptr, nullptr);
    ASSERT_NE(simulation, nullptr) << "the platform did not instantiate";
    std::vector<vexal::VOKATargetInfo_t> targets(64);
    std::uint32_t listed = 0;
    EXPECT_EQ(simulation->GetTargetInfos(0, static_cast<std::uint32_t>(targets.size()), targets.data(), &listed),
              vexal::VOKA_STATUS_OK);
    targets.resize(listed);
    for (char const* tail : {"left.timer.thread", "right.timer.thread", "left.timer", "right.timer"}) {
        SCOPED_TRACE(tail);
        std::size_t found = 0;
        for (vexal::VOKATargetInfo_t const& info : targets)
            if (isPath(info.instanceName, tail))
                ++found;
        EXPECT_EQ(found, 1u);
    }
    simulation->Release(true);
    broker->Release();
}

}  // namespace test_clock_timer_threads_engine

// The kernel's entry on the SystemC thread, as Kelvane's.
extern "C" __attribute__((visibility("default"))) int sc_main(int, char**)
{
    return qor::run_exported_platform("Meridan", &test_clock_timer_threads_engine::makeModule);
}
