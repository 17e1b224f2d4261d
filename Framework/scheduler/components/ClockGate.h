#ifndef FRAMEWORK_SCHEDULER_COMPONENTS_CLOCKGATE_H
#define FRAMEWORK_SCHEDULER_COMPONENTS_CLOCKGATE_H

#include "Framework/components/generated/CompositionChildren.h"
#include "Framework/components/generated/GeneratedComponent.h"
#include "Framework/components/ports/GeneratedPorts.h"
#include "Framework/components/runtime/FennickComponent.h"

#include <cstdint>
#include <string>

namespace zg {
class ClockDivider;
}

namespace Meridan_NMS {

/// The clock gate: clk_in passes to clk_out through its divider child, held
/// at 1:1 from the first clk_enable event on, and clk_enable becomes the
/// inverse drive of halt. The gate never stops the clock itself; the
/// component that the clock drives halts on halt. Built on the elaborating
/// thread, driven on the simulation thread.
class Component__ClockGate : public FennickComponent
{
public:
    static GeneratedTypeDescription const kType;

    Component__ClockGate(std::string const& instancePath, zg::SimulationContext* context, zg::Params const& params);
    ~Component__ClockGate() override;

    /// The parameter "diagnostics": above 0 every clk_enable event prints its
    /// lines. Read and written through the debug view.
    std::uint32_t diagnostics = 0;
    /// The divider child that carries the clock.
    zg::ClockDivider& divider() const;

    ClockSignal_63 clk_in;
    Signal_63 clk_enable;
    ClockSignal_63 clk_out;
    Signal_63 halt;

private:
    void configure(zg::Params const& params);
    void setEnable(zg::Signal::State state);

    ClockRateControl_63 rate_;
    CompositionChildren children_;
};

/// Makes clock gates; describes the gate (one parameter, "diagnostics") and
/// then its divider under "divider".
class ClockGate_ComponentFactoryClass final : public GeneratedComponentFactory<Component__ClockGate>
{};

}  // namespace Meridan_NMS

#endif
