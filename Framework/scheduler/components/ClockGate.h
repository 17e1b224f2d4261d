#ifndef FRAMEWORK_SCHEDULER_COMPONENTS_CLOCKGATE_H
#define FRAMEWORK_SCHEDULER_COMPONENTS_CLOCKGATE_H

#include "Framework/components/generated/ComponentFactoryBase.h"
#include "Framework/components/generated/CompositionChildren.h"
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
    Component__ClockGate(std::string const& instancePath, zg::SimulationContext* context, zg::Params const& params);
    ~Component__ClockGate() override;

    /// The diagnostic level: above 0 every clk_enable event prints its lines.
    std::uint32_t diagnostics() const { return diagnostics_; }
    void setDiagnostics(std::uint32_t level) { diagnostics_ = level; }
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
    std::uint32_t diagnostics_ = 0;
};

/// Makes clock gates; describes the gate (one parameter, "diagnostics") and
/// then its divider under "divider". Created with new, released with
/// dereference.
class ClockGate_ComponentFactoryClass : public ComponentFactoryBase
{
public:
    void dereference() override;
    zg::ComponentBase* instantiate(std::string const& instanceName, zg::SimulationContext* context,
                                   zg::Params const& params) override;

protected:
    void describe() override;
};

}  // namespace Meridan_NMS

#endif
