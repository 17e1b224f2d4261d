#ifndef TESTS_SUPPORT_KERNEL_TESTTOPS_H
#define TESTS_SUPPORT_KERNEL_TESTTOPS_H

// What the test tops that the engine runs share: a base over the children of
// the top's type with the diagnostic level as its one parameter, and the
// floor of the engine benchmarks, one clock timer at a core's rate re-armed
// every 100 cycles as a stand-in core's own timer is.

#include "Framework/components/generated/CompositionChildren.h"
#include "Framework/components/generated/GeneratedComponent.h"
#include "Framework/components/ports/GeneratedPorts.h"
#include "Framework/components/runtime/FennickComponent.h"
#include "Framework/scheduler/clocks/ClockDividerFactory.h"
#include "Framework/scheduler/clocks/ClockTimer.h"
#include "Framework/scheduler/clocks/MasterClock.h"
#include "Framework/scheduler/clocks/SchedulerComponentFactory0.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>

namespace kernel_test {

/// A test top over the children of its type; its own parameter is the
/// diagnostic level. Lifecycle calls go to the children in row order once
/// the derived top has bound them (children().bindLifecycle()).
class TestTopBase : public FennickComponent
{
public:
    /// 0 to 4.
    std::uint32_t diagnostics = 0;

protected:
    TestTopBase(std::string const& instanceName, zg::SimulationContext* context, zg::Params const& params,
                Meridan_NMS::GeneratedTypeDescription const& type)
        : FennickComponent(instanceName.c_str(), context, params, type.properties),
          children_(*this, type.children, type.childCount), type_(type)
    {
        controlPort().configure.bindMember<&TestTopBase::configure>(this);
    }

    /// The child of that row name; null when the top has none.
    zg::ComponentBase* child(char const* name) const { return children_.child(name); }
    Meridan_NMS::CompositionChildren& children() { return children_; }

private:
    void configure(zg::Params const& params)
    {
        children_.configure(params);
        Meridan_NMS::configureGeneratedView(this, type_);
    }

    Meridan_NMS::CompositionChildren children_;
    Meridan_NMS::GeneratedTypeDescription const& type_;
};

inline Meridan_NMS::GeneratedParameterRow const kTestTopParameters[] = {
    {0x10000000, "diagnostics", "Diagnostics", 0, 4, 0, "0", false,
     &Meridan_NMS::generatedParameterField<&TestTopBase::diagnostics>},
};

/// A test top's type over `count` rows of `children`.
constexpr Meridan_NMS::GeneratedTypeDescription testTopType(Meridan_NMS::CompositionChildRow const* children,
                                                            std::size_t count)
{
    return {Meridan_NMS::ComponentType::Meridan, "1.0",    "",    "",     nullptr, kTestTopParameters,
            std::size(kTestTopParameters),       children, count, nullptr};
}

/// The master clock every test top's clocks divide.
inline constexpr Meridan_NMS::CompositionChildRow kMasterClockRow = {
    "masterClock", &Meridan_NMS::makeFactory<zg::SchedulerComponentFactory0<zg::MasterClock>>, nullptr, nullptr,
    nullptr};

inline constexpr Meridan_NMS::ForcedParameter kCoreClockForced[] = {{"mul", "50000000"}, {nullptr, nullptr}};

inline constexpr Meridan_NMS::CompositionChildRow kClockTimerFloorRows[] = {
    kMasterClockRow,
    {"clock", &Meridan_NMS::makeFactory<zg::ClockDividerFactory>, nullptr, nullptr, kCoreClockForced},
    {"clockTimer", &Meridan_NMS::makeFactory<zg::SchedulerComponentFactory0<zg::ClockTimer64>>, nullptr, nullptr,
     nullptr},
};

/// The floor of the engine benchmarks: a clock at a core's rate (50 MHz,
/// the reference the external system's and the enclave's cores run on) and
/// one clock timer re-armed every 100 cycles of it from each reset on.
class ClockTimerOnlyTop : public TestTopBase
{
public:
    static inline Meridan_NMS::GeneratedTypeDescription const kType =
        testTopType(kClockTimerFloorRows, std::size(kClockTimerFloorRows));
    /// Cycles between two expiries, as the stand-in core's.
    static constexpr unsigned long long kSliceCycles = 100;

    ClockTimerOnlyTop(std::string const& instanceName, zg::SimulationContext* context, zg::Params const& params)
        : TestTopBase(instanceName, context, params, kType)
    {
        controlPort().reset.bindMember<&ClockTimerOnlyTop::reset>(this);
        children().bindLifecycle();
        zg::Port::connectToWithResult(child("masterClock")->getPort("clk_out"), child("clock")->getPort("clk_in"));
        zg::Port::connectToWithResult(child("clock")->getPort("clk_out"), child("clockTimer")->getPort("clk_in"));
        zg::Port::connectToWithResult(&callback_, child("clockTimer")->getPort("timer_callback"));
        zg::Port::connectToWithResult(&control_, child("clockTimer")->getPort("timer_control"));
        callback_.signal.bindMember<&ClockTimerOnlyTop::expired>(this);
        Meridan_NMS::bindGeneratedBehaviours(this);
    }

private:
    void reset(int level)
    {
        children().reset(level);
        if (control_.set.reachesImplementation())
            control_.set(kSliceCycles);
    }
    unsigned long long expired() { return kSliceCycles; }

    Meridan_NMS::TimerCallback64_63 callback_;
    Meridan_NMS::TimerControl64_63 control_;
};

class ClockTimerOnlyTop_ComponentFactoryClass final : public Meridan_NMS::GeneratedComponentFactory<ClockTimerOnlyTop>
{};

}  // namespace kernel_test

#endif
